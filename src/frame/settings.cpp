/*
 * Defines the frame's global switches with their start values, and one function that restores
 * them.
 */
#include "frame/settings.h"

bool hideTime = false;
bool hideMenu = false;
bool hideTaskBar = false;
bool regionMapping = false;
int displaySize = 1;
int32_t inputContext = 1;
bool recordRequested = false;
bool recordStoppedByUser = false;
bool playerClock = false;
bool extraTicks = true;  // on at start; PLAY= and the menu clear it
bool qkRules = false;
bool noSound = false;
bool directXOption = false;
bool autoEnlarge = false;

// Repeats the initialisers above, so a changed default has to be changed in both places.
void ResetSettings() {
  hideTime = hideMenu = hideTaskBar = regionMapping = false;
  displaySize = 1;
  inputContext = 1;
  recordRequested = recordStoppedByUser = false;
  playerClock = qkRules = noSound = directXOption = autoEnlarge = false;
  extraTicks = true;
}
