// The common ground of the tests of champions joining from mirrors: the
// champion tests' game, a level with the party before a mirror, and doubles
// for the inventory panel, the possessions and the spell area, which later
// work builds.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "champion_test.h"
#include "champions/roster.h"
#include "display/view_service.h"
#include "frame/routines.h"
#include "frame/ui_message.h"
#include "frame/vbl.h"

namespace vyrtest {

class JoiningTest : public ChampionTest {
 protected:
  static inline std::vector<int>* inventoriesShown = nullptr;
  std::vector<int> shown;
  int32_t level = 0;
  static constexpr int32_t kMirrorX = 2, kMirrorY = 1, kMirrorCell = 2;  // ahead of the party facing north

  void SetUp() override {
    ChampionTest::SetUp();
    inventoriesShown = &shown;
    champions.ShowHideInventory = [](int16_t c) { inventoriesShown->push_back(c); };
    champions.PlaceCharacterPossession = [](int32_t c, RN o, int32_t slot) { SetPossession(d.characters[c], slot, o); };
    champions.SelectSpellCaster = [](int16_t c) { d.spellCaster = c; };
    champions.GetObjectWeight = [](RN) { return 10; };
    view.TAG02076e = [] {};
    // North takes y down, east takes x up (the game record was reset after
    // the dungeon builder set them).
    const int16_t dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    std::memcpy(d.tablesItem559.directionDX, dx, sizeof dx);
    std::memcpy(d.tablesItem559.directionDY, dy, sizeof dy);
  }
  void TearDown() override {
    inventoriesShown = nullptr;
    ChampionTest::TearDown();
  }
  // A 5 x 5 open level with the party at (2, 2) facing north and no champion;
  // `place` stages what the mirror square holds before the build.
  template <class F>
  void BuildMirror(F place) {
    level = dungeon.AddLevel(5, 5);
    dungeon.Party(level, 2, 2, 0);
    dungeon.spareRecords = 40;
    place();
    dungeon.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
    GrowTimers(40);
    d.leader = -1;
    d.spellCaster = -1;
    d.characterCount = 0;
    d.objectInHand = RNnul;
  }
  // Runs a routine called with one argument until nothing more happens: each
  // time the stack waits, a blank (and `idle`, when set, before it).
  static void RunCalled(RoutineId id, RoutineArg arg, void (*idle)() = nullptr) {
    CallRoutine1(id, arg);
    Drain(idle);
  }
  static void Drain(void (*idle)() = nullptr) {
    EngineEvent e;
    for (int guard = 0; guard < 2000 && RoutineStackDepth() > 0; ++guard) {
      if (!PopEvent(&e)) {
        if (idle) idle();
        ++vblCount;
        PostEvent(UIM_VBL);
        continue;
      }
      ResumeRoutine(e);
    }
    while (PopEvent(&e)) {
    }
  }
  static std::string Name(const Character& ch) { return std::string(ch.name, strnlen(ch.name, sizeof ch.name)); }
  static std::string Title(const Character& ch) { return std::string(ch.title, strnlen(ch.title, sizeof ch.title)); }
};

}  // namespace vyrtest
