// The state of the possessions, the panels, the descriptions and eating that
// the champions keep between calls. Defined in champions/champions_state.cpp and
// put back to its start by ResetChampionsState.
#pragma once

#include <cstdint>

// The kinds of object event the possessions and eating report.
enum PossessionEventKind : int32_t {
  kObjectEventToSlot = 3,      // the hand's object is about to go into a slot
  kObjectEventFromSlot = 4,    // a slot's object went onto the pointer
  kObjectEventNewGame = 6,     // a new game starts with an empty hand
  kObjectEventEaten = 8,       // the object in hand was eaten or drunk up
  kObjectEventResumed = 9,     // a loaded game puts its object in hand back
  kObjectEventCancelled = 20,  // set by the filter
};

// The bonus a slot's object gave when it went in: which attribute (7 the
// maximum mana; -1 none) and what each byte of the triple actually changed
// by (bytes saturate, so the change may be less than the bonus).
struct PossessionBonus {
  int16_t what = -1;
  int16_t made[3] = {0, 0, 0};
};
extern PossessionBonus possessionBonuses[4][30];

// The descriptions: eight words with their colours, the flags that switch
// them on, and ten custom text slots (0-7 for the words, 8 the weight line).
constexpr int32_t kDescriptionWords = 8;
constexpr int32_t kCustomTextSlots = 10;
constexpr int32_t kCustomTextLength = 128;
struct DescriptionState {
  const char* words[kDescriptionWords] = {};
  int16_t colours[kDescriptionWords] = {};
  uint32_t flags = 0;
  char custom[kCustomTextSlots][kCustomTextLength] = {};
  int16_t textX = 108, textY = 59;
};
extern DescriptionState description;

// Eating: the routine's step, the record and what it remembers across the
// chewing waits.
enum class EatStep : int16_t { kStart = 0, kChewSecond = 1, kChewFirst = 2 };
struct EatState {
  EatStep step = EatStep::kStart;
  int32_t record[27] = {};
  int32_t chews = 0;
  int32_t weightBefore = 0;
  uint16_t object = 0xffff;
};
extern EatState eating;

// The inventory panel's click routine: 0 handle a click, 1 the mirror's
// routine has returned.
extern int16_t inventoryPanelClickState;
// The objects of an open chest beyond its eight slots, chained as they were
// (RNeof none): they go back behind the eight when the chest is packed.
extern uint16_t chestOverflow;

// The spell area's routines: HandleCasterTabClick (63) waits for the panel's
// routine; HandleSpellPanelClick (8) flashes a button, waits a blank, acts.
enum class CasterTabStep : int16_t { kStart = 0, kInPanel = 1 };
enum class SpellPanelStep : int16_t { kStart = 0, kFlashingButton = 1, kWaiting = 2, kFlashingCast = 3 };
extern CasterTabStep casterTabState;
extern SpellPanelStep spellPanelState;
