/*
 * Reads a dungeon file back into a DungeonFileImage and checks its structure on the way.
 * ReadReferenceDungeon deciphers a copy if needed, reads the optional section in front, derives
 * the record forms from its flags, unpacks compressed data and passes the plain bytes to
 * ReadReferenceDungeonPart, which walks them in file order. One offset runs through these steps,
 * and each piece is measured against the bytes left before it is read. The text, cell and
 * description functions work afterwards on the filled image.
 */
#include "builder/dungeon_reference_reader.h"

#include <cstring>
#include <sstream>

#include "builder/dungeon_writer.h"

namespace builder {
namespace {

// A bounded cursor over the file's bytes.
struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at;
  // Written as a subtraction because at + n could wrap for a huge n. With size 10 and at 8, Has(2)
  // holds and Has(3) does not. The read methods below do no check of their own, so a caller must
  // ask Has first.
  bool Has(size_t n) const { return n <= size && at <= size - n; }
  uint16_t BE16() {
    const uint16_t v = static_cast<uint16_t>((data[at] << 8) | data[at + 1]);
    at += 2;
    return v;
  }
  uint32_t LE32() {
    const uint32_t v = static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
                       (static_cast<uint32_t>(data[at + 2]) << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
    at += 4;
    return v;
  }
};

uint32_t LE32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Always returns false, so that a caller can set the message and leave in one return statement.
bool Short(std::string& error, const char* what) {
  error = std::string("the file ends inside the ") + what;
  return false;
}

// File order to memory order for one record.
void TakeRecord(const uint8_t* src, uint8_t* dst, int db, int size) {
  int at = 0;
  for (const char* p = kRecordPattern[db]; *p && at < size; ++p) {
    if (*p == 'W') {
      dst[at] = src[at + 1];
      dst[at + 1] = src[at];
      at += 2;
    } else if (*p == 'B') {
      dst[at] = src[at];
      at += 1;
    } else if (*p == '*') {
      while (at + 4 <= size) {
        for (int k = 0; k < 4; ++k) dst[at + k] = src[at + 3 - k];
        at += 4;
      }
    }
  }
}

}  // namespace

// Expands a prefix code, highest bit first. 0 and two bits pick table entries 0 to 3, 10 and four
// bits pick entries 4 to 19, 11 and eight bits give the byte itself: 010 yields table[2], 100011
// yields table[7]. Decoding stops after n bytes and ignores what is left of the stream. If the
// stream runs out first the result is false and out holds the part decoded so far.
bool UnpackDungeonData(const uint8_t* packed, size_t packedSize, uint32_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (packedSize < static_cast<size_t>(kPackTableBytes)) return false;
  const uint8_t* table = packed;
  const uint8_t* stream = packed + kPackTableBytes;
  // Only whole 16-bit words count as stream, so an odd last byte is left out.
  const size_t streamBits = (packedSize - kPackTableBytes) / 2 * 16;
  size_t bit = 0;
  auto take = [&](int count, uint32_t& v) {
    if (bit + static_cast<size_t>(count) > streamBits) return false;
    v = 0;
    for (int i = 0; i < count; ++i, ++bit) {
      const uint8_t byte = stream[bit / 8];
      v = (v << 1) | ((byte >> (7 - bit % 8)) & 1u);
    }
    return true;
  };
  out.reserve(n);
  while (out.size() < n) {
    uint32_t v = 0;
    if (!take(1, v)) return false;
    if (v == 0) {
      if (!take(2, v)) return false;
      out.push_back(table[v]);
    } else {
      if (!take(1, v)) return false;
      if (v == 0) {
        if (!take(4, v)) return false;
        out.push_back(table[4 + v]);
      } else {
        if (!take(8, v)) return false;
        out.push_back(static_cast<uint8_t>(v));
      }
    }
  }
  return true;
}

// A false result has two meanings: with error left untouched the file simply has no section, with
// a message set the section is damaged. Callers tell them apart by error.empty(), so error must be
// empty on entry.
bool ReadReferenceSection(const std::vector<uint8_t>& file, DungeonSectionImage& s, std::string& error) {
  s = DungeonSectionImage();
  if (file.size() < static_cast<size_t>(kSectionHeaderBytes) || std::memcmp(file.data(), kSectionName, 20) != 0)
    return false;
  const uint8_t* h = file.data();
  // The check was taken with its own four bytes at zero, so they are cleared in a copy before the
  // sum is repeated.
  uint8_t header[kSectionHeaderBytes];
  std::memcpy(header, h, sizeof header);
  std::memset(header + kSectionHeaderCheck, 0, 4);
  if (SectionChecksum(header, kSectionHeaderBytes) != LE32At(h + kSectionHeaderCheck)) {
    error = "the extended features header is damaged (its check differs)";
    return false;
  }
  s.present = true;
  s.version = static_cast<char>(h[kSectionVersion]);
  s.flagsA = h[kSectionFlagsA];
  s.flagsB = LE32At(h + kSectionFlagsB);
  s.dsaCount = static_cast<uint16_t>(h[kSectionDsaCount] | (h[kSectionDsaCount + 1] << 8));
  s.mapDataSize = LE32At(h + kSectionMapSize);
  s.spellFilter = LE32At(h + kSectionSpellFilter);
  s.enciphered = (s.flagsA & kFlagAEnciphered) != 0;
  const uint32_t count = LE32At(h + kSectionIndexCount);
  if (count < 1 || count > kLargestIndexCount) {
    error = "the object index count " + std::to_string(count) + " is outside 1 to 65408";
    return false;
  }
  Cursor c{file.data(), file.size(), static_cast<size_t>(kSectionHeaderBytes)};
  // One byte and one 16-bit number per entry. This single test covers both arrays, so the second
  // is read without another.
  if (!c.Has(3u * count)) return Short(error, "object index");
  s.indexDB.assign(file.begin() + static_cast<long>(c.at), file.begin() + static_cast<long>(c.at + count));
  if (SectionChecksum(file.data() + c.at, count) != LE32At(h + kSectionDbCheck)) {
    error = "the object index's database bytes are damaged";
    return false;
  }
  c.at += count;
  if (SectionChecksum(file.data() + c.at, 2 * count) != LE32At(h + kSectionRecordCheck)) {
    error = "the object index's record numbers are damaged";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    s.indexRecord.push_back(static_cast<uint16_t>(file[c.at] | (file[c.at + 1] << 8)));
    c.at += 2;
  }
  // Scripts: skipped by their structure, then their 32-bit check.
  for (uint32_t d = 0; d < s.dsaCount; ++d) {
    if (!c.Has(4 + 80 + 2 + 1 + 1 + 4 + 4 + 4)) return Short(error, "scripts");
    c.at += 4 + 80 + 2 + 1 + 1 + 4 + 4;
    const uint32_t defined = c.LE32();
    // The state count has no limit of its own, but each round needs 8 more bytes, so a false count
    // ends at the end of the file.
    for (uint32_t st = 0; st < defined; ++st) {
      if (!c.Has(8)) return Short(error, "scripts");
      c.at += 4;
      const uint32_t actions = c.LE32();
      if (actions > 12) {
        error = "a script state has more than 12 actions";
        return false;
      }
      for (uint32_t a = 0; a < actions; ++a) {
        if (!c.Has(8)) return Short(error, "scripts");
        c.at += 4;
        const uint32_t words = c.LE32();
        // The product is taken in 64 bits; in 32 bits a word count of 0x80000000 would double to 0
        // and pass.
        if (!c.Has(2ull * words)) return Short(error, "scripts");
        c.at += 2ull * words;
      }
    }
  }
  if (s.dsaCount) {
    if (!c.Has(4)) return Short(error, "scripts' check");
    c.at += 4;
  }
  const uint32_t infoLength = LE32At(h + kSectionInformationLength);
  if (!c.Has(infoLength)) return Short(error, "game information");
  s.information.assign(reinterpret_cast<const char*>(file.data() + c.at), infoLength);
  c.at += infoLength;
  if (s.flagsA & kFlagALevelIndex) {
    // The list has no count. An entry with a level above 63 ends it, and that entry takes its full
    // three bytes like the others.
    for (;;) {
      if (!c.Has(3)) return Short(error, "script level index");
      const uint8_t level = file[c.at], slot = file[c.at + 1];
      c.at += 3;
      if (level > 63) break;
      if (slot >= 32) {
        error = "a script level index slot is 32 or more";
        return false;
      }
    }
  }
  // The dungeon data starts here. Without a section the size keeps its default 0, so the caller
  // can use it as the start offset in both cases.
  s.size = static_cast<uint32_t>(c.at);
  return true;
}

// Needs a fresh image apart from its section, since the lists are appended to and the section's
// map size is used. The offset at moves past the check word only on success; after a failure it
// keeps its value.
bool ReadReferenceDungeonPart(const uint8_t* data, size_t size, size_t& at, const DungeonPartForm& form,
                              DungeonFileImage& img, std::string& error) {
  Cursor c{data, size, at};
  const size_t start = at;
  if (!c.Has(kHeaderBytes)) return Short(error, "header");
  for (int w = 0; w < kHeaderWords; ++w) img.header[w] = c.BE16();
  const int levels = img.levels();
  if (levels < 1 || levels > kLargestLevels) {
    error = "the header gives " + std::to_string(levels) + " levels (1 to 64 are possible)";
    return false;
  }
  if (!c.Has(static_cast<size_t>(levels) * kDescriptorBytes)) return Short(error, "level descriptors");
  img.descriptors.resize(static_cast<size_t>(levels));
  size_t columns = 0, cells = 0, lists = 0;
  for (int l = 0; l < levels; ++l) {
    std::memcpy(img.descriptors[static_cast<size_t>(l)].data(), data + c.at, kDescriptorBytes);
    c.at += kDescriptorBytes;
    columns += static_cast<size_t>(img.width(l));
    cells += static_cast<size_t>(img.width(l) * img.height(l));
    const uint16_t w5 = img.DescriptorWord(l, 5), w6 = img.DescriptorWord(l, 6);
    lists += (w5 & 15u) + ((w5 >> 8) & 15u) + (w6 & 15u) + ((w6 >> 4) & 15u);
  }
  if (!c.Has(columns * 2)) return Short(error, "column index");
  for (size_t i = 0; i < columns; ++i) img.columnIndex.push_back(c.BE16());
  const size_t objects = img.header[kHeaderObjectListWord];
  if (!c.Has(objects * 2)) return Short(error, "object list");
  for (size_t i = 0; i < objects; ++i) img.objectList.push_back(c.BE16());
  const uint32_t texts = img.header[kHeaderTextsWord];
  if (texts > kLargestTexts) {
    error = "the header gives " + std::to_string(texts) + " texts (at most 16383)";
    return false;
  }
  img.newTexts = form.newTexts;
  // In the new form the header's text number counts offsets, which are followed by a word count
  // and the words. In the old form the same number counts the words themselves, and there are no
  // offsets.
  if (form.newTexts) {
    if (!c.Has(4ull * texts + 4)) return Short(error, "text offsets");
    for (uint32_t i = 0; i < texts; ++i) img.textOffsets.push_back(c.LE32());
    const uint32_t words = c.LE32();
    if (!c.Has(2ull * words)) return Short(error, "texts");
    for (uint32_t i = 0; i < words; ++i) img.textWords.push_back(c.BE16());
    for (uint32_t o : img.textOffsets)
      if (o >= words) {
        error = "a text offset lies past the texts";
        return false;
      }
  } else {
    if (!c.Has(2ull * texts)) return Short(error, "texts");
    for (uint32_t i = 0; i < texts; ++i) img.textWords.push_back(c.BE16());
  }
  for (int db = 0; db < kBuilderDatabaseCount; ++db) {
    int rs = kBuilderRecordSize[db];
    if (db == BDB_ACTUATOR && !form.wideActuators) rs = kNarrowActuatorSize;
    if (db == BDB_SCROLL && !form.wideScrolls) rs = kNarrowScrollSize;
    img.recordSize[db] = rs;
    const size_t n = img.count(db);
    // The count may exceed the limit by up to 99: 1099 clouds pass, 1100 are refused.
    if (n > static_cast<size_t>(kBuilderRecordLimit[db]) + 99) {
      error = std::string("the header gives ") + std::to_string(n) + " " + kDatabaseNames[db] + " records";
      return false;
    }
    if (!c.Has(n * static_cast<size_t>(rs))) return Short(error, kDatabaseNames[db]);
    img.records[db].assign(n * static_cast<size_t>(rs), 0);
    for (size_t r = 0; r < n; ++r) TakeRecord(data + c.at + r * static_cast<size_t>(rs), img.records[db].data() + r * static_cast<size_t>(rs), db, rs);
    c.at += n * static_cast<size_t>(rs);
  }
  // The header holds the map size in 16 bits; a section can give a 32-bit size, which takes
  // precedence unless it is 0.
  const size_t mapSize = img.section.mapDataSize ? img.section.mapDataSize : img.header[kHeaderMapSizeWord];
  if (!c.Has(mapSize)) return Short(error, "map data");
  img.map.assign(data + c.at, data + c.at + mapSize);
  c.at += mapSize;
  // Sums the bytes as they stand in the data, from the header to the end of the map, modulo 65536.
  // The check word itself is left out, and for a compressed file the sum runs over the unpacked
  // bytes.
  uint16_t sum = 0;
  for (size_t i = start; i < c.at; ++i) sum = static_cast<uint16_t>(sum + data[i]);
  if (!c.Has(2)) return Short(error, "check word");
  img.checkWord = c.BE16();
  if (img.checkWord != sum) {
    error = "the check word differs from the sum of the dungeon data";
    return false;
  }
  // Geometry: every level's cells and lists inside the map data.
  const std::vector<uint32_t> offsets = LevelMapOffsets(img);
  for (int l = 0; l < levels; ++l) {
    const uint16_t w5 = img.DescriptorWord(l, 5), w6 = img.DescriptorWord(l, 6);
    // A level takes its cells plus four lists whose lengths are 4-bit numbers in descriptor words
    // 5 and 6. A 32 by 32 level with lengths 8, 15, 8 and 10 needs 1024 + 41 = 1065 bytes.
    const size_t need = offsets[static_cast<size_t>(l)] + static_cast<size_t>(img.width(l) * img.height(l)) +
                        (w5 & 15u) + ((w5 >> 8) & 15u) + (w6 & 15u) + ((w6 >> 4) & 15u);
    if (need > img.map.size()) {
      error = "level " + std::to_string(l) + " lies past the end of the map data";
      return false;
    }
  }
  (void)cells;
  (void)lists;
  // The column index against the cells that hold objects.
  size_t column = 0, entries = 0;
  for (int l = 0; l < levels; ++l)
    for (int x = 0; x < img.width(l); ++x, ++column) {
      if (img.columnIndex[column] != entries) {
        error = "the column index of level " + std::to_string(l) + " column " + std::to_string(x) +
                " does not match the cells";
        return false;
      }
      for (int y = 0; y < img.height(l); ++y)
        if (CellAt(img, l, x, y) & kCellObjects) ++entries;
    }
  if (entries > img.objectList.size()) {
    error = "more cells hold objects than the object list has entries";
    return false;
  }
  at = c.at;
  return true;
}

bool ReadReferenceDungeon(const std::vector<uint8_t>& input, DungeonFileImage& img, std::string& error) {
  img = DungeonFileImage();
  // Deciphering works in place, so it is done on a copy.
  std::vector<uint8_t> file = input;
  // If the section name is not readable, the first 512 bytes are deciphered on trial. The whole
  // file follows only if the name then appears and the header's own flag says enciphered;
  // otherwise the bytes stay as they are and are read as a file without a section.
  if (file.size() >= 20 && std::memcmp(file.data(), kSectionName, 20) != 0) {
    std::vector<uint8_t> head(file.begin(), file.begin() + static_cast<long>(std::min<size_t>(file.size(), 512)));
    EncipherDungeonBytes(head);
    if (head.size() == 512 && std::memcmp(head.data(), kSectionName, 20) == 0 && (head[kSectionFlagsA] & kFlagAEnciphered))
      EncipherDungeonBytes(file);
  }
  if (!ReadReferenceSection(file, img.section, error) && !error.empty()) return false;
  // Compared as unsigned so that a byte above 127 does not count as less than 'A' where char is
  // signed.
  if (img.section.present && static_cast<uint8_t>(img.section.version) < 'A') {
    error = std::string("version '") + img.section.version + "': a section names version 'A' or later";
    return false;
  }
  size_t at = img.section.size;
  DungeonPartForm form;
  // Without a section all three are false, which means old texts, 8-byte actuators and 4-byte
  // scrolls.
  form.newTexts = img.section.present && (img.section.flagsA & kFlagANewTexts);
  form.wideActuators = img.section.present && (img.section.flagsA & kFlagAWideActuators);
  form.wideScrolls = img.section.present && img.section.version >= 'B';
  // Declared outside the block below because data points into it until the dungeon part has been
  // read.
  std::vector<uint8_t> unpacked;
  const uint8_t* data = file.data();
  size_t size = file.size();
  if (file.size() - at >= 2 && ((file[at] << 8) | file[at + 1]) == kCompressedMagic) {
    if (file.size() - at < static_cast<size_t>(kPreambleBytes)) return Short(error, "compression preamble");
    img.compressed = true;
    img.unpackedSize = (static_cast<uint32_t>(file[at + 2]) << 24) | (static_cast<uint32_t>(file[at + 3]) << 16) |
                       (static_cast<uint32_t>(file[at + 4]) << 8) | file[at + 5];
    img.identity = static_cast<uint16_t>((file[at + 6] << 8) | file[at + 7]);
    // Tested before unpacking, which reserves this many bytes up front.
    if (img.unpackedSize > kLargestUnpacked) {
      error = "a compressed dungeon of more than 65535 bytes";
      return false;
    }
    if (!UnpackDungeonData(file.data() + at + kPreambleBytes, file.size() - at - kPreambleBytes, img.unpackedSize,
                           unpacked)) {
      error = "the packed data ends before the unpacked size is reached";
      return false;
    }
    // From here the offset counts within the unpacked bytes, not the file, so it starts again at
    // 0.
    data = unpacked.data();
    size = unpacked.size();
    at = 0;
  }
  if (!ReadReferenceDungeonPart(data, size, at, form, img, error)) return false;
  // The data must end exactly at the check word, so an unpacked size that is too large is refused
  // here as well.
  if (at != size) {
    error = std::to_string(size - at) + " bytes follow the check word";
    return false;
  }
  return true;
}

// Each word holds three 5-bit codes from bit 14 down; the top bit is ignored. 0x1D1F splits into
// 7, 8 and 31 and gives "HI". The field is an index into the offsets in the new form and a word
// position in the old. False means a field out of range or no end code before the words ran out,
// and text may then hold a partial result.
bool DecodeReferenceText(const DungeonFileImage& img, uint32_t field, std::string& text) {
  text.clear();
  size_t word = field;
  if (img.newTexts) {
    if (field >= img.textOffsets.size()) return false;
    word = img.textOffsets[field];
  }
  int pending = 0;
  for (; word < img.textWords.size(); ++word) {
    const uint16_t w = img.textWords[word];
    const int codes[3] = {(w >> 10) & 31, (w >> 5) & 31, w & 31};
    for (int code : codes) {
      // The code after an escape is an operand, even if it is 31, so this test must come before
      // the end test. Codes 29 and 5 give "{S 5}". The pending escape can carry over into the next
      // word.
      if (pending) {
        text += std::string("{") + (pending == kTextShortEscape ? "S " : "L ") + std::to_string(code) + "}";
        pending = 0;
        continue;
      }
      if (code == kTextEnd) return true;
      if (code < 26) text += static_cast<char>('A' + code);
      else if (code == kTextSpace) text += ' ';
      else if (code == kTextDot) text += '.';
      else if (code == kTextSeparator) text += '\n';
      else pending = code;
    }
  }
  return false;
}

// Descriptors hold only the low 16 bits of a start, so full offsets are built from the differences
// modulo 65536: starts 0xFFF0 and 0x0400 differ by 0x0410, which puts the second level at 0x10400.
// This needs levels stored in ascending order, each starting less than 65536 bytes after the one
// before.
std::vector<uint32_t> LevelMapOffsets(const DungeonFileImage& img) {
  std::vector<uint32_t> offsets;
  uint32_t offset = 0;
  for (int l = 0; l < img.levels(); ++l) {
    if (l == 0) offset = img.DescriptorWord(0, 0);
    else offset += static_cast<uint16_t>(img.DescriptorWord(l, 0) - img.DescriptorWord(l - 1, 0));
    offsets.push_back(offset);
  }
  return offsets;
}

// Cells are stored column by column: with height 32, x 2, y 5 is byte 69 of its level. Level, x
// and y must be in range, as a y past the height falls into the next column. A position past the
// map data reads as 0, a stone cell without objects.
uint8_t CellAt(const DungeonFileImage& img, int level, int x, int y) {
  const std::vector<uint32_t> offsets = LevelMapOffsets(img);
  const size_t at = offsets[static_cast<size_t>(level)] + static_cast<size_t>(x * img.height(level) + y);
  return at < img.map.size() ? img.map[at] : 0;
}

std::string DescribeReferenceDungeon(const DungeonFileImage& img) {
  std::ostringstream s;
  s << "form: " << (img.section.present ? std::string("version ") + img.section.version + ", extended features"
                                        : std::string("version @, no extended features"))
    << (img.section.enciphered ? ", enciphered" : "") << (img.compressed ? ", compressed" : "")
    << (img.recordSize[BDB_ACTUATOR] == kNarrowActuatorSize ? ", 8-byte actuators" : "")
    << (img.recordSize[BDB_SCROLL] == kNarrowScrollSize ? ", 4-byte scrolls" : "")
    << (img.newTexts ? "" : ", texts in one block") << "\n";
  s << "levels: " << img.levels() << "\n";
  for (int l = 0; l < img.levels(); ++l)
    s << "  level " << l << ": " << img.width(l) << "x" << img.height(l) << " depth " << img.depth(l) << "\n";
  s << "records:";
  for (int db = 0; db < kBuilderDatabaseCount; ++db)
    if (img.count(db)) s << " " << kDatabaseNames[db] << " " << img.count(db);
  s << "\n";
  // The old form keeps no offsets, so its number of texts is unknown and prints as 0; only the
  // word count tells its size.
  s << "texts: " << (img.newTexts ? img.textOffsets.size() : 0) << " (" << img.textWords.size() << " words)\n";
  // The word packs x, y and facing from the low bits up: 0x0842 is 2,2 facing south.
  const uint16_t start = img.header[kHeaderStartWord];
  static const char* facings[4] = {"north", "east", "south", "west"};
  s << "start: level 0, " << (start & 31) << "," << ((start >> 5) & 31) << " facing " << facings[(start >> 10) & 3]
    << "\n";
  s << "map data: " << img.map.size() << " bytes, object list: " << img.objectList.size() << " entries\n";
  return s.str();
}

}  // namespace builder
