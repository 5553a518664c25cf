// The SDL2 backend: a real window (the mouse as the stylus), keys translated
// to the handheld's key codes, the game's RGB555 picture scaled into the
// window, the menu bar and the text dialog drawn with Dear ImGui, native
// message boxes, and WAVE sound.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::sdl {

const Api& GetApi();
void SetArguments(const std::vector<std::string>& arguments);
// Whether a display to open a window on is there at all.
bool DisplayAvailable();
// The display the window goes to, as the environment names it
// ("DISPLAY=:0"), for messages.
std::string DisplayName();
// What went wrong in the last OpenWindow that failed (empty after one that
// worked): the step and the video layer's own words.
std::string OpenError();

}  // namespace platform::sdl
