/*
 * Drives the parser that turns dungeon text into the builder's model, with fixture files and with
 * small texts built in the tests. Good input is compared with the model's fields, cells and store
 * records. For bad input, tables of cases check that the error text starts with the file name and
 * line and holds the expected words. Where a table puts its cases behind a shared head, the
 * expected line numbers count that head, so a line added to it moves them all. Each parse gets a
 * fresh model, so no case sees what another left behind.
 */
#include "builder/dungeon_source.h"

#include <gtest/gtest.h>

#include "builder/dungeon_format.h"

#include <string>
#include <vector>

namespace {

using builder::DungeonSource;
using builder::ParseDungeonSource;

// The macro must expand to the fixtures folder as a string; the paths below add their own slash.
const std::string kFixtures = VYR_BUILDER_FIXTURES;

// Reads 16-bit word w of an object's record, low byte first: word 1 is bytes 2 and 3, so 0x27
// followed by 0x01 reads as 0x0127. The caller must keep w inside the record.
uint16_t Word(const builder::SourceObject& o, int w) {
  return static_cast<uint16_t>(o.record[2 * w] | (o.record[2 * w + 1] << 8));
}

TEST(DungeonSource, FixtureParsesIntoTheModel) {
  DungeonSource s;
  std::string error;
  ASSERT_TRUE(builder::LoadDungeonSource(kFixtures + "/every_record.dungeon", s, error)) << error;
  EXPECT_EQ(s.name, "Every record");
  EXPECT_EQ(s.startX, 1);
  EXPECT_EQ(s.startY, 1);
  EXPECT_EQ(s.startFacing, 1);
  EXPECT_EQ(s.word0, 0x1234);
  EXPECT_EQ(s.identity, 0x4321);
  EXPECT_TRUE(s.recording);
  EXPECT_TRUE(s.hiddenGroups);
  EXPECT_FALSE(s.qkRules);
  // An ASSERT ends the test at once, so the references to levels 0 and 1 below are reached only
  // when both exist.
  ASSERT_EQ(s.levels.size(), 2u);
  const builder::SourceLevel& l0 = s.levels[0];
  EXPECT_EQ(l0.width, 8);
  EXPECT_EQ(l0.height, 6);
  EXPECT_EQ(l0.doorType0, 3);
  EXPECT_EQ(l0.doorType1, 5);
  EXPECT_EQ(l0.monsterTypes, (std::vector<uint8_t>{9, 10}));
  EXPECT_EQ(l0.lists[2], (std::vector<uint8_t>{5, 6}));
  // Cells are stored column after column; a cell line sets the state bits.
  EXPECT_EQ(l0.cells[1 * 6 + 1], 0x22);  // open, bits 2
  EXPECT_EQ(l0.cells[2 * 6 + 1], 0x48);  // open pit
  EXPECT_EQ(l0.cells[6 * 6 + 1], 0x64);  // stairs up
  EXPECT_EQ(l0.cells[3 * 6 + 2], 0x8c);  // north-south door, closed
  EXPECT_EQ(s.levels[1].offsetX, 3);
  EXPECT_EQ(s.levels[1].cells[0], 0x86);  // 'g': east-west door, state 6
  EXPECT_EQ(s.levels[1].cells[1], 0x8f);  // 'H': north-south door, state 7
  // The indexes below are positions in this list, so an object added to or taken from the fixture
  // can shift them as well as change the count.
  ASSERT_EQ(s.objects.size(), 18u);
  EXPECT_EQ(s.objects[0].db, builder::BDB_DOOR);
  EXPECT_EQ(Word(s.objects[0], 1), 0x0127);
  EXPECT_EQ(s.objects[2].text, "HELLO.\nWORLD {S 5}{L 31}");
  EXPECT_EQ(s.objects[2].position, 0);  // side=north
  EXPECT_EQ(s.objects[6].placement, builder::Placement::CONTAINER);
  EXPECT_EQ(s.objects[6].container, "trio");
  EXPECT_EQ(s.objects[12].placement, builder::Placement::LOOSE);
  ASSERT_EQ(s.store.size(), 3u);
  EXPECT_EQ(s.store[1].words, (std::vector<uint32_t>{builder::PackSourceLocation(1, 4, 2, 0)}));
  // "HI THERE" and its zero in (8 + 4) / 4 words, little-endian bytes.
  EXPECT_EQ(s.store[2].words, (std::vector<uint32_t>{0x54204948, 0x45524548, 0}));
}

// The demo dungeon lies outside the fixtures, three folders up and then in data. The level count
// is fixed here, so a level added to the demo needs a new number.
TEST(DungeonSource, DemoDungeonParses) {
  DungeonSource s;
  std::string error;
  EXPECT_TRUE(builder::LoadDungeonSource(kFixtures + "/../../../data/demo.dungeon", s, error)) << error;
  EXPECT_EQ(s.levels.size(), 9u);  // with the views level, the missiles corridor, the lair, the yard and its landing, the final level
}

TEST(DungeonSource, TextEncoding) {
  std::vector<uint8_t> codes;
  std::string error;
  ASSERT_TRUE(builder::EncodeDungeonText("Az .\n{S 3}{L 31}", codes, error));
  // Letters become 0 to 25 whatever their case, so A is 0 and z is 25; space, full stop and line
  // break follow as 26, 27 and 28. The braced forms take two codes, a lead and its number: {S 3}
  // gives 29, 3 and {L 31} gives 30, 31.
  EXPECT_EQ(codes, (std::vector<uint8_t>{0, 25, 26, 27, 28, 29, 3, 30, 31}));
  EXPECT_FALSE(builder::EncodeDungeonText("ONE!", codes, error));
  EXPECT_NE(error.find("'!'"), std::string::npos);
  // 31 is accepted above, so 32 is the first number too large for a braced code; the next case has
  // a letter that no braced code uses.
  EXPECT_FALSE(builder::EncodeDungeonText("{S 32}", codes, error));
  EXPECT_FALSE(builder::EncodeDungeonText("{X 1}", codes, error));
}

// Every kind of error names the file and the line and says what is wrong.
TEST(DungeonSource, ErrorsNameTheFileAndLine) {
  // Sound on its own, so that the fault in the tail is the one reported. It offers a door square
  // at 1,1, a teleporter square at 2,1 and open squares at 1,0 and 2,0, which the cases use as
  // right or wrong places for their objects.
  const std::string head =
      "dungeon \"E\"\n"          // 1
      "start 1 1 north\n"        // 2
      "level 0 size 4x3\n"       // 3
      "map\n"                    // 4
      "#..#\n"                   // 5
      "#-T#\n"                   // 6
      "####\n"                   // 7
      "end\n";                   // 8
  struct Case {
    std::string tail;  // from line 9 on
    int line;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"frobnicate 1\n", 9, "unknown keyword 'frobnicate'"},
      {"weapon 0 9 1 type=1\n", 9, "outside level 0"},
      {"weapon 1 1 1 type=1\n", 9, "there is no level 1"},
      {"weapon 0 1 1 type=200\n", 9, "type: 200 is outside 0 to 45"},
      {"weapon 0 1 1\n", 9, "give its type"},
      {"weapon 0 1 1 type=1 sparkly\n", 9, "unknown word 'sparkly' for a weapon"},
      {"weapon 0 1 1 type=1 colour=3\n", 9, "unknown setting 'colour' for a weapon"},
      {"weapon 0 1 1 type=x1\n", 9, "'x1' is not a number"},
      {"door 0 1 0\n", 9, "is not a door square"},
      {"teleporter 0 2 1 to=0,3,3\n", 9, "outside level 0"},
      {"teleporter 0 2 1 to=4,1,1\n", 9, "no target level 4"},
      {"teleporter 0 1 0 to=0,1,1\n", 9, "not a teleporter square"},
      {"\n\nweapon in=nobody type=1\n", 11, "in=nobody: no object has that label"},
      {"weapon 0 1 0 type=1 id=a\npotion 0 1 0 type=1 id=a\n", 10, "label 'a' is already used on line 9"},
      {"weapon 0 1 0 type=1 id=a\npotion in=a type=1\n", 10, "a weapon holds nothing"},
      {"text 0 1 0 \"NO DIGITS 4\"\n", 9, "character '4' cannot be stored"},
      {"text 0 1 0 \"OPEN\n", 9, "quoted text is not closed"},
      {"monster 0 1 0 type=1 count=2 hp=5\n", 9, "hit points of each of the 2 members"},
      {"monster in=x type=1\n", 9, "cannot be put in a container"},
      {"store 5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n", 9,
       "at most 29 words"},
      {"level 2 size 4x4\n", 9, "out of order"},
      {"level 1 size 4x40\n", 9, "height: 40 is outside 1 to 32"},
      {"level 1 size 3x2\nmap\n...\nend\n", 12, "has 1 map rows, it is 2 high"},
      {"level 1 size 3x2\nmap\n...\n..\n", 12, "has 2 cells, the level is 3 wide"},
      {"level 1 size 3x2\nmap\n.Z.\n", 11, "unknown map character 'Z'"},
      {"level 1 size 3x1\nmap\n...\n", 10, "has no 'end'"},
      {"level 1 size 3x1\n", 9, "level 1 has no map"},
      {"end\n", 9, "'end' without a 'map'"},
      {"missile 0 1 0 object=w\nweapon 0 1 0 type=1 id=w\n", 9, "must be 'loose'"},
      {"actuator 0 1 0 type=47 a=0x40000\n", 9, "outside 0 to 262143"},
      {"option speedy\n", 9, "unknown option 'speedy'"},
      {"potion 0 1 0 type=21\n", 9, "type: 21 is outside 0 to 20"},
      {"chest 0 1 0 type=1\n", 9, "type: 1 is outside 0 to 0"},
      {"actuator 0 1 0 type=1 target=5,1\n", 9, "target 5,1 is outside level 0"},
      {"level-index 1 5 255\n", 9, "level 1 is not defined above"},
      {"level-index 0 32 255\n", 9, "slot: 32 is outside 0 to 31"},
      {"level-index 0 5 256\n", 9, "script: 256 is outside 0 to 255"},
      {"level-index 0 5\n", 9, "give the level, the slot"},
      {"level-index 0 5 255\nlevel-index 0 5 3\n", 10, "given already on line 9"},
      {"skin 0 4 1 1\n", 9, "outside level 0"},
      {"skin 0 1 1 256\n", 9, "skin: 256 is outside 0 to 255"},
      {"skin 0 1 1\n", 9, "skin: give L X Y SKIN"},
      {"level-skin 64 1\n", 9, "level: 64 is outside 0 to 63"},
      {"overlay 2 1 40\n", 9, "overlay: give ID P1 P2 P3 P4"},
  };
  for (const Case& c : cases) {
    DungeonSource s;
    std::string error;
    EXPECT_FALSE(ParseDungeonSource(head + c.tail, "test.dungeon", s, error)) << c.tail;
    // rfind with position 0 can match only at the start, so this is a prefix test: the first error
    // must be the expected one. The message itself is then looked for anywhere in the text,
    // without the rest of its wording.
    EXPECT_EQ(error.rfind("test.dungeon:" + std::to_string(c.line) + ": ", 0), 0u) << c.tail << " -> " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.tail << " -> " << error;
  }
}

// Skins become the game's keyed-store blocks: two columns a record, byte
// y * 2 + (x & 1), cut after the last skin; the levels' defaults in one record.
TEST(DungeonSource, SkinsBecomeStoreRecords) {
  // The last skin line gives 0 to square 1,1, which is the same as no skin, so it must not bring a
  // record into being. The level-skin line names level 1 though only level 0 exists, and it is
  // still accepted.
  const std::string text =
      "dungeon \"S\"\nstart 1 1 north\nlevel 0 size 4x3\nmap\n#..#\n#..#\n####\nend\n"
      "skin 0 3 2 5\nskin 0 2 0 7\nskin 0 1 1 0\nlevel-skin 1 3\n";
  DungeonSource s;
  std::string error;
  ASSERT_TRUE(ParseDungeonSource(text, "s.dungeon", s, error)) << error;
  ASSERT_EQ(s.store.size(), 2u);  // the block of columns 0 and 1 holds only zeros
  // With level 0, the low part of the key is the pair of columns: x 2 and 3 both give x / 2 = 1.
  EXPECT_EQ(s.store[0].key, 0x04000001u);
  // Square 2,0 goes to byte 0 * 2 + 0 = 0 with skin 7, and square 3,2 to byte 2 * 2 + 1 = 5 with
  // skin 5. Byte 5 is the second byte of the second word, hence the shift by 8.
  EXPECT_EQ(s.store[0].words, (std::vector<uint32_t>{7u, 5u << 8}));  // bytes 0 and 5
  EXPECT_EQ(s.store[1].key, 0x04800000u);
  // Here the level number is the byte's place: level 1 has byte 1, so its skin 3 is shifted by 8.
  EXPECT_EQ(s.store[1].words, (std::vector<uint32_t>{3u << 8}));
}

// The game block: the party's square, what the champions carry and what the
// timers name are checked against the dungeon and its labels.
TEST(DungeonSource, GameBlockErrors) {
  // The labels give one object of each sort the cases need: s is loose and may be carried, f lies
  // on a square, c is a cloud and t is a text. Only the game block is left open, for each tail to
  // fill and close.
  const std::string head =
      "dungeon \"G\"\nstart 1 1 north\nlevel 0 size 4x3\nmap\n#..#\n#..#\n####\nend\n"  // lines 1-8
      "weapon loose type=1 id=s\n"                                                  // 9
      "weapon 0 1 1 type=2 id=f\n"                                                  // 10
      "cloud 0 2 1 type=1 id=c\n"                                                   // 11
      "text loose \"T\" id=t\n"                                                     // 12
      "game\n";                                                                     // 13
  struct Case {
    std::string tail;  // from line 14 on
    int line;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"end\n", 13, "no 'party L X Y FACING' line"},
      {"party 0 1 1 north\n", 13, "the game block has no 'end'"},
      {"party 0 4 1 north\nend\n", 14, "party: the square is outside the dungeon"},
      {"party 1 1 1 north\nend\n", 14, "party: the square is outside the dungeon"},
      {"party 0 1 1 north\nparty 0 1 1 north\n", 15, "placed twice"},
      {"party 0 1 1 north\nchampion \"A\" head=f\nend\n", 15, "f must be 'loose'"},
      {"party 0 1 1 north\nchampion \"A\" 0=t\nend\n", 15, "t is a text, which cannot be carried"},
      {"party 0 1 1 north\nchampion \"A\" 30=s\nend\n", 15, "outside 0 to 29"},
      {"party 0 1 1 north\nchampion \"A\" 0=s 0=s\nend\n", 15, "slot 0 is filled twice"},
      {"party 0 1 1 north\nchampion \"A\" health=101\nend\n", 15, "outside 0 to 100"},
      {"party 0 1 1 north\nchampion \"A\" 0=s\nhand s\nend\n", 16, "s is carried already on line 15"},
      {"party 0 1 1 north\nchampion \"LONGNAME\"\n", 15, "a name of 1 to 7 characters"},
      {"party 0 1 1 north\nchampion \"A\" mana=901\nend\n", 15, "champion mana"},
      {"party 0 1 1 north\nchampion \"A\" wisdom=-1\nend\n", 15, "champion wisdom"},
      {"party 0 1 1 north\nchampion A\n", 15, "give the name in quotes"},
      {"party 0 1 1 north\nchampion \"A\"\nchampion \"B\"\nchampion \"C\"\nchampion \"D\"\nchampion \"E\"\n", 19,
       "at most four champions"},
      {"party 0 1 1 north\nhand nobody\nend\n", 15, "no object has the label nobody"},
      {"party 0 1 1 north\ntimer missile 0 2 1 object=c\nend\n", 15, "c is a cloud; this timer names a missile"},
      {"party 0 1 1 north\ntimer cloud 0 1 3 object=c\nend\n", 15, "timer: the square is outside the dungeon"},
      {"party 0 1 1 north\ntimer cloud 0 2 1 direction=1 object=c\n", 15, "unknown setting 'direction'"},
      {"party 0 1 1 north\ntimer cloud 0 2 1\n", 15, "object=LABEL names what it acts on"},
      {"party 0 1 1 north\ntimer sandstorm 0 2 1 object=c\n", 15, "'sandstorm' is not a timer kind"},
      {"party 0 1 1 north\nlevel 1 size 2x2\n", 15, "unknown line 'level' in the game block"},
      {"party 0 1 1 north\nend\ngame\n", 16, "has a game block already"},
  };
  for (const Case& c : cases) {
    DungeonSource s;
    std::string error;
    EXPECT_FALSE(ParseDungeonSource(head + c.tail, "g.dungeon", s, error)) << c.tail;
    // Several tails lack an 'end' as well as having a faulty line. The prefix test demands that
    // the faulty line comes first in the error text.
    EXPECT_EQ(error.rfind("g.dungeon:" + std::to_string(c.line) + ": ", 0), 0u) << c.tail << " -> " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.tail << " -> " << error;
  }
}

TEST(DungeonSource, HeaderErrors) {
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const std::string level = "level 0 size 2x2\nmap\n..\n..\nend\n";
  const std::vector<Case> cases = {
      {"start 1 1 north\n" + level, 1, "no 'dungeon \"Name\"' line"},
      {"dungeon \"A\"\n" + level, 1, "no 'start X Y FACING' line"},
      {"dungeon \"A\"\nstart 5 1 north\n" + level, 2, "outside level 0"},
      {"dungeon \"A\"\nstart 2 1 1 north\n" + level, 2, "always starts on level 0"},
      {"dungeon \"A\"\nstart 1 1 up\n" + level, 2, "not a facing"},
      {"dungeon \"A\"\nstart 1 1 north\n", 2, "has no level"},
      {"dungeon \"A\"\ndungeon \"B\"\n", 2, "named twice"},
  };
  for (const Case& c : cases) {
    DungeonSource s;
    std::string error;
    EXPECT_FALSE(ParseDungeonSource(c.text, "h.dungeon", s, error)) << c.text;
    EXPECT_EQ(error.rfind("h.dungeon:" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Splits a text at its line breaks. An empty text gives no lines, but a break at the very end
// gives one more, empty line; the exact counts in the tests below therefore also require that the
// error text does not end in a break.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size() && !text.empty()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// One file with faults on several lines gets one message for each, in file
// order, and the lines after a bad map row or a bad level line still count.
TEST(DungeonSource, EveryErrorOfAFileIsReported) {
  const std::string text =
      "dungeon \"Many\"\n"            // 1
      "start 1 1 north\n"             // 2
      "level 0 size 5x3 depht=1\n"    // 3 a misspelt setting: the level is kept
      "map\n"                         // 4
      "#.Z.#\n"                       // 5 an unknown character
      "#..\n"                         // 6 a short row
      "#####\n"                       // 7
      "end\n"                         // 8
      "weapon 0 1 1 typ=1\n"          // 9
      "level 7 size 2x2\n"            // 10 out of order: its map is skipped
      "map\n"                         // 11
      "QQ\n"                          // 12
      "QQ\n"                          // 13
      "end\n"                         // 14
      "potion 0 3 1 type=2\n"         // 15 fine: the map of level 0 was still read
      "door 0 1 1\n";                 // 16 not a door square
  DungeonSource s;
  std::string error;
  ASSERT_FALSE(ParseDungeonSource(text, "m.dungeon", s, error));
  const std::vector<std::string> lines = Lines(error);
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "unknown setting 'depht' (did you mean 'depth'?)"},
      {5, "level 0, row 0: unknown map character 'Z' at x 2"},
      {6, "level 0, row 1: the row has 3 cells, the level is 5 wide"},
      {9, "unknown setting 'typ' for a weapon (did you mean 'type'?)"},
      {10, "out of order"},
      {16, "is not a door square"},
  };
  // The exact count shows that one fault does not breed others. The weapon with 'typ' gets no
  // second message about its missing type, and the map of the refused level 7 adds none.
  ASSERT_EQ(lines.size(), expected.size()) << error;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("m.dungeon:" + std::to_string(expected[i].first) + ": ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(expected[i].second), std::string::npos) << lines[i];
  }
  EXPECT_NE(lines[1].find("(map characters: # . O o Q q < > a-h A-H - | T t V X x Y y)"), std::string::npos);
}

TEST(DungeonSource, ReportingStopsAtTwentyErrors) {
  std::string text = "dungeon \"Lots\"\n";
  for (int i = 0; i < 30; ++i) text += "frobnicate\n";
  DungeonSource s;
  std::string error;
  ASSERT_FALSE(ParseDungeonSource(text, "l.dungeon", s, error));
  const std::vector<std::string> lines = Lines(error);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[19].rfind("l.dungeon:21: unknown keyword", 0), 0u);
  EXPECT_EQ(lines[20], "l.dungeon: more errors follow; only the first 20 are shown");
}

TEST(DungeonSource, AMisspeltNameGetsTheNearestValidOne) {
  const std::string head = "dungeon \"N\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n.-.\n...\nend\n";
  struct Case {
    std::string line;
    std::string message;
  };
  // Suggestions cover keywords, options, settings and plain words. Keywords keep their case, so
  // 'Potion' is unknown although 'potion' is near. The last two cases have a known name used in
  // the wrong form: 'lit' is a plain word and refuses a value, while 'type' cannot stand without
  // one.
  const std::vector<Case> cases = {
      {"weapn 0 1 1 type=1", "unknown keyword 'weapn' (did you mean 'weapon'?)"},
      {"Potion 0 1 1 type=1", "(did you mean 'potion'?)"},
      {"option hiden-groups", "unknown option 'hiden-groups' (did you mean 'hidden-groups'?)"},
      {"weapon 0 1 1 type=1 chargs=3", "unknown setting 'chargs' for a weapon (did you mean 'charges'?)"},
      {"weapon 0 1 1 type=1 poisened", "unknown word 'poisened' for a weapon (did you mean 'poisoned'?)"},
      {"door 0 1 1 bsh", "unknown word 'bsh' for a door (did you mean 'bash'?)"},
      // Nothing near: the names the kind takes are listed.
      {"potion 0 1 1 type=1 sparkle=2", "(a potion takes type=, power=, pos=, side=, id=, important, index-keep)"},
      {"weapon 0 1 1 type=1 lit=1", "'lit' takes no value"},
      {"weapon 0 1 1 type", "'type' needs a value, as in type=..."},
  };
  for (const Case& c : cases) {
    DungeonSource s;
    std::string error;
    EXPECT_FALSE(ParseDungeonSource(head + c.line + "\n", "n.dungeon", s, error)) << c.line;
    EXPECT_EQ(error.rfind("n.dungeon:9: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " -> " << error;
  }
}

// What builds but is likely a mistake is written with a warning.
TEST(DungeonSource, WarningsForLikelyMistakes) {
  struct Case {
    std::string what;
    std::string text;
    std::string warning;  // empty: none
  };
  const std::string head = "dungeon \"W\"\nstart 1 1 north\n";
  const std::vector<Case> cases = {
      {"a door square without its door",
       head + "level 0 size 3x3\nmap\n...\n.|.\n...\nend\n",
       "w.dungeon:6: warning: level 0, row 1: the door square at 1,1 has no 'door 0 1 1' line"},
      {"stairs down on the last level",
       head + "level 0 size 3x3\nmap\n...\n..>\n...\nend\n",
       "w.dungeon:6: warning: level 0, row 1: the stairs down at 2,1 lead to no level (no level has depth 1)"},
      {"stairs up on the top level",
       head + "level 0 size 3x3\nmap\n<..\n...\n...\nend\n",
       "w.dungeon:5: warning: level 0, row 0: the stairs up at 0,0 lead to no level (no level lies above depth 0)"},
      {"a teleporter into stone",
       head + "level 0 size 3x3\nmap\n#..\n.T.\n...\nend\nteleporter 0 1 1 to=0,0,0\n",
       "w.dungeon:9: warning: teleporter: its target 0,0 on level 0 is solid stone"},
      {"a text never placed",
       head + "level 0 size 3x3\nmap\n...\n...\n...\nend\ntext loose \"HELLO\"\n",
       "w.dungeon:9: warning: this text is never placed"},
      {"stairs with a level beyond them and a door with its record",
       head + "level 0 size 3x3\nmap\n...\n.->\n...\nend\ndoor 0 1 1\nlevel 1 size 3x3 depth=1\nmap\n...\n..<\n...\nend\n",
       ""},
  };
  for (const Case& c : cases) {
    DungeonSource s;
    std::string error;
    // A warning does not fail the parse: the result is still true, and the warnings are left in
    // the model.
    ASSERT_TRUE(ParseDungeonSource(c.text, "w.dungeon", s, error)) << c.what << ": " << error;
    if (c.warning.empty()) {
      // The streamed part is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(s.warnings.empty()) << c.what << ": " << s.warnings.front();
      continue;
    }
    // Exactly one, so a case may not bring in a second warning by accident; the ASSERT also keeps
    // index 0 below from being read on an empty list.
    ASSERT_EQ(s.warnings.size(), 1u) << c.what;
    EXPECT_EQ(s.warnings[0].rfind(c.warning, 0), 0u) << c.what << ": " << s.warnings[0];
  }
  DungeonSource demo;
  std::string error;
  ASSERT_TRUE(builder::LoadDungeonSource(kFixtures + "/../../../data/demo.dungeon", demo, error)) << error;
  // Holds the demo to a stricter rule than parsing: a door square without its door or stairs that
  // lead nowhere would fail here, with the first warning shown.
  EXPECT_TRUE(demo.warnings.empty()) << demo.warnings.front();
}

}  // namespace
