/*
 * Turns the bytes of a dungeon file into a checked image, copies that image into the game's
 * variables, and writes the running dungeon back out in the same block order. ReadDungeon sends a
 * new game through ParseDungeonFile, which handles the feature section and compression, and a
 * saved game straight to ParseDungeonPart. The parse steps share one reader and its running sum,
 * so they must run in file order. The checks reach their data through d and DatabaseTable, which
 * ImageBinding points at the image for a while; InstallDungeon then replaces the game's dungeon.
 * Failures travel back as text in DungeonParse and end up in lastError.
 */
#include "dungeon/dungeon_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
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

// Reads the header that d points at, not an image's, so a header must be installed or bound first.
// The index counts 16-bit words: word 3 is at byte 6.
uint16_t HeaderWord(int32_t i) { return LoadWord(d.dungeonHeader + 2 * i); }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Each byte is widened to unsigned before its shift; as a plain int, a first byte of 128 or more
// would be shifted into the sign bit.
uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Clears the game's pointer when it still names this block and leaves it alone when it has come to
// name another. The comparison has to come before the block is freed.
void FreeBlock(uint8_t*& mine, uint8_t*& inRecord) {
  if (mine && inRecord == mine) inRecord = nullptr;
  FreeMemory(mine);
  mine = nullptr;
}

// A heap block holding a copy of the bytes (at least one byte); null (after
// the allocator's fatal box) when memory runs out.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
  // An empty vector still gets a one-byte block, so a null result means just one thing, a failed
  // allocation. InstallDungeon relies on this: a dungeon without texts has empty vectors and must
  // not be taken for one that ran out of memory.
  auto* p = static_cast<uint8_t*>(AllocateMemory(bytes.empty() ? 1 : bytes.size()));
  if (p) {
    if (bytes.empty()) *p = 0;
    else std::memcpy(p, bytes.data(), bytes.size());
  }
  return p;
}

// Refuses versions that name no form (the older forms are converted).
bool CheckForm(std::string* problem) {
  // The cast makes the test independent of whether char is signed. A byte of 0xc0 would be -64 as
  // a signed char and be refused; as 192 it passes, like every character from '@' (64) up.
  if (static_cast<uint8_t>(fileSettings.dungeonVersion) < '@') {
    *problem = "The dungeon file has an unknown version character";
    return false;
  }
  return true;
}

// ---- the parse: bytes to an image -----------------------------------------------------------------

// The dungeon part's bytes, taken in order into the running sum.
struct PartReader {
  // The next unread byte. The reader does not own the buffer, which must stay alive until the last
  // step has taken its bytes.
  const uint8_t* at;
  size_t left;
  // The sum of the bytes taken so far, modulo 65536: 0xfff0 plus a byte of 0x20 gives 0x0010.
  uint16_t sum = 0;

  // Takes all n bytes or none: when too few are left, the output, the position and the sum stay as
  // they were. A request for 0 bytes succeeds and leaves an empty vector.
  bool Take(std::vector<uint8_t>* out, int64_t n) {
    if (n < 0 || static_cast<uint64_t>(n) > left) return false;
    out->assign(at, at + n);
    for (int64_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + at[i]);
    at += n;
    left -= static_cast<size_t>(n);
    return true;
  }
};

// The refused flag decides what the player sees: ReadDungeon shows a message box for a refused
// file, while for the others it just keeps the text in lastError.
DungeonParse Failed(std::string text, bool refused) {
  DungeonParse r;
  r.error = std::move(text);
  r.refused = refused;
  return r;
}
DungeonParse Short(const char* what) { return Failed(std::string("The dungeon file ends inside its ") + what, false); }
DungeonParse Refused(const std::string& text) { return Failed(text, true); }

// Step: the header, checked before anything is sized by it. A new game's
// object list gets its free entries; the map data size comes from the
// section when it gave one.
bool ParseHeader(PartReader& in, const DungeonPartForm& form, DungeonImage* image, DungeonParse* failure) {
  // The comma expression stores the failure and then yields false as the result. The later steps
  // report their failures in the same way.
  if (!in.Take(&image->header, kDungeonHeaderSize)) return *failure = Short("header"), false;
  // The swap must come before the first HeaderWord or LevelCount, which read the header in memory
  // order.
  SwapDungeonHeader(image->header.data());
  const DungeonImage& g = *image;
  char text[160];
  const int32_t levels = g.LevelCount();
  if (levels < 1 || levels > kMaxDungeonLevels) {
    std::snprintf(text, sizeof text, "The dungeon has %d levels; it must have 1 to %d", levels, kMaxDungeonLevels);
    return *failure = Refused(text), false;
  }
  if (g.HeaderWord(DH_TEXT_COUNT) > kMaxTextCount) {
    std::snprintf(text, sizeof text, "The dungeon has %d texts; at most %d are allowed", g.HeaderWord(DH_TEXT_COUNT),
                  kMaxTextCount);
    return *failure = Refused(text), false;
  }
  // Kept apart because the header word is raised below, while ParseObjectList still has to know
  // how many entries really are in the file.
  image->fileObjectListEntries = g.HeaderWord(DH_OBJECT_LIST);
  const int64_t entries = image->fileObjectListEntries + (form.newGame ? kNewGameObjectListEntries : 0);
  if (entries > kMaxObjectListEntries) {
    std::snprintf(text, sizeof text, "The dungeon's object list of %d entries leaves no room for a new game",
                  image->fileObjectListEntries);
    return *failure = Refused(text), false;
  }
  // Growth is tested before it happens, so a database of 7999 records under the limit of 8000 may
  // become 8099. That count is accepted here and 8100 is refused, so a saved game can be loaded
  // again after such growth.
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    // A game grows a database up to one growth step beyond its limit.
    const int32_t most = kDatabaseLimit[db] + kGrowthStep - 1;
    if (g.HeaderWord(DH_RECORD_COUNTS + db) > most) {
      std::snprintf(text, sizeof text, "Database %d holds %d records; at most %d are allowed", db,
                    g.HeaderWord(DH_RECORD_COUNTS + db), most);
      return *failure = Refused(text), false;
    }
  }
  // The start word packs x in bits 0-4, y in bits 5-9 and the facing in bits 10-11. For example
  // 0x0443 gives x 3, y 2 and facing 1.
  const uint16_t start = g.HeaderWord(DH_PARTY_START);
  image->partyStart = {static_cast<int16_t>(start & 31), static_cast<int16_t>((start >> 5) & 31)};
  image->partyFacing = static_cast<int16_t>((start >> 10) & 3);
  // A size of 0 in the form means that none was given from outside, and the 16-bit header word
  // counts, which can express at most 65535 bytes. A given size wins, and the header word is
  // zeroed so that it cannot be read as a second, different size.
  if (form.mapDataSize == 0) {
    image->mapDataSize = g.HeaderWord(DH_MAP_DATA_SIZE);
  } else {
    image->mapDataSize = form.mapDataSize;
    image->SetHeaderWord(DH_MAP_DATA_SIZE, 0);
  }
  // From here on the header word includes the free entries of a new game. ParseObjectList sizes
  // the list by it, and WriteDungeonPart later writes that many entries.
  image->SetHeaderWord(DH_OBJECT_LIST, static_cast<uint16_t>(entries));
  return true;
}

// Step: the level descriptors and each level's first column.
bool ParseLevels(PartReader& in, DungeonImage* image, DungeonParse* failure) {
  // Widths come from the descriptors, so these must be read and swapped before the columns can be
  // counted; the column index that follows in the file is sized by that count.
  const int32_t levels = image->LevelCount();
  if (!in.Take(&image->descriptors, static_cast<int64_t>(levels) * kLevelDescriptorSize))
    return *failure = Short("level descriptors"), false;
  SwapLevelDescriptors(image->descriptors.data(), levels);
  // Each level gets the sum of the widths before it. Widths of 10, 20 and 5 give first columns 0,
  // 10 and 30 and a column count of 35. A level has at most 32 columns and the level count is one
  // byte, so the sums fit 16 bits.
  image->firstColumns.assign(2 * static_cast<size_t>(levels), 0);
  int32_t columns = 0;
  for (int32_t i = 0; i < levels; ++i) {
    StoreWord(image->firstColumns.data() + 2 * i, static_cast<uint16_t>(columns));
    columns += image->LevelWidth(i);
  }
  image->columnCount = columns;
  return true;
}

// Step: the column index and the object list (with a new game's free entries).
bool ParseObjectList(PartReader& in, DungeonImage* image, DungeonParse* failure) {
  // One word a column: the number of the object list entry where that column's cells with objects
  // begin. CheckChains later counts these numbers again from the map.
  if (!in.Take(&image->columnIndex, 2 * static_cast<int64_t>(image->columnCount)))
    return *failure = Short("column index"), false;
  SwapWords(image->columnIndex.data(), static_cast<size_t>(image->columnCount));
  const int32_t fileEntries = image->fileObjectListEntries;
  if (!in.Take(&image->objectList, 2 * static_cast<int64_t>(fileEntries))) return *failure = Short("object list"), false;
  SwapWords(image->objectList.data(), static_cast<size_t>(fileEntries));
  const int32_t entries = image->HeaderWord(DH_OBJECT_LIST);
  // The resize fills the added entries with zero bytes, so the loop below must overwrite them:
  // CheckChains accepts nothing but RNnul in entries that belong to no cell.
  image->objectList.resize(2 * static_cast<size_t>(entries));
  for (int32_t e = fileEntries; e < entries; ++e) StoreWord(image->objectList.data() + 2 * e, RNnul);
  return true;
}

// Step: the texts in the new form (offsets and the word count little-endian).
bool ParseTexts(PartReader& in, DungeonImage* image, DungeonParse* failure) {
  // The form of the texts is taken from fileSettings and not from the bytes, so the setting must
  // be right before the parse starts.
  if (!fileSettings.newTextFormat) {
    // The older form: one block of words (the header's text count is its
    // length), rebuilt into the new form by ParseOlderForms.
    if (!in.Take(&image->oldTexts, 2 * static_cast<int64_t>(image->HeaderWord(DH_TEXT_COUNT))))
      return *failure = Short("texts"), false;
    // The new-form fields are left empty but consistent, because ParseOlderForms binds the image
    // before it has rebuilt them.
    image->textOffsets.clear();
    image->packedTexts.clear();
    image->packedTextWords = 0;
    return true;
  }
  std::vector<uint8_t> count;
  // The order in the file is the offsets, the count of packed words, then the words. The offsets
  // and the count are not swapped, unlike the other word blocks.
  if (!in.Take(&image->textOffsets, 4 * static_cast<int64_t>(image->HeaderWord(DH_TEXT_COUNT))) ||
      !in.Take(&count, 4))
    return *failure = Short("texts"), false;
  uint32_t words;
  std::memcpy(&words, count.data(), 4);
  // The product is formed in 64 bits. A damaged count of 0x80000000 would double to 0 in 32 bits
  // and pass as an empty block; here it is 4294967296 bytes, and Take fails if the file has fewer.
  if (!in.Take(&image->packedTexts, 2 * static_cast<int64_t>(words))) return *failure = Short("texts"), false;
  image->packedTextWords = words;
  return true;
}

// Step: the sixteen databases; a new game's free records follow the file's.
bool ParseDatabases(PartReader& in, const DungeonPartForm& form, DungeonImage* image, DungeonParse* failure) {
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const int32_t n = image->HeaderWord(DH_RECORD_COUNTS + db);
    // With 50 actuators in the file and 20 spare ones, the total is 70 records of 10 bytes, so the
    // vector ends with 700 bytes and records 50 to 69 are free.
    const int32_t total = n + (form.newGame ? form.spareRecords[static_cast<size_t>(db)] : 0);
    std::vector<uint8_t>& records = image->records[static_cast<size_t>(db)];
    // A record may be narrower in the file than in memory, so the bytes taken are counted with
    // FileRecordSize and the vector is resized with kRecordSize afterwards.
    if (!in.Take(&records, static_cast<int64_t>(n) * FileRecordSize(db))) return *failure = Short("databases"), false;
    // Room for every record at its memory size; the older forms' narrow
    // records are widened in place, then the words swapped.
    records.resize(static_cast<size_t>(total > n ? total : n) * kRecordSize[db], 0);
    WidenFileRecords(db, records.data(), n);
    SwapRecords(db, records.data(), n);
    // Free records as a new database holds them: the first word RNnul.
    records.resize(static_cast<size_t>(total) * kRecordSize[db]);
    // A zeroed record would count as in use, since RecordInUse looks for RNnul in the first word.
    for (int32_t i = n; i < total; ++i) StoreWord(records.data() + static_cast<size_t>(i) * kRecordSize[db], RNnul);
    // The header count is raised along with the vector, so that both name the same number of
    // records.
    image->SetHeaderWord(DH_RECORD_COUNTS + db, static_cast<uint16_t>(total));
  }
  return true;
}

// Step: the map data and the check word that closes the part.
bool ParseMapData(PartReader& in, DungeonImage* image, DungeonParse* failure) {
  // The size was settled by ParseHeader, either from the form or from the header word.
  if (!in.Take(&image->mapData, image->mapDataSize)) return *failure = Short("map data"), false;
  // The sum is copied before the check word is taken, because Take adds those two bytes to it as
  // well.
  const uint16_t sum = in.sum;
  std::vector<uint8_t> check;
  if (!in.Take(&check, 2)) return *failure = Failed("The dungeon file has no check word (it is cut short)", false), false;
  // The check word is stored high byte first, as WriteDungeonPart writes it: a sum of 0x1234 is
  // the bytes 0x12, 0x34.
  if (Be16(check.data()) != sum)
    return *failure = Failed("The dungeon file is damaged: its check word does not match its contents", false), false;
  return true;
}

// Step: the map offset of every level, 32 bits wide: level 0's is its
// descriptor word 0, each next one adds the difference of the 16-bit words
// modulo 65536. Every level's columns and lists lie inside the map data, the
// levels in order without overlapping.
bool ParseGeometry(DungeonImage* image, DungeonParse* failure) {
  const DungeonImage& g = *image;
  const int32_t levels = g.LevelCount();
  image->levelOffsets.assign(static_cast<size_t>(levels), 0);
  // Offsets are kept in 64 bits so that adding a level's size cannot wrap before it is compared
  // with the map size.
  uint64_t offset = 0, previousEnd = 0;
  char text[200];
  for (int32_t i = 0; i < levels; ++i) {
    const uint8_t* level = g.descriptors.data() + kLevelDescriptorSize * i;
    // Word 0 holds the low 16 bits of the offset. If one level has 0xfff0 and the next 0x0010, the
    // difference modulo 65536 is 0x20 and the real offset becomes 0x10010. This works as long as
    // neighbouring levels start less than 65536 bytes apart.
    const uint16_t w0 = LoadWord(level);
    if (i == 0)
      offset = w0;
    else
      offset += static_cast<uint16_t>(w0 - LoadWord(level - kLevelDescriptorSize));
    // One byte a square, followed by four lists whose lengths are 4-bit fields in descriptor bytes
    // 10, 11 and 12. A level of 20 by 15 squares with lists of 3, 2, 4 and 1 bytes takes 310
    // bytes.
    const uint64_t size = static_cast<uint64_t>(g.LevelWidth(i)) * g.LevelHeight(i) + (level[12] >> 4) +
                          (level[10] & 0x0f) + (level[11] & 0x0f) + (level[12] & 0x0f);
    // A level that starts exactly where the previous one ends is accepted, and so is a gap between
    // them. The end test must include the lists and not just the squares, since they are part of
    // the level's bytes.
    if (offset < previousEnd || offset + size > g.mapDataSize) {
      std::snprintf(text, sizeof text,
                    "The dungeon file is damaged: Level %d lies outside the map data or over the level before it "
                    "(offset %llu, %llu bytes, map data %u bytes)",
                    i, static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size), g.mapDataSize);
      return *failure = Refused(text), false;
    }
    image->levelOffsets[static_cast<size_t>(i)] = static_cast<uint32_t>(offset);
    previousEnd = offset + size;
  }
  return true;
}

// The column pointers of the levels into a map: one pointer a level to its
// first column's pointer, then one pointer a column.
void FillColumnPointers(const DungeonImage& image, uint8_t* mapData, uint8_t** pointers) {
  // The heads come first and the columns after them. Two levels of widths 3 and 2 need 7 pointers:
  // heads 0 and 1, columns 2 to 4 for level 0 and columns 5 and 6 for level 1. The caller has to
  // provide that many.
  const int32_t levels = image.LevelCount();
  size_t run = static_cast<size_t>(levels);
  for (int32_t i = 0; i < levels; ++i) {
    // Both kinds of pointer are absolute, into this table and into the given map. The table cannot
    // be copied or used with another copy of the map, which is why InstallDungeon fills one of its
    // own.
    pointers[i] = reinterpret_cast<uint8_t*>(pointers + run);
    for (int32_t x = 0; x < image.LevelWidth(i); ++x)
      pointers[run++] = mapData + image.levelOffsets[static_cast<size_t>(i)] + static_cast<size_t>(x) * image.LevelHeight(i);
  }
}

// For the checks of the structures only: the game record's dungeon fields
// and the database table point at the image, and everything is put back as
// it was when the binding ends. The checks read the image through the
// dungeon's own accessors; nothing of the game is changed.
class ImageBinding {
 public:
  // The object index is not part of the image and is not redirected: the checks read the current
  // ObjectIndirectIndex, so it must already match the dungeon being parsed. The image has to
  // outlive the binding.
  ImageBinding(DungeonImage& image, bool newGame)
      : pointers_(static_cast<size_t>(image.LevelCount() + image.columnCount)) {
    Swap(newGame, image);
    FillColumnPointers(image, image.mapData.data(), pointers_.data());
    levelColumns_ = reinterpret_cast<uint8_t*>(pointers_.data());
    // After the exchange d uses the image's column table and levelColumns_ keeps the game's
    // pointer. The same exchange in the destructor undoes it.
    std::swap(d.levelColumns, levelColumns_);
  }
  // Runs on every way out of the enclosing block, so an early return from a failed step also gives
  // the game its own dungeon back.
  ~ImageBinding() {
    std::swap(d.levelColumns, levelColumns_);
    d.dungeonHeader = header_;
    d.levelDescriptors = descriptors_;
    d.levelFirstColumn = firstColumn_;
    d.columnFirstObject = columnIndex_;
    d.mapData = mapData_;
    d.objectList = objectList_;
    d.textOffsets = textOffsets_;
    d.packedTexts = packedTexts_;
    d.packedTextWordCount = textWords_;
    d.columnCount = columnCount_;
    d.currentLevel = currentLevel_;
    d.newGame = newGame_;
    d.partyX = partyX_;
    d.partyY = partyY_;
    fileSettings.mapDataSize = mapDataSize_;
    DatabaseTable = table_;
  }
  ImageBinding(const ImageBinding&) = delete;
  ImageBinding& operator=(const ImageBinding&) = delete;

 private:
  void Swap(bool newGame, DungeonImage& image) {
    header_ = d.dungeonHeader;
    descriptors_ = d.levelDescriptors;
    firstColumn_ = d.levelFirstColumn;
    columnIndex_ = d.columnFirstObject;
    mapData_ = d.mapData;
    objectList_ = d.objectList;
    textOffsets_ = d.textOffsets;
    packedTexts_ = d.packedTexts;
    textWords_ = d.packedTextWordCount;
    columnCount_ = d.columnCount;
    currentLevel_ = d.currentLevel;
    newGame_ = d.newGame;
    partyX_ = d.partyX;
    partyY_ = d.partyY;
    mapDataSize_ = fileSettings.mapDataSize;
    // Copies the sixteen pointers and counts, not the records, so the game's record arrays stay
    // where they are while DatabaseTable names the image's.
    table_ = DatabaseTable;
    d.dungeonHeader = image.header.data();
    d.levelDescriptors = image.descriptors.data();
    d.levelFirstColumn = image.firstColumns.data();
    d.columnFirstObject = image.columnIndex.data();
    d.mapData = image.mapData.data();
    d.objectList = image.objectList.data();
    d.textOffsets = image.textOffsets.data();
    d.packedTexts = image.packedTexts.data();
    d.packedTextWordCount = image.packedTextWords;
    d.columnCount = static_cast<int16_t>(image.columnCount);
    // No level is current during the binding; the game's current level belongs to the other
    // dungeon.
    d.currentLevel = -1;
    d.newGame = newGame ? 1 : 0;
    d.partyX = image.partyStart.x;
    d.partyY = image.partyStart.y;
    fileSettings.mapDataSize = image.mapDataSize;
    for (int32_t db = 0; db < kDatabaseCount; ++db) {
      std::vector<uint8_t>& records = image.records[static_cast<size_t>(db)];
      // An empty database has a null base, as DatabaseTable requires.
      DatabaseTable.base[db] = records.empty() ? nullptr : records.data();
      // The count follows from the bytes: 700 bytes of 10-byte actuator records are 70 records.
      DatabaseTable.count[db] = static_cast<int32_t>(records.size() / kRecordSize[db]);
    }
  }

  // Holds the column table that d.levelColumns points into, so it must live as long as the binding
  // does.
  std::vector<uint8_t*> pointers_;
  uint8_t* levelColumns_ = nullptr;
  // The game's own values from here down, held until the destructor puts them back.
  uint8_t *header_ = nullptr, *descriptors_ = nullptr, *firstColumn_ = nullptr, *columnIndex_ = nullptr;
  uint8_t *mapData_ = nullptr, *objectList_ = nullptr, *textOffsets_ = nullptr, *packedTexts_ = nullptr;
  uint32_t textWords_ = 0;
  int16_t columnCount_ = 0, currentLevel_ = 0, newGame_ = 0, partyX_ = 0, partyY_ = 0;
  uint32_t mapDataSize_ = 0;
  RecordDatabaseTable table_;
};

// Step: the older forms turned into the current one (texts in one block into
// a text each, the oldest form's references into a new object index, the
// scrolls below 'B'). The conversions work on the image through the
// dungeon's accessors, as the checks do.
bool ParseOlderForms(DungeonImage* image, bool newGame, DungeonParse* failure) {
  ImageBinding bound(*image, newGame);
  if (!fileSettings.newTextFormat) {
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> packed;
    const int32_t rebuilt =
        RebuildTextIndex(image->oldTexts.data(), static_cast<uint32_t>(image->oldTexts.size() / 2), &offsets, &packed);
    // A negative result is handled before the image's texts are replaced.
    if (rebuilt < 0)
      return *failure = Refused("The dungeon file is damaged: it has more texts than text records can name"), false;
    image->textOffsets.assign(reinterpret_cast<const uint8_t*>(offsets.data()),
                              reinterpret_cast<const uint8_t*>(offsets.data() + offsets.size()));
    image->packedTexts = std::move(packed);
    image->packedTextWords = static_cast<uint32_t>(image->packedTexts.size() / 2);
    // In the older form this word counted the words of the text block. It now counts texts, which
    // is how CheckTexts and the writer read it.
    image->SetHeaderWord(DH_TEXT_COUNT, static_cast<uint16_t>(rebuilt));
    image->oldTexts.clear();
  }
  // Called whatever the form of the texts is, once they are in the new form.
  if (!ConvertOldDungeonForms())
    return *failure = Failed("The dungeon file is damaged: an object is named wrongly", false), false;
  return true;
}

// Step: every structure checked against the image's sizes.
bool ParseStructures(DungeonImage* image, bool newGame, DungeonParse* failure) {
  std::string problem;
  {
    // A fresh binding takes the addresses and sizes of the image's vectors as the conversions left
    // them. The inner block ends it before the result is looked at, so the game's variables are
    // back by then.
    ImageBinding bound(*image, newGame);
    problem = ValidateLoadedDungeon();
  }
  if (!problem.empty()) return *failure = Refused("The dungeon file is damaged: " + problem), false;
  return true;
}

// The compressed image of a new game's file: the preamble's sizes bounded by
// the data, the codes unpacked whole.
bool Unpack(const uint8_t* preamble, const std::vector<uint8_t>& packed, std::vector<uint8_t>* out,
            DungeonParse* failure) {
  // The preamble has the magic word in bytes 0-1, the unpacked size in bytes 2-5 and the identity
  // in bytes 6-7.
  const uint32_t unpackedSize = Be32(preamble + 2);
  const int64_t packedLength = static_cast<int64_t>(packed.size());
  // Every code takes at least 3 bits, which bounds the image by the file.
  const int64_t most = packedLength > kCompressionTableSize ? (packedLength - kCompressionTableSize) * 8 / 3 : 0;
  // With 3000 bytes of codes there are 24000 bits, so at most 8000 bytes can come out. A larger
  // claimed size is refused here, before memory is set aside for it.
  if (packedLength > 0x7fffffff || unpackedSize == 0 || unpackedSize > most)
    return *failure = Failed("The compressed dungeon gives a size its data cannot hold", false), false;
  out->assign(unpackedSize, 0);
  if (!DecompressDungeon(packed.data(), static_cast<int32_t>(packedLength), out->data(),
                         static_cast<int32_t>(unpackedSize)))
    return *failure = Failed("The compressed dungeon data is damaged (its codes end too soon)", false), false;
  return true;
}

// The rest of an open file from its current position; false when it cannot be read.
bool ReadRest(int handle, std::vector<uint8_t>* out) {
  // The length is found by seeking to the end and back, so the read starts where the caller stood.
  // The rest may be at most 0x7fffffff bytes, because ReadFile takes a 32-bit count.
  const int64_t here = TellFile(handle);
  const int64_t end = here < 0 ? -1 : SeekFile(0, handle, FILE_SEEK_END);
  if (here < 0 || end < here || end - here > 0x7fffffff || SeekFile(here, handle, FILE_SEEK_SET) != here) return false;
  out->assign(static_cast<size_t>(end - here), 0);
  // Nothing left is a success with an empty vector, and the caller's parse then reports the short
  // file. A read that returns fewer bytes than asked is a failure.
  return out->empty() || ReadFile(handle, static_cast<int32_t>(out->size()), out->data()) == static_cast<int32_t>(out->size());
}

// Collects the parse's inputs from the game's globals. The map data size is the one known at this
// moment; ParseDungeonFile replaces it after it has read the section.
DungeonPartForm FormOfTheGame(bool newGame) {
  DungeonPartForm form;
  form.newGame = newGame;
  form.mapDataSize = fileSettings.mapDataSize;
  for (int32_t db = 0; db < kDatabaseCount; ++db)
    form.spareRecords[static_cast<size_t>(db)] = d.tablesItem559.spareRecordCounts[db];
  return form;
}

// Step 3 of a load: the record file follows the dungeon's wish and the player's choice.
void ChooseRecording() {
  // With neither an open record file nor queued lines there is nothing to choose, and the file is
  // left as it is.
  if (recordFile.handle < 0 && recordFile.queuedLines < 0) return;
  // The dungeon's wish gives way to noRecord and to a stop by the user, recordOnStart gives way
  // just to the stop, and recordRequested overrides both.
  if ((fileSettings.dungeonAsksRecording && !noRecord && !recordStoppedByUser) || (recordOnStart && !recordStoppedByUser) ||
      recordRequested) {
    OpenRecordFile();
    // Remembering the choice makes a later load open the record file again through the third
    // condition, until something clears the flag.
    recordRequested = true;
  } else {
    CloseRecordFile();
  }
}

// ---- the validation pass -----------------------------------------------------------------

bool IsChainedDatabase(int32_t db) { return db >= 0 && db < kDatabaseCount && db != DB_STORE && db != DB_SPARE12 && db != DB_SPARE13; }

// The first word of a record in use is its link to the next object, with RNeof at the end of a
// chain, so RNnul is left to mark a free record. A record number outside the database counts as
// not in use.
bool RecordInUse(int32_t db, int32_t n) {
  const uint8_t* p = RecordAddress(DatabaseTable, db, n);
  return p && LoadWord(p) != RNnul;
}

// The format may use fewer than four numbers, since printf ignores surplus arguments, but each one
// it uses must be an int. Text beyond 199 characters is cut.
std::string Describe(const char* format, int32_t a, int32_t b = 0, int32_t c = 0, int32_t e = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, e);
  return text;
}

// Where a chain walk is: a cell's chain, the contents of a monster group or
// chest, or a missile's object. Its text is made only for a failure.
struct ChainPlace {
  enum Kind : uint8_t { CELL, CONTENTS, MISSILE } kind;
  // The coordinates have a meaning for CELL; the other two kinds leave them at 0 and their text
  // does not use them.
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
  // Indexed by RN and shared by all the walks of one check, which is how an object lying in two
  // different chains is found.
  std::vector<uint8_t> seen;      // one flag an index entry
  // A work list in place of recursion, so chests nested deeply do not deepen the call stack.
  std::vector<RN> containers;     // chains still to walk
  std::string problem;

  // Returns false so that a caller can record the problem and leave in one statement. The format
  // must take the place as %s first and the RN as %d second.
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
    // This test must stand before the index arrays and the seen flags are read with r, since r
    // comes from the file and may lie beyond both.
    if (!IsValidRN(r) || db == DB_NONE) return Failed(where, "%s holds the name %d, which names no object", r);
    const int32_t n = ObjectIndirectIndex.objectIndexRecord[r];
    if (!IsChainedDatabase(db) || !RecordInUse(db, n))
      return Failed(where, "%s holds object %d, which is a free record or cannot lie in a chain", r);
    // Catches loops as well as shared objects: a chain 5, 9, 5 fails at the second 5. It also
    // makes every walk end, because each step marks an entry that was unmarked before.
    if (seen[r]) return Failed(where, "%s meets object %d, which is already in a chain", r);
    seen[r] = 1;
    const uint8_t* p = RecordAddress(DatabaseTable, db, n);
    // The word at byte 2 names the first object inside. An empty container pushes RNeof, and its
    // walk ends at once.
    if (db == DB_MONSTER || db == DB_CHEST) containers.push_back(LoadWord(p + 2));
    if (db == DB_MISSILE) {
      const RN object = LoadWord(p + 2);
      // Values from RNspell up are spells and name no record. The carried object is visited but
      // its own link is not followed, and being marked it cannot lie in a square or container too.
      if (object < RNspell && !Visit(object, ChainPlace{ChainPlace::MISSILE})) return false;
    }
    return true;
  }

  // A chain from its first object to RNeof.
  bool Walk(RN first, const ChainPlace& where) {
    // RNeof as the first name is an empty chain and passes, which suits containers; CheckChains
    // refuses it for a cell itself.
    for (RN r = first; r != RNeof;) {
      if (!Visit(r, where)) return false;
      // Visit has just accepted r as naming a record in use, so the address is not null here.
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
  // Both counters run on across the levels, because the column index and the object list are each
  // one array for the whole dungeon.
  int32_t entry = 0, column = 0;
  for (int32_t level = 0; level < LevelCount(); ++level) {
    uint8_t* const* columns = LevelColumnTable(level);
    const int32_t width = LevelWidth(level), height = LevelHeight(level);
    for (int32_t x = 0; x < width; ++x, ++column) {
      // The entries used so far must equal the column's number. If column 0 has two cells with
      // objects, column 1 none and column 2 one, the index must read 0, 2, 2.
      if (ColumnFirstObject(column) != entry) {
        *problem = Describe("The column index is wrong at level %d, column %d (%d, expected %d)", level, x,
                            ColumnFirstObject(column), entry);
        return false;
      }
      const uint8_t* cells = columns ? columns[x] : nullptr;
      if (!cells) continue;
      for (int32_t y = 0; y < height; ++y) {
        // One list entry belongs to each cell with this flag. A wrong flag in the map therefore
        // shows up here, or as a wrong number at a later column.
        if (!(cells[y] & CF_OBJECTS)) continue;
        if (entry >= entries) {
          *problem = Describe("The object list has too few entries for the cells with objects (level %d, %d, %d)",
                              level, x, y);
          return false;
        }
        const ChainPlace where{ChainPlace::CELL, level, x, y};
        const RN first = LoadWord(d.objectList + 2 * entry++);
        // Walk would accept RNeof as an empty chain, but a cell flagged as having objects must
        // have a first one.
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
  // What remains after the last cell must be free, such as the entries added for a new game.
  for (int32_t e = entry; e < entries; ++e) {
    if (ObjectListEntry(e) != RNnul) {
      *problem = Describe("Object list entry %d belongs to no cell", e);
      return false;
    }
  }
  // Containers are opened after all the cells are done. A walk may add further containers; the
  // list still runs dry, since Visit lets each object through once.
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
  // Going backwards answers the question for every start in one pass. With five words and a
  // terminator in word 3, the flags are 1, 1, 1, 1, 0, so a text starting at word 4 is refused.
  // The extra element past the end is the 0 that the last word starts from.
  for (int64_t i = static_cast<int64_t>(words) - 1; i >= 0; --i) {
    const uint16_t w = Be16(d.packedTexts + 2 * i);
    // A word holds three 5-bit codes, and the code 31 in any of the three places ends a text.
    const bool terminator = (w & 31) == 31 || ((w >> 5) & 31) == 31 || ((w >> 10) & 31) == 31;
    ended[static_cast<size_t>(i)] = terminator || ended[static_cast<size_t>(i) + 1];
  }
  const int32_t texts = HeaderWord(DH_TEXT_COUNT);
  for (int32_t t = 0; t < texts; ++t) {
    uint32_t offset;
    std::memcpy(&offset, d.textOffsets + 4 * t, 4);
    // The range test comes first because the offset indexes the flags.
    if (offset >= words || !ended[offset]) {
      *problem = Describe("Text %d starts outside the texts or has no end", t);
      return false;
    }
  }
  // The offsets are sound by now, so a text record just needs an index below the number of texts.
  // Free records are passed over, as their contents mean nothing.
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
    // Values from RNeof up are accepted as they are; a lower one must be a valid name in the text
    // database.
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
    // The level is tested first, so the width and height are asked for a level that exists.
    // Targets count from 0: on a level 10 wide, x 9 passes and 10 does not.
    if (level >= levels || t->TargetX() >= LevelWidth(level) || t->TargetY() >= LevelHeight(level)) {
      *problem = Describe("Teleporter %d leads outside the dungeon (level %d, %d, %d)", n, level, t->TargetX(),
                          t->TargetY());
      return false;
    }
  }
  // The number of types is the length of the table itself, so the check follows the table if its
  // size changes.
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
  // Delivers all n bytes or reports failure. A request for 0 bytes succeeds without touching the
  // buffer, the file or the cursor.
  if (n == 0) return true;
  if (n < 0) return false;
  if (d.dungeonCompressed) {
    // For a compressed dungeon the bytes come from memory, and a request beyond what is left moves
    // nothing.
    if (!d.unpackedCursor || d.unpackedBytesLeft < n) return false;
    std::memcpy(buffer, d.unpackedCursor, static_cast<size_t>(n));
    d.unpackedCursor += n;
    d.unpackedBytesLeft -= n;
    return true;
  }
  return ReadFile(d.gameFile, n, buffer) == n;
}

bool DecompressDungeon(const uint8_t* packed, int32_t packedLength, uint8_t* out, int32_t n) {
  // The data starts with the byte table that the short codes index, so anything shorter cannot be
  // decoded.
  if (packedLength < kCompressionTableSize || n < 0) return false;
  const uint8_t* table = packed;
  const uint8_t* stream = packed + kCompressionTableSize;
  const int64_t bits = static_cast<int64_t>(packedLength - kCompressionTableSize) * 8;
  int64_t at = 0;
  // The stream is one bit string: big-endian words, most significant bit first.
  auto take = [&](int count, uint32_t* value) {
    // A code cut off by the end of the stream fails as a whole, before a bit of it is consumed.
    if (at + count > bits) return false;
    uint32_t v = 0;
    // Bit 10 of the stream is in byte 1 and is shifted down by 5, since bits are counted from the
    // top of each byte.
    for (int i = 0; i < count; ++i, ++at) v = v << 1 | ((stream[at >> 3] >> (7 - (at & 7))) & 1);
    *value = v;
    return true;
  };
  // There are three code lengths. The bits 0 10 give table[2], 10 0011 gives table[7], and 11
  // 01000001 gives the byte 0x41 itself. No code marks the end, so decoding stops after n bytes
  // and the caller must know the size.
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
    // Just word 0 and the four words at bytes 8 to 15 are swapped; bytes 2 to 7 keep their order.
    // Swapping twice restores the original, so the reader and the writer share this routine.
    SwapWordInPlace(p);
    SwapWords(p + 8, 4);
  }
}

// ---- the reader ------------------------------------------------------------------------------

const std::string& DungeonReadError() { return lastError; }
bool LastDungeonCompressed() { return lastCompressed; }

// The loaded blocks tell what an install has made, even one that stopped half way. With none of
// them set, d is left untouched. The object index is not released here.
void ReleaseLoadedDungeon() {
  const bool any = loaded.header || loaded.descriptors || loaded.firstColumn || loaded.columnIndex ||
                   loaded.columnPointers || loaded.mapData || loaded.objectList || loaded.textOffsets ||
                   loaded.packedTexts || loaded.databases;
  if (!any) return;
  FreeBlock(loaded.header, d.dungeonHeader);
  FreeBlock(loaded.descriptors, d.levelDescriptors);
  FreeBlock(loaded.firstColumn, d.levelFirstColumn);
  FreeBlock(loaded.columnIndex, d.columnFirstObject);
  // FreeBlock needs a byte pointer, so it works on a local copy and clears just that; the field
  // itself is cleared after it.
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
  // These pointed into the blocks just freed, so they must not outlive them.
  d.currentColumns = d.currentColumnFirstObject = d.currentLevelDescriptor = nullptr;
  d.levelDecorationList = d.levelGraphicLists = nullptr;
}

// ---- the parse ----------------------------------------------------------------------------------

uint16_t DungeonImage::HeaderWord(int32_t i) const { return LoadWord(header.data() + 2 * i); }
void DungeonImage::SetHeaderWord(int32_t i, uint16_t v) { StoreWord(header.data() + 2 * i, v); }
// Byte 5 is the high byte of header word 2 once the words are swapped. A header that has not been
// read gives 0 levels.
int32_t DungeonImage::LevelCount() const { return header.size() >= kDungeonHeaderSize ? header[5] : 0; }
// A level outside the descriptors gives 0 rather than a read past the vector.
uint16_t DungeonImage::GeometryWord(int32_t level) const {
  const size_t at = static_cast<size_t>(kLevelDescriptorSize) * level + 8;
  return level >= 0 && at + 2 <= descriptors.size() ? LoadWord(descriptors.data() + at) : 0;
}
// The geometry word holds the depth in bits 0-5, the width less one in bits 6-10 and the height
// less one in bits 11-15. 0x7a43 is a level 10 wide and 16 high at depth 3. A real level is thus
// at least 1 wide, and 0 means no such level.
int32_t DungeonImage::LevelWidth(int32_t level) const {
  return level >= 0 && level < LevelCount() ? ((GeometryWord(level) >> 6) & 31) + 1 : 0;
}
int32_t DungeonImage::LevelHeight(int32_t level) const {
  return level >= 0 && level < LevelCount() ? ((GeometryWord(level) >> 11) & 31) + 1 : 0;
}
int32_t DungeonImage::LevelDepth(int32_t level) const { return GeometryWord(level) & 63; }
// Counts from the bytes held and not from the header word, so it stays right for the copy in
// InstallDungeon.
int32_t DungeonImage::RecordCount(int32_t db) const {
  return db >= 0 && db < kDatabaseCount ? static_cast<int32_t>(records[static_cast<size_t>(db)].size() / kRecordSize[db])
                                        : 0;
}

// The chain stops at the first failing step, and the half-made image is then freed. The first six
// steps consume the bytes in file order. The geometry must come before the last two, because
// ImageBinding builds its column pointers from the level offsets.
DungeonParse ParseDungeonPart(const uint8_t* bytes, size_t n, const DungeonPartForm& form) {
  auto image = std::make_unique<DungeonImage>();
  PartReader in{bytes, n};
  DungeonParse failure;
  if (!ParseHeader(in, form, image.get(), &failure) || !ParseLevels(in, image.get(), &failure) ||
      !ParseObjectList(in, image.get(), &failure) || !ParseTexts(in, image.get(), &failure) ||
      !ParseDatabases(in, form, image.get(), &failure) || !ParseMapData(in, image.get(), &failure) ||
      !ParseGeometry(image.get(), &failure) || !ParseOlderForms(image.get(), form.newGame, &failure) ||
      !ParseStructures(image.get(), form.newGame, &failure))
    return failure;
  DungeonParse r;
  r.image = std::move(image);
  return r;
}

DungeonParse ParseDungeonFile(int handle, const DungeonPartForm& form) {
  // The section first: it says which form the rest is in.
  const int64_t start = TellFile(handle);
  const int32_t section = ReadExtendedFeatures(handle);
  if (start < 0 || section < 0) return Failed("The dungeon file's extended features are damaged", false);
  fileSettings.extendedFeaturesSize = section;
  {
    std::string problem;
    if (!CheckForm(&problem)) return Refused(problem);
  }
  std::vector<uint8_t> rest;
  if (!ReadRest(handle, &rest)) return Failed("The dungeon file cannot be read", false);
  DungeonPartForm partForm = form;
  partForm.mapDataSize = fileSettings.mapDataSize;  // the section's, when it gave one
  // Tested before the magic word and the other preamble fields are read from the vector.
  if (rest.size() < static_cast<size_t>(kCompressionPreambleSize)) return Short("header");
  // An uncompressed part has no preamble, so these bytes already belong to its header and the
  // whole rest is handed to the parser.
  if (Be16(rest.data()) != DUNGEON_COMPRESSED_MAGIC) {
    DungeonParse r = ParseDungeonPart(rest.data(), rest.size(), partForm);
    if (r.image) r.image->compressed = false;
    return r;
  }
  const std::vector<uint8_t> packed(rest.begin() + kCompressionPreambleSize, rest.end());
  std::vector<uint8_t> unpacked;
  DungeonParse failure;
  if (!Unpack(rest.data(), packed, &unpacked, &failure)) return failure;
  // The check word covers the unpacked bytes, so both kinds of file go through the same parser.
  DungeonParse r = ParseDungeonPart(unpacked.data(), unpacked.size(), partForm);
  if (r.image) {
    r.image->compressed = true;
    r.image->identity = static_cast<int16_t>(Be16(rest.data() + 6));
  }
  return r;
}

// ---- the install: an image into the game -------------------------------------------------------

bool InstallDungeon(const DungeonImage& image, bool newGame) {
  // The old dungeon goes first, so a failure further down leaves the game with none and not with
  // the previous one.
  ReleaseLoadedDungeon();
  // Step 3: the record file.
  ChooseRecording();
  lastCompressed = image.compressed;
  // Without compression the image has no identity, and the one in d stays.
  if (image.compressed) d.dungeonIdentity = image.identity;
  fileSettings.mapDataSize = image.mapDataSize;
  // A saved game's party position is left as it stands, since the start word in the header
  // describes a new game.
  if (newGame) {
    d.partyX = image.partyStart.x;
    d.partyY = image.partyStart.y;
    d.partyFacing = image.partyFacing;
    d.partyLevel = 0;
  }
  // Copies are made without a test after each one; a single test below covers them together.
  loaded.header = Copy(image.header);
  loaded.descriptors = Copy(image.descriptors);
  loaded.firstColumn = Copy(image.firstColumns);
  loaded.columnIndex = Copy(image.columnIndex);
  loaded.objectList = Copy(image.objectList);
  loaded.textOffsets = Copy(image.textOffsets);
  loaded.packedTexts = Copy(image.packedTexts);
  loaded.mapData = Copy(image.mapData);
  const size_t pointers = static_cast<size_t>(image.LevelCount() + image.columnCount);
  loaded.columnPointers = static_cast<uint8_t**>(AllocateMemory(pointers * sizeof(uint8_t*)));
  // The pointers go into d before that test because ReleaseLoadedDungeon frees the object list and
  // the texts through d. Returning earlier would leave those blocks without an owner.
  d.dungeonHeader = loaded.header;
  d.levelDescriptors = loaded.descriptors;
  d.levelFirstColumn = loaded.firstColumn;
  d.columnFirstObject = loaded.columnIndex;
  d.objectList = loaded.objectList;
  d.textOffsets = loaded.textOffsets;
  d.packedTexts = loaded.packedTexts;
  d.packedTextWordCount = image.packedTextWords;
  d.mapData = loaded.mapData;
  d.columnCount = static_cast<int16_t>(image.columnCount);
  if (!loaded.header || !loaded.descriptors || !loaded.firstColumn || !loaded.columnIndex || !loaded.objectList ||
      !loaded.textOffsets || !loaded.packedTexts || !loaded.mapData || !loaded.columnPointers) {
    lastError = "Not enough memory for the dungeon";
    ReleaseLoadedDungeon();
    return false;
  }
  // The columns are computed against the installed copy of the map, since the image and its
  // buffers go away after the load.
  FillColumnPointers(image, d.mapData, loaded.columnPointers);
  d.levelColumns = reinterpret_cast<uint8_t*>(loaded.columnPointers);

  // Step 10: a new game's timer queue, sized for what the dungeon holds.
  if (newGame) {
    simulation.GrowTimerQueue(100);
    simulation.ResetTimerQueue();
  }
  // Set before the first allocation, so that a failure in the middle also frees the databases
  // already made.
  loaded.databases = true;
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const int32_t total = image.RecordCount(db);
    if (!AllocateDatabase(DatabaseTable, db, total)) {
      lastError = "Not enough memory for the dungeon's databases";
      ReleaseLoadedDungeon();
      return false;
    }
    if (total > 0)
      std::memcpy(DatabaseTable.base[db], image.records[static_cast<size_t>(db)].data(),
                  static_cast<size_t>(total) * kRecordSize[db]);
    // The queue is asked to grow by the total of each of these three databases, spare records
    // included: with a capacity of 100, 70 monster groups ask for 170.
    if (newGame && (db == DB_MONSTER || db == DB_MISSILE || db == DB_CLOUD))
      simulation.GrowTimerQueue(total + simulation.TimerQueueCapacity());
  }
  if (!OpenKeyedRecordStore()) {
    lastError = "Not enough memory for the keyed record store";
    ReleaseLoadedDungeon();
    return false;
  }
  return true;
}

// Returns 1 with the dungeon installed, or 0 with the reason in lastError. The old dungeon is
// released before the file is looked at, so it is gone even when the file is not open.
int32_t ReadDungeon() {
  lastError.clear();
  lastCompressed = false;
  // No buffer of an earlier load is reused: each load makes its own.
  d.dungeonCompressed = 0;
  ReleaseLoadedDungeon();
  const int handle = d.gameFile;
  if (!IsFileOpen(handle)) {
    lastError = "The dungeon file is not open";
    return 0;
  }
  const bool newGame = d.newGame != 0;
  DungeonParse parsed;
  if (newGame) {
    parsed = ParseDungeonFile(handle, FormOfTheGame(true));
  } else {
    // A saved game: the dungeon part closes the file, from where LoadGame is.
    std::vector<uint8_t> rest;
    if (!ReadRest(handle, &rest)) {
      lastError = "The dungeon file cannot be read";
      return 0;
    }
    std::string problem;
    // ParseDungeonFile makes this test itself; a saved game does not pass through it, so the
    // version is checked here.
    if (!CheckForm(&problem)) {
      parsed.error = problem;
      parsed.refused = true;
    } else {
      parsed = ParseDungeonPart(rest.data(), rest.size(), FormOfTheGame(false));
    }
  }
  // A missing image is the sign of failure. The box is left out when a fatal error is already
  // waiting.
  if (!parsed.image) {
    lastError = parsed.error;
    // A form or a content that the game will not run: the player is told.
    if (parsed.refused && !FatalErrorPending()) ShowMessageBox(lastError.c_str(), "Error", MBF_OK);
    return 0;
  }
  return InstallDungeon(*parsed.image, newGame) ? 1 : 0;
}

// An empty text means that no problem was found. It reads d, DatabaseTable and the object index,
// so it serves an installed dungeon and a bound image alike.
std::string ValidateLoadedDungeon() {
  if (!d.dungeonHeader || !d.levelDescriptors || !d.levelColumns || !d.objectList) return "No dungeon is loaded";
  std::string problem;
  const int32_t levels = LevelCount();
  if (levels < 1 || levels > kMaxDungeonLevels) return Describe("The dungeon has %d levels", levels);
  int32_t entry = 0;
  // The index is checked first because the chain checks use its record numbers for every object
  // they meet.
  if (!ValidateObjectIndex(&entry)) return Describe("Object index entry %d names no record", entry);
  // A new game starts on level 0. For a saved game the party may be on another level, so its
  // position is not compared here.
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
  // Swaps a copy of the bytes, so the running dungeon stays in memory order and can be played on
  // after a save. The sum is taken over the bytes in file order, as the reader sums them.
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
  // The counts are changed in a local copy, and the installed header keeps its own.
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
  // These three blocks go out unswapped, in the order in which ParseTexts takes them.
  if (!WriteSummedBlock(d.textOffsets, &sum, 4 * texts) || !WriteSummedBlock(countBytes, &sum, 4) ||
      !WriteSummedBlock(d.packedTexts, &sum, static_cast<int32_t>(2 * d.packedTextWordCount)))
    return false;
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const int32_t n = DatabaseTable.count[db];
    // An empty database adds nothing to the file; its count of 0 in the header tells the reader to
    // take no bytes.
    if (n <= 0) continue;
    block.assign(DatabaseTable.base[db], DatabaseTable.base[db] + static_cast<size_t>(n) * kRecordSize[db]);
    SwapRecords(db, block.data(), n);
    if (!WriteSummedBlock(block.data(), &sum, static_cast<int32_t>(block.size()))) return false;
  }
  if (!WriteSummedBlock(d.mapData, &sum, static_cast<int32_t>(fileSettings.mapDataSize))) return false;
  // The check word goes out high byte first through WriteSaveBytes, so it is not part of the sum
  // it reports.
  const uint8_t check[2] = {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
  return WriteSaveBytes(check, 2) == 1;
}
