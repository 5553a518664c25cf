// SmartDiscard: the background thinning of the weapon, clothing and misc
// databases. One small step a game tick counts one database's items by kind,
// scans the dungeon floor for items that are not important, ranks them in a
// heap by a randomised priority (many items of a kind and far from the party
// rank high) and, once the database holds 7000 items (32000 misc items),
// deletes the best candidate from the map and from its database.
//
// Every priority is computed afresh with a draw of the game's generator, so
// the order of the computations is part of a replay: a push computes the
// newcomer once and then each parent it is compared with; a pop computes the
// left child before the right one (nothing for a lone child) on the way
// down, then moves the last entry up as a push does; a discard computes the
// popped candidate, then the entry now first.
#pragma once

#include <cstdint>

#include "common/geometry.h"

enum class SmartDiscardMode : int32_t {
  NotActive = 0,
  NewDB = 1,
  ModeCount = 2,
  ModeScan = 3,
  ModeDiscard = 4,
};

constexpr int32_t kDiscardCounters = 180;       // one per ObjectInfoIndex
constexpr int32_t kDiscardParameterRecords = 199;
constexpr int32_t kDiscardHeapCapacity = 1050;  // pushes beyond it are ignored
constexpr int32_t kDiscardNameLength = 15;
constexpr int32_t kDiscardRecordsPerStep = 50;
constexpr int32_t kDiscardObjectsPerStep = 50;
constexpr int32_t kDiscardMaxRefusals = 500;
constexpr int32_t kDiscardLevelLimit = 64;      // a candidate keeps its level in 6 bits

// A candidate on the floor: byte 0 its ObjectInfoIndex, bytes 1-3 a 24-bit
// little-endian value of y (bits 0-5), x (bits 6-11) and level (bits 12-17).
struct DiscardCandidate {
  uint8_t bytes[4];
};
struct DiscardSpot {
  int32_t infoIndex;
  LevelSquare square;
  bool operator==(const DiscardSpot&) const = default;
};
DiscardCandidate PackDiscardCandidate(const DiscardSpot& spot);
DiscardSpot UnpackDiscardCandidate(DiscardCandidate c);

// The parameters of one kind; a threshold of -1 marks a record not set.
struct DiscardParameters {
  int32_t threshold;
  float levelTerm;  // added for a candidate more than one level from the party
  float baseTerm;
  float slope;      // times the count above the threshold
};

struct SmartDiscardState {
  int32_t mode = 0;  // a SmartDiscardMode; kept as a number so a damaged value is caught
  int32_t database = 10;
  int32_t counts[kDiscardCounters] = {};
  int32_t total = 0;
  int32_t recordIndex = 0;
  int32_t level = 0, x = 0, y = 0;  // the scan position
  int32_t refusals = 0;
  int32_t heapCount = 0;
  DiscardCandidate heap[kDiscardHeapCapacity] = {};
  DiscardParameters parameters[kDiscardParameterRecords] = {};
};
extern SmartDiscardState smartDiscard;

// One step; with initialise set the cycle starts again (from weapons).
void SmartDiscard(bool initialise);

// A parameter line's values: 0 when added, 1 when the name is too long.
int32_t AddDiscardParameters(const char* name, int32_t threshold, double levelTerm, double baseTerm,
                             double slope);
// Once the object tables are loaded: the lines given to the records (each of
// the thirteen named kinds to its table entry, "DEFAULT" to every record left
// unset; any other name is reported), then SmartDiscard (1).
void ApplySmartDiscardParameters();
// Frees the parameter lines.
void FreeDiscardParameterLines();

// The SmartDiscard trace into the shared trace file, on or off.
void SetSmartDiscardTrace(bool on);
bool IsSmartDiscardTraceOn();

float ComputePriority(DiscardCandidate c);
void PushDiscardCandidate(DiscardCandidate c);
// The first entry; the heap must not be empty.
DiscardCandidate PopDiscardCandidate();

// The program's starting state: not active, no heap, no lines, no trace.
void ResetSmartDiscard();
