#include "builder/demo_tables.h"
#include "builder/joining_art.h"
#include "builder/view_design.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder/action_table.h"
#include "builder/bytes.h"
#include "builder/demo_layout.h"
#include "builder/demo_things.h"
#include "builder/entrance_art.h"
#include "builder/object_catalogue.h"
#include "common/inventory_layout.h"
#include "builder/spell_list.h"
#include "common/table_images.h"

// Offsets that the file format fixes are written out here on their own, not
// taken from common/table_images.h, so that a wrong constant on either side
// shows up when the engine reads this file. Offsets of our own layout (where
// the format leaves the place open) come from the header.

namespace builder {

namespace {

// Item 558, fixed by the format.
namespace f558 {
constexpr size_t kImpactPlacement = 0, kCloudPlacement = 84, kCentredClouds = 204;
constexpr size_t kCreaturePlacement = 264, kThingOffsets = 594, kCreatureMaps = 618;
constexpr size_t kLightColours = 650, kCreatureGraphics = 832, kObjectPlacement = 1156;
constexpr size_t kObjectShifts = 1456, kExplosionScales = 1488, kMissileScales = 1494;
constexpr size_t kObjectMaps = 1502, kExplosionRecolour = 1534, kExplosionSizes = 1550;
constexpr size_t kMissileGraphics = 1558, kObjectGraphics = 1642, kDoorButtons = 2152;
constexpr size_t kDoorOrnaments = 2176, kFloorDecorations = 2248, kWallDecorations = 2410;
constexpr size_t kWallTextRows = 3050, kWallTextRect = 3054, kDepthMaps = 3058;
constexpr size_t kButtonDescriptors = 3122, kOrnamentDescriptor = 3124;
constexpr size_t kFloorDescriptor = 3136, kWallDescriptor = 3146, kAlcoveId = 3206;
constexpr size_t kListedIds = 3208, kFloorPictureIndex = 3212, kWallExpandedOffset = 3222;
constexpr size_t kFields = 3236, kDoorPlaces = 3332, kRectsFrom = 4052, kCeilingPits = 4292;
constexpr size_t kMirrorRect3 = 4284, kMirrorRect4 = 4288, kFloorPitRects = 4364;
constexpr size_t kStairsRects = 4460, kRectsTo = 4700, kSpecialPlaces = 4700;
constexpr size_t kDoorOrnamentEntries = 4720, kFloorEntries = 4788, kWallEntries = 4852;
constexpr size_t kDoorPieceItems = 5184, kWallSetExtraItems = 5196;
}  // namespace f558

// Item 559, fixed by the format.
namespace f559 {
constexpr size_t kRawLongStrings = 4, kShortStrings = 260, kLongStrings = 324;
constexpr size_t kRun244 = 0x244, kMonsterTypes = 0x2A4, kWeapons = 0x692, kObjectInfo = 0x7A6;
constexpr size_t kDirectionDX = 0xBFE, kDirectionDY = 0xC06;
}  // namespace f559

// Item 560, fixed by the format.
namespace f560 {
constexpr size_t kActionRects = 0, kHandIconColours = 48, kAttackTables = 64, kActionNames = 372;
constexpr size_t kActionSets = 672, kSpells = 1026, kPowerFactors = 1226, kRuneCosts = 1232;
constexpr size_t kSize = 1256;
}  // namespace f560

// Item 561, fixed by the format.
namespace f561 {
constexpr size_t kDialogLists[8] = {0x138, 0x114, 0x0E4, 0x0A8, 0x090, 0x06C, 0x03C, 0x000};  // layout*4 + count-1
constexpr size_t kDialogRects = 336;
constexpr size_t kOldSize = 2004;  // the entrance list at 0x7D4 is appended by the loader
}  // namespace f561

// Item 562, fixed by the format.
namespace f562 {
constexpr size_t kLineBreak = 0, kTextMasks = 2, kRects022 = 0x22, kSoundTable = 0x3A;
constexpr size_t kMarchingRects = 0x178, kShadowMap = 0x1C0, kViewMap = 0x1D0;
constexpr size_t kHandImage = 0x1E0, kArrowImage = 0x260, kPanelRects = 864;
constexpr size_t kSlotBoxes = 0x392, kViewportRect = 1206, kLightPalettes = 0x4FE;
constexpr size_t kEntrancePalette = 1470, kExtraPalette = 1502, kPreload = 1534;
constexpr size_t kZoomMap = 1674, kRecords69A = 0x69A, kEntranceRects = 1730;
}  // namespace f562

int Ceil8(int v) { return (v + 7) / 8 * 8; }
// A w-bytes-a-row, h-rows picture at scale s/32.
int ScaledBytes(int bytes, int s) { return Ceil8((bytes * s + s / 2) / 32); }
int ScaledRows(int rows, int s) { return (rows * s + s / 2) / 32; }

void IdentityMap(ByteImage& b, size_t at) {
  for (int i = 0; i < 16; ++i) b.U8(at + i, 10 * i);
}
void DarkerMap(ByteImage& b, size_t at) {
  // Greys one step darker, the rest kept: in the view colour 0 is black,
  // 9 and 10 are the level's creature colours and 10 stays transparent.
  static const int kMap[16] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) b.U8(at + i, 10 * kMap[i]);
}

// A byte rectangle inside the viewport with the size of a picture that it
// shows, its top left at (x, y) moved back inside when needed.
void ViewRect(ByteImage& b, size_t at, int x, int y, Size s, int srcX = 0, int srcY = 0) {
  const int w = std::min(s.w, 224), h = std::min(s.h, 136);
  x = std::max(0, std::min(x, 224 - w));
  y = std::max(0, std::min(y, 136 - h));
  b.U8(at, x);
  b.U8(at + 1, x + w - 1);
  b.U8(at + 2, y);
  b.U8(at + 3, y + h - 1);
  b.U8(at + 4, BytesPerRow(s.w));
  b.U8(at + 5, s.h);
  b.U8(at + 6, srcX);
  b.U8(at + 7, srcY);
}
// The 6-byte record {x1, x2, y1, y2, bytes a row, rows}.
void PlaceRecord(ByteImage& b, size_t at, int x, int y, int bytesPerRow, int rows) {
  const int w = std::min(bytesPerRow * 2, 224), h = std::min(rows, 136);
  x = std::max(0, std::min(x, 224 - w));
  y = std::max(0, std::min(y, 136 - h));
  b.U8(at, x);
  b.U8(at + 1, x + w - 1);
  b.U8(at + 2, y);
  b.U8(at + 3, y + h - 1);
  b.U8(at + 4, bytesPerRow);
  b.U8(at + 5, rows);
}
void WordRect(ByteImage& b, size_t at, int x1, int x2, int y1, int y2) {
  b.Be16(at, x1);
  b.Be16(at + 2, x2);
  b.Be16(at + 4, y1);
  b.Be16(at + 6, y2);
}
// Our spell area (x 224-319, y 42-73): the six rune buttons over the runes of
// the row (drawn at x 239 + 14i, y 58), the delete button at the right of
// the chosen runes and the cast button under the rune row (0-5, 6, 7).
struct SpellButton {
  int x1, x2, y1, y2;
};
SpellButton SpellAreaButton(int i) {
  if (i < 6) return {235 + 14 * i, 246 + 14 * i, 51, 61};
  if (i == 6) return {305, 318, 63, 73};
  return {234, 303, 63, 73};
}

void WordRectLe(ByteImage& b, size_t at, int x1, int x2, int y1, int y2) {
  b.Le16(at, x1);
  b.Le16(at + 2, x2);
  b.Le16(at + 4, y1);
  b.Le16(at + 6, y2);
}
void Zone(ByteImage& b, size_t at, int command, int x1, int x2, int y1, int y2, int buttons) {
  b.Be16(at, command);
  b.Be16(at + 2, x1);
  b.Be16(at + 4, x2);
  b.Be16(at + 6, y1);
  b.Be16(at + 8, y2);
  b.Be16(at + 10, buttons);
}

// Centre of view cell `slot` (0 farthest row .. 10 nearest), used for the
// placement tables.
void CellCentre(int slot, int& x, int& y) {
  static const int kX[11] = {64, 112, 160, 16, 64, 112, 160, 208, 40, 112, 184};
  static const int kY[11] = {62, 62, 62, 70, 70, 70, 70, 70, 90, 90, 90};
  x = kX[slot % 11];
  y = kY[slot % 11];
}

// The creature graphics numbers of the demo's creature types: type i uses
// record i. Picture flags: side and attack views.
constexpr int kCreaturePictureFlags = 0x0008 | 0x0020;
constexpr int kCreatureBackFlag = 0x0010;  // a back view of its own

}  // namespace

const char* DemoObjectName(int type) {
  if (type < 0 || type >= kObjectNameCount) return "";
  return BuiltInObjectCatalogue().names[static_cast<size_t>(type)].c_str();
}

const int kDemoPreloadItems[70] = {
    20, 30, 31, 32, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 120, 6,
    7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 28, 29, 33,
    34, 35, 36, 37, 38, 39, 208, 533, 534, 535};

std::vector<uint8_t> BuildObjectNamesItem() {
  std::vector<uint8_t> out;
  for (const std::string& name : BuiltInObjectCatalogue().names) {
    const size_t n = name.size();
    for (size_t i = 0; i < n; ++i)
      out.push_back(static_cast<uint8_t>(name[i] | (i + 1 == n ? 0x80 : 0)));
  }
  return out;
}

std::vector<uint8_t> BuildItem558() {
  using namespace f558;
  ByteImage b(kItem558Size);
  // Placement of impacts, explosions and clouds: {x, y, size} and {x, y}.
  for (int i = 0; i < 7; ++i) {
    int x, y;
    CellCentre(i + 3, x, y);
    b.Be16(kImpactPlacement + 6 * i, x);
    b.Be16(kImpactPlacement + 6 * i + 2, y);
    b.Be16(kImpactPlacement + 6 * i + 4, 32 - 2 * i);
  }
  for (int slot = 0; slot < 10; ++slot) {  // explosions 24 + 6 (slot + 3), slots 3-9 used
    int x, y;
    CellCentre(slot, x, y);
    const size_t at = 24 + 6 * static_cast<size_t>(slot + 3);
    if (at + 6 > kCloudPlacement) break;
    b.Be16(at, x);
    b.Be16(at + 2, y);
    b.Be16(at + 4, 16 + slot);
  }
  for (int i = 0; i < 15; ++i) {
    int x, y;
    CellCentre(i, x, y);
    b.Be16(kCloudPlacement + 8 * i, x - 8);
    b.Be16(kCloudPlacement + 8 * i + 2, y);
    b.Be16(kCloudPlacement + 8 * i + 4, x + 8);
    b.Be16(kCloudPlacement + 8 * i + 6, y);
    b.Be16(kCentredClouds + 4 * i, x);
    b.Be16(kCentredClouds + 4 * i + 2, y);
  }
  // Creatures: 3 classes x 11 slots x 5 codes x {x, y}.
  for (int cls = 0; cls < 3; ++cls)
    for (int slot = 0; slot < 11; ++slot)
      for (int code = 0; code < 5; ++code) {
        int x, y;
        CellCentre(slot, x, y);
        const size_t at = kCreaturePlacement + ((cls * 11 + slot) * 5 + code) * 2;
        b.U8(at, x + (code - 2) * 8);
        b.U8(at + 1, y + 10 * (code % 2));
      }
  static const int8_t kThingOffsetValues[3][8] = {{0, 2, -2, 4, -4, 6, -6, 0}, {0, 1, -1, 2, -2, 4, -4, 0}, {0, 1, -1, 1, -1, 2, -2, 0}};
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 8; ++i) b.U8(kThingOffsets + 8 * s + i, static_cast<uint8_t>(kThingOffsetValues[s][i]));
  DarkerMap(b, kCreatureMaps);
  DarkerMap(b, kCreatureMaps + 16);
  // Light colour entries: six palette words (one per light palette), then a
  // byte for each creature map.
  for (int e = 0; e < 13; ++e) {
    const size_t at = kLightColours + 14 * static_cast<size_t>(e);
    const int r = e % 3 == 0 ? 7 : 2, g = e % 3 == 1 ? 7 : 2, bl = e % 3 == 2 ? 7 : 2;
    for (int p = 0; p < 6; ++p) {
      const int dim = p;
      b.Be16(at + 2 * p, std::max(0, r - dim) << 8 | std::max(0, g - dim) << 4 | std::max(0, bl - dim));
    }
    b.U8(at + 12, 10 * (e % 16));
    b.U8(at + 13, 10 * (e % 16));
  }
  // Creature graphics: first picture, first expanded number (filled at load),
  // front, side and attack sizes, class and transparent colour, palette entries.
  int firstPicture = 0;
  for (int i = 0; i < builder::kCreatureGraphics; ++i) {
    const size_t at = f558::kCreatureGraphics + 12 * static_cast<size_t>(i);
    const Size front = CreatureSize(i, 0), side = CreatureSize(i, 1), attack = CreatureSize(i, 2);
    b.Be16(at, firstPicture);
    b.Be16(at + 2, 0);
    b.U8(at + 4, BytesPerRow(front.w));
    b.U8(at + 5, front.h);
    b.U8(at + 6, BytesPerRow(side.w));
    b.U8(at + 7, side.h);
    b.U8(at + 8, BytesPerRow(attack.w));
    b.U8(at + 9, attack.h);
    b.U8(at + 10, (i % 3) << 4 | 10);
    b.U8(at + 11, i % 4 == 0 ? 0 : ((i % 13) + 1) | ((i + 5) % 13 + 1) << 4);
    firstPicture += CreatureViewCount(i);
  }
  // Objects: 3 classes x 10 slots x 5 positions x {x, y}.
  for (int cls = 0; cls < 3; ++cls)
    for (int slot = 0; slot < 10; ++slot)
      for (int pos = 0; pos < 5; ++pos) {
        int x, y;
        CellCentre(slot, x, y);
        const size_t at = kObjectPlacement + ((cls * 10 + slot) * 5 + pos) * 2;
        b.U8(at, x + (pos % 2 ? 12 : -12));
        b.U8(at + 1, y + 16 + 4 * (pos / 2) - 4 * cls);
      }
  for (int i = 0; i < 16; ++i) {
    b.U8(kObjectShifts + 2 * i, i % 8);
    b.U8(kObjectShifts + 2 * i + 1, (i + 3) % 8);
  }
  static const int kExplosionScaleValues[6] = {10, 14, 18, 22, 26, 32};
  for (int i = 0; i < 6; ++i) b.U8(kExplosionScales + i, kExplosionScaleValues[i]);
  static const int kMissileScaleValues[8] = {8, 12, 16, 20, 24, 28, 30, 32};
  for (int i = 0; i < 8; ++i) b.U8(kMissileScales + i, kMissileScaleValues[i]);
  DarkerMap(b, kObjectMaps);
  DarkerMap(b, kObjectMaps + 16);
  for (int i = 0; i < 16; ++i) b.U8(kExplosionRecolour + i, 10 * (i == 1 ? 3 : i == 14 ? 15 : i));
  for (int k = 0; k < 4; ++k) {
    b.U8(kExplosionSizes + 2 * k, BytesPerRow(ExplosionSize(k).w));
    b.U8(kExplosionSizes + 2 * k + 1, ExplosionSize(k).h);
  }
  // Missiles: ordinal, expanded base, size, flag word (high byte first:
  // byte 4 bit 0 the size follows the energy, byte 5 the orientation mode).
  for (int r = 0; r < builder::kMissileGraphics; ++r) {
    const size_t at = f558::kMissileGraphics + 6 * static_cast<size_t>(r);
    const bool sized = r < kSizedMissiles;
    const int mode = MissileMode(r);
    b.U8(at, MissileOrdinal(r));
    b.U8(at + 1, sized ? 18 * r : 0);
    b.U8(at + 2, BytesPerRow(MissileSize(r).w));
    b.U8(at + 3, MissileSize(r).h);
    b.U8(at + 4, sized ? mode : 1);  // sized records: mode 0 or 2, bit 0 clear
    b.U8(at + 5, mode);
  }
  // Objects: ordinal, expanded base, size, flags, placement class.
  for (int r = 0; r < builder::kObjectGraphics; ++r) {
    const size_t at = f558::kObjectGraphics + 6 * static_cast<size_t>(r);
    b.U8(at, r);
    b.U8(at + 1, 2 * r);
    b.U8(at + 2, BytesPerRow(ObjectSize(r).w));
    b.U8(at + 3, ObjectSize(r).h);
    b.U8(at + 4, r == kAlcoveObjectRecord ? 0x11 : 0);
    b.U8(at + 5, r % 3);
  }
  // Door button descriptor: four records for positions 0 (far) to 3 (full size).
  for (int p = 0; p < 4; ++p) {
    const int s = p == 3 ? 32 : 12 + 4 * p;
    PlaceRecord(b, kDoorButtons + 6 * p, 150 + 10 * p, 50 + 6 * p, p == 3 ? 8 : ScaledBytes(8, s), p == 3 ? 16 : ScaledRows(16, s));
  }
  // Door ornaments: 4 descriptors x 3 distances (far, middle, near = full).
  for (int dsc = 0; dsc < 4; ++dsc)
    for (int dist = 0; dist < 3; ++dist) {
      const Size o = DoorOrnamentSize();
      const int s = dist == 2 ? 32 : dist == 1 ? 20 : 16;
      PlaceRecord(b, kDoorOrnaments + 18 * dsc + 6 * dist, 8 + 4 * dist, 8 + 4 * dist,
                  dist == 2 ? BytesPerRow(o.w) : ScaledBytes(BytesPerRow(o.w), s), dist == 2 ? o.h : ScaledRows(o.h, s));
    }
  // Floor decorations: 3 descriptors x 9 floor positions; position p shows
  // picture kFloorPictureIndex[p].
  static const int kFloorPicture[9] = {0, 1, 0, 2, 3, 2, 4, 5, 4};
  for (int dsc = 0; dsc < 3; ++dsc)
    for (int p = 0; p < 9; ++p) {
      int x, y;
      CellCentre(p, x, y);
      const Size s = FloorDecorationSize(kFloorPicture[p]);
      PlaceRecord(b, kFloorDecorations + 54 * dsc + 6 * p, x - s.w / 2, y + 20, BytesPerRow(s.w), s.h);
    }
  for (int p = 0; p < 9; ++p) b.U8(kFloorPictureIndex + p, kFloorPicture[p]);
  // Wall decorations: 8 descriptors x 13 wall positions; records 10 and 11
  // the side picture at full size, 12 the front picture at full size.
  for (int dsc = 0; dsc < 8; ++dsc)
    for (int p = 0; p < 13; ++p) {
      const bool side = p == 0 || p == 1 || p == 5 || p == 6 || p == 10 || p == 11;
      const Size s = WallDecorationSize(dsc, !side);
      const int scale = p < 5 ? 16 : p < 10 ? 20 : 32;
      const int bpr = scale == 32 ? BytesPerRow(s.w) : ScaledBytes(BytesPerRow(s.w), scale);
      const int rows = scale == 32 ? s.h : ScaledRows(s.h, scale);
      PlaceRecord(b, kWallDecorations + 78 * dsc + 6 * p, 16 + 16 * (p % 5) * 2, 30 + 4 * (p / 5), bpr, rows);
    }
  for (int i = 0; i < 4; ++i) b.U8(kWallTextRows + i, 40 + 10 * i);
  b.U8(kWallTextRect, 94);
  b.U8(kWallTextRect + 1, 129);
  b.U8(kWallTextRect + 2, 28);
  b.U8(kWallTextRect + 3, 70);
  for (int m = 0; m < 4; ++m) DarkerMap(b, kDepthMaps + 16 * m);
  b.U8(kButtonDescriptors, 0);
  b.U8(kButtonDescriptors + 1, 0);
  for (int id = 0; id < 12; ++id) b.U8(kOrnamentDescriptor + id, id % 4);
  for (int id = 0; id < 10; ++id) b.U8(kFloorDescriptor + id, id % 3);
  for (int id = 0; id < 60; ++id) b.U8(kWallDescriptor + id, WallDecorationDescriptor(id));
  b.Be16(kAlcoveId, 1);
  b.U8(kListedIds, 1);
  b.U8(kListedIds + 1, 2);  // id 2: the fountain
  b.U8(kListedIds + 2, 3);
  for (int p = 0; p < 10; ++p) b.U8(kWallExpandedOffset + p, p % 4);
  // Field descriptors by view slot: pattern, length, mode, mask, mask size, x.
  // A field fills the face of its square: the pattern's sparks over what
  // lies behind, its colour 10 seen through (no mask, so any face's size
  // will do), started at the pattern's first column.
  for (int slot = 0; slot < 12; ++slot) {
    const size_t at = kFields + 8 * static_cast<size_t>(slot);
    b.U8(at, 0);
    b.U8(at + 1, 90);
    b.U8(at + 2, 0x80 | 10);
    b.U8(at + 3, 255);
    b.U8(at + 4, BytesPerRow(kFieldMaskSize.w));
    b.U8(at + 5, kFieldMaskSize.h);
    b.U8(at + 6, 0);
    b.U8(at + 7, 0);
  }
  // Door places: 9 sets x 10 places.
  for (int set = 0; set < 9; ++set)
    for (int place = 0; place < 10; ++place) {
      const Size s = DoorPieceSize(place % 3);
      ViewRect(b, kDoorPlaces + 80 * set + 8 * place, 16 + 20 * (place % 10), 20 + 4 * (place % 3), s);
    }
  // Every other view rectangle from 4052 to 4700: wall pieces where the
  // format names them, a sensible box otherwise.
  for (size_t at = kRectsFrom; at < kRectsTo; at += 8) ViewRect(b, at, 64 + (at / 8) % 64, 40, {32, 24});
  {
    // Wall elements: rects 2 (4172), 1, 3, 6, 5, 7, 9, 8, 10, 12, 11, 13, 4, 0.
    static const int kRectOrder[14] = {2, 1, 3, 6, 5, 7, 9, 8, 10, 12, 11, 13, 4, 0};
    static const int kElementOfRect[14] = {0, 1, 11, 2, 12, 3, 10, 4, 8, 9, 5, 7, 6, 5};
    for (int i = 0; i < 14; ++i) {
      const int rect = kRectOrder[i];
      ViewRect(b, 4172 + 8 * static_cast<size_t>(i), 8 * rect, 10, WallElementSize(kElementOfRect[rect]));
    }
  }
  b.U8(kMirrorRect3, 0); b.U8(kMirrorRect3 + 1, 143); b.U8(kMirrorRect3 + 2, 0); b.U8(kMirrorRect3 + 3, 70);
  b.U8(kMirrorRect4, 0); b.U8(kMirrorRect4 + 1, 127); b.U8(kMirrorRect4 + 2, 0); b.U8(kMirrorRect4 + 3, 50);
  for (int r = 0; r < 9; ++r) ViewRect(b, kCeilingPits + 8 * r, 40 + 16 * r, 2 + 2 * r, kCeilingPitSize);
  for (int r = 0; r < 12; ++r) ViewRect(b, kFloorPitRects + 8 * r, 16 + 16 * r, 80 + 4 * (r % 4), kFloorPitSize);
  for (int r = 0; r < 30; ++r) ViewRect(b, kStairsRects + 8 * r, 8 + 6 * r, 30 + 2 * (r % 10), kStairsSize);
  // The perspective design's walls, pits and stairs, and the rectangles that
  // join the mirrored wall pictures.
  for (const view::Placement& p : view::Placements()) {
    const size_t at = static_cast<size_t>(p.offset);
    b.U8(at, p.x1); b.U8(at + 1, p.x2); b.U8(at + 2, p.y1); b.U8(at + 3, p.y2);
    b.U8(at + 4, p.bytesPerRow); b.U8(at + 5, p.rows); b.U8(at + 6, p.sourceX); b.U8(at + 7, p.sourceY);
  }
  {
    uint8_t r4284[4], r4288[4];
    view::MirrorRects(r4284, r4288);
    for (int i = 0; i < 4; ++i) {
      b.U8(kMirrorRect3 + static_cast<size_t>(i), r4284[i]);
      b.U8(kMirrorRect4 + static_cast<size_t>(i), r4288[i]);
    }
  }
  // 4700-4719: the front-wall portrait place, the mark of item 41 and rects
  // 93 and 94 overlap; each reader gets a box inside the view.
  int portraitX = 0, portraitY = 0;
  PortraitPlace(&portraitX, &portraitY);
  ViewRect(b, kSpecialPlaces, portraitX, portraitY, {32, 29});
  ViewRect(b, kSpecialPlaces + 4, 64, 36, {96, 48});
  ViewRect(b, kSpecialPlaces + 8, 64, 36, {96, 48});
  ViewRect(b, kSpecialPlaces + 12, 88, 40, {48, 32});
  // Entries filled per level: door ornaments, floor and wall decorations,
  // door pieces and wall-set extras get their fixed and first values.
  for (int k = 0; k < 17; ++k) {
    b.Be16(kDoorOrnamentEntries + 4 * k, k < 15 ? 303 + k % 12 : 286 + k);
    b.Be16(kDoorOrnamentEntries + 4 * k + 2, k < 15 ? k % 4 : 1);
  }
  for (int k = 0; k < 16; ++k) {
    b.Be16(kFloorEntries + 4 * k, k < 15 ? 247 + 6 * (k % 9) : 241);
    b.Be16(kFloorEntries + 4 * k + 2, k < 15 ? k % 3 : 1);
  }
  for (int k = 0; k < 16; ++k) {
    b.Be16(kWallEntries + 4 * k, 121 + 2 * k);
    b.Be16(kWallEntries + 4 * k + 2, k % 7);
  }
  for (int k = 0; k < 6; ++k) b.Be16(kDoorPieceItems + 2 * k, 108 + k);
  for (int j = 0; j < 18; ++j) b.Be16(kWallSetExtraItems + 2 * j, 90 + 17 - j);
  // Our layout: the three view tables and the last table hold small indexes.
  for (size_t i = 0; i < 3 * kViewTableSize; ++i) b.U8(kItem558ViewTables + i, static_cast<int>(i % 17));
  for (size_t i = 0; i < kItem558LastTableSize; ++i) b.U8(kItem558LastTable + i, static_cast<int>(i));
  // The places of decorations, doors and things, from the perspective design.
  PlaceViewThings(b);
  return b.bytes;
}

std::vector<uint8_t> BuildItem559() {
  using namespace f559;
  ByteImage b(kItem559Size);
  static const char* const kWords[32] = {"THE", "YOU", "AND", "OF", "TO", "IS", "IN", "A", "DOOR", "KEY",
                                         "WALL", "GOLD", "FIND", "LOOK", "OPEN", "HERE", "DARK", "LIGHT", "WAY", "OUT",
                                         "GATE", "HALL", "STONE", "WATER", "FIRE", "AIR", "EARTH", "SOUTH", "NORTH", "EAST",
                                         "WEST", "END"};
  for (int i = 0; i < 32; ++i) {
    b.Text(kRawLongStrings + 8 * i, kWords[i]);  // the rest of each slot stays 0
    b.Text(kLongStrings + 8 * i, kWords[31 - i]);
    b.U8(kShortStrings + 2 * i, i < 26 ? 'A' + i : "!?.,-'"[i - 26]);
  }
  for (int i = 0; i < 4; ++i) b.Be16(kRun244 + 2 * i, i);
  // Our layout: the drop lists of the nine dropping types in the run (each
  // ended by 0; bit 15 halves the chance), the door types (strength in the
  // low byte, bit 9 lets missiles through) and the monster sound list behind
  // the reset words.
  struct DropList {
    size_t at;
    std::vector<int> codes;
  };
  const DropList kDrops[] = {
      {588, {23 + 1, 0x8000 | (127 + 2), 69 + 4}}, {610, {127 + 3, 0x8000 | (23 + 5)}},
      {618, {127 + 0}}, {624, {0x8000 | (69 + 1)}}, {630, {23 + 8, 127 + 1}},
      {640, {127 + 4, 127 + 4}}, {654, {69 + 2}}, {658, {127 + 6}}, {662, {23 + 3, 0x8000 | (127 + 7)}},
  };
  for (const DropList& list : kDrops)
    for (size_t i = 0; i < list.codes.size(); ++i) b.Be16(list.at + 2 * i, list.codes[i]);
  for (int i = 0; i < 16; ++i) b.Le16(kItem559DoorTypes + 2 * i, (30 + 20 * (i % 4)) | (i % 4 == 3 ? 0x200 : 0));
  // What a creature's blow sounds like: its cry, or for some a swish.
  static const int kCreatureSounds[8] = {3, 7, 8, 14, 16, 15, 19, 21};
  for (int i = 0; i < 24; ++i) b.Le16(kItem559MonsterSoundList + 2 * i, kCreatureSounds[i % 8]);
  for (int f = 0; f < 4; ++f) b.U8(kItem559GroupFacings + f, f * 0x55);
  for (int t = 0; t < kCreatureGraphics; ++t) {
    const size_t at = kMonsterTypes + 26 * static_cast<size_t>(t);
    b.U8(at, t);                          // creature graphic record
    b.U8(at + 1, 1 + t % 23);             // sound ordinal
    // flags: size class; the nine types with drop lists leave them, type 21
    // is not material.
    const bool drops = t == 4 || t == 6 || t == 7 || t == 9 || t == 12 || t == 15 || t == 16 || t == 18 || t == 24;
    b.Be16(at + 2, t % 3 | (drops ? 0x0200 : 0) | (t == 21 ? 0x0040 : 0));
    b.Be16(at + 4, kCreaturePictureFlags | (CreatureHasBack(t) ? kCreatureBackFlag : 0) |
                       (t % 2 ? 0x0005 : 0));  // a mirrored front: one kept copy
    b.U8(at + 6, 4 + t % 12);             // time per move
    b.U8(at + 7, 3 + t % 5);              // attack ticks
    b.U8(at + 8, 10 + 5 * (t % 10));      // defence, never 0
    b.U8(at + 9, 20 + 4 * t);             // base health
    b.U8(at + 10, 5 + t);                 // blow power
    b.U8(at + 11, t % 4 == 3 ? 10 : 0);   // poison
    b.U8(at + 12, 20 + 2 * t);            // attack value
    b.Be16(at + 14, (1 + t % 4) << 12 | (2 + t % 3) << 8 | (3 + t % 5));
    b.Be16(at + 16, (t % 10) << 12 | (t % 8) << 8 | (4 + t % 8) << 4);
    b.Be16(at + 18, (t % 8) << 8 | (t == 20 ? 0x00f0 : 0));  // type 20 does not burn
    b.Be16(at + 20, (2 + t % 4) << 8 | (3 + t % 5) << 4 | (t % 3));
    b.U8(at + 22, 0x45);
    b.U8(at + 23, 0x23);
    b.U8(at + 24, t % 8);
  }
  // The types whose numbers the game gives a role of their own: the casters
  // and spitters (1, 3, 14, 19, 22, 23, 24), the thief (2), the one that
  // fireballs heal (11); reach 1 and 2 and beyond, every flag kind, and two
  // types that never move: 11, and the final creature (23), which waits in
  // its room to be caged and fused.
  struct Role {
    int type, flags, timePerMove, range, sight, smell, bravery;
  };
  static const Role kRoles[] = {
      {1, 0x0000, 8, 2, 5, 3, 6},    // spits from two squares, bites when adjacent
      {2, 0x0010, 4, 1, 4, 6, 2},    // the thief: quick, picks a random champion, loses heart soon
      {3, 0x1020, 7, 1, 3, 2, 8},    // levitates, sees in the dark; bites (no spell within reach 1)
      {9, 0x0018, 10, 1, 3, 2, 12},  // attacks from a back cell
      {11, 0x0040, 255, 1, 2, 0, 15},  // never moves; passes doors
      {14, 0x0800, 9, 3, 6, 4, 9},   // sees the invisible; casts from three squares
      {19, 0x0040, 8, 2, 4, 3, 10},  // passes closed doors
      {22, 0x0006, 12, 3, 5, 4, 15},  // fills its square, sees all ways
      {23, 0x2004, 255, 1, 6, 5, 15},  // invincible; strikes only what stands next to it
      {24, 0x0004, 14, 3, 6, 5, 15},  // casts fireballs from three squares
  };
  for (const Role& r : kRoles) {
    const size_t at = kMonsterTypes + 26 * static_cast<size_t>(r.type);
    // The role's flags join those the type has (its drops, its size class
    // unless the role names one).
    const bool drops = r.type == 9 || r.type == 24;
    b.Be16(at + 2, r.flags | (r.flags & 3 ? 0 : r.type % 3) | (drops ? 0x0200 : 0));
    b.U8(at + 6, r.timePerMove);
    b.Be16(at + 14, r.range << 12 | r.smell << 8 | r.sight);
    b.Be16(at + 16, (r.type % 10) << 12 | (r.type % 8) << 8 | r.bravery << 4);
  }
  // The fireball caster rests six ticks after each cast (word 20 bits 0-3),
  // so that it does not fill the hall with fire, nor walk into its own.
  b.Be16(kMonsterTypes + 26 * 24 + 20, (2 + 24 % 4) << 8 | (3 + 24 % 5) << 4 | 6);
  // The objects of the catalogue: their information, the weapon and
  // clothing tables, the misc weights and the food values.
  const ObjectCatalogue& catalogue = BuiltInObjectCatalogue();
  for (int i = 0; i < 8; ++i) b.Be16(kItem559FoodValues + 2 * i, catalogue.foodValues[static_cast<size_t>(i)]);
  for (int i = 0; i < kCatalogueObjects; ++i) {
    const CatalogueObject& o = catalogue.objects[static_cast<size_t>(i)];
    const size_t at = kObjectInfo + 6 * static_cast<size_t>(i);
    b.Be16(at, o.type);
    b.U8(at + 2, o.picture);
    b.U8(at + 3, o.actionSet);
    b.Be16(at + 4, o.slots);
    const size_t sub = static_cast<size_t>(o.subtype);
    switch (o.database) {
      case CatalogueDatabase::kWeapon: {
        const size_t w = kWeapons + 6 * sub;
        b.U8(w, o.weight);
        b.U8(w + 1, o.weaponClass);
        b.U8(w + 2, o.strength);
        b.U8(w + 3, o.energy);
        // The missile picture (the word's low byte, the file's byte 5) and the damage.
        b.Be16(w + 4, o.missile | o.damage << 8);
        break;
      }
      case CatalogueDatabase::kClothing: {
        const size_t w = kItem559ClothingTable + 4 * sub;
        b.U8(w, o.weight);
        b.U8(w + 1, o.armour);
        b.U8(w + 2, o.sharp | (o.shield ? 0x80 : 0));
        b.U8(w + 3, 0);
        break;
      }
      case CatalogueDatabase::kMisc: b.U8(kItem559MiscWeights + sub, o.weight); break;
      default: break;
    }
  }
  // Lines left in the action table still set an object's action set or a
  // weapon's class over the catalogue's.
  for (const auto& [info, set] : BuiltInActionTable().objectSets) b.U8(kObjectInfo + 6 * static_cast<size_t>(info) + 3, set);
  for (const auto& [type, weaponClass] : BuiltInActionTable().weaponClasses)
    b.U8(kWeapons + 6 * static_cast<size_t>(type) + 1, weaponClass);
  for (int i = 0; i < 16; ++i) b.U8(kItem559TorchTypeOffsets + i, i < 4 ? 0 : i < 8 ? 1 : i < 12 ? 2 : 3);
  for (int i = 0; i < 16; ++i) b.U8(kItem559SpareRecordCounts + i, 10 + i % 5);
  static const int kDX[4] = {0, 1, 0, -1}, kDY[4] = {-1, 0, 1, 0};  // north, east, south, west
  for (int i = 0; i < 4; ++i) {
    b.Be16(kDirectionDX + 2 * i, kDX[i]);
    b.Be16(kDirectionDY + 2 * i, kDY[i]);
  }
  b.Le16(kItem559ResetWords, 1);
  b.Le16(kItem559ResetWords + 2, -1);
  b.Le16(kItem559ResetWords + 4, -1);
  return b.bytes;
}

std::vector<uint8_t> BuildItem560() {
  using namespace f560;
  ByteImage b(kSize);
  // Spell area, then the damage boxes and the action menu of 1, 2, 3 lines.
  // The bursts are centred on (274, 99), where the damage's digits are.
  static const int kRects[6][4] = {{224, 319, 42, 73},  {253, 294, 81, 117}, {242, 305, 81, 117},
                                   {224, 319, 77, 97},  {224, 319, 77, 109}, {224, 319, 77, 121}};
  for (int i = 0; i < 6; ++i) WordRect(b, kActionRects + 8 * i, kRects[i][0], kRects[i][1], kRects[i][2], kRects[i][3]);
  for (int i = 0; i < 16; ++i) b.U8(kHandIconColours + i, 10 * (i == 12 ? 12 : (i + 1) % 12));
  const ActionTable& table = BuiltInActionTable();
  for (int a = 0; a < kAttackTypeCount; ++a) {
    const ActionTypeRow& r = table.types[static_cast<size_t>(a)];
    b.U8(kAttackTables + a, r.experience);
    b.U8(kAttackTables + 44 + a, r.skill);
    b.U8(kAttackTables + 88 + a, static_cast<uint8_t>(static_cast<int8_t>(r.defence)));
    b.U8(kAttackTables + 132 + a, r.stamina);
    b.U8(kAttackTables + 176 + a, r.hit);
    b.U8(kAttackTables + 220 + a, r.damage);
    b.U8(kAttackTables + 264 + a, r.ticks);
  }
  {
    size_t at = kActionNames;
    for (const ActionTypeRow& r : table.types) {
      b.Text(at, r.name.c_str());
      at += r.name.size() + 1;  // NUL
    }
  }
  for (size_t s = 0; s < table.sets.size(); ++s) {
    const size_t at = kActionSets + 8 * s;
    for (int k = 0; k < 3; ++k) {
      b.U8(at + k, table.sets[s].types[static_cast<size_t>(k)]);
      b.U8(at + 3 + k, table.sets[s].levels[static_cast<size_t>(k)]);
    }
  }
  // Our layout: the rune buttons and the delete button, low byte first.
  for (int i = 0; i < 7; ++i) {
    const SpellButton r = SpellAreaButton(i);
    WordRectLe(b, kItem560RuneButtonRects + 8 * i, r.x1, r.x2, r.y1, r.y2);
  }
  // The spells, rune costs and power factors of the readable list.
  SpellList list;
  std::string error;
  if (ParseSpellList(BuiltInSpellListText(), list, error)) {
    for (int s = 0; s < 25; ++s) {
      const SpellListSpell& spell = list.spells[s];
      const size_t at = kSpells + 8 * static_cast<size_t>(s);
      b.Be32(at, spell.symbols);
      b.U8(at + 4, spell.difficulty);
      b.U8(at + 5, spell.skill);
      b.Be16(at + 6, spell.ticks << 10 | spell.subKind << 4 | spell.kind);
    }
    for (int p = 0; p < 6; ++p) b.U8(kPowerFactors + p, list.powerFactors[p]);
    for (int r = 0; r < 24; ++r) b.U8(kRuneCosts + r, list.runeCosts[r]);
  }
  return b.bytes;
}

std::vector<uint8_t> BuildItem561() {
  ByteImage b(f561::kOldSize);
  // Dialog choices, where the dialog picture has its boxes; choice n gives
  // command 210 + n - 1. Zones are half open: x1 <= x < x2.
  for (int layout = 0; layout < 2; ++layout)
    for (int count = 1; count <= 4; ++count) {
      const size_t at = f561::kDialogLists[layout * 4 + count - 1];
      for (int n = 0; n < count; ++n) {
        const Box box = DialogChoiceBox(count, n + 1);
        const int dx = kDialogScreenX[layout], dy = kDialogScreenY;
        Zone(b, at + 12 * n, 210 + n, box.x1 + dx, box.x2 + 1 + dx, box.y1 + dy, box.y2 + 1 + dy, 2);
      }
    }
  auto rect = [&](size_t at, Box r) { WordRect(b, at, r.x1, r.x2, r.y1, r.y2); };
  rect(f561::kDialogRects, kDialogFourChoicePatch);
  rect(f561::kDialogRects + 8, kDialogTwoChoicePatch);
  rect(f561::kDialogRects + 16, kDialogOneChoiceTarget);
  rect(f561::kDialogRects + 24, kDialogOneChoiceBand);
  // Our layout: movement steps, arrows, drop zones, key lists and the zone
  // lists of the screens.
  static const int kForward[4] = {1, 0, -1, 0}, kRight[4] = {0, 1, 0, -1};
  for (int i = 0; i < 4; ++i) {
    b.Be16(kItem561MoveStepForward + 2 * i, kForward[i]);
    b.Be16(kItem561MoveStepRight + 2 * i, kRight[i]);
  }
  // The four move arrows in the order of the moves (forward, right, back,
  // left), then the two turn arrows and the whole arrow panel.
  static const int kArrows[7][4] = {{263, 289, 125, 145}, {291, 318, 147, 167}, {263, 289, 147, 167},
                                    {234, 261, 147, 167}, {234, 261, 125, 145}, {291, 318, 125, 145},
                                    {234, 318, 125, 167}};
  for (int i = 0; i < 7; ++i)
    WordRect(b, kItem561ArrowRects + 8 * i, kArrows[i][0], kArrows[i][1], kArrows[i][2], kArrows[i][3]);
  for (int i = 0; i < 16; ++i) b.Be16(kItem561Run1B8 + 2 * i, i);
  // The floor cells to put an object down on, as screen rectangles below
  // the throw zones: 0 and 1 the near left and right of the party's square,
  // 2 and 3 the far right and left (the square in front).
  static const int kDropZones[4][4] = {{16, 111, 141, 168}, {112, 207, 141, 168}, {112, 175, 113, 140},
                                       {48, 111, 113, 140}};
  for (int i = 0; i < 4; ++i) {
    const size_t at = kItem561DropZones + 4 * static_cast<size_t>(i);
    for (int k = 0; k < 4; ++k) b.U8(at + k, kDropZones[i][k]);
  }
  auto keys = [&](size_t at, int pairs, int firstCommand) {
    for (int k = 0; k + 1 < pairs; ++k) {
      b.Be16(at + 4 * k, firstCommand + k);
      b.Be16(at + 4 * k + 2, "WASDQEZ"[k % 7]);
    }
  };
  keys(kItem561RestingKeys, 3, 146);
  // The game screen's keys (the key codes that data/config.txt's KEY and
  // SCAN lines put into the key queue): Q and E turn, W, D, S and A step
  // forward, right, back and left; Escape freezes the game and, frozen,
  // unfreezes it.
  static const int kGameKeys[6][2] = {{1, 'Q'}, {2, 'E'}, {3, 'W'}, {4, 'D'}, {5, 'S'}, {6, 'A'}};
  for (int k = 0; k < 6; ++k) {
    b.Be16(kItem561GameKeys1 + 4 * k, kGameKeys[k][0]);
    b.Be16(kItem561GameKeys1 + 4 * k + 2, kGameKeys[k][1]);
  }
  constexpr int kEscape = 0x1b;
  b.Be16(kItem561GameKeys2, 147);
  b.Be16(kItem561GameKeys2 + 2, kEscape);
  b.Be16(kItem561FrozenKeys, 148);
  b.Be16(kItem561FrozenKeys + 2, kEscape);
  struct ListAt {
    size_t at;
    int capacity;
    int firstCommand;
  };
  static const ListAt kLists[] = {
      {kItem561MirrorPanelZones, 4, 160}, {kItem561SpellAreaZones, 9, 100},
      {kItem561FrozenGameZones, 3, 147},  {kItem561EndScreenZones, 3, 215},
      {kItem561RestingZones, 2, 146},
  };
  for (const ListAt& list : kLists)
    for (int k = 0; k + 1 < list.capacity; ++k) {
      const int x1 = (k * 37) % 300, y1 = (k * 23) % 180;
      Zone(b, list.at + 12 * k, list.firstCommand + k, x1, x1 + 20, y1, y1 + 16, 2);
    }
  // The mirror panel: zones 160-162 over its three buttons (item 40).
  for (int k = 0; k < 3; ++k) {
    const Box r = joining_layout::MirrorButton(k);
    Zone(b, kItem561MirrorPanelZones + 12 * k, 160 + k, joining_layout::kMirrorPanelX + r.x1,
         joining_layout::kMirrorPanelX + r.x2 + 1, joining_layout::kMirrorPanelY + r.y1,
         joining_layout::kMirrorPanelY + r.y2 + 1, 2);
  }
  // The spell area: zones 101-106 over the rune buttons, 107 delete, 108 cast.
  for (int i = 0; i < 8; ++i) {
    const SpellButton r = SpellAreaButton(i);
    Zone(b, kItem561SpellAreaZones + 12 * i, 101 + i, r.x1, r.x2 + 1, r.y1, r.y2 + 1, 2);
  }
  // The action area: a hand box per champion (116 + its index), then the
  // menu's pass box (112) and its three lines (113-115), at the boxes the
  // area draws and flashes.
  for (int c = 0; c < 4; ++c)
    Zone(b, kItem561ActionHandZones + 12 * static_cast<size_t>(c), 116 + c, 233 + 22 * c, 253 + 22 * c, 86, 121, 2);
  Zone(b, kItem561ActionMenuZones, 112, 285, 320, 77, 84, 2);
  for (int line = 0; line < 3; ++line)
    Zone(b, kItem561ActionMenuZones + 12 * static_cast<size_t>(line + 1), 113 + line, 234, 319, 86 + 12 * line,
         97 + 12 * line, 2);
  // The game screen: the six arrows at the rectangles their moves flash, the
  // viewport, and the champions' status boxes and hands, the spell area and
  // the action area clear of them. Zones are half open, the flashed
  // rectangles inclusive.
  struct GameZone {
    int command, x1, x2, y1, y2;
  };
  static const GameZone kGameZones[] = {
      {1, 234, 262, 125, 146},  {3, 263, 290, 125, 146},  {2, 291, 319, 125, 146},
      {6, 234, 262, 147, 168},  {5, 263, 290, 147, 168},  {4, 291, 319, 147, 168},
      {100, 233, 319, 42, 74},  {111, 233, 319, 77, 121},
      {7, 0, 67, 0, 9},         {8, 69, 136, 0, 9},       {9, 138, 205, 0, 9},
      {10, 207, 274, 0, 9},     {12, 0, 45, 10, 29},      {13, 69, 114, 10, 29},
      {14, 138, 183, 10, 29},   {15, 207, 252, 10, 29},
  };
  size_t at = kItem561GameScreenZones1;
  for (const GameZone& z : kGameZones) {
    Zone(b, at, z.command, z.x1, z.x2, z.y1, z.y2, 2);
    at += 12;
  }
  // The second game-screen list: the marching order, above the arrows, and
  // the viewport, which the inventory's list replaces while a panel shows.
  for (int k = 0; k < 4; ++k)
    Zone(b, kItem561GameScreenZones2 + 12 * k, 125 + k, 276 + 11 * k, 286 + 11 * k, 0, 29, 2);
  Zone(b, kItem561GameScreenZones2 + 48, 80, 0, 224, 33, 169, 2);
  // The status boxes (their name strips make the champion the leader, their
  // hands are slot boxes 0-7), the chest's eight slots and the inventory
  // panel: the mouth, the eye, the lower panel, then the thirty slots of the
  // body and the backpack (the list has room for thirty-seven zones).
  auto slotZone = [&](size_t at, int command, int box) {
    const inventory_layout::Corner c = inventory_layout::SlotBoxCorner(box);
    const int dy = box < 8 ? 0 : 33;  // the viewport begins at screen row 33
    Zone(b, at, command, c.x, c.x + 16, c.y + dy, c.y + dy + 16, 2);
  };
  for (int c = 0; c < 4; ++c) Zone(b, kItem561StatusBoxZones + 12 * c, 16 + c, 69 * c, 69 * c + 43, 0, 7, 2);
  for (int box = 0; box < 8; ++box) slotZone(kItem561StatusBoxZones + 48 + 12 * box, 20 + box, box);
  for (int i = 0; i < 8; ++i) slotZone(kItem561ChestZones + 12 * i, 58 + i, 38 + i);
  const ScreenRect mouth = inventory_layout::kMouth, eye = inventory_layout::kEye;
  Zone(b, kItem561InventoryZones, 70, mouth.x1, mouth.x2 + 1, mouth.y1 + 33, mouth.y2 + 34, 2);
  Zone(b, kItem561InventoryZones + 12, 71, eye.x1, eye.x2 + 1, eye.y1 + 33, eye.y2 + 34, 2);
  Zone(b, kItem561InventoryZones + 24, 81, 80, 224, 53 + 33, 126 + 33, 2);
  for (int slot = 0; slot < 30; ++slot) slotZone(kItem561InventoryZones + 36 + 12 * slot, 28 + slot, 8 + slot);
  // The file is 2004 bytes: the loader appends the entrance zones.
  return b.bytes;
}

std::vector<uint8_t> BuildItem562() {
  using namespace f562;
  ByteImage b(kItem562Size);
  b.U8(kLineBreak, '\n');
  // Text masks: entries j = 0-3 for a cell from pixel 12 + j; second-group
  // masks at 2 + 4j, first-group masks at 18 + 4j; each two equal words.
  static const int kSecond[4] = {0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF}, kFirst[4] = {0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE};
  for (int j = 0; j < 4; ++j) {
    b.Be16(kTextMasks + 4 * j, kSecond[j]);
    b.Be16(kTextMasks + 4 * j + 2, kSecond[j]);
    b.Be16(kTextMasks + 16 + 4 * j, kFirst[j]);
    b.Be16(kTextMasks + 16 + 4 * j + 2, kFirst[j]);
  }
  // What a new game clears: the whole screen in three bands, so nothing of
  // the entrance's picture stays in the champions' row, the marching order
  // or the panels until they are drawn.
  WordRect(b, kRects022, 0, 319, 0, 32);
  WordRect(b, kRects022 + 8, 0, 319, 169, 199);
  WordRect(b, kRects022 + 16, 0, 319, 33, 168);
  // The sound table: the raw item, the priority of a delayed sound, the
  // distance up to which it is loud and the one from which it is not heard.
  struct SoundRange {
    int priority, loud, silent;
  };
  static const SoundRange kSoundRanges[22] = {
      {1, 1, 5}, {2, 1, 6}, {1, 1, 7}, {0, 1, 4}, {1, 1, 5}, {3, 3, 12}, {2, 2, 8}, {1, 2, 7},
      {1, 2, 7}, {2, 1, 3}, {2, 1, 3}, {2, 1, 3}, {2, 1, 3}, {2, 2, 8}, {1, 2, 7}, {1, 2, 7},
      {1, 1, 4}, {2, 2, 8}, {2, 1, 3}, {1, 2, 7}, {2, 2, 9}, {1, 2, 7}};
  for (int s = 0; s < 22; ++s) {
    const size_t at = kSoundTable + 8 * static_cast<size_t>(s);
    b.Be16(at, kFirstSoundItem + s);
    b.U8(at + 4, kSoundRanges[s].priority);
    b.U8(at + 6, kSoundRanges[s].loud);
    b.U8(at + 7, kSoundRanges[s].silent);
  }
  static const int kRoomTimers[8] = {6, 5, 8, 0, 10, 9, 7, 0};
  for (int i = 0; i < 8; ++i) b.U8(kItem562RoomTypeTimerTypes + i, kRoomTimers[i]);
  // A dead champion's possessions fall hands first, then what he wears, the
  // neck, pouches and quiver, the backpack last.
  static const int kDropOrder[30] = {0,  1,  2,  3,  4,  5,  10, 6,  11, 7,  8,  9,  12, 13, 14,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  for (int i = 0; i < 30; ++i) b.Be16(kItem562DropOrder + 2 * i, kDropOrder[i]);
  for (int c = 0; c < 4; ++c)
    for (int bar = 0; bar < 3; ++bar) {
      // Bars four pixels wide at x + 50, 56 and 62 of each status box: the
      // byte offset of the 16-pixel group that holds the left edge and the
      // masks of that group and the next.
      const int x0 = 69 * c + 50 + 6 * bar;
      const uint32_t pixels = 0xF0000000u >> (x0 % 16);
      b.Be16(kItem562BarOffsets + 6 * c + 2 * bar, x0 / 16 * 8);
      b.Be16(kItem562BarMasks + 12 * c + 4 * bar, static_cast<int>(pixels >> 16));
      b.Be16(kItem562BarMasks + 12 * c + 4 * bar + 2, static_cast<int>(pixels & 0xFFFF));
    }
  for (int p = 0; p < 4; ++p) WordRect(b, kMarchingRects + 8 * p, 274 + 23 * (p % 2), 292 + 23 * (p % 2), 1 + 14 * (p / 2), 14 + 14 * (p / 2));
  b.Text(kItem562NameEntryKeyChars, ".,;:_");
  b.U8(kItem562NameEntryKeyChars + 5, ' ');   // the character text, its first byte replaced
  b.U8(kItem562NameEntryKeyChars + 7, '_');   // the cursor
  for (int i = 0; i < 6; ++i) b.Be16(kItem562SlotDefenceFactors + 2 * i, 8 + 2 * i);
  static const int kChampionColours[4] = {7, 11, 8, 14};
  for (int i = 0; i < 4; ++i) b.U8(kItem562ChampionColours + i, kChampionColours[i]);
  // Pointer colour maps: the shadow makes every colour black but keeps the
  // transparent colour 12; the view map is the identity.
  for (int i = 0; i < 16; ++i) b.U8(kShadowMap + i, 10 * (i == 12 ? 12 : 9));
  IdentityMap(b, kViewMap);
  // Hand and arrow: 16 x 16, colour 12 transparent, the arrow within
  // columns 0-9.
  auto image = [&](size_t at, const char* const rows[16]) {
    for (int y = 0; y < 16; ++y) {
      int planes[4] = {0, 0, 0, 0};
      for (int x = 0; x < 16; ++x) {
        const char ch = rows[y][x];
        const int colour = ch == '#' ? 0 : ch == 'o' ? 9 : 12;
        for (int p = 0; p < 4; ++p)
          if (colour >> p & 1) planes[p] |= 0x8000 >> x;
      }
      for (int p = 0; p < 4; ++p) b.Be16(at + 8 * y + 2 * p, planes[p]);
    }
  };
  static const char* const kArrow[16] = {
      "o...............", "oo..............", "o#o.............", "o##o............", "o###o...........",
      "o####o..........", "o#####o.........", "o######o........", "o#######o.......", "o########o......",
      "o#####oooo......", "o##o##o.........", "o#o.o##o........", "oo..o##o........", ".....o##o.......",
      ".....ooo........"};
  static const char* const kHand[16] = {
      "....oo..........", "...o##o.........", "...o##o.........", "...o##ooo.......", "...o##o##oo.....",
      "...o##o##o#o....", "oo.o##o##o#oo...", "o#oo#######o#o..", "o##o##########o.", ".o############o.",
      "..o###########o.", "..o##########o..", "...o#########o..", "...o########o...", "....o#######o...",
      "....ooooooooo..."};
  image(kHandImage, kHand);
  image(kArrowImage, kArrow);
  for (int i = 0; i < 4; ++i) b.Be16(kItem562Run2E0 + 2 * i, i);
  // The light: a torch's charge count indexes the amounts; a full torch (15)
  // gives 124 and lights a dark level fully, a dying one (1) gives 12 and
  // barely lights it. The index is the number of thresholds above the total.
  static const int kThresholds[6] = {110, 80, 50, 25, 10, 0};
  for (int i = 0; i < 6; ++i) b.Be16(kItem562LightThresholds + 2 * i, kThresholds[i]);
  for (int i = 0; i < 16; ++i) b.Be16(kItem562LightAmounts + 2 * i, i == 0 ? 0 : 4 + 8 * i);
  // Slot masks, against the objects' allowed slots (item 559): the hands
  // take anything; bit 1 head, 2 neck, 3 torso, 4 legs, 5 feet, 6 the
  // pouches, 7 the quiver, 10 the backpack and a chest.
  static const uint16_t kBodyMasks[13] = {0xFFFF, 0xFFFF, 0x0002, 0x0008, 0x0010, 0x0020, 0x0040,
                                          0x0080, 0x0080, 0x0080, 0x0004, 0x0040, 0x0080};
  for (int i = 0; i < 38; ++i) b.Be16(kItem562SlotMasks + 2 * i, i < 13 ? kBodyMasks[i] : 0x0400);
  WordRect(b, kPanelRects, 105, 200, 129, 143);      // poisoned marker (item 32)
  WordRect(b, kPanelRects + 8, 120, 167, 113, 125);  // water (item 31)
  WordRect(b, kPanelRects + 16, 120, 167, 98, 110);  // food (item 30)
  // The keyboard (item 27, 144 x 42) under the name entry's taps.
  WordRect(b, kItem562NameEntryPanelRect, joining_layout::kKeyboardX, joining_layout::kKeyboardX + 143,
           joining_layout::kKeyboardY, joining_layout::kKeyboardY + 41);
  WordRect(b, kPanelRects + 32, 80, 223, 53, 125);   // 896
  WordRect(b, kPanelRects + 40, 80, 223, 53, 125);   // 904: item 20's panel
  for (int s = 0; s < 46; ++s) {
    const size_t at = kSlotBoxes + 6 * static_cast<size_t>(s);
    const inventory_layout::Corner corner = inventory_layout::SlotBoxCorner(s);
    b.Be16(at, corner.x);
    b.Be16(at + 2, corner.y);
    b.Be16(at + 4, 204);  // the plain empty slot until a slot is drawn
  }
  WordRect(b, kViewportRect, 0, 223, 33, 168);
  static const int kSheetStarts[7] = {0, 32, 64, 96, 128, 160, 192};
  for (int i = 0; i < 7; ++i) b.Be16(kItem562IconSheetStarts + 2 * i, kSheetStarts[i]);
  static const int kWoundMasks[8] = {0x03, 0x04, 0x08, 0x10, 0x20, 0, 0, 0};
  for (int i = 0; i < 8; ++i) b.U8(kItem562WoundZoneMasks + i, kWoundMasks[i]);
  // The thief's order: both hands, the pouches, the quiver, then the backpack.
  static const int kStealOrder[8] = {0, 1, 6, 11, 7, 12, 13, 13};
  for (int i = 0; i < 8; ++i) b.U8(kItem562StealOrder + i, kStealOrder[i]);
  // The positions of a square (0 north-west, clockwise) nearest first to the
  // side toward a direction, two orders a direction: the first begins at the
  // west or north end of that side, the second at the other end.
  static const uint8_t kPositionOrders[8][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}, {1, 2, 0, 3}, {2, 1, 3, 0},
                                                {3, 2, 0, 1}, {2, 3, 1, 0}, {0, 3, 1, 2}, {3, 0, 2, 1}};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) b.U8(kItem562PositionOrders + 4 * i + k, kPositionOrders[i][k]);
  // Light palettes: the view palette, darker step by step. Colour 11 is
  // also the dialogs' first line (over colour 5), so it is a light green;
  // colour 15 the texts that walls and pads print on the black message
  // area, so it is a pale sea blue; colour 4 the texts the game writes on
  // black elsewhere (the action area's names and damage, the hand's object
  // name, the frozen game), so it is a light grey the art leaves alone.
  static const int kView[16] = {0x777, 0x700, 0x070, 0x007, 0x666, 0x222, 0x333, 0x444,
                                0x555, 0x000, 0x112, 0x363, 0x311, 0x752, 0x250, 0x577};
  // In the view colour 0, the unlit distance, is black and 9 white.
  for (int p = 0; p < 6; ++p)
    for (int c = 0; c < 16; ++c) {
      const int v = c == 0 ? 0x000 : c == 9 ? 0x777 : kView[c];
      const int r = std::max(0, (v >> 8) - p), g = std::max(0, (v >> 4 & 7) - p), bl = std::max(0, (v & 7) - p);
      b.Be16(kLightPalettes + 32 * p + 2 * c, r << 8 | g << 4 | bl);
    }
  for (int c = 0; c < 16; ++c) {
    // The entrance and its picture: the view's colours (0 black, 9 white),
    // so the view behind the doors looks as in the game.
    b.Be16(kEntrancePalette + 2 * c, c == 0 ? 0x000 : c == 9 ? 0x777 : kView[c]);
    b.Be16(kExtraPalette + 2 * c, c == 0 ? 0x000 : c == 9 ? 0x777 : kView[c]);
    b.Le16(kItem562EndPicturePalette + 2 * c, kView[c]);
  }
  for (int i = 0; i < 70; ++i) b.Be16(kPreload + 2 * i, kDemoPreloadItems[i]);
  IdentityMap(b, kZoomMap);
  // 0x69A: end portrait, end frame, restart text and box, game over; then
  // the entrance rectangles and the action area.
  // The victory screen's first row: the frame (item 208, 64 x 43) at the
  // left, the portrait inside it; each further champion 48 rows lower.
  WordRect(b, kRecords69A, 30, 61, 7, 35);
  WordRect(b, kRecords69A + 8, 14, 77, 0, 42);
  WordRect(b, kRecords69A + 16, 100, 219, 150, 160);
  WordRect(b, kRecords69A + 24, 96, 223, 146, 164);
  WordRect(b, kRecords69A + 32, 120, 199, 20, 33);
  // Entrance: right and left door on the screen, the door area taken from
  // the screen, the doors in the door picture, the view inside, the title
  // line, band and last band (entrance_art.h: all of it inside the columns
  // the window shows). The view's rectangle starts left of the picture: the
  // cut moves its first column to the viewport's middle columns.
  {
    using namespace entrance_layout;
    WordRect(b, kEntranceRects, kRightDoorX1, kDoorwayX2, kDoorTop, kDoorBottom);
    WordRect(b, kEntranceRects + 8, kLeftDoorX1, kRightDoorX1 - 1, kDoorTop, kDoorBottom);
    WordRect(b, kEntranceRects + 16, kDoorAreaX1, kDoorAreaX2, kDoorTop, kDoorBottom);
    WordRect(b, kEntranceRects + 24, kDoorWidth, 2 * kDoorWidth - 1, 0, 160);
    WordRect(b, kEntranceRects + 32, 0, kDoorWidth - 1, 0, 160);
    WordRect(b, kEntranceRects + 40, -kViewShift, 2 * kDoorWidth - 1, 12, 147);
  }
  WordRect(b, kEntranceRects + 48, 0, 319, 137, 137);
  WordRect(b, kEntranceRects + 56, 0, 319, 80, 136);
  WordRect(b, kEntranceRects + 64, 0, 319, 80, 136);
  WordRect(b, kItem562ActionAreaRect, 224, 319, 77, 121);
  return b.bytes;
}

}  // namespace builder
