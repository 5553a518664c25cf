/*
 * Turns one window message into game input, then lets the game run before control goes back to the
 * window. DispatchUIMessage picks a handler, which may change settings, put a key or post an
 * event; Drain then pops events and resumes routines with them. A timer message also sets a budget
 * of blanks, and a drain follows each blank. Handlers can dispatch a second message from inside
 * the first, so shared state such as the held press must be settled before that call, and a result
 * of 2 must be passed up.
 */
#include "frame/dispatcher.h"

#include <cstdio>
#include <initializer_list>

#include "common/game_record.h"
#include "frame/host.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "platform/platform.h"
#include "game/simulation_service.h"
#include "tools/tools_service.h"
#include "frame/input.h"
#include "frame/paint.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/screen_areas.h"
#include "frame/window.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

// Key map modes of LookupKeyMapping.
constexpr int32_t KM_KEY = 1;
constexpr int32_t KM_SCAN = 2;
constexpr int32_t KM_MSCAN_LEFT = 3;
constexpr int32_t KM_MSCAN_RIGHT = 4;

constexpr int32_t kFreezeKey = 27;
constexpr int32_t kFocusGained = 28;
constexpr int32_t kFocusLost = 29;

// Returns 2 when the nested dispatch asked to quit.
int DispatchNested(uint32_t kind, uint32_t p1, int32_t p2) {
  UIMessage m;
  m.kind = kind;
  m.p1 = p1;
  m.p2 = p2;
  // The inner call drains the event stack itself, so the routines it woke have already run when
  // the outer handler goes on.
  return DispatchUIMessage(m);
}

void OnCommand(uint32_t command, int32_t value) {
  switch (command) {
    case UIC_RECORD:
      if (value == 1) {
        recordRequested = true;
        recordStoppedByUser = false;
      } else {
        StartStopRecording(false);
        recordRequested = false;
        recordStoppedByUser = true;
      }
      break;
    case UIC_PLAYBACK:
      StartStopPlayback(value == 1);
      // Asked after the call, so a playback that did not start leaves extraTicks as it was.
      if (IsPlaybackActive()) extraTicks = false;
      break;
    case UIC_QUICKPLAY:
      if (value == 1) {
        quickPlay = 2000000000;
      } else {
        quickPlay = 0;
        // The multiplier scales the blanks of each timer message, so leaving quick play must also
        // bring it back to 1.
        SetVBLMultiplier(1);
      }
      break;
    case UIC_SPEED:
      SetGameSpeed(value);
      break;
    case UIC_ITEMSREMAINING:
      tools.ShowItemsRemaining(0);
      break;
    case UIC_NONVYRITEMS:
      tools.ShowItemsRemaining(1);
      break;
    case UIC_PLAYERCLOCK:
      playerClock = !playerClock;
      break;
    case UIC_EXTRATICKS:
      extraTicks = !extraTicks;
      break;
    case UIC_QKRULES:
      // A recorded game keeps the rules it was recorded with.
      if (IsPlaybackActive()) break;
      // Flipped before the line is written, so the recording names the new state: from off, it
      // gets #QKRules.
      qkRules = !qkRules;
      RecordLine(qkRules ? "#QKRules\n" : "#NoQKRules\n");
      break;
    case UIC_VOLUME:
      // A value outside 0 to 4 is ignored and the former volume stays.
      if (value >= 0 && value <= 4) soundVolume = value;
      break;
    default:
      break;
  }
}

// Returns 2 to quit.
int OnChar(int32_t c) {
  // Another character in between breaks the pair, because lastCharacter then holds that one.
  if (lastCharacter == 3 && c == 3) {  // Ctrl-C typed twice in a row
    PostQuitMessage(0);
    return 1;
  }
  lastCharacter = c;
  int32_t v = LookupKeyMapping(&keyMapTable, c, inputContext, KM_KEY);
  const bool playing = IsPlaybackActive();
  // During playback the message box does the pausing, and the key is not put.
  if (v == kFreezeKey && playing) {
    char text[64];
    std::snprintf(text, sizeof text, "Playback paused at %u", static_cast<unsigned>(d.gameTime));
    ShowMessageBox(text, "Pause", MBF_OK);
    return 1;
  }
  if (v == 0) return 1;
  if (v == kFocusLost) {
    if (playing) {
      ShowMessageBox("Playback Paused", "Pause", MBF_OK);
      return 1;
    }
    // A game already frozen was not frozen by the focus loss. Returning before focusFreezePending
    // is set keeps a later focus gain from undoing that freeze.
    if (simulation.IsGameFrozen()) return 1;
    focusFreezePending = true;
    v = kFreezeKey;
  } else if (v == kFocusGained) {
    // Only a freeze that a focus loss caused is lifted here. The flag is cleared first, so it
    // serves for one gain even when the game has been unfrozen meanwhile and no key is sent.
    if (playing || !focusFreezePending) return 1;
    focusFreezePending = false;
    if (!simulation.IsGameFrozen()) return 1;
    v = kFreezeKey;
  }
  PutKey(v);
  return 1;
}

void OnKeyDown(uint32_t virtualKey, int32_t scancode) {
  // Stored before any lookup, so the status line also shows keys that have no mapping.
  lastKeyDown = {virtualKey, scancode};
  int32_t v = LookupKeyMapping(&keyMapTable, scancode & 0xFF, inputContext, KM_SCAN);
  if (v != 0) {
    PutKey(v);
    return;
  }
  // Tried only when the scan code maps to nothing; a left-click mapping wins over a right-click
  // one. The result packs the point with x in the high 16 bits: 0x00640032 is x 100, y 50. Since 0
  // means no mapping, point 0,0 cannot be expressed.
  for (int32_t mode : {KM_MSCAN_LEFT, KM_MSCAN_RIGHT}) {
    v = LookupKeyMapping(&keyMapTable, static_cast<int32_t>(virtualKey), inputContext, mode);
    if (v != 0) {
      // A click and its release at the configured game point.
      OnMouseSwitchAction(mode == KM_MSCAN_LEFT ? 2 : 1, (v >> 16) & 0xFFFF, v & 0xFFFF);
      OnMouseSwitchAction(0, -1, -1);
      return;
    }
  }
}

void OnLeftButtonDown(int32_t wx, int32_t wy) {
  int32_t gx = 0, gy = 0;
  if (!WindowToGamePoint(wx, wy, &gx, &gy)) return;  // a press that hits no area
  // Window coordinates are kept, not game ones, because the right click made from a long hold goes
  // through WindowToGamePoint again.
  holdWindowX = wx;
  holdWindowY = wy;
  holdTicks = 4;
  lastStylusPoint = {gx, gy};
  // A press in the portrait hand strip is passed on as button 1, the same as a right press.
  OnMouseSwitchAction(IsInPortraitHandStrip(gx, gy) ? 1 : 2, gx, gy);
  tools.PostUtilityClick(gx, gy, 1);
  tools.PostHintClick(gx, gy, 1);
  PostEvent(UIM_LBUTTONDOWN);
}

// Returns 2 to quit.
int OnRightButtonDown(int32_t wx, int32_t wy) {
  int32_t gx = 0, gy = 0;
  const bool hit = WindowToGamePoint(wx, wy, &gx, &gy);
  // Sent as a character so that it passes through the key map and the playback check in OnChar.
  if (hit && IsOverScrollingText(gx, gy)) return DispatchNested(UIM_CHAR, kFreezeKey, 0);
  OnMouseSwitchAction(1, -1, -1);
  if (hit) {
    // The tools get the game point, as for a left press.
    tools.PostUtilityClick(gx, gy, 1);
    tools.PostHintClick(gx, gy, 1);
  }
  PostEvent(UIM_RBUTTONDOWN);
  return 1;
}

// Returns 2 to quit.
int OnTimer(int* budget) {
  if (!hideTime) DrawStatusLine();
  if (holdWindowX >= 0 && holdTicks > 0) {
    if (--holdTicks == 0) {
      // A press held over four timer messages becomes one right click there.
      const int32_t x = holdWindowX, y = holdWindowY;
      // Cleared before the nested dispatch, so that one hold gives one right click. With holdTicks
      // at 4, the fourth timer message gets here.
      holdWindowX = -1;
      if (DispatchNested(UIM_RBUTTONDOWN, static_cast<uint32_t>(x), y) == 2) return 2;
    }
  }
  *budget = vblPerTimerTick * vblMultiplier;
  return 1;
}

// Pops and resumes until the stack is empty. Returns 2 when a quit event was
// popped or a fatal error stopped the run.
int Drain() {
  EngineEvent e;
  while (PopEvent(&e)) {
    // A quit event is not handed to a routine, and events still below it stay unresumed.
    if (e.kind == UIM_QUIT) return 2;
    ResumeRoutine(e);
    if (FatalErrorPending()) return 2;
  }
  return 1;
}

}  // namespace

int SuspendUIDispatch() {
  // Brackets may nest: the outer call saves 1, the inner saves 0. The inner resume ORs in 0 and
  // dispatch stays off until the outer one restores the 1.
  const int saved = uiDispatchEnabled;
  uiDispatchEnabled = 0;
  return saved;
}

void ResumeUIDispatch(int saved) { uiDispatchEnabled |= saved; }

GamePoint GetMousePosition() { return lastStylusPoint; }

void DrawStatusLine() {
  char text[96];
  std::snprintf(text, sizeof text, "%u, ASCII=0x%02x, scancode=0x%02x",
                static_cast<unsigned>(d.gameTime), lastKeyDown.virtualKey & 0xFFu,
                static_cast<unsigned>(lastKeyDown.scancode) & 0xFFu);
  int32_t x = 0, y = 0;
  GetTimeAreaWindowPosition(&x, &y);
  if (HasPlatform()) Host().DrawStatusText(x, y, text, 0x7C00);  // pure red
}

int DispatchUIMessage(UIMessage& m) {
  // The message is dropped, but suspension is no reason to quit, hence 1.
  if (!uiDispatchEnabled) return 1;
  if (FatalErrorPending()) return 2;  // nothing runs after a fatal error
  int budget = 0;
  switch (m.kind) {
    case UIM_QUIT:
      return 2;
    case UIM_CREATE:
      StartRoutine(RID_RunMainMenu);
      break;
    case UIM_COMMAND:
      OnCommand(m.p1, m.p2);
      break;
    case UIM_KEYDOWN:
      OnKeyDown(m.p1, m.p2);
      break;
    case UIM_CHAR:
      if (OnChar(static_cast<int32_t>(m.p1)) == 2) return 2;
      break;
    case UIM_LBUTTONDOWN:
      OnLeftButtonDown(static_cast<int32_t>(m.p1), m.p2);
      break;
    case UIM_LBUTTONUP:
      simulation.QueueMouseButtonUp();
      holdWindowX = -1;
      break;
    case UIM_RBUTTONDOWN:
      if (OnRightButtonDown(static_cast<int32_t>(m.p1), m.p2) == 2) return 2;
      break;
    case UIM_RBUTTONUP:
      OnMouseSwitchAction(0, -1, -1);
      break;
    case UIM_TIMER:
      if (OnTimer(&budget) == 2) return 2;
      break;
    case UIM_PAINT:
      PaintWindow();
      break;
    case UIM_ERASEBKGND:
      ForceFullRepaint();
      InvalidateWindow(false);
      break;
    case UIM_GAMEINFO:
      EditGameInformation();
      break;
    default:
      break;
  }
  if (FatalErrorPending()) return 2;
  // The first blank comes before the first drain, so the message's events and that blank's are
  // drained together. A budget of 3 gives blank, drain, three times over; a budget of 0 gives a
  // single drain.
  if (budget > 0) {
    EmulateVBL();
    --budget;
  }
  for (;;) {
    if (Drain() == 2) return 2;
    if (budget <= 0) return 1;
    EmulateVBL();
    --budget;
    if (FatalErrorPending()) return 2;
  }
}
