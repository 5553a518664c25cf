// The dungeon file: the dungeon part (header, level descriptors, column
// index, object list, texts, the sixteen databases and the level maps, closed
// by a 16-bit check word), optionally preceded by the extended features
// section and, in a dungeon file read for a new game, optionally compressed.
// The same dungeon part, never compressed, closes every saved game.
//
// Every word of the dungeon part is big-endian in the file, except the text
// offset table and the text word count, which are little-endian.
//
//   Compression preamble (8 bytes): BE16 0x8104, BE32 unpacked size (the
//   dungeon data and its check word), BE16 dungeon identity; then a 20-byte
//   table and the code stream, to the end of the file.
//   DungeonHeader (44 bytes, 22 words): word 0 the dungeon word, word 1 the
//   map data size (when the section gives none), byte 4 the level count, word
//   3 the text count, word 4 the party start (x bits 0-4, y bits 5-9, facing
//   bits 10-11), word 5 the object-list entries, words 6-21 the record counts
//   of databases 0-15.
//   Level descriptors (16 bytes a level): BE16 low 16 bits of the level's
//   offset in the map data, 4 bytes kept as they are, x and y offset bytes,
//   then BE16 words 4-7 (geometry, graphic-list lengths, door types).
//   Column index (BE16 a column), object list (BE16 an entry), texts (LE32
//   offsets, LE32 word count, BE16 packed words), databases, map data, check.
//
// Reading is two steps. The parse turns the bytes into a DungeonImage and
// checks it whole: every index, count, link, chain, level geometry and
// coordinate is tested against the sizes that were read, and a file that
// fails is refused with a message naming the fault; nothing is read or
// written outside an array on the way, and nothing of the game changes
// (besides the file settings, see below). The
// install then makes the image the game's dungeon: the record file is chosen,
// a new game's timer queue is sized and reset, the blocks go into the game
// record and the databases, the keyed record store opens. ReadDungeon is the
// two in sequence; the data builder's check runs only the parse.
//
// The older forms of the file (no extended features, version 'A', narrow
// actuators, texts in one block) are turned into the current form by steps
// of the parse (dungeon/old_forms.h). The parse then also sets the file
// settings to the current form and, for the oldest form, builds the object
// index: both name the form of what was read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/byte_order.h"  // SwapWords
#include "common/geometry.h"
#include "dungeon/database.h"   // kDatabaseCount

constexpr uint16_t DUNGEON_COMPRESSED_MAGIC = 0x8104;
constexpr int32_t kCompressionPreambleSize = 8;
constexpr int32_t kCompressionTableSize = 20;
constexpr int32_t kDungeonHeaderSize = 44;
constexpr int32_t kLevelDescriptorSize = 16;
constexpr int32_t kMaxDungeonLevels = 64;
constexpr int32_t kMaxTextCount = 16383;
// A new game gets this many free entries at the end of the object list.
constexpr int32_t kNewGameObjectListEntries = 300;
constexpr int32_t kMaxObjectListEntries = 0xffff;

// Header words.
enum DungeonHeaderWord : int32_t {
  DH_DUNGEON_WORD = 0,
  DH_MAP_DATA_SIZE = 1,
  DH_LEVEL_COUNT = 2,  // high byte
  DH_TEXT_COUNT = 3,
  DH_PARTY_START = 4,
  DH_OBJECT_LIST = 5,
  DH_RECORD_COUNTS = 6,  // + database
};

// A dungeon part read from its bytes and checked, not yet the game's: every
// block in memory order, as the install puts it into the game record.
struct DungeonImage {
  std::vector<uint8_t> header;        // kDungeonHeaderSize bytes, words in memory order
  std::vector<uint8_t> descriptors;   // kLevelDescriptorSize bytes a level
  std::vector<uint8_t> firstColumns;  // a word a level: the number of its first column
  std::vector<uint8_t> columnIndex;   // a word a column
  std::vector<uint8_t> objectList;    // a word an entry, a new game's free entries included
  std::vector<uint8_t> textOffsets;   // a little-endian 32-bit offset a text
  std::vector<uint8_t> packedTexts;   // big-endian words
  uint32_t packedTextWords = 0;
  std::vector<uint8_t> oldTexts;      // an older file's texts in one block, until they are rebuilt
  std::array<std::vector<uint8_t>, kDatabaseCount> records;  // every record, a new game's free ones included
  std::vector<uint8_t> mapData;
  uint32_t mapDataSize = 0;
  std::vector<uint32_t> levelOffsets;  // each level's offset in mapData
  int32_t columnCount = 0;
  int32_t fileObjectListEntries = 0;   // the entries the file held
  Square partyStart;                   // a new game's start on level 0
  int16_t partyFacing = 0;
  bool compressed = false;
  int16_t identity = 0;  // the dungeon identity of a compressed file

  uint16_t HeaderWord(int32_t i) const;
  void SetHeaderWord(int32_t i, uint16_t v);
  int32_t LevelCount() const;
  int32_t LevelWidth(int32_t level) const;
  int32_t LevelHeight(int32_t level) const;
  int32_t LevelDepth(int32_t level) const;
  int32_t RecordCount(int32_t db) const;

 private:
  uint16_t GeometryWord(int32_t level) const;
};

// What the parse needs to know besides the bytes.
struct DungeonPartForm {
  bool newGame = false;    // the part of a dungeon file for a new game, not of a saved game
  uint32_t mapDataSize = 0;  // the size the extended features gave, 0 when none
  std::array<int32_t, kDatabaseCount> spareRecords = {};  // a new game's free records a database
};

// The result of a parse: the image, or the reason it failed. refused: a
// form or a content the game will not run, which the player is to be told
// of; otherwise (a short file, a wrong check word) the caller reports.
struct DungeonParse {
  std::unique_ptr<DungeonImage> image;
  std::string error;
  bool refused = false;
};

// The parse of a dungeon part (header to check word) from its bytes.
DungeonParse ParseDungeonPart(const uint8_t* bytes, size_t n, const DungeonPartForm& form);
// The parse of a new game's dungeon file from an open handle at its start:
// the extended features section is read into its settings (it names the form
// of the rest and the map data size), then the plain or compressed part.
DungeonParse ParseDungeonFile(int handle, const DungeonPartForm& form);
// Makes a parsed image the game's dungeon (see above); whatever a previous
// load built is released first. false (DungeonReadError says why) when
// memory ran out; no dungeon is left behind then.
bool InstallDungeon(const DungeonImage& image, bool newGame);

// Reads the dungeon part from d.gameFile: for a new game (d.newGame set) the
// whole file from its start (extended features, preamble and all); for a
// saved game from the current position, after LoadGame read the section and
// the save blocks. 1 when the dungeon was read and passed every check, 0 when
// not; DungeonReadError() then says why. A refused form or a file that fails
// the checks is also shown in a box; a short file and a wrong check word are
// left to the caller to report. Whatever a previous load built is released
// first, and a failed load leaves no dungeon behind.
int32_t ReadDungeon();
// The reason for the last failure of ReadDungeon; empty after a success.
const std::string& DungeonReadError();
// Whether the last dungeon read was compressed.
bool LastDungeonCompressed();

// The reader's byte source: n bytes of the unpacked image while
// d.dungeonCompressed is set, else of d.gameFile. n = 0 succeeds at once;
// false when fewer than n bytes are left.
bool ReadDungeonBytes(void* buffer, int32_t n);

// Unpacks n bytes of packed (packedLength bytes: the 20-byte table, then the
// code stream as big-endian words read most significant bit first) into out.
// Codes: 0 ii -> table[i]; 1 0 jjjj -> table[4 + j]; 1 1 bbbbbbbb -> the byte.
// false when the stream ends before n bytes came.
bool DecompressDungeon(const uint8_t* packed, int32_t packedLength, uint8_t* out, int32_t n);

// Byte order between file and memory; each is its own inverse.
void SwapDungeonHeader(uint8_t* header);
void SwapLevelDescriptors(uint8_t* descriptors, int32_t levelCount);

// Checks every structure of the loaded dungeon against the loaded sizes; ""
// when all hold, else the first fault found.
std::string ValidateLoadedDungeon();

// Writes the dungeon part of the loaded dungeon to d.gameFile in the current
// form, closed by its check word: header, level descriptors, column index,
// object list, texts, the sixteen databases in their memory sizes, map data.
// The structures in memory are not changed. false when a write failed.
bool WriteDungeonPart();

// Frees what ReadDungeon built (its level structures, the object list, the
// texts and the databases) and clears the game record's pointers to them.
// Structures that another builder made are left alone.
void ReleaseLoadedDungeon();
