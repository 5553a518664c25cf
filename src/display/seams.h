// Services that the screen code calls and that later work provides: each slot
// is filled by an explicit call at start-up by the code that builds it, and
// tests put doubles in them.
#pragma once

#include <cstdint>

struct DisplaySeams {
  // Copies object icon `icon` as a 16 x 16 bitmap (8 bytes a row) into `bitmap`.
  // Default: diagnostic failure (the champions code provides it).
  void (*ExtractObjectIcon)(int16_t icon, uint8_t* bitmap);
  // The buffers that the game tables take just before the graphics area is
  // reserved. Default: nothing.
  void (*AllocateSecondGraphicBuffers)();
  // Fills the discard parameters from the configured object names, once the
  // names are loaded. Default: nothing (no discard configuration).
  void (*ApplySmartDiscardParameters)();
  // Stops showing the viewport overlay (the custom graphics file cannot be
  // opened). Default: nothing (no overlay is shown).
  void (*HideViewportOverlay)();
  // The champion (0-3) standing at marching position 0-3, -1 for none.
  // Default: diagnostic failure (the game code provides it).
  int16_t (*GetChampionAtPosition)(int16_t position);
  // Redraws what the champion's flags ask for: possessions, hands, status
  // boxes, the inventory panel, chests, descriptions, eating and drinking.
  // Default: nothing (no champion screens yet).
  void (*DrawChampionState)(int16_t champion);
  // The command queue of the game: emptied after a dialog; whether a command
  // waits (the player clock). Defaults: diagnostic failure; empty.
  void (*FlushCommandQueue)();
  bool (*IsCommandQueueEmpty)();
};

extern DisplaySeams displaySeams;

void ResetDisplaySeams();

// Frees every block of the cache slot array, then the array.
void FreeGraphicCache();
