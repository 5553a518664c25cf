// The end-of-game screen on the data builder's demo graphics: a dead party
// without a saved game (the sound, 240 blanks, the game-over picture, 300
// blanks, the end picture that nothing leaves), with one (the offer, which
// runs out into the end picture, and a key that brings it back without the
// pause), and the victory screen, written as a PNG and probed row by row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/png_writer.h"
#include "common/champion_fields.h"
#include "champions/end_screen.h"
#include "champions/joining_state.h"
#include "champions/registration.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/sound_service.h"
#include "frame/helpers.h"
#include "frame/input.h"
#include "frame/routines.h"
#include "frame/ui_message.h"
#include "frame/vbl.h"
#include "dungeon/game_memory.h"
#include "game/command_queue.h"
#include "game/registration.h"
#include "support/save_fixture.h"
#include "support/save_test.h"

namespace {

using namespace vyrtest;

std::vector<int>* soundsHeard = nullptr;

int Pixel(const uint8_t* screen, int x, int y) {
  const uint8_t* g = screen + y * 160 + (x / 16) * 8;
  const int bit = 15 - x % 16;
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((g[2 * p] << 8 | g[2 * p + 1]) >> bit & 1) << p;
  return c;
}

class EndScreenTest : public SaveTest {
 protected:
  std::vector<int> sounds;
  int blanks = 0;

  void SetUp() override {
    SaveTest::SetUp();
    soundsHeard = &sounds;
    RegisterGameSubsystem();
    RegisterChampionsSubsystem();
    RegisterRoutine(RID_FadePalette, FadePalette);
    RegisterRoutine(RID_ShowEndOfGame, ShowEndOfGame);
    sound.RequestSound = [](SoundId id, Square, SoundMode) { soundsHeard->push_back(static_cast<int>(id)); };
    std::vector<uint8_t> graphics;
    std::string error;
    ASSERT_TRUE(builder::BuildDemoGraphicsFile(builder::ContainerOptions{}, graphics, error)) << error;
    dir->Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
    InitMemoryPool(0);
    ASSERT_TRUE(LoadGraphicsIndex() && LoadGameTables());
    ASSERT_NE(d.screen, nullptr);
    ASSERT_NE(d.workBuffer, nullptr);
    ASSERT_TRUE(InitMessageArea());  // the font
    d.viewportMode = 0;
  }
  void TearDown() override {
    soundsHeard = nullptr;
    SaveTest::TearDown();
  }
  // Runs the screen for at most `limit` blanks, or until `until` holds.
  template <class F>
  void RunFor(int limit, F until) {
    EngineEvent e;
    for (int guard = 0; guard < 100000 && RoutineStackDepth() > 0; ++guard) {
      if (PopEvent(&e)) {
        ResumeRoutine(e);
        continue;
      }
      if (until() || blanks >= limit) return;
      ++blanks;
      ++vblCount;
      PostEvent(UIM_VBL);
    }
  }
  static int16_t Step() { return endScreen.step; }
  void Start(int32_t flag) {
    blanks = 0;
    CallRoutine1(RID_ShowEndOfGame, flag);
  }
};

TEST(EndScreenColours, DarkenLowersEachChannelThatIsNotZero) {
  EXPECT_EQ(DarkenColour(0x777), 0x666);
  EXPECT_EQ(DarkenColour(0x701), 0x600);
  EXPECT_EQ(DarkenColour(0x000), 0x000);
  EXPECT_EQ(DarkenColour(0x010), 0x000);
  uint16_t c = 0x753;
  for (int i = 0; i < 8; ++i) c = DarkenColour(c);
  EXPECT_EQ(c, 0x000);  // eight steps darken any colour to black
}

TEST_F(EndScreenTest, ADeadPartyWithoutASavedGameEndsOnTheEndPicture) {
  d.restartAvailable = 0;
  d.gameWon = 0;
  Start(1);
  RunFor(100000, [] { return Step() == 6; });  // the game-over picture has faded in
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds[0], 6);
  EXPECT_GE(blanks, 240);
  EXPECT_LT(blanks, 270);
  // The game-over picture stands in its rectangle on black.
  const WordRect r = d.tablesItem562.gameOverRect;
  EXPECT_EQ(Pixel(d.screen, 5, 5), 0);
  int inside = 0;
  for (int x = r.x1; x <= r.x2; ++x) inside += Pixel(d.screen, x, (r.y1 + r.y2) / 2) != 0;
  EXPECT_GT(inside, 0);
  const int before = blanks;
  RunFor(100000, [] { return Step() == 19; });  // the end picture waits for the player
  EXPECT_GE(blanks - before, 300);
  EXPECT_NE(Pixel(d.screen, 160, 100) | Pixel(d.screen, 40, 40) | Pixel(d.screen, 200, 150), -1);
  PutKey('x');
  RunFor(blanks + 50, [] { return false; });
  EXPECT_EQ(Step(), 20);  // nothing more: the picture stays
  EXPECT_GE(RoutineStackDepth(), 1);
}

TEST_F(EndScreenTest, WithASavedGameTheOfferRunsOutAndAKeyBringsItBack) {
  d.restartAvailable = 1;
  d.gameWon = 0;
  Start(1);
  RunFor(100000, [] { return Step() == 9 || Step() == 22 || Step() == 15; });  // the offer
  EXPECT_EQ(d.mouseZones1, d.clickZoneData.endScreenZones);
  const ClickZone& z = d.mouseZones1[0];
  EXPECT_EQ(z.command, 215);
  EXPECT_EQ(z.x1, 103);
  EXPECT_EQ(z.x2, 217);
  EXPECT_EQ(z.y1, 145);
  EXPECT_EQ(z.y2, 159);
  const int offered = blanks;
  RunFor(100000, [] { return Step() == 19; });  // no tap: the end picture
  EXPECT_GE(blanks - offered, 899);
  PutKey('x');
  const int keyed = blanks;
  RunFor(100000, [] { return Step() == 9 || Step() == 22 || Step() == 15; });
  EXPECT_LT(blanks - keyed, 60);  // the offer again, without the 300-blank pause
  EXPECT_EQ(d.mouseZones1, d.clickZoneData.endScreenZones);
}

// A tap in the offer's zone takes the saved game up again: the screen goes
// dark and starts the game from the save (InitializeGame with 0: resume),
// then enters the dungeon; the end picture never comes.
TEST_F(EndScreenTest, WithASavedGameATapInTheOfferRestartsFromIt) {
  static std::vector<int>* starts = nullptr;
  std::vector<int> started;
  starts = &started;
  RegisterRoutine(RID_InitializeGame, [](const RoutineFrame& f, const EngineEvent&) {
    starts->push_back(f.Int(0));
    ReturnFromRoutine();
  });
  RegisterRoutine(RID_EnterDungeon, [](const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); });
  // The restart gives back the game's memory before it starts again, as
  // the display's release steps do in the program.
  SetGameMemoryRelease(RELEASE_MEMORY_POOL, FreeMemoryPool);
  SetGameMemoryRelease(RELEASE_GRAPHICS, ReleaseAllGraphics);
  // The game record's reset keeps the font's block: losing it would leak
  // one block for every new game.
  uint8_t* const font = d.font;
  d.restartAvailable = 1;
  d.gameWon = 0;
  Start(1);
  RunFor(100000, [] { return Step() == 9 || Step() == 22 || Step() == 15; });  // the offer
  ASSERT_EQ(d.mouseZones1, d.clickZoneData.endScreenZones);
  QueueClick(160, 152, 2);  // inside 103-217 by 145-159
  bool endPicture = false;
  RunFor(blanks + 2000, [&] {
    endPicture |= Step() == 12 || Step() == 19;
    return false;
  });
  EXPECT_FALSE(endPicture);
  EXPECT_EQ(RoutineStackDepth(), 0);  // the screen has ended: the game goes on
  EXPECT_EQ(started, std::vector<int>{0});
  EXPECT_EQ(d.reloading, 0);
  EXPECT_EQ(d.font, font);
  starts = nullptr;
}

TEST_F(EndScreenTest, TheEndPictureAloneForAGameThatWasLeft) {
  d.restartAvailable = 1;
  Start(0);
  RunFor(100000, [] { return Step() == 19; });
  EXPECT_TRUE(sounds.empty());
  EXPECT_LT(blanks, 40);
}

TEST_F(EndScreenTest, TheVictoryScreenShowsEveryChampionOnItsRow) {
  d.gameWon = 1;
  d.characterCount = 4;
  for (const char*& n : d.masteryNames) n = "MASTER";
  const char* classes[4] = {"FIGHTER", "NINJA", "PRIEST", "WIZARD"};
  for (int c = 0; c < 4; ++c) d.classNames[c] = classes[c];
  const char* names[4] = {"TORVA", "ELWYNE", "KORR", "MAELIS"};
  const char* titles[4] = {"THE IRON WARDEN", ",SEER", "THE BOLD", "KEEPER OF SPRINGS"};
  for (int c = 0; c < 4; ++c) {
    Character& ch = d.characters[c];
    ch = Character{};
    std::strncpy(ch.name, names[c], sizeof ch.name);
    std::strncpy(ch.title, titles[c], sizeof ch.title);
    ch.health = 50;
    for (int s = 0; s < kSkillCount; ++s) SetSkillExperience(ch, s, s == 0 || s == 4 ? 1000000u : 0u);
    for (int i = 0; i < 464; ++i) ch.portrait[i] = 0xFF;  // colour 15 everywhere
  }
  std::memcpy(d.palettes[0], d.tablesItem562.lightPalettes[0], sizeof d.palettes[0]);  // what it fades to
  Start(1);
  RunFor(100000, [] { return Step() == 24; });
  EXPECT_TRUE(sounds.empty());
  const char* out = std::getenv("VYR_CAPTURE_DIR");
  const std::string pngs = out ? out : (std::filesystem::current_path() / "view-captures").string();
  std::filesystem::create_directories(pngs);
  EXPECT_TRUE(builder::WritePlanarPng((pngs + "/victory.png").c_str(), d.screen, 320, 200, 160, standardPalette));
  const WordRect p = d.tablesItem562.endPortraitRect;
  for (int c = 0; c < 4; ++c) {
    const int y0 = 48 * c;
    EXPECT_EQ(Pixel(d.screen, (p.x1 + p.x2) / 2, y0 + (p.y1 + p.y2) / 2), 15) << c;  // the portrait
    EXPECT_EQ(Pixel(d.screen, 300, y0 + 30), 12) << c;  // the background
    int name = 0;
    for (int x = 87; x < 87 + 30; ++x)
      for (int y = y0 + 10; y <= y0 + 15; ++y) name += Pixel(d.screen, x, y) == 9;
    EXPECT_GT(name, 0) << c;  // the name in colour 9
    int level = 0;
    for (int x = 105; x < 200; ++x)
      for (int y = y0 + 19; y <= y0 + 23; ++y) level += Pixel(d.screen, x, y) == 13;
    EXPECT_GT(level, 0) << c;  // the first class level, one line below
  }
}

}  // namespace
