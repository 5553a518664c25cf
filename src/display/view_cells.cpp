/*
 * Turns a dungeon square into the summary from which the view is drawn. SummarizeViewCell clears
 * the cell, switches on the room type and walks the square's chain of objects; solid walls and
 * closed false walls go through SummarizeWallCell. Random decorations are hashed before the chain
 * is read, so an actuator can replace them. The hashes keep no state, so the same square of the
 * same level hashes alike each time.
 */
#include "display/view_cells.h"

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "champions/champion_service.h"
#include "display/viewport.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/messages.h"
#include "frame/playback.h"

const ViewCellPlace kViewCellPlaces[kViewCellCount] = {
    {4, -2}, {4, 2}, {3, -2}, {3, 2}, {4, -1}, {4, 1}, {4, 0}, {3, -1}, {3, 1}, {3, 0}, {2, -2},
    {2, 2},  {2, -1}, {2, 1}, {2, 0}, {1, -1}, {1, 1}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};

// Packs the eight codes that have programs into columns 0-7: teleporter 5 becomes 3 and front door
// 17 becomes 5. VSQ_TYPE7 gives 255, which must not be used as a column.
int32_t ViewCellKindOf(int32_t squareCode) {
  static const uint8_t kKinds[20] = {0, 1, 2, 255, 255, 3, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 4, 5, 6, 7};
  return squareCode >= 0 && squareCode < 20 ? kKinds[squareCode] : 255;
}

namespace {

constexpr int32_t kPortraitActuator = 127;
constexpr int32_t kScriptActuator = 47;
constexpr int32_t kIllegalWallGraphicWarning = 1;  // bit 0 of d.warningsShown

int32_t RandomWallDecorationCount() {
  return d.currentLevelDescriptor ? d.currentLevelDescriptor[10] >> 4 : 0;
}
int32_t FloorDecorationCount() { return d.currentLevelDescriptor ? d.currentLevelDescriptor[11] & 15 : 0; }
int32_t RandomFloorDecorationCount() {
  return d.currentLevelDescriptor ? d.currentLevelDescriptor[11] >> 4 : 0;
}

bool CarriesDecoration(const ActuatorRecord* a) {
  // The level index's slot names exactly 255: the actuator carries a
  // decoration (any other value is a script or none).
  const int32_t level = d.currentLevel, slot = a->DSASlot();
  return level >= 0 && level < kDSALevels && slot >= 0 && slot < kDSASlots && DSALevelIndex[level][slot] == 255;
}

// Side 2 is the face turned to the party. Side 0, the far face, has no field of its own and must
// not be passed, since it would land in info3.
int32_t& InfoOfSide(ViewCell& c, int32_t side) { return side == 1 ? c.info1 : side == 2 ? c.info2 : c.info3; }
RN& TextOfSide(ViewCell& c, int32_t side) { return side == 1 ? c.text1 : side == 2 ? c.text2 : c.text3; }

// The floor decoration of the last actuator of a chain, or of a script
// actuator that carries one.
void ScanFloorChain(ViewCell& c, RN first) {
  const int32_t limit = ChainStepLimit();
  int32_t steps = 0;
  for (RN r = first; r != RNeof && r != RNnul && steps < limit; r = NextObject(r), ++steps) {
    if (GetDBNumber(r) != DB_ACTUATOR) continue;
    const ActuatorRecord* a = GetActuatorRecord(r);
    if (!a) continue;
    if (a->Type() == kScriptActuator && CarriesDecoration(a)) {
      // 14 bits of the parameter: the width of a custom floor decoration id.
      c.info3 = (GetActuatorParamB(a) & 0x3FFF) | 0x4000;
    } else {
      // Each actuator overwrites info3, so the last one counts, and a number above the level's
      // count leaves 0.
      const int32_t v = a->WallDecoration();
      c.info3 = v > FloorDecorationCount() ? 0 : v;
    }
  }
  c.firstThing = first;
}

// Sets the footprint bit 0x8000 that DrawFloorDecoration tests. It must run after ScanFloorChain,
// which assigns info3 whole and would wipe the bit. Scent numbers start at 1: k 5 tests entry 4
// against the range, whose end is exclusive.
void Marks(ViewCell& c) {
  const int32_t k = champions.FindScentAt(c.x, c.y);
  if (k > 0 && d.party.footprintsStart <= k - 1 && k - 1 < d.party.footprintsEnd) c.info3 |= 0x8000;
  if (d.gameTime > 0 && c.y >= 0 && c.y < 32 && c.x >= 0 && TestStoredLevelBit(d.currentLevel, c.x, c.y, 0))
    c.info3 |= 0x8000;
}

// The first thing of a square's chain in a database above the actuators'
// (doors, teleporters, texts and actuators are skipped).
RN FirstAboveActuators(int32_t x, int32_t y) { return FindFirstNonFixture(x, y); }

}  // namespace

// The casts to 16 bits are part of the result: wider arithmetic would choose other decorations.
// With header word 0, a = b = 1 and m 30, t is 31417, u is 15708 + 11 = 15719, and 3929 % 30 gives
// 29.
int32_t DecorationHash(int32_t a, int32_t b, int32_t m) {
  const uint16_t h = d.dungeonHeader ? static_cast<uint16_t>(d.dungeonHeader[0] | d.dungeonHeader[1] << 8) : 0;
  const uint16_t t = static_cast<uint16_t>(a * 31417);
  const uint16_t u = static_cast<uint16_t>(t / 2 + 11 * b + h);
  return m > 0 ? (u / 4) % m : 0;
}

// With m 30 and count 5, hashes 0-4 give decorations 1-5 and 5-29 give none, so a larger count
// also makes decorated squares more frequent.
int32_t FloorDecorationHash(int32_t allowed, int32_t count, int32_t x, int32_t y, int32_t m) {
  if (!allowed) return 0;
  const int32_t v = DecorationHash(32 * x + y + 2000, 64 * d.currentLevel + d.levelWidth + d.levelHeight + 3000, m);
  return v < count ? v + 1 : 0;
}

bool IsListedDecoration(int32_t slot) {
  // Callers pass a one-based number less 1, so -1 means no decoration and must not match a list
  // entry.
  if (slot < 0) return false;
  for (int16_t s : d.levelAlcoveDecorations)
    if (s == slot) return true;
  return false;
}

void WallDecorationHash(ViewCell& c, int32_t allowed1, int32_t allowed2, int32_t allowed3, int32_t facing,
                        int32_t x, int32_t y, bool closedFalseWall) {
  const int32_t count = RandomWallDecorationCount();
  const int32_t allowed[3] = {allowed1, allowed2, allowed3};
  for (int k = 1; k <= 3; ++k) {
    // The hash takes the absolute direction: face 2 is k 2 when facing 0 and k 1 when facing 1,
    // with the same value both times.
    const int32_t dir = (facing + k) & 3;
    InfoOfSide(c, k) = FloorDecorationHash(allowed[k - 1], count, x, (y + 1) * (dir + 1), 30);
  }
  const bool outside = x < 0 || y < 0 || x >= d.levelWidth || y >= d.levelHeight;
  if (closedFalseWall || outside)
    for (int k = 1; k <= 3; ++k)
      if (IsListedDecoration(InfoOfSide(c, k) - 1)) InfoOfSide(c, k) = 0;
}

// The text fields must hold RNeof on entry, as SummarizeViewCell leaves them; any other value
// counts as a text and can clear that side's decoration.
void SummarizeWallCell(ViewCell& c, int32_t facing, bool closedFalseWall) {
  const CellFlags flags = GetCellFlags(c.x, c.y);
  const RN first = GetFirstObject(c.x, c.y);
  c.squareCode = VSQ_WALL;
  bool decoratedByActuator[4] = {false, false, false, false};
  c.portrait = 0;
  int32_t allowed[4] = {0, 0, 0, 0};
  if (facing < 0 || facing > 3) {
    ReportUnusedCode(42656);
    allowed[1] = allowed[2] = allowed[3] = flags & 8;
  } else {
    // A solid wall has one permission bit a face, bit 3 for direction 0 down to bit 0 for
    // direction 3; a false wall has a single bit for all its faces.
    for (int s = 1; s <= 3; ++s)
      allowed[s] = closedFalseWall ? flags & 8 : (flags >> (3 - ((facing + s) & 3))) & 1;
  }
  WallDecorationHash(c, allowed[1], allowed[2], allowed[3], facing, c.x, c.y, closedFalseWall);
  const int32_t limit = ChainStepLimit();
  int32_t steps = 0;
  RN r = first;
  for (; r != RNeof && r != RNnul && steps < limit; r = NextObject(r), ++steps) {
    const DatabaseNumber db = GetDBNumber(r);
    // The loop relies on fixtures coming first in the chain: the first object past them ends it,
    // and r becomes firstThing below.
    if (db == DB_NONE || db > DB_ACTUATOR) break;
    if (db == DB_DOOR || db == DB_TELEPORTER) continue;
    // Facing 3 and position 1 give (1 - 3) & 3 = 2, the front face.
    const int32_t side = (GetObjectPosition(r) - facing) & 3;
    if (side == 0) continue;
    if (db == DB_TEXT) {
      const TextRecord* t = GetTextRecord(r);
      if (t && t->Visible()) TextOfSide(c, side) = r;
      continue;
    }
    const ActuatorRecord* a = GetActuatorRecord(r);
    if (!a) continue;
    if (a->Type() == kScriptActuator) {
      // 16 bits of the parameter: the width of a custom wall decoration id.
      if (CarriesDecoration(a)) InfoOfSide(c, side) = (GetActuatorParamA(a) & 0xFFFF) | 0x10000;
    } else if (!(a->Type() == kPortraitActuator && a->LocalEffect())) {
      int32_t v = a->WallDecoration();
      decoratedByActuator[side] = true;
      // Numbers from 1 to the count are real decorations. DrawWallDecoration reads count + 1 as
      // the wall text, so larger values must not pass.
      if (v > d.levelDecorationCount) {
        v = 0;
        if (!(viewState.warningsShown & kIllegalWallGraphicWarning)) {
          viewState.warningsShown |= kIllegalWallGraphicWarning;
          if (!IsPlaybackActive()) ShowMessageBox("Illegal Wall Graphic\nI will not warn you again!", "Warning");
        }
      }
      InfoOfSide(c, side) = v;
    }
    // Stored plus 1 so that 0 can mean no portrait; DrawWallDecoration takes the 1 off again.
    if (a->Type() == kPortraitActuator && side == 2 && !a->Bit(2, 10)) c.portrait = a->Value() + 1;
  }
  // A text displaces the hashed decoration of its side, but not one set by an ordinary actuator.
  for (int s = 1; s <= 3; ++s)
    if (TextOfSide(c, s) != RNeof && !decoratedByActuator[s]) InfoOfSide(c, s) = 0;
  c.firstThing = (r == RNnul) ? RNeof : r;
  if (closedFalseWall && c.x != d.partyX && c.y != d.partyY) c.firstThing = RNeof;
}

void SummarizeViewCell(ViewCell& c, int32_t facing) {
  c.text1 = c.text2 = c.text3 = RNeof;
  c.firstThing = RNeof;
  c.info1 = c.info2 = c.info3 = 0;
  const CellFlags flags = GetCellFlags(c.x, c.y);
  c.squareCode = RoomTypeOf(flags);
  const RN first = GetFirstObject(c.x, c.y);
  const int32_t parity = facing & 1;
  switch (RoomTypeOf(flags)) {
    case ROOM_STONE:
      SummarizeWallCell(c, facing, false);
      break;
    case ROOM_OPEN:
      c.info3 = FloorDecorationHash(flags & 8, RandomFloorDecorationCount(), c.x, c.y, 30);
      ScanFloorChain(c, first);
      Marks(c);
      break;
    case ROOM_PIT:
      if (flags & CF_PIT_OPEN) {
        c.info1 = flags & 4;
        ScanFloorChain(c, first);
        if (flags & CF_PIT_NO_FALL) Marks(c);
      } else {
        c.squareCode = VSQ_FLOOR;
        ScanFloorChain(c, first);
        Marks(c);
      }
      break;
    case ROOM_STAIRS:
      c.squareCode = ((flags >> 3) & 1) == parity ? VSQ_STAIRS_A : VSQ_STAIRS_B;
      c.info1 = flags & 4;
      c.firstThing = FirstAboveActuators(c.x, c.y);
      break;
    case ROOM_DOOR:
      // Bit 3 is the door's axis. Facings 0 and 2 share parity 0 and so see the door alike.
      if (((flags >> 3) & 1) == parity) {
        c.squareCode = VSQ_DOOR_SIDE;
      } else {
        c.squareCode = VSQ_DOOR_FRONT;
        c.info1 = flags & 7;
        const RN door = FindDoor(c.x, c.y);
        const uint8_t* record = GetRecordAddress(door);
        c.info2 = record ? RecordNumberOfAddress(DatabaseTable, record, DB_DOOR) : 0;
      }
      ScanFloorChain(c, first);
      Marks(c);
      break;
    case ROOM_TELEPORTER:
      c.info1 = (flags & 12) == 12 ? 1 : 0;
      ScanFloorChain(c, first);
      Marks(c);
      break;
    case ROOM_FALSEWALL:
      if (!(flags & 4)) {
        SummarizeWallCell(c, facing, true);
        break;
      }
      c.squareCode = VSQ_FLOOR;
      c.info3 = FloorDecorationHash(flags & 8, RandomFloorDecorationCount(), c.x, c.y, 30);
      ScanFloorChain(c, first);
      Marks(c);
      break;
    default:  // room type 7
      c.firstThing = FirstAboveActuators(c.x, c.y);
      Marks(c);
      break;
  }
  // Must follow the switch, whose branches change squareCode.
  c.kind = ViewCellKindOf(c.squareCode);
}

const WeaponInfo* GetWeaponInfo(RN weapon) {
  const WeaponRecord* w = GetWeaponRecord(weapon);
  if (!w) return nullptr;
  const int32_t type = w->Word(1) & 0x7F;
  if (type >= 46) return nullptr;
  return &d.tablesItem559.weaponTable[type];
}

bool IsMonsterGroupHidden(const MonsterRecord* group) {
  return group && fileSettings.hiddenGroupsEnabled && group->Hidden();
}
