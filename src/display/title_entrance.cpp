/*
 * Runs the title zoom, the entrance screen with its opening doors, and a full-screen picture, as
 * routines the engine enters again and again. A routine stores its next step in titleEntrance,
 * asks the engine for a fade, a wait or another routine, and returns; on the next entry its switch
 * goes on at that step. The entrance routine takes the pool memory and makes the shifted door
 * frames, then calls the view and the doors, which work on that memory, and gives it back at the
 * end. The choice made at the entrance is read from d.newGame.
 */
#include "display/title_entrance.h"

#include <algorithm>
#include <cstring>

#include "common/game_record.h"
#include "display/display_state_internal.h"
#include "display/draw.h"
#include "display/expand.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "display/sound.h"
#include "display/viewport.h"
#include "frame/config.h"
#include "frame/input.h"
#include "frame/paint.h"
#include "frame/screen_areas.h"
#include "game/simulation_service.h"

using namespace display_internal;

namespace {


// ---- the title's memory
constexpr int32_t kTitleNeeds = 138060;     // free pool bytes below which there is no title
// 256 bytes for alignment, 9120 for the band and 91680 for the eighteen zoom frames leave 32000
// for the title picture. More or larger frames need a larger block.
constexpr int32_t kTitleBlockBytes = 133056;
constexpr int32_t kTitleBandBytes = 9120;   // 57 rows
constexpr int32_t kTitleBandRows = 57;
constexpr int kZoomFrames = 18;
constexpr int32_t kLogoWidth = 320, kLogoHeight = 80;

// ---- the entrance's memory
constexpr int32_t kDoorFrameStride = 64, kDoorRows = 161, kDoorFrameBytes = kDoorFrameStride * kDoorRows;
// 128 pixels in 64 bytes: a group of 16 pixels takes 8 bytes.
constexpr int32_t kDoorFrameWidth = 128;
constexpr int32_t kDoorPictureStride = 128, kDoorPictureBytes = kDoorPictureStride * kDoorRows;
constexpr int32_t kDoorPictureWidth = 256;
constexpr int32_t kDoorAreaTop = 30;
constexpr int32_t kDoorAreaShownWidth = 232;  // 112 bytes and the left half of the next group
// Values of d.newGame here: 99 stands while nothing is chosen, 202 asks for the entrance to be
// drawn again, and 0 leaves without opening the doors.
constexpr int16_t kChoosing = 99, kPictureShown = 202, kResumeGame = 0;
// Indexes shared by kRawItemNumbers, rawItems and rawSizes, so the orders must agree.
constexpr int kRawEntrance = 0, kRawExtra = 1, kRawDoorSound = 2, kRawChoiceSound = 3;
constexpr int32_t kRawItemNumbers[4] = {4, 5, kEntranceDoorSound, kEntranceChoiceSound};

// The numbers are not the running order, which is 0, 1, 3, 6, 7, then 2 eighteen times, 4, 8 and
// 5.
enum TitleStep : int16_t {
  kTitleStart = 0, kTitleLine = 1, kTitleZoomFrame = 2, kTitleMakeFrames = 3, kTitleBand = 4,
  kTitleEnd = 5, kTitleClear = 6, kTitleFirstFrame = 7, kTitleLastWait = 8,
};
// A plain choice runs 0, 1, 2, 4, 6, 3, 5; without a choice, step 6 goes back to 2, and after the
// picture to 1.
enum EntranceStep : int16_t {
  kEntranceStart = 0, kEntranceWaiting = 1, kEntranceCommands = 2, kEntranceChosen = 3,
  kEntranceAgain = 4, kEntranceOpened = 5, kEntranceAfterSave = 6,
};
enum ViewStep : int16_t { kViewStart = 0, kViewDraw = 1, kViewDone = 2 };
enum DoorsStep : int16_t { kDoorsStart = 0, kDoorsWaiting = 1, kDoorsStepBegins = 2 };
enum PictureStep : int16_t { kPictureStart = 0, kPictureDraw = 1, kPictureFirstBlank = 2, kPictureWait = 3 };

ScreenRect Rect(const WordRect& w) { return ScreenRect{w.x1, w.x2, w.y1, w.y2}; }
const WordRect& EntranceRect(int k) { return d.tablesItem562.entranceRects[k]; }
// Indexes into entranceRects; the order must match that table.
enum EntranceRectIndex { kRightDoorOnScreen, kLeftDoorOnScreen, kDoorArea, kRightDoorInPicture,
                         kLeftDoorInPicture, kViewInPicture, kTitleLineRect, kTitleBandRect, kTitleLastBand };

// A blit kept inside both bitmaps: the rectangle is cut to the destination
// and to what the source holds from (sx, sy).
void Blit(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
          uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t destinationStride,
          ScreenRect r, int32_t sx, int32_t sy, int16_t transparent) {
  // A null bitmap draws nothing, so callers can pass pool blocks that could not be had.
  if (!source || !destination) return;
  int32_t x1 = r.x1, x2 = r.x2, y1 = r.y1, y2 = r.y2;
  // Cutting the left or top edge moves the source start by as much: x1 = -5 with sx = 0 becomes x1
  // = 0 with sx = 5.
  if (x1 < 0) { sx -= x1; x1 = 0; }
  if (y1 < 0) { sy -= y1; y1 = 0; }
  // A source start before the bitmap moves the destination instead: sx = -3 becomes 0 and x1 grows
  // by 3.
  if (sx < 0) { x1 -= sx; sx = 0; }
  if (sy < 0) { y1 -= sy; sy = 0; }
  // Edges are inclusive. A 128-pixel source read from sx = 12 and drawn at x1 = 0 ends at column
  // 115 at the latest.
  x2 = std::min({x2, destinationWidth - 1, x1 + sourceWidth - 1 - sx});
  y2 = std::min({y2, destinationHeight - 1, y1 + sourceHeight - 1 - sy});
  // Nothing is left after the cut, for instance when sx lies beyond the source's width.
  if (x2 < x1 || y2 < y1) return;
  BlitBitmap(source, destination,
             ScreenRect{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                        static_cast<int16_t>(y2)},
             static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(sourceStride),
             static_cast<int16_t>(destinationStride), transparent);
}

// The caller must store its next step before this call and return right after it, as the routine
// is entered again once the fade is over.
void Fade(const uint16_t* palette) { CallRoutine1(RID_FadePalette, PointerArg(const_cast<uint16_t*>(palette))); }
void WaitBlanks(int32_t n) { CallRoutine1(RID_WaitVBLs, n); }

uint8_t* Screen() { return d.screen; }

// ---- the title ------------------------------------------------------------------------
struct ZoomFrame {
  // Inclusive corners on the screen; the stride is in bytes.
  int16_t x1, x2, y1, y2, stride;
};
// Frame k is 48 + 16k by 12 + 4k pixels, centred on column 160 and row 80. Frame 0 covers columns
// 136-183 and rows 74-85; frame 17 covers columns 0-319 and rows 40-119. The widths are multiples
// of 16, so the stride is half the width.
ZoomFrame FrameOf(int k) {
  const int16_t w = static_cast<int16_t>(48 + 16 * k), h = static_cast<int16_t>(12 + 4 * k);
  return ZoomFrame{static_cast<int16_t>((320 - w) / 2), static_cast<int16_t>(w / 2 + 159),
                   static_cast<int16_t>((160 - h) / 2), static_cast<int16_t>(h / 2 + 79),
                   static_cast<int16_t>((w + 15) / 16 * 8)};
}
uint8_t* TitlePicture() { return titleEntrance.titleWork; }
// The band lies right behind the picture, and the zoom frames right behind the band.
uint8_t* TitleBand() { return titleEntrance.titleWork + kScreenBytes; }
// The frames are packed without gaps, so the start of frame k is the sum of the sizes before it:
// frame 0 takes 24 * 12 = 288 bytes and frame 1 takes 32 * 16 = 512, which puts frame 2 at 800.
uint8_t* ZoomFrameBytes(int k) {
  uint8_t* p = TitleBand() + kTitleBandBytes;
  for (int i = 0; i < k; ++i) {
    const ZoomFrame f = FrameOf(i);
    p += f.stride * (f.y2 - f.y1 + 1);
  }
  return p;
}
// Even frames use the start of the pool block as their screen, odd ones the normal screen. The
// even screen overlaps the title picture, so whatever is needed from the picture must be copied
// out before that screen is cleared.
uint8_t* FrameScreen(int k) { return (k & 1) ? Screen() : titleEntrance.titleBlock; }

void ClearScreen(uint8_t* screen) {
  if (screen) std::memset(screen, 0, kScreenBytes);
}

}  // namespace

// Plays the title one step per entry. Without enough pool memory, a screen or graphic 1 it returns
// at once, with the step still at the start and nothing to release.
void ShowTitle(const RoutineFrame&, const EngineEvent&) {
  TitleEntranceState& t = titleEntrance;
  switch (t.titleStep) {
    case kTitleStart: {
      d.byteRects = 0;
      if (d.poolBytesFree < kTitleNeeds || !Screen() || !IsGraphicInFile(1)) {
        ReturnFromRoutine();
        return;
      }
      t.titleBlock = AllocatePoolMemory(kTitleBlockBytes, POOL_TEMPORARY);
      if (!t.titleBlock) {
        ReturnFromRoutine();
        return;
      }
      const uintptr_t start = reinterpret_cast<uintptr_t>(t.titleBlock);
      // Moves up to the next multiple of 256, by 1 to 256 bytes: an address with remainder 16
      // moves by 240, one with remainder 0 by the full 256. titleBlock keeps the real start.
      t.titleWork = t.titleBlock + (256 - start % 256);
      // Whatever the load does not write stays colour 0.
      std::memset(t.titleWork, 0, kScreenBytes);
      LoadGraphic(1, t.titleWork, 0, 0, kScreenBytes);
      SetScreenBases(0, reinterpret_cast<intptr_t>(Screen()));
      // With the sixteen entries alike, the next step can draw without its pixels showing until an
      // entry changes.
      for (uint16_t& w : t.titlePalette) w = 2;
      t.titleStep = kTitleLine;
      Fade(t.titlePalette);
      return;
    }
    case kTitleLine:
      ClearScreen(Screen());
      // Copies one strip of the picture from row 137, at the same columns it has there.
      Blit(TitlePicture(), kScreenWidth, kScreenHeight, kScreenStride, Screen(), kScreenWidth, kScreenHeight,
           kScreenStride, Rect(EntranceRect(kTitleLineRect)), EntranceRect(kTitleLineRect).x1, 137, -1);
      // Lights entry 15 alone, so the strip's pixels of that colour appear and the others stay
      // hidden.
      t.titlePalette[15] = 0x777;
      screenType = 1;
      t.titleStep = kTitleMakeFrames;
      Fade(t.titlePalette);
      return;
    case kTitleMakeFrames: {
      const WordRect& band = EntranceRect(kTitleBandRect);
      // The band is cut from row 80 of the picture and stored from row 0 of its buffer; Blit cuts
      // it to 57 rows if the rectangle is taller.
      std::memset(TitleBand(), 0, kTitleBandBytes);
      Blit(TitlePicture(), kScreenWidth, kScreenHeight, kScreenStride, TitleBand(), kScreenWidth, kTitleBandRows,
           kScreenStride, ScreenRect{band.x1, band.x2, 0, static_cast<int16_t>(band.y2 - band.y1)}, band.x1, 80, -1);
      // Scales the top 320 by 80 pixels of the picture to the eighteen sizes beforehand, so that
      // the zoom itself just copies. This must come before the clear step, which overwrites the
      // picture.
      for (int k = 0; k < kZoomFrames; ++k) {
        const ZoomFrame f = FrameOf(k);
        ScaleBitmap(TitlePicture(), ZoomFrameBytes(k), kLogoWidth, kLogoHeight, static_cast<int16_t>(f.x2 - f.x1 + 1),
                    static_cast<int16_t>(f.y2 - f.y1 + 1), d.tablesItem562.zoomColourMap);
      }
      // Back to the common colour, so the strip fades out before the screens are cleared.
      t.titlePalette[15] = 2;
      t.titleStep = kTitleClear;
      Fade(t.titlePalette);
      return;
    }
    case kTitleClear:
      // Clears the even screen first and the odd one second, which leaves the normal screen set
      // while frame 0 is drawn into the other.
      for (int k = 0; k < 2; ++k) {
        SetScreenBases(-1, reinterpret_cast<intptr_t>(FrameScreen(k)));
        ClearScreen(FrameScreen(k));
      }
      // Both screens hold colour 0 now, so the zoom's colours can be set without a visible change.
      t.titlePalette[3] = 0x541;
      t.titlePalette[4] = 0x421;
      t.titlePalette[5] = 0x651;
      t.titlePalette[6] = 0x531;
      t.titlePalette[8] = 0x772;
      t.titlePalette[15] = 0x700;
      // Entries 10 and 12 keep the background's value 2, which hides their pixels until the band
      // step gives them colours.
      t.titlePalette[10] = 2;
      t.titlePalette[12] = 2;
      t.titleStep = kTitleFirstFrame;
      Fade(t.titlePalette);
      return;
    case kTitleFirstFrame:
      t.zoomFrame = 0;
      t.titleStep = kTitleZoomFrame;
      WaitBlanks(2);
      return;
    case kTitleZoomFrame: {
      PaintWindow();
      const int k = t.zoomFrame;
      const ZoomFrame f = FrameOf(k);
      // The frame is drawn into the screen not set at the moment, which is then switched to. No
      // clearing is needed in between: that screen still holds frame k - 2, which is smaller, has
      // the same centre and is covered whole.
      Blit(ZoomFrameBytes(k), f.x2 - f.x1 + 1, f.y2 - f.y1 + 1, f.stride, FrameScreen(k), kScreenWidth, kScreenHeight,
           kScreenStride, ScreenRect{f.x1, f.x2, f.y1, f.y2}, 0, 0, -1);
      SetScreenBases(-1, reinterpret_cast<intptr_t>(FrameScreen(k)));
      ++t.zoomFrame;
      // Seventeen frames wait 2 blanks; the last one, which fills the width, waits 10.
      if (t.zoomFrame < kZoomFrames) {
        WaitBlanks(2);
        return;
      }
      t.titleStep = kTitleBand;
      WaitBlanks(10);
      return;
    }
    case kTitleBand: {
      const WordRect& last = EntranceRect(kTitleLastBand);
      // Passes colour 0 as transparent, so the band goes over what the last frame left on the
      // drawing screen.
      Blit(TitleBand(), kScreenWidth, kTitleBandRows, kScreenStride, GetLogicalScreen(), kScreenWidth, kScreenHeight,
           kScreenStride, Rect(last), last.x1, 0, 0);
      // Gives entries 10 and 12 their own colours, and the fade brings out the pixels hidden so
      // far.
      t.titlePalette[10] = 0;
      t.titlePalette[12] = 0x700;
      t.titleStep = kTitleLastWait;
      Fade(t.titlePalette);
      return;
    }
    case kTitleLastWait:
      t.titleStep = kTitleEnd;
      WaitBlanks(20);
      return;
    default:
      // The last frame went to the drawing screen; it stays shown there.
      SetScreenBases(reinterpret_cast<intptr_t>(Screen()), reinterpret_cast<intptr_t>(Screen()));
      // Released after the screen bases have left the block, since the even frames were shown from
      // it. The pool is told a size and no pointer, so the size must be the one allocated.
      ReleasePoolMemory(kTitleBlockBytes);
      t.titleBlock = t.titleWork = nullptr;
      // Back to the start, so the title can be run again.
      t.titleStep = kTitleStart;
      ReturnFromRoutine();
      return;
  }
}

// ---- the entrance -------------------------------------------------------------------------

int32_t LoadRawGraphicItem(int32_t item, uint8_t** out) {
  *out = nullptr;
  // Returns the block's size, or 0 with *out null when the item is not in the file, has no size or
  // finds no pool memory. A block handed out belongs to the caller, who must release exactly the
  // returned size.
  if (!IsGraphicInFile(item)) return 0;
  const int32_t size = GetUnpackedGraphicSize(item);
  if (size <= 0) return 0;
  uint8_t* block = AllocatePoolMemory(size, POOL_TEMPORARY);
  if (!block) return 0;
  // A short load gives a zeroed block but still its size, because the block is held and has to be
  // released. A sound item so zeroed has a sample count of 0.
  if (LoadGraphic(static_cast<uint16_t>(item | kRawGraphic), block, 0, 0, size) != size) std::memset(block, 0, static_cast<size_t>(size));
  *out = block;
  return size;
}

namespace {

// Allocates eight door frames, the two door pictures and the four raw items, in that order;
// GiveBackEntranceMemory relies on it. A failed allocation leaves a null pointer, which the
// drawing and playing code skips.
void TakeEntranceMemory() {
  TitleEntranceState& t = titleEntrance;
  for (uint8_t*& f : t.doorFrames) {
    f = AllocatePoolMemory(kDoorFrameBytes, POOL_TEMPORARY);
    if (f) std::memset(f, 0, kDoorFrameBytes);
  }
  t.pristineDoors = AllocatePoolMemory(kDoorPictureBytes, POOL_TEMPORARY);
  t.workingDoors = AllocatePoolMemory(kDoorPictureBytes, POOL_TEMPORARY);
  if (t.pristineDoors) std::memset(t.pristineDoors, 0, kDoorPictureBytes);
  if (t.workingDoors) std::memset(t.workingDoors, 0, kDoorPictureBytes);
  // Graphics 2 and 3 fill just frames 0 and 4, the unshifted left and right door. MakeShiftedDoors
  // derives the other six from them.
  if (t.doorFrames[0]) LoadGraphic(2, t.doorFrames[0], 0, 0, kDoorFrameBytes);
  if (t.doorFrames[4]) LoadGraphic(3, t.doorFrames[4], 0, 0, kDoorFrameBytes);
  t.rawTotal = 0;
  for (int i = 0; i < 4; ++i) {
    t.rawSizes[i] = LoadRawGraphicItem(kRawItemNumbers[i], &t.rawItems[i]);
    t.rawTotal += t.rawSizes[i];
  }
}

// Releases in the reverse order of TakeEntranceMemory, as the pool gets sizes and no pointers.
// Blocks that were not had are skipped, and the pointers are cleared so that later tests see them
// gone.
void GiveBackEntranceMemory() {
  TitleEntranceState& t = titleEntrance;
  for (int i = 3; i >= 0; --i)
    if (t.rawItems[i]) {
      ReleasePoolMemory(t.rawSizes[i]);
      t.rawItems[i] = nullptr;
      t.rawSizes[i] = 0;
    }
  if (t.workingDoors) ReleasePoolMemory(kDoorPictureBytes);
  if (t.pristineDoors) ReleasePoolMemory(kDoorPictureBytes);
  t.workingDoors = t.pristineDoors = nullptr;
  for (int i = 7; i >= 0; --i)
    if (t.doorFrames[i]) {
      ReleasePoolMemory(kDoorFrameBytes);
      t.doorFrames[i] = nullptr;
    }
  t.rawTotal = 0;
}

void FrameBlit(int from, int to, ScreenRect r, int32_t sx) {
  const TitleEntranceState& t = titleEntrance;
  Blit(t.doorFrames[from], kDoorFrameWidth, kDoorRows, kDoorFrameStride, t.doorFrames[to], kDoorFrameWidth, kDoorRows,
       kDoorFrameStride, r, sx, 0, -1);
}

// The shifted door frames: the left door 4, 8 and 12 pixels to the left, the
// right door as far to the right.
void MakeShiftedDoors() {
  // Frame k takes the door from column 4k. The right edge shrinks by 4 a turn, so the source ends
  // at column 104 each time: 4-104, 8-104, 12-104.
  ScreenRect left{0, 100, 0, 160};
  for (int k = 1; k <= 3; ++k) {
    FrameBlit(0, k, left, 4 * k);
    left.x2 = static_cast<int16_t>(left.x2 - 4);
  }
  // The source starts at column 0 while the left edge moves: frame 7 holds the door's columns
  // 0-115 at 12-127, and its columns 0-11 stay zero.
  ScreenRect right{0, 127, 0, 160};
  for (int k = 1; k <= 3; ++k) {
    right.x1 = static_cast<int16_t>(right.x1 + 4);
    FrameBlit(4, 4 + k, right, 0);
  }
}

// Loud, and silent when the item could not be loaded.
void PlayRaw(int which) {
  const TitleEntranceState& t = titleEntrance;
  if (t.rawItems[which]) PlayBuiltInSound(t.rawItems[which], static_cast<size_t>(t.rawSizes[which]), true);
}

// The fixed level of the entrance's view: 5 columns of 5 squares, stone but
// for the column x = 2 and the square (1, 2). It stands in for the dungeon's
// levels while the view is drawn; the dungeon's own stay as they were.
struct LevelFields {
  uint8_t* dungeonHeader;
  uint8_t* levelDescriptors;
  uint8_t* levelColumns;
  uint8_t* columnFirstObject;
  int16_t currentLevel, partyLevel, levelWidth, levelHeight, levelDoorType0, levelDoorType1;
  uint8_t* currentColumns;
  uint8_t* currentColumnFirstObject;
  uint8_t* currentLevelDescriptor;
};
struct FixedLevel {
  // Starts zeroed, which makes the whole map stone until squares are opened. The table adds the
  // per-level pointer step, with a single level in it.
  uint8_t header[64] = {};
  uint8_t descriptor[16] = {};
  uint8_t map[25] = {};
  uint8_t* columns[5] = {};
  uint8_t** table[1] = {};
};

// Draws the view by pointing the dungeon's fields at a level on the stack. They must be put back
// before the return, or they would point at dead memory.
void DrawFixedLevelView() {
  static constexpr uint8_t kOpen = 0x20;
  FixedLevel level;
  // The map is stored column by column, so square (x, y) is at 5x + y: column 2 takes bytes 10-14
  // and square (1, 2) byte 7.
  for (int y = 0; y < 5; ++y) level.map[2 * 5 + y] = kOpen;
  level.map[1 * 5 + 2] = kOpen;
  for (int x = 0; x < 5; ++x) level.columns[x] = level.map + 5 * x;
  level.table[0] = level.columns;
  level.header[5] = 1;
  // The two 4s, one less than the 5 columns and 5 rows, sit at bits 6 and 11: 256 + 8192 = 8448.
  // The copy stores them in the host's byte order.
  const uint16_t geometry = static_cast<uint16_t>(4 << 6 | 4 << 11);
  std::memcpy(level.descriptor + 8, &geometry, 2);

  // Taken before the first field changes; the order must match LevelFields, since the values are
  // given by position.
  const LevelFields kept{d.dungeonHeader, d.levelDescriptors, d.levelColumns, d.columnFirstObject,
                         d.currentLevel, d.partyLevel, d.levelWidth, d.levelHeight, d.levelDoorType0,
                         d.levelDoorType1, d.currentColumns, d.currentColumnFirstObject,
                         d.currentLevelDescriptor};
  d.dungeonHeader = level.header;
  d.levelDescriptors = level.descriptor;
  d.levelColumns = reinterpret_cast<uint8_t*>(level.table);
  d.columnFirstObject = nullptr;
  d.currentLevel = 0;
  // Differs from the current level 0, so a comparison of the two finds the party elsewhere.
  d.partyLevel = 255;
  d.levelWidth = d.levelHeight = 5;
  d.currentColumns = reinterpret_cast<uint8_t*>(level.columns);
  d.currentColumnFirstObject = nullptr;
  d.currentLevelDescriptor = level.descriptor;
  d.screenChanged = 1;  // floor and ceiling drawn afresh
  // Seen from the first square of the open column.
  DrawViewport(2, Square{2, 0});
  d.dungeonHeader = kept.dungeonHeader;
  d.levelDescriptors = kept.levelDescriptors;
  d.levelColumns = kept.levelColumns;
  d.columnFirstObject = kept.columnFirstObject;
  d.currentLevel = kept.currentLevel;
  d.partyLevel = kept.partyLevel;
  d.levelWidth = kept.levelWidth;
  d.levelHeight = kept.levelHeight;
  d.levelDoorType0 = kept.levelDoorType0;
  d.levelDoorType1 = kept.levelDoorType1;
  d.currentColumns = kept.currentColumns;
  d.currentColumnFirstObject = kept.currentColumnFirstObject;
  d.currentLevelDescriptor = kept.currentLevelDescriptor;
}

// The working door picture onto the screen, at the door area's column.
void ShowWorkingDoors() {
  // Shows 232 of the picture's 256 columns, on screen rows 30 to 190.
  const WordRect& area = EntranceRect(kDoorArea);
  Blit(titleEntrance.workingDoors, kDoorPictureWidth, kDoorRows, kDoorPictureStride, Screen(), kScreenWidth,
       kScreenHeight, kScreenStride,
       ScreenRect{area.x1, static_cast<int16_t>(area.x1 + kDoorAreaShownWidth - 1), kDoorAreaTop,
                  static_cast<int16_t>(kDoorAreaTop + kDoorRows - 1)},
       0, 0, -1);
  d.screenChanged = 1;
}

// One step of the doors: the view and what is left of each door into the
// working picture. The doors move copies of their rectangles; a door whose
// rectangle is empty is no longer drawn.
void DrawDoorStep(int16_t s) {
  TitleEntranceState& t = titleEntrance;
  // Starts from the doorway without doors, which wipes out the doors of the step before.
  if (t.pristineDoors && t.workingDoors) std::memcpy(t.workingDoors, t.pristineDoors, kDoorPictureBytes);
  Blit(d.viewportBuffer, kViewportWidth, kViewportBytes / kViewportStride, kViewportStride, t.workingDoors,
       kDoorPictureWidth, kDoorRows, kDoorPictureStride, Rect(EntranceRect(kViewInPicture)), 0, 0, -1);
  // Frame s & 3 is shifted by up to 12 pixels and the source start supplies the multiples of 16,
  // together 4s: step 6 uses frame 2 (8 pixels) from column 16, so the door appears from its
  // column 24.
  ScreenRect left{t.leftDoor[0], t.leftDoor[1], t.leftDoor[2], t.leftDoor[3]};
  if (left.x2 >= 0 && left.x2 >= left.x1) {
    Blit(t.doorFrames[s & 3], kDoorFrameWidth, kDoorRows, kDoorFrameStride, t.workingDoors, kDoorPictureWidth, kDoorRows,
         kDoorPictureStride, left, 4 * (s & ~3), 0, -1);
    t.leftDoor[1] = static_cast<int16_t>(t.leftDoor[1] - 4);
  }
  // The left edge moves 4 pixels a step. Skipping the frame's 4 * (s & 3) blank columns keeps the
  // door's own first column at that edge: step 6 reads frame 6 from column 8.
  ScreenRect right{t.rightDoor[0], t.rightDoor[1], t.rightDoor[2], t.rightDoor[3]};
  if (right.x1 <= right.x2) {
    Blit(t.doorFrames[4 + (s & 3)], kDoorFrameWidth, kDoorRows, kDoorFrameStride, t.workingDoors, kDoorPictureWidth,
         kDoorRows, kDoorPictureStride, right, 4 * (s & 3), 0, -1);
    t.rightDoor[0] = static_cast<int16_t>(t.rightDoor[0] + 4);
  }
}

}  // namespace

// Fades to another palette, draws the closed entrance, then fades to the entrance's own palette.
// It needs the memory from TakeEntranceMemory; pieces that are missing are left out.
void DrawEntranceView(const RoutineFrame&, const EngineEvent&) {
  TitleEntranceState& t = titleEntrance;
  switch (t.viewStep) {
    case kViewStart:
      d.screenChanged = 1;
      t.viewStep = kViewDraw;
      Fade(d.palettes[2]);
      return;
    case kViewDraw: {
      screenType = 8;
      // The view first: presenting it puts it on the screen, where the
      // entrance picture then covers it; it stays in the viewport buffer
      // for the doorway.
      DrawFixedLevelView();
      if (t.rawItems[kRawEntrance] && Screen())
        ExpandGraphic(t.rawItems[kRawEntrance], static_cast<size_t>(t.rawSizes[kRawEntrance]), Screen(), 0, 0,
                      kScreenBytes);
      d.viewportReady = 0;
      d.byteRects = 0;
      const WordRect& area = EntranceRect(kDoorArea);
      // Taken before the doors are drawn on the screen, so the copy holds the bare doorway that
      // the door steps start from.
      Blit(Screen(), kScreenWidth, kScreenHeight, kScreenStride, t.pristineDoors, kDoorPictureWidth, kDoorRows,
           kDoorPictureStride, ScreenRect{0, static_cast<int16_t>(area.x2 - area.x1), 0, kDoorRows - 1}, area.x1,
           kDoorAreaTop, -1);
      // Frames 0 and 4 are the unshifted doors, here in their closed places.
      Blit(t.doorFrames[0], kDoorFrameWidth, kDoorRows, kDoorFrameStride, Screen(), kScreenWidth, kScreenHeight,
           kScreenStride, Rect(EntranceRect(kLeftDoorOnScreen)), 0, 0, -1);
      Blit(t.doorFrames[4], kDoorFrameWidth, kDoorRows, kDoorFrameStride, Screen(), kScreenWidth, kScreenHeight,
           kScreenStride, Rect(EntranceRect(kRightDoorOnScreen)), 0, 0, -1);
      d.screenChanged = 1;
      t.viewStep = kViewDone;
      Fade(d.tablesItem562.entrancePalette);
      return;
    }
    default:
      t.viewStep = kViewStart;
      ReturnFromRoutine();
      return;
  }
}

// Opens the doors step by step: a step is drawn into the working picture, waits its blanks and is
// then shown. The loop goes straight from showing one step to drawing the next without leaving the
// routine.
void OpenEntranceDoors(const RoutineFrame&, const EngineEvent&) {
  TitleEntranceState& t = titleEntrance;
  for (;;) {
    switch (t.doorsStep) {
      case kDoorsStart: {
        const WordRect& l = EntranceRect(kLeftDoorInPicture);
        const WordRect& r = EntranceRect(kRightDoorInPicture);
        // Copies, because the steps narrow them; the table's rectangles stay whole for the next
        // opening.
        t.leftDoor[0] = l.x1, t.leftDoor[1] = l.x2, t.leftDoor[2] = l.y1, t.leftDoor[3] = l.y2;
        t.rightDoor[0] = r.x1, t.rightDoor[1] = r.x2, t.rightDoor[2] = r.y1, t.rightDoor[3] = r.y2;
        t.doorStep = 1;
        [[fallthrough]];
      }
      case kDoorsStepBegins: {
        const int16_t s = t.doorStep;
        // The door sound starts at steps 1, 4, 7 and so on.
        if (s % 3 == 1) PlayRaw(kRawDoorSound);
        DrawDoorStep(s);
        t.doorBlanks = kDoorStepBlanks;
        t.doorsStep = kDoorsWaiting;
        break;
      }
      default:
        break;
    }
    // Entered once a blank with the step at kDoorsWaiting; the finished picture goes to the screen
    // when the count reaches 0.
    if (t.doorBlanks > 0) {
      --t.doorBlanks;
      CallRoutine0(RID_WaitForVBL);
      return;
    }
    ShowWorkingDoors();
    if (t.doorStep >= kDoorSteps) {
      t.doorsStep = kDoorsStart;
      ReturnFromRoutine();
      return;
    }
    ++t.doorStep;
    t.doorsStep = kDoorsStepBegins;
  }
}

// Runs the entrance from taking its memory to giving it back, looping over commands until
// d.newGame holds a choice.
void RunDungeonEntrance(const RoutineFrame&, const EngineEvent&) {
  TitleEntranceState& t = titleEntrance;
  for (;;) {
    switch (t.entranceStep) {
      case kEntranceStart:
        d.mouseZones1 = d.clickZoneData.entranceZones;
        d.mouseZones2 = nullptr;
        // Without key tables, the entrance's mouse zones are the one input set up here.
        d.keyTable1 = nullptr;
        d.keyTable2 = nullptr;
        // Must come before the shifted doors and the view, which both read this memory.
        TakeEntranceMemory();
        MakeShiftedDoors();
        t.entranceStep = kEntranceWaiting;
        CallRoutine0(RID_DrawEntranceView);
        return;
      case kEntranceWaiting:
        ShowMousePointer();
        // A game is to begin: recording and a play file start here, so that
        // the play file chooses at the entrance.
        if (!gameActive) OnGameRunning(true);
        // Drops commands queued earlier, so they cannot count as a choice made here.
        simulation.FlushCommandQueue();
        d.newGame = kChoosing;
        t.entranceStep = kEntranceCommands;
        CallRoutine0(RID_WaitForVBL);
        return;
      case kEntranceCommands:
        t.entranceStep = kEntranceAgain;
        CallRoutine1(RID_ProcessCommands, 0);
        return;
      case kEntranceAgain:
        // Bit 0 of the result asks for another round; the step stays the same, so commands are
        // processed until the bit is clear.
        if (RoutineResults.intResult & 1) {
          CallRoutine1(RID_ProcessCommands, 0);
          return;
        }
        // A requested save runs before the choice is looked at; both ways meet in the next step.
        if (simulation.IsSaveRequested()) {
          t.entranceStep = kEntranceAfterSave;
          CallRoutine0(RID_SaveGame);
          return;
        }
        t.entranceStep = kEntranceAfterSave;
        continue;
      case kEntranceAfterSave:
        // Still 99, so nothing was chosen: wait a blank and process commands again.
        if (d.newGame == kChoosing) {
          t.entranceStep = kEntranceCommands;
          CallRoutine0(RID_WaitForVBL);
          return;
        }
        // The picture covered the screen, so the view is drawn anew, and the waiting step then
        // sets d.newGame back to 99.
        if (d.newGame == kPictureShown) {
          t.entranceStep = kEntranceWaiting;
          CallRoutine0(RID_DrawEntranceView);
          return;
        }
        OnGameRunning(false);
        PlayRaw(kRawChoiceSound);
        t.entranceStep = kEntranceChosen;
        WaitBlanks(20);
        return;
      case kEntranceChosen:
        HideMousePointer(0);
        // A resumed game skips the doors and goes straight to the release.
        if (d.newGame == kResumeGame) {
          t.entranceStep = kEntranceOpened;
          continue;
        }
        t.entranceStep = kEntranceOpened;
        CallRoutine0(RID_OpenEntranceDoors);
        return;
      default:
        // The doors have finished by now, so their frames and sounds are no longer needed.
        GiveBackEntranceMemory();
        t.entranceStep = kEntranceStart;
        ReturnFromRoutine();
        return;
    }
  }
}

// Shows the extra picture until a key, a mouse button or the time limit ends it, then reports 202
// in d.newGame, on which the entrance redraws itself.
void ShowPictureAndWait(const RoutineFrame&, const EngineEvent&) {
  TitleEntranceState& t = titleEntrance;
  switch (t.pictureStep) {
    case kPictureStart:
      HideMousePointer(0);
      // Every showing waits its own time.
      t.pictureBlanks = kPictureTimeoutBlanks;
      t.pictureStep = kPictureDraw;
      Fade(d.palettes[2]);
      return;
    case kPictureDraw:
      // Uses the item already held in the entrance's memory; if it could not be had, the same
      // graphic 5 is read from the file.
      if (t.rawItems[kRawExtra] && Screen())
        ExpandGraphic(t.rawItems[kRawExtra], static_cast<size_t>(t.rawSizes[kRawExtra]), Screen(), 0, 0, kScreenBytes);
      else if (IsGraphicInFile(5))
        LoadGraphic(5, Screen(), 0, 0, kScreenBytes);
      screenType = 6;
      d.screenChanged = 1;
      t.pictureStep = kPictureFirstBlank;
      Fade(d.tablesItem562.extraPicturePalette);
      return;
    // One blank passes before the countdown and the first look at the input.
    case kPictureFirstBlank:
      t.pictureStep = kPictureWait;
      CallRoutine0(RID_WaitForVBL);
      return;
    default:
      // Counts one blank per entry; reaching 0 ends the wait even without input.
      --t.pictureBlanks;
      if (t.pictureBlanks == 0 || d.MouseSwitches != 0 || IsKeyAvailable()) {
        d.newGame = kPictureShown;
        t.pictureStep = kPictureStart;
        ReturnFromRoutine();
        return;
      }
      CallRoutine0(RID_WaitForVBL);
      return;
  }
}

// The routines call one another by these ids, so they must be registered before the title or the
// entrance is started.
void RegisterTitleAndEntrance() {
  RegisterRoutine(RID_ShowTitle, ShowTitle);
  RegisterRoutine(RID_RunDungeonEntrance, RunDungeonEntrance);
  RegisterRoutine(RID_DrawEntranceView, DrawEntranceView);
  RegisterRoutine(RID_OpenEntranceDoors, OpenEntranceDoors);
  RegisterRoutine(RID_ShowPictureAndWait, ShowPictureAndWait);
}
