// Settings of the frame: the global switches that the command line,
// config.txt, the menu and play-file options set.
#pragma once

#include <cstdint>

extern bool hideTime;            // no status line
extern bool hideMenu;
extern bool hideTaskBar;
extern bool regionMapping;       // CEDISPLAY lines place the screen areas
extern int displaySize;          // window pixels per game pixel (1 to 4)
extern int32_t inputContext;     // 1 the game, 2 a text is typed
extern bool recordRequested;
extern bool recordStoppedByUser;
extern bool playerClock;
extern bool extraTicks;
extern bool qkRules;
extern bool noSound;
extern bool directXOption;
extern bool autoEnlarge;  // full databases grow without asking
