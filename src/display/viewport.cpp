/*
 * Draws the first-person view into one planar buffer and shows it, and supplies the blits,
 * mirroring and inventory panels that share that buffer. Floor, ceiling and wall sets are loaded
 * into viewBuffers first; DrawViewport then mirrors part of the backdrop, summarises the cells
 * ahead of the given square, runs their display programs and presents the result. Eight-byte place
 * records carry the target rectangle and the source geometry, and are checked before a blit. The
 * helpers that blit or fill set d.byteRects to match their rectangle and put it back afterwards.
 * PressEye spreads one press over two entries, with its progress kept in viewState.
 */
#include "display/viewport.h"

#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "common/game_record.h"
#include "common/inventory_layout.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/view_cells.h"
#include "display/view_drawing_service.h"
#include "champions/champion_service.h"
#include "display/view_service.h"
#include "dsa/script_service.h"
#include "game/simulation_service.h"
#include "dungeon/levels.h"
#include "frame/helpers.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "frame/trace.h"
#include "frame/vbl.h"

// Entry k bounds the load of picture k in LoadWallSet. Entry 0 is 16 bytes a row times 123 rows =
// 1968, the layout DrawMarkedFrontWall depends on.
const int32_t kWallElementBytes[13] = {1968, 1504, 1560, 704, 688, 256, 144, 2176, 2176, 14208, 5112, 3264, 392};


namespace {

uint8_t* Block558() { return ImageBytes(d.tablesItem558); }

// Whether a place record lies inside the view and its source inside `size`
// bytes of picture (size 0: not known, not checked).
bool ViewRectFits(const uint8_t* r, int32_t size) {
  // Record bytes: x1, x2, y1, y2 (both ends inclusive), source bytes a row, source rows, then the
  // source's starting column and row.
  const int32_t x1 = r[0], x2 = r[1], y1 = r[2], y2 = r[3], bpr = r[4], rows = r[5], sx = r[6], sy = r[7];
  if (x2 < x1 || y2 < y1 || x2 >= kViewportWidth || y2 >= kViewportHeight) return false;
  // Sixteen pixels take 8 bytes, a word for each of four planes, so the last column read is
  // rounded up to a whole group. With sx 0, a width of 16 gives (15 + 16) / 16 * 8 = 8 bytes, a
  // width of 17 gives 16.
  if ((sx + (x2 - x1) + 16) / 16 * 8 > bpr) return false;
  if (sy + (y2 - y1) >= rows) return false;
  return size == 0 || bpr * rows <= size;
}

void BlitToView(const uint8_t* source, int32_t size, const uint8_t* r) {
  // A record with 0 bytes a row means there is nothing to draw, so it is dropped before the
  // geometry is looked at.
  if (!source || r[4] == 0 || !d.viewportBuffer || !ViewRectFits(r, size)) return;
  const int16_t saved = d.byteRects;
  d.byteRects = 1;
  BlitBitmap(source, d.viewportBuffer, ReadScreenRect(r), r[6], r[7], r[4], kViewportStride, 10);
  d.byteRects = saved;
}

}  // namespace

// ---- bitmaps ------------------------------------------------------------------

namespace {

// A group of four plane words (big-endian) with each word read backwards:
// the bits of every byte reversed and the two bytes of every word swapped.
uint64_t ReversedGroup(uint64_t v) {
  // Swaps neighbouring bits, then pairs, then half bytes, and last the two bytes of each word. The
  // leftmost pixel, stored as bytes 80 00, becomes 01 00 and then 00 01, the rightmost. The steps
  // stay within byte pairs, so the host's byte order does not matter.
  v = (v >> 1 & 0x5555555555555555ULL) | (v & 0x5555555555555555ULL) << 1;
  v = (v >> 2 & 0x3333333333333333ULL) | (v & 0x3333333333333333ULL) << 2;
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0FULL) | (v & 0x0F0F0F0F0F0F0F0FULL) << 4;
  return (v >> 8 & 0x00FF00FF00FF00FFULL) | (v & 0x00FF00FF00FF00FFULL) << 8;
}

}  // namespace

void MirrorBitmap(uint8_t* bitmap, int32_t bytesPerRow, int32_t rows) {
  // Only whole 8-byte groups take part; bytes left over at the end of a row stay as they are.
  const int32_t groups = bytesPerRow / 8;
  if (!bitmap || groups <= 0) return;
  // Group a takes group b read backwards, and b a's.
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = bitmap + static_cast<size_t>(y) * bytesPerRow;
    // The ends are exchanged moving inwards. A 24-byte row has three groups: 0 and 2 change places
    // and 1, where a meets b, is reversed where it stands. Both groups are read before either is
    // written, so neither is lost.
    for (int32_t a = 0, b = groups - 1; a <= b; ++a, --b) {
      uint64_t ga, gb;
      std::memcpy(&ga, row + 8 * a, 8);
      std::memcpy(&gb, row + 8 * b, 8);
      ga = ReversedGroup(ga);
      gb = ReversedGroup(gb);
      std::memcpy(row + 8 * a, &gb, 8);
      if (a != b) std::memcpy(row + 8 * b, &ga, 8);
    }
  }
}

void FillBitmap(uint8_t* bitmap, int32_t colour, int32_t n) {
  // Bit p of the colour fills plane p: colour 5 sets planes 0 and 2 and clears 1 and 3. An n below
  // 1 still writes one group, so the buffer needs at least 8 bytes.
  for (int32_t g = 0; g < (n < 1 ? 1 : n); ++g)
    for (int p = 0; p < 4; ++p) StoreBE16(bitmap + 8 * g + 2 * p, (colour >> p) & 1 ? 0xFFFF : 0);
}

void CopyMirrored(const uint8_t* source, uint8_t* destination, int32_t bytesPerRow, int32_t rows) {
  if (!source || !destination || bytesPerRow <= 0 || rows <= 0) return;
  // memmove lets the two buffers overlap or be the same one; with separate buffers the source
  // stays unmirrored.
  std::memmove(destination, source, static_cast<size_t>(bytesPerRow) * rows);
  MirrorBitmap(destination, bytesPerRow, rows);
}

int32_t BasicGraphicBytes(uint16_t graphic) {
  const uint8_t* bitmap = GetBasicGraphic(graphic, 0, 0);
  if (!bitmap) return 0;
  uint32_t total;
  // The block's total size is stored at its head, kGraphicBlockBitmap bytes before the bitmap.
  std::memcpy(&total, bitmap - kGraphicBlockBitmap, 4);
  // The total is compared before subtracting, so a block with no more than its overhead gives 0
  // and not a negative size.
  return total > static_cast<uint32_t>(kGraphicBlockOverhead) ? static_cast<int32_t>(total) - kGraphicBlockOverhead : 0;
}

// ---- the view blits -------------------------------------------------------------

void DrawViewBitmap(StandardBitmap bitmap, const uint8_t* r) { BlitToView(bitmap.bytes, bitmap.size, r); }

void DrawScratchToView(const uint8_t* r) { BlitToView(scratchBuffer, scratchBufferSize, r); }

// The caller's bitmap is mirrored in place and left that way, so a second call with the same
// bitmap draws it the original way round.
void DrawViewBitmapMirrored(StandardBitmap bitmap, const uint8_t* r) {
  // The whole picture must fit in the known size, because the mirroring touches every row and not
  // just the part that is drawn. A size of 0 means unknown and passes.
  if (!bitmap.bytes || r[4] == 0 || (bitmap.size && r[4] * r[5] > bitmap.size)) return;
  MirrorBitmap(bitmap.bytes, r[4], r[5]);
  BlitToView(bitmap.bytes, bitmap.size, r);
}

void DrawViewGraphic(uint16_t graphic, const uint8_t* r) {
  if (r[4] == 0) return;
  const int32_t size = BasicGraphicBytes(graphic);
  BlitToView(GetBasicGraphic(graphic, 0, 0), size, r);
}

void DrawViewGraphicMirrored(uint16_t graphic, const uint8_t* r) {
  if (r[4] == 0) return;
  const int32_t size = BasicGraphicBytes(graphic);
  const uint8_t* g = GetBasicGraphic(graphic, 0, 0);
  const int32_t bytes = r[4] * r[5];
  if (!g || bytes > size) return;
  // The mirrored copy is made in the scratch buffer so that the loaded graphic keeps its direction
  // for other users. Whatever the scratch buffer held before is lost.
  GrowScratchBuffer(bytes);
  CopyMirrored(g, scratchBuffer, r[4], r[5]);
  BlitToView(scratchBuffer, bytes, r);
}

void DrawMarkedFrontWall() {
  const ViewBuffers& v = viewBuffers;
  if (!v.wallSetBitmaps[0]) return;
  GrowScratchBuffer(kWallElementBytes[0]);
  // The mark is drawn on a copy, so the wall set's own picture stays unmarked for later views.
  std::memcpy(scratchBuffer, v.wallSetBitmaps[0], kWallElementBytes[0]);
  const uint8_t* mark = GetBasicGraphic(41, 0, 0);
  const uint8_t* place = Block558() + 4704;
  // The mark's source column is the left edge of rectangle 73 less a byte of the table; a negative
  // result leaves the mark out, and the plain wall is still drawn.
  const int32_t sx = GetStandardRectangle(73)[0] - Block558()[4712];
  // The mark lands in the 16-byte rows of the wall picture (123 rows).
  if (mark && sx >= 0 && place[1] >= place[0] && place[3] >= place[2] && place[1] < 32 && place[3] < 123 &&
      (sx + place[1] - place[0] + 16) / 16 * 8 <= 48 && place[3] - place[2] < BasicGraphicBytes(41) / 48) {
    // The checks above keep the target within 32 columns (16-byte rows) and 123 rows, and the
    // source within the 48-byte rows of graphic 41.
    const int16_t saved = d.byteRects;
    d.byteRects = 1;
    BlitBitmap(mark, scratchBuffer, ReadScreenRect(place), static_cast<int16_t>(sx), 0, 48, 16, 9);
    d.byteRects = saved;
  }
  BlitToView(scratchBuffer, kWallElementBytes[0], GetStandardRectangle(74));
}

// ---- floor, ceiling and the sets ---------------------------------------------------

void DrawFloorAndCeiling() {
  const ViewBuffers& v = viewBuffers;
  if (!d.viewportBuffer) return;
  if (v.ceilingBuffer) std::memcpy(d.viewportBuffer, v.ceilingBuffer, kCeilingBytes);
  // Fills the gap between the pictures: the ceiling covers rows 0 to 28, rows 29 to 65 become
  // colour 0, and the floor starts at row 66.
  std::memset(d.viewportBuffer + kCeilingBytes, 0, kViewportStride * (kFloorFirstRow - kCeilingRows));
  if (v.floorBuffer) std::memcpy(d.viewportBuffer + kViewportStride * kFloorFirstRow, v.floorBuffer, kFloorBytes);
  d.screenChanged = 0;
}

void LoadFloorSet(int32_t n) {
  if (n == d.currentFloorSet) return;
  d.currentFloorSet = static_cast<int16_t>(n);
  LoadGraphic(static_cast<uint16_t>(75 + 2 * n), viewBuffers.floorBuffer, 0, 0, kFloorBytes);
  LoadGraphic(static_cast<uint16_t>(76 + 2 * n), viewBuffers.ceilingBuffer, 0, 0, kCeilingBytes);
}

void LoadWallSet(int32_t n) {
  // The same set is read again only while d.reloading is on; otherwise the pictures in the buffers
  // are kept.
  if (n == d.currentWallSet && !d.reloading) return;
  d.currentWallSet = static_cast<int16_t>(n);
  ViewBuffers& v = viewBuffers;
  // Each picture is read at most into its own buffer.
  for (int k = 0; k < 13; ++k)
    if (v.wallSetBitmaps[k])
      LoadGraphic(static_cast<uint16_t>(77 + 13 * n + k), v.wallSetBitmaps[k], 0, 0, kWallElementBytes[k]);
  // The mirrored copies come after the loads because they are made from the new pictures. Each is
  // skipped when its rectangle record describes more bytes than the picture has.
  const uint8_t* r87 = GetStandardRectangle(87);
  const uint8_t* r4 = GetStandardRectangle(4);
  if (r87[4] * r87[5] <= kWallElementBytes[1])
    CopyMirrored(v.wallSetBitmaps[1], v.mirroredWallBitmap1, r87[4], r87[5]);
  if (r4[4] * r4[5] <= kWallElementBytes[12])
    CopyMirrored(v.wallSetBitmaps[12], v.mirroredWallBitmap12, r4[4], r4[5]);
}

void SetLightPaletteColour(int32_t colour, int32_t entry) {
  // 13 entries of 14 bytes lie before the creature tables.
  if (colour < 0 || colour > 15 || entry < 0 || entry > 12) return;
  // An entry is six big-endian colour words, one for each light palette, followed by two single
  // bytes. The bytes go to two 16-byte tables at 618 and 634, which end just where the entries
  // begin at 650.
  const uint8_t* e = Block558() + 650 + 14 * entry;
  for (int p = 0; p < 6; ++p) d.tablesItem562.lightPalettes[p][colour] = LoadBE16(e + 2 * p);
  Block558()[618 + colour] = e[12];
  Block558()[634 + colour] = e[13];
}

// ---- the view -------------------------------------------------------------------

void RunCustomProgram(const uint16_t* set, int32_t words, ViewCell* cells, int32_t i, int32_t facing) {
  // The start table (168 words from word t) and the start must lie in the set.
  if (!set || words < 1 || i < 0 || i >= kViewCellCount) return;
  const int32_t kind = cells[i].kind;
  if (kind < 0 || kind >= kViewCellKinds) return;
  // Word 0 locates the start table, which has eight words a cell, one for each kind. With t = 1,
  // cell 2 of kind 3 takes its start from word 1 + 16 + 3 = 20.
  const int32_t t = set[0];
  if (t + kViewCellCount * kViewCellKinds > words) return;
  const int32_t start = set[t + 8 * i + kind];
  if (start >= words) return;
  RunDisplayProgram(set, words, start, cells, i, facing);
}

void DrawViewport(int16_t facing, Square at) {
  ViewState& s = viewState;
  ViewCell cells[kViewCellCount];
  // 1. The view draws with its own random sequence.
  const uint32_t gameRandom = d.RandomNumber;
  // The draw count is saved along with the random state. Both are put back near the end, so a
  // return added in between would leave the game running on the display's sequence.
  const int32_t gameDraws = randomDrawCount;
  d.RandomNumber = s.displayRandomSeed;
  // 2. Views of ticks that are not shown are drawn all the same.
  const bool skipped = vblMultiplier != 1 && vblMultiplier != 99 && d.gameTime % 16 != 0;
  // 3, 4.
  if (d.screenChanged) DrawFloorAndCeiling();
  d.byteRects = 1;
  std::memset(d.viewObjectRects, 0, sizeof d.viewObjectRects);
  std::memset(&d.frontDecorationRect, 0, sizeof d.frontDecorationRect);
  // A left edge of 255 with a right edge of 0 is an empty range, so an entry that no program fills
  // in covers no column.
  for (ByteRect& r : d.viewObjectRects) r.x1 = 255;
  d.frontDecorationRect.x1 = 255;
  GrowScratchBuffer(8880);
  // 5. Mirroring by the square's parity.
  const int32_t m = (facing + at.x + at.y) & 1;
  // The parity changes with each single step and each quarter turn: at (3, 4) facing 0 the sum 7
  // is odd, at (4, 4) it is 8 and even.
  s.viewMirrored = static_cast<int16_t>(m);
  ViewBuffers& v = viewBuffers;
  const bool swapped = m == 1 && v.mirroredWallSet[0];
  if (d.viewportBuffer && !skipped) {
    // One half of the backdrop is turned in each view: the floor for odd parity, the ceiling for
    // even. A skipped view leaves both alone but still runs its programs, which keeps the
    // display's random sequence going.
    if (m) MirrorBitmap(d.viewportBuffer + kViewportStride * kFloorFirstRow, kViewportStride, kFloorRows);
    else MirrorBitmap(d.viewportBuffer, kViewportStride, kCeilingRows);
  }
  if (swapped)
    for (int i = 0; i < 5; ++i) {
      // Only the pointers for pictures 7 to 11 are exchanged. The normal ones are kept in
      // viewState and must return after the programs, or the next LoadWallSet would load into the
      // mirrored set's buffers.
      s.normalWallSet[i] = v.wallSetBitmaps[7 + i];
      v.wallSetBitmaps[7 + i] = v.mirroredWallSet[i];
    }
  // 6.
  s.frontDecorationActive = s.frontDecorationIsFountain = s.frontDecorationIsAlcove = 0;
  d.facingAlcove = d.facingFountain = d.facingRebirthAltar = 0;
  // 7. The summaries.
  for (int i = 0; i < kViewCellCount; ++i) {
    ViewCell& c = cells[i];
    int32_t x = at.x, y = at.y;
    StepPosition(facing, kViewCellPlaces[i].depth, kViewCellPlaces[i].lateral, &x, &y);
    c.x = x;
    c.y = y;
    // The square's own skin comes first and the level's default applies when it is 0, which
    // includes squares off the map. If both are 0 the built-in program draws the cell.
    int32_t skin = scripts.GetCellSkin(d.currentLevel, x, y);
    if (skin == 0) skin = scripts.GetLevelSkin(d.currentLevel);
    c.skin = skin & 0xFF;
    SummarizeViewCell(c, facing);
    c.cellNumber = i;
    if (i == 17) d.frontCellKind = static_cast<int16_t>(c.squareCode);
  }
  // 8. One program a cell, farthest first.
  for (int i = 0; i < kViewCellCount; ++i) {
    const ViewCell& c = cells[i];
    if (c.kind < 0 || c.kind >= kViewCellKinds) continue;  // room type 7 draws nothing
    if (c.skin == 0) {
      // The programs start only after every cell has been summarised, because each one is handed
      // the whole array and not just its own cell.
      RunDisplayProgram(kBuiltinProgramWords, kBuiltinProgramWordCount, kBuiltinDisplayPrograms[i][c.kind], cells,
                        i, facing);
      continue;
    }
    int32_t words = 0;
    // The word count starts at 0, so if no set is supplied RunCustomProgram returns without
    // drawing.
    const uint16_t* set = viewDrawing.GetCustomProgramSet(c.skin, &words);
    RunCustomProgram(set, words, cells, i, facing);
  }
  // 9.
  if (swapped)
    for (int i = 0; i < 5; ++i) v.wallSetBitmaps[7 + i] = s.normalWallSet[i];
  std::memcpy(s.lastCells, cells, sizeof cells);
  // 12 before 10: the game's random state is back before the view is shown,
  // so whatever the blank task records is the game's.
  s.displayRandomSeed = d.RandomNumber;
  d.RandomNumber = gameRandom;
  randomDrawCount = gameDraws;
  // 10, 11.
  if (!skipped) view.PresentViewport(d.partyLevel != 255 ? 1 : 0);
  // The buffer now holds the finished view with half its backdrop turned. Plain pictures are put
  // back because the next call mirrors in place and would otherwise work on this view's remains.
  if (d.partyLevel != 255) DrawFloorAndCeiling();
}

// ---- the inventory's panel ---------------------------------------------------------

void ClearViewportOnScreen() {
  uint8_t* screen = d.screen ? d.screen : GetLogicalScreen();
  if (!screen) return;
  const uint8_t* rect = reinterpret_cast<const uint8_t*>(&d.tablesItem562) + 1206;
  const int16_t saved = d.byteRects;
  d.byteRects = 0;
  const ScreenRect r = ReadScreenRect(rect);
  // The rectangle must lie on the 320 by 200 screen; its rows are 320 / 16 * 8 = 160 bytes.
  if (!r.Empty() && r.x1 >= 0 && r.x2 < 320 && r.y1 >= 0 && r.y2 < 200) FillRectangle(screen, r, 0, 160);
  d.byteRects = saved;
}

void DrawStatBar(int32_t value, int32_t y, int32_t colour) {
  const int16_t v = static_cast<int16_t>(value);
  if (v < 0) colour = 11;
  // Order matters: -600 passes both tests and must end with colour 8, while -100 keeps colour 11.
  if (v < -512) colour = 8;
  // The value is shifted by 1024 and held to 0 to 3071, so the width runs from 0 to 95. A value of
  // 1000 gives 2024 / 32 = 63, a bar from column 113 to 176.
  int32_t w = v + 1024;
  if (w > 3071) w = 3071;
  if (w < 0) w = 0;  // far below zero the bar is empty, never reversed
  const int32_t width = w / 32;
  auto bar = [&](int32_t x, int32_t top, int32_t c) {
    if (!d.viewportBuffer || top < 0 || top + 6 >= kViewportHeight || x + width >= kViewportWidth) return;
    const int16_t saved = d.byteRects;
    d.byteRects = 0;
    const int16_t r[4] = {static_cast<int16_t>(x), static_cast<int16_t>(x + width), static_cast<int16_t>(top),
                          static_cast<int16_t>(top + 6)};
    FillRectangle(d.viewportBuffer, ScreenRect{r[0], r[1], r[2], r[3]}, static_cast<uint16_t>(c), kViewportStride);
    d.byteRects = saved;
  };
  // The colour 0 bar, two pixels right and down, goes first so that the coloured bar covers all
  // but its edge as a shadow.
  bar(115, y + 2, 0);
  bar(113, y, colour);
}

void DrawIconInViewport(int32_t icon, int32_t x, int32_t y) {
  // The whole 16 by 16 icon must fit; this also keeps the coordinates within the byte rectangle
  // built below.
  if (!d.viewportBuffer || x < 0 || y < 0 || x + 15 >= kViewportWidth || y + 15 >= kViewportHeight) return;
  uint8_t* block = AllocatePoolMemory(kIconBytes, POOL_TEMPORARY);
  if (!block) return;
  champions.ExtractObjectIcon(static_cast<int16_t>(icon), block);
  const uint8_t rect[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x + 15), static_cast<uint8_t>(y),
                           static_cast<uint8_t>(y + 15)};
  const int16_t saved = d.byteRects;
  d.byteRects = 1;
  BlitBitmap(block, d.viewportBuffer, ReadScreenRect(rect), 0, 0, 8, kViewportStride, -1);
  d.byteRects = saved;
  // The release gives the same byte count as the allocation and is reached on every path that
  // obtained a block.
  ReleasePoolMemory(kIconBytes);
}

void DisplayFoodWater() {
  // The champion number counts from 1, so 0 becomes -1 and nothing is drawn.
  const int32_t champion = d.inventoryChampion - 1;
  if (champion < 0 || champion > 3 || !d.viewportBuffer) return;
  if (timerTrace && TraceStream())
    std::fprintf(TraceStream(), "%06x DisplayFoodWater calling Repack Chest\n", static_cast<unsigned>(d.gameTime));
  champions.RepackChest();
  const uint8_t* t562 = reinterpret_cast<const uint8_t*>(&d.tablesItem562);
  // Draws a graphic at the word rectangle found at byte offset `at`. The rectangle must fit the
  // view, the row length and the graphic's size; a stride of 72 allows 144 pixels.
  auto panel = [&](uint16_t graphic, int32_t at, int16_t stride, int16_t transparent) {
    const uint8_t* g = GetBasicGraphic(graphic, 0, 0);
    const int16_t saved = d.byteRects;
    d.byteRects = 0;
    const ScreenRect r = ReadScreenRect(t562 + at);
    const int32_t size = BasicGraphicBytes(graphic);
    if (g && !r.Empty() && r.x1 >= 0 && r.y1 >= 0 && r.x2 < kViewportWidth && r.y2 < kViewportHeight &&
        (r.x2 - r.x1 + 16) / 16 * 8 <= stride && r.Height() * stride <= size)
      BlitBitmap(g, d.viewportBuffer, r, 0, 0, stride, kViewportStride, transparent);
    d.byteRects = saved;
  };
  panel(20, 904, 72, 8);
  panel(30, 880, 24, 12);
  panel(31, 872, 24, 12);
  const Character& c = d.characters[champion];
  if (c.poisonCount != 0) panel(32, 864, 48, 12);
  // The bars come after the panels because they share the buffer and would be painted over.
  DrawStatBar(c.food, 69, 5);
  DrawStatBar(c.water, 92, 14);
}

// The eye of the inventory: routine 67. A play file's eye press acts as the
// left button.
void PressEye(const RoutineFrame&, const EngineEvent&) {
  ViewState& s = viewState;
  // Second entry, after the wait: shows the open eye with the statistics or the held object.
  // PressingEye and ignoreMouseMoves stay set here, so the press is still in progress when this
  // returns.
  if (s.pressEyeState == 1) {
    DrawIconInViewport(203, inventory_layout::kEye.x1, inventory_layout::kEye.y1);  // the open eye
    if (d.EmptyHanded) {
      champions.ShowChampionStatistics();
    } else {
      ClearViewportOnScreen();
      champions.DescribeObject(d.objectInHand);
    }
    view.PresentViewport(0);
    s.pressEyeState = 0;
    ReturnFromRoutine();
    return;
  }
  if (d.PressingEye) {
    ReturnFromRoutine();
    return;
  }
  d.ignoreMouseMoves = 1;
  d.PressingEye = 1;
  // First entry: goes on only if the button is still down or a play file asked for the press, a
  // request that is used up at once.
  if (s.playbackEyePress || (d.MouseSwitches & 2)) {
    s.playbackEyePress = false;
    simulation.FlushCommandQueue();
    view.HideMousePointer(47);
    s.pressEyeState = 1;
    // The state is set before the wait is called, and this path does not call ReturnFromRoutine,
    // so the routine is entered again in state 1 when the wait ends.
    CallRoutine1(RID_WaitVBLs, 8);
    return;
  }
  // The button was already up, so the marks set above are undone and the next press can start
  // afresh.
  d.ignoreMouseMoves = 0;
  d.PressingEye = 0;
  d.eyeReleasePending = 0;
  ReturnFromRoutine();
}
