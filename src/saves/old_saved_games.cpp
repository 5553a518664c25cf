#include "saves/old_saved_games.h"

#include <cstdint>

#include "common/champion_fields.h"
#include "common/champion_block.h"
#include "common/game_record.h"
#include "common/rn.h"
#include "dungeon/old_forms.h"
#include "dungeon/timer_record.h"
#include "game/timer_queue.h"

namespace {

// A timer names an object that may lie on a cell as well (a missile in
// flight, a cloud, a group on the move): met again there, it keeps the name
// its cell gave it, so duplicates are accepted for every timer.
bool RemapTimers() {
  for (int32_t i = 0; i < timerQueue.count && timerQueue.timers; ++i) {
    const uint16_t at = timerQueue.timerIndex[i];
    if (at >= timerQueue.capacity) continue;
    TimerRecord* t = &timerQueue.timers[at];
    uint16_t word = 0;
    switch (t->type) {
      case TT_REMOVE_CAGE:
      case TT_CLOUD:
      case TT_MOVE_GROUP:
      case TT_MOVE_GROUP_AUDIBLE:
        word = TimerParam(*t);
        if (!RemapOldReference(&word, true, t->type == TT_CLOUD || t->type == TT_REMOVE_CAGE ? -1 : -3))
          return false;
        SetTimerParam(t, word);
        break;
      case TT_MISSILE_START:
      case TT_MISSILE:
        word = TimerWord6(*t);
        if (!RemapOldReference(&word, true, -2)) return false;
        SetTimerWord6(t, word);
        break;
      default:
        break;
    }
  }
  return true;
}

bool RemapCarried() {
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    for (int slot = 0; slot < kPossessionCount; ++slot) {
      uint16_t word = GetPossession(d.characters[c], slot);
      if (word == RNnul) continue;
      if (!RemapOldReference(&word, false, -4)) return false;
      SetPossession(d.characters[c], slot, word);
    }
  if (d.objectInHand != RNnul) {
    uint16_t word = d.objectInHand;
    if (!RemapOldReference(&word, false, -5)) return false;
    d.objectInHand = word;
  }
  return true;
}

}  // namespace

bool ConvertOldSavedGameObjects() {
  if (LastConvertedForm().version != '@' || d.newGame) return true;
  BeginOldReferences();
  if (!RemapTimers() || !RemapCarried()) return false;
  return EndOldReferences();
}
