/*
 * Checks champion data as it is loaded, in two stages. CheckLoadedChampions works on local copies,
 * changes nothing in the game record and returns at the first failed test.
 * RepairChampionTimerIndexes works later on the live champions, because it compares their timer
 * indexes with the queue.
 */
#include "champions/champion_load_checks.h"

#include <cstring>

#include "common/champion_fields.h"
#include "common/game_record.h"
#include "game/timer_queue.h"

namespace {

// Searches the fixed field only, so a text without an end is found without reading past it.
bool HasNul(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// The chosen runes: at most three counted, each from its own row (code 96 +
// 6 x row + 0-5) up to the first 0.
bool RunesHold(const Character& ch) {
  if (ch.symbolCount > 3) return false;
  for (int row = 0; row < 4; ++row) {
    const uint8_t r = static_cast<uint8_t>(ch.symbols[row]);
    // The first 0 ends the runes, and the bytes after it are not looked at.
    if (r == 0) return true;
    if (r < 96 + 6 * row || r > 96 + 6 * row + 5) return false;
  }
  // Reached only when all four rows are filled, for instance 96, 102, 108, 114; the fifth byte
  // must then close the list.
  return ch.symbols[4] == 0;
}

// The bounds come first because the index is used on the array next. Matching type and champion is
// not enough: the record must also be in the heap, or it is not queued.
bool NamesTimer(uint16_t index, uint8_t type, int32_t champion) {
  if (index == TIMER_NONE || timerQueue.timers == nullptr || index >= timerQueue.capacity) return false;
  const TimerRecord& t = timerQueue.timers[index];
  return t.type == type && t.priority == champion && FindTimerInHeap(&timerQueue, index) >= 0;
}

}  // namespace

const char* CheckLoadedChampions(const uint8_t* block, int32_t characterCount, int32_t spellCaster) {
  Character champions[4];
  Party party;
  // The block is four champions followed by the party. Copying avoids reading structures through a
  // byte pointer that may not be aligned.
  std::memcpy(champions, block, sizeof champions);
  std::memcpy(&party, block + sizeof champions, sizeof party);
  // Tested before the count is used as the bound of the loop over four copies.
  if (characterCount < 0 || characterCount > 4) return "The number of champions is out of range";
  if (spellCaster != -1 && (spellCaster < 0 || spellCaster >= characterCount))
    return "The spell caster is not in the party";
  if (party.scentCount > kScentCapacity) return "The party's scent trail is too long";
  for (int32_t c = 0; c < characterCount; ++c) {
    const Character& ch = champions[c];
    if (!HasNul(ch.name, sizeof ch.name) || !HasNul(ch.title, sizeof ch.title))
      return "A champion's name or title has no end";
    if (!RunesHold(ch)) return "A champion's runes are damaged";
    // The dead still need sound names and runes, but their place may be shared with someone
    // living.
    if (IsChampionDead(ch)) continue;
    for (int32_t o = 0; o < c; ++o)
      if (!IsChampionDead(champions[o]) && champions[o].position == ch.position)
        return "Two champions stand on one place";
  }
  return "";
}

// Run before the timers are in place, this would clear valid indexes too, since NamesTimer fails
// without a queue.
void RepairChampionTimerIndexes() {
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c) {
    Character& ch = d.characters[c];
    if (!NamesTimer(ch.actionTimer, TT_CHAMPION_ACTION_END, c)) ch.actionTimer = TIMER_NONE;
    if (!NamesTimer(ch.damageTimer, TT_HIDE_DAMAGE, c)) ch.damageTimer = TIMER_NONE;
  }
}
