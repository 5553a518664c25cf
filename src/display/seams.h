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
};

extern DisplaySeams displaySeams;

void ResetDisplaySeams();

// Frees every block of the cache slot array, then the array.
void FreeGraphicCache();
