// The hall of mirrors of the data builder's demo dungeon: the party touches
// each mirror through the game's own wall touch, the mirror texts come
// through the builder's text encoding and the game's decoder, and the three
// choices run as the routine they are, with the champions' own inventory
// panel, possession slots and spell area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/registration.h"
#include "champions/resurrection.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "display/view_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/levels.h"
#include "frame/input.h"
#include "frame/routines.h"
#include "frame/settings.h"
#include "frame/ui_message.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/wall_actuators.h"
#include "support/level_builder.h"
#include "support/save_fixture.h"
#include "support/save_test.h"

namespace {

using namespace vyrtest;

std::string* keysLeft = nullptr;

class MirrorHallTest : public SaveTest {
 protected:
  std::string keys;

  void SetUp() override {
    SaveTest::SetUp();
    keysLeft = &keys;
    RegisterChampionsSubsystem();
  }
  void TearDown() override {
    keysLeft = nullptr;
    SaveTest::TearDown();
  }
  void StartDemo() {
    StartDemoGame();
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    d.newGame = 0;
    d.gameRunning = 1;
    d.characterCount = 0;
    d.objectInHand = RNnul;
  }
  // The party below the mirror at (x, 0), facing it, touches it and makes a
  // choice; a reincarnation types `typed` ('\t' is the OK button).
  void AtMirror(int x, int32_t choice, const std::string& typed = "") {
    d.partyX = static_cast<int16_t>(x);
    d.partyY = 1;
    d.partyFacing = 0;
    TouchFrontWall();
    ASSERT_EQ(d.candidateChampion, d.characterCount) << "no candidate at " << x;
    keys = typed;
    CallRoutine1(RID_ResurrectOrReincarnate, choice);
    EngineEvent e;
    for (int guard = 0; guard < 5000 && RoutineStackDepth() > 0; ++guard) {
      if (PopEvent(&e)) {
        ResumeRoutine(e);
        continue;
      }
      if (!keysLeft->empty()) {
        const char c = keysLeft->front();
        keysLeft->erase(0, 1);
        if (c == '\t') QueueClick(200, 150, 2);
        else PutKey(c);
      }
      ++vblCount;
      PostEvent(UIM_VBL);
    }
    ASSERT_EQ(RoutineStackDepth(), 0);
  }
  static std::string Name(int c) { return std::string(d.characters[c].name, strnlen(d.characters[c].name, 8)); }
  static std::string Title(int c) { return std::string(d.characters[c].title, strnlen(d.characters[c].title, 20)); }
  static RN Wall(int x, int n) {
    std::vector<RN> objects;
    for (RN r : CellChain(0, x, 0))
      if (GetDBNumber(r) >= DB_WEAPON && GetDBNumber(r) <= DB_MISC) objects.push_back(r);
    return n < static_cast<int>(objects.size()) ? objects[static_cast<size_t>(n)] : RNnul;
  }
};

TEST_F(MirrorHallTest, TwoResurrectedOneReincarnatedOneSentBackAndTaken) {
  StartDemo();
  const RN torch = Wall(9, 0), jerkin = Wall(9, 1), sword = Wall(4, 0), flask = Wall(6, 0), pouch = Wall(12, 0);
  ASSERT_NE(torch, RNnul);
  ASSERT_NE(jerkin, RNnul);

  AtMirror(4, kResurrect);
  AtMirror(6, kResurrect);
  AtMirror(9, kReincarnate, "korr\rthe bold\t");
  AtMirror(12, kSendBack);
  ASSERT_EQ(d.characterCount, 3);
  EXPECT_EQ(Wall(12, 0), pouch);  // what was shown stays behind the mirror
  AtMirror(12, kResurrect);

  ASSERT_EQ(d.characterCount, 4);
  EXPECT_EQ(Name(0), "TORVA");
  EXPECT_EQ(Title(0), "THE IRON WARDEN");
  EXPECT_EQ(Name(1), "ELWYNE");
  EXPECT_EQ(Title(1), "SEER OF THE DEEP");
  EXPECT_EQ(Name(2), "KORR");
  EXPECT_EQ(Title(2), "THE BOLD");
  EXPECT_EQ(Name(3), "MAELIS");
  EXPECT_EQ(Title(3), "KEEPER OF SPRINGS");
  // Ids from the squares the party stood on: (level << 10) | (x << 5) | y.
  const int ids[4] = {4 * 32 + 1, 6 * 32 + 1, 9 * 32 + 1, 12 * 32 + 1};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(d.characters[c].id, ids[c]) << c;
  EXPECT_FALSE(d.characters[0].flags & CF_MALE);
  EXPECT_TRUE(d.characters[1].flags & CF_MALE);
  EXPECT_EQ(d.characters[0].maxHealth, 80);
  EXPECT_EQ(GetAttributeMaximum(d.characters[0], 1), 60);
  // The reincarnated champion lost half its health and an eighth of each
  // attribute but luck, gained twelve points and has no experience left.
  EXPECT_EQ(d.characters[2].maxHealth, 75 / 2);
  int points = 0;
  const int before[7] = {60, 45, 60, 30, 45, 35, 35};
  for (int a = 0; a < 7; ++a) {
    const int lost = a == 0 ? before[a] : std::max(30, before[a] - before[a] * 2 / 16);
    points += GetAttributeMaximum(d.characters[2], a) - lost;
  }
  EXPECT_EQ(points, 12);
  EXPECT_EQ(GetSkillExperience(d.characters[2], 4), 0u);
  // Possessions: off the walls and in the slots.
  EXPECT_EQ(GetPossession(d.characters[0], SLOT_ACTION_HAND), sword);
  EXPECT_EQ(GetPossession(d.characters[1], SLOT_POUCH_FIRST), flask);
  EXPECT_EQ(GetPossession(d.characters[2], SLOT_ACTION_HAND), torch);
  bool carried = false;
  for (int s = 0; s < kPossessionCount; ++s) carried |= GetPossession(d.characters[3], s) == pouch;
  EXPECT_TRUE(carried);
  for (int x : {4, 6, 9, 12}) EXPECT_EQ(Wall(x, 0), RNnul) << x;
  EXPECT_EQ(CheckCellObjects(), "");
  // The first to join leads and casts; the mirrors are dark.
  EXPECT_EQ(d.leader, 0);
  EXPECT_EQ(d.spellCaster, 0);
  d.partyX = 4;
  TouchFrontWall();
  EXPECT_EQ(d.candidateChampion, 0);
}

}  // namespace
