// The SDL2 backend: a real window (the mouse as the stylus), keys translated
// to the handheld's key codes, the game's RGB555 picture scaled into the
// window, the menu bar and the text dialog drawn with Dear ImGui, native
// message boxes, and WAVE sound.
//
// The backend is a module of its own (vyr_window.so beside the program),
// loaded only when a window is to open: a headless run never loads SDL and
// the libraries it brings.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::sdl {

// What the module gives the program.
struct WindowModule {
  const Api* api;
  void (*SetArguments)(const std::vector<std::string>& arguments);
  // What went wrong in the last OpenWindow that failed (empty after one that
  // worked): the step and the video layer's own words.
  std::string (*OpenError)();
};

// The module's file name, looked for in the program's own folder.
constexpr const char* kWindowModuleFile = "vyr_window.so";

// Loads the module from the program's folder (once); nullptr, with the reason
// in why, when it is missing or not a window module.
const WindowModule* LoadWindowModule(std::string* why);

// Whether a display to open a window on is there at all.
bool DisplayAvailable();
// The display the window goes to, as the environment names it
// ("DISPLAY=:0"), for messages.
std::string DisplayName();

}  // namespace platform::sdl
