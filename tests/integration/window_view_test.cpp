// The named views in the game's own SDL window: `vyr` runs on a virtual X
// display (Xvfb) and plays tests/game/replay/window_views.play, which walks
// the party through the named views of the demo dungeon's view squares; the
// test grabs the window (xwd) while the party
// stands at each view, and the viewport's place in the grab must equal the
// headless capture of the same view, scaled by the window's size, pixel by
// pixel. The grabs are written as PNGs (window-captures/) for a person.
//
// The view squares are level 3 of data/demo.dungeon; a new game starts on
// level 0, so the test copies that level's map and doors into a one-level
// dungeon that starts the party at the first view. Both sides of the
// comparison use that copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "builder/png_writer.h"
#include "display/overlay.h"
#include "display/view_service.h"
#include "dsa/cell_skins.h"
#include "dsa/script_service.h"
#include "frame/paint.h"
#include <cstring>
#include <iterator>
#include <memory>
#include "common/game_record.h"
#include "display/viewport.h"
#include "frame/screen_areas.h"
#include "support/temp_dir.h"
#include "support/picture.h"
#include "support/view_capture.h"

namespace {

using vyrtest::Picture;
using vyrtest::ReadPpm;

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool OnPath(const std::string& program) {
  const std::string command = "command -v " + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The view squares of the demo dungeon as a dungeon of their own: the map
// of level 3 and its doors and square bits, as level 0, the party starting
// at (2, 1) facing east.
std::string ViewSquaresSource(const std::string& demo) {
  std::istringstream in(demo);
  std::string out = "dungeon \"Views\"\nstart 2 1 east\n";
  const std::regex record(R"(^(door|cell) 3 (.*)$)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.rfind("level 3 ", 0) == 0) {
      line = std::regex_replace(line, std::regex("^level 3 "), "level 0 ");
      // Lit (no darkness), so the party sees the views without a light.
      line = std::regex_replace(line, std::regex("experience=[0-9]+"), "experience=0");
      out += std::regex_replace(line, std::regex("depth=3"), "depth=0") + "\n";
      while (std::getline(in, line)) {
        out += line + "\n";
        if (line == "end") break;
      }
    } else if (std::regex_match(line, m, record)) {
      out += m[1].str() + " 0 " + m[2].str() + "\n";
    }
  }
  return out;
}

// A child process, killed and reaped when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& environment, const std::string& log) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    std::FILE* f = std::fopen(log.c_str(), "w");
    if (f) {
      dup2(fileno(f), 1);
      dup2(fileno(f), 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// What a command writes on its standard output.
std::string Output(const std::string& command) {
  std::string bytes;
  std::FILE* f = popen(command.c_str(), "r");
  if (!f) return bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  pclose(f);
  return bytes;
}

// The game in its window on a display of its own (Xvfb picks a free number
// and writes it to a pipe), with the files of `here`; the window's id, found
// once, so that each grab is one quick xwd. On a machine where many displays
// come and go the window may find its display gone: it is tried again.
struct GameWindow {
  std::unique_ptr<Child> xvfb, game;
  std::string display;  // "DISPLAY=:N"
  std::string id;       // the window's, empty when none was found
  std::string Grab() const { return id.empty() ? "" : Output("env " + display + " xwd -silent -id " + id + " 2>/dev/null"); }
  bool Running() const { return game && game->Running(); }
};

// False, with why, when Xvfb starts no display at all.
bool OpenGameWindow(const std::string& here, const std::vector<std::string>& arguments, bool pointerInside,
                    GameWindow* w, std::string* why) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    w->game.reset();
    w->xvfb.reset();
    w->id.clear();
    int fds[2];
    if (pipe(fds) != 0) return false;
    w->xvfb = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                                               "0", "640x720x24", "-nolisten", "tcp"},
                                      std::vector<std::string>{}, here + "/xvfb.log");
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      *why = "Xvfb did not start a display: " + ReadAll(here + "/xvfb.log");
      return false;
    }
    w->display = "DISPLAY=:" + number;
    // The pointer in the middle of the display, where the window opens: a
    // headless run's pointer is on the game's screen too.
    if (pointerInside && std::system(("env " + w->display + " xdotool mousemove 320 360 >/dev/null 2>&1").c_str()) != 0)
      continue;
    // Its own runtime directory keeps the game's one-instance lock apart
    // from any other vyr.
    fs::create_directories(here + "/runtime");
    std::vector<std::string> command = {VYR_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    w->game = std::make_unique<Child>(
        command, std::vector<std::string>{w->display, "XDG_RUNTIME_DIR=" + here + "/runtime", "SDL_AUDIODRIVER=dummy"},
        here + "/vyr.log");
    for (int tries = 0; tries < 200 && w->id.empty() && w->Running(); ++tries) {
      std::string id = Output("env " + w->display + " xdotool search --name '^vyr' 2>/dev/null | head -n 1");
      while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
      if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) w->id = id;  // a window id is a number
      if (w->id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!w->id.empty() || ReadAll(here + "/vyr.log").find("cannot open the game's window") == std::string::npos) break;
  }
  return true;
}

// An RGB picture, 3 bytes a pixel.
uint32_t Big32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

// An xwd dump of a true-colour window (its header's words are big-endian,
// its pixels in the byte order the header names; each channel is found
// through its mask).
bool ReadXwd(const std::string& b, Picture* p) {
  if (b.size() < 100) return false;
  const uint32_t headerSize = Big32(b, 0), format = Big32(b, 8), width = Big32(b, 16), height = Big32(b, 20),
                 byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48),
                 masks[3] = {Big32(b, 56), Big32(b, 60), Big32(b, 64)}, colours = Big32(b, 76);
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 4096 ||
      height > 4096 || colours > 65536)
    return false;
  const size_t pixels = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
  if (bytesPerLine < width * (bitsPerPixel / 8) || b.size() < pixels + static_cast<size_t>(bytesPerLine) * height)
    return false;
  p->width = static_cast<int>(width);
  p->height = static_cast<int>(height);
  p->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  const int bytes = static_cast<int>(bitsPerPixel / 8);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = pixels + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * bytes;
      uint32_t v = 0;
      for (int i = 0; i < bytes; ++i) {
        const uint32_t byte = static_cast<uint8_t>(b[at + i]);
        v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
      }
      for (int c = 0; c < 3; ++c) {
        if (masks[c] == 0) return false;
        const int shift = __builtin_ctz(masks[c]);
        const uint32_t top = masks[c] >> shift;
        p->rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(((v & masks[c]) >> shift) * 255 / top);
      }
    }
  return true;
}

// A palette entry (3 bits a channel) as 8-bit channels.
int Channel(uint16_t colour, int shift) { return ((colour >> shift) & 7) * 255 / 7; }

// The screen the game paints is 240 x 320 with the built-in areas; the SDL
// window adds its menu band above it.
constexpr int kGameWidth = 240, kGameHeight = 320;

class WindowViewTest : public vyrtest::ViewCaptureTest {
 protected:
  // A view as the window must show it: 8-bit red, green and blue of the
  // viewport's 224 x 136 pixels.
  struct Expected {
    std::string name;
    std::vector<uint8_t> rgb;
  };

  // The last headless capture in the palette's colours.
  Expected FromCapture(const std::string& name, const uint16_t* palette) {
    Expected e{name, std::vector<uint8_t>(kViewportWidth * kViewportHeight * 3)};
    for (int y = 0; y < kViewportHeight; ++y)
      for (int x = 0; x < kViewportWidth; ++x) {
        const uint16_t colour = palette[ColourAt(x, y)];
        uint8_t* p = &e.rgb[(static_cast<size_t>(y) * kViewportWidth + x) * 3];
        p[0] = static_cast<uint8_t>(Channel(colour, 8));
        p[1] = static_cast<uint8_t>(Channel(colour, 4));
        p[2] = static_cast<uint8_t>(Channel(colour, 0));
      }
    return e;
  }

  // Pixels of the grab's viewport place that differ from the expected view
  // (a window channel may stray by the rounding of the window's 5-bit
  // colours); -1 when the grab is not the window's shape.
  static int Differences(const Picture& grab, const Expected& view) {
    const int scale = grab.width / kGameWidth;
    const int band = grab.height - kGameHeight * scale;
    if (scale < 1 || grab.width != kGameWidth * scale || band < 0) return -1;
    const ScreenArea& area = kBuiltInScreenAreas[ScreenAreaRecord(VIEWPORT)];
    int differ = 0;
    for (int y = 0; y < kViewportHeight; ++y)
      for (int x = 0; x < kViewportWidth; ++x) {
        const uint8_t* e = &view.rgb[(static_cast<size_t>(y) * kViewportWidth + x) * 3];
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            const int gx = (area.windowX + x) * scale + sx, gy = band + (area.windowY + y) * scale + sy;
            const uint8_t* g = &grab.rgb[(static_cast<size_t>(gy) * grab.width + gx) * 3];
            if (std::abs(g[0] - e[0]) > 12 || std::abs(g[1] - e[1]) > 12 || std::abs(g[2] - e[2]) > 12) {
              ++differ;
              sy = sx = scale;
            }
          }
      }
    return differ;
  }

  // Plays `play` in the game's window on a display of its own, with the files
  // of the current directory, and waits for each view in turn; the last grab
  // of each is written as a PNG.
  void WalkTheWindow(const std::string& play, const std::vector<Expected>& views) {
    const char* root = std::getenv("VYR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string here = fs::current_path().string();
    const std::string grabs = captureDirectory + "/../window-captures";
    fs::create_directories(grabs);
    fs::copy_file(std::string(root) + "/data/config.txt", here + "/config.txt", fs::copy_options::overwrite_existing);

    // The game in its window, at twice the size.
    GameWindow game;
    std::string why;
    if (!OpenGameWindow(here, {"SIZE=LARGE", "PLAY=" + play, "DIRECTORY=" + here + "/"}, false, &game, &why))
      GTEST_SKIP() << why;
    auto Grab = [&](Picture* p) { return ReadXwd(game.Grab(), p); };

    for (const Expected& v : views) {
      SCOPED_TRACE(v.name);
      Picture last;
      int differ = -1;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
      while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        Picture p;
        if (Grab(&p)) {
          last = p;
          differ = Differences(p, v);
          if (differ == 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
      if (!last.rgb.empty())
        builder::WriteRgbPng((grabs + "/" + v.name + ".png").c_str(), last.rgb.data(), last.width, last.height);
      ASSERT_EQ(differ, 0) << "the window never showed the headless view (" << differ
                           << " pixels differ in the last grab; -1: no grab of the window's shape); game log: "
                           << ReadAll(here + "/vyr.log");
    }
  }
};

bool WindowTestCanRun(std::string* why) {
#ifndef VYR_TEST_SDL
  *why = "this vyr is built without the SDL2 window";
  return false;
#endif
  if (!OnPath("Xvfb") || !OnPath("xwd") || !OnPath("xdotool")) {
    *why = "Xvfb, xwd or xdotool is not installed (bash scripts/deps.sh installs them)";
    return false;
  }
  return true;
}

TEST_F(WindowViewTest, TheWindowShowsTheHeadlessViewsAsThePartyWalks) {
  std::string why;
  if (!WindowTestCanRun(&why)) GTEST_SKIP() << why;
  const char* root = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  // The headless side: the views the walk passes, in its order.
  const std::string source = fs::current_path().string() + "/views.dungeon";
  std::ofstream(source) << ViewSquaresSource(ReadAll(std::string(root) + "/data/demo.dungeon"));
  ASSERT_EQ(StartDungeon(source), "");  // writes dungeon.dat and graphics.dat here
  struct View {
    const char* name;
    Square at;
    int facing;
  };
  std::vector<Expected> views;
  for (const View& v : {View{"corridor", {2, 1}, 1}, View{"front-wall", {3, 1}, 1}, View{"corner", {5, 1}, 1}}) {
    ASSERT_EQ(Capture(0, v.at, v.facing, std::string("window-") + v.name + ".png"), "") << v.name;
    views.push_back(FromCapture(v.name, d.tablesItem562.lightPalettes[0]));
  }
  WalkTheWindow(std::string(root) + "/tests/game/replay/window_views.play", views);
}

// designs.dungeon with the custom graphics file: its first view, under the
// mist overlay and with the mosaic skin, as the headless painter paints it.
TEST_F(WindowViewTest, TheDesignsGameShowsItsMistInTheWindow) {
  std::string why;
  if (!WindowTestCanRun(&why)) GTEST_SKIP() << why;
  const char* root = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(VYR_DEMO_CUSTOM, std::ios::binary);
  const std::string custom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(custom.empty()) << VYR_DEMO_CUSTOM;
  std::ofstream("VYRgraphics.dat", std::ios::binary) << custom;
  ASSERT_EQ(StartDungeon("designs.dungeon"), "");
  ASSERT_TRUE(viewportOverlay.loaded);
  scripts.GetCellSkin = GetCellSkin;
  scripts.GetLevelSkin = GetLevelSkin;
  ASSERT_EQ(Capture(0, {2, 3}, 0, "window-designs.png"), "");
  // The painter, headless, on a screen holding the view.
  static uint8_t screen[32000];
  std::memset(screen, 0, sizeof screen);
  for (int row = 0; row < kViewportHeight; ++row)
    std::memcpy(screen + (33 + row) * 160, pixels.data() + row * kViewportStride, kViewportStride);
  ::view.GetLogicalScreen = [] { return static_cast<uint8_t*>(screen); };
  std::memcpy(d.palettes[0], d.tablesItem562.lightPalettes[0], sizeof d.palettes[0]);
  std::memcpy(d.palettes[1], d.tablesItem562.lightPalettes[0], sizeof d.palettes[1]);
  d.viewportMode = 1;
  BuildColourChannelTables();
  SetWindowPictureSize(kGameWidth, kGameHeight);
  screenType = 4;
  PaintWindow();
  const ScreenArea& area = kBuiltInScreenAreas[ScreenAreaRecord(VIEWPORT)];
  Expected e{"designs", std::vector<uint8_t>(kViewportWidth * kViewportHeight * 3)};
  for (int y = 0; y < kViewportHeight; ++y)
    for (int x = 0; x < kViewportWidth; ++x) {
      const uint16_t p = windowPicture.pixels[static_cast<size_t>(area.windowY + y) * kGameWidth + area.windowX + x];
      uint8_t* o = &e.rgb[(static_cast<size_t>(y) * kViewportWidth + x) * 3];
      for (int k = 0; k < 3; ++k) {
        const int five = p >> (10 - 5 * k) & 31;
        o[k] = static_cast<uint8_t>(five << 3 | five >> 2);
      }
    }
  WalkTheWindow(std::string(root) + "/tests/game/replay/designs.play", {e});
}

// ---- recorded games in the window, at named points ----

// A named point of a recorded game: the picture the game shows once its game
// time reaches `gameTime`. Points lie where the picture stays for a while (the
// party stands between steps, nothing moves in sight), so that a grab of the
// window, which plays in real time, can find it; and where no message scrolls
// (a scroll goes by the host's blanks, which the window and a headless run
// count apart).
struct NamedPoint {
  const char* name;
  uint32_t gameTime;
};

// A box of the game's picture (240 x 320), in its pixels.
struct PictureBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// A recorded game of the demo dungeon and its named points, in their order,
// and the box its resting pointer covers. (The game shows its pointer by the
// host's mouse and its blanks, which the window has and a headless run has
// not: that box is left out of the comparison.) Another recorded game joins
// this table with its own points.
struct RecordedGame {
  const char* play;  // from the source folder
  std::vector<NamedPoint> points;
  PictureBox pointer;
};

const std::vector<RecordedGame>& RecordedGames() {
  static const std::vector<RecordedGame> games = {
      {"tests/game/replay/demo_walk.play",
       {
           {"walk-two-steps-south", 0x08},         // (2, 4) facing south, before the turn
           {"walk-west-corridor", 0x38},           // going down the west corridor
           {"walk-south-corridor-end", 0x5c},      // (11, 7) facing east
       },
       {183, 213, 27, 21}},  // over the movement arrows, where a playback leaves it
      {"tests/game/replay/demo_story.play",
       {
           {"story-door", 0x8e},     // the four champions before the opened door
           {"story-cellars", 0xe6},  // down the stairs, in the cellars
       },
       {183, 213, 27, 21}},
  };
  return games;
}

// Pixels of the game's picture in a grab of the window (below its menu band,
// scaled by the window's size) that differ from the headless picture, but
// for those in `leftOut`; -1 when the grab is not the window's shape.
int PictureDifferences(const Picture& grab, const Picture& want, const PictureBox& leftOut) {
  const int scale = grab.width / want.width;
  const int band = grab.height - want.height * scale;
  if (scale < 1 || grab.width != want.width * scale || band < 0) return -1;
  int differ = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      if (leftOut.Holds(x, y)) continue;
      const uint8_t* e = &want.rgb[(static_cast<size_t>(y) * want.width + x) * 3];
      const uint8_t* g = &grab.rgb[(static_cast<size_t>(band + y * scale) * grab.width + x * scale) * 3];
      if (std::abs(g[0] - e[0]) > 12 || std::abs(g[1] - e[1]) > 12 || std::abs(g[2] - e[2]) > 12) ++differ;
    }
  return differ;
}

// Each recorded game in the window on a display of its own: at each named
// point the window must show the headless run's picture of that game time.
TEST_F(WindowViewTest, RecordedGamesShowTheirHeadlessPicturesAtTheirNamedPoints) {
  std::string why;
  if (!WindowTestCanRun(&why)) GTEST_SKIP() << why;
  const char* root = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::string grabs = captureDirectory + "/../window-captures";
  fs::create_directories(grabs);
  for (const RecordedGame& game : RecordedGames()) {
    SCOPED_TRACE(game.play);
    vyrtest::TempDir dir;
    const std::string here = dir.path();
    for (const char* file : {"graphics.dat", "dungeon.dat"})
      fs::copy_file(std::string(VYR_DEMO_DATA) + "/" + file, here + "/" + file);
    fs::copy_file(std::string(root) + "/data/config.txt", here + "/config.txt");
    const std::string play = std::string(root) + "/" + game.play;

    // The headless side: one run writes every point's picture.
    std::string headless = std::string("'") + VYR_PROGRAM + "' --headless";
    for (const NamedPoint& p : game.points)
      headless += " --frame-at " + std::to_string(p.gameTime) + " '" + here + "/" + p.name + ".ppm'";
    headless += " 'PLAY=" + play + "' 'DIRECTORY=" + here + "/' NORECORD > '" + here + "/headless.log' 2>&1";
    ASSERT_EQ(std::system(headless.c_str()), 0) << ReadAll(here + "/headless.log");
    std::vector<Picture> wanted;
    for (const NamedPoint& p : game.points) {
      wanted.push_back(ReadPpm(ReadAll(here + "/" + p.name + ".ppm")));
      ASSERT_GT(wanted.back().width, 0) << p.name;
    }

    // The game in its window, at twice the size.
    GameWindow window;
    std::string why;
    if (!OpenGameWindow(here, {"SIZE=LARGE", "PLAY=" + play, "DIRECTORY=" + here + "/", "NORECORD"}, true, &window,
                        &why))
      GTEST_SKIP() << why;
    ASSERT_FALSE(window.id.empty()) << "no window of the game: " << ReadAll(here + "/vyr.log");

    // The window plays in real time: each point is looked for until a grab
    // shows it, for at most half a second a tick since the point before (a
    // tick is about 0.3 s) and half a minute more for a busy machine.
    for (size_t i = 0; i < game.points.size(); ++i) {
      const NamedPoint& p = game.points[i];
      SCOPED_TRACE(p.name);
      Picture last;
      int differ = -1;
      const uint32_t ticks = p.gameTime - (i == 0 ? 0 : game.points[i - 1].gameTime);
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(30000 + 500 * static_cast<int64_t>(ticks));
      while (std::chrono::steady_clock::now() < deadline && window.Running()) {
        Picture g;
        if (ReadXwd(window.Grab(), &g)) {
          last = g;
          differ = PictureDifferences(g, wanted[i], game.pointer);
          if (differ == 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!last.rgb.empty())
        builder::WriteRgbPng((grabs + "/" + p.name + ".png").c_str(), last.rgb.data(), last.width, last.height);
      builder::WriteRgbPng((grabs + "/" + p.name + "-headless.png").c_str(), wanted[i].rgb.data(), wanted[i].width,
                           wanted[i].height);
      ASSERT_EQ(differ, 0) << "the window never showed the headless picture of game time " << p.gameTime << " ("
                           << differ << " pixels differ in the last grab; -1: no grab of the window's shape); game log: "
                           << ReadAll(here + "/vyr.log");
    }
  }
}

}  // namespace
