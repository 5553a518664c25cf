/*
 * Runs the program from start-up to the closing of the window, and connects the host's menu and
 * pointer to the game. RunProgram reads the settings, opens the window from them and stays in the
 * message loop until it ends. BuildMenu turns the current global state into menu items, and
 * OnMenuCommand takes their ids back, either dispatching a UI message or changing a frame setting
 * directly. OnMouseMove decides whether the system cursor shows, and EditGameInformation runs the
 * version text dialog.
 */
#include "frame/window.h"

#include <cstdio>

#include "frame/config.h"
#include "frame/dispatcher.h"
#include "frame/files.h"
#include "frame/host.h"
#include "frame/messages.h"
#include "frame/paint.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "dungeon/dungeon_file_service.h"
#include "tools/tools_service.h"

const char* const kWindowTitle = "vyr";

namespace {

bool Dispatch(uint32_t kind, uint32_t p1 = 0, int32_t p2 = 0) { return DispatchFromHost(kind, p1, p2); }

platform::MenuItem Item(int id, const char* text, bool checked = false, bool enabled = true,
                        bool separatorBefore = false) {
  return {id, text, checked, enabled, separatorBefore};
}

// The window of config.txt, each side kept within 1 and the largest the
// painter fills; a size outside that is reported once.
void BoundWindowSize(int* width, int* height) {
  // Right and bottom are inclusive, hence the 1: left 0 and right 319 make 320. The 64-bit sum
  // keeps extreme coordinates from overflowing.
  const int64_t w = int64_t{windowRectangle.right} - windowRectangle.left + 1;
  const int64_t h = int64_t{windowRectangle.bottom} - windowRectangle.top + 1;
  const auto bound = [](int64_t v, int64_t high) { return static_cast<int>(v < 1 ? 1 : v > high ? high : v); };
  *width = bound(w, kMaxWindowWidth);
  *height = bound(h, kMaxWindowHeight);
  // Compares with the unbounded size, so the warning appears only when a side was really changed.
  if (*width == w && *height == h) return;
  char text[200];
  std::snprintf(text, sizeof text,
                "The window of config.txt is %lld by %lld pixels; it is made %d by %d (the largest is %d by %d).",
                static_cast<long long>(w), static_cast<long long>(h), *width, *height, kMaxWindowWidth,
                kMaxWindowHeight);
  ShowMessageBox(text, "Warning", MBF_OK);
}

}  // namespace

// The result is a snapshot: check marks and greyed items reflect the globals at the moment of the
// call, and a later change shows only in a newly built menu.
std::vector<platform::MenuPopup> BuildMenu() {
  using platform::MenuPopup;
  const bool playing = IsPlaybackActive();
  const bool lists = tools.AreItemListsAvailable();
  std::vector<MenuPopup> menu;
  menu.push_back({"Tools",
                  {Item(IDM_ABOUT, "About"), Item(IDM_GAMEINFO, "&Game Version"),
                   Item(IDM_HIDETASKBAR, "&Hide Task Bar", hideTaskBar),
                   Item(IDM_HIDEMENU, "Hide &Menu (Save/Cancel shows)"),
                   Item(IDM_HIDETIME, "Hide &Time", hideTime)}});
  menu.push_back({"File", {Item(IDM_EXIT, "Exit")}});
  menu.push_back({"Misc",
                  {Item(IDM_RECORD, "&Record", recordRequested, gameActive),
                   Item(IDM_PLAYBACK, "&Playback", playing, gameActive),
                   Item(IDM_QKRULES, "&QK Rules", qkRules),
                   Item(IDM_QUICKPLAY, "&Quick Play", playing && quickPlay != 0, playing),
                   Item(IDM_ITEMSREMAINING, "&Items Remaining", false, lists, true),
                   Item(IDM_NONVYRITEMS, "&Non-VYR items", false, lists)}});
  static const char* const kSpeeds[7] = {"&Glacial", "&Molasses", "&Very Slow", "Slow",
                                         "&Normal", "&Fast", "&Quick"};
  MenuPopup spd{"Spd", {}};
  // The position in kSpeeds is both the gameSpeed value and the offset of the item's id, so the
  // names must stay in speed order and the ids consecutive. The volume menu below works the same
  // way with soundVolume.
  for (int i = 0; i < 7; ++i) spd.items.push_back(Item(IDM_SPEED_FIRST + i, kSpeeds[i], gameSpeed == i));
  spd.items.push_back(Item(IDM_PLAYERCLOCK, "&Player Clock", playerClock, true, true));
  spd.items.push_back(Item(IDM_EXTRATICKS, "&Extra Ticks", extraTicks));
  menu.push_back(spd);
  static const char* const kVolumes[5] = {"&Full", "&Half", "&Quarter", "&Eighth", "&Off"};
  MenuPopup vol{"Vol", {}};
  for (int i = 0; i < 5; ++i) vol.items.push_back(Item(IDM_VOLUME_FIRST + i, kVolumes[i], soundVolume == i));
  menu.push_back(vol);
  return menu;
}

bool OnMenuCommand(int32_t id) {
  // The offset from the first id is the value sent: IDM_VOLUME_FIRST + 2 sends 2, the index of
  // Quarter.
  if (id >= IDM_VOLUME_FIRST && id <= IDM_VOLUME_LAST)
    return Dispatch(UIM_COMMAND, UIC_VOLUME, id - IDM_VOLUME_FIRST);
  if (id >= IDM_SPEED_FIRST && id <= IDM_SPEED_LAST)
    return Dispatch(UIM_COMMAND, UIC_SPEED, id - IDM_SPEED_FIRST);
  switch (id) {
    case IDM_CLOSE:
    case IDM_EXIT:
      // Quitting is only posted here; the false result is returned without dispatching a UI
      // message.
      PostQuitMessage(0);
      return false;
    case IDM_ABOUT:
      // Not modal: the game goes on running under it.
      Host().AboutBox("vyr\nA real-time dungeon role-playing game.");
      return true;
    case IDM_RECORD:
      // The value sent is the wanted new state, the opposite of the present one; playback and
      // quick play below do the same.
      return Dispatch(UIM_COMMAND, UIC_RECORD, recordRequested ? 0 : 1);
    case IDM_PLAYBACK:
      return Dispatch(UIM_COMMAND, UIC_PLAYBACK, IsPlaybackActive() ? 0 : 1);
    case IDM_QKRULES:
      return Dispatch(UIM_COMMAND, UIC_QKRULES);
    case IDM_QUICKPLAY:
      // Quick play has a meaning only during playback. The menu greys the item then, but a command
      // that arrives anyway is swallowed.
      if (!IsPlaybackActive()) return true;
      return Dispatch(UIM_COMMAND, UIC_QUICKPLAY, quickPlay != 0 ? 0 : 1);
    case IDM_GAMEINFO:
      return Dispatch(UIM_GAMEINFO);
    case IDM_PLAYERCLOCK:
      return Dispatch(UIM_COMMAND, UIC_PLAYERCLOCK);
    case IDM_EXTRATICKS:
      return Dispatch(UIM_COMMAND, UIC_EXTRATICKS);
    case IDM_ITEMSREMAINING:
      return Dispatch(UIM_COMMAND, UIC_ITEMSREMAINING);
    case IDM_NONVYRITEMS:
      return Dispatch(UIM_COMMAND, UIC_NONVYRITEMS);
    case IDM_HIDETASKBAR:
      hideTaskBar = !hideTaskBar;
      // The full repaint is requested before the window is invalidated, so that the paint which
      // follows finds the request.
      ForceFullRepaint();
      InvalidateWindow(true);
      return true;
    case IDM_HIDEMENU:
      hideMenu = !hideMenu;
      // The menu is handed over again because the hide flag travels with it.
      Host().SetMenu(BuildMenu(), hideMenu);
      return true;
    case IDM_HIDETIME:
      hideTime = !hideTime;
      return true;
    default:
      return true;
  }
}

void OnMouseMove(int32_t wx, int32_t wy) {
  int32_t gx = 0, gy = 0;
  if (regionMapping) {
    // (0, 0) lies outside the range tested below, so a point in no region counts as outside the
    // game screen.
    if (!MapWindowToGame(wx, wy, &gx, &gy)) gx = gy = 0;
  } else {
    const int32_t s = displaySize > 0 ? displaySize : 1;
    // Adding half a scale step rounds to the nearest game pixel: at scale 2, window x 5 gives (5 +
    // 1) / 2 = 3.
    gx = (wx + s / 2) / s;
    gy = (wy + s / 2) / s;
  }
  const bool inside = gx >= 1 && gx <= 320 && gy >= 1 && gy <= 200;
  // The system cursor is hidden only while play is on and the pointer is over the game screen.
  const bool show = !(inPlay == 1 && inside);
  // The host is called only when the state changes; cursorShown remembers what it was last told
  // here.
  if (show != cursorShown) {
    cursorShown = show;
    Host().ShowCursor(show);
  }
}

void EditGameInformation() {
  // Cancel leaves everything as it was, also the absence of a text.
  std::string text = gameInformationText.empty() ? "No Game Information available"
                                                 : gameInformationText;
  // The dialog needs a visible cursor. cursorShown is left alone, since the cursor is hidden again
  // right after the dialog and the two then agree.
  const bool hidden = !cursorShown;
  if (hidden) Host().ShowCursor(true);
  // UI messages are held off while the dialog is open. The saved value goes back to
  // ResumeUIDispatch before the Cancel check, so both ways out restore dispatching.
  const int saved = SuspendUIDispatch();
  const bool ok = Host().TextDialog("Game Version", text, true);
  if (hidden) Host().ShowCursor(false);
  ResumeUIDispatch(saved);
  if (!ok) return;
  // The limit counts bytes, and a longer text loses its end without a message.
  if (text.size() > kMaxGameInformation) text.resize(kMaxGameInformation);
  gameInformationText = text;
  // Called after the text is stored, so that the dungeon file side can already see the new one.
  dungeonFiles.GameInformationChanged();
}

int RunProgram(const platform::Api* api) {
  // Has to come first, because the Host() calls below depend on the platform chosen here.
  UsePlatform(api);
  // When the instance cannot be claimed, the program ends with code 0 before it reads any
  // settings.
  if (!Host().ClaimSingleInstance(kWindowTitle)) return 0;
  SetProgramDirectory(Host().ProgramDirectory().c_str());
  ParseCommandLine(Host().Arguments());
  ReadConfigFile();
  InitPacingTables();  // before the window: the main menu's first state runs at its creation
  platform::WindowSpec spec;
  spec.title = kWindowTitle;
  // The rectangle, full-screen flag and scale are read only now, after the command line and
  // config.txt have been processed.
  spec.x = windowRectangle.left;
  spec.y = windowRectangle.top;
  BoundWindowSize(&spec.width, &spec.height);
  spec.fullScreen = fullScreen;
  spec.scale = displaySize;
  if (!Host().OpenWindow(spec)) return kNoWindowExitCode;  // the host has said why
  // Takes the bounded size from spec, not the raw rectangle, so the picture matches the window
  // that was asked for.
  SetWindowPictureSize(spec.width, spec.height);
  Host().SetMenu(BuildMenu(), hideMenu);
  const int code = RunMessageLoop();
  Host().CloseWindow();
  return code;
}
