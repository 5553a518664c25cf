// The readable dungeon source: one text file per dungeon, parsed into the
// model below. The format is described in data/README.md; in short:
//
//   # a comment (outside map blocks)
//   dungeon "Name"
//   start X Y FACING                     (the party starts on level 0)
//   level N size WxH [depth=D] [offset=X,Y] ...
//   map
//   ####.....
//   end
//   door L X Y [door-type=1] [upwards] ...
//   weapon L X Y [pos=P] type=T ...      (or in=LABEL, or loose)
//   store KEY WORD...
//   level-index L SLOT N                 (N 0-255; 255 custom decorations)
//
// Every error names the file and the line and says what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace builder {

struct SourceLevel {
  int line = 0;
  int mapLine = 0;  // the line of its "map"; row y is on the line mapLine + 1 + y
  int width = 0;
  int height = 0;
  int depth = 0;
  int offsetX = 0;
  int offsetY = 0;
  int doorType0 = 0;
  int doorType1 = 0;
  int experience = 0;
  int floorSet = 0;  // descriptor byte 14 bits 0-3
  int wallSet = 0;   // descriptor byte 14 bits 4-7
  uint8_t descriptorSpare[4] = {0, 0, 0, 0};  // descriptor bytes 2-5, kept as they are
  std::vector<uint8_t> monsterTypes;
  std::vector<uint8_t> lists[3];  // graphic lists 1 to 3
  std::vector<uint8_t> cells;     // column after column: cells[x * height + y]
  bool mapRead = false;
};

enum class Placement : uint8_t {
  CELL,       // on a square of a level
  CONTAINER,  // in a chest's contents or a monster group's possessions
  LOOSE,      // in no chain (a scroll's text, a flying object, a script's text)
};

// One record the source places. `record` holds the record in memory order
// (little-endian words); the writer fills the chain words in.
struct SourceObject {
  int line = 0;
  int db = 0;
  Placement placement = Placement::CELL;
  int level = 0;
  int x = 0;
  int y = 0;
  int position = 0;
  bool indexKeep = false;   // the object index's keep bit
  std::string label;        // id=LABEL
  std::string container;    // in=LABEL
  std::string text;         // texts and scrolls: the text as written (decoded)
  std::string flyingObject; // missiles: object=LABEL
  uint8_t record[16] = {};
};

// A slot of a level's script index: the actuators of the level whose slot
// (word 1 bits 7-11) it is run that script; 255 makes the level's type-47
// actuators of that slot show custom wall and floor decorations.
struct SourceLevelIndexEntry {
  int line = 0;
  int level = 0;
  int slot = 0;
  int dsa = 0;
};

struct SourceStoreEntry {
  int line = 0;
  uint32_t key = 0;
  std::vector<uint32_t> words;
};

// The game block of a source that the saved-game writer turns into a saved
// game: where the party stands, its champions and what they carry, the
// object in hand and the timers that name objects.
struct SourceChampion {
  int line = 0;
  std::string name;
  int health = 100;                                      // 0 for a dead champion; the maximum is 100
  std::vector<std::pair<int, std::string>> possessions;  // slot 0-29, label of a loose item
};

struct SourceTimer {
  int line = 0;
  int type = 0;  // the timer type code
  int level = 0, x = 0, y = 0;
  uint32_t time = 0;
  int direction = 0, step = 0;  // missiles only
  std::string object;           // the label of the object it names
};

struct SourceGame {
  bool present = false;
  int line = 0;
  bool partyGiven = false;
  int partyLine = 0;
  int level = 0, x = 0, y = 0, facing = 0;
  uint32_t time = 0;
  uint32_t random = 1;
  std::vector<SourceChampion> champions;
  std::string hand;  // the label of the object in hand, empty for none
  int handLine = 0;
  std::vector<SourceTimer> timers;
};

struct DungeonSource {
  std::string fileName;
  std::string name;
  int startX = 0;
  int startY = 0;
  int startFacing = 0;
  bool startGiven = false;
  uint16_t word0 = 0;
  uint8_t headerByte5 = 0;
  uint16_t identity = 0;
  // Extended features choices (written only with the section).
  std::string information;
  bool recording = false;
  bool forceQKRules = false;
  bool qkRules = false;
  bool hiddenGroups = false;
  bool extendedGroups = false;
  bool actuatorRepair = false;  // leave the load-time repair of type-127 actuators to run
  uint32_t spellFilter = 0;
  int32_t overlay = 0;                   // overlay ID: ID + 1 (0 none)
  int32_t overlayParameters[4] = {0, 0, 0, 0};
  std::vector<SourceLevel> levels;
  std::vector<SourceObject> objects;
  std::vector<SourceStoreEntry> store;
  std::vector<SourceLevelIndexEntry> levelIndex;  // in source order, one line a slot
  SourceGame game;
  // "FILE:LINE: warning: ..." for what builds but is likely a mistake.
  std::vector<std::string> warnings;
};

// Parses the text of a source. On failure returns false with
// "FILE:LINE: what is wrong" in error.
bool ParseDungeonSource(const std::string& text, const std::string& fileName, DungeonSource& out,
                        std::string& error);
bool LoadDungeonSource(const std::string& path, DungeonSource& out, std::string& error);

// Text encoding of the dungeon's packed texts: the codes of one text (without
// its end code), or false with a description of the first character that
// cannot be stored. Capitals, space, '.', '\n' (a line break) and the escapes
// {S n} and {L n} (n 0-31) are stored; small letters become capitals.
bool EncodeDungeonText(const std::string& text, std::vector<uint8_t>& codes, std::string& error);

// The 18-bit packed location of the scripting machine.
uint32_t PackSourceLocation(int level, int x, int y, int position);

}  // namespace builder
