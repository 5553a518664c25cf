// The fuse on the final creature: where it gets away to (near squares in
// every direction before far ones, never over a cage or a wall) and when it
// cannot, the closing sequence.
#include "champions/endgame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dungeon/levels.h"
#include "joining_test.h"

namespace {

using vyrtest::JoiningTest;

class FuseTest : public JoiningTest {
 protected:
  static inline bool* sequenceStarted = nullptr;
  bool started = false;
  RN lord = RNnul;

  void SetUp() override {
    JoiningTest::SetUp();
    sequenceStarted = &started;
    gameTables.MonsterTypeFlags = MonsterTypeFlags;
    RegisterRoutine(RID_RunEndgame, [](const RoutineFrame&, const EngineEvent&) {
      *sequenceStarted = true;
      ReturnFromRoutine();
    });
  }
  void TearDown() override {
    sequenceStarted = nullptr;
    JoiningTest::TearDown();
  }
  // A 7 x 7 room, the creature in the middle at (3, 3), the party at (3, 5)
  // facing north; `place` stages cages and groups.
  template <class F>
  void Room(F place) {
    level = dungeon.AddLevel(7, 7);
    dungeon.Level(level).monsterTypes = {1, kFinalCreatureType};
    dungeon.Party(level, 3, 5, 0);
    dungeon.spareRecords = 40;
    lord = dungeon.Group(level, 3, 3, kFinalCreatureType);
    place();
    dungeon.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
    GrowTimers(60);
    d.characterCount = 0;
  }
  void Cage(int x, int y) { dungeon.Record<CloudRecord>(dungeon.Cloud(level, x, y, 50))->SetType(50); }
  // Where the creature is after the fuse: (x, y), or (-1, -1) when it stayed.
  std::pair<int, int> Fuse() {
    CallRoutine2(RID_AttemptFuse, 3, 3);
    Drain();
    EXPECT_EQ(RoutineStackDepth(), 0);
    for (const auto& box : vyrtest::Headless().boxes) ADD_FAILURE() << box.caption << ": " << box.text;
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 7; ++y)
        if (FindMonsterGroup(x, y) == lord && !(x == 3 && y == 3)) return {x, y};
    return {-1, -1};
  }
};

TEST_F(FuseTest, TheCreatureStepsToTheOneOpenSide) {
  Room([&] { Cage(3, 2), Cage(2, 3), Cage(3, 4); });
  EXPECT_EQ(Fuse(), std::make_pair(4, 3));
  EXPECT_FALSE(started);
}

TEST_F(FuseTest, ItJumpsOverWhatStandsOnTheNearSquareButNotOverACage) {
  Room([&] {
    Cage(3, 2), Cage(2, 3);
    dungeon.Group(level, 4, 3, 1);  // another group east
  });
  // South (3, 4) is open and free: a near move comes before any jump.
  EXPECT_EQ(Fuse(), std::make_pair(3, 4));
}

TEST_F(FuseTest, WithTheNearSquaresTakenItJumpsTwo) {
  Room([&] {
    Cage(3, 2), Cage(2, 3), Cage(3, 4);
    dungeon.Group(level, 4, 3, 1);
  });
  EXPECT_EQ(Fuse(), std::make_pair(5, 3));
}

TEST_F(FuseTest, ShutInOnEverySideTheSequenceStarts) {
  Room([&] { Cage(3, 2), Cage(2, 3), Cage(3, 4), Cage(4, 3); });
  EXPECT_EQ(Fuse(), std::make_pair(-1, -1));
  EXPECT_TRUE(started);
}

TEST_F(FuseTest, NoCreatureNoSequence) {
  Room([&] {});
  CallRoutine2(RID_AttemptFuse, 1, 1);
  Drain();
  EXPECT_FALSE(started);
  EXPECT_EQ(FindMonsterGroup(3, 3), lord);
  CallRoutine2(RID_AttemptFuse, 9, 9);  // outside: not even the burst
  Drain();
  EXPECT_FALSE(started);
}

TEST(EndgameSquares, CagesAndTheCreatureAreFoundOnlyInsideTheLevel) {
  EXPECT_FALSE(IsInsideLevel(-1, 0));
  EXPECT_FALSE(CageOnSquare(-1, 0));
  EXPECT_EQ(FindLordOnSquare(-1, -1), 0);
}

}  // namespace

namespace {

std::vector<std::string>* printedLines = nullptr;

class EndgameTest : public FuseTest {
 protected:
  std::vector<std::string> printed;
  void SetUp() override {
    FuseTest::SetUp();
    RegisterRoutine(RID_RunEndgame, RunEndgame);
    // The end screen waits for a player; here the sequence's own end is what
    // is looked at, so the screen is left at once (the headless game shows it).
    RegisterRoutine(RID_ShowEndOfGame, [](const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); });
    printedLines = &printed;
    view.PrintMessage = [](int16_t, const char* text) { printedLines->push_back(text); };
    std::memcpy(d.tablesItem562.lineBreakText, "\n", 2);
  }
  void TearDown() override {
    printedLines = nullptr;
    FuseTest::TearDown();
  }
};

// Shut in, the creature takes the bursts and the forms, every other group
// of the level dies, and the game ends with "THE END." and no restart.
TEST_F(EndgameTest, TheClosingSequenceRunsToTheEnd) {
  RN other = RNnul;
  Room([&] {
    Cage(3, 2), Cage(2, 3), Cage(3, 4), Cage(4, 3);
    other = dungeon.Group(level, 0, 6, 1);
  });
  d.restartAvailable = 1;
  const uint32_t start = d.gameTime;
  CallRoutine2(RID_AttemptFuse, 3, 3);
  for (int i = 0; i < 5 && RoutineStackDepth() > 0; ++i) Drain();  // some 2,500 blanks of pauses
  EXPECT_EQ(RoutineStackDepth(), 0);
  for (const auto& box : vyrtest::Headless().boxes) ADD_FAILURE() << box.caption << ": " << box.text;
  EXPECT_EQ(d.gameWon, 1);
  EXPECT_EQ(d.endScreenFlag, 1);
  EXPECT_EQ(d.restartAvailable, 0);
  EXPECT_EQ(GetMonsterRecord(lord)->MonsterType(), 26);
  EXPECT_EQ(FindMonsterGroup(3, 3), lord);
  EXPECT_EQ(FindMonsterGroup(0, 6), RNeof);  // the other group is gone
  EXPECT_FALSE(CageOnSquare(3, 3));
  EXPECT_EQ(printed, (std::vector<std::string>{"\n", "THE END.", "\n"}));
  // One clock step after each step of the sequence: the start and the
  // creature; six fire bursts and the form; six mist bursts; the flashes (two
  // steps each for the first four, one for the next four, one for the last
  // four together); two last bursts, the last form, the end flag, the kills.
  EXPECT_EQ(d.gameTime - start, 2u + 7u + 6u + (8u + 4u + 1u) + 5u);
}

}  // namespace

namespace {

// The closing texts on square (0, 0), in the order of their first letters:
// A and B are shown; D, after the missing C, is not.
TEST_F(EndgameTest, TheLetteredClosingTextsUpToTheFirstMissingLetter) {
  std::vector<RN> texts;
  Room([&] {
    Cage(3, 2), Cage(2, 3), Cage(3, 4), Cage(4, 3);
    for (int i = 0; i < 3; ++i) texts.push_back(dungeon.Text(level, 0, 0));
  });
  // Texts 0-2, in chain order: "BY", "DZ", "AX" (codes: A is 0, 31 ends a text).
  const int codes[3][3] = {{1, 24, 31}, {3, 25, 31}, {0, 23, 31}};
  std::vector<uint8_t> packed;
  std::vector<uint32_t> offsets;
  for (const auto& c : codes) {
    offsets.push_back(static_cast<uint32_t>(packed.size() / 2));
    const uint16_t w = static_cast<uint16_t>(c[0] << 10 | c[1] << 5 | c[2]);
    packed.push_back(static_cast<uint8_t>(w >> 8));
    packed.push_back(static_cast<uint8_t>(w));
  }
  for (int i = 0; i < 3; ++i) GetTextRecord(texts[static_cast<size_t>(i)])->SetTextIndex(i);
  d.packedTexts = packed.data();
  d.textOffsets = reinterpret_cast<uint8_t*>(offsets.data());
  d.packedTextWordCount = static_cast<uint32_t>(packed.size() / 2);
  d.dungeonHeader[6] = 3;
  d.dungeonHeader[7] = 0;
  CallRoutine2(RID_AttemptFuse, 3, 3);
  for (int i = 0; i < 10 && RoutineStackDepth() > 0; ++i) Drain();  // and 780 blanks a text
  EXPECT_EQ(RoutineStackDepth(), 0);
  EXPECT_EQ(printed, (std::vector<std::string>{"\nX", "\nY", "\n", "THE END.", "\n"}));
  d.packedTexts = nullptr;
  d.textOffsets = nullptr;
  d.packedTextWordCount = 0;
}

}  // namespace
