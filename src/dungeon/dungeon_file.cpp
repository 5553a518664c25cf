#include "dungeon/dungeon_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/checks.h"
#include "dungeon/database.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/old_forms.h"
#include "dungeon/records.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "frame/settings.h"
#include "game/simulation_service.h"
#include "dungeon/dungeon_state_internal.h"

using namespace dungeon_internal;  // this module's variables (defined in dungeon_state.cpp)

// The text offsets and the text word count go to and from the file in memory order.
static_assert(std::endian::native == std::endian::little, "the text offsets are kept little-endian");

namespace {

uint16_t HeaderWord(int32_t i) { return LoadWord(d.dungeonHeader + 2 * i); }
void SetHeaderWord(int32_t i, uint16_t v) { StoreWord(d.dungeonHeader + 2 * i, v); }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void FreeBlock(uint8_t*& mine, uint8_t*& inRecord) {
  if (mine && inRecord == mine) inRecord = nullptr;
  FreeMemory(mine);
  mine = nullptr;
}

void FreeUnpackedImage() {
  FreeMemory(unpackedImage);
  unpackedImage = nullptr;
  d.unpackedCursor = nullptr;
  d.unpackedBytesLeft = 0;
  d.dungeonCompressed = 0;
}

// A zeroed heap block; null (after the allocator's fatal box) when memory runs out.
uint8_t* Allocate(int64_t n) {
  auto* p = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(n > 0 ? n : 1)));
  if (p) std::memset(p, 0, static_cast<size_t>(n > 0 ? n : 1));
  return p;
}

// The bytes the dungeon data still has to give.
int64_t InputLeft() {
  if (d.dungeonCompressed) return d.unpackedBytesLeft;
  const int64_t here = TellFile(d.gameFile);
  return here < 0 || here > inputEnd ? 0 : inputEnd - here;
}

int32_t Fail(const std::string& text) {
  lastError = text;
  FreeUnpackedImage();
  ReleaseLoadedDungeon();
  return 0;
}

// A form or a content that the game will not run: the player is told.
int32_t Refuse(const std::string& text) {
  if (!FatalErrorPending()) ShowMessageBox(text.c_str(), "Error", MBF_OK);
  return Fail(text);
}

int32_t Short(const char* what) { return Fail(std::string("The dungeon file ends inside its ") + what); }

// n bytes into the running sum, after the size was bounded by what is left.
bool ReadBlock(void* buffer, uint16_t* sum, int64_t n) {
  if (n < 0 || n > InputLeft()) return false;
  return ReadSummedBlock(buffer, sum, static_cast<int32_t>(n)) == 1;
}

// Refuses versions that name no form (the older forms are converted).
bool CheckForm(std::string* problem) {
  if (static_cast<uint8_t>(fileSettings.dungeonVersion) < '@') {
    *problem = "The dungeon file has an unknown version character";
    return false;
  }
  return true;
}

// Step 3: the record file follows the dungeon's wish and the player's choice.
void ChooseRecording() {
  if (recordFile.handle < 0 && recordFile.queuedLines < 0) return;
  if ((fileSettings.dungeonAsksRecording && !noRecord && !recordStoppedByUser) || (recordOnStart && !recordStoppedByUser) ||
      recordRequested) {
    OpenRecordFile();
    recordRequested = true;
  } else {
    CloseRecordFile();
  }
}

// The compressed image: unpacks it whole and points the byte source at it.
int32_t Unpack(const uint8_t preamble[kCompressionPreambleSize]) {
  d.dungeonIdentity = static_cast<int16_t>(Be16(preamble + 6));
  const uint32_t unpackedSize = Be32(preamble + 2);
  const int64_t packedLength = inputEnd - kCompressionPreambleSize - fileSettings.extendedFeaturesSize;
  // Every code takes at least 3 bits, which bounds the image by the file.
  const int64_t most = packedLength > kCompressionTableSize ? (packedLength - kCompressionTableSize) * 8 / 3 : 0;
  if (packedLength > 0x7fffffff || unpackedSize == 0 || unpackedSize > most) return Fail("The compressed dungeon gives a size its data cannot hold");
  uint8_t* packed = Allocate(packedLength);
  if (!packed) return Fail("Not enough memory for the compressed dungeon");
  if (SeekFile(fileSettings.extendedFeaturesSize + kCompressionPreambleSize, d.gameFile, FILE_SEEK_SET) < 0 ||
      ReadFile(d.gameFile, static_cast<int32_t>(packedLength), packed) != packedLength) {
    FreeMemory(packed);
    return Short("compressed data");
  }
  unpackedImage = Allocate(unpackedSize);
  if (!unpackedImage) {
    FreeMemory(packed);
    return Fail("Not enough memory for the compressed dungeon");
  }
  const bool good = DecompressDungeon(packed, static_cast<int32_t>(packedLength), unpackedImage,
                                      static_cast<int32_t>(unpackedSize));
  FreeMemory(packed);
  if (!good) return Fail("The compressed dungeon data is damaged (its codes end too soon)");
  d.dungeonCompressed = 1;
  lastCompressed = true;
  d.unpackedCursor = unpackedImage;
  d.unpackedBytesLeft = static_cast<int32_t>(unpackedSize);
  return 1;
}

// The map offset of every level, 32 bits wide: level 0's is its descriptor
// word 0, each next one adds the difference of the 16-bit words modulo 65536.
// Then the geometry: every level's columns and lists inside the map data,
// the levels in order without overlapping.
bool CheckGeometry(std::vector<uint32_t>* offsets, std::string* problem) {
  const int32_t levels = LevelCount();
  offsets->assign(static_cast<size_t>(levels), 0);
  uint64_t offset = 0, previousEnd = 0;
  char text[160];
  for (int32_t i = 0; i < levels; ++i) {
    const uint16_t w0 = LoadWord(d.levelDescriptors + 16 * i);
    if (i == 0)
      offset = w0;
    else
      offset += static_cast<uint16_t>(w0 - LoadWord(d.levelDescriptors + 16 * (i - 1)));
    const uint64_t size = static_cast<uint64_t>(LevelWidth(i)) * LevelHeight(i) + LevelMonsterTypeCount(i) +
                          LevelGraphicListLength(i, 0) + LevelGraphicListLength(i, 1) + LevelGraphicListLength(i, 2);
    if (offset < previousEnd || offset + size > fileSettings.mapDataSize) {
      std::snprintf(text, sizeof text,
                    "Level %d lies outside the map data or over the level before it (offset %llu, %llu bytes, map "
                    "data %u bytes)",
                    i, static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size), fileSettings.mapDataSize);
      *problem = text;
      return false;
    }
    (*offsets)[static_cast<size_t>(i)] = static_cast<uint32_t>(offset);
    previousEnd = offset + size;
  }
  return true;
}

bool BuildColumnPointers(const std::vector<uint32_t>& offsets) {
  const int32_t levels = LevelCount();
  loaded.columnPointers =
      reinterpret_cast<uint8_t**>(Allocate(static_cast<int64_t>(levels + d.columnCount) * sizeof(uint8_t*)));
  if (!loaded.columnPointers) return false;
  size_t run = static_cast<size_t>(levels);
  for (int32_t i = 0; i < levels; ++i) {
    loaded.columnPointers[i] = reinterpret_cast<uint8_t*>(loaded.columnPointers + run);
    for (int32_t x = 0; x < LevelWidth(i); ++x)
      loaded.columnPointers[run++] = d.mapData + offsets[static_cast<size_t>(i)] + static_cast<size_t>(x) * LevelHeight(i);
  }
  d.levelColumns = reinterpret_cast<uint8_t*>(loaded.columnPointers);
  return true;
}

// The header read, before anything is sized by it.
bool CheckHeader(int64_t* objectListEntries, std::string* problem) {
  char text[160];
  const int32_t levels = LevelCount();
  if (levels < 1 || levels > kMaxDungeonLevels) {
    std::snprintf(text, sizeof text, "The dungeon has %d levels; it must have 1 to %d", levels, kMaxDungeonLevels);
    *problem = text;
    return false;
  }
  if (HeaderWord(DH_TEXT_COUNT) > kMaxTextCount) {
    std::snprintf(text, sizeof text, "The dungeon has %d texts; at most %d are allowed", HeaderWord(DH_TEXT_COUNT),
                  kMaxTextCount);
    *problem = text;
    return false;
  }
  *objectListEntries = HeaderWord(DH_OBJECT_LIST) + (d.newGame ? kNewGameObjectListEntries : 0);
  if (*objectListEntries > kMaxObjectListEntries) {
    std::snprintf(text, sizeof text, "The dungeon's object list of %d entries leaves no room for a new game",
                  HeaderWord(DH_OBJECT_LIST));
    *problem = text;
    return false;
  }
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    // A game grows a database up to one growth step beyond its limit.
    const int32_t most = kDatabaseLimit[db] + kGrowthStep - 1;
    if (HeaderWord(DH_RECORD_COUNTS + db) > most) {
      std::snprintf(text, sizeof text, "Database %d holds %d records; at most %d are allowed", db,
                    HeaderWord(DH_RECORD_COUNTS + db), most);
      *problem = text;
      return false;
    }
  }
  return true;
}

// ---- the validation pass -----------------------------------------------------------------

bool IsChainedDatabase(int32_t db) { return db >= 0 && db < kDatabaseCount && db != DB_STORE && db != DB_SPARE12 && db != DB_SPARE13; }

bool RecordInUse(int32_t db, int32_t n) {
  const uint8_t* p = RecordAddress(DatabaseTable, db, n);
  return p && LoadWord(p) != RNnul;
}

std::string Describe(const char* format, int32_t a, int32_t b = 0, int32_t c = 0, int32_t e = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, e);
  return text;
}

// Where a chain walk is: a cell's chain, the contents of a monster group or
// chest, or a missile's object. Its text is made only for a failure.
struct ChainPlace {
  enum Kind : uint8_t { CELL, CONTENTS, MISSILE } kind;
  int32_t level = 0, x = 0, y = 0;

  std::string Text() const {
    switch (kind) {
      case CONTENTS: return "The contents of a monster group or chest";
      case MISSILE: return "A missile";
      case CELL: break;
    }
    char text[80];
    std::snprintf(text, sizeof text, "The chain of level %d (%d, %d)", level, x, y);
    return text;
  }
};

struct ChainWalk {
  std::vector<uint8_t> seen;      // one flag an index entry
  std::vector<RN> containers;     // chains still to walk
  std::string problem;

  bool Failed(const ChainPlace& where, const char* format, RN r) {
    char text[200];
    std::snprintf(text, sizeof text, format, where.Text().c_str(), r);
    problem = text;
    return false;
  }

  // One object found in a chain or a missile: a name of an in-use record of a
  // chained database, met once.
  bool Visit(RN r, const ChainPlace& where) {
    const int32_t db = GetDBNumber(r);
    if (!IsValidRN(r) || db == DB_NONE) return Failed(where, "%s holds the name %d, which names no object", r);
    const int32_t n = ObjectIndirectIndex.objectIndexRecord[r];
    if (!IsChainedDatabase(db) || !RecordInUse(db, n))
      return Failed(where, "%s holds object %d, which is a free record or cannot lie in a chain", r);
    if (seen[r]) return Failed(where, "%s meets object %d, which is already in a chain", r);
    seen[r] = 1;
    const uint8_t* p = RecordAddress(DatabaseTable, db, n);
    if (db == DB_MONSTER || db == DB_CHEST) containers.push_back(LoadWord(p + 2));
    if (db == DB_MISSILE) {
      const RN object = LoadWord(p + 2);
      if (object < RNspell && !Visit(object, ChainPlace{ChainPlace::MISSILE})) return false;
    }
    return true;
  }

  // A chain from its first object to RNeof.
  bool Walk(RN first, const ChainPlace& where) {
    for (RN r = first; r != RNeof;) {
      if (!Visit(r, where)) return false;
      r = LoadWord(GetRecordAddress(r));
    }
    return true;
  }
};

// Every cell's chain and every container's contents. The cells are read
// column by column straight from the level's columns.
bool CheckChains(std::string* problem) {
  ChainWalk walk;
  walk.seen.assign(static_cast<size_t>(ObjectIndirectIndex.objectIndexCount), 0);
  const int32_t entries = ObjectListSize();
  int32_t entry = 0, column = 0;
  for (int32_t level = 0; level < LevelCount(); ++level) {
    uint8_t* const* columns = LevelColumnTable(level);
    const int32_t width = LevelWidth(level), height = LevelHeight(level);
    for (int32_t x = 0; x < width; ++x, ++column) {
      if (ColumnFirstObject(column) != entry) {
        *problem = Describe("The column index is wrong at level %d, column %d (%d, expected %d)", level, x,
                            ColumnFirstObject(column), entry);
        return false;
      }
      const uint8_t* cells = columns ? columns[x] : nullptr;
      if (!cells) continue;
      for (int32_t y = 0; y < height; ++y) {
        if (!(cells[y] & CF_OBJECTS)) continue;
        if (entry >= entries) {
          *problem = Describe("The object list has too few entries for the cells with objects (level %d, %d, %d)",
                              level, x, y);
          return false;
        }
        const ChainPlace where{ChainPlace::CELL, level, x, y};
        const RN first = LoadWord(d.objectList + 2 * entry++);
        if (first == RNeof || first == RNnul) {
          *problem = where.Text() + " has no first object in the object list";
          return false;
        }
        if (!walk.Walk(first, where)) {
          *problem = walk.problem;
          return false;
        }
      }
    }
  }
  for (int32_t e = entry; e < entries; ++e) {
    if (ObjectListEntry(e) != RNnul) {
      *problem = Describe("Object list entry %d belongs to no cell", e);
      return false;
    }
  }
  while (!walk.containers.empty()) {
    const RN first = walk.containers.back();
    walk.containers.pop_back();
    if (!walk.Walk(first, ChainPlace{ChainPlace::CONTENTS})) {
      *problem = walk.problem;
      return false;
    }
  }
  return true;
}

// Every text offset starts a text that ends inside the packed words.
bool CheckTexts(std::string* problem) {
  const uint32_t words = d.packedTextWordCount;
  // endsAt[i]: whether a terminating word lies at i or later.
  std::vector<uint8_t> ended(static_cast<size_t>(words) + 1, 0);
  for (int64_t i = static_cast<int64_t>(words) - 1; i >= 0; --i) {
    const uint16_t w = Be16(d.packedTexts + 2 * i);
    const bool terminator = (w & 31) == 31 || ((w >> 5) & 31) == 31 || ((w >> 10) & 31) == 31;
    ended[static_cast<size_t>(i)] = terminator || ended[static_cast<size_t>(i) + 1];
  }
  const int32_t texts = HeaderWord(DH_TEXT_COUNT);
  for (int32_t t = 0; t < texts; ++t) {
    uint32_t offset;
    std::memcpy(&offset, d.textOffsets + 4 * t, 4);
    if (offset >= words || !ended[offset]) {
      *problem = Describe("Text %d starts outside the texts or has no end", t);
      return false;
    }
  }
  for (int32_t n = 0; n < DatabaseTable.count[DB_TEXT]; ++n) {
    if (!RecordInUse(DB_TEXT, n)) continue;
    const auto* text = reinterpret_cast<const TextRecord*>(RecordAddress(DatabaseTable, DB_TEXT, n));
    if (text->TextIndex() >= texts) {
      *problem = Describe("Text record %d names text %d of %d", n, text->TextIndex(), texts);
      return false;
    }
  }
  for (int32_t n = 0; n < DatabaseTable.count[DB_SCROLL]; ++n) {
    if (!RecordInUse(DB_SCROLL, n)) continue;
    const RN r = reinterpret_cast<const ScrollRecord*>(RecordAddress(DatabaseTable, DB_SCROLL, n))->Word(1);
    if (r < RNeof && (!IsValidRN(r) || GetDBNumber(r) != DB_TEXT)) {
      *problem = Describe("Scroll %d names %d, which is no text record", n, r);
      return false;
    }
  }
  return true;
}

bool CheckRecords(std::string* problem) {
  const int32_t levels = LevelCount();
  for (int32_t n = 0; n < DatabaseTable.count[DB_TELEPORTER]; ++n) {
    if (!RecordInUse(DB_TELEPORTER, n)) continue;
    const auto* t = reinterpret_cast<const TeleporterRecord*>(RecordAddress(DatabaseTable, DB_TELEPORTER, n));
    const int32_t level = t->TargetLevel();
    if (level >= levels || t->TargetX() >= LevelWidth(level) || t->TargetY() >= LevelHeight(level)) {
      *problem = Describe("Teleporter %d leads outside the dungeon (level %d, %d, %d)", n, level, t->TargetX(),
                          t->TargetY());
      return false;
    }
  }
  constexpr int32_t kMonsterTypes = static_cast<int32_t>(sizeof d.tablesItem559.monsterTypes /
                                                         sizeof d.tablesItem559.monsterTypes[0]);
  for (int32_t n = 0; n < DatabaseTable.count[DB_MONSTER]; ++n) {
    if (!RecordInUse(DB_MONSTER, n)) continue;
    const auto* m = reinterpret_cast<const MonsterRecord*>(RecordAddress(DatabaseTable, DB_MONSTER, n));
    if (m->MonsterType() >= kMonsterTypes) {
      *problem = Describe("Monster group %d is of type %d; there are %d types", n, m->MonsterType(), kMonsterTypes);
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- byte source and decompressor ---------------------------------------------------------

bool ReadDungeonBytes(void* buffer, int32_t n) {
  if (n == 0) return true;
  if (n < 0) return false;
  if (d.dungeonCompressed) {
    if (!d.unpackedCursor || d.unpackedBytesLeft < n) return false;
    std::memcpy(buffer, d.unpackedCursor, static_cast<size_t>(n));
    d.unpackedCursor += n;
    d.unpackedBytesLeft -= n;
    return true;
  }
  return ReadFile(d.gameFile, n, buffer) == n;
}

bool DecompressDungeon(const uint8_t* packed, int32_t packedLength, uint8_t* out, int32_t n) {
  if (packedLength < kCompressionTableSize || n < 0) return false;
  const uint8_t* table = packed;
  const uint8_t* stream = packed + kCompressionTableSize;
  const int64_t bits = static_cast<int64_t>(packedLength - kCompressionTableSize) * 8;
  int64_t at = 0;
  // The stream is one bit string: big-endian words, most significant bit first.
  auto take = [&](int count, uint32_t* value) {
    if (at + count > bits) return false;
    uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++at) v = v << 1 | ((stream[at >> 3] >> (7 - (at & 7))) & 1);
    *value = v;
    return true;
  };
  for (int32_t i = 0; i < n; ++i) {
    uint32_t code;
    if (!take(1, &code)) return false;
    if (code == 0) {
      if (!take(2, &code)) return false;
      out[i] = table[code];
      continue;
    }
    if (!take(1, &code)) return false;
    if (code == 0) {
      if (!take(4, &code)) return false;
      out[i] = table[4 + code];
    } else {
      if (!take(8, &code)) return false;
      out[i] = static_cast<uint8_t>(code);
    }
  }
  return true;
}

// ---- byte order -----------------------------------------------------------------------------

void SwapDungeonHeader(uint8_t* header) { SwapWords(header, kDungeonHeaderSize / 2); }

void SwapLevelDescriptors(uint8_t* descriptors, int32_t levelCount) {
  for (int32_t i = 0; i < levelCount; ++i) {
    uint8_t* p = descriptors + kLevelDescriptorSize * i;
    SwapWordInPlace(p);
    SwapWords(p + 8, 4);
  }
}

// ---- the reader ------------------------------------------------------------------------------

const std::string& DungeonReadError() { return lastError; }
bool LastDungeonCompressed() { return lastCompressed; }

void ReleaseLoadedDungeon() {
  const bool any = loaded.header || loaded.descriptors || loaded.firstColumn || loaded.columnIndex ||
                   loaded.columnPointers || loaded.mapData || loaded.objectList || loaded.textOffsets ||
                   loaded.packedTexts || loaded.databases;
  if (!any) return;
  FreeBlock(loaded.header, d.dungeonHeader);
  FreeBlock(loaded.descriptors, d.levelDescriptors);
  FreeBlock(loaded.firstColumn, d.levelFirstColumn);
  FreeBlock(loaded.columnIndex, d.columnFirstObject);
  uint8_t* pointers = reinterpret_cast<uint8_t*>(loaded.columnPointers);
  FreeBlock(pointers, d.levelColumns);
  loaded.columnPointers = nullptr;
  FreeBlock(loaded.mapData, d.mapData);
  // The object list and the texts may have been reallocated since the load:
  // what d holds now is the loaded one grown, unless the game released it.
  if (loaded.objectList) {
    FreeMemory(d.objectList);
    d.objectList = nullptr;
    loaded.objectList = nullptr;
  }
  if (loaded.textOffsets) {
    FreeMemory(d.textOffsets);
    d.textOffsets = nullptr;
    loaded.textOffsets = nullptr;
  }
  if (loaded.packedTexts) {
    FreeMemory(d.packedTexts);
    d.packedTexts = nullptr;
    d.packedTextWordCount = 0;
    loaded.packedTexts = nullptr;
  }
  if (loaded.databases) {
    for (int32_t db = 0; db < kDatabaseCount; ++db) FreeDatabase(DatabaseTable, db);
    ClearKeyedRecordStore();
    loaded.databases = false;
  }
  d.columnCount = 0;
  d.currentLevel = -1;
  d.currentColumns = d.currentColumnFirstObject = d.currentLevelDescriptor = nullptr;
  d.levelDecorationList = d.levelGraphicLists = nullptr;
}

int32_t ReadDungeon() {
  lastError.clear();
  lastCompressed = false;
  // Step 1; and no buffer of an earlier load is reused: each load makes its own.
  d.dungeonCompressed = 0;
  ReleaseLoadedDungeon();
  const int handle = d.gameFile;
  if (!IsFileOpen(handle)) return Fail("The dungeon file is not open");
  {
    const int64_t here = TellFile(handle);
    inputEnd = SeekFile(0, handle, FILE_SEEK_END);
    if (here < 0 || inputEnd < 0 || SeekFile(here, handle, FILE_SEEK_SET) != here)
      return Fail("The dungeon file cannot be read");
  }

  // Step 2: the extended features and the compression preamble of a new game.
  if (d.newGame) {
    const int32_t section = ReadExtendedFeatures(handle);
    if (section < 0) return Fail("The dungeon file's extended features are damaged");
    fileSettings.extendedFeaturesSize = section;
  }
  {
    std::string problem;
    if (!CheckForm(&problem)) return Refuse(problem);
  }
  if (d.newGame) {
    uint8_t preamble[kCompressionPreambleSize];
    if (ReadFile(handle, kCompressionPreambleSize, preamble) != kCompressionPreambleSize)
      return Short("header");
    if (Be16(preamble) == DUNGEON_COMPRESSED_MAGIC) {
      if (!Unpack(preamble)) return 0;
    } else if (SeekFile(fileSettings.extendedFeaturesSize, handle, FILE_SEEK_SET) < 0) {
      return Fail("The dungeon file cannot be read");
    }
  }

  // Step 3.
  ChooseRecording();

  // Step 4: the header.
  uint16_t sum = 0;
  loaded.header = Allocate(kDungeonHeaderSize);
  if (!loaded.header) return Fail("Not enough memory for the dungeon");
  d.dungeonHeader = loaded.header;
  if (!ReadBlock(d.dungeonHeader, &sum, kDungeonHeaderSize)) return Short("header");
  SwapDungeonHeader(d.dungeonHeader);
  if (d.newGame) {
    const uint16_t start = HeaderWord(DH_PARTY_START);
    d.partyX = static_cast<int16_t>(start & 31);
    d.partyY = static_cast<int16_t>((start >> 5) & 31);
    d.partyFacing = static_cast<int16_t>((start >> 10) & 3);
    d.partyLevel = 0;
  }
  int64_t objectListEntries = 0;
  {
    std::string problem;
    if (!CheckHeader(&objectListEntries, &problem)) return Refuse(problem);
  }

  // Step 5.
  const int32_t levels = LevelCount();
  if (fileSettings.mapDataSize == 0)
    fileSettings.mapDataSize = HeaderWord(DH_MAP_DATA_SIZE);
  else
    SetHeaderWord(DH_MAP_DATA_SIZE, 0);

  // Step 6: level descriptors, each level's first column.
  loaded.descriptors = Allocate(static_cast<int64_t>(levels) * kLevelDescriptorSize);
  loaded.firstColumn = Allocate(2 * static_cast<int64_t>(levels));
  if (!loaded.descriptors || !loaded.firstColumn) return Fail("Not enough memory for the dungeon");
  d.levelDescriptors = loaded.descriptors;
  d.levelFirstColumn = loaded.firstColumn;
  if (!ReadBlock(d.levelDescriptors, &sum, static_cast<int64_t>(levels) * kLevelDescriptorSize))
    return Short("level descriptors");
  SwapLevelDescriptors(d.levelDescriptors, levels);
  int32_t columns = 0;
  for (int32_t i = 0; i < levels; ++i) {
    StoreWord(d.levelFirstColumn + 2 * i, static_cast<uint16_t>(columns));
    columns += LevelWidth(i);
  }
  d.columnCount = static_cast<int16_t>(columns);

  // Steps 7 and 8: column index and object list.
  const int32_t fileEntries = HeaderWord(DH_OBJECT_LIST);
  SetHeaderWord(DH_OBJECT_LIST, static_cast<uint16_t>(objectListEntries));
  loaded.columnIndex = Allocate(2 * static_cast<int64_t>(columns));
  if (!loaded.columnIndex) return Fail("Not enough memory for the dungeon");
  d.columnFirstObject = loaded.columnIndex;
  if (!ReadBlock(d.columnFirstObject, &sum, 2 * static_cast<int64_t>(columns))) return Short("column index");
  SwapWords(d.columnFirstObject, columns);
  if (2 * static_cast<int64_t>(fileEntries) > InputLeft()) return Short("object list");
  loaded.objectList = Allocate(2 * objectListEntries);
  if (!loaded.objectList) return Fail("Not enough memory for the dungeon");
  d.objectList = loaded.objectList;
  if (!ReadBlock(d.objectList, &sum, 2 * static_cast<int64_t>(fileEntries))) return Short("object list");
  SwapWords(d.objectList, fileEntries);
  for (int64_t e = fileEntries; e < objectListEntries; ++e) StoreWord(d.objectList + 2 * e, RNnul);

  // Step 9: texts in the new form, or in one block to be rebuilt.
  std::vector<uint8_t> oldTexts;
  if (!fileSettings.newTextFormat) {
    oldTexts.resize(2 * static_cast<size_t>(HeaderWord(DH_TEXT_COUNT)));
    if (!ReadBlock(oldTexts.data(), &sum, static_cast<int64_t>(oldTexts.size()))) return Short("texts");
  }
  const int32_t texts = fileSettings.newTextFormat ? HeaderWord(DH_TEXT_COUNT) : 0;
  if (4 * static_cast<int64_t>(texts) > InputLeft()) return Short("texts");
  loaded.textOffsets = Allocate(4 * static_cast<int64_t>(texts));
  if (!loaded.textOffsets) return Fail("Not enough memory for the dungeon");
  d.textOffsets = loaded.textOffsets;
  uint8_t countBytes[4] = {};
  if (fileSettings.newTextFormat &&
      (!ReadBlock(d.textOffsets, &sum, 4 * static_cast<int64_t>(texts)) || !ReadBlock(countBytes, &sum, 4)))
    return Short("texts");
  uint32_t words;
  std::memcpy(&words, countBytes, 4);
  if (2 * static_cast<int64_t>(words) > InputLeft()) return Short("texts");
  loaded.packedTexts = Allocate(2 * static_cast<int64_t>(words));
  if (!loaded.packedTexts) return Fail("Not enough memory for the dungeon");
  d.packedTexts = loaded.packedTexts;
  d.packedTextWordCount = words;
  if (!ReadBlock(d.packedTexts, &sum, 2 * static_cast<int64_t>(words))) return Short("texts");

  // Step 10.
  if (d.newGame) {
    simulation.GrowTimerQueue(100);
    simulation.ResetTimerQueue();
  }

  // Step 11: the databases, with a new game's free records after the file's.
  loaded.databases = true;
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const int32_t n = HeaderWord(DH_RECORD_COUNTS + db);
    const int32_t total = n + (d.newGame ? d.tablesItem559.spareRecordCounts[db] : 0);
    const int64_t bytes = static_cast<int64_t>(n) * FileRecordSize(db);
    if (bytes > InputLeft()) return Short("databases");
    if (!AllocateDatabase(DatabaseTable, db, total)) return Fail("Not enough memory for the dungeon's databases");
    SetHeaderWord(DH_RECORD_COUNTS + db, static_cast<uint16_t>(total));
    if (n > 0) {
      if (!ReadBlock(DatabaseTable.base[db], &sum, bytes)) return Short("databases");
      WidenFileRecords(db, DatabaseTable.base[db], n);
      SwapRecords(db, DatabaseTable.base[db], n);
    }
    if (d.newGame && (db == DB_MONSTER || db == DB_MISSILE || db == DB_CLOUD))
      simulation.GrowTimerQueue(total + simulation.TimerQueueCapacity());
  }

  // Step 12: texts in one block get a text each in the new form.
  if (!fileSettings.newTextFormat) {
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> packed;
    const int32_t rebuilt = RebuildTextIndex(oldTexts.data(), static_cast<uint32_t>(oldTexts.size() / 2), &offsets, &packed);
    if (rebuilt < 0) return Refuse("The dungeon file is damaged: it has more texts than text records can name");
    FreeBlock(loaded.textOffsets, d.textOffsets);
    FreeBlock(loaded.packedTexts, d.packedTexts);
    loaded.textOffsets = Allocate(4 * static_cast<int64_t>(offsets.size()));
    loaded.packedTexts = Allocate(static_cast<int64_t>(packed.size()));
    if (!loaded.textOffsets || !loaded.packedTexts) return Fail("Not enough memory for the dungeon's texts");
    if (!offsets.empty()) std::memcpy(loaded.textOffsets, offsets.data(), 4 * offsets.size());
    if (!packed.empty()) std::memcpy(loaded.packedTexts, packed.data(), packed.size());
    d.textOffsets = loaded.textOffsets;
    d.packedTexts = loaded.packedTexts;
    d.packedTextWordCount = static_cast<uint32_t>(packed.size() / 2);
    SetHeaderWord(DH_TEXT_COUNT, static_cast<uint16_t>(rebuilt));
  }

  // Step 13: the map data.
  if (static_cast<int64_t>(fileSettings.mapDataSize) > InputLeft()) return Short("map data");
  loaded.mapData = Allocate(fileSettings.mapDataSize);
  if (!loaded.mapData) return Fail("Not enough memory for the dungeon's map");
  d.mapData = loaded.mapData;
  if (!ReadBlock(d.mapData, &sum, fileSettings.mapDataSize)) return Short("map data");

  // Step 14: the check word is required.
  uint8_t check[2];
  if (!ReadDungeonBytes(check, 2)) return Fail("The dungeon file has no check word (it is cut short)");
  if (Be16(check) != sum) return Fail("The dungeon file is damaged: its check word does not match its contents");

  // Step 16: the unpacked image has served.
  FreeUnpackedImage();

  // Step 15, after the geometry is known to fit.
  std::string problem;
  std::vector<uint32_t> offsets;
  if (!CheckGeometry(&offsets, &problem)) return Refuse("The dungeon file is damaged: " + problem);
  if (!BuildColumnPointers(offsets)) return Fail("Not enough memory for the dungeon");
  // Steps 17 and 18: the older forms' references and scrolls.
  if (!ConvertOldDungeonForms()) return Fail("The dungeon file is damaged: an object is named wrongly");

  // Every structure checked against the loaded sizes, then the store opened.
  problem = ValidateLoadedDungeon();
  if (!problem.empty()) return Refuse("The dungeon file is damaged: " + problem);
  if (!OpenKeyedRecordStore()) return Fail("Not enough memory for the keyed record store");
  return 1;
}

std::string ValidateLoadedDungeon() {
  if (!d.dungeonHeader || !d.levelDescriptors || !d.levelColumns || !d.objectList) return "No dungeon is loaded";
  std::string problem;
  const int32_t levels = LevelCount();
  if (levels < 1 || levels > kMaxDungeonLevels) return Describe("The dungeon has %d levels", levels);
  int32_t entry = 0;
  if (!ValidateObjectIndex(&entry)) return Describe("Object index entry %d names no record", entry);
  if (d.newGame && (d.partyX >= LevelWidth(0) || d.partyY >= LevelHeight(0)))
    return Describe("The party starts outside level 0 (%d, %d)", d.partyX, d.partyY);
  // The column index, counted again from the cells; the object list and every chain.
  if (!CheckChains(&problem)) return problem;
  if (!CheckTexts(&problem)) return problem;
  if (!CheckRecords(&problem)) return problem;
  const char* storeProblem = nullptr;
  if (DatabaseTable.count[DB_STORE] > 0 && !ValidateKeyedRecordStore(&storeProblem))
    return std::string("The keyed record store is damaged: ") + (storeProblem ? storeProblem : "");
  return "";
}

// ---- the writer ---------------------------------------------------------------------------------

bool WriteDungeonPart() {
  if (!d.dungeonHeader || !d.levelDescriptors || !d.objectList) return false;
  uint16_t sum = 0;
  std::vector<uint8_t> block;
  auto write = [&](const uint8_t* bytes, int64_t n, void (*swap)(uint8_t*, int32_t), int32_t swapCount) {
    block.assign(bytes, bytes + n);
    if (swap) swap(block.data(), swapCount);
    return WriteSummedBlock(block.data(), &sum, static_cast<int32_t>(n)) == 1;
  };
  const int32_t levels = LevelCount();
  const int32_t entries = HeaderWord(DH_OBJECT_LIST);
  const int32_t texts = HeaderWord(DH_TEXT_COUNT);
  // The record counts as the databases stand, whatever grew since the load.
  uint8_t header[kDungeonHeaderSize];
  std::memcpy(header, d.dungeonHeader, sizeof header);
  for (int32_t db = 0; db < kDatabaseCount; ++db)
    StoreWord(header + 2 * (DH_RECORD_COUNTS + db), static_cast<uint16_t>(DatabaseTable.count[db]));
  if (!write(header, kDungeonHeaderSize, [](uint8_t* p, int32_t) { SwapDungeonHeader(p); }, 0)) return false;
  if (!write(d.levelDescriptors, static_cast<int64_t>(levels) * kLevelDescriptorSize, SwapLevelDescriptors, levels))
    return false;
  const auto swapWords = [](uint8_t* p, int32_t n) { SwapWords(p, static_cast<size_t>(n)); };
  if (!write(d.columnFirstObject, 2 * static_cast<int64_t>(d.columnCount), swapWords, d.columnCount)) return false;
  if (!write(d.objectList, 2 * static_cast<int64_t>(entries), swapWords, entries)) return false;
  uint8_t countBytes[4];
  std::memcpy(countBytes, &d.packedTextWordCount, 4);
  if (!WriteSummedBlock(d.textOffsets, &sum, 4 * texts) || !WriteSummedBlock(countBytes, &sum, 4) ||
      !WriteSummedBlock(d.packedTexts, &sum, static_cast<int32_t>(2 * d.packedTextWordCount)))
    return false;
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const int32_t n = DatabaseTable.count[db];
    if (n <= 0) continue;
    block.assign(DatabaseTable.base[db], DatabaseTable.base[db] + static_cast<size_t>(n) * kRecordSize[db]);
    SwapRecords(db, block.data(), n);
    if (!WriteSummedBlock(block.data(), &sum, static_cast<int32_t>(block.size()))) return false;
  }
  if (!WriteSummedBlock(d.mapData, &sum, static_cast<int32_t>(fileSettings.mapDataSize))) return false;
  const uint8_t check[2] = {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
  return WriteSaveBytes(check, 2) == 1;
}
