/*
 * Connects the platform backend to the frame. RunMessageLoop fetches host events and hands them to
 * WindowProcedure, which turns most into UI messages for the dispatcher and handles menus, mouse
 * moves and closing itself. A quit comes back through the shared quitPosted flag, which ends the
 * loop. UsePlatform has to come before Host is used.
 */
#include "frame/host.h"

#include "common/game_record.h"
#include "frame/config.h"
#include "frame/dispatcher.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/paint.h"
#include "frame/trace.h"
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
#include "frame/window.h"
#include "platform/platform.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

bool DispatchFromHost(uint32_t kind, uint32_t p1, int32_t p2) {
  UIMessage m;
  m.kind = kind;
  m.p1 = p1;
  m.p2 = p2;
  // Only the result 1 means carry on; any other value posts the quit.
  if (DispatchUIMessage(m) != 1) {
    PostQuitMessage(0);
    return false;
  }
  return true;
}

namespace {
bool Dispatch(uint32_t kind, uint32_t p1 = 0, int32_t p2 = 0) { return DispatchFromHost(kind, p1, p2); }
}  // namespace

void UsePlatform(const platform::Api* a) { api = a; }
// Needs a backend: code that can run without one asks HasPlatform first, as ShowMessageBox does.
const platform::Api& Host() { return *api; }
bool HasPlatform() { return api != nullptr; }

void InvalidateWindow(bool erase) {
  if (api) api->InvalidateWindow(erase);
}

void PostQuitMessage(int exitCode) {
  // Set even when there is no backend, so QuitPosted reports the quit either way.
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
    // Only the low byte goes on: 0x141 would arrive as 0x41.
    case K::Char: return Dispatch(UIM_CHAR, a & 0xFF);
    // Focus changes travel as characters, 28 for gained and 29 for lost.
    case K::SetFocus: return Dispatch(UIM_CHAR, 28);
    case K::KillFocus: return Dispatch(UIM_CHAR, 29);
    case K::LButtonDown: return Dispatch(UIM_LBUTTONDOWN, a, e.b);
    case K::LButtonUp: return Dispatch(UIM_LBUTTONUP, a, e.b);
    case K::RButtonDown: return Dispatch(UIM_RBUTTONDOWN, a, e.b);
    case K::RButtonUp: return Dispatch(UIM_RBUTTONUP, a, e.b);
    case K::Command: return OnMenuCommand(e.a);
    case K::InitMenu:
      Host().SetMenu(BuildMenu(), hideMenu);
      return true;
    case K::MouseMove:
      OnMouseMove(e.a, e.b);
      return true;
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
  // WindowProcedure's result can be ignored here: a quit has set quitPosted by then, and the flag
  // is tested before the next event is fetched.
  platform::HostEvent e;
  while (!quitPosted && Host().GetEvent(&e)) WindowProcedure(e);
  return Host().ExitCode();
}
