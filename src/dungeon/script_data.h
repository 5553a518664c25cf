// The scripts a dungeon carries, as data: the DSA table that the dungeon file
// and the saved games hold, its level index, the global variables, locations
// in packed form, and the parameter block that filters share with their
// callers. The scripting machine (dsa/) runs them; everything below it reads
// and writes them directly.
#pragma once

#include <cstdint>

#include "common/location.h"
#include "common/rn.h"

// ---- locations ---------------------------------------------------------------------
// Location itself: common/location.h.

// 18 bits: y in bits 0-4, x in bits 5-9, level in bits 10-15, position in bits 16-17.
using PackedLocation = int32_t;

// The fields are combined as they are; callers pass values in range.
PackedLocation PackLocation(int32_t level, int32_t x, int32_t y, int32_t position);
PackedLocation PackLocation(const Location& l);
// Bits above 17 are ignored.
Location UnpackLocation(PackedLocation p);
// 0 <= level < the number of levels, and x, y inside that level. The position
// is not tested.
bool IsLocationValid(const Location& l);

// ---- filter parameters -------------------------------------------------------------
// Word 0 is the count N, words 1..N the parameters. The largest filter (the
// party attack) passes 31 words.
constexpr int32_t kFilterParameterCapacity = 31;
struct FilterParameterBlock {
  int32_t word[kFilterParameterCapacity + 1];
};
// The block the running filter reads and writes.
extern FilterParameterBlock* currentFilterParameters;

// A filter caller points the current block at its own, with the count set and
// the words cleared, runs the filter, reads the words back and restores the
// block it was given back. A count above the capacity is cut to it.
FilterParameterBlock* BeginFilterParameters(FilterParameterBlock* own, int32_t count);
void EndFilterParameters(FilterParameterBlock* previous);
// Word i (1..count) of the current block; 0 outside it or without a block.
int32_t GetFilterParameter(int32_t i);
void SetFilterParameter(int32_t i, int32_t value);  // ignored outside the block

// ---- the DSA table -----------------------------------------------------------------
struct DSAAction {
  int32_t message;  // -1 while new
  int32_t length;   // code words
  uint16_t* words;
};

struct DSAState {
  int32_t actionCount;  // at most 12
  DSAAction* actions;
};

struct DSADescriptor {
  char name[80];
  uint16_t storedState;
  uint8_t localState;
  uint8_t reservedByte;
  int32_t stateCount;
  int32_t reservedWord;
  DSAState** states;  // stateCount entries, null where a state is not defined
};

constexpr int32_t kDSACount = 256;
constexpr int32_t kDSAFlagWords = 8;

struct DSATableObject {
  DSADescriptor* descriptors[kDSACount];
  uint32_t flags[kDSAFlagWords];      // bit n is bit n % 32 of word n / 32
  uint32_t flagsCopy[kDSAFlagWords];
  int32_t mode;                       // how RestoreDSAFlags takes the flags after a load
};
extern DSATableObject DSATable;

void InitDSATable(DSATableObject& table);
void DestroyDSATable(DSATableObject& table);
void ClearDSATable(DSATableObject& table);  // deletes every descriptor, clears the flags
// DSA n or null; n above 255 is SystemError 0 "DSA index > 255"; a negative n is null.
DSADescriptor* GetDSA(DSATableObject& table, int32_t n);
// Makes the descriptor DSA n, deleting any previous one; refused (the
// descriptor is deleted) for n outside 0..255.
void SetDSA(DSATableObject& table, int32_t n, DSADescriptor* descriptor);
// A new descriptor named "New DSA" with no states; null when memory runs out.
DSADescriptor* NewDSADescriptor();
void InitDSADescriptor(DSADescriptor* descriptor);
void FreeDSADescriptor(DSADescriptor* descriptor);    // its states and actions
void DeleteDSADescriptor(DSADescriptor* descriptor);  // FreeDSADescriptor, then the descriptor

// The flag set under KEY_DSA_FLAGS (8 words).
void StoreDSAFlags(DSATableObject& table);
// After a load: mode 256 sets every flag; otherwise the set is taken from
// KEY_DSA_FLAGS when that holds 8 words, else cleared. The mode becomes 0.
void RestoreDSAFlags(DSATableObject& table);

// ---- variables and the level index -------------------------------------------------
struct DSAGlobalVariablesObject {
  int32_t count;    // always a multiple of 16
  int32_t* values;
};
extern DSAGlobalVariablesObject DSAGlobalVariables;
// Room for at least n values (rounded up to 16), the new ones 0; false when memory runs out.
bool ResizeDSAGlobalVariables(int32_t n);
void FreeDSAGlobalVariables();

constexpr int32_t kDSALevels = 64;
constexpr int32_t kDSASlots = 32;
constexpr uint16_t kNoDSA = 0xffff;
extern uint16_t DSALevelIndex[kDSALevels][kDSASlots];
void ClearDSALevelIndex();
// The DSA number of a level's slot; kNoDSA outside the index.
uint16_t GetDSALevelEntry(int32_t level, int32_t slot);
bool SetDSALevelEntry(int32_t level, int32_t slot, uint16_t dsa);  // false outside the index
