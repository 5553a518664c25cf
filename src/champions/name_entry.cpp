/*
 * Lets the player type a champion's name and title, in steps spread over many calls of one
 * routine. EnterChampionName starts by clearing both texts and showing the on-screen keyboard,
 * then takes input until none is left, waits for a vertical blank and is called again. Keys, taps
 * and play file events meet in HandleCharacter, which records them and edits the text. nameEntry
 * keeps the field, index and cursor place between calls, and these must agree with the text
 * itself.
 */
#include "champions/name_entry.h"

#include <cstring>

#include "champions/joining_state.h"
#include "common/champion_block.h"
#include "common/game_record.h"
#include "display/dialog_box.h"
#include "display/draw.h"
#include "display/graphics_file.h"
#include "display/pointer.h"
#include "display/view_service.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/settings.h"
#include "game/command_queue.h"

namespace {

constexpr int16_t kScreenStride = 160;
constexpr int16_t kViewportStride = 112;
// Places on the screen; Start draws the underscores in the viewport buffer 33 rows higher, at 58
// and 76. Both fields end at x 219: 177 + 7 * 6 and 105 + 19 * 6.
constexpr int16_t kNameX = 177, kNameY = 91;
constexpr int16_t kTitleX = 105, kTitleY = 109;
constexpr int16_t kCell = 6;
constexpr int16_t kNameLength = 7;
constexpr int16_t kTitleLength = 19;
constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;

enum PointerReason : int32_t { kCursorDrawn = 13, kCharacterDrawn = 14, kCursorByEnter = 15, kCursorByBackspace = 16 };

void DrawAtCursor(const char* text, int16_t foreground, int32_t reason) {
  if (d.screen == nullptr) return;
  HideMousePointer(reason);
  DrawText(d.screen, kScreenStride, nameEntry.x, nameEntry.y, foreground, 12, text, 999, 0);
  ShowMousePointer();
}

// The cursor's text, at most its two bytes.
void CursorText(char out[3]) {
  out[0] = d.tablesItem562.nameEntryCursorText[0];
  out[1] = d.tablesItem562.nameEntryCursorText[1];
  out[2] = 0;
}

void DrawCursor() {
  char t[3];
  CursorText(t);
  DrawAtCursor(t, 9, kCursorDrawn);
}
// Draws the cursor's text again in colour 13, that of the underscores, at the place nameEntry
// still holds, so it must come before x or y change.
void EraseCursor(int32_t reason) {
  char t[3];
  CursorText(t);
  DrawAtCursor(t, 13, reason);
}

void CursorStep() {
  nameEntry.full = nameEntry.field == 2 && nameEntry.index == kTitleLength;
  if (!nameEntry.full) DrawCursor();
}

void ToTitle(Character& ch) {
  nameEntry.index = 0;
  nameEntry.text = ch.title;
  nameEntry.x = kTitleX;
  nameEntry.y = kTitleY;
  nameEntry.field = 2;
}

// Closes the text with a 0 after the new character, so the name needs room for 8 bytes and the
// title for 20. The seventh letter of the name moves the entry on to the title; a full title takes
// nothing more until a backspace.
void Type(Character& ch, char c) {
  if (nameEntry.full) return;
  const char text[2] = {c, 0};
  DrawAtCursor(text, 13, kCharacterDrawn);
  nameEntry.text[nameEntry.index++] = c;
  nameEntry.text[nameEntry.index] = 0;
  nameEntry.x = static_cast<int16_t>(nameEntry.x + kCell);
  if (nameEntry.field == 1 && nameEntry.index == kNameLength) ToTitle(ch);
}

// Records the key as received, before it is made a capital and even if it is then ignored, so that
// a play file goes through the same steps. A space is refused as first character, so no text
// consists of spaces alone.
void HandleCharacter(Character& ch, int32_t received) {
  RecordEvent({static_cast<uint16_t>(received), 0xFFFF, RC_KEY});
  int32_t c = received;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if ((c >= 'A' && c <= 'Z') || c == '.' || c == ',' || c == ';' || c == ':' || (c == ' ' && nameEntry.index != 0)) {
    Type(ch, static_cast<char>(c));
  } else if (c == kEnter) {
    if (nameEntry.field == 1 && nameEntry.index >= 1) {
      EraseCursor(kCursorByEnter);
      ToTitle(ch);
    }
  } else if (c == kBackspace) {
    if (nameEntry.field == 1 && nameEntry.index == 0) return CursorStep();
    // A full title shows no cursor, so there is none to erase.
    if (!nameEntry.full) EraseCursor(kCursorByBackspace);
    if (nameEntry.index > 0) {
      nameEntry.x = static_cast<int16_t>(nameEntry.x - kCell);
      --nameEntry.index;
      nameEntry.text[nameEntry.index] = 0;
    } else {
      // Backspace in an empty title returns to the name and takes its last letter: "ALEX" gives
      // index 3, x 177 + 18 = 195, and leaves "ALE".
      nameEntry.text = ch.name;
      const int16_t length = static_cast<int16_t>(strnlen(ch.name, kNameLength));
      nameEntry.index = static_cast<int16_t>(length > 0 ? length - 1 : 0);
      nameEntry.x = static_cast<int16_t>(kNameX + kCell * nameEntry.index);
      nameEntry.y = kNameY;
      nameEntry.field = 1;
      ch.name[nameEntry.index] = 0;
    }
  }
  CursorStep();
}

void StripTrailingSpaces(char* name) {
  for (int32_t i = static_cast<int32_t>(strnlen(name, kNameLength)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = 0;
}

void Finish() {
  inputContext = 1;
  nameEntry.step = NameEntryStep::kStart;
  ReturnFromRoutine();
}

// The OK button: a name another champion bears is refused without a word.
bool TryToEnd(Character& ch) {
  // The names are compared without trailing spaces, but a refusal puts the spaces back, since
  // nameEntry.index and x still count them. The loop leaves out the last champion, taken to be the
  // one being named.
  char kept[8];
  std::memcpy(kept, ch.name, sizeof kept);
  StripTrailingSpaces(ch.name);
  for (int32_t c = 0; c < d.characterCount - 1 && c < 4; ++c) {
    if (std::strncmp(d.characters[c].name, ch.name, sizeof ch.name) != 0) continue;
    std::memcpy(ch.name, kept, sizeof kept);
    return false;
  }
  // Key 0 marks the end of the entry: WaitForInput finishes on it during playback, without
  // comparing names again.
  RecordEvent({0, 0xFFFF, RC_KEY});
  Finish();
  return true;
}

void WaitABlank() {
  // Set before the wait, so that the next call goes straight on to WaitForInput.
  nameEntry.step = NameEntryStep::kBlankWaited;
  CallRoutine0(RID_WaitForVBL);
}

// A play file that gives anything but keys here is out of step with the game.
void EndOnMismatch() {
  ShowMessageBox("The play file gives a command while a champion's name is typed.", "Playback error", MBF_OK);
  Finish();
}

// Takes input until the routine must wait or the entry ends.
void WaitForInput(Character& ch) {
  for (;;) {
    if (IsPlaybackActive()) {
      const int32_t code = PeekPlaybackEventCode();
      if (code >= 0 && code < 0x2000) return EndOnMismatch();
      RecordedEvent e{};
      if (!NextPlaybackEvent(&e)) {
        if (!IsPlaybackActive()) continue;  // the file is done: the keyboard from now on
        if (code < 0) return EndOnMismatch();
        continue;
      }
      if (e.code != RC_KEY) continue;
      if (e.x == 0) {
        StripTrailingSpaces(ch.name);
        RecordEvent({0, 0xFFFF, RC_KEY});
        return Finish();
      }
      HandleCharacter(ch, e.x);
      continue;
    }
    if (IsKeyAvailable()) {
      HandleCharacter(ch, GetKey());
      continue;
    }
    // No key is left: the next call looks for a tap in the command queue and waits a blank if that
    // is empty too.
    nameEntry.step = NameEntryStep::kWaiting;
    return;
  }
}

void Start(Character& ch) {
  inputContext = 2;
  if (d.viewportBuffer != nullptr) {
    FillRectangle(d.viewportBuffer, ScreenRect{3, 170, 3, 8}, 12, kViewportStride);
    const uint8_t* keyboard = GetBasicGraphic(27, 0, 0);
    const WordRect& w = d.tablesItem562.nameEntryPanelRect;
    const ScreenRect r = ScreenRect{w.x1, w.x2, w.y1, w.y2}.ClippedTo(224, 136);
    // The picture is copied from its first pixel, so it is left out if clipping moved its left or
    // top edge. Its row length is the width rounded up to 16 pixels, at 8 bytes per 16.
    if (keyboard != nullptr && !r.Empty() && r.x1 == w.x1 && r.y1 == w.y1)
      BlitToViewport(keyboard, r, static_cast<int16_t>((w.x2 - w.x1 + 16) / 16 * 8), 4);
    DrawText(d.viewportBuffer, kViewportStride, 177, 58, 13, 12, "_______", 999, 0);
    DrawText(d.viewportBuffer, kViewportStride, 105, 76, 13, 12, "___________________", 999, 0);
  }
  HideMousePointer(12);
  // The viewport must reach the screen before CursorStep draws there, or it would cover the first
  // cursor.
  view.PresentViewport(0);
  ShowArrowOrHandPointer(false);
  ShowMousePointer();
  std::memset(ch.name, 0, sizeof ch.name);
  std::memset(ch.title, 0, sizeof ch.title);
  nameEntry.index = 0;
  nameEntry.text = ch.name;
  nameEntry.field = 1;
  nameEntry.x = kNameX;
  nameEntry.y = kNameY;
  CursorStep();
}

}  // namespace

int32_t NameEntryTapCharacter(int32_t x, int32_t y, bool okAllowed) {
  if (okAllowed && x >= 197 && x <= 215 && y >= 147 && y <= 155) return kTapOk;
  if (x < 107) return kTapIgnored;
  if (x <= 175 && y >= 147 && y <= 155) return kBackspace;
  if (x > 215 || y < 116 || y > 144) return kTapIgnored;
  if ((x + 4) % 10 == 0) return kTapIgnored;
  // Row 135 is a gap except in the last column, where Enter spans two rows.
  if ((y + 5) % 10 == 0 && !(x >= 207 && y == 135)) return kTapIgnored;
  // Keys lie 10 pixels apart, 11 to a row: (120, 130) is row 1, column 1, so k = 12 and c = 77,
  // 'M'.
  const int32_t k = (y - 116) / 10 * 11 + (x - 107) / 10;
  int32_t c = 65 + k;
  if (c == 86 || c == 97) return kEnter;
  // Enter's upper half takes the place after 'U', so the keys behind it count one too many: 'V'
  // arrives as 87.
  if (c >= 87) --c;
  if (c <= 90) return c;
  const int32_t i = c - 91;
  return i >= 0 && i < 5 ? static_cast<uint8_t>(d.tablesItem562.nameEntryKeyChars[i]) : kTapIgnored;
}

void EnterChampionName(const RoutineFrame& frame, const EngineEvent&) {
  Character* ch = frame.Pointer<Character>(0);
  if (ch == nullptr) {
    Finish();
    return;
  }
  nameEntry.text = nameEntry.field == 2 ? ch->title : ch->name;
  switch (nameEntry.step) {
    case NameEntryStep::kWaiting: {
      if (IsPlaybackActive()) break;
      if (IsCommandQueueEmpty()) return WaitABlank();
      const Command c = commandQueue[d.commandNext];
      d.commandNext = static_cast<int16_t>((d.commandNext + 1) % kCommandQueueSize);
      if (c.code == CMD_MOUSE_BUTTON_UP) break;
      const int32_t t = NameEntryTapCharacter(c.x, c.y, nameEntry.field == 2 || nameEntry.index >= 1);
      if (t == kTapOk) {
        if (!TryToEnd(*ch)) WaitABlank();
        return;
      }
      if (t == kTapIgnored) return WaitABlank();
      // A key that waits at the same moment wins over the tap.
      HandleCharacter(*ch, IsKeyAvailable() ? GetKey() : t);
      break;
    }
    case NameEntryStep::kBlankWaited: break;
    default: Start(*ch); break;
  }
  WaitForInput(*ch);
}
