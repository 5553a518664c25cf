/*
 * Removes surplus weapons, clothing and misc items from the levels a little at a time, one step
 * for each SmartDiscard call. For one database after another it counts the records by kind, scans
 * the levels for removable items and pushes them on a heap, then pops candidates and deletes those
 * that win. Position, counts and heap live in smartDiscard between calls. Priorities contain a
 * random part and are computed afresh at each comparison, so the heap order is only approximate.
 * AddDiscardParameters collects settings, which take effect when ApplySmartDiscardParameters
 * restarts the cycle.
 */
#include "dungeon/smart_discard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "game/simulation_service.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/trace.h"
#include "dungeon/dungeon_state_internal.h"

using namespace dungeon_internal;  // this module's variables (defined in dungeon_state.cpp)

namespace {

// The named kinds and the ObjectType each stands for.
struct NamedKind {
  const char* name;
  int16_t objectType;
};
constexpr NamedKind kNamedKinds[] = {
    {"DRAGON STEAK", 175}, {"BOULDER", 128}, {"FOOT PLATE", 116}, {"LEG PLATE", 93},
    {"TORSO PLATE", 77},   {"ARMET", 100},   {"STONE CLUB", 48},  {"CLUB", 47},
    {"DAGGER", 32},        {"SWORD", 34},    {"ROCK", 54},        {"WOODEN SHIELD", 108},
    {"FALCHION", 33},
};

constexpr int32_t kWarningFlags = MBF_OK | MBF_WARNINGICON;

// Null while tracing is off, so callers test the pointer before writing.
FILE* Trace() { return traceOn ? TraceStream() : nullptr; }

// Discarding stays off after this until SmartDiscard(true) starts it again.
void Stop(const char* text) {
  ShowMessageBox(text, "Warning", kWarningFlags);
  smartDiscard.mode = static_cast<int32_t>(SmartDiscardMode::NotActive);
}

void SetMode(SmartDiscardMode m) { smartDiscard.mode = static_cast<int32_t>(m); }

// The first ObjectInfoIndex of the database's kinds, and how many kinds it
// has; false for a database SmartDiscard does not handle.
bool KindRange(int32_t db, int32_t* first, int32_t* kinds) {
  // The ranges join without gaps: weapons 23-68, clothing 69-126, misc items 127-179. Kinds of
  // different databases can therefore share one array of counts.
  switch (db) {
    case DB_WEAPON:
      *first = 23, *kinds = 46;
      return true;
    case DB_CLOTHING:
      *first = 69, *kinds = 58;
      return true;
    case DB_MISC:
      *first = 127, *kinds = 53;
      return true;
    default:
      return false;
  }
}

// Weapons, clothing and misc items keep their type in bits 0-6 and the
// important bit in bit 7 of their second word.
uint16_t SecondWord(const uint8_t* record) { return LoadWord(record + 2); }

// The kind of an in-use item record of the current database; -1 for a type
// past the kinds of its database (such a record is neither counted nor chosen).
int32_t KindOfRecord(const uint8_t* record, int32_t first, int32_t kinds) {
  const int32_t type = SecondWord(record) & 0x7f;
  // Misc type 5 gives kind 127 + 5 = 132, while weapon type 50 is past the 46 kinds and gives -1.
  return type < kinds ? first + type : -1;
}

// What a chain walk makes of one object: go on, stop (a working actuator
// hides what follows it), or an item of the current database that may go.
enum class Seen { Next, Stop, Item };

Seen Look(RN r, int32_t db) {
  const DatabaseNumber n = GetDBNumber(r);
  if (n == DB_ACTUATOR) {
    const ActuatorRecord* a = GetActuatorRecord(r);
    // An actuator of type 0 does not end the walk; the items behind it may still go.
    return a && a->Type() != 0 ? Seen::Stop : Seen::Next;
  }
  if (n != db) return Seen::Next;
  const uint8_t* p = GetRecordAddress(r);
  return p && !(SecondWord(p) & 0x0080) ? Seen::Item : Seen::Next;
}

void StartNewDatabase() {
  SmartDiscardState& s = smartDiscard;
  // A restart sets DB_MISC, so the first round takes weapons, then clothing, then misc items, and
  // round again.
  switch (s.database) {
    case DB_WEAPON:
      s.database = DB_CLOTHING;
      break;
    case DB_CLOTHING:
      s.database = DB_MISC;
      break;
    case DB_MISC:
      s.database = DB_WEAPON;
      break;
    default:
      Stop("Illegal DB");
      return;
  }
  std::memset(s.counts, 0, sizeof s.counts);
  s.total = 0;
  s.recordIndex = 0;
  SetMode(SmartDiscardMode::ModeCount);
}

void CountRecords() {
  SmartDiscardState& s = smartDiscard;
  int32_t first = 0, kinds = 0;
  if (!KindRange(s.database, &first, &kinds)) {
    Stop("SmartDiscard Unknown DB Type");
    return;
  }
  const int32_t size = kRecordSize[s.database];
  for (int32_t i = 0; i < kDiscardRecordsPerStep; ++i) {
    // Past the last record the scan position and the heap are reset here, before the scan that
    // relies on both.
    if (s.recordIndex >= GetDatabaseCount(DatabaseTable, s.database)) {
      s.level = s.x = s.y = 0;
      s.heapCount = 0;
      SetMode(SmartDiscardMode::ModeScan);
      return;
    }
    const uint8_t* p = DatabaseTable.base[s.database] + static_cast<size_t>(s.recordIndex) * size;
    // Advanced before the free-record test; otherwise the next step would meet the same free
    // record and get no further.
    ++s.recordIndex;
    if (LoadWord(p) == RNnul) return;  // a free record ends the step
    const int32_t kind = KindOfRecord(p, first, kinds);
    if (kind < 0) continue;
    // Important items and those not lying on a level are counted too, so the total can exceed the
    // number of candidates the scan finds.
    ++s.counts[kind];
    ++s.total;
  }
}

// One cell, or one move of the scan position; the number of objects looked at.
int32_t ScanOneCell() {
  SmartDiscardState& s = smartDiscard;
  const int32_t levels = LevelCount() < kDiscardLevelLimit ? LevelCount() : kDiscardLevelLimit;
  // The level is tested first because the size lookups below need a valid one. The scan runs down
  // y, then x, then the level, and each of these moves returns 0 so that it costs nothing of the
  // step's budget.
  if (s.level >= levels) {
    s.refusals = 0;
    SetMode(SmartDiscardMode::ModeDiscard);
    return 0;
  }
  if (s.y >= LevelHeight(s.level)) {
    s.y = 0;
    ++s.x;
    return 0;
  }
  if (s.x >= LevelWidth(s.level)) {
    s.x = 0;
    ++s.level;
    return 0;
  }
  int32_t looked = 0;
  RN r = GetFirstObjectOnLevel(s.level, s.x, s.y);
  // The step limit ends the walk even if a damaged chain loops back on itself.
  for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
    ++looked;
    const Seen seen = Look(r, s.database);
    if (seen == Seen::Stop) break;
    if (seen == Seen::Item) {
      const int32_t kind = GetObjectInfoIndex(r);
      if (kind >= 0) PushDiscardCandidate(PackDiscardCandidate(
          {kind, {static_cast<int16_t>(s.level), {static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)}}}));
    }
    r = NextObject(r);
  }
  ++s.y;
  return looked;
}

void Scan() {
  int32_t work = 0;
  // The budget counts objects looked at, not cells. A cell is finished once begun, so a step may
  // run over, and empty cells are passed free of charge. The mode test ends the loop once the last
  // level is done.
  while (work < kDiscardObjectsPerStep &&
         smartDiscard.mode == static_cast<int32_t>(SmartDiscardMode::ModeScan))
    work += ScanOneCell();
}

// The first item on the candidate's cell that may still go: of the current
// database and of the candidate's kind, not important, not behind a working
// actuator. RNnul when there is none (it was picked up, or has changed).
RN FindOnCell(const DiscardSpot& spot) {
  // A candidate holds a square and a kind but no record, so the item found may be another of the
  // same kind.
  RN r = GetFirstObjectOnLevel(spot.square.level, spot.square.at.x, spot.square.at.y);
  for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
    const Seen seen = Look(r, smartDiscard.database);
    if (seen == Seen::Stop) break;
    if (seen == Seen::Item && GetObjectInfoIndex(r) == spot.infoIndex) return r;
    r = NextObject(r);
  }
  return RNnul;
}

void Discard() {
  SmartDiscardState& s = smartDiscard;
  int32_t limit = 0;
  switch (s.database) {
    case DB_WEAPON:
    case DB_CLOTHING:
      limit = 7000;
      break;
    case DB_MISC:
      limit = 32000;
      break;
    default:
      Stop("Unknown DB type in SD");
      return;
  }
  // The total falls with each removal, so this is also how a successful round ends.
  if (s.total < limit) {
    SetMode(SmartDiscardMode::NewDB);
    return;
  }
  if (s.heapCount == 0) {
    SetMode(SmartDiscardMode::NewDB);
    return;
  }
  const DiscardCandidate c = PopDiscardCandidate();
  // Both are computed (in this order) whatever the first gives.
  const float mine = ComputePriority(c);
  // If the popped candidate was the last, slot 0 still holds it and it competes with a second
  // random draw of itself.
  const float first = ComputePriority(s.heap[0]);
  // The first test rejects the -1 given to items on the party's level and to kinds not above their
  // threshold. The second demands a win over the next best candidate.
  if (mine > 0.0f && mine > first) {
    const DiscardSpot spot = UnpackDiscardCandidate(c);
    const RN r = FindOnCell(spot);
    // A candidate whose item is gone is dropped, not pushed back.
    if (r == RNnul) {
      ++s.refusals;
      --s.total;
      return;
    }
    const int32_t previous = d.currentLevel;
    // The move takes only x and y, so the item's level has to be the current one during it.
    SetCurrentLevel(spot.square.level);
    simulation.MoveObjectOffMap(r, spot.square.at.x, spot.square.at.y);
    // Comes after the move: freeing the record first would leave the cell's chain leading to a
    // free record.
    FreeRecord(GetRecordAddress(r));
    // With no level current before, -1 is written directly, since it is no level to switch to.
    if (previous >= 0)
      SetCurrentLevel(previous);
    else
      d.currentLevel = -1;
    // Only an unbroken run of refusals ends the round.
    s.refusals = 0;
    --s.total;
    return;
  }
  ++s.refusals;
  // The refused candidate returns to the heap and may win later with another random draw.
  PushDiscardCandidate(c);
  if (s.refusals > kDiscardMaxRefusals) SetMode(SmartDiscardMode::NewDB);
}

// The heap's sift-up of candidate c from slot i: c's priority once, each
// parent's afresh.
void SiftUp(int32_t i, DiscardCandidate c) {
  DiscardCandidate* heap = smartDiscard.heap;
  const float mine = ComputePriority(c);
  while (i > 0) {
    const int32_t parent = (i - 1) / 2;
    // Equal priorities stop the climb. Parents slide down into the hole, and c is written once at
    // the end.
    if (!(ComputePriority(heap[parent]) < mine)) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = c;
}

}  // namespace

// Byte 0 is the kind, and bytes 1-3 hold y, x and level in six bits each, lowest byte first. Level
// 2, x 3, y 4 gives 8192 + 192 + 4 = 8388, stored as 196, 32, 0. Larger coordinates lose their
// upper bits.
DiscardCandidate PackDiscardCandidate(const DiscardSpot& spot) {
  const uint32_t v = static_cast<uint32_t>(spot.square.at.y & 0x3f) | static_cast<uint32_t>(spot.square.at.x & 0x3f) << 6 |
                     static_cast<uint32_t>(spot.square.level & 0x3f) << 12;
  return {{static_cast<uint8_t>(spot.infoIndex), static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
           static_cast<uint8_t>(v >> 16)}};
}

DiscardSpot UnpackDiscardCandidate(DiscardCandidate c) {
  const uint32_t v = c.bytes[1] | static_cast<uint32_t>(c.bytes[2]) << 8 | static_cast<uint32_t>(c.bytes[3]) << 16;
  return {c.bytes[0],
          {static_cast<int16_t>(v >> 12 & 0x3f), {static_cast<int16_t>(v >> 6 & 0x3f), static_cast<int16_t>(v & 0x3f)}}};
}

// Starts from a random part plus the base term, then adds the level and surplus terms. Two calls
// for the same candidate can differ, so callers keep a result they need twice.
float ComputePriority(DiscardCandidate c) {
  const DiscardSpot spot = UnpackDiscardCandidate(c);
  const int32_t kind = spot.infoIndex < kDiscardCounters ? spot.infoIndex : 0;
  const DiscardParameters& p = smartDiscard.parameters[kind];
  float priority = static_cast<float>(RandomBelow(100000)) * 0.00001f + p.baseTerm;
  FILE* trace = Trace();
  if (trace) std::fprintf(trace, "ComputePriority for SmartDiscard priority = %f", priority);
  const int32_t level = spot.square.level;
  // Items more than one level away from the party gain the level term.
  if (std::abs(level - d.partyLevel) > 1) {
    priority = p.levelTerm + priority;
    if (trace) std::fprintf(trace, " add level=%f", priority);
  }
  const int32_t count = smartDiscard.counts[kind];
  if (count > p.threshold) {
    // The surplus raises the priority: with threshold 20, slope 0.05 and 30 items counted, 10 *
    // 0.05 = 0.5 is added. At or below the threshold, the -1 overrides the earlier terms.
    priority = static_cast<float>(count - p.threshold) * p.slope + priority;
    if (trace) std::fprintf(trace, " add slope=%f", priority);
  } else {
    priority = -1.0f;
    if (trace) std::fprintf(trace, " set to %f", priority);
  }
  // Tested last so that no parameter can make an item on the party's own level removable.
  if (level == d.partyLevel) {
    priority = -1.0f;
    if (trace) std::fprintf(trace, " party level so %f", priority);
  }
  if (trace) std::fputc('\n', trace);
  return priority;
}

void PushDiscardCandidate(DiscardCandidate c) {
  SmartDiscardState& s = smartDiscard;
  // When the heap is full the candidate is dropped, and its item stays where it is for this round.
  if (s.heapCount >= kDiscardHeapCapacity) return;
  SiftUp(s.heapCount++, c);
}

// The heap must not be empty: the count is lowered without a test, and Discard checks it
// beforehand.
DiscardCandidate PopDiscardCandidate() {
  SmartDiscardState& s = smartDiscard;
  DiscardCandidate* heap = s.heap;
  const DiscardCandidate top = heap[0];
  const int32_t count = --s.heapCount;
  if (count == 0) return top;  // the slot keeps it
  const DiscardCandidate last = heap[count];
  int32_t hole = 0;
  // The hole moves down to a leaf without looking at the last entry, which SiftUp then places from
  // there. An only child moves up without a priority being computed.
  for (;;) {
    const int32_t left = 2 * hole + 1, right = left + 1;
    if (left >= count) break;
    int32_t child = left;
    if (right < count) {
      const float l = ComputePriority(heap[left]);
      const float r = ComputePriority(heap[right]);
      if (r > l) child = right;
    }
    heap[hole] = heap[child];
    hole = child;
  }
  SiftUp(hole, last);
  return top;
}

void SmartDiscard(bool initialise) {
  SmartDiscardState& s = smartDiscard;
  // After the reset the call goes on into the switch, so a restart already performs the first step
  // and leaves ModeCount set.
  if (initialise) {
    s.database = DB_MISC;
    SetMode(SmartDiscardMode::NewDB);
    if (FILE* trace = Trace()) std::fputs("Initialize\n", trace);
  }
  switch (static_cast<SmartDiscardMode>(s.mode)) {
    case SmartDiscardMode::NotActive:
      return;
    case SmartDiscardMode::NewDB:
      StartNewDatabase();
      return;
    case SmartDiscardMode::ModeCount:
      CountRecords();
      return;
    case SmartDiscardMode::ModeScan:
      Scan();
      return;
    case SmartDiscardMode::ModeDiscard:
      Discard();
      return;
  }
  ShowMessageBox("Unknown state in SmartDiscard", "Warning", kWarningFlags);
  SetMode(SmartDiscardMode::NotActive);
}

int32_t AddDiscardParameters(const char* name, int32_t threshold, double levelTerm, double baseTerm,
                             double slope) {
  // A name that is too long is refused with 1 and nothing is stored; 0 means the line was kept.
  // Names are not checked against the known kinds until the lines are applied.
  if (std::strlen(name) > static_cast<size_t>(kDiscardNameLength)) return 1;
  parameterLines.push_back({name,
                            {threshold, static_cast<float>(levelTerm), static_cast<float>(baseTerm),
                             static_cast<float>(slope)}});
  return 0;
}

void ApplySmartDiscardParameters() {
  DiscardParameters* records = smartDiscard.parameters;
  // A threshold of -1 marks a record no line has set. If it stays so, every count is above it and
  // the zero terms leave the random part alone to decide.
  for (int32_t i = 0; i < kDiscardParameterRecords; ++i) records[i] = {-1, 0.0f, 0.0f, 0.0f};
  // Lines are applied from last to first, so of two lines for one kind the earlier wins. DEFAULT
  // fills just the records still at -1, so a CLUB line keeps its values whether it stands before
  // or after DEFAULT. Of two DEFAULT lines, the later one counts.
  for (auto line = parameterLines.rbegin(); line != parameterLines.rend(); ++line) {
    if (line->name == "DEFAULT") {
      for (int32_t i = 0; i < kDiscardParameterRecords; ++i)
        if (records[i].threshold == -1) records[i] = line->values;
      continue;
    }
    const NamedKind* kind = nullptr;
    for (const NamedKind& k : kNamedKinds)
      if (line->name == k.name) kind = &k;
    if (!kind) {
      ShowMessageBox(line->name.c_str(), "Unknown SmartDiscard Object", kWarningFlags);
      continue;
    }
    // The first entry of the kind's type; a kind the game's objects do not
    // have sets nothing (it is no reason to change the first entry's).
    int32_t index = -1;
    for (int32_t i = 0; i < kObjectInfoCount; ++i)
      if (d.tablesItem559.objectInfo[i].type == kind->objectType) {
        index = i;
        break;
      }
    if (index >= 0) records[index] = line->values;
  }
  // Counts and candidates gathered under the old parameters are abandoned.
  SmartDiscard(true);
}

// Parameters already applied stay in force, as they were copied into smartDiscard.
void FreeDiscardParameterLines() { parameterLines = {}; }

void SetSmartDiscardTrace(bool on) { traceOn = on; }
bool IsSmartDiscardTraceOn() { return traceOn; }
