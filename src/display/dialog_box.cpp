/*
 * Draws a message with one to four choice boxes into the viewport buffer, brings it to the screen,
 * then waits for a choice and flashes a frame round the chosen box. Both routines are state
 * machines: a step stores the next state in `dialog`, calls another routine and returns, and work
 * goes on from that state at the next entry. ShowDialogBox counts its labels into dialog.count,
 * which decides how the picture is patched and where labels go; GetDialogChoice sets the count
 * again from its own parameter, so the two calls have to agree. The viewport buffer first holds
 * the picture and later the screen pixels under the frame, so the picture does not outlive a
 * choice.
 */
#include "display/dialog_box.h"

#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/expand.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "frame/helpers.h"
#include "frame/input.h"
#include "frame/screen_areas.h"
#include "game/simulation_service.h"

namespace {

constexpr int kCharacterWidth = 6;
constexpr int kOneChoiceRows = 75;  // the 8400-byte band, 112 bytes a row
constexpr int kEnterKey = 13;

ScreenRect FromWord(const WordRect& w) { return ScreenRect{w.x1, w.x2, w.y1, w.y2}; }

void Blit(const uint8_t* source, uint8_t* destination, ScreenRect r, int sx, int sy, int sourceStride,
          int destinationStride) {
  if (r.Empty()) return;
  BlitBitmap(source, destination, r, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
             static_cast<int16_t>(sourceStride), static_cast<int16_t>(destinationStride), -1);
}

// A piece of the picture copied to another place of it; both places kept
// inside the picture.
void PatchPicture(ScreenRect to, int sx, int sy) {
  // Rectangles include both end coordinates, so x2 - x1 + sx is the last source column read. The
  // destination is clipped first, then shortened until the source also ends inside the picture; a
  // source start beyond the picture makes the rectangle empty.
  to = to.ClippedTo(kViewportWidth, kViewportHeight);
  if (to.x2 - to.x1 + sx >= kViewportWidth) to.x2 = static_cast<int16_t>(kViewportWidth - 1 - sx + to.x1);
  if (to.y2 - to.y1 + sy >= kViewportHeight) to.y2 = static_cast<int16_t>(kViewportHeight - 1 - sy + to.y1);
  if (to.Empty()) return;
  // Through a copy: the two places may overlap.
  std::vector<uint8_t> copy(d.viewportBuffer, d.viewportBuffer + kViewportBytes);
  Blit(copy.data(), d.viewportBuffer, to, sx, sy, kViewportStride, kViewportStride);
}

void PatchOneChoice() {
  // The band: the picture from (0, 14) in a bitmap of 75 rows, 112 bytes a row.
  std::vector<uint8_t> band(kOneChoiceRows * kViewportStride, 0);
  // This rectangle is a place in the band, not in the picture: its pixels come from the picture at
  // (0, 14) whatever its own corner is. The next line shortens it so that the last source row, its
  // height plus 14, stays inside the picture.
  ScreenRect in = FromWord(d.clickZoneData.dialogRects[3]).ClippedTo(kViewportWidth, kOneChoiceRows);
  if (in.y2 - in.y1 + 14 >= kViewportHeight) in.y2 = static_cast<int16_t>(kViewportHeight - 15 + in.y1);
  Blit(d.viewportBuffer, band.data(), in, 0, 14, kViewportStride, kViewportStride);
  ScreenRect target = FromWord(d.clickZoneData.dialogRects[2]).ClippedTo(kViewportWidth, kViewportHeight);
  // The band is read from its row 0, so a target taller than 75 rows would read past its end.
  if (target.y2 - target.y1 >= kOneChoiceRows) target.y2 = static_cast<int16_t>(target.y1 + kOneChoiceRows - 1);
  BlitToViewport(band.data(), target, kViewportStride, -1);
}

// Text centred on x in the viewport buffer; what falls outside the picture
// is not drawn.
void DrawCentred(const std::string& text, int centre, int row, int foreground, int background) {
  // The row limits keep the character cell inside the buffer above and below; a text outside them
  // is dropped whole, while one too wide is cut at the sides.
  if (text.empty() || row < 4 || row > kViewportHeight - 2) return;
  int x = centre - 3 * static_cast<int>(text.size());
  size_t skip = 0;
  if (x < 0) {
    // Whole characters are dropped on the left, rounding up, so that drawing starts at a column of
    // 0 or more. With x = -8 this gives (8 + 5) / 6 = 2 characters, and x becomes 4.
    skip = static_cast<size_t>((-x + kCharacterWidth - 1) / kCharacterWidth);
    x += static_cast<int>(skip) * kCharacterWidth;
  }
  if (skip >= text.size()) return;
  // The number of whole characters that still fit. The 1 added lets the last character cell pass
  // the right edge by one column.
  const int room = (kViewportWidth + 1 - x) / kCharacterWidth;
  if (room <= 0) return;
  const std::string shown = text.substr(skip);
  DrawText(d.viewportBuffer, kViewportStride, static_cast<int16_t>(x), static_cast<int16_t>(row),
           static_cast<int16_t>(foreground), static_cast<int16_t>(background), shown.c_str(),
           static_cast<int16_t>(room < 999 ? room : 999), 0);
}

void DrawMessage(const char* text, int colour, int* row, bool first) {
  if (!text) return;
  std::string one, two;
  if (SplitDialogMessage(TranslateText(text), &one, &two)) {
    // A first message in two lines starts one line higher, so the text after it keeps its place:
    // from row 29 the lines go to 21 and 29, and the row ends at 37, the same as after a first
    // message of one line.
    if (first) *row -= 8;
    DrawCentred(one, 113, *row, colour, 5);
    DrawCentred(two, 113, *row + 8, colour, 5);
    *row += first ? 16 : 8;
    return;
  }
  DrawCentred(TranslateText(text), 113, *row, colour, 5);
  *row += 8;
}

void DrawDialog(const RoutineFrame& frame) {
  // The screen is cleared here, before the presentation, so that what surrounds the dialog is gone
  // when it appears.
  if (frame.Int(7) && d.screen) ClearMemory(d.screen, kScreenBytes);
  d.byteRects = 0;
  const int count = dialog.count;
  if (d.viewportBuffer) {
    // Three boxes need no patch, since the picture is used as expanded for that count; the other
    // counts copy parts of it over the boxes or dividing lines that do not belong.
    if (count == 1) PatchOneChoice();
    if (count == 2) PatchPicture(FromWord(d.clickZoneData.dialogRects[1]), 102, 52);
    if (count == 4) PatchPicture(FromWord(d.clickZoneData.dialogRects[0]), 102, 99);
    for (int choice = 1; choice <= count; ++choice) {
      // Parameters 0 and 1 are the messages, so the label of choice 1 is parameter 2. A null label
      // leaves its box without text.
      const char* label = frame.Pointer<const char>(1 + choice);
      if (!label) continue;
      const DialogLabelPlace at = DialogLabelAt(count, choice);
      DrawCentred(TranslateText(label), at.x, at.y, 9, 5);
    }
    int row = 29;
    DrawMessage(frame.Pointer<const char>(0), 11, &row, true);
    DrawMessage(frame.Pointer<const char>(1), 9, &row, false);
  }
}

// The state goes back to 0 before returning, so that the next dialog begins from the start.
void Finish() {
  dialog.showState = 0;
  d.screenChanged = 1;
  ReturnFromRoutine();
}

void AfterPresent(const RoutineFrame& frame) {
  // Set after the dialog is on the screen: 2 when the screen was cleared for it, 3 when it was
  // not.
  screenType = frame.Int(7) ? 2 : 3;
  if (frame.Int(8)) {
    // State 3 has no case of its own in ShowDialogBox: its default branch finishes the routine
    // once the fade returns.
    dialog.showState = 3;
    CallRoutine1(RID_FadePalette, PointerArg(d.palettes[0]));
    return;
  }
  Finish();
}

void DrawAndPresent(const RoutineFrame& frame) {
  DrawDialog(frame);
  if (frame.Int(6)) {
    HideMousePointer(43);
    if (d.viewportBuffer && d.screen) {
      // The rectangle kDialogScreenRect is given in the word form, so the byte rectangle flag is
      // put to 0 for this blit and then restored for whoever set it.
      const int16_t saved = d.byteRects;
      d.byteRects = 0;
      BlitToScreen(d.viewportBuffer, kDialogScreenRect, kViewportStride, -1);
      d.byteRects = saved;
    }
    ShowMousePointer();
    AfterPresent(frame);
    return;
  }
  // Shown in the viewport's place, the dialog needs a vertical blank before the rest; state 1 then
  // continues with AfterPresent.
  PresentViewport(0);
  dialog.showState = 1;
  CallRoutine0(RID_WaitForVBL);
}

void Wait(int16_t next, int32_t blanks) {
  // The next state is stored before the call, because the routine is entered again through that
  // state when the wait is over.
  dialog.choiceState = next;
  if (blanks == 1)
    CallRoutine0(RID_WaitForVBL);
  else
    CallRoutine1(RID_WaitVBLs, blanks);
}

void RunCommands() {
  // State 5 reads the result of the command routine and decides whether to run it again.
  dialog.choiceState = 5;
  CallRoutine1(RID_ProcessCommands, 0);
}

void Line(ScreenRect r, int colour) {
  // A frame round a box near the border can reach outside the screen, so a line is clipped and may
  // vanish entirely.
  r = r.ClippedTo(kScreenWidth, kScreenHeight);
  if (r.Empty() || !d.screen) return;
  FillRectangle(d.screen, r, static_cast<uint16_t>(colour), kScreenStride);
}

ScreenRect R(int x1, int x2, int y1, int y2) {
  return ScreenRect{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                    static_cast<int16_t>(y2)};
}

}  // namespace

DialogLabelPlace DialogLabelAt(int count, int choice) {
  static constexpr DialogLabelPlace kPlaces[4][4] = {
      {{112, 114}, {0, 0}, {0, 0}, {0, 0}},
      {{112, 77}, {112, 114}, {0, 0}, {0, 0}},
      {{112, 77}, {59, 114}, {166, 114}, {0, 0}},
      {{59, 77}, {166, 77}, {59, 114}, {166, 114}},
  };
  // Unused places in the table are {0, 0} as well, so a count or choice out of range gives the
  // same answer as a missing box.
  if (count < 1 || count > 4 || choice < 1 || choice > count) return {0, 0};
  return kPlaces[count - 1][choice - 1];
}

void SetDialogZoneLists() {
  uint8_t* image = ImageBytes(d.clickZoneData);
  // The pointers go into the image itself, so they hold as long as d.clickZoneData stays where it
  // is. Entries 0 to 3 serve layout 0 with one to four boxes, entries 4 to 7 layout 1.
  for (int i = 0; i < 8; ++i) d.clickZoneLists[i] = reinterpret_cast<ClickZone*>(image + kDialogZoneListOffsets[i]);
}

bool SplitDialogMessage(const std::string& text, std::string* line1, std::string* line2) {
  const size_t n = text.size();
  if (n < 30) return false;
  // The search starts at the middle, so the first line is at least half the text. With 30
  // characters it begins at index 15; a space found at 18 gives lines of 18 and 11 characters, the
  // space itself being dropped.
  const size_t space = text.find(' ', n / 2);
  if (space == std::string::npos) return false;  // not split: one line, clipped to the picture
  *line1 = text.substr(0, space);
  *line2 = text.substr(space + 1);
  return true;
}

void BlitToViewport(const uint8_t* bitmap, ScreenRect rect, int16_t sourceStride, int16_t transparent) {
  // ScreenRect is the word form of a rectangle, so the flag is cleared for the blit; it stays
  // cleared afterwards, even when nothing is copied.
  d.byteRects = 0;
  if (!bitmap || !d.viewportBuffer) return;
  rect = rect.ClippedTo(kViewportWidth, kViewportHeight);
  if (rect.Empty()) return;
  BlitBitmap(bitmap, d.viewportBuffer, rect, 0, 0, sourceStride, kViewportStride, transparent);
}

void ShowDialogBox(const RoutineFrame& frame, const EngineEvent&) {
  switch (dialog.showState) {
    case 0: {
      SetScreenBases(reinterpret_cast<intptr_t>(d.screen), reinterpret_cast<intptr_t>(d.screen));
      if (d.viewportBuffer) {
        if (d.dialogPicture)
          ExpandGraphic(d.dialogPicture, GetUnpackedGraphicSize(0), d.viewportBuffer, 0, 0, kViewportBytes);
        else
          std::memset(d.viewportBuffer, 0, kViewportBytes);
        DrawText(d.viewportBuffer, kViewportStride, 192, 7, 2, 1, "V2.0", 999, 0);
      }
      // The first box counts even when its label is null, so the count runs from 1 to 4. Labels
      // have to be given without gaps, because places are chosen from the count and the label's
      // position.
      dialog.count = static_cast<int16_t>(1 + (frame.Pointer<char>(3) != nullptr) + (frame.Pointer<char>(4) != nullptr) +
                                          (frame.Pointer<char>(5) != nullptr));
      // With a fade the old screen is faded to palettes[2] first, and state 2 draws when that is
      // done; AfterPresent later fades to palettes[0].
      if (frame.Int(8)) {
        dialog.showState = 2;
        CallRoutine1(RID_FadePalette, PointerArg(d.palettes[2]));
        return;
      }
      DrawAndPresent(frame);
      return;
    }
    case 2:
      DrawAndPresent(frame);
      return;
    case 1:
      AfterPresent(frame);
      return;
    default:
      Finish();
      return;
  }
}

void GetDialogChoice(const RoutineFrame& frame, const EngineEvent&) {
  switch (dialog.choiceState) {
    case 0: {
      dialog.count = static_cast<int16_t>(frame.Int(0) < 1 ? 1 : frame.Int(0) > 4 ? 4 : frame.Int(0));
      dialog.layout = static_cast<int16_t>(frame.Int(1) == 1 ? 1 : 0);
      // The caller's key and mouse tables are set aside so that while the dialog waits the box
      // list is the one table in force. They come back in the last state, so this routine must run
      // to its end once started.
      dialog.savedTables[0] = d.keyTable2;
      dialog.savedTables[1] = d.keyTable1;
      dialog.savedTables[2] = d.mouseZones2;
      dialog.savedTables[3] = d.mouseZones1;
      d.keyTable2 = nullptr;
      d.keyTable1 = nullptr;
      d.mouseZones2 = nullptr;
      if (!d.clickZoneLists[0]) SetDialogZoneLists();
      // For example, layout 1 with three boxes takes list 1 * 4 + 3 - 1 = 6. The zones in a list
      // stand in choice order, which the frame code below relies on.
      d.mouseZones1 = d.clickZoneLists[dialog.layout * 4 + dialog.count - 1];
      d.dialogChoice = kNoDialogChoice;
      RunCommands();
      return;
    }
    case 5:
      // The low bit of the result asks for another pass of the command routine before anything
      // else happens.
      if (RoutineResults.intResult & 1) {
        RunCommands();
        return;
      }
      // A save asked for while the dialog is open is done from here, and state 6 then returns to
      // the waiting.
      if (simulation.IsSaveRequested()) {
        dialog.choiceState = 6;
        CallRoutine0(RID_SaveGame);
        return;
      }
      Wait(1, 1);
      return;
    case 6:
      Wait(1, 1);
      return;
    case 1: {
      // A choice beyond the boxes (a play file can ask for one) is ignored.
      if (d.dialogChoice != kNoDialogChoice && (d.dialogChoice < 1 || d.dialogChoice > dialog.count))
        d.dialogChoice = kNoDialogChoice;
      // Enter counts as the choice just when there is one box; with more boxes it would be
      // ambiguous. Apart from this the choice is written by code that runs between the states.
      if (d.dialogChoice == kNoDialogChoice && dialog.count == 1) {
        const int32_t key = GetKey();
        if (key == kEnterKey) d.dialogChoice = 1;
      }
      if (d.dialogChoice == kNoDialogChoice) {
        RunCommands();
        return;
      }
      d.byteRects = 0;
      const ClickZone* list = d.mouseZones1;
      ScreenRect box{0, 0, 0, 0};
      if (list) {
        const ClickZone& z = list[d.dialogChoice - 1];
        // Without a list the box stays at (0, 0), which still gives a valid frame once clipped.
        box = R(z.x1, z.x2, z.y1, z.y2);
      }
      dialog.frame = R(box.x1 - 3, box.x2 + 3, box.y1 - 3, box.y2 + 4);
      HideMousePointer(41);
      d.screenChanged = 1;
      // The area kept is the whole frame (its lines start 2 pixels left of
      // X1), kept on the screen and within the scratch rows of the buffer.
      const ScreenRect& f = dialog.frame;
      // A box of columns 10 to 20 gives a frame of 7 to 23 and a kept area of 5 to 26, which
      // covers the leftmost line (x1 - 2) and the rightmost (x2 + 3).
      ScreenRect keep = R(f.x1 - 2, f.x2 + 3, f.y1, f.y2 + 3).ClippedTo(kScreenWidth, kScreenHeight);
      if (keep.Height() > kViewportBytes / kScreenStride) keep.y2 = static_cast<int16_t>(keep.y1 + kViewportBytes / kScreenStride - 1);
      dialog.saved = keep;
      if (!keep.Empty() && d.screen && d.viewportBuffer)
        Blit(d.screen, d.viewportBuffer, R(0, keep.x2 - keep.x1, 0, keep.y2 - keep.y1), keep.x1, keep.y1,
             kScreenStride, kScreenStride);
      Wait(2, 1);
      return;
    }
    case 2: {
      const ScreenRect& f = dialog.frame;
      // The frame is drawn in two stages, five blanks apart: first the outer lines, colour 5 at
      // the top and left and colour 0 at the bottom and right. Lines are one pixel thick, both
      // ends of a range being included.
      Line(R(f.x1, f.x2, f.y1, f.y1), 5);
      Line(R(f.x1, f.x1, f.y1, f.y2 - 1), 5);
      Line(R(f.x1 - 2, f.x2, f.y2 - 1, f.y2 - 1), 0);
      Line(R(f.x2, f.x2, f.y1, f.y2), 0);
      Wait(3, 5);
      return;
    }
    case 3: {
      const ScreenRect& f = dialog.frame;
      // The second stage adds lines one pixel further in and, in colour 13, a row below and a
      // column to the right; these reach the limits of the kept area.
      Line(R(f.x1, f.x2 - 2, f.y1 + 1, f.y1 + 1), 5);
      Line(R(f.x1 + 1, f.x1 + 1, f.y1, f.y2 - 1), 5);
      Line(R(f.x2 - 1, f.x2 - 1, f.y1, f.y2), 0);
      Line(R(f.x1 + 1, f.x2, f.y2 - 2, f.y2 - 2), 0);
      Line(R(f.x1 - 1, f.x2 + 2, f.y2 + 2, f.y2 + 2), 13);
      Line(R(f.x2 + 3, f.x2 + 3, f.y1, f.y2 + 2), 13);
      Wait(4, 5);
      return;
    }
    default: {
      const ScreenRect& keep = dialog.saved;
      // State 4 arrives here. The same rectangle and stride as in the saving are used, so the
      // pixels go back exactly where they were taken.
      if (!keep.Empty() && d.screen && d.viewportBuffer)
        Blit(d.viewportBuffer, d.screen, keep, 0, 0, kScreenStride, kScreenStride);
      ShowMousePointer();
      d.keyTable2 = static_cast<KeyCommand*>(dialog.savedTables[0]);
      d.keyTable1 = static_cast<KeyCommand*>(dialog.savedTables[1]);
      d.mouseZones2 = static_cast<ClickZone*>(dialog.savedTables[2]);
      d.mouseZones1 = static_cast<ClickZone*>(dialog.savedTables[3]);
      // Flushed after the tables are restored, so that commands queued during the dialog are not
      // carried out by the game.
      simulation.FlushCommandQueue();
      dialog.choiceState = 0;
      ReturnShortFromRoutine(d.dialogChoice);
      return;
    }
  }
}
