// The content of a dungeon file as plain values: what the builder's writer
// puts into a file and what its reference reader takes out of one. Records
// are kept in memory order (little-endian words) at the size the file holds
// them (narrow actuators and scrolls of the old form stay narrow).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "builder/dungeon_format.h"

namespace builder {

struct DungeonSectionImage {
  bool present = false;
  bool enciphered = false;
  char version = '@';
  uint8_t flagsA = 0;
  uint32_t flagsB = 0;
  std::vector<uint8_t> indexDB;
  std::vector<uint16_t> indexRecord;
  uint32_t mapDataSize = 0;
  uint32_t spellFilter = 0;
  int32_t overlay = 0;
  int32_t overlayParameters[4] = {0, 0, 0, 0};
  uint16_t dsaCount = 0;
  std::string information;
  std::vector<std::array<uint8_t, 3>> levelIndex;  // {level, slot, script}, by level, then slot
  uint32_t size = 0;  // bytes of the whole section
};

struct DungeonFileImage {
  DungeonSectionImage section;
  bool compressed = false;
  uint16_t identity = 0;
  uint32_t unpackedSize = 0;
  uint16_t header[kHeaderWords] = {};
  std::vector<std::array<uint8_t, kDescriptorBytes>> descriptors;  // as in the file (big-endian words)
  std::vector<uint16_t> columnIndex;
  std::vector<uint16_t> objectList;
  bool newTexts = false;
  std::vector<uint32_t> textOffsets;  // new form only
  std::vector<uint16_t> textWords;
  int recordSize[kBuilderDatabaseCount] = {};
  std::vector<uint8_t> records[kBuilderDatabaseCount];
  std::vector<uint8_t> map;
  uint16_t checkWord = 0;
  // The name each labelled object has in the file (an index entry, or an
  // old reference in the oldest form). Filled by the writer only.
  std::map<std::string, uint16_t> labelNames;

  int levels() const { return header[kHeaderLevelsWord] >> 8; }
  int count(int db) const { return header[kHeaderFirstCountWord + db]; }
  uint16_t DescriptorWord(int level, int word) const {
    const auto& d = descriptors[static_cast<size_t>(level)];
    return static_cast<uint16_t>((d[2 * word] << 8) | d[2 * word + 1]);
  }
  int width(int level) const { return ((DescriptorWord(level, 4) >> 6) & 31) + 1; }
  int height(int level) const { return ((DescriptorWord(level, 4) >> 11) & 31) + 1; }
  int depth(int level) const { return DescriptorWord(level, 4) & 63; }
  uint16_t Word(int db, int n, int word) const {
    const size_t at = static_cast<size_t>(n) * static_cast<size_t>(recordSize[db]) + 2u * static_cast<size_t>(word);
    return static_cast<uint16_t>(records[db][at] | (records[db][at + 1] << 8));
  }
  uint8_t Byte(int db, int n, int offset) const {
    return records[db][static_cast<size_t>(n) * static_cast<size_t>(recordSize[db]) + static_cast<size_t>(offset)];
  }
};

}  // namespace builder
