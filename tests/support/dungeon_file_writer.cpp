/*
 * Lays out a dungeon file from a FileDungeon. WriteDungeonFile puts the features section first,
 * adds the result of WriteDungeonData, plain or packed by CompressBytes, and enciphers last.
 * Counts, map offsets and the column index are derived from the levels and records, but objectList
 * must already match the cells marked 0x10. GeneratedDungeon builds an input that keeps this rule.
 */
#include "support/dungeon_file_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "builder/extended_features_writer.h"
#include "frame/files.h"

namespace vyrtest {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The record number is the count of records already in `db`. Short input is padded with zeros and
// longer input is cut to the record size. Database 10 at position 2 gives the index byte 10 | 2 <<
// 4 = 0x2a. Both index lists start with one filler entry, so the first RN returned is 1.
uint16_t FileDungeon::Add(int32_t db, const std::vector<uint8_t>& fileBytes, int32_t position) {
  const size_t record = records[db].size() / static_cast<size_t>(kFileRecordBytes[db]);
  records[db].insert(records[db].end(), fileBytes.begin(), fileBytes.end());
  records[db].resize((record + 1) * static_cast<size_t>(kFileRecordBytes[db]), 0);
  indexDB.push_back(static_cast<uint8_t>(db | (position & 3) << 4));
  indexRecord.push_back(static_cast<uint16_t>(record));
  return static_cast<uint16_t>(indexDB.size() - 1);
}

std::vector<uint8_t> BE16(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) Put16(out, w);
  return out;
}

uint32_t MapDataSize(const FileDungeon& dungeon) {
  uint32_t n = 0;
  for (const FileLevel& l : dungeon.levels) n += static_cast<uint32_t>(l.cells.size() + l.trailer.size());
  return n;
}

std::vector<uint8_t> WriteDungeonData(const FileDungeon& g) {
  std::vector<uint8_t> out;
  const uint32_t mapSize = MapDataSize(g);
  Put16(out, g.dungeonWord);
  // The map size is stored in one place: here in 16 bits, or in the features section, with 0 in
  // the other.
  Put16(out, g.mapSizeInSection ? 0 : static_cast<uint16_t>(mapSize));
  out.push_back(static_cast<uint8_t>(g.levels.size()));
  out.push_back(g.headerByte5);
  Put16(out, static_cast<uint16_t>(g.textOffsets.size()));
  // X and y must stay below 32 or they run into the next field. X 3, y 2, facing 1 gives 3 + 64 +
  // 1024 = 0x0443.
  Put16(out, static_cast<uint16_t>(g.partyX | g.partyY << 5 | g.partyFacing << 10));
  Put16(out, static_cast<uint16_t>(g.objectList.size()));
  for (int db = 0; db < 16; ++db) Put16(out, static_cast<uint16_t>(g.records[db].size() / kFileRecordBytes[db]));
  uint32_t offset = 0;
  for (const FileLevel& l : g.levels) {
    Put16(out, static_cast<uint16_t>(offset));
    out.insert(out.end(), l.kept, l.kept + 4);
    out.push_back(static_cast<uint8_t>(l.xOffset));
    out.push_back(static_cast<uint8_t>(l.yOffset));
    // Width and height are stored less one, so each can be 1 to 32. Depth 2, width 32 and height
    // 16 give 2 | 31 << 6 | 15 << 11 = 0x7fc2.
    Put16(out, static_cast<uint16_t>((l.depth & 63) | (l.width - 1) << 6 | (l.height - 1) << 11));
    Put16(out, l.word5);
    Put16(out, l.word6);
    Put16(out, l.word7);
    offset += static_cast<uint32_t>(l.cells.size() + l.trailer.size());
  }
  // The column index holds, for each column, how many cells with objects come before it. The count
  // runs on across levels: columns with 2, 3 and 1 such cells get 0, 2 and 5. It thus points to
  // the column's first entry in objectList.
  uint16_t objects = 0;
  for (const FileLevel& l : g.levels)
    for (int32_t x = 0; x < l.width; ++x) {
      Put16(out, objects);
      for (int32_t y = 0; y < l.height; ++y)
        if (l.cells[static_cast<size_t>(x * l.height + y)] & 0x10) ++objects;
    }
  for (uint16_t r : g.objectList) Put16(out, r);
  // Text offsets and the packed-word count go low byte first, unlike the words around them.
  for (uint32_t t : g.textOffsets) PutLE32(out, t);
  PutLE32(out, static_cast<uint32_t>(g.packedWords.size()));
  for (uint16_t w : g.packedWords) Put16(out, w);
  for (const auto& db : g.records) out.insert(out.end(), db.begin(), db.end());
  for (const FileLevel& l : g.levels) {
    out.insert(out.end(), l.cells.begin(), l.cells.end());
    out.insert(out.end(), l.trailer.begin(), l.trailer.end());
  }
  // The check word is the sum of all the bytes so far, header included, modulo 65536; anything
  // added to `out` must come before this loop.
  uint16_t sum = 0;
  for (uint8_t b : out) sum = static_cast<uint16_t>(sum + b);
  Put16(out, sum);
  return out;
}

// The 20 most frequent bytes get short codes: 3 bits for the first four, 6 for the next sixteen,
// 10 for the rest. The leading bits 0, 10 or 11 tell the lengths apart. The most frequent byte
// becomes 000, the fifth 100000, and a byte 0x41 outside the table 1101000001.
std::vector<uint8_t> CompressBytes(const std::vector<uint8_t>& bytes) {
  std::array<uint32_t, 256> counts{};
  for (uint8_t b : bytes) ++counts[b];
  std::array<uint8_t, 256> order;
  for (int i = 0; i < 256; ++i) order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // A stable sort leaves equally frequent bytes in ascending order, so the same input always gives
  // the same table.
  std::stable_sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
  std::vector<uint8_t> out(order.begin(), order.begin() + 20);
  std::array<int, 256> slot;
  slot.fill(-1);
  for (int i = 0; i < 20; ++i) slot[order[static_cast<size_t>(i)]] = i;
  std::vector<bool> bits;
  auto put = [&](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  };
  for (uint8_t b : bytes) {
    const int s = slot[b];
    if (s >= 0 && s < 4) put(static_cast<uint32_t>(s), 3);
    else if (s >= 4) put(0x20u | static_cast<uint32_t>(s - 4), 6);
    else put(0x300u | b, 10);
  }
  while (bits.size() % 16) bits.push_back(false);
  // The padding to whole 16-bit words keeps bits[i + j] in range for the last byte.
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t v = 0;
    for (size_t j = 0; j < 8; ++j) v = static_cast<uint8_t>(v << 1 | (bits[i + j] ? 1 : 0));
    out.push_back(v);
  }
  out.push_back(0);  // a spare word after the last code
  out.push_back(0);
  return out;
}

std::vector<uint8_t> WriteDungeonFile(const FileDungeon& g, DungeonForm form, uint16_t identity) {
  const bool compressed = form == DungeonForm::kCompressed || form == DungeonForm::kCompressedEnciphered;
  const bool enciphered = form == DungeonForm::kEnciphered || form == DungeonForm::kCompressedEnciphered;
  builder::ExtendedFeaturesInput section;
  section.version = g.version;
  // The form decides bit 0x04, whatever g.flagsA says: 0x89 becomes 0x8d when enciphered and stays
  // 0x89 otherwise.
  section.flagsA = static_cast<uint8_t>(enciphered ? g.flagsA | 0x04 : g.flagsA & ~0x04);
  section.flagsB = 0;
  section.indexDatabase = g.indexDB;
  section.indexRecord = g.indexRecord;
  section.gameInformation = g.gameInformation;
  section.mapDataSize = g.mapSizeInSection ? MapDataSize(g) : 0;
  std::vector<uint8_t> file = builder::WriteExtendedFeaturesSection(section);
  const std::vector<uint8_t> data = WriteDungeonData(g);
  if (compressed) {
    Put16(file, 0x8104);
    // The length is that of the unpacked data with its check word, written high word first.
    const uint32_t n = static_cast<uint32_t>(data.size());
    Put16(file, static_cast<uint16_t>(n >> 16));
    Put16(file, static_cast<uint16_t>(n));
    Put16(file, identity);
    const std::vector<uint8_t> packed = CompressBytes(data);
    file.insert(file.end(), packed.begin(), packed.end());
  } else {
    file.insert(file.end(), data.begin(), data.end());
  }
  if (enciphered) {
    // The cipher covers the features section too and depends on the byte's place in the file, so
    // it must run once everything is in place.
    const uint64_t key = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
    for (size_t i = 0; i < file.size(); ++i) file[i] ^= CipherByte(key, i);
  }
  return file;
}

FileDungeon GeneratedDungeon(int32_t levels, int32_t width, int32_t height, int32_t cellsWithObjects) {
  FileDungeon g;
  g.partyX = 1;
  g.partyY = 1;
  for (int32_t i = 0; i < levels; ++i) {
    FileLevel l;
    l.width = width;
    l.height = height;
    l.depth = i;
    l.word5 = 15 | 15 << 8;
    l.word6 = static_cast<uint16_t>(15 | 3 << 4);
    l.cells.assign(static_cast<size_t>(width * height), 0x20);
    // The 48 bytes are three monster types and three lists of 15, matching the lengths in word5
    // and word6.
    for (int32_t c = 0; c < 3 + 45; ++c) l.trailer.push_back(static_cast<uint8_t>(c % 16));
    // Steps of 37 scatter the cells, and sorting puts them in the order the column index counts.
    // In a 10 x 10 level 0, four cells come out as 0, 37, 74, 11 and are sorted to 0, 11, 37, 74.
    // Repeats are dropped, so a level can hold fewer than asked.
    std::vector<int32_t> chosen;
    for (int32_t k = 0; k < cellsWithObjects && k < width * height; ++k)
      chosen.push_back((k * 37 + i) % (width * height));
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    for (int32_t cell : chosen) {
      l.cells[static_cast<size_t>(cell)] |= 0x10;
      // Each chain: a weapon, a piece of clothing, a misc item; the RNs
      // follow each other in the index.
      const uint16_t first = static_cast<uint16_t>(g.indexDB.size());
      // Each first word names the RN the next Add will return, so these calls must stay together
      // and in order. With `first` 1 the links are 2 and 3, then 0xfffe.
      g.Add(5, BE16({static_cast<uint16_t>(first + 1), static_cast<uint16_t>(cell % 40)}));
      g.Add(6, BE16({static_cast<uint16_t>(first + 2), static_cast<uint16_t>(cell % 50)}), 1);
      g.Add(10, BE16({0xfffe, static_cast<uint16_t>(cell % 50)}), 2);
      g.objectList.push_back(first);
    }
    g.levels.push_back(l);
  }
  return g;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may be written just then.
  return std::fclose(f) == 0 && good;
}

}  // namespace vyrtest
