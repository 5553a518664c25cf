/*
 * Checks timer type codes and gives 16-bit views of a record's byte pairs, x with y and position
 * with action, so that storing a word through a setter overwrites both bytes of its pair.
 */
#include "dungeon/timer_record.h"

#include <cstring>

// ---- records ---------------------------------------------------------------------

bool IsKnownTimerType(uint8_t type) {
  switch (type) {
    case TT_DOOR_STEP: case TT_DOOR_BREAK: case TT_CELL_MESSAGE: case TT_WALL_MESSAGE:
    case TT_CELLFLAG_04: case TT_CELLFLAG_08: case TT_CELLFLAG_08_NEW: case TT_DOOR_MESSAGE:
    case TT_CHAMPION_ACTION_END: case TT_HIDE_DAMAGE: case TT_REBIRTH: case TT_SOUND:
    case TT_22: case TT_REMOVE_CAGE: case TT_CLOUD: case TT_MISSILE_START: case TT_MISSILE:
    case TT_WATCHDOG: case TT_MOVE_GROUP: case TT_MOVE_GROUP_AUDIBLE: case TT_ENABLE_GENERATOR:
    case TT_LIGHT: case TT_INVISIBILITY: case TT_CHAMPION_SHIELD: case TT_73:
    case TT_PARTY_SHIELD: case TT_POISON: case TT_SPELL_SHIELD: case TT_FIRE_SHIELD:
    case TT_FOOTPRINTS: case TT_WALL_MESSAGE_PARAM:
      return true;
    default:
      // The default takes the unbroken run 29 to 41, the monster codes; 0, 42 and 102 come out
      // false.
      return type >= TT_29 && type <= TT_MONSTER_B3;
  }
}

// The copy of two bytes runs from x on into y and needs no aligned pointer; x = y = 0xFF reads as
// -1 here but as 65535 through TimerWord6.
int16_t TimerAmount(const TimerRecord& r) {
  int16_t v;
  std::memcpy(&v, &r.x, 2);
  return v;
}
void SetTimerAmount(TimerRecord* r, int16_t amount) { std::memcpy(&r->x, &amount, 2); }
uint16_t TimerWord6(const TimerRecord& r) {
  uint16_t v;
  std::memcpy(&v, &r.x, 2);
  return v;
}
void SetTimerWord6(TimerRecord* r, uint16_t word) { std::memcpy(&r->x, &word, 2); }
uint16_t TimerParam(const TimerRecord& r) {
  uint16_t v;
  std::memcpy(&v, &r.position, 2);
  return v;
}
void SetTimerParam(TimerRecord* r, uint16_t param) { std::memcpy(&r->position, &param, 2); }

void InitTimerRecord(TimerRecord* r) {
  auto* bytes = reinterpret_cast<uint8_t*>(r);
  std::memset(bytes + 5, 0xCD, 6);
  bytes[11] = 0;
}
