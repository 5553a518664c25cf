/*
 * Exercises the window layer against the headless platform: menu building and commands, the main
 * loop, the game information dialog and the mouse cursor. Input is scripted in advance as queued
 * events and dialog answers, and the results are read back from the Headless() record or from the
 * globals that the handlers change. BuildMenu returns a snapshot, so a test has to build the menu
 * again after a command to see its effect.
 */
#include "frame/window.h"

#include <string>

#include "frame/config.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/screen_areas.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"

namespace {

using platform::HostEventKind;
using vyrtest::FrameTest;
using vyrtest::Headless;
namespace hl = platform::headless;

class WindowTest : public FrameTest {};

// The result points into the menu passed in and is valid only as long as that vector is kept
// unchanged; null means that no popup has the id.
const platform::MenuItem* FindItem(const std::vector<platform::MenuPopup>& menu, int id) {
  for (const auto& popup : menu)
    for (const auto& item : popup.items)
      if (item.id == id) return &item;
  return nullptr;
}

TEST_F(WindowTest, MenuStatesFollowTheGame) {
  auto menu = BuildMenu();
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_EQ(menu[0].title, "Tools");
  EXPECT_EQ(menu[4].title, "Vol");
  EXPECT_FALSE(FindItem(menu, IDM_PLAYBACK)->enabled);  // greyed before a game runs
  EXPECT_FALSE(FindItem(menu, IDM_RECORD)->enabled);
  EXPECT_FALSE(FindItem(menu, IDM_QUICKPLAY)->enabled);
  EXPECT_FALSE(FindItem(menu, IDM_ITEMSREMAINING)->enabled);
  EXPECT_TRUE(FindItem(menu, IDM_ITEMSREMAINING)->separatorBefore);
  int speeds = 0, volumes = 0;
  // Ids above IDM_SPEED_LAST in this popup are not speeds, so a check mark on one of them must not
  // count.
  for (const auto& item : menu[3].items) speeds += item.id <= IDM_SPEED_LAST && item.checked;
  for (const auto& item : menu[4].items) volumes += item.checked;
  EXPECT_EQ(speeds, 1);
  EXPECT_EQ(volumes, 1);
  EXPECT_TRUE(FindItem(menu, IDM_SPEED_FIRST + 4)->checked);  // Normal

  OnGameRunning(true);
  OnMenuCommand(IDM_SPEED_FIRST + 6);
  OnMenuCommand(IDM_VOLUME_LAST);
  OnMenuCommand(IDM_HIDETIME);
  menu = BuildMenu();
  EXPECT_TRUE(FindItem(menu, IDM_PLAYBACK)->enabled);
  EXPECT_TRUE(FindItem(menu, IDM_SPEED_LAST)->checked);
  EXPECT_TRUE(FindItem(menu, IDM_VOLUME_LAST)->checked);
  EXPECT_TRUE(FindItem(menu, IDM_HIDETIME)->checked);
  EXPECT_EQ(gameSpeed, 6);
  EXPECT_EQ(soundVolume, 4);
}

TEST_F(WindowTest, CtrlQEndsTheProgramAndAboutLetsTheGameRun) {
  // The count is static so that the routine, which captures nothing, can reach it; it is therefore
  // reset by hand.
  static int resumes;
  resumes = 0;
  RegisterRoutine(RID_RunMainMenu, [](const RoutineFrame&, const EngineEvent&) { ++resumes; });
  quickPlay = 1;
  hl::QueueEvent(HostEventKind::Command, IDM_ABOUT);
  hl::QueueTimers(2);
  hl::QueueEvent(HostEventKind::Command, IDM_CLOSE);
  hl::QueueTimers(5);
  EXPECT_EQ(RunProgram(&hl::GetApi()), 0);
  EXPECT_EQ(Headless().aboutBoxes.size(), 1u);
  EXPECT_EQ(resumes, 1 + 20);  // the creation, then every blank of two timer messages
  // What is left in the script are the five timers queued after the close command, so the loop
  // stopped without draining it.
  EXPECT_EQ(Headless().script.size(), 5u);  // ended at Ctrl+Q
  EXPECT_EQ(Headless().window.width, 240);
  EXPECT_EQ(Headless().window.height, 320);
}

TEST_F(WindowTest, OneInstanceOnly) {
  Headless().otherInstanceRunning = true;
  EXPECT_EQ(RunProgram(&hl::GetApi()), 0);
  EXPECT_FALSE(Headless().windowOpen);
}

TEST_F(WindowTest, GameVersionShowsAndEditsTheGameInformation) {
  // One answer is used up per dialog, in order: whether it was accepted, then the text. A
  // cancelled dialog's text must be ignored.
  Headless().dialogAnswers = {{false, "ignored"}, {true, "Edited text"}, {false, "ignored"}};
  EditGameInformation();  // Cancel
  // The placeholder is only shown; the stored text stays empty.
  EXPECT_EQ(Headless().dialogs[0].textShown, "No Game Information available");
  EXPECT_EQ(gameInformationText, "");  // Cancel changes nothing
  EditGameInformation();
  EXPECT_EQ(gameInformationText, "Edited text");
  EditGameInformation();  // Cancel
  EXPECT_EQ(Headless().dialogs[2].textShown, "Edited text");
  EXPECT_EQ(gameInformationText, "Edited text");
  // Fifty characters above the limit are cut off, and the edit is still accepted.
  Headless().dialogAnswers = {{true, std::string(kMaxGameInformation + 50, 'x')}};
  EditGameInformation();
  EXPECT_EQ(gameInformationText.size(), kMaxGameInformation);
}

TEST_F(WindowTest, TheCursorHidesOverTheGameScreenDuringPlay) {
  OnMouseMove(100, 100);
  EXPECT_TRUE(Headless().cursorShown);  // not in play
  inPlay = 1;
  OnMouseMove(100, 100);
  EXPECT_FALSE(Headless().cursorShown);
  OnMouseMove(100, 230);  // below the 200 game rows
  EXPECT_TRUE(Headless().cursorShown);
}

}  // namespace
