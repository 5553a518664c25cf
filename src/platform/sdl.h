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

}  // namespace platform::sdl
