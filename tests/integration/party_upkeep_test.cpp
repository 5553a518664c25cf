// A party lives on the data builder's demo dungeon through the real game
// loop: the upkeep's cadence as food falls, poison steps through the timer
// queue, a hit's hide timer, a death with its drop order and bones, the end
// of the party; and a save and resume midway ends as the unbroken run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_damage.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "builder/demo_graphics.h"
#include "builder/png_writer.h"
#include "champions/registration.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/ui_message.h"
#include "game/game_loop.h"
#include "game/timer_queue.h"
#include "support/dialog_driver.h"
#include "support/level_builder.h"
#include "support/noted_removals.h"
#include "support/party_game.h"
#include "support/save_fixture.h"
#include "support/save_test.h"

namespace {

using namespace vyrtest;

class PartyUpkeepTest : public SaveTest {
 protected:
  std::vector<int> removed;

  void SetUp() override {
    SaveTest::SetUp();
    removedSlots = &removed;
    RegisterChampionsSubsystem();
    // The action area (built later) has nothing to do in these runs.
    RegisterRoutine(RID_UpdateActionArea, [](const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); });
    // Until the possessions are built: the slot emptied and its object handed back.
    champions.RemoveCharacterPossession = RemovePossessionNoted;
  }
  void TearDown() override {
    removedSlots = nullptr;
    SaveTest::TearDown();
  }

  // A new game on the demo dungeon with two champions: the first tired and
  // low on mana and health, holding a sword; the second fresh.
  void StartDemoWithParty() {
    StartDemoGame();
    FinishRoutines();
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    d.newGame = 0;
    ActivateLevelMonsterGroups();
    d.pendingPartyLevel = -1;
    d.gameRunning = 1;
    PartyMember tired{"ARRA", 60, 400, 10, 300, 300, {{SLOT_ACTION_HAND, NewLooseWeapon(1)}}};
    PartyMember fresh{"BEK", 100, 2000, 50, 1500, 1500, {}};
    PutPartyInGame({tired, fresh});
    d.RandomNumber = 0x2468ace1u;  // both runs of a comparison draw alike
  }
  // What the load left waiting for a blank runs to its end.
  static void FinishRoutines() {
    for (int guard = 0; guard < 100 && RoutineStackDepth() > 0; ++guard) {
      PostEvent(UIM_VBL);
      Pump();
    }
  }
  static void Pump() {
    EngineEvent e;
    while (PopEvent(&e)) ResumeRoutine(e);
  }
  static void StartLoop() {
    StartRoutine(RID_RunGameLoop);
    Pump();
  }
  // One due tick.
  static void Tick() {
    d.tickDue = 1;
    PostEvent(UIM_VBL);
    Pump();
  }
  // Ends the loop at the next tick, which stops before game time moves on.
  static void EndLoop() {
    d.partyDead = 1;
    Tick();
    d.partyDead = 0;
    ASSERT_EQ(RoutineStackDepth(), 0);
  }
};

// The upkeep runs every 64 ticks: between two runs nothing of it changes;
// at each run food and water fall and stamina, mana and health return.
TEST_F(PartyUpkeepTest, StaminaManaAndHealthReturnAtTheirCadenceAsFoodFalls) {
  StartDemoWithParty();
  const Character& ch = d.characters[0];
  StartLoop();
  std::vector<uint32_t> changes;
  int16_t food = ch.food, stamina = ch.stamina;
  const int16_t mana = ch.mana, health = ch.health;
  for (int i = 0; i < 300; ++i) {
    Tick();
    if (ch.food != food || ch.stamina != stamina) changes.push_back(d.gameTime);
    EXPECT_LE(ch.food, food);
    food = ch.food;
    stamina = ch.stamina;
  }
  ASSERT_FALSE(changes.empty());
  for (uint32_t t : changes) EXPECT_EQ(t % 64, 0u) << t;
  EXPECT_EQ(changes.size(), d.gameTime / 64);
  EXPECT_LT(ch.food, 300);
  EXPECT_LT(ch.water, 300);
  EXPECT_GT(ch.stamina, 400);
  EXPECT_GT(ch.mana, mana);
  EXPECT_GE(ch.health, health);
  EXPECT_EQ(d.characters[1].stamina, 2000);
  EndLoop();
}

// Poison of 5 deals 1 now and 1 at each of four more steps 36 ticks apart;
// each hit's hide timer is due 5 ticks after it.
TEST_F(PartyUpkeepTest, PoisonDealsItsStepsThirtySixTicksApart) {
  StartDemoWithParty();
  StartLoop();
  const Character& ch = d.characters[1];
  const uint32_t start = d.gameTime;
  PoisonCharacter(1, 5);
  std::vector<uint32_t> hits;
  int16_t health = ch.health;
  for (int i = 0; i < 200; ++i) {
    const uint32_t tick = d.gameTime;
    Tick();
    if (ch.health < health) {
      hits.push_back(tick - start);
      ASSERT_NE(ch.damageTimer, TIMER_NONE);
      EXPECT_EQ(timerQueue.timers[ch.damageTimer].type, TT_HIDE_DAMAGE);
      EXPECT_EQ(TimerTime(timerQueue.timers[ch.damageTimer]), tick + 5);
    }
    health = ch.health;
  }
  EXPECT_EQ(hits, (std::vector<uint32_t>{0, 36, 72, 108, 144}));
  EXPECT_EQ(ch.poisonCount, 0);
  EndLoop();
}

// A death drops every slot in the drop order onto the party's square,
// leaves bones that know their owner and passes the lead; the last death
// ends the party and the loop with it.
TEST_F(PartyUpkeepTest, ADeathDropsInOrderLeavesBonesAndTheLastEndsTheParty) {
  StartDemoWithParty();
  const RN sword = GetPossession(d.characters[0], SLOT_ACTION_HAND);
  StartLoop();
  DamageCharacter(0, 500, WoundMask::kNone, DamageKind::kDirect);
  Tick();
  EXPECT_EQ(d.characters[0].health, 0);
  std::vector<int> order(d.tablesItem562.dropOrder, d.tablesItem562.dropOrder + 30);
  EXPECT_EQ(removed, order);
  ASSERT_EQ(removed.size(), 30u);
  EXPECT_EQ(removed[6], SLOT_NECK);  // the demo's order: hands, body, then the neck
  const std::vector<RN> square = CellChain(d.partyLevel, d.partyX, d.partyY);
  ASSERT_GE(square.size(), 2u);
  EXPECT_EQ(square[square.size() - 2], sword);
  const RN bones = square.back();
  ASSERT_EQ(GetDBNumber(bones), DB_MISC);
  EXPECT_EQ(GetMiscRecord(bones)->Type(), 5);
  int32_t owner = -1;
  ASSERT_TRUE(GetObjectOwner(bones, &owner));
  EXPECT_EQ(owner, d.characters[0].id);
  EXPECT_EQ(d.leader, 1);
  EXPECT_EQ(d.partyDead, 0);
  DamageCharacter(1, 500, WoundMask::kNone, DamageKind::kDirect);
  const uint32_t time = d.gameTime;
  Tick();
  EXPECT_EQ(d.partyDead, 1);
  EXPECT_EQ(d.gameTime, time);  // time stops
  EXPECT_EQ(RoutineStackDepth(), 0);
  d.partyDead = 0;
}

// Both runs stop the loop after 300 ticks, save and start it again; the
// second forgets its game and resumes it from the save in between. They end
// alike.
TEST_F(PartyUpkeepTest, ASaveAndResumeMidwayEndsAsTheUnbrokenRun) {
  std::vector<GameSnapshot> mid;
  auto run = [&](bool saveMidway) {
    FreeTimerQueue(&timerQueue);  // each run its own game from the start
    GrowTimerQueue(&timerQueue, 20);
    timerQueue.nextSequence = 0;
    StartDemoWithParty();
    PoisonCharacter(0, 9);
    StartLoop();
    for (int i = 0; i < 300; ++i) Tick();
    EndLoop();
    // Both save (a save starts the discard cycle again and wakes the
    // level's groups); one plays on, the other forgets the game and
    // resumes it.
    RunSave({1, 2, 1});
    EXPECT_FALSE(DialogWasShown("UNABLE TO SAVE GAME!"));
    if (saveMidway) {
      ForgetGame();
      ReleaseLoadedDungeon();
      d.newGame = 0;
      dialogChoices = {2};
      RoutineResults.shortResult = 0;
      RunRoutine(RID_LoadGame);
      FinishRoutines();
      EXPECT_FALSE(DialogWasShown("SAVED GAME DAMAGED!")) << DungeonReadError();
      EXPECT_EQ(RoutineResults.shortResult, 1);
      d.newGame = 0;
      d.pendingPartyLevel = -1;
      d.gameRunning = 1;
    }
    mid.push_back(TakeSnapshot());
    StartLoop();
    for (int i = 0; i < 300; ++i) Tick();
    EndLoop();
    GameSnapshot end = TakeSnapshot();
    ForgetGame();
    ReleaseLoadedDungeon();
    FreeActiveGroups();
    ClearKeyedRecordStore();
    return end;
  };
  const GameSnapshot unbroken = run(false);
  const GameSnapshot resumed = run(true);
  // The load forgets a stale index of a hide timer that has run.
  EXPECT_EQ(mid[1].champions[offsetof(Character, damageTimer)], 0xFF);
  mid[1].champions = mid[0].champions;
  mid[1].databases[DB_STORE] = mid[0].databases[DB_STORE];  // the load takes its records out
  // The generator is the one thing the resume does not share: the save
  // writes it before its own wake-up of the level's groups and restart of
  // the discard cycle draw on.
  mid[1].random = mid[0].random;
  EXPECT_EQ(CompareSnapshots(mid[0], mid[1]), "");
  // The champions' upkeep draws nothing, so they end alike (the hide
  // timers' indexes aside).
  auto masked = [](std::vector<uint8_t> block) {
    for (int c = 0; c < 4; ++c)
      for (size_t b = 0; b < 4; ++b) block[800 * c + offsetof(Character, actionTimer) + b] = 0;
    return block;
  };
  EXPECT_EQ(unbroken.gameTime, resumed.gameTime);
  EXPECT_EQ(masked(unbroken.champions), masked(resumed.champions));
  EXPECT_EQ(unbroken.timerCount, resumed.timerCount);
  EXPECT_GT(unbroken.gameTime, 599u);
}

// On a dark level a torch in hand loses a charge every 512 ticks and the
// light index follows it: from the bright end down as it burns.
TEST_F(PartyUpkeepTest, ATorchBurnsDownEveryFiveHundredTwelveTicksAndTheLightFollows) {
  StartDemoWithParty();
  d.tablesItem559.objectInfo[23 + 3].type = 4;  // weapon type 3 made a torch for this run
  const RN torch = NewLooseWeapon(3, 15);
  SetPossession(d.characters[1], SLOT_READY_HAND, torch);
  ChangePartyLevel(1);  // the demo's level 1 is dark (difficulty 2)
  ASSERT_EQ(d.lightPaletteIndex, 0);  // a full torch: 124
  // The cellars' creatures are kept still: this run is about the torch.
  for (int32_t i = timerQueue.count - 1; i >= 0; --i) {
    const uint16_t index = timerQueue.timerIndex[i];
    const uint8_t type = timerQueue.timers[index].type;
    if (type >= TT_29 && type <= TT_MONSTER_B3) DeleteTimer(&timerQueue, index);
  }
  StartLoop();
  std::vector<std::pair<uint32_t, int>> burns;
  int charges = 15;
  for (int i = 0; i < 1100; ++i) {
    Tick();
    if (GetWeaponRecord(torch)->Charges() != charges) {
      charges = GetWeaponRecord(torch)->Charges();
      burns.push_back({d.gameTime, d.lightPaletteIndex});
    }
  }
  ASSERT_EQ(burns.size(), 2u);
  EXPECT_EQ(burns[0].first, 512u);
  EXPECT_EQ(burns[1].first, 1024u);
  EXPECT_EQ(charges, 13);
  // 13 charges: 108, below the first threshold of 110.
  EXPECT_EQ(burns[1].second, 1);
  GetWeaponRecord(torch)->SetCharges(1);
  UpdateLightLevel();
  EXPECT_EQ(d.lightPaletteIndex, 4);  // a dying torch: 12, barely
  EndLoop();
}

// The colour of a pixel of a four-plane picture 160 bytes a row.
int ScreenColour(const uint8_t* screen, int x, int y) {
  const uint8_t* g = screen + y * kScreenStride + (x / 16) * 8;
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
  return colour;
}

// A hit's number is drawn on the status box, over the splash, in colour 15
// on 8, 13 pixels into the box for three digits; a PNG of the status boxes
// is written for a person to look at.
TEST_F(PartyUpkeepTest, AHitsNumberIsDrawnOnTheStatusBox) {
  StartDemoWithParty();
  std::vector<uint8_t> screen(32000, 0);
  SetDrawingScreen(screen.data());
  ReserveGraphicsArea();
  d.characters[1].maxHealth = 200;
  d.characters[1].health = 200;
  DamageCharacter(1, 123, WoundMask::kNone, DamageKind::kDirect);
  ApplyPendingDamage();
  ASSERT_EQ(d.characters[1].health, 77);
  const int box = 69;
  int digits = 0, left = 0;
  for (int y = 0; y <= 6; ++y)
    for (int x = box; x <= box + 47; ++x)
      if (ScreenColour(screen.data(), x, y) == 15) ++(x >= box + 13 ? digits : left);
  EXPECT_GT(digits, 10);
  EXPECT_EQ(left, 0);
  // The demo's splash is a red band over the box's name band (columns
  // 0-42), its corners cut; the rest of its picture is transparent.
  EXPECT_EQ(ScreenColour(screen.data(), box + 3, 3), 1);
  EXPECT_EQ(ScreenColour(screen.data(), box + 42, 3), 1);
  EXPECT_EQ(ScreenColour(screen.data(), box, 0), 0);
  EXPECT_EQ(ScreenColour(screen.data(), box + 45, 3), 0);
  EXPECT_EQ(ScreenColour(screen.data(), box - 1, 3), 0);  // nothing outside the box
  const std::string pngs = (std::filesystem::current_path() / "view-captures").string();
  std::filesystem::create_directories(pngs);
  EXPECT_TRUE(builder::WritePlanarPng((pngs + "/damage_number.png").c_str(), screen.data(), 320, 29, kScreenStride,
                                      d.tablesItem562.lightPalettes[0]));
  SetDrawingScreen(nullptr);
}

}  // namespace
