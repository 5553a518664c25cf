#include "dungeon/old_forms.h"

#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "dungeon/dungeon_state_internal.h"

using namespace dungeon_internal;  // this module's variables (defined in dungeon_state.cpp)

namespace {

constexpr int32_t kActuatorType47 = 47;
constexpr uint16_t kOldRecordMask = 0x03ff;
constexpr int32_t kLargestTextIndex = 8191;  // a text record keeps its text's number in 13 bits

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// ---- the object index while old references are converted ---------------------------


// A place that holds a reference still to convert, and how.
struct Pending {
  uint8_t* reference;
  bool allowDuplicate;
};

// The record of database db, number r (memory order); null outside.
uint8_t* Record(int32_t db, int32_t r) { return RecordAddress(DatabaseTable, db, r); }

// One chain and everything it holds, depth first: a container's contents
// come right after the container, before the rest of its chain.
bool RemapFrom(uint8_t* start, bool allowDuplicate, int32_t level, int32_t x, int32_t y) {
  static std::vector<Pending> pending;  // kept between calls: a chain at a time, without allocating
  pending.assign(1, {start, allowDuplicate});
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    uint8_t* at = p.reference;
    const uint16_t old = LoadWord(at);
    if (old == RNeof) continue;
    if (old >= RNspell) {
      ShowMessageBox("Illegal object", "Sorry", 0);
      SystemError(978200, nullptr);
      return false;
    }
    const int32_t db = old >> 10 & 15;
    const int32_t r = old & kOldRecordMask;
    uint8_t* record = r < DatabaseTable.count[db] ? Record(db, r) : nullptr;
    if (!record) {
      char text[64];
      std::snprintf(text, sizeof text, "Illegal object at %d(%02d,%02d)", level, x, y);
      ShowMessageBox(text, "Sorry", 0);
      StoreWord(at, RNeof);  // the rest of the chain is dropped
      continue;
    }
    int32_t& known = building.EntryOf(db, r);
    if (known != 0) {
      if (!p.allowDuplicate) {
        ShowMessageBox("Duplicated Object", "Sorry", 0);
        SystemError(839134, nullptr);
        return false;
      }
      // Met again (a missile from its timer): its chain is converted already.
      StoreWord(at, static_cast<RN>(known));
      continue;
    }
    if (building.db.empty()) {
      // Entry 0 first: it is never a name, and is kept free as the current form keeps it.
      building.db.push_back(kIndexFreeByte);
      building.record.push_back(kIndexFreeRecord);
    }
    const int32_t entry = static_cast<int32_t>(building.db.size());
    if (entry >= kObjectIndexLimit) {
      ShowMessageBox("Too many objects for the object index", "Sorry", 0);
      SystemError(978200, nullptr);
      return false;
    }
    building.db.push_back(static_cast<uint8_t>(old >> 10));  // the database and the position
    building.record.push_back(static_cast<uint16_t>(r));
    known = entry;
    StoreWord(at, static_cast<RN>(entry));
    // The rest of the chain after the contents.
    pending.push_back({record, p.allowDuplicate});
    const uint16_t head = LoadWord(record + 2);
    if ((db == DB_MONSTER || db == DB_CHEST) && head != RNeof) pending.push_back({record + 2, false});
    if (db == DB_MISSILE && head != RNeof && head < RNspell) pending.push_back({record + 2, true});
  }
  return true;
}


}  // namespace

int32_t FileRecordSize(int32_t db) {
  if (db == DB_ACTUATOR && !fileSettings.wideActuators) return 8;
  if (db == DB_SCROLL && fileSettings.dungeonVersion < 'B') return 4;
  return db >= 0 && db < kDatabaseCount ? kRecordSize[db] : 0;
}

void WidenFileRecords(int32_t db, uint8_t* records, int32_t n) {
  if (db == DB_ACTUATOR && FileRecordSize(db) == 8) WidenActuators(records, n);
  if (db == DB_SCROLL && FileRecordSize(db) == 4) WidenScrolls(records, n);
}

ConvertedForm LastConvertedForm() { return lastForm; }

bool ConvertOldDungeonForms() {
  ResetOldFormConversions();
  lastForm = {fileSettings.dungeonVersion, !fileSettings.wideActuators, !fileSettings.newTextFormat};
  if (fileSettings.dungeonVersion == '@') {
    if (!RemapDungeonObjects()) return false;
    fileSettings.dungeonVersion = 'A';
  }
  if (fileSettings.dungeonVersion < 'B') {
    UpgradeDungeon();
    fileSettings.dungeonVersion = 'B';
  }
  fileSettings.newTextFormat = true;
  fileSettings.wideActuators = true;
  return true;
}

void WidenActuators(uint8_t* records, int32_t n) {
  for (int32_t i = n - 1; i >= 0; --i) {
    uint8_t* to = records + 10 * static_cast<size_t>(i);
    std::memmove(to, records + 8 * static_cast<size_t>(i), 8);
    to[8] = to[9] = 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* a = records + 10 * static_cast<size_t>(i);
    if ((Be16(a + 2) & 0x7f) != kActuatorType47) continue;
    const uint16_t w2 = Be16(a + 4), w3 = Be16(a + 6);
    a[8] = static_cast<uint8_t>(w2 >> 14 | (w3 >> 14) << 2);
    PutBe16(a + 4, static_cast<uint16_t>(w2 & 0x3fff));
    PutBe16(a + 6, static_cast<uint16_t>(w3 & 0x3fff));
  }
}

void WidenScrolls(uint8_t* records, int32_t n) {
  for (int32_t i = n - 1; i >= 0; --i) {
    uint8_t* to = records + 6 * static_cast<size_t>(i);
    std::memmove(to, records + 4 * static_cast<size_t>(i), 4);
    to[4] = to[5] = 0;
  }
}

bool RemapDungeonObjects() {
  building = IndexBuilder{};
  FreeObjectIndex();
  // Entry 0 exists even in a dungeon without objects.
  building.db.push_back(kIndexFreeByte);
  building.record.push_back(kIndexFreeRecord);
  // The k-th cell with objects owns entry k of the object list.
  int32_t entry = 0;
  const int32_t listSize = ObjectListSize();
  for (int32_t level = 0; level < LevelCount(); ++level) {
    const uint8_t* descriptor = LevelDescriptor(level);
    uint8_t** columns = LevelColumnTable(level);
    const int32_t width = LevelWidth(level), height = LevelHeight(level);
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) {
        if (!(columns[x][y] & CF_OBJECTS)) continue;
        if (entry >= listSize) break;
        if (!RemapFrom(d.objectList + 2 * entry++, false, level, x + descriptor[6], y + descriptor[7]))
          return false;
      }
  }
  return building.Install();
}

void BeginOldReferences() { building.LoadFromIndex(); }

bool RemapOldReference(uint16_t* word, bool allowDuplicate, int32_t source) {
  uint8_t bytes[2];
  StoreWord(bytes, *word);
  if (!RemapFrom(bytes, allowDuplicate, 0, source, 0)) return false;
  *word = LoadWord(bytes);
  return true;
}

bool EndOldReferences() { return building.Install(); }


int32_t AllocateIndexEntry(int32_t db, int32_t r) {
  ObjectIndexArrays& x = ObjectIndirectIndex;
  // The candidates in index order, found once a conversion: entries of the
  // database whose record is free, then free entries. Within a conversion
  // only this function changes them, and what it hands out is never a
  // candidate again.
  if (picker.db != db) {
    picker = EntryPicker{};
    picker.db = db;
    for (int32_t e = 1; e < x.objectIndexCount; ++e) {
      if (x.objectIndexRecord[e] == kIndexFreeRecord) {
        picker.freeEntries.push_back(e);
      } else if ((x.objectIndexDB[e] & kIndexDatabaseMask) == db) {
        const uint8_t* record = Record(db, x.objectIndexRecord[e]);
        if (record && LoadWord(record) == RNnul) picker.freeRecords.push_back(e);
      }
    }
  }
  int32_t entry = -1;
  if (picker.nextRecord < picker.freeRecords.size()) {
    entry = picker.freeRecords[picker.nextRecord++];
  } else if (picker.nextFree < picker.freeEntries.size()) {
    entry = picker.freeEntries[picker.nextFree++];
  } else {
    if (x.objectIndexCount > kUnforcedIndexLimit || !AppendObjectIndexEntry()) return -1;
    entry = x.objectIndexCount - 1;
  }
  x.objectIndexDB[entry] = static_cast<uint8_t>(db);
  x.objectIndexRecord[entry] = static_cast<uint16_t>(r);
  return entry;
}

void UpgradeDungeon() {
  for (int32_t n = 0; n < DatabaseTable.count[DB_SCROLL]; ++n) {
    uint8_t* scroll = Record(DB_SCROLL, n);
    if (!scroll || LoadWord(scroll) == RNnul) continue;  // a free spare stays free
    const uint16_t w1 = LoadWord(scroll + 2);
    const int32_t entry = AllocateIndexEntry(DB_TEXT, w1 & kOldRecordMask);
    StoreWord(scroll + 4, (w1 >> 10) == 0 ? 1 : 0);
    if (entry < 0) CheckRN(RNnul);
    StoreWord(scroll + 2, entry < 0 ? RNnul : static_cast<RN>(entry));
  }
}

uint32_t TextLengthInWords(const uint8_t* text, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    const uint16_t w = Be16(text + 2 * i);
    if ((w & 31) == 31 || (w >> 5 & 31) == 31 || (w >> 10 & 31) == 31) return i + 1;
  }
  return 0;
}

int32_t RebuildTextIndex(const uint8_t* oldTexts, uint32_t words, std::vector<uint32_t>* offsets,
                         std::vector<uint8_t>* packed) {
  offsets->clear();
  packed->clear();
  int32_t n = 0;
  for (int32_t i = 0; i < DatabaseTable.count[DB_TEXT]; ++i) {
    uint8_t* text = Record(DB_TEXT, i);
    if (!text || LoadWord(text) == RNnul) continue;
    const uint16_t w1 = LoadWord(text + 2);
    const uint32_t old = w1 >> 3;
    const uint32_t length = old < words ? TextLengthInWords(oldTexts + 2 * old, words - old) : 0;
    if (length > 0 && n > kLargestTextIndex) return -1;
    if (length == 0) {
      ShowMessageBox("A Text Record has an illegal text index", "Warning", 0);
      StoreWord(text + 2, static_cast<uint16_t>(w1 & 7));
      continue;
    }
    offsets->push_back(static_cast<uint32_t>(packed->size() / 2));
    packed->insert(packed->end(), oldTexts + 2 * old, oldTexts + 2 * (old + length));
    StoreWord(text + 2, static_cast<uint16_t>(n << 3 | (w1 & 7)));
    ++n;
  }
  return n;
}

void ResetOldFormConversions() {
  picker = EntryPicker{};
  building = IndexBuilder{};
}
