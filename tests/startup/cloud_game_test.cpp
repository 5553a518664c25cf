// The whole program in this process, registered as at start-up, resuming a
// saved game that the data builder writes from
// tests/game/replay/cloud_party.dungeon and playing
// tests/game/replay/cloud_party.play headless: a poison cloud on the square
// of a party of two hurts both champions at each tick while its strength
// runs 12, 9, 6 and 3, and then is gone. The recording of the game is played
// back by a second run, which must see the same ticks and record the same
// events. The action area, which is not part of this program yet, is a double.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/save_writer.h"
#include "common/champion_fields.h"
#include "common/game_record.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "display/view_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/game_memory.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/routines.h"
#include "frame/window.h"
#include "game/timer_queue.h"
#include "platform/headless.h"
#include "startup.h"
#include "support/frame_fixture.h"
#include "support/in_process_game.h"
#include "support/in_process_play.h"
#include "support/save_fixture.h"
#include "support/save_test.h"
#include "support/temp_dir.h"
#include "support/recordings.h"

namespace {

namespace hl = platform::headless;

// The folder the test program started in (the fixture's temporary folder
// becomes the current one).
const std::string startFolder = std::filesystem::current_path().string();

constexpr int kCloudX = 3, kCloudY = 2;

// What one tick leaves: the time, both champions' health and the strength
// of the cloud on the party's square (-1 when there is none).
struct Tick {
  uint32_t time;
  int health0, health1, strength;
  bool operator==(const Tick&) const = default;
};
std::vector<Tick> ticks;
void (*updateMessageArea)() = nullptr;

int CloudStrength() {
  if (LevelCount() == 0) return -1;
  int32_t steps = 0;
  for (RN r = GetFirstObjectOnLevel(0, kCloudX, kCloudY); r != RNeof && r != RNnul && steps < 100;
       r = NextObject(r), ++steps)
    if (GetDBNumber(r) == DB_CLOUD) return GetCloudRecord(r)->Strength();
  return -1;
}

// Every tick calls the message area's update once, after the game time
// moved on.
void EveryTick() {
  if (d.gameRunning != 0 && d.characterCount == 2)
    ticks.push_back({d.gameTime, d.characters[0].health, d.characters[1].health, CloudStrength()});
  updateMessageArea();
}


// The event lines of a record file without the playback's end mark and the
// load signature, which each run writes for the game it resumes itself.
std::vector<std::string> Events(const std::string& text) { return vyrtest::RecordedEvents(text, false); }

class CloudGameTest : public vyrtest::InProcessGameTest {
 protected:
  // Plays the file to its end on the saved game, recording.
  void Play(const std::string& play) {
    ticks.clear();
    PrepareRun("tests/game/replay/cloud_party.dungeon");
    RegisterRoutine(RID_UpdateActionArea, [](const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); });
    updateMessageArea = view.UpdateMessageArea;
    view.UpdateMessageArea = EveryTick;
    vyrtest::PlayInProcess(play, dir.path() + "/");
  }
};

TEST_F(CloudGameTest, APoisonCloudHurtsThePartyAtEachStrengthAndGoes) {
  Play(source + "/tests/game/replay/cloud_party.play");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  const std::string recorded = dir.Read("Record000.log");
  const std::vector<Tick> first = ticks;
  // For a person to look at, and to take checks from when the play file grows.
  std::ofstream(startFolder + "/cloud_party_record.log", std::ios::binary) << recorded;

  // The strength each tick leaves, and at which ticks each champion lost
  // health.
  std::vector<int> strengths;
  std::vector<uint32_t> hurt0, hurt1;
  for (size_t i = 1; i < first.size(); ++i) {
    if (first[i].time == first[i - 1].time) continue;
    if (first[i].strength != first[i - 1].strength) strengths.push_back(first[i].strength);
    if (first[i].health0 < first[i - 1].health0) hurt0.push_back(first[i].time);
    if (first[i].health1 < first[i - 1].health1) hurt1.push_back(first[i].time);
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().strength, 12);
  EXPECT_EQ(strengths, (std::vector<int>{9, 6, 3, -1}));
  // Hurt at 12, 9, 6 and 3: by the ticks 101 to 104 (seen one tick on).
  const std::vector<uint32_t> hurtTicks = {102, 103, 104, 105};
  EXPECT_EQ(hurt0, hurtTicks);
  EXPECT_EQ(hurt1, hurtTicks);
  for (uint16_t i = 0; i < timerQueue.count; ++i)
    EXPECT_NE(timerQueue.timers[timerQueue.timerIndex[i]].type, TT_CLOUD) << "the cloud's timer is gone";

  std::ofstream(dir.path() + "/replay.log", std::ios::binary) << vyrtest::WithoutPlaybackEndMarks(recorded);
  Play(dir.path() + "/replay.log");
  EXPECT_EQ(ticks, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  EXPECT_EQ(Events(dir.Read("Record001.log")), Events(recorded));
}

}  // namespace
