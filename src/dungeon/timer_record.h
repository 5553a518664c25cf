// The timer record: everything in the game that happens later than at once is
// one of these in the simulation's timer queue (game/timer_queue.h). The
// record and its types live with the dungeon because monster groups and
// reclaimed objects make and name timers, below the simulation that runs them.
#pragma once

#include <cstdint>

// ---- the record ---------------------------------------------------------------

// The action byte of message timers. A handler turns Toggle into Set or Clear
// from the current state of its target; for doors Set opens and Clear closes.
enum MessageAction : uint8_t {
  MSG_SET = 0,
  MSG_CLEAR = 1,
  MSG_TOGGLE = 2,
};

// Every timer type, with the handler that takes it when it is due. Any other
// value reaching the dispatcher is "Illegal Timer Entry".
enum TimerType : uint8_t {
  TT_FREE = 0,                  // free record (this queue)
  TT_DOOR_STEP = 1,             // one step of a door opening or closing (door timers)
  TT_DOOR_BREAK = 2,            // a door breaks open after a delay (door timers)
  TT_CELL_MESSAGE = 5,          // message to the things on an open square (actuator messages)
  TT_WALL_MESSAGE = 6,          // message to one wall side of a square (actuator messages)
  TT_CELLFLAG_04 = 7,           // set or clear CellFlags bit 2, false walls (cell-flag timers)
  TT_CELLFLAG_08 = 8,           // set or clear CellFlags bit 3, pits and teleporters (cell-flag timers)
  TT_CELLFLAG_08_NEW = 9,       // as 8, contents moved only when the bit was clear (cell-flag timers)
  TT_DOOR_MESSAGE = 10,         // Set/Clear/Toggle message to a door (door timers)
  TT_CHAMPION_ACTION_END = 11,  // a champion's action delay ends (other timer handlers)
  TT_HIDE_DAMAGE = 12,          // a champion's damage number goes away (other timer handlers)
  TT_REBIRTH = 13,              // one stage of a revival from the bones (other timer handlers)
  TT_SOUND = 20,                // a delayed sound (game loop)
  TT_22 = 22,                   // accepted and ignored (game loop)
  TT_REMOVE_CAGE = 24,          // the cage cloud goes away (game loop; queued by the clouds)
  TT_CLOUD = 25,                // one step of a cloud or explosion (explosions and clouds)
  TT_29 = 29,                   // deferred monster reaction: door or cloud damage (monster AI)
  TT_30 = 30,                   // deferred monster reaction: missile hit (monster AI)
  TT_31 = 31,                   // deferred monster reaction: the party (monster AI)
  TT_MONSTER_Agrpup = 32,       // group A timer (monster AI)
  TT_MONSTER_A0 = 33,           // member A timers 33-36 (monster AI)
  TT_MONSTER_A1 = 34,
  TT_MONSTER_A2 = 35,
  TT_MONSTER_A3 = 36,
  TT_MONSTER_Bgroup = 37,       // group move timer (monster AI)
  TT_MONSTER_B0 = 38,           // member B timers 38-41 (monster AI)
  TT_MONSTER_B1 = 39,
  TT_MONSTER_B2 = 40,
  TT_MONSTER_B3 = 41,
  TT_MISSILE_START = 48,        // first step of a missile (missile flight)
  TT_MISSILE = 49,              // one cell of a missile's flight (missile flight)
  TT_WATCHDOG = 53,             // the watchdog re-queues itself (this queue: QueueWatchdog)
  TT_MOVE_GROUP = 60,           // a monster group arrives on a square (other timer handlers)
  TT_MOVE_GROUP_AUDIBLE = 61,   // the same with a sound (other timer handlers)
  TT_ENABLE_GENERATOR = 65,     // a monster generator works again (actuator messages)
  TT_LIGHT = 70,                // a light change runs out step by step (other timer handlers)
  TT_INVISIBILITY = 71,         // the invisibility count goes down (game loop)
  TT_CHAMPION_SHIELD = 72,      // a champion's shield runs out (game loop)
  TT_73 = 73,                   // a timed party effect count goes down (game loop)
  TT_PARTY_SHIELD = 74,         // the party shield runs out (game loop)
  TT_POISON = 75,               // one poison step of a champion (game loop)
  TT_SPELL_SHIELD = 77,         // the spell shield runs out (game loop)
  TT_FIRE_SHIELD = 78,          // the fire shield runs out (game loop)
  TT_FOOTPRINTS = 79,           // the footprints count goes down (game loop)
  TT_WALL_MESSAGE_PARAM = 101,  // a wall message with a parameter block in the keyed store (actuator messages)
};

// True for every code of the set above except TT_FREE.
bool IsKnownTimerType(uint8_t type);

// 12 bytes; the same layout in memory and in the game files (only the byte
// order of the multi-byte fields differs, see SwapTimerRecord).
//   bytes 0-3  time (bits 0-23) and level (bits 24-31)
//   byte 4     type, 0 = free
//   byte 5     priority: the champion index for 11, 12, 72 and 75; the stage
//              (bits 0-1) and a cell or champion (bits 2-3) for 13; 255 minus
//              the time per move for monster timers
//   bytes 6-7  x, y; or one signed amount for 70, 72, 74, 75, 77 and 78
//   bytes 8-9  position, action; or one param for 13, 24, 25, 60, 61 and 65
//   (missile timers 48 and 49 use bytes 6-7 and 8-9 as two words)
//   bytes 10-11 sequence: creation number, the last tie-break of the order
struct TimerRecord {
  uint32_t timeAndLevel;
  uint8_t type;
  uint8_t priority;
  uint8_t x;
  uint8_t y;
  uint8_t position;
  uint8_t action;
  uint16_t sequence;
};
static_assert(sizeof(TimerRecord) == 12, "timer records are 12 bytes in files");

inline uint32_t TimerTime(const TimerRecord& r) { return r.timeAndLevel & 0xFFFFFF; }
inline uint8_t TimerLevel(const TimerRecord& r) { return static_cast<uint8_t>(r.timeAndLevel >> 24); }
inline void SetTimerTimeAndLevel(TimerRecord* r, uint32_t time, uint8_t level) {
  r->timeAndLevel = (time & 0xFFFFFF) | (static_cast<uint32_t>(level) << 24);
}
// Bytes 6-7 and 8-9 as 16-bit words in memory order.
int16_t TimerAmount(const TimerRecord& r);
void SetTimerAmount(TimerRecord* r, int16_t amount);
uint16_t TimerParam(const TimerRecord& r);
void SetTimerParam(TimerRecord* r, uint16_t param);
uint16_t TimerWord6(const TimerRecord& r);
void SetTimerWord6(TimerRecord* r, uint16_t word);

// Prepares a record for filling: bytes 5-10 become 0xCD and byte 11 0; bytes
// 0-4 stay. Creators then set the fields they use.
void InitTimerRecord(TimerRecord* r);
