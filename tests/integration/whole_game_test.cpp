// The whole game, replayed: the program itself plays a play file kept in the
// source tree on the data builder's demo dungeon and graphics, recording what
// it does; the recording is then played back by a second run. Both runs must
// end in the same state (party, game time, generator, timers), every check of
// the playback must match (no "Playback error" box), and the two record files
// must hold the same events.
//
// Later work extends the play file with its own steps; this test stays green.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/save_writer.h"
#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The event lines of a record file (every line that is not a '#' line).
std::vector<std::string> Events(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

std::string Source() {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  return source ? source : "";
}

class WholeGameTest : public ::testing::Test {
 protected:
  vyrtest::TempDir dir;

  void SetUp() override {
    ASSERT_FALSE(Source().empty());
    std::vector<uint8_t> graphics;
    std::string error;
    ASSERT_TRUE(builder::BuildDemoGraphicsFile({}, graphics, error)) << error;
    WriteAll(dir.path() + "/graphics.dat", std::string(graphics.begin(), graphics.end()));
    builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
    const std::string source = Source() + "/data/demo.dungeon";
    const std::string out = dir.path() + "/dungeon.dat";
    std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(source.c_str()),
                               const_cast<char*>(out.c_str())};
    ASSERT_EQ(builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()), 0);
    WriteAll(dir.path() + "/config.txt", ReadAll(Source() + "/data/config.txt"));
  }

  // One headless run of the program playing `play` and recording; its end
  // state as the program writes it.
  std::string Run(const std::string& play, const std::string& stateName) {
    const std::string state = dir.path() + "/" + stateName;
    const std::string command = std::string("'") + VYR_PROGRAM + "' --seconds 90 --state '" + state + "' 'PLAY=" +
                                play + "' RECORD 'DIRECTORY=" + dir.path() + "/' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadAll(state);
  }
};

TEST_F(WholeGameTest, APlayedGameIsRecordedAndItsRecordingReplaysIt) {
  const std::string first = Run(Source() + "/tests/game/replay/demo_walk.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  // The walk ends in the vault on level 2, on the pad whose message reaches
  // the end-game actuator: the game is won at once, no timer is left and the
  // end screen ends the play-through before the play file's end mark.
  EXPECT_NE(first.find("party level 2 x 6 y 3 facing 1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("game time 207\n"), std::string::npos) << first;
  EXPECT_NE(first.find("game won 1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("timers 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Fixing"), std::string::npos) << first;  // the demo needs no repair

  // The recording without the end mark of the playback it was made in (a
  // game played by hand has none) is played back.
  const std::string recorded = dir.Read("Record000.log");
  std::string replay;
  std::istringstream in(recorded);
  for (std::string line; std::getline(in, line);)
    if (line.find(" 5555 ") == std::string::npos) replay += line + "\n";
  WriteAll(dir.path() + "/replay.log", replay);
  const std::string second = Run(dir.path() + "/replay.log", "second.txt");

  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  const std::vector<std::string> a = Events(recorded), b = Events(dir.Read("Record001.log"));
  EXPECT_GE(a.size(), 40u);
  EXPECT_EQ(a, b);
}

// A saved game with missiles and clouds in flight, as launches and
// explosions leave them, written from its source by the data builder: the
// party resumes it and waits while a fireball flies, passes a door, bursts
// on a wall beside a group and kills a member, a dagger falls and a poison
// cloud fades. Every cloud and missile timer has run out at the end, and the
// recording plays back identically.
TEST_F(WholeGameTest, MissilesAndCloudsOfASavedGameReplay) {
  const std::string source = Source() + "/tests/game/replay/missiles.dungeon";
  const std::string save = dir.path() + "/VYRGAME.DAT";
  std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(source.c_str()),
                             const_cast<char*>(save.c_str())};
  ASSERT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);

  const std::string first = Run(Source() + "/tests/game/replay/missiles.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_NE(first.find("party level 0 x 1 y 3 facing 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  for (const char* type : {"type 25 ", "type 48 ", "type 49 "}) EXPECT_EQ(first.find(type), std::string::npos) << first;

  const std::string recorded = dir.Read("Record000.log");
  std::string replay;
  std::istringstream in(recorded);
  for (std::string line; std::getline(in, line);)
    if (line.find(" 5555 ") == std::string::npos) replay += line + "\n";
  WriteAll(dir.path() + "/replay.log", replay);
  const std::string second = Run(dir.path() + "/replay.log", "second.txt");
  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  // Each run writes the load signature of the game it resumes itself, so the
  // playback of a recording holds it once more: the other events match.
  auto withoutSignatures = [](const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.find(" 6669 ") == std::string::npos) out.push_back(e);
    return out;
  };
  const std::vector<std::string> a = withoutSignatures(Events(recorded));
  const std::vector<std::string> b = withoutSignatures(Events(dir.Read("Record001.log")));
  EXPECT_GE(a.size(), 6u);
  EXPECT_EQ(a, b);
}

// Wall launchers of a saved game: the party steps onto two pads; one
// launcher casts a fireball that breaks a door, the other throws the dagger
// lying in its wall, which falls. No launch is left over ("Not built yet"
// would end the run), every missile has landed at the end, and the
// recording plays back identically.
TEST_F(WholeGameTest, WallLaunchersOfASavedGameReplay) {
  const std::string source = Source() + "/tests/game/replay/spells.dungeon";
  const std::string save = dir.path() + "/VYRGAME.DAT";
  std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(source.c_str()),
                             const_cast<char*>(save.c_str())};
  ASSERT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);

  const std::string first = Run(Source() + "/tests/game/replay/spells.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_NE(first.find("party level 0 x 4 y 1 facing 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("timers 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Not built"), std::string::npos) << first;

  const std::string recorded = dir.Read("Record000.log");
  std::string replay;
  std::istringstream in(recorded);
  for (std::string line; std::getline(in, line);)
    if (line.find(" 5555 ") == std::string::npos) replay += line + "\n";
  WriteAll(dir.path() + "/replay.log", replay);
  const std::string second = Run(dir.path() + "/replay.log", "second.txt");
  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  auto withoutSignatures = [](const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.find(" 6669 ") == std::string::npos) out.push_back(e);
    return out;
  };
  const std::vector<std::string> a = withoutSignatures(Events(recorded));
  const std::vector<std::string> b = withoutSignatures(Events(dir.Read("Record001.log")));
  EXPECT_GE(a.size(), 6u);
  EXPECT_EQ(a, b);
}

}  // namespace
