/*
 * Draws what lies, stands, flies or hangs in one square of the view: objects, creatures, missiles
 * and clouds. DrawCellThings unpacks the list of positions into a Pass and handles them one by
 * one, in the order given. At each position the objects come first, then the creature group, then
 * the missiles; clouds and a cage's field follow once all positions are done, so they cover the
 * rest. The Pass carries what one position must tell the next, such as whether a group is already
 * drawn. Pictures are scaled by view slot from the item-558 tables, and in-place flips use the
 * shared scratch buffer.
 */
#include "display/view_things.h"

#include <algorithm>
#include <cstring>

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "display/alternate_creatures.h"
#include "display/draw.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/view_cells.h"
#include "display/view_furnishings.h"
#include "display/view_pictures.h"
#include "display/viewport.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/simulation_service.h"

using namespace view_pictures;

namespace {

// Offsets in the item-558 block.
constexpr int32_t kImpactPlaces = 0, kExplosionPlaces = 24, kCloudPlaces = 84, kCentredCloudPlaces = 204;
// The tables are read by byte offset, so these values and the record sizes used with them must
// agree with the layout of the block.
constexpr int32_t kCreaturePlaces = 264, kThingOffsets = 594, kCreatureMap20 = 618, kCreatureMap16 = 634;
constexpr int32_t kCreatureGraphics = 832, kObjectPlaces = 1156, kObjectShifts = 1456;
constexpr int32_t kExplosionScales = 1488, kMissileScales = 1494, kObjectMap20 = 1502, kObjectMap16 = 1518;
constexpr int32_t kExplosionRecolour = 1534, kExplosionSizes = 1550, kMissileGraphics = 1558;
constexpr int32_t kObjectGraphics = 1642, kFieldDescriptors = 3236, kFieldPlaces = 4172;
constexpr int32_t kPartyExplosionRect = 4716, kDepthMaps = 3058;
constexpr int32_t kExplosionMap562 = 1674;
constexpr int32_t kObjectGraphicCount = 85, kMissileGraphicCount = 14, kPlacementClasses = 3;
constexpr int32_t kFieldSlots = 12;
constexpr int32_t kMissileRow = 47;
constexpr int32_t kLastX = kViewportWidth - 1, kLastY = kViewportHeight - 1;
constexpr int32_t kChainLimit = 4096;  // no square holds more

// Maps each colour to itself, as colour times ten. It lets a full-size mirrored copy go through
// the same scaling and caching as the smaller ones.
const uint8_t kIdentityMap[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};

// The second remainder keeps negative slots in range: slot -1 gives -1, then 2. Column 0 is the
// middle, 1 the left and 2 the right.
int32_t Column(int32_t slot) { return ((slot % 3) + 3) % 3; }
int32_t ColumnOffset(int32_t slot) {
  const int32_t c = Column(slot);
  return c == 0 ? 0 : c == 1 ? -100 : 100;
}
uint16_t Word(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
int16_t Int16(int32_t offset) { return static_cast<int16_t>(Table558Word(offset)); }
// Scales a size by k/32 with k/2 added before the shift. With k = 20 a size of 24 becomes 490 >> 5
// = 15; with k = 32 it stays 24.
int32_t ScaledBytes(int32_t k, int32_t s) { return (k * s + k / 2) >> 5; }

// The work of one DrawCellThings call.
struct Pass {
  // Mode is 0 for an ordinary call. Mode 1 leaves out whole-square creatures and the cage's field;
  // mode 2 leaves out the far step of half-square creatures.
  int32_t facing = 0, x = 0, y = 0, givenSlot = 0, slot = 0, mode = 0;
  // Positions are kept as 1-4, one more than the index used for drawing. `next` is advanced as a
  // position is taken, so during its drawing it already points at the following one.
  int32_t list[4] = {};
  int32_t count = 0, next = 0;
  // The last two flags are set by the walk for objects and tell the later steps whether a walk for
  // missiles or clouds is worth making.
  bool animation = false, missiles = false, clouds = false;
  int32_t shift = 0;
  bool alcove = false;
  // The group that has been drawn as a whole, so that a later position does not draw it again.
  RN drawnWhole = RNnul;
  // Worked out when the first missile needs it; -1 means not yet.
  int32_t parity = -1;
  int32_t lastPosition = 0;
};

// A picture placed centred on x with its bottom (or centre) given; clipped
// to the view, the top cut with the source row advanced.
void DrawPlaced(const Picture& p, int32_t x, int32_t y1, int32_t y2, int32_t mirrorOffset, int16_t transparent) {
  // BlitToViewport refuses a rectangle that is partly outside, so the clipping has to be done here
  // or a picture at the edge would vanish completely.
  if (!p.Valid()) return;
  const int32_t half = p.width / 2;
  // Width 32 at x = 100 covers columns 85 to 116, which is 32 columns with x left of the middle.
  const int32_t left = x - half + 1;
  const int32_t x1 = std::max(0, left), x2 = std::min(kLastX, x + half);
  int32_t sourceY = 0;
  if (y1 < 0) {
    sourceY = -y1;
    y1 = 0;
  }
  y2 = std::min(kLastY, y2);
  if (x1 > x2 || y1 > y2 || x2 < 0 || x1 > kLastX) return;
  const ScreenRect r{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1), static_cast<int16_t>(y2)};
  // Columns cut at the left are skipped in the source too: with left = -5 the drawing starts at
  // column 0 from source column 5, plus the padding of a mirrored picture.
  BlitToViewport(p, r, mirrorOffset + (x1 - left), sourceY, transparent);
}

// Gives a copy that may be flipped or mirrored in place. Doing that to the pool's own picture
// would leave it turned for later draws. A picture already in the scratch buffer is used as it is.
Picture InScratch(const Picture& p) {
  if (!p.Valid()) return p;
  if (p.bytes == scratchBuffer) return p;
  const int32_t bytes = p.stride * p.height;
  GrowScratchBuffer(bytes);
  if (scratchBufferSize < bytes) return Picture{};
  std::memmove(scratchBuffer, p.bytes, static_cast<size_t>(bytes));
  Picture q = p;
  q.bytes = scratchBuffer;
  q.size = scratchBufferSize;
  return q;
}

// ---- objects ---------------------------------------------------------------------

// An object: the record's picture at the place of (slot, index); a missile
// drawn as an object takes the given x and row 47 and no shift.
void DrawObjectInView(Pass& pass, RN thing, int32_t graphic, int32_t index, bool missile, int32_t missileX) {
  if (graphic < 0 || graphic >= kObjectGraphicCount) return;
  const int32_t slot = pass.slot;
  if (slot < 0 || slot > 9 || index < 0 || index > 4) return;
  const uint8_t* t = Table558();
  const uint8_t* rec = t + kObjectGraphics + 6 * graphic;
  const int32_t cls = rec[5];
  if (cls >= kPlacementClasses) return;
  // Two bytes a place, five places a slot, ten slots a class: class 1, slot 6, index 2 lies at
  // ((10 + 6) * 5 + 2) * 2 = 164.
  const uint8_t* place = t + kObjectPlaces + ((cls * 10 + slot) * 5 + index) * 2;
  int32_t x = place[0], y = place[1];
  if (missile) {
    x = missileX;
    y = kMissileRow;
  } else if (y == 0) {
    // A y of 0 in the table means that nothing is shown at this place.
    return;
  }
  const int32_t column = Column(slot);
  // In an alcove straight ahead, a record with bit 0x10 uses the picture one number on, and that
  // one is not mirrored.
  const bool variant = !missile && pass.alcove && column == 0 && (rec[4] & 0x10);
  // Records with bit 0 are mirrored in the right column and, in the middle column, at the
  // right-hand positions 1 and 2.
  const bool mirrored = (rec[4] & 1) && !variant && (column == 2 || (column == 0 && (index == 1 || index == 2)));
  const bool near = index >= 2;
  const bool full = slot == 9 || (slot >= 6 && slot <= 8 && near);
  // Indexes 2 and up are the near half of a square. A near position thus takes the larger scale:
  // in slots 3-5 index 3 is drawn at 20/32 and index 0 at 16/32.
  const int32_t scale = full ? 32 : ((slot >= 6 && slot <= 8) || (slot >= 3 && slot <= 5 && near)) ? 20 : 16;
  const Picture picture = BasicPicture(static_cast<uint16_t>(rec[0] + 360 + (variant ? 1 : 0)), rec[2] * 2, rec[3]);
  Picture shown;
  if (full) {
    shown = mirrored ? MirroredInScratch(picture) : picture;
  } else {
    // Distance, mirroring and variant each change the number, because the cache tells copies apart
    // by it. A mirrored copy at scale 20 is rec[1] + 107; the variant ones are rec[1] + 108 and
    // 109.
    const int32_t n = rec[1] + (scale == 16 ? 104 : 105) + (mirrored ? 2 : 0) + (variant ? 4 : 0);
    shown = ScaledCopy(n, picture, 2 * ScaledBytes(scale, rec[2]), ScaledBytes(scale, rec[3]),
                       t + (scale == 20 ? kObjectMap20 : kObjectMap16), mirrored);
  }
  // Leaving here keeps the shift where it was, so an object that could not be drawn takes no step
  // in the pile.
  if (!shown.Valid()) return;
  int32_t y2 = y;
  if (!missile) {
    const int32_t group = scale == 32 ? 0 : scale == 20 ? 1 : 2;
    // Each pair names an x and a y entry in the offset row of this scale, which spreads the
    // objects of a pile instead of stacking them exactly.
    const uint8_t* s = t + kObjectShifts + 2 * (pass.shift & 15);
    if (s[0] < 8 && s[1] < 8) {
      x += static_cast<int8_t>(t[kThingOffsets + 8 * group + s[0]]);
      y2 += t[kThingOffsets + 8 * group + s[1]];
    }
    // An alcove runs through pairs 2 to 13 and then starts again at 2; elsewhere all 16 pairs are
    // used in turn.
    pass.shift = pass.alcove ? (pass.shift == 13 ? 2 : pass.shift + 1) : (pass.shift + 1) & 15;
  }
  const int32_t y1 = y2 - shown.height + 1;
  DrawPlaced(shown, x, y1, y2, mirrored ? MirrorOffset(shown) : 0, 10);
  // Click rectangles are kept just for full-size objects in the middle column, the ones straight
  // ahead within reach of the table's nearest places.
  if (!full || column != 0 || missile) return;
  // The click rectangle of the position.
  const int32_t half = shown.width / 2;
  int32_t cx1 = std::max(0, x - half + 1), cx2 = std::min(kLastX, x + half);
  int32_t cy1 = std::max(0, y1), cy2 = std::min(kLastY, y2);
  if (cx1 > cx2 || cy1 > cy2) return;
  ByteRect& r = d.viewObjectRects[index];
  // An x1 of 255 marks a rectangle that is still empty. Later objects at the same position widen
  // it to the union of all of them.
  if (r.x1 == 255) {
    if (cy2 - cy1 < 14) {
      cy1 = std::clamp(cy1 + shown.height - 7, 0, cy2);
      if ((cy2 - cy1) / 2 < 4) cy2 = std::min(kLastY, cy2 - (cy2 - cy1) / 2 + 3);
    }
    r = ByteRect{static_cast<uint8_t>(cx1), static_cast<uint8_t>(cx2), static_cast<uint8_t>(cy1), static_cast<uint8_t>(cy2)};
  } else {
    r.x1 = static_cast<uint8_t>(std::min<int32_t>(r.x1, cx1));
    r.y1 = static_cast<uint8_t>(std::min<int32_t>(r.y1, cy1));
    r.x2 = static_cast<uint8_t>(std::max<int32_t>(r.x2, cx2));
    r.y2 = static_cast<uint8_t>(std::max<int32_t>(r.y2, cy2));
  }
  // Overwritten by each object drawn here, so the position ends up with the last one, which lies
  // on top.
  d.viewObjectRNs[index] = thing;
}

// ---- creatures ------------------------------------------------------------------------

struct Group {
  const MonsterRecord* record = nullptr;
  // Stays all zero when the group has no active entry; its members then count as standing in cell
  // 0 and facing direction 0.
  ActiveGroup entry{};
  const uint8_t* type = nullptr;     // the MonsterType bytes
  const uint8_t* graphic = nullptr;  // the MonsterGraphic record
  AlternateMonsterGraphic* alternate = nullptr;  // the level's own pictures of the type, or null
  uint16_t pictureFlags = 0;
  int32_t members = 0;
};

// Two bits a member, lowest first: with cells 0xE4, member 2 gives (0xE4 >> 4) & 3 = 2.
int32_t Cell(const Group& g, int32_t member) { return (g.entry.cells >> (2 * member)) & 3; }
// 0 means the creature looks the same way as the viewer and shows its back, 2 that it faces the
// viewer; 1 and 3 are side views.
int32_t RelativeFacing(const Group& g, int32_t member, int32_t facing) {
  return (facing - ((g.entry.facings >> (2 * member)) & 3)) & 3;
}

void DrawMember(const Pass& pass, const Group& g, int32_t member, int32_t code) {
  // Slots 10 and 11 use table rows 9 and 10, which gives 11 rows of five places for each class.
  const int32_t slot = pass.slot >= 10 ? pass.slot - 1 : pass.slot;
  if (slot < 0 || slot > 10 || code < 0 || code > 4 || member < 0 || member > 3) return;
  const uint8_t* t = Table558();
  const uint8_t* gr = g.graphic;
  // The tables' record, or an alternate section: sizes {front, side,
  // attack}, the transparent colour and the placement table.
  const uint8_t* sizes = g.alternate ? g.alternate->data + 30 : gr + 4;
  const int32_t ownTransparent = (g.alternate ? g.alternate->data[36] : gr[10]) & 15;
  const uint8_t* places = nullptr;
  if (g.alternate) {
    places = g.alternate->data + 38;
  } else {
    const int32_t cls = gr[10] >> 4;
    if (cls >= kPlacementClasses) return;
    places = t + kCreaturePlaces + cls * 11 * 5 * 2;
  }
  const uint8_t* place = places + (slot * 5 + code) * 2;
  // A bottom row of 0 means the creature has no place here.
  if (place[1] == 0) return;
  const uint8_t state = g.entry.memberState[member];
  const int32_t scale = pass.slot >= 6 ? 32 : pass.slot >= 3 ? 20 : 16;
  const CreatureLook look = CreatureOrientation(g.pictureFlags, RelativeFacing(g, member, pass.facing), state, scale);
  const bool hasSide = g.pictureFlags & 0x08, hasBack = g.pictureFlags & 0x10, hasAttack = g.pictureFlags & 0x20;
  int32_t ordinal = 0, bpr = sizes[0], rows = sizes[1];
  switch (look.view) {
    case CreatureView::kFront: break;
    case CreatureView::kSide: ordinal = 1; bpr = sizes[2]; rows = sizes[3]; break;
    // The pictures of a type follow each other without gaps, so an ordinal counts the ones present
    // before it. With side and attack but no back picture, the attack is 1 + 1 + 0 = 2.
    case CreatureView::kBack: ordinal = 1 + hasSide; break;
    case CreatureView::kAttack: ordinal = 1 + hasSide + hasBack; bpr = sizes[4]; rows = sizes[5]; break;
  }
  const int32_t views = 1 + hasSide + hasBack + hasAttack;
  const int32_t first = Word(gr), firstExpanded = Word(gr + 2);
  const Picture picture = g.alternate ? AlternatePicture(*g.alternate, ordinal, bpr, rows)
                                      : BasicPicture(static_cast<uint16_t>(first + 446 + ordinal), bpr * 2, rows);
  // An alternate section always has room for the mirrored front's copies.
  const bool kept = look.mirroredFront && (g.alternate || (g.pictureFlags & 3) != 0);
  const uint8_t* map = t + (scale == 20 ? kCreatureMap20 : kCreatureMap16);
  // Copy k of the type: an expanded picture, or a slot of the alternate entry.
  auto copy = [&](int32_t k, int32_t w, int32_t h, const uint8_t* colours, bool mirrored) {
    return g.alternate ? AlternateScaledCopy(*g.alternate, k, picture, w, h, colours, mirrored)
                       : ScaledCopy(firstExpanded + k, picture, w, h, colours, mirrored);
  };
  Picture shown;
  if (scale == 32) {
    if (kept) shown = copy(2 * views, picture.width, picture.height, kIdentityMap, true);
    else shown = look.mirrored ? MirroredInScratch(picture) : picture;
  } else {
    // Ordinary copies take two numbers a view, and the kept mirrored fronts come after them. With
    // three views the ordinary copies are 0-5, and the mirrored ones are 6 at full size, 7 at
    // scale 16 and 8 at scale 20.
    const int32_t k = kept ? 2 * views + (scale == 16 ? 1 : 2) : 2 * ordinal + (scale == 20 ? 1 : 0);
    shown = copy(k, 2 * ScaledBytes(scale, bpr), ScaledBytes(scale, rows), map, kept);
    // The stored copy stays unmirrored, because a draw of the same view the other way round uses
    // the same number.
    if (look.mirrored && !kept) shown = MirroredInScratch(shown);
  }
  if (!shown.Valid()) return;
  int16_t transparent = static_cast<int16_t>(ownTransparent);
  // Scaling recolours the transparent pixels as well, so the transparent colour must go through
  // the same map: an entry of 120 makes it colour 12.
  if (scale != 32) transparent = static_cast<int16_t>((map[transparent] / 10) & 15);
  const int32_t group = scale == 32 ? 0 : scale == 20 ? 1 : 2;
  // The low three bits of the state choose the x offset and the next three the y offset: state
  // 0x0A takes entry 2 for x and entry 1 for y.
  const int32_t ox = static_cast<int8_t>(t[kThingOffsets + 8 * group + (state & 7)]);
  const int32_t oy = static_cast<int8_t>(t[kThingOffsets + 8 * group + ((state >> 3) & 7)]);
  const int32_t y2 = place[1] + oy;
  const int32_t x = place[0] + ox + ColumnOffset(pass.slot);
  DrawPlaced(shown, x, y2 - shown.height + 1, y2, look.mirrored ? MirrorOffset(shown) : 0, transparent);
}

void DrawCreatureGroup(Pass& pass, RN groupThing, int32_t index) {
  // A group drawn as a whole at an earlier position is finished for this pass.
  if (groupThing == RNnul || pass.drawnWhole == groupThing) return;
  Group g;
  g.record = GetMonsterRecord(groupThing);
  if (!g.record) return;
  const int32_t type = g.record->MonsterType();
  if (type >= 27) return;
  const int32_t gi = g.record->GroupIndex();
  if (gi < d.activeMonsterCapacity)
    if (const ActiveGroup* e = GetActiveGroup(gi)) g.entry = *e;
  g.type = d.tablesItem559.monsterTypes[type].bytes;
  // The level's own pictures of the type, when the custom file has them.
  g.alternate = LoadAlternateMonsterGraphic(g.record);
  if (g.type[0] >= 27 && !g.alternate) return;
  // The remainder matters for a type with its own pictures, whose number may be 27 or more;
  // without them such a number was turned away above.
  g.graphic = Table558() + kCreatureGraphics + 12 * (g.type[0] % 27);
  g.pictureFlags = g.alternate ? static_cast<uint16_t>(g.alternate->data[4] | g.alternate->data[5] << 8)
                               : Word(g.type + 4);
  g.members = g.record->IndexOfLastMonster() + 1;
  const bool flagged = fileSettings.extendedGroupFlags && (g.record->Word(7) & 0x1000);
  // 0 is a creature of a quarter square, 1 of half a square and 2 of a full one. A flagged group
  // is treated as full size.
  const int32_t size = flagged ? 2 : Word(g.type + 2) & 3;
  const bool whole = flagged || g.entry.cells == 255;
  const int32_t position = pass.count ? (index + pass.facing) & 3 : (pass.facing + 2) & 3;
  int32_t member = -1;
  if (flagged) {
    // One member stands for the whole flagged group: an attacking one if there is one, else one
    // that faces the viewer, else member 0.
    const int32_t want = (pass.facing + 2) & 3;
    const int32_t facingField = g.record->Facing();
    if (g.members == 1) member = 0;
    for (int32_t j = 0; member < 0 && j < g.members; ++j)
      if (g.entry.memberState[j] & 0x80) member = j;
    for (int32_t j = 0; member < 0 && j < g.members; ++j)
      if (((facingField >> (2 * j)) & 3) == want) member = j;
    if (member < 0) member = 0;
  } else if (whole) {
    member = 0;
  } else {
    for (int32_t i = 0; i < g.members && member < 0; ++i)
      if (Cell(g, i) == position) member = i;
  }
  // Half-square creatures go on without a member here, since at the last position they can be
  // drawn from member 0.
  if (member < 0 && size != 1) return;
  // The current position has already been taken from the list, so this is false at the last one.
  const bool remaining = pass.next < pass.count;
  auto side = [&](int32_t m) { return (RelativeFacing(g, m, pass.facing) & 1) != 0; };
  int32_t code = index;
  bool pair = false;
  if (whole) {
    // A creature that fills the square waits for the last position, so that the objects of all
    // listed positions are behind it.
    if (remaining || pass.mode == 1) return;
    pass.drawnWhole = groupThing;
    if (member < 0) member = 0;
    code = size == 1 && side(member) ? 3 : 4;
  } else if (size == 2) {
    return;
  } else if (size == 1) {
    const bool here = member >= 0;
    const bool firstOfList = pass.next == 1;
    // True when the far half of the square is complete, which means the next position is a near
    // one or there is none. With list 1, 2, 3, 4 this happens at index 1, where a side-on creature
    // in the far half is drawn with place 2, before the near objects.
    const bool L = (index <= 1 || firstOfList) && (!remaining || pass.list[pass.next] - 1 >= 2);
    if (!L && remaining && here) return;
    if (L && pass.mode != 2) {
      if (!here || !side(member)) return;
      code = 2;
    } else {
      // What is left for half-square creatures is drawn at the last position, in front of the
      // objects.
      if (pass.mode == 1 || remaining) return;
      if (here && side(member)) {
        code = 4;
      } else {
        const int32_t m = here ? member : 0;
        if (side(m)) return;
        member = m;
        pass.drawnWhole = groupThing;
        const int32_t c = Cell(g, m);
        // Creatures seen from the front or back stand side by side: cells `facing` and `facing` +
        // 3 are the left half and take place 0, the others place 1. The second of two members is
        // then drawn at the opposite place.
        code = c == pass.facing || c == ((pass.facing + 3) & 3) ? 0 : 1;
        pair = g.members == 2;
      }
    }
  } else if (index > 3) {
    // Quarter-square creatures have four places, so index 4 has none for them.
    return;
  }
  DrawMember(pass, g, member, code);
  if (pair) DrawMember(pass, g, member == 0 ? 1 : 0, code == 0 ? 1 : 0);
}

// ---- missiles -------------------------------------------------------------------------

void DrawMissile(Pass& pass, const MissileRecord& missile, int32_t index, int32_t x) {
  const RN flying = missile.Object();
  const int32_t v = GetThingGraphicIndex(flying);
  if (v == kNoThingGraphic) return;
  // A thing without a picture of its own for flight is drawn with its object picture.
  if (v >= 0) {
    DrawObjectInView(pass, flying, v, index, true, x);
    return;
  }
  // A negative result -n names missile record n - 1: -11 is record 10.
  const int32_t record = -v - 1;
  if (record >= kMissileGraphicCount || index > 3) return;
  const uint8_t* t = Table558();
  const uint8_t* rec = t + kMissileGraphics + 6 * record;
  const int32_t flags = rec[4] << 8 | rec[5];
  const bool sized = flags & 0x100;
  const int32_t mode = flags & 3;
  const int32_t row = pass.slot / 3;
  const int32_t energy = missile.Energy();
  MissileLook look{0, false, false};
  if (mode != 3) {
    const int32_t direction = simulation.MissileDirection(missile.TimerIndex());
    // The sum of the coordinates alternates from square to square, so a missile of mode 0 changes
    // its look as it flies.
    if (mode == 0 && pass.parity < 0) pass.parity = (pass.x + pass.y) & 1;
    look = MissileOrientation(mode, direction, pass.facing, index, Column(pass.slot), pass.parity < 0 ? 0 : pass.parity,
                              flags != 0);
  }
  const Picture picture = BasicPicture(static_cast<uint16_t>(rec[0] + 316 + look.variant), rec[2] * 2, rec[3]);
  // The maps are stored nearest first: row 3 takes the first map and row 0 the fourth.
  const uint8_t* map = t + kDepthMaps + 16 * (3 - std::min(row, 3));
  Picture shown;
  if (pass.slot == 9 && (!sized || energy == 255)) {
    shown = picture;
  } else {
    // Two scales a row, far half first: slot 4 with index 3 gives 1 * 2 + 1 = 3.
    const int32_t j = row * 2 + index / 2;
    int32_t s = t[kMissileScales + j];
    // The energy shrinks the picture, down to 96/256 of the scale: 32 with energy 127 becomes 16,
    // and energies below 96 look alike.
    if (sized) s = s * std::max(96, energy + 1) / 256;
    const int32_t w = 2 * ((s / 2 + s * rec[2]) >> 5), h = (s / 2 + s * rec[3]) >> 5;
    if (w <= 0 || h <= 0) return;
    if (!sized) {
      // Slots 0-8 give j from 0 to 5, hence six numbers for each variant. A missile sized by its
      // energy has too many sizes for that and is scaled into the scratch buffer each time.
      shown = ScaledCopy(282 + 6 * look.variant + rec[1] + j, picture, w, h, map, false);
    } else if (picture.Valid() && w <= picture.width && h <= picture.height && ValidColourMap(map)) {
      const int32_t bytes = RowBytes(w) * h;
      GrowScratchBuffer(bytes);
      if (scratchBufferSize < bytes ||
          !ScaleBitmap(picture.bytes, scratchBuffer, static_cast<int16_t>(picture.width),
                       static_cast<int16_t>(picture.height), static_cast<int16_t>(w), static_cast<int16_t>(h), map))
        return;
      shown = Picture{scratchBuffer, scratchBufferSize, w, h, RowBytes(w)};
    }
  }
  if (!shown.Valid()) return;
  // The turns below work in place, so a picture from the pool is copied first.
  if (look.flipped || look.mirrored) shown = InScratch(shown);
  if (!shown.Valid()) return;
  if (look.flipped) FlipBitmapVertically(scratchBuffer, shown.stride, shown.height);
  if (look.mirrored) MirrorBitmap(scratchBuffer, shown.stride, shown.height);
  const int32_t h = shown.height;
  // Centred on row 47: height 10 covers rows 43 to 52 and height 9 rows 43 to 51.
  DrawPlaced(shown, x, kMissileRow - h / 2 + (h % 2 == 0 ? 1 : 0), kMissileRow + h / 2,
             look.mirrored ? MirrorOffset(shown) : 0, 10);
}

// ---- explosions and clouds -----------------------------------------------------------

Picture GetScaledExplosionGraphic(int32_t kind, int32_t size) {
  const uint8_t* t = Table558();
  // Sizes are in 32nds, held between 4 and 32 and made even, so 7 becomes 6. This limits how many
  // different copies can be stored.
  const int32_t m = std::max(4, std::min(size, 32)) & ~1;
  const int32_t bpr = t[kExplosionSizes + 2 * kind], rows = t[kExplosionSizes + 2 * kind + 1];
  const int32_t w = 2 * ((m / 2 + m * bpr) >> 5), h = (m / 2 + m * rows) >> 5;
  // Full size needs no scaling for kinds 0-2. Kind 3 borrows the picture of kind 2 with other
  // colours, so it goes through the map even at full size.
  if (m < 32 || kind == 3) {
    const Picture source = BasicPicture(static_cast<uint16_t>(348 + std::min(kind, 2)), bpr * 2, rows);
    const uint8_t* map = kind == 3 ? t + kExplosionRecolour
                                   : reinterpret_cast<const uint8_t*>(&d.tablesItem562) + kExplosionMap562;
    // Scaled sizes 4 to 30 give m / 2 from 2 to 15, 14 numbers a kind: kind 0 uses 438-451 and
    // kind 1 starts at 452. Kind 3 also has the full size, at 494.
    return ScaledCopy(436 + 14 * kind + m / 2, source, w, h, map, false);
  }
  return BasicPicture(static_cast<uint16_t>(348 + kind), bpr * 2, rows);
}

void DrawPartyExplosion(int32_t kind, int32_t type, int32_t strength) {
  // Three pictures a kind, chosen by strength; type 40 shares those of kind 2. Kind 2 with
  // strength 200 gives 351 + 6 + 2 = 359, the last one.
  const uint16_t graphic = static_cast<uint16_t>(351 + 3 * (kind - (type == 40 ? 1 : 0)) +
                                                 (strength < 32 ? 0 : strength < 128 ? 1 : 2));
  if (graphic > 359) return;
  Picture pattern = BasicPicture(graphic, 48, 32);
  if (!pattern.Valid() || pattern.width < 48 || pattern.height < 32) return;
  if (type == 40) {
    if (!ValidColourMap(Table558() + kExplosionRecolour)) return;
    const int32_t bytes = pattern.stride * pattern.height;
    GrowScratchBuffer(bytes);
    // Scaled to its own size, which changes nothing but the colours.
    if (scratchBufferSize < bytes || !ScaleBitmap(pattern.bytes, scratchBuffer, static_cast<int16_t>(pattern.width),
                                                  static_cast<int16_t>(pattern.height), static_cast<int16_t>(pattern.width),
                                                  static_cast<int16_t>(pattern.height), Table558() + kExplosionRecolour))
      return;
    pattern.bytes = scratchBuffer;
  }
  const ScreenRect r = PlaceRect(Table558() + kPartyExplosionRect);
  const int32_t length = 87 + Random();
  const int32_t start = NextRandom() & 63;
  if (r.Empty() || r.x1 < 0 || r.y1 < 0 || r.x2 > kLastX || r.y2 > kLastY) return;
  const int32_t groups = ((r.x2 - r.x1) / 16 + 1) * (r.y2 - r.y1 + 1);
  // The length counts groups of 8 bytes, so it must not run past the pattern, and the work space
  // must hold one group for each 16 pixels of every row.
  if (length * 8 > pattern.stride * pattern.height || groups * 8 > GetExpandedGraphicSize(0)) return;
  if (AllocateExpandedGraphic(0) < 0) return;
  BlitCyclicPattern(pattern.bytes, d.viewportBuffer, nullptr, GetExpandedGraphic(0), r, static_cast<int16_t>(length),
                    static_cast<int16_t>(start), kViewportStride, 138, 0, 0);
  // Expanded picture 0 is work space for this one blit and is given back at once.
  ReleaseGraphic(0 | 0x8000);
}

// The clouds of the square; 50 when it holds a cage to draw.
int32_t DrawCellExplosions(Pass& pass, RN first) {
  const uint8_t* t = Table558();
  // Clouds are also drawn in slots -3 to -1, farther away than objects and creatures, so their
  // tables start three slots earlier.
  const int32_t es = pass.givenSlot + 3;
  if (es < 0 || es > 14) return 0;
  const int32_t row = es / 3;
  int32_t cage = 0;
  int32_t steps = 0;
  // The step limit ends the walk if the chain of things loops back on itself.
  for (RN r = first; r != RNeof && r != RNnul && steps < kChainLimit; r = NextObject(r), ++steps) {
    if (GetDBNumber(r) != DB_CLOUD) continue;
    const CloudRecord* c = GetCloudRecord(r);
    if (!c) continue;
    const int32_t type = c->Type(), strength = c->Strength(), position = GetObjectPosition(r);
    // Types from 100 up are shown in slots 0-6 alone, and just when they stand at the last listed
    // position.
    if (type >= 100 && (es < 3 || es > 9 || position != pass.lastPosition)) continue;
    int32_t kind = 1;
    if (type == 0 || type == 2 || type == 101) kind = 0;
    else if (type == 6 || type == 7) kind = 2;
    else if (type == 40) kind = 3;
    if (type == 50) {
      // A cage is not drawn as a cloud. It is reported to the caller, which draws its field after
      // the clouds.
      if (es > 3) cage = 50;
      continue;
    }
    // Slot 9 is the party's own square: the cloud fills the view with a pattern instead of
    // standing at a place in it.
    if (es == 12) {
      if (type < 100) DrawPartyExplosion(kind, type, strength);
      continue;
    }
    Picture picture;
    int32_t x, y;
    if (type == 100) {
      // Seven entries of 6 bytes fill bytes 0-41. The entries for types 101 and up are counted
      // from slot -3, so their first used one is at 24 + 6 * 3 = 42, right behind.
      const int32_t at = kImpactPlaces + 6 * (es - 3);
      x = Int16(at);
      y = Int16(at + 2);
      const int32_t s = Int16(at + 4);
      const uint8_t* rec = t + kMissileGraphics + 6 * 3;  // the picture of the spell in flight 2
      const Picture source = BasicPicture(static_cast<uint16_t>(rec[0] + 316 + 1), rec[2] * 2, rec[3]);
      if (es - 3 == 6) {
        picture = source;
      } else {
        const int32_t w = 2 * ((s / 2 + s * rec[2]) >> 5), h = (s / 2 + s * rec[3]) >> 5;
        const int32_t bytes = RowBytes(w) * h;
        // Scaling straight into the scratch buffer goes past the checks of ScaledCopy, so they are
        // made here.
        if (!source.Valid() || w <= 0 || h <= 0 || w > source.width || h > source.height ||
            !ValidColourMap(reinterpret_cast<const uint8_t*>(&d.tablesItem562) + kExplosionMap562))
          continue;
        GrowScratchBuffer(bytes);
        if (scratchBufferSize < bytes ||
            !ScaleBitmap(source.bytes, scratchBuffer, static_cast<int16_t>(source.width), static_cast<int16_t>(source.height),
                         static_cast<int16_t>(w), static_cast<int16_t>(h),
                         reinterpret_cast<const uint8_t*>(&d.tablesItem562) + kExplosionMap562))
          continue;
        picture = Picture{scratchBuffer, scratchBufferSize, w, h, RowBytes(w)};
      }
    } else {
      int32_t size;
      if (type >= 101) {
        size = Int16(kExplosionPlaces + 6 * es + 4);
        x = Int16(kExplosionPlaces + 6 * es);
        y = Int16(kExplosionPlaces + 6 * es + 2);
      } else {
        // Strength works as energy does for missiles, with 48/256 as its floor: a scale of 32 with
        // strength 127 gives 16. The result is at least 4 and even.
        size = std::max(4, t[kExplosionScales + row] * std::max(48, strength + 1) / 256) & ~1;
        if (c->WholeSquare()) {
          x = Int16(kCentredCloudPlaces + 4 * es);
          y = Int16(kCentredCloudPlaces + 4 * es + 2);
        } else {
          // Positions `facing` and `facing` + 3 are the left half of the square as the viewer sees
          // it; each half has its own pair of words.
          const bool left = position == pass.facing || position == ((pass.facing + 3) & 3);
          x = Int16(kCloudPlaces + 8 * es + (left ? 0 : 4));
          y = Int16(kCloudPlaces + 8 * es + (left ? 2 : 6));
        }
      }
      picture = GetScaledExplosionGraphic(kind, size);
    }
    // Chosen anew at each draw, so a cloud that stays in place keeps changing its look.
    const int32_t flip = RandomBool();
    const int32_t mirror = RandomBool();
    if (!picture.Valid()) continue;
    if (flip || mirror) picture = InScratch(picture);
    if (!picture.Valid()) continue;
    if (flip) FlipBitmapVertically(scratchBuffer, picture.stride, picture.height);
    if (mirror) MirrorBitmap(scratchBuffer, picture.stride, picture.height);
    const int32_t h = picture.height;
    const int32_t y1 = y - h / 2 + (h % 2 == 0 ? 1 : 0);
    if (y1 > kLastY) continue;
    DrawPlaced(picture, x, y1, y + h / 2, mirror ? MirrorOffset(picture) : 0, 10);
  }
  return cage;
}

// ---- one position of the list ---------------------------------------------------------

void DrawCellObjectsAndCreatures(Pass& pass, RN first) {
  int32_t index, position;
  // An empty list stands for an alcove: one round with index 4, at the side of the square that
  // faces the viewer.
  pass.alcove = pass.count == 0;
  if (pass.alcove) {
    position = (pass.facing + 2) & 3;
    index = 4;
    pass.shift = 2;
  } else {
    // DrawCreatureGroup relies on `next` being advanced before it is called, as it looks there for
    // the position that follows.
    index = pass.list[pass.next++] - 1;
    position = (index + pass.facing) & 3;
    pass.slot = pass.givenSlot;
    pass.shift = 0;
  }
  // Odd positions start eight pairs further on, so neighbouring piles are not spread in the same
  // way.
  if (position & 1) pass.shift += 8;
  RN group = RNnul;
  int32_t steps = 0;
  // One walk draws the objects of this position and notes the group, missiles and clouds for
  // later, so that objects end up behind them whatever their order in the chain.
  for (RN r = first; r != RNeof && r != RNnul && steps < kChainLimit; r = NextObject(r), ++steps) {
    const DatabaseNumber db = GetDBNumber(r);
    if (db == DB_NONE || db <= DB_ACTUATOR) continue;
    if (db == DB_MONSTER) {
      if (!IsMonsterGroupHidden(GetMonsterRecord(r))) group = r;
    } else if (db == DB_MISSILE) {
      pass.missiles = true;
    } else if (db == DB_CLOUD) {
      pass.clouds = true;
    } else if (GetObjectPosition(r) == position && pass.slot >= 0 && pass.slot <= 9) {
      const int32_t v = GetThingGraphicIndex(r);
      if (v >= 0 && v != kNoThingGraphic) DrawObjectInView(pass, r, v, index, false, 0);
    }
  }
  // Ends the caller's loop. Beyond the object slots one round is enough, since it has already
  // noted whether there are clouds.
  if (pass.alcove || pass.slot < 0) pass.next = pass.count;
  if (!pass.alcove) DrawCreatureGroup(pass, group, index);
  pass.slot = pass.givenSlot;
  if (!pass.missiles || pass.slot < 0 || pass.slot > 9 || index > 3) return;
  // Missiles take their column from the first class of object places; 0 means that none is shown
  // at this position.
  const uint8_t x = Table558()[kObjectPlaces + (pass.slot * 5 + index) * 2];
  if (x != 0) {
    steps = 0;
    for (RN r = first; r != RNeof && r != RNnul && steps < kChainLimit; r = NextObject(r), ++steps)
      if (GetDBNumber(r) == DB_MISSILE && GetObjectPosition(r) == position)
        if (const MissileRecord* m = GetMissileRecord(r)) DrawMissile(pass, *m, index, x);
  }
  // Cleared at once, so a pass moves the animation by one step at most: 10 goes to 16 and 11 to
  // 14.
  if (pass.animation) {
    pass.animation = false;
    d.viewAnimation = static_cast<int16_t>(d.viewAnimation + (d.viewAnimation + 6 > 16 ? 3 : 6));
  }
}

}  // namespace

// Swaps rows from the outside in, 8 bytes at a time, so a small buffer serves for any row length.
// With five rows, 0 and 4 then 1 and 3 change places and row 2 stays.
void FlipBitmapVertically(uint8_t* bitmap, int32_t bytesPerRow, int32_t rows) {
  if (!bitmap || bytesPerRow <= 0) return;
  uint8_t row[8];
  for (int32_t i = 0, j = rows - 1; i < j; ++i, --j)
    for (int32_t b = 0; b < bytesPerRow; b += 8) {
      const int32_t n = std::min(8, bytesPerRow - b);
      uint8_t* p = bitmap + static_cast<size_t>(i) * bytesPerRow + b;
      uint8_t* q = bitmap + static_cast<size_t>(j) * bytesPerRow + b;
      std::memcpy(row, p, n);
      std::memcpy(p, q, n);
      std::memcpy(q, row, n);
    }
}

// Zero and up is an object picture, a negative -n is missile record n - 1, and kNoThingGraphic
// means there is nothing to draw. Callers must test for the last one before they look at the sign.
int32_t GetThingGraphicIndex(RN thing) {
  if (IsSpellRN(thing)) {
    switch (SpellNumber(thing)) {
      case 0: return -11;
      case 1: return -13;
      case 2: return -4;
      case 6:
      case 7: return -14;
      default: return -12;
    }
  }
  if (GetDBNumber(thing) == DB_WEAPON)
    if (const WeaponInfo* w = GetWeaponInfo(thing))
      if (const int32_t missile = w->damage & 0x1F) return -missile;  // the word's low byte
  const int32_t info = GetObjectInfoIndex(thing);
  if (info < 0 || info >= kObjectInfoCount) return kNoThingGraphic;
  const int32_t graphic = d.tablesItem559.objectInfo[info].graphic;
  return graphic < kObjectGraphicCount ? graphic : kNoThingGraphic;
}

MissileLook MissileOrientation(int32_t mode, int32_t direction, int32_t facing, int32_t index, int32_t column,
                               int32_t parity, bool mirrorLeft) {
  MissileLook look{0, false, false};
  if (mode == 3) return look;
  // Equal lowest bits mean that the missile flies along the line of sight, towards the viewer or
  // away; otherwise it crosses the view.
  if ((direction & 1) == (facing & 1)) {
    const bool away = direction == facing;
    look.variant = (mode == 1 && away) || (mode == 0 && parity == 0) ? 1 : 0;
    look.flipped = mode == 0 && index <= 1;
    look.mirrored = mirrorLeft && (column == 1 || (column == 0 && (index == 0 || index == 3)));
  } else {
    look.variant = mode == 2 ? 1 : 2;
    if (mode == 1 || mode == 2) {
      // The stored picture serves for flight to the left, so flight to the viewer's right is
      // mirrored.
      look.mirrored = direction == ((facing + 1) & 3);
    } else {
      look.flipped = parity != 0;
      look.mirrored = parity ? (index == 0 || index == 3) : (index == 1 || index == 2);
    }
  }
  return look;
}

CreatureLook CreatureOrientation(uint16_t flags, int32_t relativeFacing, uint8_t state, int32_t scale) {
  const bool fromSide = relativeFacing & 1, away = relativeFacing == 0;
  const bool attacking = state & 0x80, mirrorBit = state & 0x40;
  // The order matters: side, back, attack, front. A type without the picture asked for falls
  // through to the next test, so a creature without a side picture may show its attack or front
  // even when seen from the side.
  if ((flags & 0x08) && fromSide) return {CreatureView::kSide, relativeFacing == 1, false};
  if ((flags & 0x10) && away) return {CreatureView::kBack, false, false};
  if ((flags & 0x20) && attacking) return {CreatureView::kAttack, mirrorBit, false};
  const bool keptMirror = (flags & 0x04) && mirrorBit;
  const bool middle = scale == 20 && (flags & 0x180) == 0x180;
  return {CreatureView::kFront, keptMirror != middle, keptMirror};
}

void DrawCellThings(RN first, int32_t facing, int32_t x, int32_t y, int32_t viewSlot, uint16_t options) {
  if (first == RNeof || first == RNnul) return;
  Pass pass;
  pass.facing = facing & 3;
  pass.x = x;
  pass.y = y;
  pass.givenSlot = pass.slot = viewSlot;
  uint32_t list = options;
  // Bit 3 cannot occur in the first position of a plain list, so it marks a call with a mode.
  // 0x0218 is mode 1 with positions 1 and 2; 0x0349 is mode 2 with positions 4 and 3.
  if (options & 8) {
    pass.mode = options & 1 ? 2 : 1;
    list = options >> 4;
  }
  while (list && pass.count < 4) {
    const int32_t nibble = list & 15;
    list >>= 4;
    // The first nibble outside 1-4 ends the list. If it is the very first, the list stays empty
    // and the square is drawn as an alcove.
    if (nibble < 1 || nibble > 4) break;
    pass.list[pass.count++] = nibble;
  }
  pass.animation = d.viewAnimation == 10 || d.viewAnimation == 11;
  pass.lastPosition = pass.count ? (pass.list[pass.count - 1] - 1 + pass.facing) & 3 : (pass.facing + 2) & 3;
  // The body must run once even with an empty list, which is the alcove's case.
  do {
    DrawCellObjectsAndCreatures(pass, first);
  } while (pass.next < pass.count);
  if (!pass.clouds) return;
  if (DrawCellExplosions(pass, first) != 50 || pass.mode == 1 || d.endScreenFlag != 0) return;
  const int32_t es = pass.givenSlot + 3;
  if (es < 0 || es >= kFieldSlots) return;
  // The cage's field: the slot's field with its pattern one on, in a copy.
  uint8_t descriptor[8];
  std::memcpy(descriptor, Table558() + kFieldDescriptors + 8 * es, 8);
  // Changed in a copy, because the table's own descriptor also serves the plain field of this
  // slot.
  descriptor[0] = static_cast<uint8_t>(descriptor[0] + 1);
  DrawTeleporterField(descriptor, Table558() + kFieldPlaces + 8 * es);
}
