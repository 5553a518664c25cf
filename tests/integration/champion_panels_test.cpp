// The champions' status boxes and the inventory panel drawn with the data
// builder's demo graphics on the demo dungeon: pixels probed at named points
// and PNGs written for a person to look at (build/tests/integration/
// view-captures/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/png_writer.h"
#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/inventory_panel.h"
#include "champions/possessions.h"
#include "champions/registration.h"
#include "champions/status_boxes.h"
#include "common/game_record.h"
#include "common/inventory_layout.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/records.h"
#include "frame/routines.h"
#include "frame/ui_message.h"
#include "support/party_game.h"
#include "support/save_test.h"

namespace {

using namespace vyrtest;

class ChampionPanelsTest : public SaveTest {
 protected:
  std::vector<uint8_t> screen = std::vector<uint8_t>(32000, 0);

  std::string captures;

  void SetUp() override {
    captures = (std::filesystem::current_path() / "view-captures").string();  // before the test's own folder
    std::filesystem::create_directories(captures);
    SaveTest::SetUp();
    RegisterChampionsSubsystem();
  }
  void TearDown() override {
    SetDrawingScreen(nullptr);
    SaveTest::TearDown();
  }
  void StartDemoWithParty() {
    StartDemoGame();
    for (int guard = 0; guard < 100 && RoutineStackDepth() > 0; ++guard) {
      PostEvent(UIM_VBL);
      EngineEvent e;
      while (PopEvent(&e)) ResumeRoutine(e);
    }
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    d.newGame = 0;
    d.gameRunning = 1;
    PartyMember a{"ARRA", 60, 400, 10, 300, 300, {{SLOT_ACTION_HAND, NewLooseWeapon(1)}}};
    PartyMember b{"BEK", 100, 2000, 50, 1500, 1500, {}};
    PartyMember c{"CORM", 100, 2000, 50, 1500, 1500, {}};
    PartyMember e{"DUNA", 80, 1500, 30, 1500, 1500, {}};
    PutPartyInGame({a, b, c, e});
    d.objectInHand = RNnul;
    d.EmptyHanded = 1;
    d.objOpenChest = RNnul;
    SetDrawingScreen(screen.data());
    d.screen = screen.data();
    ReserveGraphicsArea();
  }
  int At(int x, int y) const { return PlanarPixel(screen.data(), kScreenStride, x, y); }
  static int InView(int x, int y) { return PlanarPixel(d.viewportBuffer, kViewportStride, x, y); }
  std::string Captures() const { return captures; }
};

// Four boxes: living, dead, shielded and poisoned.
TEST_F(ChampionPanelsTest, StatusBoxesOfTheLivingTheDeadTheShieldedAndThePoisoned) {
  StartDemoWithParty();
  d.characters[1].health = 0;
  d.characters[2].shieldStrength = 20;
  d.characters[3].poisonCount = 2;
  RedrawAllChampions();
  // Living: the box's ground, the health bar risen 60 of 100 (15 of 25 rows)
  // in the first champion's colour.
  EXPECT_EQ(At(46, 20), 12);
  EXPECT_EQ(At(51, 26), 7);
  EXPECT_EQ(At(51, 8), 12);
  // Dead: the dead box's ground and frame, no bars.
  EXPECT_EQ(At(69 + 30, 25), 5);
  EXPECT_EQ(At(69, 10), 7);
  EXPECT_NE(At(69 + 51, 26), 11);
  // Shielded: the shield's frame over the box.
  EXPECT_EQ(At(138, 15), 3);
  EXPECT_EQ(At(138 + 1, 15), 3);
  // The hands: the sword's icon in the first box's action hand, the bare
  // outline in the others'.
  const SlotBox& hand = d.tablesItem562.slotBoxes[1];
  EXPECT_EQ(hand.icon, GetObjectType(GetPossession(d.characters[0], SLOT_ACTION_HAND)));
  EXPECT_EQ(d.tablesItem562.slotBoxes[6].icon, 212);
  EXPECT_TRUE(builder::WritePlanarPng((Captures() + "/status_boxes.png").c_str(), screen.data(), 320, 29,
                                      kScreenStride, d.tablesItem562.lightPalettes[0]));
}

TEST_F(ChampionPanelsTest, TheInventoryShowsTheSlotsTheValuesAndAChest) {
  StartDemoWithParty();
  d.characters[0].poisonCount = 1;
  ShowHideInventory(0);
  ASSERT_EQ(d.inventoryChampion, 1);
  // A well around every slot and the sword's icon in the action hand.
  const inventory_layout::Corner hand = inventory_layout::SlotBoxCorner(9);
  EXPECT_EQ(InView(hand.x - 1, hand.y - 1), 7) << "the hand's frame";
  const inventory_layout::Corner pack = inventory_layout::SlotBoxCorner(8 + 13);
  EXPECT_EQ(InView(pack.x - 1, pack.y - 1), 9) << "the backpack's first well";
  EXPECT_EQ(d.tablesItem562.slotBoxes[9].icon, GetObjectType(GetPossession(d.characters[0], SLOT_ACTION_HAND)));
  EXPECT_EQ(d.tablesItem562.slotBoxes[8 + SLOT_HEAD].icon, 216);
  // Poisoned: the mouth's frame is the wounded one (red).
  EXPECT_EQ(InView(inventory_layout::kMouth.x1, inventory_layout::kMouth.y1), 1);
  EXPECT_EQ(InView(inventory_layout::kEye.x1, inventory_layout::kEye.y1), 7) << "the eye's plain frame";
  EXPECT_TRUE(builder::WritePlanarPng((Captures() + "/inventory.png").c_str(), d.viewportBuffer, 224, 136,
                                      kViewportStride, d.tablesItem562.lightPalettes[0]));

  // A chest in the action hand opens in the lower panel with its objects.
  RN chest = RNnul;
  ASSERT_NE(NewRecord(DatabaseTable, chest, DB_CHEST, true), RNnul);
  RN first = NewLooseWeapon(8), second = NewLooseWeapon(9);
  GetChestRecord(chest)->SetContents(first);
  GetWeaponRecord(first)->SetNext(second);
  GetWeaponRecord(second)->SetNext(RNeof);
  const RN sword = RemoveCharacterPossession(0, SLOT_ACTION_HAND);
  EXPECT_NE(sword, RNnul);
  PlaceCharacterPossession(0, chest, SLOT_ACTION_HAND);
  DrawChampionState(0);
  EXPECT_EQ(d.inventoryPanel, 4);
  EXPECT_EQ(d.openChestSlots[0], first);
  EXPECT_EQ(d.openChestSlots[1], second);
  EXPECT_EQ(d.tablesItem562.slotBoxes[38].icon, GetObjectType(first));
  EXPECT_EQ(d.tablesItem562.slotBoxes[40].icon, 255);
  EXPECT_TRUE(builder::WritePlanarPng((Captures() + "/inventory_chest.png").c_str(), d.viewportBuffer, 224, 136,
                                      kViewportStride, d.tablesItem562.lightPalettes[0]));
  ShowHideInventory(4);
  EXPECT_EQ(GetChestRecord(chest)->Contents(), first);
}

}  // namespace
