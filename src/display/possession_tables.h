// The checks of the graphics file's tables that the possessions and the
// status boxes draw with: every slot box inside the bitmap it is drawn into,
// icon sheets that start at icon 0 and rise, bars inside a screen row.
#pragma once

// True when the loaded tables pass; else false with what is wrong in why.
bool CheckPossessionTables(char* why, int size);
