// The whole program in this process, registered as at start-up, playing the
// recorded games of tests/game/replay on the demo dungeon headless, with a
// sound log in the sound slot and the view's per-tick step and message
// printer watched: what happens tick by tick on the way, which the end state
// of a run does not show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "champions/end_screen.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "display/view_service.h"
#include "dungeon/game_memory.h"
#include "dungeon/levels.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/window.h"
#include "platform/headless.h"
#include "startup.h"
#include "support/frame_fixture.h"
#include "support/save_test.h"
#include "support/temp_dir.h"

namespace {

namespace hl = platform::headless;

struct Sound {
  uint32_t time;
  int level;
  SoundId id;
  Square at;
  SoundMode mode;
};
struct Tick {
  uint32_t time;
  int level, x, y;
  CellFlags watched;  // the watched square's flags, or 0xff off its level
};

std::vector<Sound> sounds;
std::vector<Tick> ticks;
std::vector<std::string> printed;
int watchedLevel = 0;
Square watchedSquare{0, 0};
void (*updateMessageArea)() = nullptr;
void (*printMessage)(int16_t, const char*) = nullptr;

// Every tick calls the message area's update once, after the game time
// moved on.
void EveryTick() {
  const bool onLevel = d.partyLevel == watchedLevel && LevelCount() > watchedLevel;
  ticks.push_back({d.gameTime, d.partyLevel, d.partyX, d.partyY,
                   onLevel ? GetCellFlagsOnLevel(watchedLevel, watchedSquare.x, watchedSquare.y)
                           : static_cast<CellFlags>(0xff)});
  updateMessageArea();
}

bool PlaybackNotOver() {
  bool& seen = hl::Get().playbackSeen;
  if (IsPlaybackActive()) seen = true;
  if (seen && EndScreenAwaitsPlayer()) return false;  // a won game's victory screen
  return !seen || IsPlaybackActive();
}

class PlayedGameTest : public ::testing::Test {
 protected:
  std::string source;
  void SetUp() override {
    const char* root = std::getenv("VYR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    source = root;
    sounds.clear();
    ticks.clear();
    printed.clear();
  }
  // The game the playback ended in is still loaded.
  void TearDown() override { FreeGameMemory(0); }

  // Plays the file to its end in `dir`, watching a square's flags each tick.
  void Play(const vyrtest::TempDir& dir, const std::string& play, int level, Square watch) {
    FreeGameMemory(0);  // what an earlier test of this program left
    vyrtest::ResetHeadlessFrame();
    RegisterSubsystems();
    std::vector<uint8_t> graphics;
    std::string error;
    ASSERT_TRUE(builder::BuildDemoGraphicsFile({}, graphics, error)) << error;
    dir.Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
    vyrtest::WriteDemoDungeon();
    ASSERT_FALSE(HasFatalFailure());
    std::ifstream config(source + "/data/config.txt", std::ios::binary);
    std::stringstream text;
    text << config.rdbuf();
    dir.Write("config.txt", text.str());
    watchedLevel = level;
    watchedSquare = watch;
    sound.RequestSound = [](SoundId id, Square at, SoundMode mode) {
      sounds.push_back({d.gameTime, d.currentLevel, id, at, mode});
    };
    updateMessageArea = view.UpdateMessageArea;
    view.UpdateMessageArea = EveryTick;
    printMessage = view.PrintMessage;
    view.PrintMessage = [](int16_t colour, const char* text) {
      printed.push_back(text ? text : "");
      printMessage(colour, text);
    };
    hl::Get().arguments = {"PLAY=" + source + "/tests/game/replay/" + play, "DIRECTORY=" + dir.path() + "/"};
    hl::Get().endlessTimers = true;
    hl::Get().keepRunning = PlaybackNotOver;
    EXPECT_EQ(RunProgram(&hl::GetApi()), 0);
    EXPECT_FALSE(FatalErrorPending());
    EXPECT_TRUE(vyrtest::BoxTexts().empty()) << vyrtest::BoxTexts()[0];
  }
};

// The pad off the stairs on level 1 opens the door north of it one step a
// tick, from closed (4) to open (0), with the door's sound at each step and
// no other sound there.
TEST_F(PlayedGameTest, TheCellarPadOpensTheDoorAStepATickWithItsSound) {
  vyrtest::TempDir dir;
  Play(dir, "demo_walk.play", 1, {7, 2});
  std::vector<int> states;  // the door's state at each tick on level 1, changes only
  uint32_t firstOpening = 0;
  for (const Tick& t : ticks) {
    if (t.watched == 0xff) continue;
    const int state = t.watched & 7;
    if (!states.empty() && states.back() == state) continue;
    if (states.size() == 1) firstOpening = t.time;
    if (!states.empty()) {
      EXPECT_EQ(t.time, firstOpening + states.size() - 1) << "one step a tick";
    }
    states.push_back(state);
  }
  EXPECT_EQ(states, (std::vector<int>{4, 3, 2, 1, 0}));
  std::vector<uint32_t> doorSounds;
  for (const Sound& s : sounds)
    if (s.level == 1 && s.at.x == 7 && s.at.y == 2) {
      EXPECT_EQ(s.id, SoundId::kDoorStep);
      EXPECT_EQ(s.mode, SoundMode::kPartyLevel);
      doorSounds.push_back(s.time);
    }
  ASSERT_EQ(doorSounds.size(), 4u);
  for (size_t i = 1; i < doorSounds.size(); ++i) EXPECT_EQ(doorSounds[i], doorSounds[0] + i);
}

// The pad by the pit shows its hidden text and opens the pit; the party that
// steps back into it is on level 1 from the next tick, on the square below.
// The teleporter that a pad switched on sent it there turned, with its sound.
TEST_F(PlayedGameTest, ThePitPadShowsItsTextAndThePitDropsThePartyAtTheNextTick) {
  vyrtest::TempDir dir;
  Play(dir, "dungeon_alive.play", 0, {13, 6});
  bool textShown = false;
  for (const std::string& p : printed) textShown |= p.find("THE FLOOR GIVES WAY") != std::string::npos;
  EXPECT_TRUE(textShown);

  size_t fall = ticks.size();
  for (size_t i = 0; i + 1 < ticks.size(); ++i)
    if (ticks[i].level == 0 && ticks[i + 1].level == 1) fall = i;
  ASSERT_LT(fall, ticks.size());
  EXPECT_EQ(ticks[fall].watched & 8, 8) << "the pit is open";
  EXPECT_EQ(ticks[fall + 1].time, ticks[fall].time + 1);
  EXPECT_EQ(ticks[fall + 1].x, 13);
  EXPECT_EQ(ticks[fall + 1].y, 6);

  int teleports = 0;
  for (const Sound& s : sounds)
    if (s.id == SoundId::kTeleport && s.level == 0 && s.at.x == 13 && s.at.y == 1) ++teleports;
  EXPECT_EQ(teleports, 1);
  EXPECT_EQ(d.gameWon, 1);
}

}  // namespace
