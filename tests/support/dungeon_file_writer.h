// A minimal writer of dungeon files for the tests, the fuzz seeds and the
// benchmark: records are given in their file bytes (big-endian), the column
// index and the header counts are worked out from the cells and records, and
// the extended features section comes from the data builder's writer. It is
// deliberately not the game's writer, so that the reader is checked against
// bytes laid out independently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vyrtest {

struct FileLevel {
  int32_t width = 1, height = 1, depth = 0, xOffset = 0, yOffset = 0;
  uint8_t kept[4] = {};  // descriptor bytes 2-5, kept by the game as they are
  // Descriptor words 5-7 as the file holds them: graphic-list lengths,
  // monster-type count, experience multiplier, door types.
  uint16_t word5 = 0, word6 = 0, word7 = 0;
  std::vector<uint8_t> cells;    // column after column; CF_OBJECTS (0x10) marks a cell with objects
  std::vector<uint8_t> trailer;  // the monster types, then the three graphic lists
};

struct FileDungeon {
  char version = 'B';
  uint8_t flagsA = 0x89;  // level index, new texts, wide actuators
  bool mapSizeInSection = true;  // else header word 1
  std::vector<uint8_t> indexDB{0xff};
  std::vector<uint16_t> indexRecord{0xffff};
  std::string gameInformation;
  uint16_t dungeonWord = 0;
  uint8_t headerByte5 = 0;
  int32_t partyX = 0, partyY = 0, partyFacing = 0;
  std::vector<FileLevel> levels;
  // The first object of each cell with objects, in level, column and row
  // order, then any free entries (0xffff).
  std::vector<uint16_t> objectList;
  std::vector<uint32_t> textOffsets;
  std::vector<uint16_t> packedWords;
  std::vector<uint8_t> records[16];  // whole records in file bytes

  // Appends a record of database db (file bytes) with an index entry at the
  // position; the new RN.
  uint16_t Add(int32_t db, const std::vector<uint8_t>& fileBytes, int32_t position = 0);
};

constexpr int32_t kFileRecordBytes[16] = {4, 6, 4, 10, 16, 4, 4, 6, 4, 8, 4, 256, 2, 2, 8, 4};

std::vector<uint8_t> BE16(std::initializer_list<uint16_t> words);

// The dungeon data and its check word.
std::vector<uint8_t> WriteDungeonData(const FileDungeon& dungeon);
uint32_t MapDataSize(const FileDungeon& dungeon);

enum class DungeonForm { kPlain, kCompressed, kEnciphered, kCompressedEnciphered };
// The whole file: section, [preamble and packed data | dungeon data].
std::vector<uint8_t> WriteDungeonFile(const FileDungeon& dungeon, DungeonForm form, uint16_t identity = 0x1234);
// The packed form of the bytes: the 20-byte table and the code stream.
std::vector<uint8_t> CompressBytes(const std::vector<uint8_t>& bytes);

// A generated dungeon: `levels` levels of width x height open cells, each
// with full graphic lists and three monster types, and `cellsWithObjects`
// cells a level holding a weapon, a piece of clothing and a misc item.
FileDungeon GeneratedDungeon(int32_t levels, int32_t width, int32_t height, int32_t cellsWithObjects);

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace vyrtest
