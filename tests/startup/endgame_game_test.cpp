// The whole program in this process, registered as at start-up, playing
// tests/game/replay/endgame.play headless on the saved game the data builder
// writes from tests/game/replay/endgame.dungeon: the fuse on the final
// creature among its cages, the closing sequence tick by tick (bursts of
// fire and mist, the creature's forms, the other groups killed), the
// lettered closing texts, "THE END." and the victory screen, written as a
// PNG and probed on each champion's row. The recording of that game is
// played back by a second run, which must end the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/png_writer.h"
#include "builder/save_writer.h"
#include "champions/end_screen.h"
#include "common/game_record.h"
#include "display/planar.h"
#include "display/view_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/records.h"
#include "frame/vbl.h"
#include "startup.h"
#include "support/frame_fixture.h"
#include "support/in_process_game.h"
#include "support/in_process_play.h"
#include "support/save_test.h"
#include "support/temp_dir.h"
#include "support/recordings.h"

namespace {

// What happened, in order: "fire N" and "mist N" for the bursts on the
// creature's square (N the burst's strength), "form T" for each of its
// types, "killed" when the other group went, and each printed text.
// The folder the test started in (the run changes the current one).
const std::string startFolder = std::filesystem::current_path().string();

std::vector<std::string>* happened = nullptr;
void (*drawViewport)(int16_t, Square) = nullptr;
void (*printMessage)(int16_t, const char*) = nullptr;
uint32_t blanksAtFuse = 0;
std::vector<RN> cloudsBefore;
int form = -1;
bool killed = false;

int Pixel(const uint8_t* screen, int x, int y) {
  const uint8_t* g = screen + y * 160 + (x / 16) * 8;
  const int bit = 15 - x % 16;
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((g[2 * p] << 8 | g[2 * p + 1]) >> bit & 1) << p;
  return c;
}

// Each tick of the game and of the closing sequence draws the view.
void WatchTick(int16_t facing, Square at) {
  if (d.partyLevel == 0 && d.gameWon != 0) {
    if (blanksAtFuse == 0) blanksAtFuse = vblCount;
    const RN lord = FindMonsterGroupOnLevel(0, 3, 4);
    if (const MonsterRecord* m = lord == RNeof ? nullptr : GetMonsterRecord(lord); m && m->MonsterType() != form) {
      form = m->MonsterType();
      happened->push_back("form " + std::to_string(form));
    }
    // A burst is a cloud on the creature's square that was not there the
    // tick before: type 0 fire, type 3 mist.
    std::vector<RN> now;
    for (RN o = GetFirstObject(3, 4); o != RNeof && o != RNnul && now.size() < 64; o = NextObject(o)) {
      if (GetDBNumber(o) != DB_CLOUD) continue;
      now.push_back(o);
      if (std::find(cloudsBefore.begin(), cloudsBefore.end(), o) != cloudsBefore.end()) continue;
      const int type = GetCloudRecord(o)->Type();
      happened->push_back(type == 0 ? "fire" : type == 3 ? "mist" : "cloud " + std::to_string(type));
    }
    cloudsBefore = now;
    int others = 0;
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 7; ++y) others += !(x == 3 && y == 4) && FindMonsterGroupOnLevel(0, x, y) != RNeof;
    if (others == 0 && !killed) happened->push_back("killed");
    killed = others == 0;
  }
  drawViewport(facing, at);
}

class EndgameGameTest : public vyrtest::InProcessGameTest {
 protected:
  std::vector<std::string> events;

  void SetUp() override {
    InProcessGameTest::SetUp();
    happened = &events;
  }
  void TearDown() override {
    happened = nullptr;
    InProcessGameTest::TearDown();
  }

  // Plays `play`; the end state as text.
  std::string Play(const std::string& play) {
    PrepareRun("tests/game/replay/endgame.dungeon");
    events.clear();
    blanksAtFuse = 0;
    cloudsBefore.clear();
    form = -1;
    killed = false;
    drawViewport = view.DrawViewport;
    view.DrawViewport = WatchTick;
    printMessage = view.PrintMessage;
    view.PrintMessage = [](int16_t colour, const char* text) {
      // A closing text comes with its letter turned into a line break.
      const std::string t = text == nullptr ? "" : text[0] == '\n' ? text + 1 : text;
      if (!t.empty() && t[0] > ' ') happened->push_back("text " + t);
      printMessage(colour, text);
    };
    vyrtest::PlayInProcess(play, dir.path() + "/");
    std::ostringstream s;
    s << "time " << d.gameTime << " random " << std::hex << d.RandomNumber << std::dec << " won " << d.gameWon
      << " restart " << d.restartAvailable << "\n";
    for (const std::string& e : events) s << e << "\n";
    return s.str();
  }
};

TEST_F(EndgameGameTest, TheFuseEndsTheGameOnTheVictoryScreenAndTheRecordingReplays) {
  const std::string first = Play(source + "/tests/game/replay/endgame.play");
  const uint32_t blanks = vblCount - blanksAtFuse;
  ASSERT_TRUE(EndScreenAwaitsPlayer()) << first;
  EXPECT_NE(first.find(" won 1 restart 0\n"), std::string::npos) << first;

  // The order: six bursts of fire growing from 55 by 40, the flash form,
  // six of mist, the flashes, the last fire and mist, the last form, the
  // other group killed, then the texts A and B, never D, and "THE END.".
  // The fuse's own burst of mist comes first.
  const std::vector<std::string> expected = {"form 23", "mist", "fire", "fire", "fire", "fire", "fire", "fire",
                                             "form 25", "mist", "mist", "mist", "mist", "mist", "mist"};
  ASSERT_GE(events.size(), expected.size()) << first;
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + static_cast<long>(expected.size())), expected)
      << first;
  auto at = [&](const std::string& what) {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == what) return static_cast<long>(i);
    return -1L;
  };
  const long lastForm = at("form 26"), killed = at("killed"), a = at("text THE LORD OF THE DEPTHS IS BOUND."),
             b = at("text THE DUNGEON FALLS SILENT."), end = at("text THE END.");
  ASSERT_GE(lastForm, static_cast<long>(expected.size())) << first;
  EXPECT_EQ(events[static_cast<size_t>(lastForm) - 2], "fire") << first;
  EXPECT_EQ(events[static_cast<size_t>(lastForm) - 1], "mist") << first;
  EXPECT_LT(lastForm, killed) << first;
  EXPECT_LT(killed, a) << first;
  EXPECT_LT(a, b) << first;
  EXPECT_LT(b, end) << first;
  EXPECT_EQ(first.find("NEVER SHOWN"), std::string::npos) << first;
  // The blanks from the fuse to the victory screen: the sequence's pauses
  // (31 after each burst and form step, 25 and 50 before the last bursts,
  // 780 after each text, 600 after "THE END."), the flashes and the
  // screen's own fades (3171 blanks in all when this was written).
  EXPECT_GE(blanks, 6u * 31 + 31 + 6u * 31 + 25 + 50 + 50 + 3u * 31 + 2u * 780 + 600) << first;
  EXPECT_LE(blanks, 4000u) << first;

  // The victory screen: VESNA's row with her frame, name and portrait box
  // on the screen's ground; the rows below are the ground alone.
  const char* out = std::getenv("VYR_CAPTURE_DIR");
  const std::string pngs = out ? out : startFolder + "/view-captures";
  std::filesystem::create_directories(pngs);
  ASSERT_NE(d.screen, nullptr);
  EXPECT_TRUE(builder::WritePlanarPng((pngs + "/endgame_victory.png").c_str(), d.screen, 320, 200, 160,
                                      standardPalette));
  for (int row = 0; row < 4; ++row) {
    const int y0 = 48 * row;
    int name = 0, ground = 0;
    for (int x = 87; x < 87 + 30; ++x)
      for (int y = y0 + 10; y <= y0 + 15; ++y) name += Pixel(d.screen, x, y) == 9;
    for (int x = 200; x < 320; x += 7) ground += Pixel(d.screen, x, y0 + 30) == 12;
    EXPECT_EQ(ground, 18) << "row " << row;
    // The frame's outer line (item 208's gilt, colour 14) at its corner.
    const int frame = Pixel(d.screen, d.tablesItem562.endFrameRect.x1, y0 + d.tablesItem562.endFrameRect.y1);
    if (row == 0) {
      EXPECT_GT(name, 0) << "VESNA's name";
      EXPECT_EQ(frame, 14);
    } else {
      EXPECT_EQ(name, 0) << "row " << row << " has no champion";
      EXPECT_EQ(frame, 12) << "row " << row;
    }
  }

  // The recording, without the end marks of the playback, plays back the same.
  const std::string recorded = dir.Read("Record000.log");
  const std::string replay = vyrtest::WithoutPlaybackEndMarks(recorded);
  dir.Write("replay.log", replay);
  const std::string second = Play(dir.path() + "/replay.log");
  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  EXPECT_EQ(vyrtest::RecordedEvents(dir.Read("Record001.log"), false), vyrtest::RecordedEvents(recorded, false));
}

}  // namespace
