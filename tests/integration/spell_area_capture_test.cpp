// The spell area drawn headless with the demo graphics: a caster chosen by
// the panel's own routines, runes paid for and shown, written as a PNG
// (build/tests/integration/view-captures/spell-area.png) and probed at the
// rune pictures and the buttons the builder draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/png_writer.h"
#include "common/champion_fields.h"
#include "champions/registration.h"
#include "champions/spell_panel.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/pointer.h"
#include "frame/routines.h"
#include "frame/vbl.h"
#include "platform/headless.h"
#include "support/save_fixture.h"
#include "support/view_capture.h"

namespace {

class SpellAreaCaptureTest : public vyrtest::ViewCaptureTest {
 protected:
  std::vector<uint8_t> screen = std::vector<uint8_t>(32000, 0);
  void SetUp() override {
    ViewCaptureTest::SetUp();
    RegisterChampionsSubsystem();
  }
  void TearDown() override {
    d.screen = nullptr;
    d.font = nullptr;
    ViewCaptureTest::TearDown();
  }
  // Runs a routine to its end, with blanks for its flashes.
  static void Run(RoutineId id, int32_t a, int32_t b = 0) {
    vyrtest::idleStep = [] {
      platform::headless::Get().clock += 17;
      EmulateVBL();
    };
    if (id == RID_HandleCasterTabClick) {
      CallRoutine2(id, a, b);
    } else {
      CallRoutine1(id, a);
    }
    vyrtest::DrainRoutines();
    vyrtest::idleStep = nullptr;
  }
  int At(int x, int y) const { return PlanarPixel(screen.data(), 160, x, y); }
};

TEST_F(SpellAreaCaptureTest, TheChosenRunesShowInTheAreaAndCostTheirMana) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  static uint8_t font[kFontBytes];  // the font kept outside the game memory, as the game keeps it
  d.font = font;
  ASSERT_TRUE(LoadFont());
  d.screen = screen.data();
  d.characterCount = 2;
  for (int c = 0; c < 2; ++c) {
    Character& ch = d.characters[c];
    std::strcpy(ch.name, c ? "BRAN" : "ISOLDE");
    ch.health = 40;
    ch.mana = 30;
    ch.maxMana = 40;
  }
  d.spellCaster = kNoCaster;
  LoadSpellAreaGraphic();
  SelectSpellCaster(1);
  // A tap on champion 0's small tab through the area's routine selects it.
  Run(RID_HandleCasterTabClick, 236, 45);
  EXPECT_EQ(d.spellCaster, 0);
  // The power rune of button 1 (cost 2), then button 0 of row 1 (4 x 10 / 8 = 5).
  Run(RID_HandleSpellPanelClick, 102);
  Run(RID_HandleSpellPanelClick, 101);
  EXPECT_EQ(d.characters[0].mana, 30 - 2 - 5);
  EXPECT_EQ(d.characters[0].symbols[0], 0x61);
  EXPECT_EQ(d.characters[0].symbols[1], 0x66);
  const std::string png = captureDirectory + "/spell-area.png";
  ASSERT_TRUE(builder::WritePlanarPng(png.c_str(), screen.data(), 320, 200, 160, d.tablesItem562.lightPalettes[0]));

  // Row 2 is shown: rune 108's top row is a bar; the chosen runes 97 and 102
  // at x 241 and 250 (their pictures' middle rows); the button frames of
  // the strips.
  for (int x = 239; x <= 243; ++x) EXPECT_EQ(At(x, 54), 4) << x;
  EXPECT_EQ(At(243, 68), 4);  // rune 97: "#####" in its middle row
  EXPECT_EQ(At(250, 70), 4);  // rune 102: the bottom bar
  EXPECT_EQ(At(235, 55), 7);  // the frame of rune button 0
  EXPECT_EQ(At(262, 57), 0);  // between the buttons' pictures
  // The caster's tab with its name, the other champion's small tab.
  EXPECT_EQ(At(270, 45), 4);
  EXPECT_EQ(At(285, 45), 4);
}

}  // namespace
