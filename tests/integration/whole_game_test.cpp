// The whole game, replayed: the program itself plays a play file kept in the
// source tree on the data builder's demo dungeon and graphics, recording what
// it does; the recording is then played back by a second run. Both runs must
// end in the same state (party, game time, generator, timers), every check of
// the playback must match (no "Playback error" box), and the two record files
// must hold the same events.
//
// Later work extends the play file with its own steps; this test stays green.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/custom_file.h"
#include "builder/demo_graphics.h"
#include "builder/demo_tables.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/save_writer.h"
#include "support/temp_dir.h"
#include "support/picture.h"
#include "support/recordings.h"

namespace {

using vyrtest::Picture;
using vyrtest::ReadPpm;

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

// How many of the events carry the command code (four hex digits).
long EventsWithCode(const std::vector<std::string>& events, const std::string& code) {
  return std::count_if(events.begin(), events.end(),
                       [&code](const std::string& e) { return e.find(" " + code + " ") != std::string::npos; });
}

// The sound lines of an end state, in order.
std::vector<std::string> SoundLines(const std::string& state) {
  std::vector<std::string> out;
  std::istringstream in(state);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("sound ", 0) == 0) out.push_back(line);
  return out;
}

// A loud built-in sound item as the host gets it: the 6000-Hz synthesis
// resampled to 11025 Hz, with its header (worked out here apart from the
// engine).
std::vector<uint8_t> LoudSoundImage(int item) {
  const std::vector<uint8_t> raw = builder::BuildSoundItem(item);
  const size_t n = static_cast<size_t>(raw[0] << 8 | raw[1]);
  std::vector<uint8_t> samples;
  size_t nibble = 4;
  uint8_t last = 128;
  auto next = [&] {
    const uint8_t b = raw[nibble / 2];
    return (nibble++ % 2 == 0) ? b >> 4 : b & 15;
  };
  while (samples.size() < n && nibble < raw.size() * 2) {
    const int c = next();
    if (c != 0) {
      samples.push_back(last = static_cast<uint8_t>(c * 16));
      continue;
    }
    size_t k = 0;
    for (int g = 8; (g & 8) && nibble < raw.size() * 2;) k = k << 3 | ((g = next()) & 7);
    for (size_t i = 0; i < k + 3 && samples.size() < n; ++i) samples.push_back(last);
  }
  samples.resize(n, last);
  const size_t out = n == 0 ? 0 : (11 * n - 5) / 6;
  std::vector<uint8_t> image(44 + out);
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(image.data(), "RIFF", 4);
  le32(4, static_cast<uint32_t>(out + 36));
  std::memcpy(image.data() + 8, "WAVEfmt ", 8);
  le32(16, 16);
  image[20] = 1, image[22] = 1, image[32] = 1, image[34] = 8;
  le32(24, 11025);
  le32(28, 11025);
  std::memcpy(image.data() + 36, "data", 4);
  le32(40, static_cast<uint32_t>(out));
  for (size_t k = 0; k < out; ++k) {
    const size_t i = 6 * k / 11, r = 6 * k % 11;
    image[44 + k] = r == 0 ? samples[i] : static_cast<uint8_t>((samples[i] * (11 - r) + samples[i + 1] * r + 5) / 11);
  }
  return image;
}

// The line the end state gives that image.
std::string LoudSoundLine(int item) {
  const std::vector<uint8_t> image = LoudSoundImage(item);
  uint32_t hash = 2166136261u;
  for (uint8_t byte : image) hash = (hash ^ byte) * 16777619u;
  char line[80];
  std::snprintf(line, sizeof line, "sound %zu bytes hash %08x", image.size(), static_cast<unsigned>(hash));
  return line;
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
    BuildDungeon(Source() + "/data/demo.dungeon");
    WriteAll(dir.path() + "/config.txt", ReadAll(Source() + "/data/config.txt"));
  }

  // Puts the dungeon of another source of data/ in the demo's place.
  void UseDungeon(const std::string& name) { BuildDungeon(Source() + "/data/" + name); }

  // One headless run of the program playing `play` and recording; its end
  // state as the program writes it.
  std::string Run(const std::string& play, const std::string& stateName, int seconds = 90) {
    const std::string state = dir.path() + "/" + stateName;
    const std::string command = std::string("'") + VYR_PROGRAM + "' --seconds " + std::to_string(seconds) +
                                " --state '" + state + "' 'PLAY=" + play + "' RECORD 'DIRECTORY=" + dir.path() +
                                "/' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadAll(state);
  }

  // A game played from `play`, recorded in Record000.log; then its recording,
  // without the playback's end marks, played back into Record001.log. Both
  // end states must be the same text and both recordings the same events;
  // the first run's end state is returned. With REPEAT= the recording holds
  // game after game, each played from the file's start; as its event times
  // start again at 0 with every game, what is played back is its first game,
  // with REPEAT= again.
  std::string RecordAndReplay(const std::string& play, bool repeat) {
    // With REPEAT= the victory screen stays 2000 blanks before the next game
    // starts, so those runs last longer (see RunWith).
    const std::string options = repeat ? "REPEAT=" : "";
    const std::string first = RunWith(play, "first.txt", options);
    EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
    EXPECT_EQ(first.find("Fixing"), std::string::npos) << first;
    recorded = dir.Read("Record000.log");
    std::string replay;
    int games = 0;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
      if (IsGameStart(line) && ++games > 1 && repeat) break;
      if (line.find(" 5555 ") == std::string::npos) replay += line + "\n";
    }
    WriteAll(dir.path() + "/replay.log", replay);
    EXPECT_EQ(RunWith(dir.path() + "/replay.log", "second.txt", options), first);
    EXPECT_EQ(Events(recorded), Events(dir.Read("Record001.log")));
    return first;
  }
  // ENTER at the entrance, the first event of a new game.
  static bool IsGameStart(const std::string& line) { return line.size() > 23 && line.compare(19, 4, "00c8") == 0; }
  std::string RunWith(const std::string& play, const std::string& stateName, const std::string& options) {
    const std::string state = dir.path() + "/" + stateName;
    const std::string seconds = options.empty() ? "90" : "240";
    const std::string command = std::string("'") + VYR_PROGRAM + "' --seconds " + seconds + " --state '" + state +
                                "' 'PLAY=" + play + "' RECORD 'DIRECTORY=" + dir.path() + "/' " + options +
                                " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadAll(state);
  }
  // The first run's recording (Record000.log), without the playback's end
  // marks, played back into Record001.log: the end state must be `first`
  // again and the two recordings the same events, at least `atLeast` of
  // them. A resumed game's recordings each hold the load signature of the
  // game they resume, once.
  void ExpectTheRecordingReplays(const std::string& first, size_t atLeast, bool resumed) {
    ASSERT_TRUE(dir.Exists("Record000.log"));
    recorded = dir.Read("Record000.log");
    const std::string replay = vyrtest::WithoutPlaybackEndMarks(recorded);
    WriteAll(dir.path() + "/replay.log", replay);
    EXPECT_EQ(Run(dir.path() + "/replay.log", "second.txt"), first);
    ASSERT_TRUE(dir.Exists("Record001.log"));
    const std::vector<std::string> a = Events(recorded), b = Events(dir.Read("Record001.log"));
    EXPECT_GE(a.size(), atLeast);
    EXPECT_EQ(a, b);
    if (resumed) {
      EXPECT_EQ(EventsWithCode(b, "6669"), 1);
    }
  }
  // A dungeon file written from `source` by the data builder, for the game.
  void BuildDungeon(const std::string& source) {
    const std::string out = dir.path() + "/dungeon.dat";
    std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(source.c_str()),
                               const_cast<char*>(out.c_str())};
    ASSERT_EQ(builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()), 0);
  }
  // A saved game written from `source`'s game block, for the game to resume.
  void BuildSave(const std::string& source) {
    const std::string save = dir.path() + "/VYRGAME.DAT";
    std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(source.c_str()),
                               const_cast<char*>(save.c_str())};
    ASSERT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);
  }
  // A resumed game played from `play` for `seconds` of virtual time and
  // recorded; then its recording, without the playback's end marks, played
  // back for as long: both end states must be the same text and both
  // recordings the same events, the load's signature once.
  // The first run's end state is returned.
  std::string RecordAndReplayResumed(const std::string& play, int seconds) {
    auto run = [&](const std::string& from, const std::string& name) {
      const std::string command = std::string("'") + VYR_PROGRAM + "' --seconds " + std::to_string(seconds) +
                                  " --state '" + dir.path() + "/" + name + "' 'PLAY=" + from + "' RECORD 'DIRECTORY=" +
                                  dir.path() + "/' >/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
      return dir.Read(name);
    };
    const std::string first = run(play, "first.txt");
    EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
    EXPECT_EQ(first.find("Not built yet"), std::string::npos) << first;
    recorded = dir.Read("Record000.log");
    const std::string replay = vyrtest::WithoutPlaybackEndMarks(recorded);
    WriteAll(dir.path() + "/replay.log", replay);
    EXPECT_EQ(run(dir.path() + "/replay.log", "second.txt"), first);
    const std::vector<std::string> second = Events(dir.Read("Record001.log"));
    EXPECT_EQ(Events(recorded), second);
    EXPECT_EQ(EventsWithCode(second, "6669"), 1);
    return first;
  }
  std::string recorded;  // the first run's recording
};

TEST_F(WholeGameTest, APlayedGameIsRecordedAndItsRecordingReplaysIt) {
  const std::string first = Run(Source() + "/tests/game/replay/demo_walk.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  // The walk ends in the vault on level 2, on the pad whose message reaches
  // the end-game actuator: the game is won at once and the victory screen
  // stays to the end of the run, with the game's clock stopped and the
  // timers it left still queued.
  EXPECT_NE(first.find("party level 2 x 6 y 3 facing 1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("game time 207\n"), std::string::npos) << first;
  EXPECT_NE(first.find("game won 1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("timer 0 type 53 time 300 "), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Fixing"), std::string::npos) << first;  // the demo needs no repair

  // The recording without the end mark of the playback it was made in (a
  // game played by hand has none) is played back.
  ExpectTheRecordingReplays(first, 40, false);
}

// Pads that switch a teleporter on, show a hidden text and open a pit; the
// turned teleport, the fall to level 1, the stairs to level 2 and a pad that
// opens the vault door, on to the end-game actuator.
TEST_F(WholeGameTest, TheDungeonComesAliveOnTheWayToTheVault) {
  const std::string end = RecordAndReplay(Source() + "/tests/game/replay/dungeon_alive.play", false);
  EXPECT_NE(end.find("party level 2 x 6 y 3 facing 3\n"), std::string::npos) << end;
  EXPECT_NE(end.find("game time 111\n"), std::string::npos) << end;
  EXPECT_NE(end.find("game won 1\n"), std::string::npos) << end;
  EXPECT_EQ(end.find("box "), std::string::npos) << end;  // the victory screen, not a box, ends it
}

// With REPEAT= the won game is followed by a new one, which plays the file
// again from its start: the recording holds the same game more than once,
// and it plays back the same with REPEAT= too.
TEST_F(WholeGameTest, WithRepeatAWonGameStartsAgainAndPlaysTheFileAgain) {
  RecordAndReplay(Source() + "/tests/game/replay/dungeon_alive.play", true);
  const std::vector<std::string> events = Events(recorded);
  std::vector<size_t> starts;  // where each game begins
  for (size_t i = 0; i < events.size(); ++i)
    if (IsGameStart(events[i])) starts.push_back(i);
  ASSERT_GE(starts.size(), 2u) << recorded;
  // The second game is the first one again, event for event and check for
  // check from the generator's setting on (before it, at the entrance, the
  // generator holds whatever the host's clock gave it).
  const std::vector<std::string> game1(events.begin() + static_cast<long>(starts[0] + 1),
                                       events.begin() + static_cast<long>(starts[1]));
  EXPECT_GE(game1.size(), 30u);
  ASSERT_LE(starts[1] + 1 + game1.size(), events.size());
  EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<long>(starts[1] + 1),
                                     events.begin() + static_cast<long>(starts[1] + 1 + game1.size())),
            game1);
}

// Through the title and the entrance: the choice sound, then the door sound
// at steps 1, 4, ..., 31 of the doors (eleven); a party without champions
// bumps into the wall unhurt and unheard. The recording replays with the
// same sounds and the same end.
TEST_F(WholeGameTest, TheTitleAndTheEntranceAreHeardAndReplayed) {
  const std::string first = Run(Source() + "/tests/game/replay/entrance.play", "first.txt");
  EXPECT_NE(first.find("party level 0 x 2 y 4 facing 1\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  const std::vector<std::string> sounds = SoundLines(first);
  ASSERT_EQ(sounds.size(), 12u) << first;
  EXPECT_EQ(sounds[0], LoudSoundLine(534));
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(sounds[i], LoudSoundLine(535)) << i;

  ExpectTheRecordingReplays(first, 0, false);
}

#ifdef VYR_TEST_SDL
// The same play file in the window under a virtual X display, with SDL's
// disk audio driver: the file it writes (the device's 8-bit mono samples at
// 11025 Hz, silence between) holds the choice sound whole and the start of
// every door sound (each cut by the next one, which stops it), the last one
// whole.
TEST_F(WholeGameTest, TheWindowPlaysTheEntranceSoundsThroughTheAudioDevice) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  const std::string audio = dir.path() + "/audio.raw";
  // Its own runtime folder: the window's one-instance lock lives there, so
  // other windows of the test run do not stop this one.
  const std::string command = "XDG_RUNTIME_DIR='" + dir.path() + "' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + audio +
                              "' timeout 15 xvfb-run -a -s '-screen 0 800x600x24' '" + VYR_PROGRAM + "' 'PLAY=" +
                              Source() + "/tests/game/replay/entrance.play' 'DIRECTORY=" + dir.path() +
                              "/' >/dev/null 2>&1";
  std::system(command.c_str());  // ended by the timeout: the window waits for its player
  const std::string written = ReadAll(audio);
  ASSERT_FALSE(written.empty()) << "the audio device was not opened";
  auto count = [&](const std::vector<uint8_t>& image, size_t samples) {
    const std::string wanted(image.begin() + 44, image.begin() + 44 + std::min(samples, image.size() - 44));
    size_t n = 0;
    for (size_t at = written.find(wanted); at != std::string::npos; at = written.find(wanted, at + 1)) ++n;
    return n;
  };
  const std::vector<uint8_t> choice = LoudSoundImage(534), door = LoudSoundImage(535);
  EXPECT_EQ(count(choice, choice.size()), 1u);
  EXPECT_GE(count(door, door.size()), 1u) << "the last door sound plays to its end";
  EXPECT_EQ(count(door, 1000), 11u) << "eleven door sounds";
}
// An X window dump of a 24- or 32-bit TrueColor screen.
Picture ReadXwd(const std::string& bytes) {
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
           static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]);
  };
  if (bytes.size() < 100) return {};
  const uint32_t header = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28), bits = be32(44),
                 line = be32(48), colours = be32(76);
  const size_t start = header + 12ull * colours;
  if ((bits != 24 && bits != 32) || bytes.size() < start + static_cast<size_t>(line) * height) return {};
  Picture p;
  p.width = static_cast<int>(width);
  p.height = static_cast<int>(height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const size_t o = start + static_cast<size_t>(y) * line + x * (bits / 8);
      uint32_t v = 0;
      for (uint32_t b = 0; b < 3; ++b) {
        const uint32_t byte = static_cast<uint8_t>(bytes[o + (byteOrder == 0 ? b : bits / 8 - 1 - b)]);
        v |= byte << (8 * b);
      }
      p.rgb.push_back(static_cast<uint8_t>(v >> 16));
      p.rgb.push_back(static_cast<uint8_t>(v >> 8));
      p.rgb.push_back(static_cast<uint8_t>(v));
    }
  return p;
}

// Plays `play` headless and in the SDL window on a virtual X display, with
// the files of the test's folder; the window's last picture, found in a grab
// of the display, must match the headless run's last picture pixel for pixel
// in its rows above `rows` (the box that ends the playback covers the rest).
void ExpectTheWindowShowsTheHeadlessPicture(const std::string& folder, const std::string& play, int rows) {
  const std::string frame = folder + "/headless.ppm", grab = folder + "/grab.xwd";
  const std::string headless = std::string("'") + VYR_PROGRAM + "' --headless --frame '" + frame + "' 'PLAY=" + play +
                               "' 'DIRECTORY=" + folder + "/' NORECORD >/dev/null";
  ASSERT_EQ(std::system(headless.c_str()), 0) << headless;
  // Grabs a few seconds apart: a busy machine may take longer to get there.
  const std::string window = "XDG_RUNTIME_DIR='" + folder + "' SDL_AUDIODRIVER=dummy timeout 40 xvfb-run -a -s '-screen 0 800x600x24' sh -c \"'" +
                             std::string(VYR_PROGRAM) + "' 'PLAY=" + play + "' 'DIRECTORY=" + folder +
                             "/' NORECORD & sleep 6; for n in 1 2 3 4; do sleep 3; xwd -root -silent > '" + grab +
                             "'\\$n; done; kill \\$!\" >/dev/null 2>&1";
  std::system(window.c_str());
  const Picture want = ReadPpm(ReadAll(frame));
  ASSERT_GT(want.width, 0);
  rows = std::min(want.height, rows);
  int best = -1;
  for (int n = 1; n <= 4; ++n) {
    const Picture got = ReadXwd(ReadAll(grab + std::to_string(n)));
    if (got.width < want.width || got.height < want.height) continue;
    // Every place whose sampled pixels match is counted in full: a picture
    // of plain walls and black panels also matches a few pixels aside.
    for (int oy = 0; oy + want.height <= got.height; ++oy)
      for (int ox = 0; ox + want.width <= got.width; ++ox) {
        bool same = true;
        for (int y = 0; y < rows && same; y += 7)
          for (int x = 0; x < want.width && same; x += 5) same = got.At(ox + x, oy + y) == want.At(x, y);
        if (!same) continue;
        int differ = 0;
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < want.width; ++x) differ += got.At(ox + x, oy + y) != want.At(x, y);
        if (best < 0 || differ < best) best = differ;
      }
  }
  ASSERT_GE(best, 0) << "the game's picture is in none of the grabs";
  EXPECT_EQ(best, 0);
}

bool WindowGrabsCanRun() {
  return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xwd >/dev/null 2>&1") == 0;
}

// After the doors opened and the play file's steps, the window shows what
// the headless run showed last.
TEST_F(WholeGameTest, TheWindowShowsWhatTheHeadlessRunShowed) {
  if (!WindowGrabsCanRun()) GTEST_SKIP() << "no xvfb-run or xwd";
  ExpectTheWindowShowsTheHeadlessPicture(dir.path(), Source() + "/tests/game/replay/entrance.play", 110);
}

// The busiest view of the view's things (level 1 at (12, 8), facing north:
// creatures, objects and the hall), reached by the walk past the things in
// the window, is the headless run's picture. The walk is played without its
// speed limit up to its last step. Its dungeon is the things' dungeon with
// that level lit (so no light is needed) and the last pad's message sent
// elsewhere (so the game is not won and the view stays).
TEST_F(WholeGameTest, TheWindowShowsTheBusiestViewOfTheThingsAsTheHeadlessRunDoes) {
  if (!WindowGrabsCanRun()) GTEST_SKIP() << "no xvfb-run or xwd";
  std::string source = ReadAll(Source() + "/data/view_things.dungeon");
  const std::string pad = "actuator 1 12 8 type=1 action=set target=15,8,3";
  ASSERT_NE(source.find(pad), std::string::npos);
  source.replace(source.find(pad), pad.size(), "actuator 1 12 8 type=1 action=set target=14,8,3");
  const std::string level = "level 1 size 16x12 depth=1 door-types=2,3 experience=1";
  ASSERT_NE(source.find(level), std::string::npos);
  source.replace(source.find(level), level.size(), "level 1 size 16x12 depth=1 door-types=2,3 experience=0");
  WriteAll(dir.path() + "/things.dungeon", source);
  BuildDungeon(dir.path() + "/things.dungeon");
  std::istringstream walk(ReadAll(Source() + "/tests/game/replay/view_things.play"));
  std::string play, line;
  std::getline(walk, line);
  play = line + "\n#NoSpeedLimit\n";  // the version line first
  while (std::getline(walk, line))
    if (line.find(" 5555 ") == std::string::npos) play += line + "\n";
  WriteAll(dir.path() + "/busiest.play", play);
  ExpectTheWindowShowsTheHeadlessPicture(dir.path(), dir.path() + "/busiest.play", 110);
}
#endif

// A saved game with missiles and clouds in flight, as launches and
// explosions leave them, written from its source by the data builder: the
// party resumes it and waits while a fireball flies, passes a door, bursts
// on a wall beside a group and kills a member, a dagger falls and a poison
// cloud fades. Every cloud and missile timer has run out at the end, and the
// recording plays back identically.
TEST_F(WholeGameTest, MissilesAndCloudsOfASavedGameReplay) {
  const std::string source = Source() + "/tests/game/replay/missiles.dungeon";
  BuildSave(source);

  const std::string first = Run(Source() + "/tests/game/replay/missiles.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_NE(first.find("party level 0 x 1 y 3 facing 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  for (const char* type : {"type 25 ", "type 48 ", "type 49 "}) EXPECT_EQ(first.find(type), std::string::npos) << first;

  ExpectTheRecordingReplays(first, 6, true);
}

// A walk past the view's things: the fall through a pit, the burning
// square, the wall fittings, the doors, creatures, objects and missiles on
// the way, every view drawn with its random draws kept apart from the game's;
// a pad at the end wins the game.
TEST_F(WholeGameTest, AWalkPastTheViewsThingsReplays) {
  UseDungeon("view_things.dungeon");
  const std::string first = Run(Source() + "/tests/game/replay/view_things.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_NE(first.find("party level 1 x 12 y 8 facing 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("game won 1\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Not built yet"), std::string::npos) << first;
  ExpectTheRecordingReplays(first, 80, false);
}

// Custom looks from the builder's custom graphics file beside the game: the
// party walks over a custom floor decoration towards a creature drawn from
// its level's own pictures, then up to a custom wall decoration, where a pad
// wins the game; no box says the file or a section is missing, and the
// recording plays back identically.
TEST_F(WholeGameTest, AWalkPastCustomLooksReplays) {
  const std::string source = Source() + "/tests/game/replay/custom_looks.dungeon";
  BuildDungeon(source);
  const std::vector<uint8_t> custom = builder::WriteCustomGraphicsFile(builder::BuildDemoCustomSections());
  WriteAll(dir.path() + "/VYRgraphics.dat", std::string(custom.begin(), custom.end()));
  const std::string first = RecordAndReplay(Source() + "/tests/game/replay/custom_looks.play", false);
  EXPECT_NE(first.find("party level 0 x 4 y 1 facing 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("game won 1\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("VYRgraphics.dat"), std::string::npos) << first;
  EXPECT_EQ(first.find("Not built yet"), std::string::npos) << first;
  EXPECT_GE(Events(recorded).size(), 8u);
}

// The custom designs' game: data/designs.dungeon with the custom graphics
// file the build writes (the mist overlay from the start, the mosaic skin on
// the hall's wall, a custom portrait on its east wall), recorded and replayed
// the same way.
TEST_F(WholeGameTest, TheDesignsGameIsRecordedAndReplayed) {
  const std::string source = Source() + "/data/designs.dungeon";
  BuildDungeon(source);
  const std::string custom = ReadAll(VYR_DEMO_CUSTOM);
  ASSERT_FALSE(custom.empty()) << VYR_DEMO_CUSTOM;
  WriteAll(dir.path() + "/VYRgraphics.dat", custom);

  const std::string first = Run(Source() + "/tests/game/replay/designs.play", "first.txt");
  EXPECT_NE(first.find("party level 0 x 6 y 2 facing 1\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("VYRgraphics"), std::string::npos) << first;  // the file was found and read
  ASSERT_TRUE(dir.Exists("Record000.log"));
  ExpectTheRecordingReplays(first, 0, false);
}

// The monsters' game, on its own small dungeon: a hunter sees the party,
// heads for it and fights beside it, a wanderer roams, a pad sets off a
// generator; the groups close in around the party. Recorded and replayed the
// same way.
TEST_F(WholeGameTest, MonstersHuntThePartyInARecordedGameThatReplaysTheSame) {
  const std::string source = Source() + "/tests/game/replay/monsters.dungeon";
  BuildDungeon(source);
  const std::string first = Run(Source() + "/tests/game/replay/monsters.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Not built yet"), std::string::npos) << first;
  EXPECT_NE(first.find("party level 0 x 3 y 3 facing 0\n"), std::string::npos) << first;
  // Four groups (the generator's too): two of them beside the party and
  // fighting as individuals (member timers 38), two moving as groups (group
  // timers 37 and 32).
  size_t members = 0, groups = 0;
  for (size_t at = first.find(" type 38 "); at != std::string::npos; at = first.find(" type 38 ", at + 1)) ++members;
  for (const char* type : {" type 37 ", " type 32 "})
    for (size_t at = first.find(type); at != std::string::npos; at = first.find(type, at + 1)) ++groups;
  EXPECT_EQ(members, 2u) << first;
  EXPECT_EQ(groups, 2u) << first;

  ExpectTheRecordingReplays(first, 0, false);
}

// Wall launchers of a saved game: the party steps onto two pads; one
// launcher casts a fireball that breaks a door, the other throws the dagger
// lying in its wall, which falls. No launch is left over ("Not built yet"
// would end the run), every missile has landed at the end, and the
// recording plays back identically.
TEST_F(WholeGameTest, WallLaunchersOfASavedGameReplay) {
  const std::string source = Source() + "/tests/game/replay/spells.dungeon";
  BuildSave(source);

  const std::string first = Run(Source() + "/tests/game/replay/spells.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_NE(first.find("party level 0 x 4 y 1 facing 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("timers 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Not built"), std::string::npos) << first;

  ExpectTheRecordingReplays(first, 6, true);
}

// A saved game with a party of two, written from its source by the data
// builder: a hand opens its champion's menu, a blow of the first line hits
// the group ahead, the party slides to a closed door that a blow of the
// second line breaks, and walks through it. The recording plays back
// identically.
TEST_F(WholeGameTest, TheChampionsActionsOfASavedGameReplay) {
  const std::string source = Source() + "/tests/game/replay/actions.dungeon";
  BuildSave(source);

  const std::string first = Run(Source() + "/tests/game/replay/actions.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  // Through the broken door, one square north of the slide.
  EXPECT_NE(first.find("party level 0 x 1 y 2 facing 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("door x 1 y 2 state 5\n"), std::string::npos) << first;
  // Both champions earned experience from their blows.
  EXPECT_EQ(first.find("experience 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("champion 1 "), std::string::npos) << first;

  ExpectTheRecordingReplays(first, 8, true);
}

// The demo's story from the entrance: four champions taken at the mirrors,
// a spell, the torch taken up and put in a hand, a pad that opens a door, a
// save, the stairs down to the cellars, blows at what comes there, the
// stairs on to the vault level, and the win. The game is recorded and its
// recording replays it; the saved game is then resumed. At each point the
// play file names ("# point NAME"), the game played up to there and frozen
// is checked.
TEST_F(WholeGameTest, TheDemoStoryIsWonReplaysAndItsSavedGameResumes) {
  // The story reaches the final level's closing sequence after some 130
  // seconds of play; the victory screen then waits.
  constexpr int kSeconds = 240;
  const std::string play = Source() + "/tests/game/replay/demo_story.play";
  const std::string end = Run(play, "first.txt", kSeconds);
  EXPECT_EQ(end.find("Playback error"), std::string::npos) << end;
  ASSERT_TRUE(dir.Exists("VYRGAME.DAT"));
  // Won on the final level: the creature, fused between its cages, has
  // taken its last form; the pit's fall has hurt all four champions.
  for (const char* line : {"party level 8 x 3 y 9 facing 2\n", "game won 1\n", "group x 3 y 10 type 26 ",
                           "champion 0 health 41 ", "champion 1 health 10 ", "champion 2 health 38 ",
                           "champion 3 health 21 "})
    EXPECT_NE(end.find(line), std::string::npos) << line << "\n" << end;
  // The recording, without the playback's end marks, replays the game into
  // a dungeon folder as the first run found it: with no saved game yet.
  {
    const std::string replay = vyrtest::WithoutPlaybackEndMarks(dir.Read("Record000.log"));
    WriteAll(dir.path() + "/replay.log", replay);
    const std::string saved = dir.Read("VYRGAME.DAT");
    std::remove((dir.path() + "/VYRGAME.DAT").c_str());
    std::remove((dir.path() + "/VYRGAME.BAK").c_str());
    EXPECT_EQ(Run(dir.path() + "/replay.log", "second.txt", kSeconds), end);
    // Every event the same, the save's signature line included, once.
    const std::vector<std::string> first = Events(dir.Read("Record000.log")),
                                   second = Events(dir.Read("Record001.log"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(EventsWithCode(second, "6668"), 1);
    EXPECT_EQ(dir.Read("VYRGAME.DAT"), saved);  // the same game saved
  }

  // The saved game, resumed, stands where the story saved it and turns.
  const std::string resumed = Run(Source() + "/tests/game/replay/demo_story_resumed.play", "resumed.txt");
  EXPECT_EQ(resumed.find("Playback error"), std::string::npos) << resumed;
  for (const char* line : {"party level 0 x 9 y 7 facing 0\n", "champion 0 health 80 ", "champion 3 health 58 ",
                           "door x 7 y 2 state 0\n"})
    EXPECT_NE(resumed.find(line), std::string::npos) << line << "\n" << resumed;

  // The named points. A game is played up to each and frozen there (Escape's
  // freeze at the last event's time), so its state is the point's own.
  struct Point {
    const char* name;
    std::vector<std::string> lines;  // what the state must hold
  };
  const std::vector<Point> points = {
      {"spell", {"party level 0 x 3 y 1 facing 0\n", "champion 0 health 80 stamina 751 mana 2 "}},  // the cast's mana
      {"champions",
       {"party level 0 x 12 y 1 facing 0\n", "champion 0 health 80 ", "champion 1 health 44 ", "champion 2 health 75 ",
        "champion 3 health 58 "}},
      {"door", {"party level 0 x 9 y 7 facing 3\n", "type 10 time 141 level 0 x 7 y 2\n"}},  // the pad's message
      {"saved", {"party level 0 x 9 y 7 facing 3\n", "door x 7 y 2 state 0\n"}},
      {"cellars",
       {"party level 1 x 7 y 3 facing 0\n", "type 3 hit points 60\n", "type 3 hit points 30 35\n",
        "champion 0 health 80 "}},
      // The blows: the first champion's dagger flies, the others' actions
      // hold them; no creature has fallen.
      {"fight",
       {"party level 1 x 8 y 7 facing 1\n", "type 49 ", "type 3 hit points 60\n", "type 3 hit points 30 35\n"}},
      {"vault", {"party level 2 x 10 y 7 facing 0\n", "group x 5 y 6 type 4 hit points 80 90\n", "door x 8 y 4 state 4\n"}},
      // The final level: the fall has hurt every champion; the creature
      // waits in its room, its move timer queued.
      {"landing",
       {"party level 8 x 10 y 2 facing 0\n", "champion 0 health 40 ", "champion 1 health 10 ",
        "champion 2 health 37 ", "champion 3 health 20 ", "type 32 time 338 level 8 x 3 y 10\n",
        "group x 3 y 10 type 23 hit points 500\n", "door x 4 y 3 state 4\n"}},
      {"key", {"party level 8 x 7 y 2 facing 3\n", "hand type 136\n", "door x 4 y 3 state 4\n"}},
      // The key has gone into the keyhole and the door is opening.
      {"key-door",
       {"party level 8 x 5 y 2 facing 2\n", "type 1 time 367 level 8 x 4 y 3\n", "door x 4 y 3 state 1\n"}},
      {"fuse",
       {"party level 8 x 3 y 5 facing 2\n", "hand 0 slot 1 db 10 type 142\n", "hand 3 slot 1 db 10 type 143\n",
        "door x 3 y 8 state 0\n"}},
      // Two cages, each with its timer; the creature has not moved.
      {"caged",
       {"party level 8 x 4 y 9 facing 3\n", "type 24 time 555 level 8 x 2 y 10\n",
        "type 24 time 577 level 8 x 4 y 10\n", "group x 3 y 10 type 23 hit points 500\n", "champion 0 health 41 ",
        "champion 3 health 21 ", "game won 0\n"}},
  };
  std::vector<std::string> lines;
  {
    std::istringstream in(ReadAll(play));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  for (const Point& point : points) {
    const auto at = std::find(lines.begin(), lines.end(), std::string("# point ") + point.name);
    ASSERT_NE(at, lines.end()) << point.name;
    std::string prefix, last;
    for (auto it = lines.begin(); it != at; ++it) {
      prefix += *it + "\n";
      if (!it->empty() && it->front() != '#') last = *it;
    }
    prefix += last.substr(0, 8) + " 0000 0000 0093 00000000\n";
    const std::string cut = dir.path() + "/" + point.name + ".play";
    WriteAll(cut, prefix);
    const std::string state = Run(cut, std::string(point.name) + ".txt", kSeconds);
    EXPECT_EQ(state.find("Playback error"), std::string::npos) << point.name << "\n" << state;
    for (const std::string& line : point.lines)
      EXPECT_NE(state.find(line), std::string::npos) << point.name << ": " << line << "\n" << state;
    // No creature falls on the way.
    EXPECT_EQ(state.find("kills "), std::string::npos) << point.name << "\n" << state;
  }
}

// The lair's game with a party of two, on a saved game the data builder
// writes: a pad sets off a generator, a hunter sees the party and heads for
// it, closes in and fights as an individual, and its blows wound the
// champions; the thief comes round behind the party, steals from a champion
// and flees. The run lasts 14 seconds, while a champion still stands. The AI
// trace holds the hunter's and the thief's steps verbatim; the recording
// plays back identically.
TEST_F(WholeGameTest, TheLairsGroupsFightAndRobAPartyOfTwoInARecordedGame) {
  BuildSave(Source() + "/tests/game/replay/lair.dungeon");
  const std::string first = RecordAndReplayResumed(Source() + "/tests/game/replay/lair.play", 14);
  EXPECT_NE(first.find("party level 0 x 2 y 1 facing 1\n"), std::string::npos) << first;
  // ARA is wounded but stands; BEN fell.
  const size_t ara = first.find("champion 0 health ");
  ASSERT_NE(ara, std::string::npos) << first;
  const int health = std::atoi(first.c_str() + ara + 18);
  EXPECT_GT(health, 0) << first;
  EXPECT_LT(health, 100) << first;
  EXPECT_NE(first.find("champion 1 health 0 "), std::string::npos) << first;
  // The hunter fights beside the party as an individual (fear 6), the
  // generator's group waits in its cell and the thief flees with what it
  // took (fear 5).
  EXPECT_NE(first.find("group x 3 y 1 type 3 hit points 12\ngroup x 3 y 1 fear 6 carries 0\n"), std::string::npos)
      << first;
  EXPECT_NE(first.find("group x 10 y 1 type 3 "), std::string::npos) << first;
  // The generator rests: the timer that brings it back is due at game time
  // 201, a hundred ticks after the pad.
  EXPECT_NE(first.find(" type 65 time 201 level 0 x 10 y 1\n"), std::string::npos) << first;
  const size_t thief = first.find(" type 2 hit points 200\n");
  ASSERT_NE(thief, std::string::npos) << first;
  const size_t line = first.find("fear ", thief);
  ASSERT_NE(line, std::string::npos) << first;
  const std::string thiefLine = first.substr(line, first.find('\n', line) - line);
  EXPECT_EQ(thiefLine.rfind("fear 5 carries ", 0), 0u) << first;
  EXPECT_NE(thiefLine, "fear 5 carries 0") << first;

  const std::string trace = dir.Read("TRACE000.txt");
  for (const char* named : {
           // the hunter sees the party at three squares and heads for it
           "MonsterAI [0x0001] 00(05,01)@102 Perform Initial Checks-timeFunc=TT_MONSTER_Bgroup, "
           "timeUntilAlternateUpdate=5\n      MAI All memebers of the group are alive\n      MAI Passed. "
           "Invincible=0 fearFactor=7 w_54=129 indexOfLastMonster=0 horizSize=0\n",
           // beside the party it fights as an individual
           "      MAI Set Fear Factor to 6.  Turn Individuals\n      MAI Set TT_B<n> timer for each Group Member\n",
           "Monster AI Entering TAG00c9c0 0(03,01) Flying_Eye \n",
           // the thief strikes from behind the party
           "MonsterAI [0x0002] 00(01,01)@113 Perform Initial Checks-timeFunc=TT_MONSTER_B0, "
           "timeUntilAlternateUpdate=2\n",
           "Monster AI Entering TAG00c9c0 0(01,01) Giggler \n"})
    EXPECT_NE(trace.find(named), std::string::npos) << named;
}

// The lair's fleeing game, on a saved game with a party of two: a pair comes
// up to the party; a blow kills its weak member and the other flees, away
// from the party, until its count runs out; at the end it stands at home
// and has seen the party again. The AI trace shows the flight verbatim; the
// recording plays back identically.
TEST_F(WholeGameTest, AHurtGroupOfTheLairFleesHomeInARecordedGame) {
  BuildSave(Source() + "/tests/game/replay/lair_flee.dungeon");
  const std::string first = RecordAndReplayResumed(Source() + "/tests/game/replay/lair_flee.play", 90);
  EXPECT_NE(first.find("group x 4 y 1 type 3 hit points 200\ngroup x 4 y 1 fear 7 carries 0\n"), std::string::npos)
      << first;
  const std::string trace = dir.Read("TRACE000.txt");
  for (const char* named : {
           // one blow later the survivor fears the party
           "MonsterAI [0x0001] 00(02,01)@120 Perform Initial Checks-timeFunc=TT_MONSTER_B0, "
           "timeUntilAlternateUpdate=4\n      MAI All memebers of the group are alive\n      MAI Passed. "
           "Invincible=0 fearFactor=5 w_54=13 indexOfLastMonster=0 horizSize=0\n",
           // and moves off, a square at a time
           "MonsterAI [0x0001] 00(03,01)@124 Perform Initial Checks-timeFunc=TT_MONSTER_Agrpup, "
           "timeUntilAlternateUpdate=3\n",
           "MonsterAI [0x0001] 00(04,01)@130 Perform Initial Checks-timeFunc=TT_MONSTER_Agrpup, "
           "timeUntilAlternateUpdate=3\n      MAI All memebers of the group are alive\n      MAI Passed. "
           "Invincible=0 fearFactor=5 w_54=3 indexOfLastMonster=0 horizSize=0\n"})
    EXPECT_NE(trace.find(named), std::string::npos) << named;
}

// The lair's fire game, on a saved game with a party of two: a creature of
// type 24 sees the party three squares off and, fighting as an individual
// from where it stands, casts fireballs at it through the champions'
// launches; their bursts on the party's square wound both champions. The
// AI trace shows the creature's first cast verbatim; the recording plays
// back identically.
TEST_F(WholeGameTest, ACreatureOfTheLairCastsFireballsAtThePartyInARecordedGame) {
  BuildSave(Source() + "/tests/game/replay/lair_fire.dungeon");
  const std::string first = RecordAndReplayResumed(Source() + "/tests/game/replay/lair_fire.play", 20);
  EXPECT_NE(first.find("party level 0 x 2 y 1 facing 1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("group x 5 y 1 type 24 hit points 200\ngroup x 5 y 1 fear 6 carries 0\n"), std::string::npos)
      << first;
  for (const char* champion : {"champion 0 health ", "champion 1 health "}) {
    const size_t at = first.find(champion);
    ASSERT_NE(at, std::string::npos) << first;
    const int health = std::atoi(first.c_str() + at + std::strlen(champion));
    EXPECT_GT(health, 0) << first;
    EXPECT_LT(health, 100) << first;
  }
  const std::string trace = dir.Read("TRACE000.txt");
  const char* named =
      "      MAI fearFactor is 0, 2, or 3.  attackDistance=3\n      MAI Set Fear Factor to 6.  Turn Individuals\n"
      "      MAI Set TT_B<n> timer for each Group Member\n"
      "MonsterAI [0x0001] 00(05,01)@102 Perform Initial Checks-timeFunc=TT_MONSTER_B0, timeUntilAlternateUpdate=6\n"
      "      MAI All memebers of the group are alive\n"
      "      MAI Passed. Invincible=0 fearFactor=6 w_54=129 indexOfLastMonster=0 horizSize=0\n"
      "      MAI timeFunc>=37.\nMonster AI Entering TAG00c9c0 0(05,01) Dragon \n";
  EXPECT_NE(trace.find(named), std::string::npos) << trace.substr(0, 1200);
}

// The hall of mirrors on the demo's level 0: two champions resurrected, one
// reincarnated with the name and title its play file types, one sent back
// and taken at a second look. Who they are, what they brought, who leads and
// who casts are read from the end state; the recording replays identically.
TEST_F(WholeGameTest, TheHallOfMirrorsGameIsRecordedAndReplayed) {
  const std::string end = RecordAndReplay(Source() + "/tests/game/replay/mirrors.play", false);
  EXPECT_EQ(end.find("Not built"), std::string::npos) << end;
  // Ids from the squares the party stood on: (level << 10) | (x << 5) | y.
  for (const char* line : {"champion 0 name \"TORVA\" title \"THE IRON WARDEN\" id 129\n",
                           "champion 1 name \"ELWYNE\" title \"SEER OF THE DEEP\" id 193\n",
                           "champion 2 name \"KORR\" title \"THE BOLD\" id 289\n",
                           "champion 3 name \"MAELIS\" title \"KEEPER OF SPRINGS\" id 385\n",
                           "leader 0 caster 0\n"})
    EXPECT_NE(end.find(line), std::string::npos) << line << end;
  EXPECT_EQ(end.find("champion 4 "), std::string::npos) << end;
  // The reincarnated champion starts again with no experience; the others
  // keep theirs.
  EXPECT_NE(end.find(" flags 0010 action 255 experience 0\n"), std::string::npos) << end;
  // What lay behind each mirror is carried: the sword in TORVA's action
  // hand, the torch in KORR's, a possession each for ELWYNE and MAELIS.
  for (const char* slot : {"champion 0 slot 1 ", "champion 1 slot ", "champion 2 slot 1 ", "champion 2 slot 4 ",
                           "champion 3 slot "})
    EXPECT_NE(end.find(slot), std::string::npos) << slot << end;
  // The name came from the keys of the play file alone: the recording holds
  // them and no tap while the name was typed.
  size_t keys = 0;
  for (const std::string& e : Events(recorded)) keys += e.find(" ffff 4444 ") != std::string::npos;
  EXPECT_EQ(keys, 14u);
}

// The demo with a party of its own: data/demo.dungeon and the game block of
// tests/game/replay/yard_party.game, written as a saved game for the game to
// resume; and runs of a play file cut after one of its events, which end
// when the cut file does, so their end states show what that event did.
class DemoPartyGameTest : public WholeGameTest {
 protected:
  std::string captures = capturesAtStart + "/view-captures";  // beside the test program
  static inline const std::string capturesAtStart = std::filesystem::current_path().string();
  void SetUp() override {
    WholeGameTest::SetUp();
    WriteAll(dir.path() + "/yard.dungeon", ReadAll(Source() + "/data/demo.dungeon") +
                                               ReadAll(Source() + "/tests/game/replay/yard_party.game"));
    BuildSave(dir.path() + "/yard.dungeon");
  }
  // The end state of `play` played up to its event at game time `last`
  // (and the last picture, when `frame` names a file).
  std::string RunUpTo(const std::string& play, uint32_t last, const std::string& frame = "") {
    std::istringstream in(ReadAll(play));
    std::string cut;
    for (std::string line; std::getline(in, line);)
      if (line.empty() || line[0] == '#' || std::stoul(line.substr(0, 8), nullptr, 16) <= last) cut += line + "\n";
    WriteAll(dir.path() + "/cut.play", cut);
    const std::string state = dir.path() + "/cut.txt";
    const std::string command = std::string("'") + VYR_PROGRAM + "' --headless --state '" + state + "'" +
                                (frame.empty() ? "" : " --frame '" + frame + "'") + " 'PLAY=" + dir.path() +
                                "/cut.play' NORECORD 'DIRECTORY=" + dir.path() + "/' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string end = ReadAll(state);
    EXPECT_EQ(end.find("Playback error"), std::string::npos) << end;
    return end;
  }
  // The value after `key` on the line of `state` that starts with `prefix`;
  // -1 when there is none.
  static long Field(const std::string& state, const std::string& prefix, const std::string& key) {
    std::istringstream in(state);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) != 0) continue;
      const size_t at = line.find(" " + key + " ");
      if (at != std::string::npos) return std::stol(line.substr(at + key.size() + 2));
    }
    return -1;
  }
  static bool Has(const std::string& state, const std::string& line) { return state.find(line + "\n") != std::string::npos; }
};

// Casting in the dark practice yard: runes cost their mana, a fireball's
// missile is queued and kills the straggler ahead, a tab chooses the caster,
// a light spell raises the light and queues its timer, and a potion spell
// fills the empty flask. The recording plays back identically.
TEST_F(DemoPartyGameTest, CastingInTheDarkYardReplays) {
  const std::string play = Source() + "/tests/game/replay/casting.play";
  const std::string start = RunUpTo(play, 0x64);
  ASSERT_TRUE(Has(start, "party level 6 x 5 y 4 facing 0")) << start;
  EXPECT_EQ(Field(start, "champion 0", "mana"), 120);
  EXPECT_EQ(Field(start, "light", "index"), 5) << "the yard is dark";
  EXPECT_TRUE(Has(start, "group x 5 y 3 type 1 hit points 2")) << start;

  // UL (1), FYR (4), VES (3); the cast queues the fireball's first step.
  const std::string runes = RunUpTo(play, 0x67);
  EXPECT_EQ(Field(runes, "champion 0", "mana"), 112);
  const std::string cast = RunUpTo(play, 0x68);
  // (The timer's x is the missile's record name, which moves with the
  // demo's objects.)
  EXPECT_NE(cast.find(" type 48 time 105 level 6 "), std::string::npos) << cast;
  EXPECT_GT(Field(cast, "champion 0", "experience"), Field(runes, "champion 0", "experience"));
  EXPECT_FALSE(Has(RunUpTo(play, 0x70), "group x 5 y 3 type 1 hit points 2")) << "the straggler died";

  // Two runes chosen for the light: the window's picture is written for a
  // person to look at (the spell area's own capture test probes the runes).
  const std::string frame = dir.path() + "/light-runes.ppm";
  const std::string chosen = RunUpTo(play, 0x72, frame);
  EXPECT_EQ(Field(chosen, "champion 0", "mana"), 109);
  ASSERT_EQ(ReadAll(frame).rfind("P6", 0), 0u);
  std::filesystem::create_directories(captures);
  std::system(("pnmtopng '" + frame + "' > '" + captures + "/casting-light-runes.png' 2>/dev/null").c_str());
  EXPECT_EQ(Field(chosen, "light", "index"), 5);

  const std::string light = RunUpTo(play, 0x73);
  EXPECT_EQ(Field(light, "light", "index"), 3) << light;
  EXPECT_GT(Field(light, "light index", "light"), 0) << "the magical light";
  EXPECT_NE(light.find(" type 70 time 10115 level 6 "), std::string::npos) << light;

  // The flask in ARA's ready hand is a potion of health now (its object
  // type is the health potion's in data/objects.catalogue, 186), of power
  // 40 + 0-15.
  const std::string potion = RunUpTo(play, 0x7c);
  EXPECT_EQ(Field(potion, "hand 0 slot 0", "type"), 186) << potion;
  const long power = Field(potion, "hand 0 slot 0", "power");
  EXPECT_GE(power, 40);
  EXPECT_LE(power, 55);

  const std::string first = Run(play, "first.txt");
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Illegal"), std::string::npos) << first;
  ExpectTheRecordingReplays(first, 18, true);
}

// The champions' actions in the yard: a jab kills the straggler and raises
// ARA's experience, the rope takes the party down the pit unhurt, an arrow
// from BEN's bow is queued as a missile, and the fire-shield spell raises
// the shield and queues its timer. The recording plays back identically.
TEST_F(DemoPartyGameTest, TheChampionsActionsInTheYardReplay) {
  const std::string play = Source() + "/tests/game/replay/yard_actions.play";
  const std::string start = RunUpTo(play, 0x64);
  ASSERT_TRUE(Has(start, "group x 5 y 3 type 1 hit points 2")) << start;
  const std::string jab = RunUpTo(play, 0x66);
  EXPECT_EQ(jab.find("group x 5 y 3 type 1 hit points 2\n"), std::string::npos) << jab;
  EXPECT_GT(Field(jab, "champion 0", "experience"), Field(start, "champion 0", "experience"));

  const std::string above = RunUpTo(play, 0x6e);
  ASSERT_TRUE(Has(above, "party level 6 x 5 y 4 facing 2")) << above;
  const std::string below = RunUpTo(play, 0x6f);
  EXPECT_TRUE(Has(below, "party level 7 x 5 y 5 facing 2")) << below;
  for (const char* c : {"champion 0", "champion 1", "champion 2"})
    EXPECT_EQ(Field(below, c, "health"), Field(above, c, "health")) << c << " climbed down unhurt";
  EXPECT_EQ(Field(above, "light", "index"), 5) << "the yard is dark";
  EXPECT_EQ(Field(below, "light", "index"), 0) << "the landing is lit";

  const std::string shot = RunUpTo(play, 0x75);
  EXPECT_NE(shot.find(" type 48 time 118 level 7 "), std::string::npos) << shot;

  const std::string ward = RunUpTo(play, 0x7c);
  EXPECT_GT(Field(ward, "shields", "fire"), 0) << ward;
  EXPECT_NE(ward.find(" type 78 "), std::string::npos) << ward;

  const std::string first = Run(play, "first.txt");
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  ExpectTheRecordingReplays(first, 14, true);
}

}  // namespace

// The inventory in the demo's store, on a saved game the data builder
// writes from the demo and a game block: the dagger held at the save is on
// the pointer again; ARRA's name opens her inventory on the chest in her
// action hand; the dagger goes into the chest for the bread, which she
// eats; she drinks the strength potion and puts the flask back; the eye
// shows her statistics; leaving the panel packs the chest in slot order.
// The recording plays back identically.
TEST_F(WholeGameTest, TheInventoryInTheStoreReplays) {
  const std::string source = dir.path() + "/store.dungeon";
  WriteAll(source, ReadAll(Source() + "/data/demo.dungeon") + ReadAll(Source() + "/tests/game/replay/store_game.txt"));
  BuildSave(source);

  const std::string first = Run(Source() + "/tests/game/replay/store.play", "first.txt");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  EXPECT_NE(first.find("party level 3 x 4 y 8 facing 3\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Playback error"), std::string::npos) << first;
  EXPECT_EQ(first.find("Not built"), std::string::npos) << first;
  // The bread's 300 on top of what BEK, who ate nothing, has left; the
  // wisdom potion (power 70) above the maximum; the hand empty and the chest
  // packed in slot order: the dagger (24), the empty flask (195), the arrow.
  EXPECT_NE(first.find("champion 0 food 1788 water 1494 wisdom 49/40 "), std::string::npos) << first;
  EXPECT_NE(first.find("champion 1 food 1488 water 1494 "), std::string::npos) << first;
  EXPECT_NE(first.find("champion 0 slot 1 type 144 holds 24 195 53\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("hand type"), std::string::npos) << first;
  ExpectTheRecordingReplays(first, 10, true);
}
