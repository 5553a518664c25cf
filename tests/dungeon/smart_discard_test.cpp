// SmartDiscard on generated dungeons: what it counts, what it may take and
// what it never takes, its parameters, its trace, and a golden trace of its
// states, candidates, priorities and draws.

#include "dungeon/smart_discard.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dungeon/level_fixture.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "dungeon/discard_service.h"
#include "game/simulation_service.h"
#include "frame/trace.h"
#include "support/temp_dir.h"

#ifndef VYR_GOLDEN_DIR
#error "VYR_GOLDEN_DIR names the folder of the golden traces"
#endif

namespace vyrtest {
namespace {

namespace fs = std::filesystem;

std::vector<RN> removed;  // what was taken off the map

int32_t WeaponsInUse() {
  int32_t n = 0;
  for (int32_t i = 0; i < GetDatabaseCount(DatabaseTable, DB_WEAPON); ++i)
    if (LoadWord(DatabaseTable.base[DB_WEAPON] + 4 * i) != RNnul) ++n;
  return n;
}

class SmartDiscardTest : public LevelTest {
 public:
  DungeonBuilder& B() { return *builder; }
  void SetUp() override {
    LevelTest::SetUp();
    removed.clear();
    discard.AddDiscardParameters = AddDiscardParameters;
    discard.SetSmartDiscardTrace = SetSmartDiscardTrace;
    simulation.MoveObjectOffMap = [](RN r, int32_t x, int32_t y) {
      removed.push_back(r);
      RemoveObjectFromCell(r, x, y, nullptr);
    };
    // An object table whose entries stand for the ObjectType of their own
    // number, except that DAGGER's type is found first at entry 40.
    for (int16_t i = 0; i < kObjectInfoCount; ++i) d.tablesItem559.objectInfo[i].type = i;
    d.tablesItem559.objectInfo[32].type = 0;
    d.tablesItem559.objectInfo[40].type = 32;
    d.tablesItem559.objectInfo[41].type = 32;
    d.RandomNumber = 0x12345678;
    randomDrawCount = 0;
  }
  void TearDown() override {
    CloseTraceFile();
    CloseEveryFile();
    if (!root.empty()) fs::remove_all(root);
    LevelTest::TearDown();
  }
  void StartUp() {
    FeedBuiltInDiscardLines();
    ApplySmartDiscardParameters();
  }
  // Three 32 by 32 levels, the party on level 0.
  void Levels(int32_t partyLevel = 0) {
    for (int i = 0; i < 3; ++i) b().AddLevel(32, 32);
    b().Party(partyLevel, 0, 0);
  }
  // n weapons spread over a level, about seven a cell; each gets `dress`.
  void Weapons(int32_t level, int32_t n, const std::function<void(RN, int32_t, int32_t)>& before = {},
               int32_t type = 0) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t x = i % 32, y = i / 32 % 32;
      if (before && i < 1024) before(RNnul, x, y);
      b().Weapon(level, x, y, type);
    }
  }
  // Steps from the start of a cycle until it moves on to clothing; the
  // number of steps, or -1 when it did not within the budget.
  int32_t RunWeaponCycle(int32_t budget = 5000) {
    SmartDiscard(true);
    for (int32_t step = 1; step <= budget; ++step) {
      SmartDiscard(false);
      if (smartDiscard.mode == static_cast<int32_t>(SmartDiscardMode::ModeDiscard))
        heapAtDiscard = std::max(heapAtDiscard, smartDiscard.heapCount);
      if (smartDiscard.database == DB_CLOTHING) return step;
    }
    return -1;
  }
  void TraceInTempDir() {
    char pattern[] = "/tmp/vyr-discard-XXXXXX";
    root = mkdtemp(pattern);
    SetProgramDirectory(root.c_str());
  }
  std::string ReadTrace() {
    std::ifstream in(root / "TRACE000.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int32_t heapAtDiscard = 0;
  fs::path root;
};

TEST_F(SmartDiscardTest, CandidatesPackLevelColumnAndRowInSixBitsEach) {
  const DiscardSpot spots[] = {{0, {0, {0, 0}}}, {179, {63, {63, 63}}}, {23, {2, {31, 5}}}, {127, {40, {1, 62}}}};
  for (const DiscardSpot& s : spots) EXPECT_EQ(UnpackDiscardCandidate(PackDiscardCandidate(s)), s);
  const DiscardCandidate c = PackDiscardCandidate({23, {2, {31, 5}}});
  EXPECT_EQ(c.bytes[0], 23);
  const uint32_t v = c.bytes[1] | c.bytes[2] << 8 | c.bytes[3] << 16;
  EXPECT_EQ(v, 5u | 31u << 6 | 2u << 12);
}

TEST_F(SmartDiscardTest, BuiltInLinesAndDefaultFillTheRecords) {
  StartUp();
  // DAGGER goes to the first entry whose type is 32, DEFAULT fills the rest.
  const DiscardParameters& dagger = smartDiscard.parameters[40];
  EXPECT_EQ(dagger.threshold, 10);
  EXPECT_EQ(dagger.levelTerm, 50.0f);
  EXPECT_EQ(dagger.baseTerm, 20.0f);
  EXPECT_EQ(dagger.slope, 1.0f);
  EXPECT_EQ(smartDiscard.parameters[41].threshold, 30);
  const DiscardParameters& boulder = smartDiscard.parameters[128];
  EXPECT_EQ(boulder.threshold, 20);
  EXPECT_EQ(boulder.baseTerm, 70.0f);
  const DiscardParameters& steak = smartDiscard.parameters[175];
  EXPECT_EQ(steak.threshold, 150);
  EXPECT_EQ(steak.levelTerm, 0.0f);
  EXPECT_EQ(steak.slope, 0.0f);
  for (int32_t i : {0, 1, 23, 32, 99, 179, 198}) {
    const DiscardParameters& p = smartDiscard.parameters[i];
    EXPECT_EQ(p.threshold, 30) << i;
    EXPECT_EQ(p.levelTerm, 50.0f) << i;
    EXPECT_EQ(p.baseTerm, 20.0f) << i;
    EXPECT_EQ(p.slope, 1.0f) << i;
  }
  EXPECT_TRUE(BoxTexts().empty());
  // Applying starts the cycle from weapons.
  EXPECT_EQ(smartDiscard.mode, static_cast<int32_t>(SmartDiscardMode::ModeCount));
  EXPECT_EQ(smartDiscard.database, DB_WEAPON);
}

TEST_F(SmartDiscardTest, AKindNoObjectHasLeavesTheFirstEntryAlone) {
  // No entry has the boulder's type: its line must not land on entry 0.
  d.tablesItem559.objectInfo[128].type = 0;
  StartUp();
  EXPECT_EQ(smartDiscard.parameters[0].threshold, 30);
  EXPECT_EQ(smartDiscard.parameters[0].baseTerm, 20.0f);
  EXPECT_EQ(smartDiscard.parameters[128].threshold, 30);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SmartDiscardTest, NamesTooLongAreRefusedAndUnknownNamesReported) {
  EXPECT_EQ(AddDiscardParameters("SIXTEEN LETTERSX", 1, 1, 1, 1), 1);
  EXPECT_EQ(AddDiscardParameters("FIFTEEN LETTERS", 1, 1, 1, 1), 0);
  ApplySmartDiscardParameters();
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].text, "FIFTEEN LETTERS");
  EXPECT_EQ(Headless().boxes[0].caption, "Unknown SmartDiscard Object");
  // Without DEFAULT every record stays unset.
  EXPECT_EQ(smartDiscard.parameters[23].threshold, -1);
}

TEST_F(SmartDiscardTest, DamagedStateOrDatabaseStopsWithAWarning) {
  struct Case {
    int32_t mode, database;
    const char* box;
  };
  const Case cases[] = {
      {7, DB_WEAPON, "Unknown state in SmartDiscard"},
      {static_cast<int32_t>(SmartDiscardMode::NewDB), DB_POTION, "Illegal DB"},
      {static_cast<int32_t>(SmartDiscardMode::ModeCount), DB_POTION, "SmartDiscard Unknown DB Type"},
      {static_cast<int32_t>(SmartDiscardMode::ModeDiscard), DB_POTION, "Unknown DB type in SD"},
  };
  for (const Case& c : cases) {
    Headless().boxes.clear();
    smartDiscard.mode = c.mode;
    smartDiscard.database = c.database;
    SmartDiscard(false);
    ASSERT_EQ(Headless().boxes.size(), 1u) << c.box;
    EXPECT_EQ(Headless().boxes[0].text, c.box);
    EXPECT_EQ(Headless().boxes[0].caption, "Warning");
    EXPECT_EQ(smartDiscard.mode, static_cast<int32_t>(SmartDiscardMode::NotActive));
    SmartDiscard(false);  // and stays quiet
    EXPECT_EQ(Headless().boxes.size(), 1u);
  }
}

// The rules of what may go, one generated dungeon a case.
TEST_F(SmartDiscardTest, WhatMayBeDiscarded) {
  struct Case {
    const char* name;
    std::function<void(SmartDiscardTest&)> build;
    int32_t deleted;
    int32_t heap;      // candidates when the discards begin
    int32_t refusals;  // at the end of the weapon cycle; -1 any
  };
  const Case cases[] = {
      {"6999 weapons are counted and scanned but kept",
       [](SmartDiscardTest& t) { t.Levels(); t.Weapons(2, 6999); }, 0, 1050, 0},
      {"7001 weapons far from the party lose two",
       [](SmartDiscardTest& t) { t.Levels(); t.Weapons(2, 7001); }, 2, 1050, -1},
      {"on the next level they go too",
       [](SmartDiscardTest& t) { t.Levels(); t.Weapons(1, 7001); }, 2, 1050, -1},
      {"nothing on the party's level goes; 501 refusals end the cycle",
       [](SmartDiscardTest& t) { t.Levels(2); t.Weapons(2, 7001); }, 0, 1050, 501},
      {"a kind at its threshold is kept",
       [](SmartDiscardTest& t) {
         t.Levels();
         t.Weapons(2, 7001);
         AddDiscardParameters("DEFAULT", 7001, 50, 20, 1);
       },
       0, 1050, 501},
      {"items after a wall switch are never candidates",
       [](SmartDiscardTest& t) {
         t.Levels();
         t.Weapons(2, 7001, [&t](RN, int32_t x, int32_t y) { t.B().Actuator(2, x, y, 1); });
       },
       0, 0, 0},
      {"a disabled actuator hides nothing",
       [](SmartDiscardTest& t) {
         t.Levels();
         t.Weapons(2, 7001, [&t](RN, int32_t x, int32_t y) { t.B().Actuator(2, x, y, 0); });
       },
       2, 1050, -1},
      {"important items are never candidates",
       [](SmartDiscardTest& t) {
         t.Levels();
         for (int32_t i = 0; i < 7001; ++i)
           t.B().Record<WeaponRecord>(t.B().Weapon(2, i % 32, i / 32 % 32))->SetImportant(true);
       },
       0, 0, 0},
      {"items in chests and carried by monsters are never candidates",
       [](SmartDiscardTest& t) {
         t.Levels();
         const RN chest = t.B().Chest(2, 3, 3);
         const RN group = t.B().Group(2, 4, 4, 1);
         for (int32_t i = 0; i < 7001; ++i) t.B().Carry(i % 2 ? chest : group, DB_WEAPON);
       },
       0, 0, 0},
      {"types outside the table are neither counted nor chosen",
       [](SmartDiscardTest& t) { t.Levels(); t.Weapons(2, 7001, {}, 100); }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    builder = std::make_unique<DungeonBuilder>();
    ResetSmartDiscard();
    discard.AddDiscardParameters = AddDiscardParameters;
    FeedBuiltInDiscardLines();
    removed.clear();
    heapAtDiscard = 0;
    c.build(*this);
    b().Build();
    ApplySmartDiscardParameters();
    const int32_t before = WeaponsInUse();
    ASSERT_GT(RunWeaponCycle(), 0);
    EXPECT_EQ(static_cast<int32_t>(removed.size()), c.deleted);
    EXPECT_EQ(WeaponsInUse(), before - c.deleted);
    EXPECT_EQ(heapAtDiscard, c.heap);
    if (c.refusals >= 0) {
      EXPECT_EQ(smartDiscard.refusals, c.refusals);
    }
    for (RN r : removed) EXPECT_EQ(GetDBNumber(r), DB_NONE);  // the record and its name are free
    EXPECT_EQ(CheckCellObjects(), "");
    EXPECT_TRUE(BoxTexts().empty());
  }
}

TEST_F(SmartDiscardTest, ItemsPickedUpOrMadeImportantAfterTheScanAreRefusals) {
  Levels();
  Weapons(2, 7001);
  b().Build();
  StartUp();
  int32_t steps = 0;
  while (smartDiscard.mode != static_cast<int32_t>(SmartDiscardMode::ModeDiscard) && steps++ < 1000)
    SmartDiscard(false);
  ASSERT_EQ(smartDiscard.total, 7001);
  // Half the cells emptied, the rest made important.
  for (int32_t x = 0; x < 32; ++x)
    for (int32_t y = 0; y < 32; ++y)
      for (RN r : CellChain(2, x, y)) {
        if ((x + y) % 2) {
          SetCurrentLevel(2);
          RemoveObjectFromCell(r, x, y, nullptr);
        } else {
          GetWeaponRecord(r)->SetImportant(true);
        }
      }
  const int32_t before = WeaponsInUse();
  while (smartDiscard.database == DB_WEAPON && steps++ < 3000) SmartDiscard(false);
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(WeaponsInUse(), before);
  EXPECT_EQ(smartDiscard.database, DB_CLOTHING);
}

TEST_F(SmartDiscardTest, TraceFollowsTheTimerAndAIOptions) {
  TraceInTempDir();
  struct Step {
    int32_t kind;
    bool on;
    bool traced;
  };
  const Step steps[] = {
      {1, true, true},  {1, false, false}, {0, true, true},   {1, true, true},
      {1, false, false}, {0, true, false}, {0, false, false}, {0, true, true},
  };
  for (const Step& s : steps) {
    SetTraceOption(s.kind, s.on);
    EXPECT_EQ(IsSmartDiscardTraceOn(), s.traced) << s.kind << s.on;
  }
}

// Every state of a short cycle on a small dungeon: counting, the scan's
// pushes, then (with the total raised to the limit) pops and discards. The
// text holds the trace file: the priorities as computed, and a line a step
// with the state, the heap's candidates and the generator's draw count.
TEST_F(SmartDiscardTest, GoldenTrace) {
  TraceInTempDir();
  for (int i = 0; i < 4; ++i) b().AddLevel(3, 3);
  b().Party(0, 1, 1);
  b().Weapon(0, 0, 0, 1);
  b().Weapon(1, 2, 1, 1);
  b().Weapon(2, 0, 2, 2);
  b().Weapon(2, 0, 2, 1);
  b().Weapon(3, 1, 1, 2);
  b().Weapon(3, 2, 2, 1);
  b().Weapon(3, 2, 2, 3);
  b().Build();
  FeedBuiltInDiscardLines();
  SetTraceOption(1, true);
  ASSERT_TRUE(IsSmartDiscardTraceOn());
  ApplySmartDiscardParameters();
  bool raised = false;
  for (int32_t step = 1; step <= 40; ++step) {
    SmartDiscard(false);
    if (!raised && smartDiscard.mode == static_cast<int32_t>(SmartDiscardMode::ModeDiscard)) {
      raised = true;
      smartDiscard.total = 7000 + 3;
      for (int32_t k = 24; k <= 26; ++k) smartDiscard.counts[k] += 40;
      std::fprintf(TraceStream(), "-- total raised to 7003\n");
    }
    std::string line = "step " + std::to_string(step) + " mode " + std::to_string(smartDiscard.mode) +
                       " db " + std::to_string(smartDiscard.database) + " total " +
                       std::to_string(smartDiscard.total) + " refusals " +
                       std::to_string(smartDiscard.refusals) + " heap";
    for (int32_t i = 0; i < smartDiscard.heapCount; ++i) {
      const DiscardSpot s = UnpackDiscardCandidate(smartDiscard.heap[i]);
      char e[32];
      std::snprintf(e, sizeof e, " %d@%d:%d,%d", s.infoIndex, s.square.level, s.square.at.x,
                    s.square.at.y);
      line += e;
    }
    line += " draws " + std::to_string(randomDrawCount) + " removed " + std::to_string(removed.size());
    std::fprintf(TraceStream(), "%s\n", line.c_str());
    if (smartDiscard.database == DB_CLOTHING) break;
  }
  SetTraceOption(1, false);
  const std::string got = ReadTrace();
  const fs::path golden = fs::path(VYR_GOLDEN_DIR) / "smart_discard_trace.txt";
  if (std::getenv("VYR_UPDATE_GOLDEN")) std::ofstream(golden) << got;
  std::ifstream in(golden);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "run with VYR_UPDATE_GOLDEN=1 to write " << golden;
  EXPECT_GT(removed.size(), 0u);
  EXPECT_EQ(CheckCellObjects(), "");
}

// A play file with both discard events (a hand-kept text in the tree, first
// recorded from this game): played twice on the same dungeon, every
// SmartDiscard draw and discard repeats, so the traces and the record files
// written while playing are identical, and no check of the play file fails.
class DiscardEventsTest : public SmartDiscardTest {
 public:
  static constexpr uint32_t kTicks = 1200;
  static constexpr uint32_t kSeed = 0x5eed1234;

  // A new run of the program on the same directory: the fixture's reset and
  // set-up again.
  void Game(const std::string& directory) {
    SmartDiscardTest::TearDown();
    SmartDiscardTest::SetUp();
    SetProgramDirectory(directory.c_str());
    builder = std::make_unique<DungeonBuilder>();
    discard.AddDiscardParameters = AddDiscardParameters;
    discard.SetSmartDiscardTrace = SetSmartDiscardTrace;
    discard.PlaybackDiscardPass = [](bool) { SmartDiscard(true); };
    removed.clear();
    Levels();
    Weapons(2, 7001);
    b().Build();
    graphicsSignature = 0x11112222;
    dungeonSignature = 0x33334444;
    d.gameRunning = 1;
    d.RandomNumber = kSeed;
    randomDrawCount = 0;
    FeedBuiltInDiscardLines();
    ApplySmartDiscardParameters();
  }
  // One run; the record file written, with the trace file's text.
  std::pair<std::string, std::string> Run(const TempDir& dir, bool record) {
    StartStopRecording(true);
    if (!record) {
      StartStopPlayback(true);
      EXPECT_TRUE(IsPlaybackActive());
    }
    for (d.gameTime = 1; d.gameTime <= kTicks; ++d.gameTime) {
      SmartDiscard(false);
      if (record && (d.gameTime == 200 || d.gameTime == 700)) {
        const uint16_t code = d.gameTime == 200 ? RC_DISCARD_PASS : RC_DISCARD_PASS_RESET;
        RecordEventValues(0, 0, code);
        SmartDiscard(true);
      }
      RecordedEvent c{};
      while (!record && NextPlaybackEvent(&c)) {
      }
    }
    const std::string path = recordFile.path;
    CloseRecordFile();
    SetTraceOption(1, false);
    std::string trace;
    if (fs::exists(fs::path(dir.path()) / "TRACE000.txt")) trace = dir.Read("TRACE000.txt");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(path);
    fs::remove(fs::path(dir.path()) / "TRACE000.txt");
    return {text.str(), trace};
  }
};

TEST_F(DiscardEventsTest, APlayFileWithBothEventsRepeatsExactly) {
  TempDir dir;
  SetProgramDirectory(dir.path().c_str());
  const fs::path source = fs::path(VYR_GOLDEN_DIR) / "discard_events.play";
  if (std::getenv("VYR_UPDATE_GOLDEN")) {
    Game(dir.path());
    std::string recorded = Run(dir, true).first;
    // The play file turns the SmartDiscard trace on before its first event.
    recorded.insert(recorded.find('\n') + 1, "#AITraceOn\n");
    std::ofstream(source) << recorded;
  }
  std::ifstream in(source);
  std::stringstream play;
  play << in.rdbuf();
  ASSERT_NE(play.str().find(" 2223 "), std::string::npos);
  ASSERT_NE(play.str().find(" 2224 "), std::string::npos);

  std::pair<std::string, std::string> runs[2];
  std::vector<RN> gone[2];
  for (int i = 0; i < 2; ++i) {
    Game(dir.path());
    dir.Write("Playfile.log", play.str());
    runs[i] = Run(dir, false);
    gone[i] = removed;
    ASSERT_EQ(Headless().boxes.size(), 1u) << Headless().boxes[0].text;
    EXPECT_EQ(Headless().boxes[0].text, "End Of PlaybackFile");
  }
  EXPECT_GT(runs[0].second.size(), 1000u);
  EXPECT_NE(runs[0].second.find("Initialize\n"), std::string::npos);
  EXPECT_EQ(runs[0].first, runs[1].first);
  EXPECT_EQ(runs[0].second, runs[1].second);
  EXPECT_FALSE(gone[0].empty());
  EXPECT_EQ(gone[0], gone[1]);
}

}  // namespace
}  // namespace vyrtest
