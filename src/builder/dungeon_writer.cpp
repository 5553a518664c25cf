/*
 * Turns a parsed dungeon source into the bytes of a dungeon file. BuildDungeonImage numbers the
 * records, names and chains them, then fills in texts, records, map data, header and section
 * fields; each step reads what the earlier ones stored, so their order matters.
 * SerializeDungeonData flattens that image into big-endian file order, and BuildDungeonParts picks
 * the layout and has the registered section writer produce the extended features section.
 * WriteDungeonFile joins section and data, optionally compressing the data and then enciphering
 * the whole. The section writer is the one piece of state shared between calls, and it must be set
 * before a form with a section can be written.
 */
#include "builder/dungeon_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "frame/files.h"
#include "frame/whole_files.h"

namespace builder {
namespace {

// Null until SetDungeonSectionWriter is called. While it is null, the automatic form falls back to
// the oldest layout and an explicit request for a form with a section fails.
DungeonSectionWriter sectionWriter = nullptr;

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PushBE16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void PushBE32(std::vector<uint8_t>& out, uint32_t v) {
  PushBE16(out, v >> 16);
  PushBE16(out, v);
}
void PushLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One record of the file in memory order, turned into file order.
void PushRecord(std::vector<uint8_t>& out, int db, const uint8_t* record, int size) {
  // The pattern gives the field widths of the database's record: W swaps a little-endian word, so
  // bytes 34 12 leave as 12 34, and B copies one byte. The size check ends the walk early, which
  // lets a narrow scroll or actuator share the pattern of its wide form.
  const char* pattern = kRecordPattern[db];
  int at = 0;
  for (const char* p = pattern; *p && at < size; ++p) {
    if (*p == 'W') {
      out.push_back(record[at + 1]);
      out.push_back(record[at]);
      at += 2;
    } else if (*p == 'B') {
      out.push_back(record[at]);
      at += 1;
    } else if (*p == '*') {
      // the rest are 32-bit values
      while (at + 4 <= size) {
        for (int k = 3; k >= 0; --k) out.push_back(record[at + k]);
        at += 4;
      }
    }
  }
}

std::string Where(const DungeonSource& s, int line) { return s.fileName + ":" + std::to_string(line) + ": "; }

// The objects of the file: every source object and a text record for every scroll.
struct Placed {
  // Links between entries are indexes into the vector and not pointers, because the vector still
  // grows while they are being set.
  int source = -1;  // index into source.objects, -1 for a scroll's text
  int db = 0;
  int number = 0;   // record number in its database
  // The reference other records use to point here: an object index entry number in the current
  // form, packed bits in the old one. It stays 0 for records that get no name.
  uint16_t name = 0;
  int line = 0;
  int position = 0;
  bool keep = false;
  Placement placement = Placement::LOOSE;
  int level = 0, x = 0, y = 0;
  std::string text;
  int scrollText = -1;  // scrolls: the index of their text's Placed
  uint8_t record[16] = {};
};

// The keyed store as the engine lays it out: block 0 holds the free-list
// heads and the buckets; each other block holds entries of one size.
struct StoreBuilder {
  std::vector<uint32_t> words = std::vector<uint32_t>(kStoreBlockWords, 0);
  StoreBuilder() { words[0] = kNameEnd; }
  // Word s of block 0 heads the free list for entries of s words: link, key, then the data. Two
  // data words give s = 4, so a fresh block is cut into 63 / 4 = 15 entries after its header word.
  // The new entry goes to the front of its bucket, ahead of those added before it.
  void Add(uint32_t key, const std::vector<uint32_t>& data) {
    const uint32_t s = static_cast<uint32_t>(data.size()) + 2;
    if (words[s] == 0) {
      const uint32_t block = static_cast<uint32_t>(words.size());
      words.resize(words.size() + kStoreBlockWords, 0);
      words[block] = kNameEnd | (s << 16);
      const uint32_t entries = 63 / s;
      for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t e = block + 1 + i * s;
        // Each free entry links to the next one. The last takes the old list head, which is 0 here
        // because a block is added only when the list is empty.
        words[e] = i + 1 < entries ? e + s : words[s];
      }
      words[s] = block + 1;
    }
    const uint32_t e = words[s];
    words[s] = words[e];
    const uint32_t p = key * kStoreHashMultiplier;
    // The top five bits of the 32-bit product select one of 32 buckets.
    const uint32_t bucket = kStoreBucketBase + (p >> 27);
    words[e] = words[bucket];
    words[bucket] = e;
    words[e + 1] = key;
    for (size_t i = 0; i < data.size(); ++i) words[e + 2 + i] = data[i];
  }
};

// Packs three 5-bit codes into a word, first code highest, leaving bit 15 clear. End codes fill
// the last word: two codes plus the end make one word, three codes plus the end are padded to six
// and make two. On failure nothing is appended to out.
bool TextWords(const std::string& text, std::vector<uint16_t>& out) {
  std::vector<uint8_t> codes;
  std::string why;
  if (!EncodeDungeonText(text, codes, why)) return false;
  codes.push_back(kTextEnd);
  while (codes.size() % 3) codes.push_back(kTextEnd);
  for (size_t i = 0; i < codes.size(); i += 3)
    out.push_back(static_cast<uint16_t>((codes[i] << 10) | (codes[i + 1] << 5) | codes[i + 2]));
  return true;
}

}  // namespace

// A multiplicative hash modulo 2^32. The added 11 makes zero bytes at the start count too; without
// it they would leave h at 0. No bytes give 0.
uint32_t SectionChecksum(const uint8_t* bytes, uint32_t n) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < n; ++i) h = h * 0xBB40E62Du + bytes[i] + 11u;
  return h;
}

void SetDungeonSectionWriter(DungeonSectionWriter writer) { sectionWriter = writer; }
DungeonSectionWriter GetDungeonSectionWriter() { return sectionWriter; }

// Returns false with a message in error as soon as a limit is broken, and img is then only partly
// filled. Labels used by in= and object= must exist, since the lookups below throw on an unknown
// one.
bool BuildDungeonImage(const DungeonSource& src, const DungeonLayout& layout, DungeonFileImage& img,
                       std::string& error) {
  img = DungeonFileImage();
  const bool current = layout.section();  // names through the object index
  const int levels = static_cast<int>(src.levels.size());
  if (levels < 1 || levels > kLargestLevels) {
    error = src.fileName + ": a dungeon has 1 to 64 levels";
    return false;
  }
  // 1. Records and their numbers, in source order.
  std::vector<Placed> placed;
  int counts[kBuilderDatabaseCount] = {};
  std::map<std::string, int> byLabel;
  for (size_t i = 0; i < src.objects.size(); ++i) {
    const SourceObject& o = src.objects[i];
    Placed p;
    p.source = static_cast<int>(i);
    p.db = o.db;
    p.line = o.line;
    p.position = o.position;
    p.keep = o.indexKeep;
    p.placement = o.placement;
    p.level = o.level;
    p.x = o.x;
    p.y = o.y;
    p.text = o.text;
    std::memcpy(p.record, o.record, sizeof p.record);
    // A scroll produces two records, and its text goes in first. Text numbers therefore run
    // through plain texts and scroll texts alike, in source order, and both count towards the text
    // limit checked below.
    if (o.db == BDB_SCROLL) {
      Placed t;
      t.db = BDB_TEXT;
      t.line = o.line;
      t.text = o.text;
      PutWord(t.record, kNameEnd);
      PutWord(t.record + 2, 1);  // visible
      t.number = counts[BDB_TEXT]++;
      p.scrollText = static_cast<int>(placed.size());
      placed.push_back(t);
    }
    p.number = counts[o.db]++;
    // Taken after the scroll's text was pushed, so the label leads to the scroll itself and not to
    // its text.
    if (!o.label.empty()) byLabel[o.label] = static_cast<int>(placed.size());
    placed.push_back(p);
  }
  for (int db = 0; db < kBuilderDatabaseCount; ++db)
    if (counts[db] > kBuilderRecordLimit[db]) {
      error = src.fileName + ": " + std::to_string(counts[db]) + " " + kDatabaseNames[db] +
              " records, the engine takes at most " + std::to_string(kBuilderRecordLimit[db]);
      return false;
    }

  // 2. Names.
  std::vector<uint8_t>& indexDB = img.section.indexDB;
  std::vector<uint16_t>& indexRecord = img.section.indexRecord;
  if (current) {
    indexDB.push_back(0xff);  // entry 0 is never a name
    indexRecord.push_back(0xffff);
  }
  for (Placed& p : placed) {
    if (p.db == BDB_SPARE12 || p.db == BDB_SPARE13) continue;
    // A 4-byte scroll names its text by record number: the text gets no entry.
    if (current && !layout.wideScrolls() && p.db == BDB_TEXT && p.source < 0) continue;
    // Only an object on a square has a position within it; contained and loose objects are named
    // with position 0.
    const int pos = p.placement == Placement::CELL ? p.position : 0;
    if (current) {
      if (indexDB.size() >= kLargestIndexCount) {
        error = Where(src, p.line) + "more objects than the object index can name (65407)";
        return false;
      }
      p.name = static_cast<uint16_t>(indexDB.size());
      // Database in the low four bits, position from bit 4, keep in bit 7: database 5 at position
      // 2 with keep gives 0xA5. The record number goes into the parallel vector at the same index,
      // so the two must grow together.
      indexDB.push_back(static_cast<uint8_t>(p.db | (pos << 4) | (p.keep ? 0x80 : 0)));
      indexRecord.push_back(static_cast<uint16_t>(p.number));
    } else {
      // The old name uses all 16 bits for position, database and number, which leaves no room for
      // the keep bit.
      if (p.keep) {
        error = Where(src, p.line) + "index-keep needs the object index of the current form";
        return false;
      }
      if (p.number > 1023) {
        error = Where(src, p.line) + "more than 1024 " + kDatabaseNames[p.db] +
                " records: the old form cannot name them";
        return false;
      }
      // Two bits of position, four of database, ten of record number: record 3 of database 5 at
      // position 2 is 0x9403. Some combinations coincide with the reserved end and none values, so
      // those are refused.
      p.name = static_cast<uint16_t>((pos << 14) | (p.db << 10) | p.number);
      if (p.name == kNameEnd || p.name == kNameNone) {
        error = Where(src, p.line) + "this record's old-form reference would read as the end of a chain";
        return false;
      }
    }
  }

  // Runs after naming, because the labels must map to final names.
  for (const Placed& p : placed)
    if (p.source >= 0 && !src.objects[static_cast<size_t>(p.source)].label.empty())
      img.labelNames[src.objects[static_cast<size_t>(p.source)].label] = p.name;

  // 3. Chains: squares and containers, in source order.
  std::map<std::tuple<int, int, int>, std::vector<int>> cellChains;
  // Keyed by the holder's index in placed. All labels are known by now, so an object may name a
  // container that comes later in the source.
  std::map<int, std::vector<int>> containerChains;
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    if (p.source < 0) continue;
    const SourceObject& o = src.objects[static_cast<size_t>(p.source)];
    if (p.placement == Placement::CELL) cellChains[{p.level, p.x, p.y}].push_back(static_cast<int>(i));
    else if (p.placement == Placement::CONTAINER) containerChains[byLabel.at(o.container)].push_back(static_cast<int>(i));
  }
  // Word 0 of each record names its successor and the last gets the end mark: for A, B, word 0 of
  // A is B's name and word 0 of B is the end. Loose objects are in no chain, so their word 0 stays
  // as the source gave it.
  auto link = [&](const std::vector<int>& chain) {
    for (size_t k = 0; k < chain.size(); ++k)
      PutWord(placed[static_cast<size_t>(chain[k])].record,
              k + 1 < chain.size() ? placed[static_cast<size_t>(chain[k + 1])].name : kNameEnd);
  };
  for (auto& [key, chain] : cellChains) link(chain);
  for (auto& [holder, chain] : containerChains) {
    link(chain);
    // Word 1 of the holder names its first content. A chain exists only once something was pushed
    // into it, so element 0 is there; a holder without contents keeps the word 1 it came with.
    PutWord(placed[static_cast<size_t>(holder)].record + 2, placed[static_cast<size_t>(chain[0])].name);
  }
  for (Placed& p : placed) {
    if (p.db == BDB_SCROLL) {
      if (layout.wideScrolls()) {
        PutWord(p.record + 2, placed[static_cast<size_t>(p.scrollText)].name);
      } else {
        const int textNumber = placed[static_cast<size_t>(p.scrollText)].number;
        if (textNumber > 1023) {
          error = Where(src, p.line) + "a 4-byte scroll keeps its text record number in 10 bits";
          return false;
        }
        // The 4-byte form cuts off word 2, and only its bit 0, the open flag, can be carried over
        // into word 1. Other bits would be lost without notice, so they are an error.
        if (GetWord(p.record + 4) & 0xfffe) {
          error = Where(src, p.line) + "spare-bits of a scroll need 6-byte scrolls";
          return false;
        }
        const bool open = GetWord(p.record + 4) & 1;
        // Bit 10 is set for a closed scroll, the reverse of the open flag: text record 5 gives
        // 0x405 when closed and 5 when open.
        PutWord(p.record + 2, static_cast<uint32_t>(textNumber | (open ? 0 : 0x400)));
      }
    }
    if (p.db == BDB_MISSILE && p.source >= 0 && !src.objects[static_cast<size_t>(p.source)].flyingObject.empty())
      PutWord(p.record + 2, placed[static_cast<size_t>(byLabel.at(src.objects[static_cast<size_t>(p.source)].flyingObject))].name);
  }

  // 4. Texts.
  img.newTexts = layout.newTexts;
  // Equal texts are stored once. The key is the text as written, so two spellings that differ only
  // in case get separate entries although they encode alike.
  std::map<std::string, uint32_t> textIndex;
  for (Placed& p : placed) {
    if (p.db != BDB_TEXT) continue;
    uint32_t field = 0;
    // The new form refers to a text by its entry in the offset table, the old one by its first
    // word. With two different texts of two words each, the second gets 1 in the new form and 2 in
    // the old.
    if (layout.newTexts) {
      auto it = textIndex.find(p.text);
      if (it == textIndex.end()) {
        const uint32_t index = static_cast<uint32_t>(img.textOffsets.size());
        if (index > 8191) {
          error = Where(src, p.line) + "more than 8192 different texts";
          return false;
        }
        img.textOffsets.push_back(static_cast<uint32_t>(img.textWords.size()));
        TextWords(p.text, img.textWords);
        it = textIndex.emplace(p.text, index).first;
      }
      field = it->second;
    } else {
      auto it = textIndex.find(p.text);
      if (it == textIndex.end()) {
        const uint32_t offset = static_cast<uint32_t>(img.textWords.size());
        if (offset > 8191) {
          error = Where(src, p.line) + "the old text form keeps a text's offset in 13 bits: too many texts";
          return false;
        }
        TextWords(p.text, img.textWords);
        it = textIndex.emplace(p.text, offset).first;
      }
      field = it->second;
    }
    // The low three bits, visibility among them, are kept. The reference takes the other 13, hence
    // the 8191 limits above.
    PutWord(p.record + 2, static_cast<uint32_t>((GetWord(p.record + 2) & 7) | (field << 3)));
  }
  // The header's text word counts table entries in the new form but packed words in the old one.
  const uint32_t textCount = layout.newTexts ? static_cast<uint32_t>(img.textOffsets.size())
                                             : static_cast<uint32_t>(img.textWords.size());
  if (textCount > kLargestTexts) {
    error = src.fileName + ": the texts take " + std::to_string(textCount) + " " + (layout.newTexts ? "entries" : "words") +
            ", at most 16383 fit";
    return false;
  }

  // 5. Records in file form.
  for (int db = 0; db < kBuilderDatabaseCount; ++db) {
    img.recordSize[db] = kBuilderRecordSize[db];
    if (!layout.wideActuators && db == BDB_ACTUATOR) img.recordSize[db] = kNarrowActuatorSize;
    if (!layout.wideScrolls() && db == BDB_SCROLL) img.recordSize[db] = kNarrowScrollSize;
    img.records[db].assign(static_cast<size_t>(counts[db] * img.recordSize[db]), 0);
  }
  for (Placed& p : placed) {
    uint8_t* dst = img.records[p.db].data() + static_cast<size_t>(p.number * img.recordSize[p.db]);
    if (!layout.wideActuators && p.db == BDB_ACTUATOR) {
      // The low seven bits of word 1 are the actuator type; 47 marks a script actuator, whose
      // parameters are wider than 16 bits.
      const bool script = (GetWord(p.record + 2) & 0x7f) == 47;
      uint16_t w2 = GetWord(p.record + 4), w3 = GetWord(p.record + 6);
      if (script) {
        if ((w2 | w3) & 0xc000) {
          error = Where(src, p.line) + "8-byte actuators keep 16-bit script parameters whose bits 14-15 are bits 16-17";
          return false;
        }
        // Byte 8 holds the upper two bits of both parameters, and narrowing moves them into the
        // free bits 14-15. A byte 8 of 6 has low pair 2 and next pair 1, so 0x8000 is added to w2
        // and 0x4000 to w3.
        w2 = static_cast<uint16_t>(w2 | ((p.record[8] & 3) << 14));
        w3 = static_cast<uint16_t>(w3 | (((p.record[8] >> 2) & 3) << 14));
      } else if (p.record[8] || p.record[9]) {
        error = Where(src, p.line) + "byte 8 of an actuator needs 10-byte actuators";
        return false;
      }
      PutWord(p.record + 4, w2);
      PutWord(p.record + 6, w3);
    }
    // Copies just the file's record size, which drops the tail of narrowed scrolls and actuators
    // once their needed bits have moved forward.
    std::memcpy(dst, p.record, static_cast<size_t>(img.recordSize[p.db]));
  }
  // The keyed store.
  if (!src.store.empty()) {
    StoreBuilder store;
    for (const SourceStoreEntry& e : src.store) store.Add(e.key, e.words);
    const int blocks = static_cast<int>(store.words.size() / kStoreBlockWords);
    img.records[BDB_STORE].assign(static_cast<size_t>(blocks * 256), 0);
    for (size_t w = 0; w < store.words.size(); ++w)
      for (int k = 0; k < 4; ++k) img.records[BDB_STORE][4 * w + static_cast<size_t>(k)] = static_cast<uint8_t>(store.words[w] >> (8 * k));
    // The header takes its record counts from this array in step 7, so the number of blocks has to
    // be set before then.
    counts[BDB_STORE] = blocks;
  }

  // 6. Map data, descriptors, column index and object list.
  std::vector<uint8_t> hasObjects;
  uint32_t offset = 0;
  for (int l = 0; l < levels; ++l) {
    const SourceLevel& lv = src.levels[static_cast<size_t>(l)];
    std::array<uint8_t, kDescriptorBytes> d{};
    auto be = [&](int word, uint32_t v) {
      d[static_cast<size_t>(2 * word)] = static_cast<uint8_t>(v >> 8);
      d[static_cast<size_t>(2 * word + 1)] = static_cast<uint8_t>(v);
    };
    // Where the level's map data starts, cut to 16 bits. The old form is refused below when the
    // data exceeds 65535 bytes; the current form carries the full size in its section.
    be(0, offset & 0xffff);
    for (int k = 0; k < 4; ++k) d[static_cast<size_t>(2 + k)] = lv.descriptorSpare[k];
    d[6] = static_cast<uint8_t>(lv.offsetX);
    d[7] = static_cast<uint8_t>(lv.offsetY);
    // Height and width are stored less one in five bits each, so 32 fits, with depth below them:
    // 32 wide, 20 high and depth 3 give 0x9FC3.
    be(4, static_cast<uint32_t>(((lv.height - 1) << 11) | ((lv.width - 1) << 6) | lv.depth));
    be(5, static_cast<uint32_t>(lv.lists[0].size() | (lv.lists[1].size() << 8)));
    be(6, static_cast<uint32_t>(lv.lists[2].size() | (lv.monsterTypes.size() << 4) | (lv.experience << 12)));
    be(7, static_cast<uint32_t>(lv.floorSet | (lv.wallSet << 4) | (lv.doorType0 << 8) | (lv.doorType1 << 12)));
    img.descriptors.push_back(d);
    for (int x = 0; x < lv.width; ++x) {
      // The number of object squares before this column, over all levels so far. If the first
      // column has two such squares, the second column's entry is 2.
      img.columnIndex.push_back(static_cast<uint16_t>(img.objectList.size()));
      for (int y = 0; y < lv.height; ++y) {
        uint8_t cell = lv.cells[static_cast<size_t>(x * lv.height + y)];
        auto it = cellChains.find({l, x, y});
        if (it != cellChains.end()) {
          // The flag and the list entry must be made together. The list holds one name for each
          // flagged square, in the same level, column and row order as the map, and only the first
          // object of the chain; the others follow through word 0.
          cell |= kCellObjects;
          if (img.objectList.size() >= kLargestObjectList) {
            error = src.fileName + ": more than 65535 squares hold objects";
            return false;
          }
          img.objectList.push_back(placed[static_cast<size_t>(it->second[0])].name);
        }
        img.map.push_back(cell);
      }
    }
    // The monster types and the three graphic lists follow the level's cells directly. Their
    // lengths are the counts in the descriptor, so this order is part of the format, and the next
    // level starts right after them.
    img.map.insert(img.map.end(), lv.monsterTypes.begin(), lv.monsterTypes.end());
    for (int k = 0; k < 3; ++k) img.map.insert(img.map.end(), lv.lists[k].begin(), lv.lists[k].end());
    offset = static_cast<uint32_t>(img.map.size());
  }
  if (img.columnIndex.size() > 32767) {
    error = src.fileName + ": more than 32767 columns";
    return false;
  }
  if (!current && img.map.size() > 65535) {
    error = src.fileName + ": " + std::to_string(img.map.size()) +
            " bytes of map data: the old form holds at most 65535 (the current form has no such limit)";
    return false;
  }

  // 7. Header.
  img.header[0] = src.word0;
  // A size that does not fit is written as 0. This happens only in the current form, whose section
  // holds the 32-bit size.
  img.header[kHeaderMapSizeWord] = img.map.size() <= 65535 ? static_cast<uint16_t>(img.map.size()) : 0;
  img.header[kHeaderLevelsWord] = static_cast<uint16_t>((levels << 8) | src.headerByte5);
  img.header[kHeaderTextsWord] = static_cast<uint16_t>(textCount);
  // X in bits 0-4, Y from bit 5, facing from bit 10: start 3, 4 with facing 2 gives 0x883.
  img.header[kHeaderStartWord] = static_cast<uint16_t>(src.startX | (src.startY << 5) | (src.startFacing << 10));
  img.header[kHeaderObjectListWord] = static_cast<uint16_t>(img.objectList.size());
  for (int db = 0; db < kBuilderDatabaseCount; ++db)
    img.header[kHeaderFirstCountWord + db] = static_cast<uint16_t>(counts[db]);
  img.identity = src.identity;

  // 8. Section.
  if (current) {
    DungeonSectionImage& s = img.section;
    s.present = true;
    s.version = layout.version;
    s.flagsA = static_cast<uint8_t>((layout.newTexts ? kFlagANewTexts : 0) | (layout.wideActuators ? kFlagAWideActuators : 0) |
                                    (src.actuatorRepair ? 0 : kFlagARepairDone) |
                                    (src.recording ? kFlagARecording : 0) | (src.forceQKRules ? kFlagAForceQKRules : 0));
    s.flagsB = kFlagBWideTimers | (src.hiddenGroups ? kFlagBHiddenGroups : 0) |
               (src.extendedGroups ? kFlagBExtendedGroups : 0) | (src.qkRules ? kFlagBQKRules : 0) |
               (src.overlay ? kFlagBOverlay : 0);
    s.overlay = src.overlay;
    for (int i = 0; i < 4; ++i) s.overlayParameters[i] = src.overlayParameters[i];
    s.mapDataSize = static_cast<uint32_t>(img.map.size());
    s.spellFilter = src.spellFilter;
    s.information = src.information;
    for (const SourceLevelIndexEntry& e : src.levelIndex)
      s.levelIndex.push_back({static_cast<uint8_t>(e.level), static_cast<uint8_t>(e.slot), static_cast<uint8_t>(e.dsa)});
    // Ordered by level, then slot, whatever order the source lines were in.
    std::sort(s.levelIndex.begin(), s.levelIndex.end(), [](const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b) {
      return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1];
    });
  } else {
    // The old form has no place for these settings, so using one is an error and it is not
    // silently dropped.
    const bool sectionOnly = !src.information.empty() || src.recording || src.forceQKRules || src.qkRules ||
                             src.hiddenGroups || src.extendedGroups || src.spellFilter || src.overlay ||
                             !src.levelIndex.empty();
    if (sectionOnly) {
      error = src.fileName +
              ": information, the options, spell-filter, overlay and level-index need the extended features section";
      return false;
    }
  }
  // Word 0 opens the dungeon data, just where a compressed dungeon has its magic number.
  if (src.word0 == kCompressedMagic) {
    error = src.fileName + ": word0 0x8104 would make the file read as compressed";
    return false;
  }
  return true;
}

// Header, descriptors, column index, object list, texts, records, map data and checksum follow one
// another without separators, so a reader finds each part from the header's counts.
std::vector<uint8_t> SerializeDungeonData(const DungeonFileImage& img) {
  std::vector<uint8_t> out;
  for (int w = 0; w < kHeaderWords; ++w) PushBE16(out, img.header[w]);
  for (const auto& d : img.descriptors) out.insert(out.end(), d.begin(), d.end());
  for (uint16_t c : img.columnIndex) PushBE16(out, c);
  for (uint16_t n : img.objectList) PushBE16(out, n);
  if (img.newTexts) {
    // Unlike the words around them, the offsets are little-endian. The extra one at the end is the
    // total word count, so the length of any text, the last included, is the next offset minus its
    // own.
    for (uint32_t o : img.textOffsets) PushLE32(out, o);
    PushLE32(out, static_cast<uint32_t>(img.textWords.size()));
  }
  for (uint16_t w : img.textWords) PushBE16(out, w);
  for (int db = 0; db < kBuilderDatabaseCount; ++db) {
    const int size = img.recordSize[db];
    for (size_t at = 0; at + static_cast<size_t>(size) <= img.records[db].size(); at += static_cast<size_t>(size))
      PushRecord(out, db, img.records[db].data() + at, size);
  }
  out.insert(out.end(), img.map.begin(), img.map.end());
  // A 16-bit sum of all bytes written so far, wrapping on overflow. It must be taken before it is
  // appended itself.
  uint16_t sum = 0;
  for (uint8_t b : out) sum = static_cast<uint16_t>(sum + b);
  PushBE16(out, sum);
  return out;
}

std::vector<uint8_t> CompressDungeonData(const std::vector<uint8_t>& data) {
  // The 20 most frequent bytes get the short codes: 3 bits for the first
  // four, 6 bits for the next sixteen; every other byte costs 10 bits.
  uint32_t freq[256] = {};
  for (uint8_t b : data) ++freq[b];
  int order[256];
  for (int i = 0; i < 256; ++i) order[i] = i;
  // Stable, so equally frequent bytes stay in value order and the same data always packs to the
  // same bytes.
  std::stable_sort(order, order + 256, [&](int a, int b) { return freq[a] > freq[b]; });
  std::vector<uint8_t> out(order, order + kPackTableBytes);
  int code[256];
  for (int i = 0; i < 256; ++i) code[i] = -1;
  for (int i = 0; i < kPackTableBytes; ++i) code[order[i]] = i;
  uint32_t acc = 0;
  int bits = 0;
  // Collects bits, highest first, and writes a big-endian word for every 16, so a code may
  // straddle two words.
  auto put = [&](uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | ((value >> i) & 1);
      if (++bits == 16) {
        PushBE16(out, acc);
        acc = 0;
        bits = 0;
      }
    }
  };
  // The byte of rank 2 becomes 010, rank 7 becomes 100011, and a byte 0x41 outside the table
  // becomes 1101000001. The leading bits tell a reader how long the code is.
  for (uint8_t b : data) {
    const int c = code[b];
    if (c >= 0 && c < 4) put(static_cast<uint32_t>(c), 3);                // 0ii
    else if (c >= 4) put(0x20u | static_cast<uint32_t>(c - 4), 6);          // 10jjjj
    else put(0x300u | b, 10);                                               // 11bbbbbbbb
  }
  if (bits) put(0, 16 - bits);
  // One more word: a reader that loads the next word as soon as a code has
  // used the last bit of the current one finds it inside the file.
  PushBE16(out, 0);
  return out;
}

void EncipherDungeonBytes(std::vector<uint8_t>& bytes) {
  // The engine's own keystream and key setting: a transform, not a reader.
  const uint64_t key = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
  // The keystream position is counted from the start of the buffer, so the complete file has to be
  // passed in one call.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= CipherByte(key, i);
}

// Leaves section empty for the oldest form. The data comes back neither compressed nor enciphered,
// whatever the options say; WriteDungeonFile does both.
bool BuildDungeonParts(const DungeonSource& source, const DungeonWriteOptions& options, DungeonFileImage& img,
                       std::vector<uint8_t>& section, std::vector<uint8_t>& data, std::string& error) {
  section.clear();
  data.clear();
  DungeonLayout layout = kOldestLayout;
  switch (options.form) {
    case DungeonForm::AUTOMATIC:
      if (sectionWriter) layout = kCurrentLayout;
      break;
    case DungeonForm::OLD:
      break;
    case DungeonForm::A:
      layout = {'A', true, true};
      break;
    case DungeonForm::CURRENT:
      layout = kCurrentLayout;
      break;
  }
  // Read before the two narrowing options change the layout, as they apply only to forms with a
  // section.
  const bool current = layout.section();
  if ((options.narrowActuators || options.oldTexts) && !current) {
    error = source.fileName + ": the oldest form has narrow actuators and old texts already";
    return false;
  }
  if (options.narrowActuators) layout.wideActuators = false;
  if (options.oldTexts) layout.newTexts = false;
  if (current && !sectionWriter) {
    error = source.fileName + ": the current form needs the extended features section, and no section writer is in this build";
    return false;
  }
  if (options.enciphered && !current) {
    error = source.fileName + ": an enciphered file needs the extended features section (the engine recognises the cipher by it)";
    return false;
  }
  if (!BuildDungeonImage(source, layout, img, error)) return false;
  data = SerializeDungeonData(img);
  if (current) {
    DungeonSectionInfo info;
    info.version = img.section.version;
    // The cipher flag is added to the info only, so the image is the same with or without
    // enciphering.
    info.flagsA = static_cast<uint8_t>(img.section.flagsA | (options.enciphered ? kFlagAEnciphered : 0));
    info.flagsB = img.section.flagsB;
    // Borrowed by pointer from img, so img has to stay in place until the section writer returns.
    info.indexDB = &img.section.indexDB;
    info.indexRecord = &img.section.indexRecord;
    info.mapDataSize = img.section.mapDataSize;
    info.spellFilterLocation = img.section.spellFilter;
    info.information = img.section.information;
    info.levelIndex = img.section.levelIndex;
    info.overlay = img.section.overlay;
    for (int i = 0; i < 4; ++i) info.overlayParameters[i] = img.section.overlayParameters[i];
    if (!sectionWriter(info, section, error)) {
      error = source.fileName + ": extended features: " + error;
      return false;
    }
  }
  return true;
}

bool WriteDungeonFile(const DungeonSource& source, const DungeonWriteOptions& options, std::vector<uint8_t>& bytes,
                      std::string& error) {
  DungeonFileImage img;
  std::vector<uint8_t> data;
  // The section is built straight into bytes, so the file begins with it and the dungeon data is
  // appended behind.
  if (!BuildDungeonParts(source, options, img, bytes, data, error)) return false;
  if (options.compressed) {
    if (data.size() > kLargestUnpacked) {
      error = source.fileName + ": " + std::to_string(data.size()) +
              " bytes of dungeon data: a compressed dungeon holds at most 65535";
      return false;
    }
    // An 8-byte header comes before the packed data: magic, unpacked size in 32 bits, identity.
    PushBE16(bytes, kCompressedMagic);
    PushBE32(bytes, static_cast<uint32_t>(data.size()));
    PushBE16(bytes, source.identity);
    const std::vector<uint8_t> packed = CompressDungeonData(data);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
  } else {
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  // Has to come last, since it covers the section and the compressed header as well as the data.
  if (options.enciphered) EncipherDungeonBytes(bytes);
  return true;
}

bool WriteDungeonFile(const DungeonSource& source, const DungeonWriteOptions& options, const std::string& path,
                      std::string& error) {
  std::vector<uint8_t> bytes;
  // The whole file is built in memory first, so an error in the source never reaches the disk.
  if (!WriteDungeonFile(source, options, bytes, error)) return false;
  // Under a temporary name, renamed into place: a failed write keeps the old file.
  return WriteWholeFile(path, bytes.data(), bytes.size(), &error);
}

}  // namespace builder
