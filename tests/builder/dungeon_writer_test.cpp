#include "builder/dungeon_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/section_double.h"
#include "frame/files.h"

namespace {

using namespace builder;
using buildertest::SectionWriterScope;

const std::string kFixtures = VYR_BUILDER_FIXTURES;

DungeonSource Load(const std::string& name) {
  DungeonSource s;
  std::string error;
  EXPECT_TRUE(LoadDungeonSource(kFixtures + "/" + name, s, error)) << error;
  return s;
}

DungeonSource Parse(const std::string& text) {
  DungeonSource s;
  std::string error;
  EXPECT_TRUE(ParseDungeonSource(text, "inline.dungeon", s, error)) << error;
  return s;
}

std::vector<uint8_t> Write(const DungeonSource& s, DungeonWriteOptions o = {}) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteDungeonFile(s, o, bytes, error)) << error;
  return bytes;
}

DungeonFileImage Read(const std::vector<uint8_t>& bytes) {
  DungeonFileImage img;
  std::string error;
  EXPECT_TRUE(ReadReferenceDungeon(bytes, img, error)) << error;
  return img;
}

// The object index entry of a name: database and position.
struct Entry {
  int db;
  int position;
  int record;
  bool keep;
};
Entry EntryOf(const DungeonFileImage& img, uint16_t name) {
  const uint8_t b = img.section.indexDB.at(name);
  return {b & 15, (b >> 4) & 3, img.section.indexRecord.at(name), (b & 0x80) != 0};
}

// The words of a keyed-store entry, found through the hash and the bucket
// chain as the engine finds them; empty when absent.
std::vector<uint32_t> FindStored(const DungeonFileImage& img, uint32_t key) {
  const std::vector<uint8_t>& b = img.records[BDB_STORE];
  auto word = [&](size_t i) {
    return static_cast<uint32_t>(b[4 * i]) | (static_cast<uint32_t>(b[4 * i + 1]) << 8) |
           (static_cast<uint32_t>(b[4 * i + 2]) << 16) | (static_cast<uint32_t>(b[4 * i + 3]) << 24);
  };
  const uint32_t p = key * 0xBB40E62Du;
  for (uint32_t e = word(32 + (p >> 27)); e != 0; e = word(e)) {
    if (word(e + 1) != key) continue;
    const uint32_t size = word(e / 64 * 64) >> 16;
    std::vector<uint32_t> data;
    for (uint32_t i = 2; i < size; ++i) data.push_back(word(e + i));
    return data;
  }
  return {};
}

TEST(DungeonWriter, EveryRecordReadsBackFieldByField) {
  SectionWriterScope section;
  const DungeonFileImage img = Read(Write(Load("every_record.dungeon")));

  // Section.
  ASSERT_TRUE(img.section.present);
  EXPECT_EQ(img.section.version, 'B');
  EXPECT_EQ(img.section.flagsA, 0xb8);  // new texts, wide actuators, repair done, recording
  EXPECT_EQ(img.section.flagsB, 0x22u);  // wide timers, hidden groups
  EXPECT_EQ(img.section.spellFilter, 0x10443u);
  EXPECT_EQ(img.section.information, "A test dungeon");
  EXPECT_EQ(img.section.mapDataSize, 88u);
  ASSERT_EQ(img.section.indexDB.size(), 18u);
  EXPECT_EQ(img.section.indexDB[0], 0xff);
  EXPECT_EQ(img.section.indexRecord[0], 0xffff);

  // Header.
  EXPECT_EQ(img.header[0], 0x1234);
  EXPECT_EQ(img.header[1], 88);
  EXPECT_EQ(img.header[2], 0x0200);
  EXPECT_EQ(img.header[3], 2);       // two different texts
  EXPECT_EQ(img.header[4], 0x0421);  // 1,1 facing east
  EXPECT_EQ(img.header[5], 9);
  const int counts[16] = {1, 1, 2, 2, 1, 2, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1};
  for (int db = 0; db < 16; ++db) EXPECT_EQ(img.count(db), counts[db]) << kDatabaseNames[db];

  // Level descriptors.
  const std::array<uint8_t, 16> d0 = {0, 0, 1, 2, 3, 4, 0, 0, 0x29, 0xc0, 0x01, 0x03, 0x70, 0x22, 0x53, 0x92};
  EXPECT_EQ(img.descriptors[0], d0);
  EXPECT_EQ(img.DescriptorWord(1, 0), 56);
  EXPECT_EQ(img.descriptors[1][6], 3);
  EXPECT_EQ(img.descriptors[1][7], 4);
  EXPECT_EQ(img.DescriptorWord(1, 4), 0x19c1);

  // Map: every room type and state, the object flag where objects lie, the lists.
  EXPECT_EQ(CellAt(img, 0, 0, 0), 0x00);
  EXPECT_EQ(CellAt(img, 0, 1, 1), 0x22);
  const uint8_t row1[6] = {0x48, 0x40, 0x49, 0x41, 0x64};   // O o Q q <
  for (int x = 2; x <= 6; ++x) EXPECT_EQ(CellAt(img, 0, x, 1), row1[x - 2]) << x;
  EXPECT_EQ(CellAt(img, 0, 1, 2), 0x60);  // stairs down
  EXPECT_EQ(CellAt(img, 0, 2, 2), 0x94);  // E/W door, closed, with its door record
  EXPECT_EQ(CellAt(img, 0, 3, 2), 0x8c);
  EXPECT_EQ(CellAt(img, 0, 4, 2), 0x80);  // a: E/W open
  EXPECT_EQ(CellAt(img, 0, 5, 2), 0x88);  // A: N/S open
  EXPECT_EQ(CellAt(img, 0, 1, 3), 0xb8);  // active teleporter, with its record
  EXPECT_EQ(CellAt(img, 0, 2, 3), 0xa0);
  EXPECT_EQ(CellAt(img, 0, 3, 3), 0x30);  // open, with objects
  const uint8_t falseWalls[4] = {0xc0, 0xc1, 0xc4};
  for (int x = 4; x <= 6; ++x) EXPECT_EQ(CellAt(img, 0, x, 3), falseWalls[x - 4]);
  EXPECT_EQ(CellAt(img, 0, 1, 4), 0xc5);
  const uint8_t doors[4] = {0x81, 0x82, 0x83, 0x85};  // b c d f
  for (int x = 3; x <= 6; ++x) EXPECT_EQ(CellAt(img, 0, x, 4), doors[x - 3]);
  for (int x = 0; x < 8; ++x) {
    const uint8_t expect[8] = {0x86, 0x87, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e};  // g h B C D E F G
    EXPECT_EQ(CellAt(img, 1, x, 0), expect[x]);
  }
  EXPECT_EQ(CellAt(img, 1, 0, 1), 0x8f);
  const std::vector<uint8_t> lists0(img.map.begin() + 48, img.map.begin() + 56);
  EXPECT_EQ(lists0, (std::vector<uint8_t>{9, 10, 1, 2, 3, 4, 5, 6}));

  // Object list and column index.
  EXPECT_EQ(img.objectList, (std::vector<uint16_t>{2, 1, 3, 11, 5, 6, 8, 15, 17}));
  EXPECT_EQ(img.columnIndex, (std::vector<uint16_t>{0, 0, 1, 2, 3, 3, 3, 4, 4, 4, 5, 6, 7, 8, 9, 9}));

  // Names in the index: database, position, record number, keep bit.
  const Entry clothing = EntryOf(img, 8);
  EXPECT_EQ(clothing.db, BDB_CLOTHING);
  EXPECT_EQ(clothing.position, 3);
  EXPECT_TRUE(clothing.keep);
  EXPECT_EQ(EntryOf(img, 4).position, 1);  // the script actuator
  EXPECT_EQ(EntryOf(img, 9).db, BDB_TEXT);  // the scroll's text
  EXPECT_EQ(EntryOf(img, 9).record, 1);
  EXPECT_EQ(EntryOf(img, 14).db, BDB_WEAPON);
  EXPECT_EQ(EntryOf(img, 14).record, 1);

  // Records.
  EXPECT_EQ(img.Word(BDB_DOOR, 0, 0), kNameEnd);
  EXPECT_EQ(img.Word(BDB_DOOR, 0, 1), 0x0127);
  EXPECT_EQ(img.Word(BDB_TELEPORTER, 0, 1), 0xdc42);
  EXPECT_EQ(img.Word(BDB_TELEPORTER, 0, 2), 0x0100);
  EXPECT_EQ(img.Word(BDB_TEXT, 0, 0), 4);  // the actuator follows on the square
  EXPECT_EQ(img.Word(BDB_TEXT, 0, 1), 0x0001);
  EXPECT_EQ(img.Word(BDB_TEXT, 1, 1), 0x0009);
  std::string text;
  ASSERT_TRUE(DecodeReferenceText(img, 0, text));
  EXPECT_EQ(text, "HELLO.\nWORLD {S 5}{L 31}");
  ASSERT_TRUE(DecodeReferenceText(img, 1, text));
  EXPECT_EQ(text, "READ ME");
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 0), kNameEnd);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 1), 47);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 2), 0x0443);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 3), 0x0005);
  EXPECT_EQ(img.Byte(BDB_ACTUATOR, 0, 8), 0x0d);
  EXPECT_EQ(img.Byte(BDB_ACTUATOR, 0, 9), 0);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 1, 1), 0x9606);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 1, 2), 0x4cfc);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 1, 3), 0x19e0);
  EXPECT_EQ(img.Word(BDB_MONSTER, 0, 1), 7);
  EXPECT_EQ(img.Byte(BDB_MONSTER, 0, 4), 0xb1);
  EXPECT_EQ(img.Byte(BDB_MONSTER, 0, 5), 0x34);
  EXPECT_EQ(img.Word(BDB_MONSTER, 0, 3), 100);
  EXPECT_EQ(img.Word(BDB_MONSTER, 0, 4), 200);
  EXPECT_EQ(img.Word(BDB_MONSTER, 0, 5), 300);
  EXPECT_EQ(img.Word(BDB_MONSTER, 0, 6), 0);
  EXPECT_EQ(img.Word(BDB_MONSTER, 0, 7), 0x5e46);
  EXPECT_EQ(img.Word(BDB_WEAPON, 0, 0), 10);  // the scroll follows in the group's possessions
  EXPECT_EQ(img.Word(BDB_WEAPON, 0, 1), 0xefa1);
  EXPECT_EQ(img.Word(BDB_WEAPON, 1, 0), kNameEnd);
  EXPECT_EQ(img.Word(BDB_WEAPON, 1, 1), 5);
  EXPECT_EQ(img.Word(BDB_CLOTHING, 0, 1), 0x33b9);
  EXPECT_EQ(img.Word(BDB_SCROLL, 0, 0), kNameEnd);
  EXPECT_EQ(img.Word(BDB_SCROLL, 0, 1), 9);
  EXPECT_EQ(img.Word(BDB_SCROLL, 0, 2), 0);
  EXPECT_EQ(img.Word(BDB_POTION, 0, 0), 12);
  EXPECT_EQ(img.Word(BDB_POTION, 0, 1), 0x94fa);
  EXPECT_EQ(img.Word(BDB_CHEST, 0, 1), 13);
  EXPECT_EQ(img.Word(BDB_CHEST, 0, 2), 0);
  EXPECT_EQ(img.Byte(BDB_CHEST, 0, 6), 0xab);
  EXPECT_EQ(img.Byte(BDB_CHEST, 0, 7), 0xcd);
  EXPECT_EQ(img.Word(BDB_MISC, 0, 1), 0xe3b4);
  EXPECT_EQ(img.Byte(BDB_SPARE12, 0, 0), 0x12);
  EXPECT_EQ(img.Byte(BDB_SPARE12, 0, 1), 0x34);
  EXPECT_EQ(img.Byte(BDB_SPARE13, 0, 0), 0x56);
  EXPECT_EQ(img.Word(BDB_MISSILE, 0, 0), 16);
  EXPECT_EQ(img.Word(BDB_MISSILE, 0, 1), 14);
  EXPECT_EQ(img.Byte(BDB_MISSILE, 0, 4), 200);
  EXPECT_EQ(img.Byte(BDB_MISSILE, 0, 5), 77);
  EXPECT_EQ(img.Word(BDB_MISSILE, 0, 3), 0x1234);
  EXPECT_EQ(img.Word(BDB_MISSILE, 1, 1), 0xff89);
  EXPECT_EQ(img.Word(BDB_CLOUD, 0, 1), 0x82b2);

  // The keyed store: block 0 and one block for each entry size, found by hash.
  EXPECT_EQ(img.Word(BDB_STORE, 0, 0), kNameEnd);
  EXPECT_EQ(img.Word(BDB_STORE, 0, 1), 0);
  EXPECT_EQ(img.Word(BDB_STORE, 1, 1), 3);
  EXPECT_EQ(img.Word(BDB_STORE, 2, 1), 5);
  EXPECT_EQ(FindStored(img, 0x05000000), (std::vector<uint32_t>{40}));
  EXPECT_EQ(FindStored(img, 0x03000009), (std::vector<uint32_t>{PackSourceLocation(1, 4, 2, 0)}));
  EXPECT_EQ(FindStored(img, 0x0A000001), (std::vector<uint32_t>{0x54204948, 0x45524548, 0}));
  EXPECT_TRUE(FindStored(img, 0x05000001).empty());
}

// The fixed bytes of the start of the file: the file order of the header and
// of one record, so that a byte-order slip shows even where reader and
// writer agree.
TEST(DungeonWriter, FileBytesAreBigEndian) {
  SectionWriterScope section;
  const std::vector<uint8_t> bytes = Write(Load("every_record.dungeon"));
  DungeonFileImage img = Read(bytes);
  const size_t at = img.section.size;
  const uint8_t header[12] = {0x12, 0x34, 0x00, 88, 0x02, 0x00, 0x00, 0x02, 0x04, 0x21, 0x00, 0x09};
  EXPECT_EQ(std::memcmp(bytes.data() + at, header, sizeof header), 0);
  // The door record, first of the databases: next 0xfffe, then 0x0127.
  const size_t doors = at + 44 + 2 * 16 + 16 * 2 + 9 * 2 + 2 * 4 + 4 + img.textWords.size() * 2;
  const uint8_t door[4] = {0xff, 0xfe, 0x01, 0x27};
  EXPECT_EQ(std::memcmp(bytes.data() + doors, door, 4), 0);
}

bool SameContent(const DungeonFileImage& a, const DungeonFileImage& b) {
  if (std::memcmp(a.header, b.header, sizeof a.header) != 0) return false;
  for (int db = 0; db < 16; ++db)
    if (a.records[db] != b.records[db]) return false;
  return a.descriptors == b.descriptors && a.columnIndex == b.columnIndex && a.objectList == b.objectList &&
         a.textOffsets == b.textOffsets && a.textWords == b.textWords && a.map == b.map &&
         a.section.indexDB == b.section.indexDB && a.section.indexRecord == b.section.indexRecord &&
         a.section.information == b.section.information && a.checkWord == b.checkWord;
}

TEST(DungeonWriter, CompressedAndEncipheredFormsHoldTheSameContent) {
  SectionWriterScope section;
  const DungeonSource s = Load("every_record.dungeon");
  const DungeonFileImage plain = Read(Write(s));
  struct Form {
    bool compressed, enciphered;
  };
  for (Form f : {Form{true, false}, Form{false, true}, Form{true, true}}) {
    DungeonWriteOptions o;
    o.compressed = f.compressed;
    o.enciphered = f.enciphered;
    const std::vector<uint8_t> bytes = Write(s, o);
    if (f.enciphered) {
      EXPECT_NE(std::memcmp(bytes.data(), kSectionName, 20), 0);
    }
    const DungeonFileImage img = Read(bytes);
    EXPECT_TRUE(SameContent(plain, img)) << f.compressed << f.enciphered;
    EXPECT_EQ(img.compressed, f.compressed);
    EXPECT_EQ(img.section.enciphered, f.enciphered);
    if (f.compressed) {
      EXPECT_EQ(img.identity, 0x4321);
    }
  }
}

TEST(DungeonWriter, EncipheredFileFollowsTheKeySetting) {
  SectionWriterScope section;
  const DungeonSource s = Load("every_record.dungeon");
  DungeonWriteOptions o;
  o.enciphered = true;
  const std::vector<uint8_t> standard = Write(s, o);
  ASSERT_TRUE(SetFileCipherKeyText("0011223344556677"));
  const std::vector<uint8_t> other = Write(s, o);
  Read(other);  // the reader deciphers with the same setting
  ASSERT_TRUE(SetFileCipherKeyText("5679722d68696465"));  // the default key again
  EXPECT_NE(standard, other);
  DungeonFileImage img;
  std::string error;
  EXPECT_FALSE(ReadReferenceDungeon(other, img, error));  // wrong key: no section, no dungeon
}

// The old form: no section, old references, old texts, narrow actuators and scrolls.
TEST(DungeonWriter, OldFormWritesOldReferencesAndNarrowRecords) {
  const DungeonSource s = Parse(
      "dungeon \"Old\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n...\n...\nend\n"
      "text 0 1 1 \"ONE\"\n"
      "actuator 0 1 1 pos=2 type=47 a=0x20005 b=0x10006\n"
      "scroll 0 2 1 pos=3 closed \"TWO\"\n"
      "scroll 0 2 1 \"ONE\"\n");
  DungeonWriteOptions o;
  o.form = DungeonForm::OLD;
  const DungeonFileImage img = Read(Write(s, o));
  EXPECT_FALSE(img.section.present);
  EXPECT_EQ(img.recordSize[BDB_ACTUATOR], 8);
  EXPECT_EQ(img.recordSize[BDB_SCROLL], 4);
  EXPECT_EQ(img.header[3], img.textWords.size());  // the old form counts words
  // The square (1,1): text 0 then actuator 0 at position 2.
  EXPECT_EQ(img.objectList[0], (BDB_TEXT << 10) | 0);
  EXPECT_EQ(img.Word(BDB_TEXT, 0, 0), (2 << 14) | (BDB_ACTUATOR << 10) | 0);
  // Script parameters: bits 16-17 in bits 14-15 of the stored words.
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 2), 0x8005);
  EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 3), 0x4006);
  // Scrolls: text record numbers, a closed scroll with a flag above bit 9.
  EXPECT_EQ(img.objectList[1], (3 << 14) | (BDB_SCROLL << 10) | 0);
  EXPECT_EQ(img.Word(BDB_SCROLL, 0, 1), 0x0400 | 1);
  EXPECT_EQ(img.Word(BDB_SCROLL, 1, 1), 2);
  // Texts by word offset; the same text is stored once.
  std::string t;
  ASSERT_TRUE(DecodeReferenceText(img, img.Word(BDB_TEXT, 1, 1) >> 3, t));
  EXPECT_EQ(t, "TWO");
  EXPECT_EQ(img.Word(BDB_TEXT, 2, 1), img.Word(BDB_TEXT, 0, 1));
}

// Version 'A' and the narrow records of a file with the section: each older
// layout apart, read back by the reference reader and named by describe.
TEST(DungeonWriter, VersionAAndNarrowRecordsWithTheSection) {
  SectionWriterScope section;
  const DungeonSource s = Parse(
      "dungeon \"A\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n...\n...\nend\n"
      "text 0 1 1 \"ONE\"\n"
      "actuator 0 1 1 pos=2 type=47 a=0x20005 b=0x10006\n"
      "scroll 0 2 1 pos=3 closed \"TWO\"\n"
      "scroll 0 2 1 \"TWO\"\n");
  struct Case {
    DungeonForm form;
    bool narrow, oldTexts;
    int actuatorSize, scrollSize;
    const char* described;
  };
  const Case cases[] = {
      {DungeonForm::A, false, false, 10, 4, "version A, extended features, 4-byte scrolls\n"},
      {DungeonForm::A, true, true, 8, 4,
       "version A, extended features, 8-byte actuators, 4-byte scrolls, texts in one block\n"},
      {DungeonForm::CURRENT, true, false, 8, 6, "version B, extended features, 8-byte actuators\n"},
      {DungeonForm::CURRENT, false, true, 10, 6, "version B, extended features, texts in one block\n"},
  };
  for (const Case& c : cases) {
    DungeonWriteOptions o;
    o.form = c.form;
    o.narrowActuators = c.narrow;
    o.oldTexts = c.oldTexts;
    const DungeonFileImage img = Read(Write(s, o));
    SCOPED_TRACE(c.described);
    EXPECT_EQ(img.recordSize[BDB_ACTUATOR], c.actuatorSize);
    EXPECT_EQ(img.recordSize[BDB_SCROLL], c.scrollSize);
    EXPECT_EQ(img.newTexts, !c.oldTexts);
    EXPECT_NE(DescribeReferenceDungeon(img).find("form: " + std::string(c.described)), std::string::npos)
        << DescribeReferenceDungeon(img);
    // The script parameters' bits 16-17: in byte 8, or in bits 14-15 of narrow words.
    EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 2), c.narrow ? 0x8005 : 0x0005);
    EXPECT_EQ(img.Word(BDB_ACTUATOR, 0, 3), c.narrow ? 0x4006 : 0x0006);
    if (!c.narrow) {
      EXPECT_EQ(img.Byte(BDB_ACTUATOR, 0, 8), 2 | 1 << 2);
    }
    if (c.scrollSize == 4) {
      // Text record numbers (the two scrolls' own texts), and no index entry for those texts.
      EXPECT_EQ(img.Word(BDB_SCROLL, 0, 1), 0x0400 | 1);
      EXPECT_EQ(img.Word(BDB_SCROLL, 1, 1), 2);
      for (size_t e = 1; e < img.section.indexDB.size(); ++e)
        if ((img.section.indexDB[e] & 15) == BDB_TEXT) {
          EXPECT_EQ(img.section.indexRecord[e], 0) << e;
        }
    }
    std::string t;
    const uint32_t field = img.Word(BDB_TEXT, 1, 1) >> 3;
    ASSERT_TRUE(DecodeReferenceText(img, field, t));
    EXPECT_EQ(t, "TWO");
  }
  DungeonWriteOptions both;
  both.form = DungeonForm::OLD;
  both.narrowActuators = true;
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(WriteDungeonFile(s, both, bytes, error));
  EXPECT_NE(error.find("oldest form has narrow actuators"), std::string::npos) << error;
}

TEST(DungeonWriter, RefusesWhatTheFormCannotHold) {
  struct Case {
    std::string tail;
    DungeonWriteOptions options;
    bool withSection;
    std::string message;
  };
  DungeonWriteOptions old, enciphered, compressedOld;
  old.form = DungeonForm::OLD;
  enciphered.enciphered = true;
  const std::string head = "dungeon \"R\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n...\n...\nend\n";
  const std::vector<Case> cases = {
      {"actuator 0 1 1 type=47 a=0x4000\n", old, false, "inline.dungeon:9: 8-byte actuators keep 16-bit"},
      {"actuator 0 1 1 type=1 byte8=1\n", old, false, "inline.dungeon:9: byte 8 of an actuator"},
      {"information \"X\"\n", old, false, "need the extended features section"},
      {"level-index 0 3 255\n", old, false, "level-index need the extended features section"},
      {"weapon 0 1 1 type=1 index-keep\n", old, false, "inline.dungeon:9: index-keep"},
      {"", enciphered, false, "an enciphered file needs the extended features section"},
      {"word0 0x8104\n", DungeonWriteOptions{}, true, "would make the file read as compressed"},
  };
  for (const Case& c : cases) {
    SectionWriterScope section(c.withSection ? buildertest::WriteTestSection : nullptr);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteDungeonFile(Parse(head + c.tail), c.options, bytes, error)) << c.tail;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(DungeonWriter, CompressorRoundTrips) {
  std::mt19937 random(7);
  const std::vector<size_t> sizes = {0, 1, 5, 16, 17, 1000, 65535};
  for (size_t n : sizes) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i % 7 == 0 ? random() : i % 3);
    const std::vector<uint8_t> packed = CompressDungeonData(data);
    std::vector<uint8_t> out;
    ASSERT_TRUE(UnpackDungeonData(packed.data(), packed.size(), static_cast<uint32_t>(n), out)) << n;
    EXPECT_EQ(out, data) << n;
    // A stream cut short is refused, not read past.
    if (n > 100) {
      EXPECT_FALSE(UnpackDungeonData(packed.data(), packed.size() / 2, static_cast<uint32_t>(n), out));
    }
  }
  // Codes of 3, 6 and 10 bits straddle the 16-bit words: a stream with every
  // byte value decodes exactly.
  std::vector<uint8_t> all;
  for (int k = 0; k < 3; ++k)
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  std::vector<uint8_t> out;
  const std::vector<uint8_t> packed = CompressDungeonData(all);
  ASSERT_TRUE(UnpackDungeonData(packed.data(), packed.size(), static_cast<uint32_t>(all.size()), out));
  EXPECT_EQ(out, all);
}

TEST(DungeonWriter, LargeDungeonHasAMapOver64KAndThousandsOfObjects) {
  SectionWriterScope section;
  DungeonSource s;
  std::string error;
  ASSERT_TRUE(ParseDungeonSource(GenerateLargeDungeonSource(64, 1), "large.dungeon", s, error)) << error;
  const DungeonFileImage img = Read(Write(s));
  EXPECT_EQ(img.levels(), 64);
  EXPECT_GT(img.map.size(), 65536u);
  EXPECT_EQ(img.header[1], 0);  // the section gives the size
  int objects = 0;
  for (int db = 0; db < 16; ++db) objects += img.count(db);
  EXPECT_GT(objects, 3000);
  // The 16-bit descriptor offsets wrap; the reader's 32-bit offsets do not.
  const std::vector<uint32_t> offsets = LevelMapOffsets(img);
  uint32_t expect = 0;
  bool wrapped = false;
  for (int l = 0; l < 64; ++l) {
    EXPECT_EQ(offsets[static_cast<size_t>(l)], expect);
    EXPECT_EQ(img.DescriptorWord(l, 0), expect & 0xffff);
    wrapped = wrapped || expect > 0xffff;
    expect += 32 * 32 + 8 + 15 + 8 + 10;
  }
  EXPECT_TRUE(wrapped);
  // Neither a compressed file nor the old form can hold it.
  for (DungeonForm form : {DungeonForm::CURRENT, DungeonForm::OLD}) {
    DungeonWriteOptions o;
    o.form = form;
    o.compressed = form == DungeonForm::CURRENT;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(WriteDungeonFile(s, o, bytes, error));
    EXPECT_NE(error.find(form == DungeonForm::OLD ? "old form holds at most 65535" : "compressed dungeon holds at most"),
              std::string::npos)
        << error;
  }
}

// The reference reader refuses every damaged or short file it is given.
TEST(ReferenceReader, RefusesDamageAndTruncation) {
  SectionWriterScope section;
  for (bool compressed : {false, true}) {
    DungeonWriteOptions o;
    o.compressed = compressed;
    const std::vector<uint8_t> good = Write(Load("every_record.dungeon"), o);
    // The compressed form ends with a padding word that holds no data.
    const size_t shortest = compressed ? good.size() - 2 : good.size();
    for (size_t n = 0; n < shortest; ++n) {
      const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
      DungeonFileImage img;
      std::string error;
      EXPECT_FALSE(ReadReferenceDungeon(cut, img, error)) << n;
    }
    DungeonFileImage img;
    std::string error;
    std::vector<uint8_t> bad = good;
    bad[bad.size() - 40] ^= 0x01;
    EXPECT_FALSE(ReadReferenceDungeon(bad, img, error));
  }
}

// The dungeon part alone, as it closes a saved game: read from an offset with
// the map size taken from the section read before it.
TEST(ReferenceReader, ReadsTheDungeonPartAtAnOffset) {
  DungeonFileImage written;
  std::string error;
  ASSERT_TRUE(BuildDungeonImage(Load("every_record.dungeon"), true, written, error)) << error;
  std::vector<uint8_t> bytes(100, 0xba);
  const std::vector<uint8_t> part = SerializeDungeonData(written);
  bytes.insert(bytes.end(), part.begin(), part.end());
  bytes.push_back(0);
  DungeonFileImage img;
  img.section.mapDataSize = written.section.mapDataSize;
  size_t at = 100;
  ASSERT_TRUE(ReadReferenceDungeonPart(bytes.data(), bytes.size(), at, DungeonPartForm{}, img, error)) << error;
  EXPECT_EQ(at, bytes.size() - 1);
  EXPECT_TRUE(std::equal(img.map.begin(), img.map.end(), written.map.begin(), written.map.end()));
  EXPECT_EQ(img.records[BDB_MONSTER], written.records[BDB_MONSTER]);
}

TEST(DungeonCommand, WritesTheFileAndReportsErrors) {
  const std::string out = ::testing::TempDir() + "/vyr_demo_test.dat";
  std::string source = kFixtures + "/../../../data/demo.dungeon";
  char* good[] = {const_cast<char*>("dungeon"), source.data(), const_cast<char*>(out.c_str()),
                  const_cast<char*>("--compressed")};
  EXPECT_EQ(RunDungeonCommand(4, good), 0);
  char* usage[] = {const_cast<char*>("dungeon"), source.data()};
  EXPECT_EQ(RunDungeonCommand(2, usage), 2);
  std::string missing = kFixtures + "/no-such.dungeon";
  char* bad[] = {const_cast<char*>("dungeon"), missing.data(), const_cast<char*>(out.c_str())};
  EXPECT_EQ(RunDungeonCommand(3, bad), 1);
}

}  // namespace
