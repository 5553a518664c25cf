// The data builder's graphics file read by the engine's own reader: the two
// are written apart, so each checks the other.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "builder/demo_layout.h"
#include "builder/demo_tables.h"
#include "common/inventory_layout.h"
#include "common/table_images.h"
#include "display/expand.h"
#include "display/game_tables.h"
#include "display/planar.h"
#include "dungeon/smart_discard.h"
#include "frame/config.h"
#include "dungeon/discard_service.h"
#include "display_fixture.h"
#include "frame/config.h"
#include "frame/input.h"
#include "game/command_queue.h"
#include "game/party_moves.h"
#include "support/temp_dir.h"

namespace {

// Builds the demo graphics.dat with the builder, loads it with the engine's own routines into the
// shared tables in d, and compares the two sides field by field. Each test follows the same order:
// write the file, set up the memory pool, load the graphics index, then the tables, names or font
// it needs. Later tests use the loaded tables further: they feed the built-in discard lines, look
// up click zones by screen position, and pass keys through the mapping table and the command queue
// to a command code. Load failures are reported with the text of the last message box.
class GraphicsCrossCheck : public vyrtest::DisplayTest {
 protected:
  vyrtest::TempDir dir;

  // The builder fills a byte vector in memory and only a complete build reaches the disk: if it
  // fails, the assertion returns before dir.Write and prints the builder's error.
  void Write(const builder::ContainerOptions& options) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(builder::BuildDemoGraphicsFile(options, file, error)) << error;
    dir.Write("graphics.dat", std::string(file.begin(), file.end()));
  }
};

// Joins two bytes with the high one first and makes the result signed: FF FF gives -1, 01 02 gives
// 258. Both at and at + 1 must lie inside the vector, as there is no range check.
int16_t BigEndianWord(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(bytes[at] << 8 | bytes[at + 1]);
}

TEST_F(GraphicsCrossCheck, EveryFormLoadsAndEveryPictureExpandsToItsSize) {
  struct Form {
    bool littleEndian, pack;
  };
  // Each option is tried by itself against the plain big-endian form; little-endian and packed
  // together is not among the forms.
  for (const Form form : {Form{false, false}, Form{true, false}, Form{false, true}}) {
    SCOPED_TRACE(std::string(form.littleEndian ? "little-endian" : "big-endian") +
                 (form.pack ? ", packed" : ""));
    // The engine's graphics and pool are global, so what the previous form loaded is dropped
    // before a new file is written and a new pool set up. The recorded boxes are cleared too, or
    // the empty LastBox expected below could fail on a message from an earlier form.
    ReleaseAllGraphics();
    FreeMemoryPool();
    vyrtest::Headless().boxes.clear();
    builder::ContainerOptions options;
    options.littleEndian = form.littleEndian;
    options.pack = form.pack;
    Write(options);
    InitMemoryPool(0);
    ASSERT_TRUE(LoadGraphicsIndex()) << LastBox();
    ASSERT_TRUE(LoadGameTables()) << LastBox();
    ASSERT_TRUE(LoadObjectNames()) << LastBox();
    ASSERT_TRUE(LoadFont()) << LastBox();
    EXPECT_EQ(LastBox(), "");

    // One buffer serves every picture; its size goes to LoadGraphic as the limit. The expanded
    // bitmap is sized anew for each item.
    std::vector<uint8_t> raw(70000), bitmap;
    for (int item = 0; item < builder::kDemoItemCount; ++item) {
      if (builder::KindOfItem(item) != builder::ItemKind::kPicture) continue;
      const int32_t n = LoadGraphic(static_cast<uint16_t>(item | 0x8000), raw.data(), 0, 0,
                                    static_cast<int32_t>(raw.size()));
      // The first four bytes are the width and height words, so a picture with any data is longer
      // than that. These words are read high byte first in all three forms, the little-endian one
      // included.
      ASSERT_GT(n, 4) << "item " << item;
      const builder::PictureShape shape = builder::ShapeOfItem(item);
      EXPECT_EQ(raw[0] << 8 | raw[1], shape.width) << "item " << item;
      EXPECT_EQ(raw[2] << 8 | raw[3], shape.height) << "item " << item;
      // The size is worked out from the loaded bytes alone and must agree with the builder's idea
      // of the shape: whole rows of BytesPerRow(width) bytes, times the height.
      const int64_t size = ExpandedPictureBytes(raw.data(), static_cast<size_t>(n));
      ASSERT_EQ(size, int64_t{builder::BytesPerRow(shape.width)} * shape.height) << "item " << item;
      // The bitmap has exactly the computed size and that size is also the limit given to
      // ExpandGraphic, so a picture that needs more room than its header promises cannot pass as
      // EXPAND_OK.
      bitmap.assign(static_cast<size_t>(size), 0);
      EXPECT_EQ(ExpandGraphic(raw.data(), static_cast<size_t>(n), bitmap.data(), 0, 0,
                              static_cast<int32_t>(size)),
                EXPAND_OK)
          << "item " << item;
    }
  }
}

// The fields the engine reads from the tables, as the builder meant them.
TEST_F(GraphicsCrossCheck, TableFieldsRoundTrip) {
  Write(builder::ContainerOptions());
  InitMemoryPool(0);
  ASSERT_TRUE(LoadGraphicsIndex() && LoadGameTables() && LoadObjectNames()) << LastBox();
  // The expected values come from the builder's item bytes, built again here, and not from the
  // file, so an error in the container or in the engine's reading shows as a difference.
  const std::vector<uint8_t> t559 = builder::BuildItem559();
  for (int i = 0; i < 180; ++i) {
    const ObjectInfo& info = d.tablesItem559.objectInfo[i];
    // An entry takes 6 bytes: the type word at 0, the graphic at 2, the action set at 3 and the
    // slots word at 4. Entry 2 thus starts 12 bytes into the table.
    const size_t at = kItem559ObjectInfo + 6 * static_cast<size_t>(i);
    EXPECT_EQ(info.type, BigEndianWord(t559, at)) << "object info " << i;
    EXPECT_EQ(info.graphic, t559[at + 2]) << "object info " << i;
    EXPECT_EQ(info.actionSet, t559[at + 3]) << "object info " << i;
    EXPECT_EQ(static_cast<int16_t>(info.allowedSlots), BigEndianWord(t559, at + 4)) << i;
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.tablesItem559.directionDX[i], BigEndianWord(t559, kItem559DirectionDX + 2 * i));
    EXPECT_EQ(d.tablesItem559.directionDY[i], BigEndianWord(t559, kItem559DirectionDY + 2 * i));
  }
  // The spells: runes (a 32-bit word), difficulty, skill and the kind word.
  const std::vector<uint8_t> t560 = builder::BuildItem560();
  for (int i = 0; i < 25; ++i) {
    // A spell takes 8 bytes: four of symbols, then difficulty, skill and a word, so spell 3 starts
    // at byte 24 of the table.
    const SpellDefinition spell = d.tablesItem560.spellDefinitions[i];
    const size_t at = kItem560SpellDefinitions + 8 * static_cast<size_t>(i);
    // The first byte is widened to unsigned before the shift by 24, since a byte of 128 or more
    // would otherwise run into the sign bit of an int.
    const uint32_t symbols = static_cast<uint32_t>(t560[at]) << 24 | t560[at + 1] << 16 | t560[at + 2] << 8 | t560[at + 3];
    EXPECT_EQ(spell.symbols, symbols) << "spell " << i;
    EXPECT_EQ(spell.difficulty, t560[at + 4]) << "spell " << i;
    EXPECT_EQ(spell.skill, t560[at + 5]) << "spell " << i;
    EXPECT_EQ(static_cast<int16_t>(spell.word), BigEndianWord(t560, at + 6)) << "spell " << i;
  }
  // The sound table: the raw sound item of each entry and its ranges.
  const std::vector<uint8_t> t562 = builder::BuildItem562();
  for (int i = 0; i < 22; ++i) {
    const SoundEntry& sound = d.tablesItem562.soundTable[i];
    // Entries are 8 bytes apart, but only bytes 0-1, 4, 6 and 7 are compared; bytes 2, 3 and 5 are
    // not looked at.
    const size_t at = kItem562SoundTable + 8 * static_cast<size_t>(i);
    EXPECT_EQ(static_cast<int16_t>(sound.item), BigEndianWord(t562, at)) << "sound " << i;
    EXPECT_EQ(sound.priority, t562[at + 4]) << "sound " << i;
    EXPECT_EQ(sound.loudRange, t562[at + 6]) << "sound " << i;
    EXPECT_EQ(sound.audibleRange, t562[at + 7]) << "sound " << i;
  }
  // North is a step to y - 1, east to x + 1.
  EXPECT_EQ(d.tablesItem559.directionDY[0], -1);
  EXPECT_EQ(d.tablesItem559.directionDX[1], 1);
  // The null check comes first and ends the test, so a name that was not loaded is reported by its
  // index before its text is compared.
  for (int i = 0; i < builder::kObjectNameCount; ++i) {
    ASSERT_NE(d.objectNames[i], nullptr) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(d.objectNames[i]), builder::DemoObjectName(i)) << i;
  }
}

// As at start-up: the built-in discard lines, then the object tables of the
// builder's graphics file; each named kind's values go to the first entry of
// the object table with its type, DEFAULT's to every other.
TEST_F(GraphicsCrossCheck, DiscardParametersAfterStartUp) {
  // The discard state is global, so it is emptied first. The lines are fed before any graphics are
  // loaded, when the object table that turns their kinds into entries is not there yet; the values
  // are therefore looked at only after the loads below.
  ResetSmartDiscard();
  discard.AddDiscardParameters = AddDiscardParameters;
  FeedBuiltInDiscardLines();
  Write(builder::ContainerOptions());
  InitMemoryPool(0);
  ASSERT_TRUE(LoadGraphicsIndex()) << LastBox();
  ASSERT_TRUE(LoadGameTables()) << LastBox();
  ASSERT_TRUE(LoadObjectNames()) << LastBox();
  EXPECT_EQ(LastBox(), "");
  // The loop stops at the first entry of type 32, since a named kind's values go to that entry and
  // a later one of the same type would not do.
  int dagger = -1;
  for (int i = 0; i < 180 && dagger < 0; ++i)
    if (d.tablesItem559.objectInfo[i].type == 32) dagger = i;
  ASSERT_GE(dagger, 0);
  // The parameters are indexed by the place in the object table, not by the type.
  const DiscardParameters& p = smartDiscard.parameters[dagger];
  // The threshold tells the dagger's line from DEFAULT's: 10 here against 30 below, while the
  // other three values are the same for both.
  EXPECT_EQ(p.threshold, 10);
  EXPECT_EQ(p.levelTerm, 50.0f);
  EXPECT_EQ(p.baseTerm, 20.0f);
  EXPECT_EQ(p.slope, 1.0f);
  // These are object types, not table indexes. An entry with one of them is skipped below even
  // when it is not the first of its type, so nothing is claimed about such repeats.
  static constexpr int16_t kNamed[] = {175, 128, 116, 93, 77, 100, 48, 47, 32, 34, 54, 108, 33};
  int checked = 0;
  for (int i = 0; i < 180; ++i) {
    if (std::find(std::begin(kNamed), std::end(kNamed), d.tablesItem559.objectInfo[i].type) != std::end(kNamed))
      continue;
    const DiscardParameters& q = smartDiscard.parameters[i];
    EXPECT_EQ(q.threshold, 30) << i;
    EXPECT_EQ(q.levelTerm, 50.0f) << i;
    EXPECT_EQ(q.baseTerm, 20.0f) << i;
    EXPECT_EQ(q.slope, 1.0f) << i;
    ++checked;
  }
  // Guards against a loop that skipped nearly everything and so proved nothing.
  EXPECT_GT(checked, 100);
  // Leaves no parameters behind in the global state for a test that runs later in the same
  // process.
  ResetSmartDiscard();
}

}  // namespace

namespace {

// Returns false when VYR_SOURCE_DIR is not set, and then leaves text untouched.
bool ReadTextFileFromSource(const char* name, std::string* text) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  if (source == nullptr) return false;
  std::ifstream in(std::string(source) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  // Copying through rdbuf does not change the state of in, so good() still tells whether the file
  // opened. An empty file that exists therefore counts as read.
  return in.good() || !text->empty();
}

// The comparisons are strict, so zones that share only an edge value do not overlap: with x from 0
// to 10 and from 10 to 20, 10 < 10 fails and the answer is false.
bool Overlap(const ClickZone& a, const ClickZone& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// The demo's game screen as the engine reads it: each arrow's zone covers the
// rectangle its move flashes, the viewport's zone the viewport, no two zones
// overlap, and config.txt's keys reach the moves through the key lists.
// While the inventory shows, a tap on any of the thirty slot boxes, the
// backpack's last row included, reaches that slot (zone 28 + slot), and none
// of them lies under the mouth, the eye or the lower panel.
TEST_F(GraphicsCrossCheck, EverySlotOfTheInventoryHasItsZone) {
  Write(builder::ContainerOptions());
  InitMemoryPool(0);
  ASSERT_TRUE(LoadGraphicsIndex() && LoadGameTables()) << LastBox();
  const ClickZone* zones = d.clickZoneData.inventoryZones;
  for (int slot = 0; slot < 30; ++slot) {
    // The slot's box is number 8 + slot, and its corner is relative to the viewport, so 33 rows
    // are added to reach the screen. Two opposite corners of the 16 by 16 box are tried: slot 0
    // must give zone 28 at both, slot 29 zone 57.
    const inventory_layout::Corner c = inventory_layout::SlotBoxCorner(8 + slot);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {15, 15}})
      EXPECT_EQ(FindClickZone(zones, static_cast<int16_t>(c.x + dx), static_cast<int16_t>(c.y + 33 + dy), 2), 28 + slot)
          << "slot " << slot;
  }
}

TEST_F(GraphicsCrossCheck, TheGameScreensZonesAndKeysReachTheMoves) {
  Write(builder::ContainerOptions());
  InitMemoryPool(0);
  ASSERT_TRUE(LoadGraphicsIndex() && LoadGameTables()) << LastBox();
  const ClickZoneData& z = d.clickZoneData;
  // The moves flash the arrow rectangles of the tables, the turns their own.
  auto flashed = [&](int i) { return ReadScreenRect(&z.arrowRects[i]); };
  // The table's rectangles run forward, right, backward, left, which is why slide right takes
  // index 1 and slide left index 3.
  struct Arrow {
    uint16_t code;
    ScreenRect flashed;
  } arrows[] = {{CMD_TURN_LEFT, kTurnLeftArrow},  {CMD_TURN_RIGHT, kTurnRightArrow},
                {CMD_MOVE_FORWARD, flashed(0)},   {CMD_SLIDE_RIGHT, flashed(1)},
                {CMD_MOVE_BACKWARD, flashed(2)},  {CMD_SLIDE_LEFT, flashed(3)}};
  for (const Arrow& a : arrows)
    for (int corner = 0; corner < 4; ++corner) {
      // Bit 0 of corner picks the right edge and bit 1 the bottom one: 0 is top left, 1 top right,
      // 2 bottom left, 3 bottom right. The edges belong to the rectangle, so all four points must
      // hit.
      const int16_t x = corner & 1 ? a.flashed.x2 : a.flashed.x1;
      const int16_t y = corner & 2 ? a.flashed.y2 : a.flashed.y1;
      EXPECT_EQ(FindClickZone(z.gameScreenZones1, x, y, 2), a.code) << x << "," << y;
    }
  // The viewport is in the second list, which the inventory replaces.
  for (const auto& p : {std::pair<int16_t, int16_t>{0, 33}, {223, 168}, {112, 100}})
    EXPECT_EQ(FindClickZone(z.gameScreenZones2, p.first, p.second, 2), CMD_CLICK_VIEWPORT);
  // One column right of the viewport and one row above it: it covers columns 0-223 and rows
  // 33-168, both ends included.
  EXPECT_NE(FindClickZone(z.gameScreenZones2, 224, 100, 2), CMD_CLICK_VIEWPORT);
  EXPECT_NE(FindClickZone(z.gameScreenZones2, 100, 32, 2), CMD_CLICK_VIEWPORT);
  EXPECT_EQ(FindClickZone(z.gameScreenZones1, 112, 100, 2), 0);

  // Each list ends at an entry whose command is 0. The two are put together because both serve the
  // game screen at once, so a zone of one must not cover a zone of the other either.
  std::vector<ClickZone> all;
  for (const ClickZone* list : {z.gameScreenZones1, z.gameScreenZones2})
    for (int i = 0; list[i].command != 0; ++i) all.push_back(list[i]);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(Overlap(all[i], all[j])) << all[i].command << " and " << all[j].command;

  std::string config;
  ASSERT_TRUE(ReadTextFileFromSource("data/config.txt", &config));
  ASSERT_EQ(ReadConfigText(config.c_str()), 0);
  // The game's two key lists are put in place by hand before any key is queued; the frozen case
  // further down swaps them.
  d.keyTable1 = d.clickZoneData.gameKeys1;
  d.keyTable2 = d.clickZoneData.gameKeys2;
  // Letters are given in either case on purpose. 27 is Escape, and the four scan codes are the up,
  // down, left and right arrow keys, of which left and right turn the party and do not slide it.
  struct Key {
    int32_t key, mode;
    uint16_t code;
  } keys[] = {{'q', KM_KEY, CMD_TURN_LEFT},     {'E', KM_KEY, CMD_TURN_RIGHT},   {'w', KM_KEY, CMD_MOVE_FORWARD},
              {'d', KM_KEY, CMD_SLIDE_RIGHT},   {'s', KM_KEY, CMD_MOVE_BACKWARD}, {'A', KM_KEY, CMD_SLIDE_LEFT},
              {27, KM_KEY, CMD_FREEZE_GAME},    {0x48, KM_SCAN, CMD_MOVE_FORWARD}, {0x50, KM_SCAN, CMD_MOVE_BACKWARD},
              {0x4B, KM_SCAN, CMD_TURN_LEFT},   {0x4D, KM_SCAN, CMD_TURN_RIGHT}};
  for (const Key& k : keys) {
    // Empties the queue so that the command taken below can only come from this key.
    FlushCommandQueue();
    QueueKeyCommand(LookupKeyMapping(&keyMapTable, k.key, 1, k.mode));
    Command taken{};
    ASSERT_TRUE(TakeNextCommand(0, &taken)) << k.key;
    EXPECT_EQ(taken.code, k.code) << k.key;
  }
  // Frozen, Escape unfreezes.
  d.keyTable1 = d.clickZoneData.frozenKeys;
  // With no second list only frozenKeys can answer, so the same key 27 that gave CMD_FREEZE_GAME
  // above must now give the opposite command.
  d.keyTable2 = nullptr;
  FlushCommandQueue();
  QueueKeyCommand(LookupKeyMapping(&keyMapTable, 27, 1, KM_KEY));
  Command taken{};
  ASSERT_TRUE(TakeNextCommand(0, &taken));
  EXPECT_EQ(taken.code, CMD_UNFREEZE_GAME);
}

}  // namespace
