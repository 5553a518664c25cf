// The game screen around the view as the window shows it, on the headless
// program's last picture (the window's 240 by 320 picture): after the
// entrance (tests/game/replay/entrance.play, a party of none), the champions'
// row shows four empty places and nothing of the entrance's picture is left,
// and the six movement arrows stand under their click zones, each pointing
// its way. The picture is written as game-screen.png for a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/demo_things.h"
#include "builder/png_writer.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/save_writer.h"
#include "support/picture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vyrtest::Picture;
using vyrtest::ReadPpmFile;

class GameScreenTest : public ::testing::Test {
 protected:
  vyrtest::TempDir dir;
  Picture last;

  void SetUp() override {
    const std::string data = VYR_DEMO_DATA;
    for (const char* name : {"graphics.dat", "dungeon.dat", "config.txt"})
      fs::copy_file(data + "/" + name, dir.path() + "/" + name);
    const std::string frame = dir.path() + "/last.ppm";
    const std::string command = std::string("'") + VYR_PROGRAM + "' --headless --frame '" + frame + "' 'PLAY=" +
                                VYR_SOURCE + "/tests/game/replay/entrance.play' 'DIRECTORY=" + dir.path() +
                                "/' NORECORD >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    last = ReadPpmFile(frame);
    ASSERT_EQ(last.width, 240);
    ASSERT_EQ(last.height, 320);
    const std::string pngs = (fs::current_path().parent_path() / "view-captures").string();
    fs::create_directories(pngs);
    std::vector<uint8_t> rgb = last.rgb;
    builder::WriteRgbPng((pngs + "/game-screen.png").c_str(), rgb.data(), last.width, last.height);
  }

  int NotBlack(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += last.At(x, y) != 0;
    return n;
  }
};

TEST_F(GameScreenTest, ANewPartyOfNoneShowsItsEmptyPlacesAndNothingOfTheEntrance) {
  // The four champions' boxes (window rows 0-28, 60 columns each) show only
  // the outline of an empty place, in one colour; the marching order
  // (195-239 by 169-201) stays black until a champion joins.
  std::set<uint32_t> colours;
  for (int y = 0; y <= 28; ++y)
    for (int x = 0; x < 240; ++x) colours.insert(last.At(x, y));
  EXPECT_EQ(colours.size(), 2u);
  for (int place = 0; place < 4; ++place) {
    SCOPED_TRACE(place);
    const int x1 = 60 * place, x2 = x1 + 59;
    for (const auto& [x, y] : {std::pair{x1, 0}, {x2, 0}, {x1, 28}, {x2, 28}, {(x1 + x2) / 2, 0}})
      EXPECT_NE(last.At(x, y), 0u) << x << "," << y;
    EXPECT_EQ(NotBlack(x1 + 1, 1, x2 - 1, 27), 0) << "nothing inside";
  }
  EXPECT_EQ(NotBlack(195, 169, 239, 201), 0);
}

TEST_F(GameScreenTest, EachMovementArrowPointsItsWayUnderItsClickZone) {
  // The window places of the six arrow areas; the arrow is what differs from
  // the key's face (the face of a flashed key is another colour, so it is
  // read off the key itself). The pixels of the arrow are counted in the
  // key's four quarters.
  struct Key {
    const char* name;
    int x, y, w, h;
    // Which quarters hold more of the arrow: top over bottom, left over
    // right (1), the other way (-1) or either (0).
    int topOverBottom, leftOverRight;
  };
  static const Key kKeys[] = {
      {"turn left", 153, 212, 29, 22, 1, 0},     {"forward", 182, 212, 28, 22, 1, 0},
      {"turn right", 210, 212, 30, 22, 1, 0},    {"slide left", 153, 234, 29, 23, 0, 1},
      {"back", 182, 234, 28, 23, -1, 0},         {"slide right", 210, 234, 30, 23, 0, -1},
  };
  for (const Key& k : kKeys) {
    SCOPED_TRACE(k.name);
    const uint32_t face = last.At(k.x + 4, k.y + 4);
    std::array<int, 4> quarter{};  // top left, top right, bottom left, bottom right
    for (int y = k.y + 2; y < k.y + k.h - 2; ++y)
      for (int x = k.x + 2; x < k.x + k.w - 2; ++x) {
        if (last.At(x, y) == face) continue;
        const int cx = k.x + k.w / 2, cy = k.y + k.h / 2;
        if (x == cx || y == cy) continue;
        ++quarter[(y > cy ? 2 : 0) + (x > cx ? 1 : 0)];
      }
    const int top = quarter[0] + quarter[1], bottom = quarter[2] + quarter[3];
    const int left = quarter[0] + quarter[2], right = quarter[1] + quarter[3];
    EXPECT_GT(top + bottom, 40) << "an arrow is drawn";
    if (k.topOverBottom != 0) {
      EXPECT_GT(k.topOverBottom * (top - bottom), 0) << top << " " << bottom;
    }
    if (k.leftOverRight != 0) {
      EXPECT_GT(k.leftOverRight * (left - right), 0) << left << " " << right;
    }
  }
  // The turns bend toward their side: the head is in that top quarter.
  const auto topQuarters = [&](const Key& k) {
    int l = 0, r = 0;
    const uint32_t face = last.At(k.x + 4, k.y + 4);
    for (int y = k.y + 2; y < k.y + k.h / 2; ++y)
      for (int x = k.x + 2; x < k.x + k.w - 2; ++x)
        if (last.At(x, y) != face) ++(x < k.x + k.w / 2 ? l : r);
    return std::array<int, 2>{l, r};
  };
  const auto turnLeft = topQuarters(kKeys[0]), turnRight = topQuarters(kKeys[2]);
  EXPECT_GT(turnLeft[0], turnLeft[1]);
  EXPECT_GT(turnRight[1], turnRight[0]);
}

// The last picture is the screen as it is when the run ends, not the one
// of the last button flash: the party walks to the first mirror of the
// entrance hall (the hall of mirrors' game up to its first tap) and the
// picture shows that mirror with its champion in the glass, which the wall
// of the square before it does not have.
TEST(LastPictureTest, ShowsTheViewOfTheSquareThePartyWalkedToLast) {
  vyrtest::TempDir dir;
  const std::string data = VYR_DEMO_DATA;
  for (const char* name : {"graphics.dat", "dungeon.dat", "config.txt"})
    fs::copy_file(data + "/" + name, dir.path() + "/" + name);
  std::ifstream in(std::string(VYR_SOURCE) + "/tests/game/replay/mirrors.play");
  std::string play((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t tap = play.find("# A tap on the mirror");
  ASSERT_NE(tap, std::string::npos);
  std::ofstream(dir.path() + "/walk.play") << play.substr(0, tap);
  const std::string frame = dir.path() + "/last.ppm";
  const std::string command = std::string("'") + VYR_PROGRAM + "' --headless --frame '" + frame + "' 'PLAY=" +
                              dir.path() + "/walk.play' 'DIRECTORY=" + dir.path() + "/' NORECORD >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Picture last = ReadPpmFile(frame);
  ASSERT_EQ(last.width, 240);
  const std::string pngs = (fs::current_path().parent_path() / "view-captures").string();
  fs::create_directories(pngs);
  std::vector<uint8_t> rgb = last.rgb;
  builder::WriteRgbPng((pngs + "/last-picture-mirror.png").c_str(), rgb.data(), last.width, last.height);
  // The viewport starts at (8, 29) in the window. The plain wall's colours
  // are those of a strip at the view's left edge on the portrait's rows.
  int px = 0, py = 0;
  builder::PortraitPlace(&px, &py);
  px += 8;
  py += 29;
  std::set<uint32_t> wall;
  for (int y = py; y < py + 29; ++y)
    for (int x = 10; x < 40; ++x) wall.insert(last.At(x, y));
  int unlike = 0;
  for (int y = py; y < py + 29; ++y)
    for (int x = px; x < px + 32; ++x) unlike += wall.count(last.At(x, y)) == 0;
  EXPECT_GT(unlike, 32 * 29 / 2) << "the portrait in the mirror";
  // Left and right of the portrait, on its middle row: the mirror's frame.
  EXPECT_EQ(wall.count(last.At(px - 2, py + 14)), 0u);
  EXPECT_EQ(wall.count(last.At(px + 33, py + 14)), 0u);
}

// The texts the game writes in fixed colours read on the screen: in the
// demo's practice yard (tests/game/replay/yard_actions.play, its saved
// party) ARA's jab hits the straggler and the action area shows the burst
// with the damage in light digits inside its ring; BEN, who does not lead,
// has his name in a light amber on the red of his status box.
TEST(LastPictureTest, ABurstsDamageAndAFollowersNameRead) {
  vyrtest::TempDir dir;
  const std::string data = VYR_DEMO_DATA, source = VYR_SOURCE;
  for (const char* name : {"graphics.dat", "dungeon.dat", "config.txt"})
    fs::copy_file(data + "/" + name, dir.path() + "/" + name);
  const auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  std::ofstream(dir.path() + "/yard.dungeon")
      << read(source + "/data/demo.dungeon") + read(source + "/tests/game/replay/yard_party.game");
  const std::string yard = dir.path() + "/yard.dungeon", save = dir.path() + "/VYRGAME.DAT";
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(yard.c_str()), const_cast<char*>(save.c_str())};
  ASSERT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);
  // The game up to the jab (game time 0x66).
  std::istringstream in(read(source + "/tests/game/replay/yard_actions.play"));
  std::string cut;
  for (std::string line; std::getline(in, line);)
    if (line.empty() || line[0] == '#' || std::stoul(line.substr(0, 8), nullptr, 16) <= 0x66) cut += line + "\n";
  std::ofstream(dir.path() + "/jab.play") << cut;
  const std::string frame = dir.path() + "/last.ppm";
  const std::string command = std::string("'") + VYR_PROGRAM + "' --headless --frame '" + frame + "' 'PLAY=" +
                              dir.path() + "/jab.play' 'DIRECTORY=" + dir.path() + "/' NORECORD >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Picture last = ReadPpmFile(frame);
  ASSERT_EQ(last.width, 240);
  const std::string pngs = (fs::current_path().parent_path() / "view-captures").string();
  fs::create_directories(pngs);
  std::vector<uint8_t> rgb = last.rgb;
  builder::WriteRgbPng((pngs + "/last-picture-jab.png").c_str(), rgb.data(), last.width, last.height);
  const auto channel = [&](int x, int y, int shift) { return static_cast<int>(last.At(x, y) >> shift & 255); };
  // The burst's ring is its green; the digits inside it are light grey.
  int x1 = 240, x2 = -1, y1 = 320, y2 = -1;
  for (int y = 150; y < 320; ++y)
    for (int x = 0; x < 240; ++x)
      if (channel(x, y, 8) > 150 && channel(x, y, 16) < 100 && channel(x, y, 0) < 60) {
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  ASSERT_LT(x1, x2) << "the burst's ring";
  int light = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) light += channel(x, y, 16) > 150 && channel(x, y, 8) > 150 && channel(x, y, 0) > 150;
  EXPECT_GE(light, 6) << "the damage's digits";
  // BEN's name in the second status box's top rows (window columns 60-119).
  int amber = 0;
  for (int y = 0; y <= 6; ++y)
    for (int x = 60; x < 120; ++x) amber += channel(x, y, 16) > 200 && channel(x, y, 8) > 120;
  EXPECT_GE(amber, 6) << "BEN's name";
}

}  // namespace
