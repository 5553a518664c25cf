// The start the display tests share: the data builder's demo graphics
// written as graphics.dat and loaded as the game loads its graphics file,
// and the routines on the stack run to their end, headless.
#pragma once

#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace vyrtest {

// Writes the demo graphics into `dir` as graphics.dat, starts the memory
// pool empty and loads the file's index and game tables; "" on success,
// else what failed.
std::string LoadDemoGraphics(const TempDir& dir);

// Runs the routines on the stack until none is left, a fatal error is
// pending, a quit event comes or `turns` events and blanks have gone by; a blank
// whenever no event waits. `step` is called after every event or blank.
void DriveRoutines(int turns, const std::function<void()>& step);

}  // namespace vyrtest
