// The runner of the dungeon designer's script filters, with a double for the
// scripting machine.
#include "game/filters.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "dsa/script_service.h"
#include "dungeon/script_data.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "frame/messages.h"
#include "game/party_moves.h"
#include "game/registration.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

struct ScriptRun {
  RN actuator;
  int32_t level, x, y, position, filterFlag, currentLevel, count, word1;
  uint8_t action;
};
std::vector<ScriptRun> runs;

// Each script adds 10 to word 1 and tells what it saw.
void ScriptDouble(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y, int32_t position,
                  int32_t filterFlag, DSALocalVariables*) {
  runs.push_back({actuator, level, x, y, position, filterFlag, d.currentLevel, currentFilterParameters->word[0],
                  GetFilterParameter(1), timer ? timer->action : uint8_t{255}});
  SetFilterParameter(1, GetFilterParameter(1) + 10);
}

class FilterTest : public vyrtest::FrameTest {
 protected:
  vyrtest::DungeonBuilder dungeon;
  RN first = RNnul, second = RNnul;

  void SetUp() override {
    FrameTest::SetUp();
    runs.clear();
    scripts.RunDSA = ScriptDouble;
    dungeon.AddLevel({"....", "....", "...."});
    dungeon.AddLevel({"....", "....", "...."});
    first = dungeon.Actuator(1, 2, 1, ACTUATOR_DSA, 3);
    dungeon.Actuator(1, 2, 1, ACTUATOR_COUNTER);  // not a script
    second = dungeon.Actuator(1, 2, 1, ACTUATOR_DSA, 3);
    dungeon.Party(0, 0, 0, 0);
    dungeon.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
  }
  void TearDown() override {
    ClearKeyedRecordStore();
    dungeon.Release();
    FrameTest::TearDown();
  }
  void PlaceFilter(uint32_t key, int32_t level, int32_t x, int32_t y, int32_t position) {
    const int32_t where = PackLocation(level, x, y, position);
    ASSERT_TRUE(StoreKeyedRecord(key, &where, 1));
  }
};

// Every script actuator of the filter's square runs, in chain order, on the
// filter's level over one parameter block; the caller's block and level
// are its own again afterwards.
TEST_F(FilterTest, EveryScriptOfTheSquareRunsInChainOrderOverOneBlock) {
  PlaceFilter(KEY_MOVE_FILTER, 1, 2, 1, 3);
  FilterParameterBlock callers{};
  FilterParameterBlock* before = BeginFilterParameters(&callers, 2);
  int32_t event[kPartyMoveWords] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
  FilterPartyMove(event);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].actuator, first);
  EXPECT_EQ(runs[1].actuator, second);
  for (const ScriptRun& r : runs) {
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.currentLevel, 1);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.position, 3);
    EXPECT_EQ(r.filterFlag, 1);
    EXPECT_EQ(r.count, kPartyMoveWords);
  }
  EXPECT_EQ(runs[1].word1, 15);  // the second script sees what the first wrote
  EXPECT_EQ(event[0], 25);
  EXPECT_EQ(event[12], 7);
  EXPECT_EQ(currentFilterParameters, &callers);
  EXPECT_EQ(d.currentLevel, 0);
  EndFilterParameters(before);
}

TEST_F(FilterTest, NoFilterOrAPlaceOutsideTheDungeonRunsNothing) {
  int32_t words[3] = {1, 2, 3};
  EXPECT_FALSE(RunScriptFilter(KEY_EAT_FILTER, words, 3));
  PlaceFilter(KEY_EAT_FILTER, 5, 2, 1, 0);  // no level 5
  EXPECT_FALSE(RunScriptFilter(KEY_EAT_FILTER, words, 3));
  PlaceFilter(KEY_DESCRIBE_FILTER, 0, 1, 1, 0);  // a square without scripts
  EXPECT_FALSE(RunScriptFilter(KEY_DESCRIBE_FILTER, words, 3));
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(words[0], 1);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
}

// The party-move filter on a dungeon of its own, with the real parameter
// blocks and a double for the scripting machine.
class MoveFilterTest : public vyrtest::FrameTest {
 protected:
  vyrtest::DungeonBuilder b;
  void TearDown() override {
    ClearKeyedRecordStore();
    b.Release();
    vyrtest::FrameTest::TearDown();
  }
};

// The game's registration fills the party-move filter's slot with this runner.
TEST_F(MoveFilterTest, TheGamesRegistrationFillsTheMoveFilter) {
  RegisterGameSubsystem();
  EXPECT_EQ(scripts.FilterPartyMove, &FilterPartyMove);
}

// The move filter: without a filter record the event is unchanged; with one,
// the script actuator on the filter's square gets the thirteen words and
// what it writes comes back.
TEST_F(MoveFilterTest, TheMoveFilterRunsTheScriptOnItsSquare) {
  b.AddLevel({"#####", "#....", "#####"});
  b.Actuator(0, 4, 1, ACTUATOR_DSA);
  b.Party(0, 1, 1, DIR_EAST);
  b.Build();
  ASSERT_TRUE(OpenKeyedRecordStore());
  constexpr int32_t kMoveForward = 3, kFlags = 1, kCode = 7, kCancel = 1;
  int32_t e[13] = {3, 0, 0, 2, 2, 2, 2, kMoveForward, 1, 0, 0, 0, 0};
  int32_t before[13];
  std::memcpy(before, e, sizeof e);
  FilterPartyMove(e);
  EXPECT_EQ(std::memcmp(e, before, sizeof e), 0);
  EXPECT_FALSE(FatalErrorPending());

  static int32_t seenCount, seenCode, runLevel;
  seenCount = seenCode = runLevel = -1;
  scripts.RunDSA = [](RN, const TimerRecord*, int32_t level, int32_t, int32_t, int32_t, int32_t,
                      DSALocalVariables*) {
    seenCount = currentFilterParameters->word[0];
    seenCode = GetFilterParameter(1 + kCode);
    runLevel = level;
    SetFilterParameter(1 + kFlags, kCancel);
  };
  const int32_t filterAt = PackLocation(0, 4, 1, 0);
  ASSERT_TRUE(StoreKeyedRecord(KEY_MOVE_FILTER, &filterAt, 1));
  FilterPartyMove(e);
  EXPECT_EQ(seenCount, 13);
  EXPECT_EQ(seenCode, kMoveForward);
  EXPECT_EQ(runLevel, 0);
  EXPECT_EQ(e[kFlags], kCancel);
  EXPECT_EQ(currentFilterParameters, nullptr);  // the caller's block again
}

}  // namespace
