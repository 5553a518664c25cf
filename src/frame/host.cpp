#include "frame/host.h"

#include "common/game_record.h"
#include "frame/config.h"
#include "frame/dispatcher.h"
#include "frame/input.h"
#include "frame/screen_areas.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "platform/platform.h"

namespace {
const platform::Api* api = nullptr;
bool quitPosted = false;

// Menu and accelerator command ids.
enum MenuCommand : int32_t {
  IDM_CLOSE = 1,  // Ctrl+Q
  IDM_ABOUT = 40003,
  IDM_EXIT = 40014,
  IDM_RECORD = 40011,
  IDM_PLAYBACK = 40015,
  IDM_QKRULES = 40016,
  IDM_QUICKPLAY = 40017,
  IDM_VOLUME_FIRST = 40021,
  IDM_VOLUME_LAST = 40025,
  IDM_GAMEINFO = 40026,
  IDM_SPEED_FIRST = 40030,
  IDM_SPEED_LAST = 40036,
  IDM_PLAYERCLOCK = 40037,
  IDM_EXTRATICKS = 40038,
  IDM_ITEMSREMAINING = 40039,
  IDM_NONVYRITEMS = 40040,
};

bool Dispatch(uint32_t kind, uint32_t p1 = 0, int32_t p2 = 0) {
  UIMessage m;
  m.kind = kind;
  m.p1 = p1;
  m.p2 = p2;
  if (DispatchUIMessage(m) != 1) {
    PostQuitMessage(0);
    return false;
  }
  return true;
}

bool OnMenuCommand(int32_t id) {
  if (id >= IDM_VOLUME_FIRST && id <= IDM_VOLUME_LAST)
    return Dispatch(UIM_COMMAND, UIC_VOLUME, id - IDM_VOLUME_FIRST);
  if (id >= IDM_SPEED_FIRST && id <= IDM_SPEED_LAST)
    return Dispatch(UIM_COMMAND, UIC_SPEED, id - IDM_SPEED_FIRST);
  switch (id) {
    case IDM_CLOSE:
    case IDM_EXIT:
      PostQuitMessage(0);
      return false;
    case IDM_ABOUT:
      Host().AboutBox("vyr\nA real-time dungeon role-playing game.");
      return true;
    case IDM_RECORD:
      return Dispatch(UIM_COMMAND, UIC_RECORD, recordRequested ? 0 : 1);
    case IDM_PLAYBACK:
      return Dispatch(UIM_COMMAND, UIC_PLAYBACK, services.IsPlaybackActive() ? 0 : 1);
    case IDM_QKRULES:
      return Dispatch(UIM_COMMAND, UIC_QKRULES);
    case IDM_QUICKPLAY:
      if (!services.IsPlaybackActive()) return true;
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
    default:
      return true;
  }
}
}  // namespace

void UsePlatform(const platform::Api* a) { api = a; }
const platform::Api& Host() { return *api; }
bool HasPlatform() { return api != nullptr; }

void InvalidateWindow(bool erase) {
  if (api) api->InvalidateWindow(erase);
}

void PostQuitMessage(int exitCode) {
  quitPosted = true;
  if (api) api->PostQuit(exitCode);
}

bool QuitPosted() { return quitPosted; }

uint32_t GetTickCount() { return api ? api->TickCount() : 0; }

bool WindowProcedure(const platform::HostEvent& e) {
  using K = platform::HostEventKind;
  const auto a = static_cast<uint32_t>(e.a);
  switch (e.kind) {
    case K::Create: return Dispatch(UIM_CREATE);
    case K::Timer: return Dispatch(UIM_TIMER);
    case K::KeyDown: return Dispatch(UIM_KEYDOWN, a, e.b);
    case K::Char: return Dispatch(UIM_CHAR, a & 0xFF);
    case K::SetFocus: return Dispatch(UIM_CHAR, 28);
    case K::KillFocus: return Dispatch(UIM_CHAR, 29);
    case K::LButtonDown: return Dispatch(UIM_LBUTTONDOWN, a, e.b);
    case K::LButtonUp: return Dispatch(UIM_LBUTTONUP, a, e.b);
    case K::RButtonDown: return Dispatch(UIM_RBUTTONDOWN, a, e.b);
    case K::RButtonUp: return Dispatch(UIM_RBUTTONUP, a, e.b);
    case K::Command: return OnMenuCommand(e.a);
    case K::Paint: return Dispatch(UIM_PAINT);
    case K::EraseBackground: return Dispatch(UIM_ERASEBKGND);
    case K::Close:
      PostQuitMessage(0);
      return false;
    case K::None: return true;
  }
  return true;
}

int RunMessageLoop() {
  platform::HostEvent e;
  while (!quitPosted && Host().GetEvent(&e)) WindowProcedure(e);
  return Host().ExitCode();
}

void ResetFrame() {
  quitPosted = false;
  ClearFatalError();
  ResetRoutineStacks();
  ResetFrameRoutineStates();
  ResetVBLEmulation();
  ResetDispatcher();
  ResetSettings();
  ResetServices();
  ResetConfig();
  ResetKeyQueue();
  ResetScreenAreas();
  ResetRecording();
  ResetPlayback();
  FreePrintlineList(&printlineList);
  cursorShown = true;
  randomDrawCount = 0;
  secondarySeed = 12345;
  redrawRequestCount = 0;
  FailNextAllocations(0);
  ConstructGameRecord();
}
