// The common ground of the champion tests: the game and the champions
// registered over a fresh headless frame, a small dungeon with the party on
// it, champions with plain statistics, objects made for their hands, and a
// double for the scripting machine that the filter tests steer.
#pragma once

#include <functional>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/registration.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "dsa/script_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "game/party_helpers.h"
#include "game/registration.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace vyrtest {

// What a script filter saw: the action byte and its parameter words 1-count.
struct FilterRun {
  uint8_t action;
  std::vector<int32_t> words;
};

class ChampionTest : public FrameTest {
 protected:
  static inline std::vector<FilterRun>* filterRuns = nullptr;
  static inline std::function<void()>* filterScript = nullptr;
  std::vector<FilterRun> runs;
  std::function<void()> script;
  DungeonBuilder dungeon;
  int32_t experience = 0;  // the level's experience multiplier (and difficulty)

  static constexpr int32_t kFilterX = 4, kFilterY = 0;

  void SetUp() override {
    FrameTest::SetUp();
    RegisterGameSubsystem();
    RegisterChampionsSubsystem();
    // The rules' tests read the redraw bits the rules ask for.
    champions.DrawChampionState = [](int16_t) {};
    gameTables.GetObjectType = GetObjectType;
    gameTables.TorchTypeOffset = TorchTypeOffset;
    // Each object is named by its own index in the information table.
    for (int i = 0; i < kObjectInfoCount; ++i) d.tablesItem559.objectInfo[i].type = static_cast<int16_t>(i);
    for (int i = 0; i < 30; ++i) d.tablesItem562.dropOrder[i] = static_cast<int16_t>(i);
    filterRuns = &runs;
    filterScript = &script;
    scripts.RunDSA = [](RN, const TimerRecord* timer, int32_t, int32_t, int32_t, int32_t, int32_t,
                        DSALocalVariables*) {
      FilterRun run{timer ? timer->action : uint8_t{255}, {}};
      for (int32_t i = 1; i <= currentFilterParameters->word[0]; ++i) run.words.push_back(GetFilterParameter(i));
      filterRuns->push_back(run);
      if (*filterScript) (*filterScript)();
    };
  }
  void TearDown() override {
    ClearKeyedRecordStore();
    dungeon.Release();
    filterRuns = nullptr;
    filterScript = nullptr;
    FrameTest::TearDown();
  }

  // A 5 x 5 open level with the party in the middle facing north, a script
  // actuator at (4, 0) for the filters, and `count` champions.
  void Build(int32_t count = 2) {
    const int32_t level = dungeon.AddLevel(5, 5);
    dungeon.Level(level).experience = experience;
    dungeon.Actuator(level, kFilterX, kFilterY, ACTUATOR_DSA);
    dungeon.Party(level, 2, 2, 0);
    dungeon.spareRecords = 40;
    dungeon.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
    GrowTimers(40);
    d.leader = count > 0 ? 0 : -1;
    d.spellCaster = -1;
    d.characterCount = static_cast<int16_t>(count);
    for (int32_t c = 0; c < count; ++c) MakeChampion(c);
  }
  static void MakeChampion(int32_t c) {
    Character& ch = d.characters[c];
    ch = Character{};
    ch.name[0] = static_cast<char>('A' + c);
    ch.position = static_cast<uint8_t>(c);
    ch.health = ch.maxHealth = 100;
    ch.stamina = 1000;
    ch.maxStamina = 2000;
    ch.mana = ch.maxMana = 50;
    ch.food = ch.water = 1000;
    ch.actionTimer = ch.damageTimer = TIMER_NONE;
    ch.id = static_cast<uint16_t>(0x100 + c);
    for (int a = 0; a < kAttributeCount; ++a) {
      SetAttributeMaximum(ch, a, 42);
      SetAttributeCurrent(ch, a, 42);
      SetAttributeMinimum(ch, a, 10);
    }
    for (int s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);
  }
  void PlaceFilter(uint32_t key) {
    const int32_t where = PackLocation(d.partyLevel, kFilterX, kFilterY, 0);
    ASSERT_TRUE(StoreKeyedRecord(key, &where, 1));
  }
  // A new weapon, clothing or misc object of the type, in no chain.
  static RN Weapon(int32_t type) {
    RN r = RNnul;
    NewWeapon(r);
    GetWeaponRecord(r)->SetType(type);
    return r;
  }
  static RN Clothing(int32_t type) {
    RN r = RNnul;
    NewClothing(r);
    GetClothingRecord(r)->SetType(type);
    return r;
  }
  static int32_t Draws(const std::function<void()>& f) {
    const int32_t before = randomDrawCount;
    f();
    return randomDrawCount - before;
  }
};

}  // namespace vyrtest
