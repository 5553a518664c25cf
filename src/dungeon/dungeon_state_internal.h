// The dungeon's variables that only the dungeon's own modules name. Each
// module sees its own through `using namespace dungeon_internal;`; all of them
// are defined in dungeon_state.cpp, beside the dungeon's one reset
// (ResetDungeonState, dungeon/registration.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dungeon/database.h"
#include "dungeon/game_memory.h"
#include "dungeon/old_forms.h"
#include "dungeon/smart_discard.h"

namespace dungeon_internal {

// dungeon_file.cpp: what the reader allocated, so that only its own blocks
// are freed (by the game memory's release steps, not by the reset).
struct LoadedDungeon {
  uint8_t* header = nullptr;
  uint8_t* descriptors = nullptr;
  uint8_t* firstColumn = nullptr;
  uint8_t* columnIndex = nullptr;
  uint8_t** columnPointers = nullptr;
  uint8_t* mapData = nullptr;
  uint8_t* objectList = nullptr;
  uint8_t* textOffsets = nullptr;
  uint8_t* packedTexts = nullptr;
  bool databases = false;
};
extern LoadedDungeon loaded;
extern uint8_t* unpackedImage;
// The reader's last refusal, whether the last file was compressed, and the
// file's length (the bound of a plain read).
extern std::string lastError;
extern bool lastCompressed;
extern int64_t inputEnd;

// database.cpp: the tools' pointers kept in two-word slots; handle n names
// entry n - 1.
extern std::vector<const void*> pointerHandles;

// extended_features.cpp: whether damage ends the program (the default) or is
// only returned: a saved game whose section is damaged can still be replaced
// by its backup.
extern bool reportDamage;

// game_memory.cpp: the release steps (filled by the registration, kept by the
// reset).
extern GameMemoryReleaseFunction releases[kGameMemoryReleaseCount];

// smart_discard.cpp: the discard lines in order of addition (walked from the
// last one added), and the discard's trace switch.
struct ParameterLine {
  std::string name;
  DiscardParameters values;
};
extern std::vector<ParameterLine> parameterLines;
extern bool traceOn;

// old_forms.cpp: the object index while old references are converted.
// The index as it is being built: its entries, and for each (database,
// record) the entry that names it.
struct IndexBuilder {
  std::vector<uint8_t> db;
  std::vector<uint16_t> record;
  std::vector<int32_t> byRecord[kDatabaseCount];  // per database, by record number: the entry, or 0

  // The entry naming record r of database d, 0 for none; r is inside the database.
  int32_t& EntryOf(int32_t d, int32_t r) {
    std::vector<int32_t>& v = byRecord[d];
    if (v.size() != static_cast<size_t>(DatabaseTable.count[d])) v.assign(static_cast<size_t>(DatabaseTable.count[d]), 0);
    return v[static_cast<size_t>(r)];
  }

  void LoadFromIndex() {
    const ObjectIndexArrays& x = ObjectIndirectIndex;
    db.assign(x.objectIndexDB, x.objectIndexDB + x.objectIndexCount);
    record.assign(x.objectIndexRecord, x.objectIndexRecord + x.objectIndexCount);
    for (auto& v : byRecord) v.clear();
    for (int32_t e = 1; e < x.objectIndexCount; ++e) {
      const int32_t d = db[e] & kIndexDatabaseMask;
      if (record[e] != kIndexFreeRecord && record[e] < DatabaseTable.count[d]) EntryOf(d, record[e]) = e;
    }
  }
  // The entries into the index; false when memory runs out.
  bool Install() {
    const int32_t n = static_cast<int32_t>(db.size());
    if (!AllocateObjectIndex(n)) return false;
    std::memcpy(ObjectIndirectIndex.objectIndexDB, db.data(), db.size());
    std::memcpy(ObjectIndirectIndex.objectIndexRecord, record.data(), 2 * record.size());
    return true;
  }
};
extern IndexBuilder building;
extern ConvertedForm lastForm;  // what the last conversion found
// AllocateIndexEntry's candidates during one conversion.
struct EntryPicker {
  int32_t db = -1;
  std::vector<int32_t> freeRecords, freeEntries;
  size_t nextRecord = 0, nextFree = 0;
};
extern EntryPicker picker;

}  // namespace dungeon_internal
