/*
 * Builds the pointer picture for the latched position, draws it over a saved patch of the screen
 * and puts that patch back when the pointer must go. Shape changes are bracketed by a hide and a
 * show, and the hide count lets such brackets nest. BuildPointerImage chooses the picked icon, the
 * object, the hand or the arrow and shifts it to the pixel phase; DrawPointer then combines it
 * with d.screen. A build must come before the draw, because the draw takes position, hot spot,
 * size and image from `pointer`.
 */
#include "display/pointer.h"

#include <cstring>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "champions/champion_service.h"
#include "frame/playback.h"
#include "game/simulation_service.h"
#include "frame/recording.h"

namespace {

constexpr int kObjectRows = 18;
constexpr int kIconRows = 16;
constexpr int kImageStride = 16;  // the 32-pixel images

// Floor modulo: the pixel phase of a position left of the screen is positive.
int FloorMod(int a, int m) { return ((a % m) + m) % m; }
// Rounds down, so that x -5 lies in group -1; plain division would give group 0.
int FloorDiv(int a, int m) { return (a - FloorMod(a, m)) / m; }

void FillColour(uint8_t* bitmap, int bytes, int colour) {
  // Writes whole 8-byte groups, so `bytes` has to be a multiple of 8. Colour 12 gives planes 0 and
  // 1 clear, planes 2 and 3 set.
  for (int i = 0; i < bytes; i += 8)
    for (int p = 0; p < 4; ++p) StorePlane(bitmap + i + 2 * p, (colour >> p) & 1 ? 0xFFFF : 0);
}

void Blit(const uint8_t* source, uint8_t* destination, ScreenRect r, int sx, int sy, int sourceStride,
          int destinationStride, int transparent) {
  BlitBitmap(source, destination, r, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
             static_cast<int16_t>(sourceStride), static_cast<int16_t>(destinationStride),
             static_cast<int16_t>(transparent));
}

void Fill(uint8_t* bitmap, ScreenRect r, int colour, int stride) {
  FillRectangle(bitmap, r, static_cast<uint16_t>(colour), static_cast<int16_t>(stride));
}

ScreenRect MarchingOrderRect(int place) {
  const WordRect& w = d.tablesItem562.marchingOrderRects[place & 3];
  // A rectangle from the graphics file is kept on the screen.
  return ScreenRect{w.x1, w.x2, w.y1, w.y2}.ClippedTo(kScreenWidth, kScreenHeight);
}

// The picked icon is at most 19 x 14 pixels, whatever the table says.
ScreenRect IconArea(ScreenRect place) {
  ScreenRect r = place;
  // Corners are inclusive. With the shadow two pixels further on, 14 rows become 16 and 19 columns
  // become 21, which fits the 32 x 16 picked image.
  if (r.Width() > 19) r.x2 = static_cast<int16_t>(r.x1 + 18);
  if (r.Height() > 14) r.y2 = static_cast<int16_t>(r.y1 + 13);
  return r;
}

int16_t ChampionAt(int place) {
  // Places turn with the party: place 3 at facing 2 is position (3 + 2) & 3 = 1. Callers take a
  // negative result to mean that nobody stands there.
  return simulation.GetChampionAtPosition(static_cast<int16_t>((place + d.partyFacing) & 3));
}

void RedrawFacing(int16_t champion) {
  if (champion < 0 || champion > 3) return;
  d.characters[champion].flags |= 0x0400;
  champions.DrawChampionState(champion);
}

// Copies `rows` rows of a 32-pixel image into the shift buffer from column
// `phase`, rows from `viewFrom` on taken from the view image.
void ShiftRows(const uint8_t* normal, const uint8_t* view, int rows, int viewFrom, int phase, int groups) {
  const int stride = 8 * groups;
  FillColour(pointer.shiftBuffer, stride * rows, kPointerTransparent);
  for (int row = 0; row < rows; ++row) {
    const uint8_t* source = row >= viewFrom ? view : normal;
    Blit(source, pointer.shiftBuffer, ScreenRect{static_cast<int16_t>(phase), static_cast<int16_t>(phase + 31),
                                                 static_cast<int16_t>(row), static_cast<int16_t>(row)},
         0, row, kImageStride, stride, -1);
  }
}

void BuildPickedOrObject(bool picked) {
  const int x = pointer.x, y = pointer.y;
  int rows, phase, r, width;
  const uint8_t *normal, *view;
  if (picked) {
    rows = kIconRows;
    pointer.hotX = 9;
    pointer.hotY = 7;
    normal = pointer.pickImage;
    view = pointer.pickViewImage;
    width = 21;
    phase = FloorMod(x + 7, 16);
    r = y - 20;
  } else {
    pointer.objectShown = true;
    rows = kObjectRows;
    pointer.hotX = 8;
    pointer.hotY = 8;
    normal = pointer.objectImage;
    view = pointer.objectViewImage;
    width = 18;
    phase = FloorMod(x - 8, 16);
    r = y - 19;
  }
  pointer.rows = static_cast<int16_t>(rows);
  // The visible part, shadow included, is 21 or 18 pixels wide: an object at phase 14 ends within
  // two groups (32), at phase 15 it needs a third (33).
  pointer.groups = static_cast<int16_t>(phase + width > 32 ? 3 : 2);
  const bool fromView = d.viewportMode != 0 && r > 0;
  // The first image row that falls on screen row 29 or below. For a picked icon at y 30, r is 10
  // and viewFrom is 6; the image's top is row 23, and 23 + 6 = 29.
  const int viewFrom = !fromView ? rows : (r >= rows ? 0 : rows - r);
  if (phase == 0 && !fromView) {
    pointer.image = normal;
    pointer.groups = 2;
    return;
  }
  if (phase == 0) pointer.groups = 2;
  ShiftRows(normal, view, rows, viewFrom, phase, pointer.groups);
  pointer.image = pointer.shiftBuffer;
}

}  // namespace

int PlanarPixel(const uint8_t* bitmap, int32_t stride, int x, int y) {
  // Nothing is clipped: x and y have to lie inside the picture. x 20 is group 1 (byte 8 of the
  // row), bit 11 of each plane word.
  const uint8_t* g = bitmap + y * stride + (x / 16) * 8;
  const int bit = 15 - x % 16;
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((LoadPlane(g + 2 * p) >> bit) & 1) << p;
  return c;
}

void SetPlanarPixel(uint8_t* bitmap, int32_t stride, int x, int y, int colour) {
  uint8_t* g = bitmap + y * stride + (x / 16) * 8;
  const uint16_t mask = static_cast<uint16_t>(1u << (15 - x % 16));
  for (int p = 0; p < 4; ++p) {
    uint16_t w = LoadPlane(g + 2 * p);
    w = static_cast<uint16_t>((colour >> p) & 1 ? w | mask : w & ~mask);
    StorePlane(g + 2 * p, w);
  }
}

void AllocatePointerBuffers() {
  std::memset(pointer.reasons, 0, sizeof pointer.reasons);
  std::memset(pointer.objectViewImage, 0, sizeof pointer.objectViewImage);
  std::memset(pointer.objectImage, 0, sizeof pointer.objectImage);
  std::memset(pointer.pickViewImage, 0, sizeof pointer.pickViewImage);
  std::memset(pointer.pickImage, 0, sizeof pointer.pickImage);
  std::memset(pointer.shiftBuffer, 0, sizeof pointer.shiftBuffer);
  std::memset(pointer.saveUnder, 0, sizeof pointer.saveUnder);
  pointer.saveScreen = nullptr;
  // Without an image DrawPointer does nothing until the next build, and without a save screen a
  // restore does nothing.
  pointer.image = nullptr;
  d.mouseX = 251;
  d.mouseY = 51;
}

void HideMousePointer(int32_t reason) {
  pointer.reasons[pointer.reasonNext] = static_cast<uint8_t>(reason);
  pointer.reasonNext = (pointer.reasonNext + 1) % kPointerReasonRing;
  // Only the hide that finds the count at 0 erases the pointer; nested ones just count, and each
  // needs its own show.
  if (d.pointerHideCount++ != 0) return;
  d.pointerBusy = 1;
  d.pointerShown1 = 0;
  d.pointerShown2 = 0;
  d.pointerEraseRequest = 0;
  if (d.pointerDrawn) {
    d.pointerDrawn = 0;
    RestorePointerBackground();
  }
  d.pointerBusy = 0;
}

void ShowMousePointer() {
  if (d.pointerHideCount <= 0) {
    // A show without its hide: the count stays at 0, so the next hide still
    // erases the pointer.
    d.pointerHideCount = 0;
    ++pointer.unmatchedShows;
    return;
  }
  // Two hides need two shows: the count goes 1, 2, 1, 0 and the flags are set at 0. Nothing is
  // drawn here; that is left to DrawPointer.
  if (--d.pointerHideCount == 0) {
    d.pointerShown1 = 1;
    d.pointerShown2 = 1;
  }
}

void ShowArrowOrHandPointer(bool hand) {
  HideMousePointer(1);
  pointer.objectShape = false;
  pointer.handShape = hand;
  d.pointerImageChanged = 1;
  ShowMousePointer();
}

void ShowObjectPointer(const uint8_t* icon) {
  HideMousePointer(2);
  pointer.objectShape = true;
  pointer.handShape = false;
  d.pointerImageChanged = 1;
  // Without an icon the images of the previous object stay in use.
  if (icon) {
    const int16_t saved = d.byteRects;
    d.byteRects = 1;
    // The icon is recoloured into a copy: it is needed as it is below.
    uint8_t recoloured[kIconBytes];
    FillColour(pointer.objectViewImage, sizeof pointer.objectViewImage, kPointerTransparent);
    if (ScaleBitmap(icon, recoloured, 16, 16, 16, 16, d.tablesItem562.pointerShadowColours))
      Blit(recoloured, pointer.objectViewImage, ScreenRect{2, 17, 2, 17}, 0, 0, 8, kImageStride, -1);
    // Both images share the shadow, so the copy has to be taken after the shadow is in place and
    // before the view-coloured icon is laid over it.
    std::memcpy(pointer.objectImage, pointer.objectViewImage, sizeof pointer.objectImage);
    if (ScaleBitmap(icon, recoloured, 16, 16, 16, 16, d.tablesItem562.pointerViewColours))
      Blit(recoloured, pointer.objectViewImage, ScreenRect{0, 15, 0, 15}, 0, 0, 8, kImageStride,
           kPointerTransparent);
    // Colour 12 in the icon is skipped, which lets the shadow show through.
    Blit(icon, pointer.objectImage, ScreenRect{0, 15, 0, 15}, 0, 0, 8, kImageStride, kPointerTransparent);
    d.byteRects = saved;
  }
  ShowMousePointer();
}

void RefreshPointerShape() {
  if (d.EmptyHanded)
    ShowArrowOrHandPointer(d.leader != -1);
  else
    ShowObjectPointer(d.objectInHandBitmap);
}

bool InPointerObjectZone(int16_t x, int16_t y) {
  if (y >= 169 || x >= 274) return false;
  if (y > 28) return x < 224;
  // Status boxes are 69 pixels apart. With four champions, x 100 at y 10 is box 1, column 31: in
  // the zone unless inventoryChampion is 2. x 120 is column 51, past column 42, and so in the zone
  // whatever the box holds.
  const int box = x / 69;
  return box >= d.characterCount || x % 69 > 42 || (box + 1 != d.inventoryChampion && y > 6);
}

void ClickMarchingOrder(int16_t place) {
  place = static_cast<int16_t>(place & 3);
  uint8_t* screen = d.screen;
  // marchingOrderPick holds the picked place plus 1, so that 0 can mean that nothing is picked.
  // The first tap lifts an icon, the second drops it.
  if (d.marchingOrderPick == 0) {
    if (ChampionAt(place) < 0 || !screen) return;
    d.pointerImageChanged = 1;
    // The icon is read back from the screen, so the pointer has to be off it first.
    HideMousePointer(3);
    const int16_t saved = d.byteRects;
    d.byteRects = 0;
    const ScreenRect at = IconArea(MarchingOrderRect(place));
    const int16_t w = at.Width(), h = at.Height();
    auto placed = [&](int dx, int dy) {
      return ScreenRect{static_cast<int16_t>(dx), static_cast<int16_t>(dx + w - 1), static_cast<int16_t>(dy),
                        static_cast<int16_t>(dy + h - 1)};
    };
    // The shadow: the icon two pixels down and right, recoloured.
    FillColour(pointer.pickViewImage, sizeof pointer.pickViewImage, kPointerTransparent);
    Blit(screen, pointer.pickViewImage, placed(2, 2), at.x1, at.y1, kScreenStride, kImageStride, 0);
    ScaleBitmap(pointer.pickViewImage, pointer.pickViewImage, 32, 16, 32, 16, d.tablesItem562.pointerShadowColours);
    std::memcpy(pointer.pickImage, pointer.pickViewImage, sizeof pointer.pickImage);
    Blit(screen, pointer.pickImage, placed(0, 0), at.x1, at.y1, kScreenStride, kImageStride, 0);
    // The icon in the view's colours, built in a scratch image of its own.
    uint8_t scratch[256];
    FillColour(scratch, sizeof scratch, kPointerTransparent);
    Blit(screen, scratch, placed(0, 0), at.x1, at.y1, kScreenStride, kImageStride, 0);
    // Recolouring pickViewImage directly would change the shadow in it as well.
    ScaleBitmap(scratch, scratch, 32, 16, 32, 16, d.tablesItem562.pointerViewColours);
    Blit(scratch, pointer.pickViewImage, placed(0, 0), 0, 0, kImageStride, kImageStride, kPointerTransparent);
    Fill(screen, MarchingOrderRect(place), 0, kScreenStride);
    d.byteRects = saved;
    ShowMousePointer();
    d.marchingOrderPick = static_cast<int16_t>(place + 1);
    return;
  }
  const int16_t from = static_cast<int16_t>(d.marchingOrderPick - 1);
  d.pointerImageChanged = 1;
  d.marchingOrderPick = 0;
  // Both champions are looked up before a position changes, since ChampionAt searches by position.
  const int16_t picked = ChampionAt(from);
  if (picked >= 0) d.characters[picked].facing = static_cast<uint8_t>(d.partyFacing & 3);
  if (place == from) {
    RedrawFacing(picked);
    return;
  }
  HideMousePointer(4);
  const int16_t other = ChampionAt(place);
  if (other >= 0) {
    // A swap: with facing 1, a drop from place 0 on place 2 sends the other champion to position 1
    // and the picked one to position 3.
    d.characters[other].position = static_cast<uint8_t>((from + d.partyFacing) & 3);
    RedrawFacing(other);
  } else if (screen) {
    Fill(screen, MarchingOrderRect(from), 0, kScreenStride);
  }
  if (picked >= 0) {
    d.characters[picked].position = static_cast<uint8_t>((place + d.partyFacing) & 3);
    RedrawFacing(picked);
  }
  ShowMousePointer();
}

void PutBackMarchingOrderIcon() {
  if (!IsPlaybackActive()) RecordEventValues(0xFFFF, 0xFFFF, 0xFFFF);
  // Gives -1 when nothing was picked, and then no icon is drawn. The champion keeps its position
  // and facing.
  const int16_t place = static_cast<int16_t>(d.marchingOrderPick - 1);
  d.marchingOrderPick = 0;
  d.pointerImageChanged = 1;
  HideMousePointer(5);
  if (d.screen && place >= 0)
    Blit(pointer.pickImage, d.screen, IconArea(MarchingOrderRect(place)), 0, 0, kImageStride, kScreenStride,
         kPointerTransparent);
  ShowMousePointer();
}

void BuildPointerImage() {
  const int16_t saved = d.byteRects;
  d.byteRects = 1;
  // The latched position is copied once, so that shift, hot spot and drawing agree even if the
  // latch changes before DrawPointer runs.
  pointer.x = d.pointerLatchedX;
  pointer.y = d.pointerLatchedY;
  const bool inZone = InPointerObjectZone(pointer.x, pointer.y);
  if (d.marchingOrderPick) {
    BuildPickedOrObject(true);
  } else if (inZone && pointer.objectShape) {
    BuildPickedOrObject(false);
  } else {
    pointer.objectShown = false;
    pointer.rows = kIconRows;
    pointer.hotX = 0;
    pointer.hotY = 0;
    const bool hand = inZone && pointer.handShape;
    const uint8_t* image = hand ? d.tablesItem562.handImage : d.tablesItem562.arrowImage;
    const int h = pointer.x % 16;
    if (h == 0) {
      pointer.image = image;
      pointer.groups = 1;
    } else {
      // The arrow's first ten columns fit one group up to phase 6 (6 + 9 = 15); the hand takes two
      // groups at each phase but 0.
      pointer.groups = static_cast<int16_t>(!hand && h <= 6 ? 1 : 2);
      const int stride = 8 * pointer.groups;
      FillColour(pointer.shiftBuffer, stride * kIconRows, kPointerTransparent);
      // With one group the arrow's columns 10-15 fall off the group.
      const int16_t right = static_cast<int16_t>(pointer.groups == 1 ? 15 : h + 15);
      Blit(image, pointer.shiftBuffer, ScreenRect{static_cast<int16_t>(h), right, 0, 15}, 0, 0, 8, stride, -1);
      pointer.image = pointer.shiftBuffer;
    }
  }
  d.byteRects = saved;
}

void DrawPointer() {
  uint8_t* screen = d.screen;
  if (!screen || !pointer.image) return;
  d.pointerDrawn = 1;
  pointer.drawnX = pointer.x;
  pointer.drawnY = pointer.y;
  const int left = pointer.x - pointer.hotX, top = pointer.y - pointer.hotY;
  // The saved patch is 48 x 18 pixels and is pushed back inside the screen: byte column 136 + 24 =
  // 160, row 182 + 18 = 200.
  const int saveColumn = left < 0 ? 0 : left >= 272 ? 136 : (left / 16) * 8;
  const int saveRow = top < 0 ? 0 : top >= 182 ? 182 : top;
  pointer.saveScreen = screen;
  pointer.saveOffset = saveRow * kScreenStride + saveColumn;
  // Has to precede the drawing, or the pointer itself would be saved as background.
  for (int r = 0; r < kSaveUnderRows; ++r)
    std::memcpy(pointer.saveUnder + r * kSaveUnderBytes, screen + pointer.saveOffset + r * kScreenStride,
                kSaveUnderBytes);
  const int stride = 8 * pointer.groups;
  const int firstGroup = FloorDiv(left, 16);
  for (int row = 0; row < pointer.rows; ++row) {
    const int y = top + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int g = 0; g < pointer.groups; ++g) {
      const int screenGroup = firstGroup + g;
      if (screenGroup < 0 || screenGroup >= kScreenWidth / 16) continue;
      const uint8_t* s = pointer.image + row * stride + 8 * g;
      uint8_t* t = screen + y * kScreenStride + 8 * screenGroup;
      uint16_t planes[4];
      for (int p = 0; p < 4; ++p) planes[p] = LoadPlane(s + 2 * p);
      // Colour 12 is planes 2 and 3 set, 0 and 1 clear.
      const uint16_t transparent = static_cast<uint16_t>(~planes[0] & ~planes[1] & planes[2] & planes[3]);
      // Where the image has colour 12 the screen's bit stays; elsewhere the image's bit replaces
      // it, zeros included.
      for (int p = 0; p < 4; ++p)
        StorePlane(t + 2 * p,
                   static_cast<uint16_t>((LoadPlane(t + 2 * p) & transparent) | (planes[p] & ~transparent)));
    }
  }
}

void RestorePointerBackground() {
  // The save-under belongs to the screen it came from: after a change of the
  // drawing screen it is dropped.
  if (!pointer.saveScreen || pointer.saveScreen != d.screen) {
    pointer.saveScreen = nullptr;
    return;
  }
  // saveScreen stays set afterwards, so callers rely on pointerDrawn to keep an old patch from
  // being put back twice.
  for (int r = 0; r < kSaveUnderRows; ++r)
    std::memcpy(pointer.saveScreen + pointer.saveOffset + r * kScreenStride, pointer.saveUnder + r * kSaveUnderBytes,
                kSaveUnderBytes);
}

void ErasePointerIfNeeded(bool* redraw, int16_t x, int16_t y) {
  if (!d.pointerDrawn) return;
  bool erase = *redraw;
  if (MessageScrollRunning() && y > 150) erase = true;
  // An object reaches 8 pixels up and left of its hot spot: y 24 puts its top at row 16, as y 16
  // does for the arrow, and at x 224 to 231 it still covers columns below 224. That strip stops at
  // row 28, because further down the object zone ends at x 223.
  if (d.viewportReady && y < 169 &&
      ((x < 224 && y >= (pointer.objectShown ? 24 : 16)) || (x >= 224 && x <= 231 && pointer.objectShape && y >= 24 && y <= 28)))
    erase = true;
  if (d.flashPending && x >= 192) erase = true;
  if (!erase) return;
  RestorePointerBackground();
  d.pointerDrawn = 0;
  *redraw = true;
}
