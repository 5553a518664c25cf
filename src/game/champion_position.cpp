/*
 * Looks through at most four champions in index order; the first at the position decides, even
 * when dead.
 */
#include "game/champion_position.h"

#include "common/game_record.h"

int16_t GetChampionAtPosition(int16_t position) {
  const int count = d.characterCount < 0 ? 0 : d.characterCount > 4 ? 4 : d.characterCount;
  for (int16_t c = 0; c < count; ++c) {
    if (d.characters[c].position != position) continue;
    return d.characters[c].health == 0 ? int16_t{-1} : c;
  }
  return -1;
}
