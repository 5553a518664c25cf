// The save and load routines' dialogs in tests: the game's own dialog boxes on
// the data builder's graphics, every dialog written down in dialogsShown, and
// every choice answered by a tap at the centre of the box that
// dialogChoices names next (choice 1 when the script is used up). RunRoutine
// then makes a blank whenever no event waits.
#pragma once

#include "support/temp_dir.h"

namespace vyrtest {

// Writes the builder's graphics into dir, loads the game tables and the font
// and registers the dialog routines and the command processor.
void UseRealDialogs(const TempDir& dir);
// Gives back what UseRealDialogs took.
void ReleaseRealDialogs();

}  // namespace vyrtest
