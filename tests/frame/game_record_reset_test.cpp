#include "frame/game_record_reset.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/services.h"
#include "program_state.h"
#include "support/frame_fixture.h"
#include "game/simulation_service.h"
#include "display/view_service.h"
#include "frame/paint.h"

namespace {

using vyrtest::FrameTest;

std::vector<std::string> calls;
uint8_t fakeScreen[32000];

class GameRecordResetTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The log has static storage and outlives a test; without this, entries from an earlier test
    // in the same process would break the exact comparison with two calls.
    calls.clear();
    view.GetLogicalScreen = [] { return fakeScreen; };
    simulation.SetClickZoneListPointers = [] { calls.push_back("zones"); };
    view.HideMousePointer = [](int32_t reason) {
      calls.push_back("hide " + std::to_string(reason));
      ++d.pointerHideCount;
    };
    // Index 511 has all nine colour bits set. Clearing it keeps tables built by an earlier test
    // from satisfying the check after the reset.
    colourChannelRed[511] = 0;  // the reset builds the colour channels
  }
};

TEST_F(GameRecordResetTest, ValuesAfterAReset) {
  // A 16-bit field the reset misses stays 0x5a5a, or 23130, and cannot pass for one of the values
  // expected below.
  std::memset(&d, 0x5a, sizeof d);  // whatever the last game left
  ResetGameRecord();

  const struct {
    const char* field;
    long value;
    long want;
  } words[] = {
      {"currentLevel", d.currentLevel, -1},
      {"leader", d.leader, -1},
      {"spellCaster", d.spellCaster, -1},
      {"pendingPartyLevel", d.pendingPartyLevel, -1},
      {"objOpenChest", d.objOpenChest, RNnul},
      {"commandLast", d.commandLast, 7},
      {"commandBusy", d.commandBusy, 1},
      {"tickDue", d.tickDue, 1},
      {"screenChanged", d.screenChanged, 1},
      {"pointerImageChanged", d.pointerImageChanged, 1},
      {"chainRotateKind", d.chainRotateKind, -1},
      {"pendingSound.sound", d.pendingSound.sound, -1},
      {"pendingSound.loudness", d.pendingSound.loudness, 0},
      {"graphicsFileHandle", d.graphicsFileHandle, -1},
      {"graphicsCachedBlock", d.graphicsCachedBlock, -1},
      {"lastMonsterAttackTime", d.lastMonsterAttackTime, -200},
      {"classNameWord", d.classNameWord, -505},
      {"soundGroupWord", d.soundGroupWord, 1156},
      {"bitMaskWord", d.bitMaskWord, 4096},
      {"graphicsReloadPending", d.graphicsReloadPending, 1},
      {"viewInitWord", d.viewInitWord, 512},
      {"item 559 reset word 0", d.tablesItem559.resetWords[0], 1},
      {"item 559 reset word 1", d.tablesItem559.resetWords[1], -1},
      {"item 559 reset word 2", d.tablesItem559.resetWords[2], -1},
      {"pointerHideCount", d.pointerHideCount, 1},
      {"characterCount", d.characterCount, 0},
      {"gameTime", static_cast<long>(d.gameTime), 0},
  };
  for (const auto& w : words) EXPECT_EQ(w.value, w.want) << w.field;

  // Name tables and the disk messages.
  EXPECT_STREQ(d.attributeNames[0], "L");
  EXPECT_STREQ(d.attributeNames[6], "ANTI-FIRE");
  EXPECT_STREQ(d.directionNames[3], "WEST");
  EXPECT_STREQ(d.masteryNames[0], "NEOPHYTE");
  EXPECT_STREQ(d.masteryNames[8], "\x60 MASTER");
  EXPECT_STREQ(d.masteryNames[13], "\x65 MASTER");
  EXPECT_STREQ(d.masteryNames[14], "ARCHMASTER");
  EXPECT_STREQ(d.classNames[3], "WIZARD");
  EXPECT_EQ(d.classNameTable, &d.classNameWord);
  EXPECT_EQ(d.areaPointer, d.areaBytes);
  EXPECT_STREQ(d.diskMessages[0], "CANCEL");
  EXPECT_STREQ(d.diskMessages[6], "THERE IS NO DISK IN ~!");
  EXPECT_STREQ(d.diskMessages[14], "SAVED GAME DAMAGED!");
  EXPECT_STREQ(d.diskMessages[25], "GAME LOADED, READY TO PLAY.");

  // Entry i of the first row has the low i bits set and the second row holds its complement: for i
  // = 3, 0x07 and 0xf8.
  const uint8_t masks[2][9] = {{0x00, 0x01, 0x03, 0x07, 0x0f, 0x1f, 0x3f, 0x7f, 0xff},
                               {0xff, 0xfe, 0xfc, 0xf8, 0xf0, 0xe0, 0xc0, 0x80, 0x00}};
  EXPECT_EQ(std::memcmp(d.bitMasks, masks, sizeof masks), 0);

  const PointerGeometry& g = d.pointerGeometry;
  const int16_t w0[4] = {0, 18, 0, 13}, w1[4] = {2, 20, 2, 15};
  const uint8_t b0[4] = {0, 15, 0, 15}, b1[4] = {2, 17, 2, 17}, zero[4] = {};
  EXPECT_EQ(std::memcmp(g.leading, zero, 4), 0);
  EXPECT_EQ(std::memcmp(g.wordRect0, w0, sizeof w0), 0);
  EXPECT_EQ(std::memcmp(g.wordRect1, w1, sizeof w1), 0);
  EXPECT_EQ(std::memcmp(g.byteRect0, b0, 4), 0);
  EXPECT_EQ(std::memcmp(g.byteRect1, b1, 4), 0);

  // Pointers into d itself, the screen, and the steps of later parts in order.
  EXPECT_EQ(d.screen, fakeScreen);
  // The pointers run against the order of the data: entry 0 points at table 2 and entry 2 at table
  // 0.
  EXPECT_EQ(d.viewTables[0], d.tablesItem558.viewTableData[2]);
  EXPECT_EQ(d.viewTables[2], d.tablesItem558.viewTableData[0]);
  EXPECT_EQ(d.monsterWorkAreas[4], d.monsterWorkMovement);
  EXPECT_EQ(calls, (std::vector<std::string>{"zones", "hide 50"}));
  EXPECT_EQ(colourChannelRed[511], 7 * 36 | 3);

  // Everything else, the champion block and the table images, is zero.
  const uint8_t* block = ChampionBlock();
  for (size_t i = 0; i < kChampionBlockSize; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(d.tablesItem562.lightPalettes[5][15], 0);
  EXPECT_EQ(d.clickZoneData.entranceZones[0].command, 0);
}

// The same tick count gives the same record, byte for byte; another gives
// another random state.
TEST_F(GameRecordResetTest, TwoResetsWithOneSeedAreIdentical) {
  vyrtest::Headless().clock = 424242;
  ResetGameRecord();
  // The copy takes in padding and pointers too, so the reset must leave the whole of d determined,
  // not just its named fields.
  std::vector<uint8_t> first(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&d) + sizeof d);
  // Two fields are dirtied so that a second reset that did nothing would fail the comparison.
  d.gameTime = 999;
  d.characters[2].health = 7;
  vyrtest::Headless().clock = 424242;
  ResetGameRecord();
  EXPECT_EQ(std::memcmp(first.data(), &d, sizeof d), 0);

  const uint32_t seeded = d.RandomNumber;
  vyrtest::Headless().clock = 424243;
  ResetGameRecord();
  EXPECT_NE(d.RandomNumber, seeded);
}

// Without the later parts the defaults do nothing.
TEST_F(GameRecordResetTest, DefaultServicesLeaveTheirStepsUndone) {
  ResetProgramState();
  ResetGameRecord();
  EXPECT_EQ(d.screen, nullptr);
  EXPECT_EQ(d.pointerHideCount, 0);
  // This value is the reset's own work and shows that it ran although the services did nothing.
  EXPECT_EQ(d.commandLast, 7);
}

}  // namespace
