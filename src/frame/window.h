// The window shell: start-up as one instance, the command line and
// config.txt, the window with its menu bar, the menu's commands and item
// states, the About box, the game-information dialog, the message loop and
// the orderly end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Menu and accelerator commands.
enum MenuCommand : int32_t {
  IDM_CLOSE = 1,  // Ctrl+Q
  IDM_ABOUT = 40003,
  IDM_MENU_MISC = 40007,
  IDM_RECORD = 40011,
  IDM_MENU_FILE = 40012,
  IDM_EXIT = 40014,
  IDM_PLAYBACK = 40015,
  IDM_QKRULES = 40016,
  IDM_QUICKPLAY = 40017,
  IDM_MENU_VOL = 40018,
  IDM_VOLUME_FIRST = 40021,
  IDM_VOLUME_LAST = 40025,
  IDM_GAMEINFO = 40026,
  IDM_MENU_SPD = 40027,
  IDM_SPEED_FIRST = 40030,
  IDM_SPEED_LAST = 40036,
  IDM_PLAYERCLOCK = 40037,
  IDM_EXTRATICKS = 40038,
  IDM_ITEMSREMAINING = 40039,
  IDM_NONVYRITEMS = 40040,
  IDM_HIDETASKBAR = 40041,
  IDM_MENU_TOOLS = 40042,
  IDM_HIDEMENU = 40044,
  IDM_HIDETIME = 40045,
};

extern const char* const kWindowTitle;

// The dungeon's game information, shown and edited by "Game Version".
extern std::string gameInformationText;
constexpr size_t kMaxGameInformation = 4000;
extern int32_t inPlay;  // 1 while a game is played (the cursor hides over the game)

// The menu bar as it stands now: five popups with check marks and greyed items.
std::vector<platform::MenuPopup> BuildMenu();

// Runs a menu or accelerator command; false when the program is to end.
bool OnMenuCommand(int32_t id);

// The cursor over the window: hidden over the game screen while a game is
// played, shown elsewhere.
void OnMouseMove(int32_t windowX, int32_t windowY);

// "Game Version": shows the game information and takes an edited text.
void EditGameInformation();

// The whole program: start-up, the message loop and the end. Returns the
// exit code; kNoWindowExitCode when the host could not open the window.
constexpr int kNoWindowExitCode = 3;
int RunProgram(const platform::Api* api);
