/*
 * Packs map squares into integers, lends filters a shared parameter block, and owns the DSA
 * descriptors, their flags, the global variables and the level index. Ownership forms a tree: the
 * table owns descriptors, a descriptor its states, a state its actions, an action its words, and
 * freeing runs from the leaves up. Filter blocks nest like a stack through the pointer that
 * BeginFilterParameters returns. Index lookups outside their range give a neutral value, such as
 * null, 0 or kNoDSA.
 */
#include "dungeon/script_data.h"

#include <cstring>

#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "frame/helpers.h"
#include "frame/messages.h"

// ---- locations -----------------------------------------------------------------------

PackedLocation PackLocation(int32_t level, int32_t x, int32_t y, int32_t position) {
  // Level 3, x 5, y 7, position 2 gives 131072 + 3072 + 160 + 7 = 134311. Nothing is masked, so an
  // x of 32 would spill into the lowest level bit.
  return position << 16 | level << 10 | x << 5 | y;
}

PackedLocation PackLocation(const Location& l) { return PackLocation(l.level, l.x, l.y, l.position); }

Location UnpackLocation(PackedLocation p) {
  // The masks keep every field in its range even for a negative input: -1 unpacks to level 63, x
  // 31, y 31, position 3.
  return Location{(p >> 10) & 63, (p >> 5) & 31, p & 31, (p >> 16) & 3};
}

bool IsLocationValid(const Location& l) {
  if (l.level < 0 || l.level >= LevelCount()) return false;
  int32_t width = 0, height = 0;
  if (!GetLevelSize(l.level, &width, &height)) return false;
  return l.x >= 0 && l.x < width && l.y >= 0 && l.y < height;
}

// ---- filter parameters ---------------------------------------------------------------

FilterParameterBlock* BeginFilterParameters(FilterParameterBlock* own, int32_t count) {
  FilterParameterBlock* previous = currentFilterParameters;
  // Clearing the whole block keeps values of an earlier filter from showing through when the
  // caller reuses it.
  std::memset(own, 0, sizeof *own);
  own->word[0] = count < 0 ? 0 : count > kFilterParameterCapacity ? kFilterParameterCapacity : count;
  currentFilterParameters = own;
  return previous;
}

// Calls must come in the reverse order of BeginFilterParameters, or an outer filter is left with
// the wrong block.
void EndFilterParameters(FilterParameterBlock* previous) { currentFilterParameters = previous; }

namespace {
bool InCurrentBlock(int32_t i) {
  const FilterParameterBlock* b = currentFilterParameters;
  // Index 0 is refused because that word holds the count. The capacity is tested too, since a
  // count changed directly in word 0 could otherwise lead past the array.
  return b && i >= 1 && i <= b->word[0] && i <= kFilterParameterCapacity;
}
}  // namespace

int32_t GetFilterParameter(int32_t i) { return InCurrentBlock(i) ? currentFilterParameters->word[i] : 0; }

void SetFilterParameter(int32_t i, int32_t value) {
  if (InCurrentBlock(i)) currentFilterParameters->word[i] = value;
}

// ---- the DSA table ---------------------------------------------------------------------

void InitDSATable(DSATableObject& table) { std::memset(&table, 0, sizeof table); }

void DestroyDSATable(DSATableObject& table) { ClearDSATable(table); }

void ClearDSATable(DSATableObject& table) {
  for (DSADescriptor*& p : table.descriptors) {
    DeleteDSADescriptor(p);
    // The loop variable is a reference, so this empties the table's own slot and leaves no pointer
    // to freed memory.
    p = nullptr;
  }
  std::memset(table.flags, 0, sizeof table.flags);
}

DSADescriptor* GetDSA(DSATableObject& table, int32_t n) {
  if (n > 255) {
    SystemError(0, "DSA index > 255");
    return nullptr;
  }
  if (n < 0) return nullptr;
  return table.descriptors[n];
}

void SetDSA(DSATableObject& table, int32_t n, DSADescriptor* descriptor) {
  if (n < 0 || n > 255) {
    SystemError(0, "DSA index > 255");
    // The table takes ownership even when it refuses, so the caller must not use or free the
    // descriptor afterwards.
    DeleteDSADescriptor(descriptor);
    return;
  }
  // Storing the descriptor already in the slot must not free it. Passing null empties the slot.
  if (table.descriptors[n] != descriptor) DeleteDSADescriptor(table.descriptors[n]);
  table.descriptors[n] = descriptor;
}

void InitDSADescriptor(DSADescriptor* descriptor) {
  std::memset(descriptor, 0, sizeof *descriptor);
  std::strcpy(descriptor->name, "New DSA");
}

DSADescriptor* NewDSADescriptor() {
  auto* p = static_cast<DSADescriptor*>(AllocateMemory(sizeof(DSADescriptor)));
  if (p) InitDSADescriptor(p);
  return p;
}

void FreeDSADescriptor(DSADescriptor* descriptor) {
  if (!descriptor || !descriptor->states) return;
  for (int32_t s = 0; s < descriptor->stateCount; ++s) {
    DSAState* state = descriptor->states[s];
    if (!state) continue;
    if (state->actions)
      for (int32_t a = 0; a < state->actionCount; ++a) FreeMemory(state->actions[a].words);
    FreeMemory(state->actions);
    FreeMemory(state);
  }
  FreeMemory(descriptor->states);
  // With the pointer cleared, a second call returns at once and the descriptor can take new
  // states.
  descriptor->states = nullptr;
  descriptor->stateCount = 0;
}

void DeleteDSADescriptor(DSADescriptor* descriptor) {
  if (!descriptor) return;
  FreeDSADescriptor(descriptor);
  FreeMemory(descriptor);
}

void StoreDSAFlags(DSATableObject& table) {
  int32_t words[kDSAFlagWords];
  for (int32_t i = 0; i < kDSAFlagWords; ++i) words[i] = static_cast<int32_t>(table.flags[i]);
  StoreKeyedRecord(KEY_DSA_FLAGS, words, kDSAFlagWords);
}

void RestoreDSAFlags(DSATableObject& table) {
  int32_t* words = nullptr;
  if (table.mode == 256) {
    std::memset(table.flags, 0xff, sizeof table.flags);
  } else if (FindKeyedRecord(KEY_DSA_FLAGS, &words) == kDSAFlagWords) {
    for (int32_t i = 0; i < kDSAFlagWords; ++i) table.flags[i] = static_cast<uint32_t>(words[i]);
  } else {
    std::memset(table.flags, 0, sizeof table.flags);
  }
  // The mode acts once: the next restore goes by the stored record unless a load sets the mode
  // again.
  table.mode = 0;
}

// ---- variables and the level index --------------------------------------------------

bool ResizeDSAGlobalVariables(int32_t n) {
  if (n < 0) return false;
  // Rounds up to whole blocks of 16: 0 stays 0, 16 stays 16, 17 becomes 32. A smaller request
  // leaves the array as it is.
  const int32_t count = (n + 15) / 16 * 16;
  if (count <= DSAGlobalVariables.count) return true;
  auto* p = static_cast<int32_t*>(ReallocateMemory(DSAGlobalVariables.values, sizeof(int32_t) * static_cast<size_t>(count)));
  if (!p) return false;
  // Clears just the added tail, so existing variables keep their values.
  std::memset(p + DSAGlobalVariables.count, 0, sizeof(int32_t) * static_cast<size_t>(count - DSAGlobalVariables.count));
  DSAGlobalVariables.values = p;
  DSAGlobalVariables.count = count;
  return true;
}

void FreeDSAGlobalVariables() {
  FreeMemory(DSAGlobalVariables.values);
  DSAGlobalVariables.values = nullptr;
  DSAGlobalVariables.count = 0;
}

// Filling with 0xff bytes makes each 16-bit entry 0xffff, which is kNoDSA.
void ClearDSALevelIndex() { std::memset(DSALevelIndex, 0xff, sizeof DSALevelIndex); }

uint16_t GetDSALevelEntry(int32_t level, int32_t slot) {
  if (level < 0 || level >= kDSALevels || slot < 0 || slot >= kDSASlots) return kNoDSA;
  return DSALevelIndex[level][slot];
}

bool SetDSALevelEntry(int32_t level, int32_t slot, uint16_t dsa) {
  if (level < 0 || level >= kDSALevels || slot < 0 || slot >= kDSASlots) return false;
  DSALevelIndex[level][slot] = dsa;
  return true;
}
