// The state of the champions' joining, naming and end-of-game routines
// between their calls (defined in champions/champions_state.cpp, reset by
// ResetChampionsState).
#pragma once

#include <cstdint>

#include "champions/roster.h"

// The reincarnation values of the last mirror text read.
extern ReincarnationFactors mirrorFactors;

// ResurrectOrReincarnate's step: 0 at the start, 2 once the name is entered.
enum class RebirthStep : int16_t { kStart = 0, kNamed = 2 };
extern RebirthStep rebirthState;

// EnterChampionName's steps and the entry it keeps between calls.
enum class NameEntryStep : int16_t { kStart = 0, kBlankWaited = 1, kWaiting = 2 };
struct NameEntryState {
  NameEntryStep step = NameEntryStep::kStart;
  int16_t field = 1;       // 1 the name, 2 the title
  int16_t index = 0;       // the next character of the text
  int16_t x = 0, y = 0;    // the cursor on the screen
  bool full = false;       // the title holds all its characters
  char* text = nullptr;    // the name or the title being typed
};
extern NameEntryState nameEntry;

// A picture of the end screen as it lies in the work buffer.
struct EndPictureView {
  const uint8_t* bytes = nullptr;
  int32_t width = 0, height = 0, size = 0;
  int16_t Stride() const { return static_cast<int16_t>((width + 15) / 16 * 8); }
};

// ShowEndOfGame's step (0-25) and what it keeps between calls.
struct EndScreenState {
  EndPictureView gameOver, frame, endPicture;
  int16_t step = 0;
  bool first = true;
  int32_t counter = 0;
  int16_t countdown = 0;
  int16_t darkenSteps = 0;
  bool wasRecording = false;
  uint16_t keptPalette[16] = {};
  uint16_t paletteA[16] = {};
  uint16_t paletteB[16] = {};
};
extern EndScreenState endScreen;
