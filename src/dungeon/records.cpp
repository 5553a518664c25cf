/*
 * Resolves object references to typed records and derives object kinds from their packed bits. A
 * reference goes through the object index to a database and record number, and from there to the
 * record's bytes. Kind queries use a lookup that answers quietly for a reference that is invalid,
 * free or of another database, then combine record bits with the shared game tables. The typed
 * getters cast whatever address they are given. The byte-order part at the end works on whole
 * arrays of records and needs no references.
 */
#include "dungeon/records.h"

#include "common/game_record.h"
#include "display/game_tables_service.h"

namespace {

// The database of a valid, in-use RN; DB_NONE otherwise, without a box.
int32_t QuietDatabaseOf(RN r) {
  // The validity test must come first, because r is the subscript into the index arrays on the
  // rest of the line and on the next one.
  if (!IsValidRN(r) || ObjectIndirectIndex.objectIndexRecord[r] == kIndexFreeRecord) return DB_NONE;
  return ObjectIndirectIndex.objectIndexDB[r] & kIndexDatabaseMask;
}

// The record of an RN when it belongs to database db, else null.
uint8_t* RecordOfKind(RN r, int32_t db) {
  // Callers cast the result to the record type of db, so a mismatch has to end here: the same bits
  // mean different things in each kind.
  if (QuietDatabaseOf(r) != db) return nullptr;
  return RecordAddress(DatabaseTable, db, ObjectIndirectIndex.objectIndexRecord[r]);
}

}  // namespace

// ---- type-47 parameters and small record operations ---------------------------------

int32_t GetActuatorParamA(const ActuatorRecord* a) { return a->Word(2) | (a->b[8] & 0x03) << 16; }
// Bits 2-3 of byte 8 move up 14 places to become bits 16-17. With word 3 at 0xABCD and byte 8 at
// 0x08, the result is 0x20000 | 0xABCD = 0x2ABCD.
int32_t GetActuatorParamB(const ActuatorRecord* a) { return a->Word(3) | (a->b[8] & 0x0c) << 14; }

// The cast keeps the low 16 bits for word 2, and bits 16-17 go to byte 8. Anything above bit 17 is
// dropped without notice.
void SetActuatorParamA(ActuatorRecord* a, int32_t value) {
  a->SetWord(2, static_cast<uint16_t>(value));
  a->b[8] = static_cast<uint8_t>((a->b[8] & ~0x03) | ((value >> 16) & 0x03));
}

void SetActuatorParamB(ActuatorRecord* a, int32_t value) {
  a->SetWord(3, static_cast<uint16_t>(value));
  // Shifting by 14 rather than 16 lands bits 16-17 directly on bits 2-3: 0x2ABCD >> 14 is 10, and
  // masked with 0x0c it gives 8. The first mask keeps parameter A's bits.
  a->b[8] = static_cast<uint8_t>((a->b[8] & ~0x0c) | ((value >> 14) & 0x0c));
}

bool IsActuatorNormallyClosed(const ActuatorRecord* a) { return a->NormallyClosed(); }
void SetActuatorWord2Bit8(ActuatorRecord* a, bool flag) { a->SetBit(2, 8, flag); }
bool IsWeaponImportant(const WeaponRecord* w) { return w->Important(); }
bool IsMiscImportant(const MiscRecord* m) { return m->Important(); }

// Only the low 8 bits of value are stored, so 256 would become 0.
void SetGroupIndex(MonsterRecord* m, int32_t value) { m->b[5] = static_cast<uint8_t>(value); }
void SetMonsterFlag11(MonsterRecord* m, int32_t value) { m->SetBit(7, 11, value != 0); }
void SetMonsterFlag12(MonsterRecord* m, int32_t value) { m->SetBit(7, 12, value != 0); }

// ---- typed access -------------------------------------------------------------------

DoorRecord* GetDoorRecord(RN r) { return reinterpret_cast<DoorRecord*>(GetRecordAddress(r)); }
// These casts work at any address because the record types are plain byte arrays with alignment 1.
// A null address stays null, so callers can test the result.
TeleporterRecord* GetTeleporterRecord(RN r) { return reinterpret_cast<TeleporterRecord*>(GetRecordAddress(r)); }
TextRecord* GetTextRecord(RN r) { return reinterpret_cast<TextRecord*>(GetRecordAddress(r)); }
ActuatorRecord* GetActuatorRecord(RN r) { return reinterpret_cast<ActuatorRecord*>(GetRecordAddress(r)); }
MonsterRecord* GetMonsterRecord(RN r) { return reinterpret_cast<MonsterRecord*>(GetRecordAddress(r)); }
WeaponRecord* GetWeaponRecord(RN r) { return reinterpret_cast<WeaponRecord*>(GetRecordAddress(r)); }
ClothingRecord* GetClothingRecord(RN r) { return reinterpret_cast<ClothingRecord*>(GetRecordAddress(r)); }
ScrollRecord* GetScrollRecord(RN r) { return reinterpret_cast<ScrollRecord*>(GetRecordAddress(r)); }
PotionRecord* GetPotionRecord(RN r) { return reinterpret_cast<PotionRecord*>(GetRecordAddress(r)); }
ChestRecord* GetChestRecord(RN r) { return reinterpret_cast<ChestRecord*>(GetRecordAddress(r)); }
MiscRecord* GetMiscRecord(RN r) { return reinterpret_cast<MiscRecord*>(GetRecordAddress(r)); }
MissileRecord* GetMissileRecord(RN r) { return reinterpret_cast<MissileRecord*>(GetRecordAddress(r)); }
CloudRecord* GetCloudRecord(RN r) { return reinterpret_cast<CloudRecord*>(GetRecordAddress(r)); }

// The number is a position in the database, not an RN: the object index is not consulted, so a
// free record can be returned too.
DoorRecord* GetDoorRecordByNumber(int32_t n) {
  return reinterpret_cast<DoorRecord*>(RecordAddress(DatabaseTable, DB_DOOR, n));
}
TextRecord* GetTextRecordByNumber(int32_t n) {
  return reinterpret_cast<TextRecord*>(RecordAddress(DatabaseTable, DB_TEXT, n));
}
ActuatorRecord* GetActuatorRecordByNumber(int32_t n) {
  return reinterpret_cast<ActuatorRecord*>(RecordAddress(DatabaseTable, DB_ACTUATOR, n));
}
MonsterRecord* GetMonsterRecordByNumber(int32_t n) {
  return reinterpret_cast<MonsterRecord*>(RecordAddress(DatabaseTable, DB_MONSTER, n));
}
MiscRecord* GetMiscRecordByNumber(int32_t n) {
  return reinterpret_cast<MiscRecord*>(RecordAddress(DatabaseTable, DB_MISC, n));
}

// ---- object kinds ---------------------------------------------------------------------

int32_t GetObjectInfoIndex(RN r) {
  const int32_t db = QuietDatabaseOf(r);
  // DB_NONE is caught before the lookup, since RecordOfKind would take it as a match for a
  // reference that has no database.
  const uint8_t* p = db == DB_NONE ? nullptr : RecordOfKind(r, db);
  if (!p) return -1;
  // Each kind owns a run of the 180-entry table; a type beyond its run would
  // name another kind's entry or lie past the table.
  int32_t first = 0, type = 0, types = 0;
  switch (db) {
    case DB_SCROLL:
      return 0;
    case DB_CHEST:
      first = 1, type = reinterpret_cast<const ChestRecord*>(p)->ChestType(), types = 1;
      break;
    case DB_POTION:
      first = 2, type = reinterpret_cast<const PotionRecord*>(p)->Type(), types = 21;
      break;
    case DB_WEAPON:
      first = 23, type = reinterpret_cast<const WeaponRecord*>(p)->Type(), types = 46;
      break;
    case DB_CLOTHING:
      first = 69, type = reinterpret_cast<const ClothingRecord*>(p)->Type(), types = 58;
      break;
    case DB_MISC:
      first = 127, type = reinterpret_cast<const MiscRecord*>(p)->Type(), types = 53;
      break;
    default:
      return -1;
  }
  // A potion of type 20 gives 2 + 20 = 22, the last of its run; type 21 would give 23, the first
  // weapon, and so yields -1. A chest passes only with type 0.
  return type < types ? first + type : -1;
}

int32_t GetDisplayedObjectType(RN r) {
  const int32_t base = gameTables.GetObjectType(r);
  if (base == 255) return 255;
  switch (base) {
    case 0:  // the compass shows the party's facing
      // The mask keeps the result within types 0 to 3, one for each facing.
      return d.partyFacing & 3;
    case 4:
      // The base type comes from a table, so the record's database is checked before its bits are
      // read as a weapon's. An unlit one keeps type 4.
      if (auto* w = reinterpret_cast<const WeaponRecord*>(RecordOfKind(r, DB_WEAPON)); w && w->Lit())
        return 4 + gameTables.TorchTypeOffset(w->Charges());
      return base;
    case 30:
      if (auto* s = reinterpret_cast<const ScrollRecord*>(RecordOfKind(r, DB_SCROLL)); s && !s->ShownAsType30())
        return 31;
      return base;
    case 8:
    case 10:
    case 12:
      // The charged form is the next type number: type 8 with any charge left shows as 9, and
      // falls back to 8 at zero.
      if (auto* m = reinterpret_cast<const MiscRecord*>(RecordOfKind(r, DB_MISC)); m && m->Charges() != 0)
        return base + 1;
      return base;
    case 14:
    case 16:
    case 18:
    case 20:
    case 23:
    case 25:
      // The same step to the next type, but the charges are read from a weapon record, where they
      // lie in other bits than in a misc record.
      if (auto* w = reinterpret_cast<const WeaponRecord*>(RecordOfKind(r, DB_WEAPON)); w && w->Charges() != 0)
        return base + 1;
      return base;
    default:
      return base;
  }
}

bool IsMiscType176To191(RN r) {
  if (QuietDatabaseOf(r) != DB_MISC) return false;
  // The range is tested on the displayed type, after any change for charges, not on the type bits
  // in the record.
  const int32_t t = GetDisplayedObjectType(r);
  return t >= 176 && t <= 191;
}

namespace {
// Anything but a monster group gives 0, so the single-bit queries below answer false for it.
uint16_t GroupTypeFlags(RN r) {
  const auto* m = reinterpret_cast<const MonsterRecord*>(RecordOfKind(r, DB_MONSTER));
  return m ? gameTables.MonsterTypeFlags(m->MonsterType()) : 0;
}
}  // namespace

bool IsMonsterNonMaterial(RN r) { return (GroupTypeFlags(r) >> 6) & 1; }
bool IsMonsterLevitating(RN r) { return (GroupTypeFlags(r) >> 5) & 1; }

int32_t GetMonsterVerticalSize(RN r) {
  // Tested separately because the zero flags of a non-monster would give size 0 instead of 1.
  if (!RecordOfKind(r, DB_MONSTER)) return 1;
  // Bits 7-8 hold the size, 0 to 3: flags of 0x0100 give 2.
  return (GroupTypeFlags(r) >> 7) & 3;
}

// ---- byte order ---------------------------------------------------------------------------

namespace {

// How each record is laid out for the byte swap: 'W' a 16-bit word (two bytes
// exchanged), 'L' a 32-bit word (four bytes reversed), 'B' a byte left in place.
constexpr const char* kSwapLayout[kDatabaseCount] = {
    "WW",      // door
    "WWW",     // teleporter
    "WW",      // text
    "WWWWBB",  // actuator
    "WWBBWWWWW",  // monster group: words 0, 1, bytes 4, 5, words 3-7
    "WW",      // weapon
    "WW",      // clothing
    "WWW",     // scroll
    "WW",      // potion
    "WWWBB",   // chest
    "WW",      // misc
    "WWLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL",  // store block: 63 longs
    "BB",      // spare 12
    "BB",      // spare 13
    "WWBBW",   // missile
    "WW",      // cloud
};

constexpr int32_t LayoutBytes(const char* s) {
  int32_t n = 0;
  // The actuator's "WWWWBB" counts 4 * 2 + 2 = 10 bytes.
  for (; *s; ++s) n += *s == 'W' ? 2 : *s == 'L' ? 4 : 1;
  return n;
}

constexpr bool LayoutsMatchSizes() {
  for (int32_t db = 0; db < kDatabaseCount; ++db)
    if (LayoutBytes(kSwapLayout[db]) != kRecordSize[db]) return false;
  return true;
}
// SwapRecords steps between records by kRecordSize but within a record by the layout, so a layout
// too short would leave bytes unswapped and one too long would run into the next record.
static_assert(LayoutsMatchSizes(), "a swap layout does not cover its record");

}  // namespace

void SwapRecords(int32_t db, uint8_t* records, int32_t n) {
  if (db < 0 || db >= kDatabaseCount || !records) return;
  const char* layout = kSwapLayout[db];
  const size_t size = static_cast<size_t>(kRecordSize[db]);
  for (int32_t i = 0; i < n; ++i) {
    // Each record's start is computed afresh from its number; p is then moved along by the layout
    // letters.
    uint8_t* p = records + static_cast<size_t>(i) * size;
    for (const char* c = layout; *c; ++c) {
      switch (*c) {
        case 'W': {
          const uint8_t t = p[0];
          p[0] = p[1];
          p[1] = t;
          p += 2;
          break;
        }
        case 'L': {
          uint8_t t = p[0];
          p[0] = p[3];
          p[3] = t;
          t = p[1];
          p[1] = p[2];
          p[2] = t;
          p += 4;
          break;
        }
        // Single bytes, such as bytes 4 and 5 of a monster group, have no order to change and are
        // only stepped over.
        default:
          p += 1;
          break;
      }
    }
  }
}

void SwapDatabase(RecordDatabaseTable& table, int32_t db) {
  // The range must be checked here as well as in SwapRecords, because db subscripts the table
  // before that call is made.
  if (db < 0 || db >= kDatabaseCount) return;
  SwapRecords(db, table.base[db], table.count[db]);
}
