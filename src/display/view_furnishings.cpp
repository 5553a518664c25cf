/*
 * Draws what is fixed to the squares of the view: wall and floor decorations, wall texts,
 * portraits, doors with ornaments and buttons, pits in the ceiling and teleporter fields. For
 * decorations, ornaments and buttons a descriptor in the item-558 block picks a set of 6-byte
 * place records; near positions show the full picture, farther ones a smaller picture or a scaled
 * copy. Mirrored pictures and doors are built in the shared scratch buffer, so each must reach the
 * view before the next is begun. At wall position 12 DrawWallDecoration also records what the
 * party faces.
 */
#include "display/view_furnishings.h"

#include <algorithm>
#include <functional>
#include <cstring>

#include "common/game_record.h"
#include "display/display_program.h"
#include "display/custom_graphics.h"
#include "display/draw.h"
#include "display/dungeon_text.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/level_graphics.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/portraits.h"
#include "display/view_cells.h"
#include "display/view_drawing_service.h"
#include "display/view_pictures.h"
#include "display/view_things.h"
#include "display/viewport.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"

using namespace view_pictures;

namespace {

// Offsets in the item-558 block.
constexpr int32_t kWallDescriptors = 2410, kFloorDescriptors = 2248, kOrnamentDescriptors = 2176;
constexpr int32_t kButtonDescriptors = 2152, kButtonOfDoor = 3122, kFloorPictureOfPosition = 3212;
constexpr int32_t kWallExpandedOfPosition = 3222, kWallTextRows = 3050, kWallTextRect = 3054;
constexpr int32_t kPortraitRect = 4700, kCeilingPitRects = 4292;
constexpr int32_t kFarMap = 3106, kMiddleMap = 3090, kOrnamentFarMap = 3074, kOrnamentMiddleMap = 3058;
// Descriptors each table has room for.
constexpr int32_t kWallDescriptorCount = 8, kFloorDescriptorCount = 3, kOrnamentDescriptorCount = 4;
constexpr int32_t kButtonDescriptorCount = 1;
constexpr int32_t kWallFont = 120, kPortraitSheet = 26;
constexpr int32_t kGlyph = 8, kWallTextLines = 4, kWallTextLineLength = 18;

// A record starts with four rectangle bytes, x1 and x2 first, then holds the picture's bytes a row
// and its rows. With four bit planes a byte is worth two pixels, which is why callers pass byte 4
// times 2 as the width: 16 bytes are 32 pixels. Descriptor sizes 78, 54, 24 and 18 stand for 13,
// 9, 4 and 3 records.
const uint8_t* Record(int32_t table, int32_t descriptor, int32_t descriptorBytes, int32_t i) {
  return Table558() + table + descriptorBytes * descriptor + 6 * i;
}
// One less than the width in pixels: x1 10 and x2 41 give 31 for 32 pixels, so callers that size a
// picture add 1.
int32_t RecordWidth(const uint8_t* r) { return r[1] - r[0]; }

// The listed decoration a slot holds: 0 alcove, 1 fountain, 2 altar, -1 none.
int32_t ListedKind(int32_t slot) {
  if (!IsListedDecoration(slot)) return -1;
  // Wall graphics come in pairs, side then front, counted from 121: graphic 125 gives pair 2,
  // which is looked up in the three kind bytes.
  const int32_t id = (Table558Word(kWallDecorationEntries + 4 * slot) - 121) / 2;
  for (int k = 0; k < 3; ++k)
    if (Table558()[3208 + k] == id) return k;
  return -1;
}

void DrawWallText(RN text, bool restoreWall) {
  const uint8_t* t = Table558();
  if (restoreWall && viewBuffers.wallSetBitmaps[9]) {
    const uint8_t* nine = GetStandardRectangle(9);
    Picture wall{viewBuffers.wallSetBitmaps[9], kWallElementBytes[9], nine[4] * 2, kWallElementBytes[9] / std::max(1, int(nine[4])),
                 nine[4]};
    BlitToViewport(wall, PlaceRect(t + kWallTextRect), 94, 28, -1);
  }
  const TextRecord* record = GetTextRecord(text);
  if (!record) return;
  char buffer[1000] = {};
  DecodeText(buffer, record, TEXT_RAW, 990);
  const Picture font = BasicPicture(kWallFont, 288, 8);
  const int32_t glyphs = font.width / kGlyph;
  int32_t line = 0;
  const uint8_t* c = reinterpret_cast<const uint8_t*>(buffer);
  const uint8_t* end = c + std::strlen(buffer);
  while (c < end && line < kWallTextLines) {
    const uint8_t* start = c;
    while (c < end && *c < kRawSeparator) ++c;
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(c - start), kWallTextLineLength);
    const int32_t y2 = t[kWallTextRows + line];
    // Centres the line on x 112: five glyphs start at 92 and end at 131.
    const int32_t x1 = 112 - 4 * n;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t code = start[i];
      if (code >= glyphs) continue;  // outside the sheet: blank
      const int16_t x = static_cast<int16_t>(x1 + kGlyph * i);
      BlitToViewport(font, ScreenRect{x, static_cast<int16_t>(x + 7), static_cast<int16_t>(y2 - 7), static_cast<int16_t>(y2)},
                     kGlyph * code, 0, 10);
    }
    // An end code stops the text; any other separator moves on one line, so an empty line still
    // uses up a row.
    if (c < end && *c == kRawEnd) break;
    ++c;
    ++line;
  }
}

void DrawPortrait(int32_t n) {
  const ScreenRect r = PlaceRect(Table558() + kPortraitRect);
  // The sheet holds 8 portraits a row in 3 rows: number 13 is column 5 of row 1, read from x 160,
  // y 29.
  if (n < 24) {
    const Picture sheet = BasicPicture(kPortraitSheet, 256, 87);
    BlitToViewport(sheet, r, 32 * (n % 8), 29 * (n / 8), 1);
    return;
  }
  const uint8_t* custom = GetPortraitBitmap(n);  // never fails: a portrait it cannot have is "Error"
  if (custom) BlitToViewport(Picture{custom, 464, 32, 29, 16}, r, 0, 0, 1);
}

}  // namespace

// Pictures returned by CachedCustomCopy point into this buffer and are dead after this call.
// Resetting the whole state also clears the key, so the next request makes a new copy.
void ReleaseCustomGraphicCache() {
  FreeMemory(customGraphicCache.buffer);
  customGraphicCache = CustomGraphicCache();
}

namespace {

bool IsSidePosition(int32_t p) { return p == 0 || p == 1 || p == 5 || p == 6 || p == 10 || p == 11; }
// Positions 0-4 are far, 5-9 middle and 10-12 near, the first two of each group being side faces.
// Side faces take their size from record 10 or, when mirrored, 11; front faces use record 12.
int32_t SizeRecordOf(int32_t p) { return p == 1 || p == 6 || p == 11 ? 11 : IsSidePosition(p) ? 10 : 12; }

// The scaled copy of custom wall decoration `id` for position p, kept in
// customGraphicCache under (id, p); the buffer is sized for the picture
// scaled into it.
Picture CachedCustomCopy(int32_t id, int32_t p, const Picture& full, int32_t width, int32_t height,
                         const uint8_t* map) {
  // Id 5 at position 7 gives 0x70005. There is one cache entry, so another id or position replaces
  // it.
  const int32_t key = (id & 0xFFFF) | p << 16;
  const int32_t need = RowBytes(width) * height;
  CustomGraphicCache& c = customGraphicCache;
  if (c.key != key || !c.buffer || c.bytes < need) {
    if (!full.Valid() || width <= 0 || height <= 0 || width > full.width || height > full.height ||
        full.stride != RowBytes(full.width) || !ValidColourMap(map))
      return Picture{};
    ReleaseCustomGraphicCache();
    c.buffer = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(need)));
    if (!c.buffer) return Picture{};
    c.bytes = need;
    if (!ScaleBitmap(full.bytes, c.buffer, static_cast<int16_t>(full.width), static_cast<int16_t>(full.height),
                     static_cast<int16_t>(width), static_cast<int16_t>(height), map)) {
      ReleaseCustomGraphicCache();
      return Picture{};
    }
    // Set last, so a failed scaling is never taken for a finished copy.
    c.key = key;
  }
  return Picture{c.buffer, c.bytes, width, height, RowBytes(width)};
}

// Draws decoration picture `full` (or its scaled copy) at place record p of
// a descriptor of 13 records.
void DrawDecorationPicture(const uint8_t* records, int32_t p, const Picture& full,
                           const std::function<Picture(int32_t, int32_t, const uint8_t*)>& scaled) {
  const uint8_t* place = records + 6 * p;
  const bool mirrored = p == 1 || p == 6 || p == 11;
  Picture shown;
  int32_t sourceX = 0;
  if (p <= 9) {
    // Positions 7 and 9 show only part of the picture, which is scaled to the whole width of
    // record 8 so that it is not squeezed.
    const int32_t w = RecordWidth(records + 6 * (p == 7 || p == 9 ? 8 : p));
    shown = scaled(w + 1, place[5], Table558() + (p < 5 ? kFarMap : kMiddleMap));
    if (mirrored) {
      shown = MirroredInScratch(shown);
      sourceX = MirrorOffset(shown);
    } else if (p == 7) {
      // Position 7 shows the right-hand part: widths of 60 in record 8 and 40 in record 7 skip 20
      // pixels. Position 9 starts at 0.
      sourceX = w - RecordWidth(records + 6 * 7);
    }
  } else {
    shown = mirrored ? MirroredInScratch(full) : full;
    if (mirrored) sourceX = MirrorOffset(shown);
  }
  if (graphicTrace) {
    WriteTrace("Drawing decoration\n");
    WriteTraceF("A3 -> %x,%x,%x,%x srcOffsetX=%x srcByteWidth=%x\n", place[0], place[1], place[2], place[3],
                static_cast<unsigned>(sourceX), place[4]);
  }
  BlitToViewport(shown, PlaceRect(place), sourceX, 0, 10);
}

// A custom wall decoration: the 13 records, then from byte 80 the picture of
// record 11's size and after it the one of record 12's. A section too short
// for its pictures is not drawn.
void DrawCustomWallDecoration(int32_t id, int32_t p) {
  int32_t size = 0;
  uint8_t* section = ReadCustomGraphic(6, id, 92, &size, 1);
  if (!section) return;
  const uint8_t* r11 = section + 66;
  const uint8_t* r12 = section + 72;
  const int32_t firstBytes = r11[4] * r11[5], secondBytes = r12[4] * r12[5];
  // The sizes come from the section's own records, so they are checked against its real length
  // before a picture is read.
  if (80 + firstBytes + secondBytes <= size) {
    const uint8_t* sizeRecord = section + 6 * SizeRecordOf(p);
    const bool first = p % 5 <= 1;
    const Picture full{section + 80 + (first ? 0 : firstBytes), first ? firstBytes : secondBytes,
                       RecordWidth(sizeRecord) + 1, sizeRecord[5], sizeRecord[4]};
    DrawDecorationPicture(section, p, full.Valid() ? full : Picture{},
                          [&](int32_t w, int32_t h, const uint8_t* map) {
                            return CachedCustomCopy(id, p, full, w, h, map);
                          });
    if (p == 12) std::memcpy(&d.frontDecorationRect, section + 72, 4);
  }
  FreeMemory(section);
}

}  // namespace

// a is a slot number plus 1, 0 for none, or a custom id with bit 16 set. With 5 decorations in the
// level, 1-5 are slots 0-4 and 6 is the wall text, which is drawn only at position 12. A portrait
// can come alone with a = 0.
int32_t DrawWallDecoration(int32_t a, int32_t p, RN text, int32_t portrait, int32_t flag) {
  if (p < 0 || p > 12) return 0;
  const bool custom = (a & 0x10000) != 0;
  const int32_t h = custom ? -1 : a - 1;
  const bool wallText = !custom && h == d.levelDecorationCount;
  if (wallText && text == RNeof) return 0;
  if (a == 0 && portrait == 0) return 0;
  if (a == 0 && graphicTrace) WriteTrace("Drawing portrait without graphic\n");
  int32_t result = 0;
  if (wallText) {
    if (p == 12) DrawWallText(text, flag == 1);
    return 0;
  }
  if (custom) {
    DrawCustomWallDecoration(a & 0xFFFF, p);
  } else if (h >= 0 && h < 16 && h < d.levelDecorationCount) {
    const uint16_t graphic = Table558Word(kWallDecorationEntries + 4 * h);
    const int32_t descriptor = Table558Word(kWallDecorationEntries + 4 * h + 2);
    if (descriptor < kWallDescriptorCount) {
      result = IsListedDecoration(h) ? 1 : 0;
      const uint8_t* records = Record(kWallDescriptors, descriptor, 78, 0);
      const uint8_t* size = records + 6 * SizeRecordOf(p);
      const Picture full =
          BasicPicture(static_cast<uint16_t>(IsSidePosition(p) ? graphic : graphic + 1), size[4] * 2, size[5]);
      const int32_t n = p <= 9 ? 4 * (h + 1) + Table558()[kWallExpandedOfPosition + p] : 0;
      // Position 12 is the wall right in front of the party, so only it updates the
      // front-decoration state, which outlasts the drawing.
      if (p == 12) {
        std::memcpy(&d.frontDecorationRect, records + 72, 4);
        const int32_t kind = ListedKind(h);
        viewState.frontDecorationActive = static_cast<int16_t>(result);
        viewState.frontDecorationIsFountain = h == levelGraphics.fountainDecorationSlot ? 1 : 0;
        viewState.frontDecorationIsAlcove = h == levelGraphics.alcoveDecorationSlot ? 1 : 0;
        d.facingAlcove = viewState.frontDecorationIsAlcove;
        d.facingFountain = viewState.frontDecorationIsFountain;
        d.facingRebirthAltar = kind == 2 ? 1 : 0;
      }
      DrawDecorationPicture(records, p, full, [&](int32_t w, int32_t rows, const uint8_t* map) {
        return ScaledCopy(n, full, w, rows, map, false);
      });
    }
  }
  // Comes after the decoration, so that the portrait lies on top of it.
  if (p == 12 && portrait != 0) DrawPortrait(portrait - 1);
  return result;
}

namespace {

// A custom floor decoration: nine records, the mirror mask (16 bits, little
// endian) at byte 54, the full-size picture (record 7's size) from byte 56.
// Scaled copies are made anew each time; a section too short for its
// picture is not drawn. False when the section is missing.
bool DrawCustomFloorDecoration(int32_t id, int32_t p) {
  int32_t size = 0;
  uint8_t* section = ReadCustomGraphic(7, id, 92, &size, 1);
  if (!section) return false;
  const uint8_t* r7 = section + 42;
  const Picture full{section + 56, size - 56, RecordWidth(r7) + 1, r7[5], r7[4]};
  const uint8_t* place = section + 6 * p;
  if (full.Valid() && 56 + full.stride * full.height <= size && full.stride == RowBytes(full.width)) {
    Picture shown = full;
    int32_t sourceX = 0;
    uint8_t* made = nullptr;
    int32_t madeBytes = 0;
    if (p < 6) {
      // Far positions scale to their own records. The three middle ones share the size of record
      // 4, and position 3 then skips its left part.
      const uint8_t* to = p < 3 ? place : section + 24;
      const int32_t w = RecordWidth(to) + 1, h = to[5];
      const uint8_t* map = Table558() + (p < 3 ? kFarMap : kMiddleMap);
      madeBytes = RowBytes(w) * h;
      if (w <= full.width && h <= full.height && h > 0 && ValidColourMap(map)) made = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(madeBytes)));
      if (made && ScaleBitmap(full.bytes, made, static_cast<int16_t>(full.width), static_cast<int16_t>(full.height),
                              static_cast<int16_t>(w), static_cast<int16_t>(h), map))
        shown = Picture{made, madeBytes, w, h, RowBytes(w)};
      else
        shown = Picture{};
      if (p == 3) sourceX = RecordWidth(section + 24) - RecordWidth(section + 18);
    } else if (p == 6) {
      sourceX = RecordWidth(r7) - RecordWidth(section + 36);
    }
    const uint16_t mask = static_cast<uint16_t>(section[54] | section[55] << 8);
    // Bits 0-8 belong to the positions and bits 9-12 to the facings; the picture is mirrored when
    // exactly one of the two is set. Facing 1 and position 4 compare bits 10 and 4.
    const bool mirrored = ((mask >> ((d.partyFacing & 3) + 9)) & 1) != ((mask >> p) & 1);
    if (mirrored) {
      shown = MirroredInScratch(shown);
      sourceX += MirrorOffset(shown);
    }
    BlitToViewport(shown, PlaceRect(place), std::max(0, sourceX), 0, 10);
    // shown may point into made, so the copy is freed only after the blit.
    FreeMemory(made);
  }
  FreeMemory(section);
  return true;
}

}  // namespace

// The low 14 bits are a slot plus 1, or a custom id when 0x4000 is set; 0x8000 adds the footprints
// of slot 15. So 0x8003 draws slot 2 and then the footprints over it.
void DrawFloorDecoration(int32_t decoration, int32_t p) {
  if (p < 0 || p > 8) return;
  auto draw = [p](int32_t slot) {
    if (slot < 0 || slot > 15) return;
    const int32_t graphic = Table558Word(kFloorDecorationEntries + 4 * slot);
    const int32_t descriptor = Table558Word(kFloorDecorationEntries + 4 * slot + 2);
    if (descriptor >= kFloorDescriptorCount) return;
    const uint8_t* place = Record(kFloorDescriptors, descriptor, 54, p);
    const Picture picture =
        BasicPicture(static_cast<uint16_t>(graphic + Table558()[kFloorPictureOfPosition + p]), place[4] * 2, place[5]);
    bool mirrored = p == 2 || p == 5 || p == 8;
    if (slot == 15 && (p == 1 || p == 4 || p == 7) && viewState.viewMirrored) mirrored = true;
    const Picture shown = mirrored ? MirroredInScratch(picture) : picture;
    BlitToViewport(shown, PlaceRect(place), mirrored ? MirrorOffset(shown) : 0, 0, 10);
  };
  if (decoration & 0x4000) {
    // A missing custom section leaves only the footprints.
    DrawCustomFloorDecoration(decoration & 0x3FFF, p);
  } else if (const int32_t slot = decoration & 0x3FFF) {
    draw(slot - 1);
  }
  if (decoration & 0x8000) draw(15);
}

// Draws onto the door picture in scratchBuffer, not into the view, so the door must have been
// copied there first. k is the ornament plus 1, and s is the size: 2 the full picture, 0 and 1
// scaled ones.
void DrawDoorOrnament(int32_t k, int32_t s) {
  if (k <= 0 || k > 17 || s < 0 || s > 2) return;
  // Entries above the level's ornaments hold another level's; the two fixed
  // ones (16 and 17) are always there.
  const int32_t count = d.currentLevelDescriptor ? d.currentLevelDescriptor[12] & 15 : 0;
  if (k <= 15 && k > count) return;
  const int32_t graphic = Table558Word(kDoorOrnamentEntries + 4 * (k - 1));
  const int32_t descriptor = Table558Word(kDoorOrnamentEntries + 4 * (k - 1) + 2);
  if (descriptor >= kOrnamentDescriptorCount) return;
  const uint8_t* full = Record(kOrnamentDescriptors, descriptor, 18, 2);
  const uint8_t* place = Record(kOrnamentDescriptors, descriptor, 18, s);
  Picture picture = BasicPicture(static_cast<uint16_t>(graphic), full[4] * 2, full[5]);
  // The copy numbers run from 2 * 1 + 66 = 68 to 2 * 17 + 67 = 101, just below the ones
  // DrawDoorButton uses.
  if (s < 2)
    picture = ScaledCopy(2 * k + 66 + s, picture, RecordWidth(place) + 1, place[5],
                         Table558() + (s == 0 ? kOrnamentFarMap : kOrnamentMiddleMap), false);
  const int32_t stride = kDoorStride[s];
  BlitChecked(picture, scratchBuffer, stride, scratchBufferSize / stride, PlaceRect(place), 0, 0, 9);
}

// State 0 draws nothing, 1-3 are stages of a moving door, 4 is the whole door and 5 the whole door
// with ornament 16 over it. The layers are put together in the scratch buffer and then copied to
// the view.
void DrawDoor(int32_t door, int32_t state, const uint16_t* pieces, int32_t bytes, int32_t distance,
              const uint8_t* place) {
  if (state > 5 || state < 0) state = 4;
  if (state == 0 || !pieces || !place || distance < 0 || distance > 2) return;
  const DoorRecord* record = GetDoorRecordByNumber(door);
  if (!record) return;
  const int32_t slot = record->DoorType();
  const uint16_t piece = pieces[slot];
  if (!IsGraphicInFile(piece)) return;
  // The door picture must hold what is copied of it.
  const uint8_t* picture = GetBasicGraphic(piece, 0, 0);
  if (!picture || BasicGraphicBytes(piece) < bytes) return;
  GrowScratchBuffer(bytes);
  if (scratchBufferSize < bytes) return;
  // Works on a copy, since the ornaments, mirroring and flipping below would otherwise change the
  // loaded picture for later draws.
  std::memmove(scratchBuffer, picture, static_cast<size_t>(bytes));
  // Drawn before the mirroring, so the ornament turns with the door.
  DrawDoorOrnament(record->Ornament(), distance);
  const int32_t type = slot ? d.levelDoorType1 : d.levelDoorType0;
  if ((type & 0x0400) && state != 5) {
    const int32_t bpr = place[4], rows = place[5];
    const bool fits = bpr * rows <= bytes;
    // Both numbers are taken even when the picture does not fit, so the random sequence advances
    // by the same amount either way.
    const int32_t mirror = RandomBool();
    const int32_t flip = RandomBool();
    if (fits && mirror) MirrorBitmap(scratchBuffer, bpr, rows);
    if (fits && flip) FlipBitmapVertically(scratchBuffer, bpr, rows);
  }
  if (place == GetStandardRectangle(82) && d.party.effect73Count != 0) DrawDoorOrnament(17, 2);
  if (state == 4) {
    DrawScratchToView(place);
  } else if (state == 5) {
    DrawDoorOrnament(16, distance);
    DrawScratchToView(place);
  } else if (record->OpensUpwards()) {
    // Place records are 8 bytes. Record 0 is the whole door, 1-3 the stages of one that rises, and
    // 4-6 with 7-9 the two halves of one that parts: state 2 uses record 2, or 5 and 8.
    DrawScratchToView(place + 8 * state);
  } else {
    DrawScratchToView(place + 8 * (state + 3));
    DrawScratchToView(place + 8 * (state + 6));
  }
}

void DrawDoorButton(int32_t k, int32_t p) {
  if (k <= 0 || p < 0 || p > 3) return;
  const int32_t descriptor = Table558()[kButtonOfDoor + k - 1];
  if (descriptor >= kButtonDescriptorCount) return;
  const uint8_t* full = Record(kButtonDescriptors, descriptor, 24, 3);
  const uint8_t* place = Record(kButtonDescriptors, descriptor, 24, p);
  Picture picture = BasicPicture(static_cast<uint16_t>(314 + k), full[4] * 2, full[5]);
  if (p == 3) {
    // The near button takes over the same rectangle that a wall decoration at position 12 sets.
    std::memcpy(&d.frontDecorationRect, place, 4);
  } else {
    // Button 1 uses copy 102 for the far positions and 103 for the middle one, clear of the
    // ornaments' 68-101.
    picture = ScaledCopy(p < 2 ? 2 * k + 100 : 2 * k + 101, picture, RecordWidth(place) + 1, place[5],
                         Table558() + (p == 2 ? kMiddleMap : kFarMap), false);
  }
  BlitToViewport(picture, PlaceRect(place), 0, 0, 10);
}

void DrawCeilingPit(int32_t v, int32_t x, int32_t y) {
  // The tables are indexed by view slot; slots 0-2 hold fillers that the test below keeps out.
  // Slot 5 is slot 4's graphic 63 mirrored, placed at record 6 instead of 8.
  static constexpr int16_t kGraphic[12] = {0, 0, 0, 64, 63, 63, 66, 65, 65, 68, 67, 67};
  static constexpr int8_t kRecord[12] = {0, 0, 0, 7, 8, 6, 4, 5, 3, 1, 2, 0};
  static constexpr bool kMirrored[12] = {false, false, false, false, false, true, false, false, true, false, false, true};
  if (v < 3 || v > 11) return;
  const int32_t level = LocateAdjacentLevel(d.currentLevel, -1, &x, &y);
  if (level < 0) return;
  const CellFlags f = GetCellFlagsOnLevel(level, x, y);
  if (RoomTypeOf(f) != 2 || !(f & 8)) return;
  const uint8_t* rect = Table558() + kCeilingPitRects + 8 * kRecord[v];
  if (kMirrored[v]) DrawViewGraphicMirrored(static_cast<uint16_t>(kGraphic[v]), rect);
  else DrawViewGraphic(static_cast<uint16_t>(kGraphic[v]), rect);
}

void DrawTeleporterField(const uint8_t* D, const uint8_t* P) {
  if (!D || !P || !d.viewportBuffer) return;
  const ScreenRect r = PlaceRect(P);
  if (r.Empty() || r.x1 < 0 || r.y1 < 0 || r.x2 >= kViewportWidth || r.y2 >= kViewportHeight) return;
  const int32_t groupsARow = (r.x2 - r.x1) / 16 + 1;
  const int32_t groups = groupsARow * (r.y2 - r.y1 + 1);
  // The offset D[6] must not push a row into one more group of 16 pixels: with x2 - x1 = 31 a row
  // has two groups, so an offset of 0 passes and 1 is refused.
  if ((D[6] + r.x2 - r.x1) / 16 >= groupsARow) return;
  const int32_t mode = D[2];
  const bool masked = mode == 0 || mode == 10;
  if (!masked && !(mode & 0x80)) return;  // no such mode
  const uint8_t* mask = nullptr;
  // 255 means no mask. Otherwise the low 7 bits choose the graphic and bit 7 asks for it mirrored:
  // 0x82 is graphic 71, mirrored.
  if (D[3] != 255) {
    const uint16_t graphic = static_cast<uint16_t>((D[3] & 127) + 69);
    if (!IsGraphicInFile(graphic)) return;
    const int32_t bytes = D[4] * D[5];
    const uint8_t* m = GetBasicGraphic(graphic, 0, 0);
    if (!m || bytes == 0 || BasicGraphicBytes(graphic) < bytes || groups * 8 > bytes) return;
    GrowScratchBuffer(bytes);
    if (scratchBufferSize < bytes) return;
    std::memmove(scratchBuffer, m, static_cast<size_t>(bytes));
    if (D[3] & 128) MirrorBitmap(scratchBuffer, D[4], D[5]);
    mask = scratchBuffer;
  }
  if (masked && !mask) return;
  const uint16_t patternGraphic = static_cast<uint16_t>(D[0] + 73);
  const uint8_t* pattern = IsGraphicInFile(patternGraphic) ? GetBasicGraphic(patternGraphic, 0, 0) : nullptr;
  const int32_t patternGroups = pattern ? BasicGraphicBytes(patternGraphic) / 8 : 0;
  // New random values at each draw make the field shimmer; they are taken before the checks below,
  // even if nothing is drawn.
  const int32_t length = D[1] + static_cast<int32_t>(SecondaryRandom(2));
  const int32_t start = static_cast<int32_t>(SecondaryRandom(32));
  if (!pattern || length > patternGroups || groups * 8 > GetExpandedGraphicSize(0)) return;
  // Expanded graphic 0 is the working space of the blit and is given back below; a return added in
  // between would leave it allocated.
  if (AllocateExpandedGraphic(0) < 0) return;
  BlitCyclicPattern(pattern, d.viewportBuffer, mask, GetExpandedGraphic(0), r, static_cast<int16_t>(length),
                    static_cast<int16_t>(start), kViewportStride, static_cast<int16_t>(mode), D[6], 0);
  ReleaseGraphic(0 | kRawGraphic);
}
