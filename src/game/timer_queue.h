// The timer queue: everything in the game that happens later than at once is
// a 12-byte TimerRecord in one global TimerQueue, a binary min-heap of 16-bit
// record indexes over a growable array of records that never move. An index
// that AddTimer hands out names the same timer until it is deleted.
#pragma once

#include <cstddef>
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

// ---- the queue ------------------------------------------------------------------

constexpr uint16_t TIMER_NONE = 0xFFFF;  // no timer (AddTimer after a fatal stop)

struct TimerQueue {
  uint16_t* timerIndex;  // the heap: capacity entries, the first count in order
  uint16_t* searchList;  // snapshot of the heap taken when a search begins
  TimerRecord* timers;   // capacity records; free ones have type 0
  uint16_t count;        // queued timers
  uint16_t capacity;     // records allocated
  uint16_t freeHint;     // the next record AddTimer uses
  uint16_t nextSequence;
  uint8_t searchBusy;
};

// The game's one queue (all fields zero at start-up).
extern TimerQueue timerQueue;

// The timer-merge switch (key 0x05010000 of the keyed store, read when a game
// is loaded); on when the key is absent.
extern int32_t timerMergeSwitch;

// The trace file is kept elsewhere; while traceOn says yes, every change of
// the queue writes a line through writeTrace. Filled at start-up by the code
// that keeps the trace file; empty means no trace.
struct TimerTraceSeams {
  bool (*traceOn)();
  void (*writeTrace)(const char* text);
};
extern TimerTraceSeams timerTraceSeams;

// Queues a copy of bytes 0-9 of r (after merging) and returns the index of the
// record that stands for it now: a waiting timer's when r merged into it.
uint16_t AddTimer(TimerQueue* q, const TimerRecord& r);
// Removes one queued timer. An index that is not queued is refused (false)
// and nothing changes. label is for the trace ("Delete" when null).
bool DeleteTimer(TimerQueue* q, uint16_t index, const char* label = nullptr);
// Copies out the first timer and its index and deletes it (trace "Process").
// False when the queue is empty.
bool TakeNextTimer(TimerQueue* q, TimerRecord* out, uint16_t* index);
// True when a timer is queued and the first one's time has come.
bool IsTimerDue(const TimerQueue* q);
// Restores the order after the caller changed a queued timer's time.
void ResiftTimer(TimerQueue* q, uint16_t index);

// Times: timers keep 24 bits of their due time. Two times are compared within
// a window of half the 24-bit circle, so the order and the due test hold on
// when game time passes 2^24 ticks.
bool TimerTimeBefore(uint32_t a, uint32_t b);        // a earlier than b
bool TimerTimeReached(uint32_t time, uint32_t now);  // time at or before now

// The search: a snapshot of the heap that the caller walks from the last
// entry down to the first and may delete from meanwhile. The caller reads
// searchList[cursor.position] and clears searchBusy when done (EndTimerSearch).
// A search begun inside another is fatal ("Recursive timer search").
struct TimerSearchCursor {
  int32_t position = -1;
  int32_t count = 0;
};
int32_t BeginTimerSearch(TimerQueue* q);
bool NextTimerSearch(const TimerQueue* q, TimerSearchCursor* cursor);
uint16_t SearchedTimerIndex(const TimerQueue* q, const TimerSearchCursor& cursor);
void DeleteSearchedTimer(TimerQueue* q, const TimerSearchCursor& cursor);
// The heap position of the visited timer, -1 when it is no longer queued.
int32_t FindSearchedTimerInHeap(const TimerQueue* q, const TimerSearchCursor& cursor);
void ResiftSearchedTimer(TimerQueue* q, const TimerSearchCursor& cursor);
inline void EndTimerSearch(TimerQueue* q) { q->searchBusy = 0; }

// Growth and lifecycle.
void GrowTimerQueue(TimerQueue* q, uint16_t n);  // only when capacity < n
void GrowTimers(uint16_t n);                     // the same on the game's queue
void FreeTimerQueue(TimerQueue* q);
// After a dungeon or saved game was read: for a new game every timer goes and
// the watchdog is queued; a resumed game keeps its timers.
void ResetTimerQueue(TimerQueue* q);
// A type-53 timer due 300 ticks from now (level 0); watchdogTime follows it.
void QueueWatchdog();

// Heap internals.
bool TimerBefore(const TimerQueue* q, uint16_t a, uint16_t b);
void SiftTimer(TimerQueue* q, int32_t heapPosition);
int32_t FindTimerInHeap(const TimerQueue* q, uint16_t index);  // -1 when not queued

// ---- traces ------------------------------------------------------------------------

void TraceTimer(const TimerRecord& r, uint16_t index, const char* label);
const char* MessageActionName(uint8_t action);
// With the timer trace on: "<label> in xx,yy - new value = ff" with the new
// CellFlags of square (x, y) of the current level.
void TraceCellValue(int32_t x, int32_t y, const char* label);
// "%02x(%02x,%02x)" into text (at least 11 bytes).
void PrintLevelXY(char* text, size_t size, int32_t level, int32_t x, int32_t y);

// ---- saved timers -------------------------------------------------------------------

// Converts one record between memory and file order (its own inverse): the
// first word and the sequence are big-endian in files, and so are the 16-bit
// pairs the type uses as words. A free record stays as it stands.
void SwapTimerRecord(TimerRecord* r);
void SwapTimerRecords(TimerQueue* q);  // every record of the capacity
void SwapTimerHeap(TimerQueue* q);     // every heap entry of the capacity
// Old files hold 10-byte records (no sequence): read into the start of the
// record array, they are moved to their 12-byte places, last first, over the
// whole capacity, each with sequence 0.
void WidenOldTimers(TimerQueue* q);

// What a saved queue must fit: the dungeon's levels with their sizes and the
// number of champions whose index a timer may carry.
struct TimerLevelSize {
  uint8_t width;
  uint8_t height;
};
struct TimerQueueLimits {
  uint16_t levelCount;
  const TimerLevelSize* levelSizes;  // levelCount entries
  uint16_t championCount;
};

enum TimerQueueFault : uint8_t {
  TQF_NONE = 0,
  TQF_TRUNCATED,      // the blocks are shorter than the capacity needs
  TQF_COUNT,          // more timers queued than records
  TQF_HEAP_ENTRY,     // a heap entry beyond the records
  TQF_HEAP_TWICE,     // one record queued twice
  TQF_HEAP_FREE,      // a heap entry naming a free record
  TQF_NOT_QUEUED,     // a record in use that the heap does not hold
  TQF_TYPE,           // a type outside the set
  TQF_LEVEL,          // a level beyond the dungeon
  TQF_SQUARE,         // a square outside its level
  TQF_CHAMPION,       // a champion index beyond the party
};
struct TimerQueueCheck {
  TimerQueueFault fault;
  int32_t index;  // the record or heap position at fault, -1 for the queue
  char text[96];  // a line for the damaged-game box
};

// Checks a queue taken from a file (in memory order) against the limits. A
// free hint that names a record in use is repaired to the lowest free record;
// any other fault is reported and the queue is left as it was.
bool ValidateTimerQueue(TimerQueue* q, const TimerQueueLimits& limits, TimerQueueCheck* check);

// The queue's fields as the saved global values hold them.
struct SavedTimerFields {
  uint16_t count;
  uint16_t freeHint;
  uint16_t capacity;
  uint16_t nextSequence;
};
// Loads saved timers: the records block (capacity x 12 bytes, or x 10 for old
// files) and the heap block (capacity x 2 bytes), both in file order, then
// validates them. On failure the queue is left empty (no timer queued).
bool LoadTimerQueue(TimerQueue* q, const SavedTimerFields& fields, const uint8_t* records,
                    size_t recordBytes, const uint8_t* heap, size_t heapBytes, bool wideTimers,
                    const TimerQueueLimits& limits, TimerQueueCheck* check);
// The other way: the fields, and the two blocks in file order (capacity x 12
// and capacity x 2 bytes).
SavedTimerFields SavedFieldsOf(const TimerQueue* q);
void StoreTimerBlocks(const TimerQueue* q, uint8_t* records, uint8_t* heap);
