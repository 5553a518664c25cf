// The timer queue: everything in the game that happens later than at once is
// a 12-byte TimerRecord in one global TimerQueue, a binary min-heap of 16-bit
// record indexes over a growable array of records that never move. An index
// that AddTimer hands out names the same timer until it is deleted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dungeon/timer_record.h"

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

// While the timer trace is on (frame/trace.h), every change of the queue
// writes a line into the trace file.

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
