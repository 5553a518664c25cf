// The record types of the sixteen databases. A record is a packed run of
// 16-bit words and single bytes with no alignment: each type is a byte array
// with accessors over its words in memory order (little-endian; dungeon and
// save files hold the same words big-endian, see SwapDatabase). Bit numbers
// count in the 16-bit value of a word, bit 0 the least significant.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "dungeon/database.h"

inline uint16_t LoadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void StoreWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

template <int Size>
struct RecordBytes {
  uint8_t b[Size];

  uint16_t Word(int i) const { return LoadWord(b + 2 * i); }
  void SetWord(int i, uint16_t v) { StoreWord(b + 2 * i, v); }
  int32_t Bits(int word, int lo, int width) const { return (Word(word) >> lo) & ((1 << width) - 1); }
  void SetBits(int word, int lo, int width, int32_t value) {
    const uint16_t mask = static_cast<uint16_t>(((1 << width) - 1) << lo);
    SetWord(word, static_cast<uint16_t>((Word(word) & ~mask) | ((value << lo) & mask)));
  }
  bool Bit(int word, int bit) const { return Bits(word, bit, 1) != 0; }
  void SetBit(int word, int bit, bool on) { SetBits(word, bit, 1, on ? 1 : 0); }
};

// Word 0 of every record of databases 0-10, 14 and 15: the next object in its
// chain, RNeof at the end, RNnul when the record is free.
template <int Size>
struct ChainedRecord : RecordBytes<Size> {
  RN Next() const { return this->Word(0); }
  void SetNext(RN r) { this->SetWord(0, r); }
};

struct DoorRecord : ChainedRecord<4> {
  int32_t DoorType() const { return Bits(1, 0, 1); }  // the level's door type 0 or 1
  void SetDoorType(int32_t v) { SetBits(1, 0, 1, v); }
  int32_t Ornament() const { return Bits(1, 1, 4); }  // 0 none
  void SetOrnament(int32_t v) { SetBits(1, 1, 4, v); }
  bool OpensUpwards() const { return Bit(1, 5); }     // else sideways
  void SetOpensUpwards(bool on) { SetBit(1, 5, on); }
  bool HasButton() const { return Bit(1, 6); }
  void SetHasButton(bool on) { SetBit(1, 6, on); }
  bool FireballOpens() const { return Bit(1, 7); }
  void SetFireballOpens(bool on) { SetBit(1, 7, on); }
  bool CanBeBashed() const { return Bit(1, 8); }
  void SetCanBeBashed(bool on) { SetBit(1, 8, on); }
};

enum TeleporterScope : int32_t { TS_OBJECTS = 0, TS_MONSTERS = 1, TS_OBJECTS_AND_PARTY = 2, TS_EVERYTHING = 3 };

struct TeleporterRecord : ChainedRecord<6> {
  int32_t TargetX() const { return Bits(1, 0, 5); }
  void SetTargetX(int32_t v) { SetBits(1, 0, 5, v); }
  int32_t TargetY() const { return Bits(1, 5, 5); }
  void SetTargetY(int32_t v) { SetBits(1, 5, 5, v); }
  int32_t Rotation() const { return Bits(1, 10, 2); }  // quarter turns
  void SetRotation(int32_t v) { SetBits(1, 10, 2, v); }
  bool AbsoluteFacing() const { return Bit(1, 12); }  // "face", else "rotate"
  void SetAbsoluteFacing(bool on) { SetBit(1, 12, on); }
  int32_t Scope() const { return Bits(1, 13, 2); }    // TeleporterScope
  void SetScope(int32_t v) { SetBits(1, 13, 2, v); }
  bool Sound() const { return Bit(1, 15); }
  void SetSound(bool on) { SetBit(1, 15, on); }
  int32_t TargetLevel() const { return Bits(2, 8, 8); }  // byte 5
  void SetTargetLevel(int32_t v) { SetBits(2, 8, 8, v); }
};

struct TextRecord : ChainedRecord<4> {
  bool Visible() const { return Bit(1, 0); }
  void SetVisible(bool on) { SetBit(1, 0, on); }
  int32_t TextIndex() const { return Bits(1, 3, 13); }
  void SetTextIndex(int32_t v) { SetBits(1, 3, 13, v); }
};

enum ActuatorType : int32_t {
  ACTUATOR_DISABLED = 0,
  ACTUATOR_MONSTER_GENERATOR = 6,
  ACTUATOR_END_GAME = 18,
  ACTUATOR_DSA = 47,
  ACTUATOR_COUNTER = 48,
};

enum ActuatorAction : int32_t { AA_SET = 0, AA_CLEAR = 1, AA_TOGGLE = 2, AA_HOLD = 3 };

struct ActuatorRecord : ChainedRecord<10> {
  int32_t Type() const { return Bits(1, 0, 7); }        // "typ"
  void SetType(int32_t v) { SetBits(1, 0, 7, v); }
  int32_t Value() const { return Bits(1, 7, 9); }       // "val"
  void SetValue(int32_t v) { SetBits(1, 7, 9, v); }
  int32_t DSASlot() const { return Bits(1, 7, 5); }     // type 47: slot in the level's script index
  void SetDSASlot(int32_t v) { SetBits(1, 7, 5, v); }
  int32_t DSAState() const { return Bits(1, 12, 4); }   // type 47: the state kept in the actuator
  void SetDSAState(int32_t v) { SetBits(1, 12, 4, v); }
  bool OnceOnly() const { return Bit(2, 2); }           // "OO"
  void SetOnceOnly(bool on) { SetBit(2, 2, on); }
  int32_t Action() const { return Bits(2, 3, 2); }      // "act", ActuatorAction
  void SetAction(int32_t v) { SetBits(2, 3, 2, v); }
  bool NormallyClosed() const { return Bit(2, 5); }     // "NC", else "NO"
  void SetNormallyClosed(bool on) { SetBit(2, 5, on); }
  bool Audible() const { return Bit(2, 6); }            // "au"
  void SetAudible(bool on) { SetBit(2, 6, on); }
  int32_t Delay() const { return Bits(2, 7, 4); }       // "DL"; a generator's member count
  void SetDelay(int32_t v) { SetBits(2, 7, 4, v); }
  bool LocalEffect() const { return Bit(2, 11); }       // acts on its own cell
  void SetLocalEffect(bool on) { SetBit(2, 11, on); }
  int32_t WallDecoration() const { return Bits(2, 12, 4); }  // 0 none
  void SetWallDecoration(int32_t v) { SetBits(2, 12, 4, v); }
  int32_t TargetPosition() const { return Bits(3, 4, 2); }   // "TP"
  void SetTargetPosition(int32_t v) { SetBits(3, 4, 2, v); }
  int32_t TargetX() const { return Bits(3, 6, 5); }          // "TX"
  void SetTargetX(int32_t v) { SetBits(3, 6, 5, v); }
  int32_t TargetY() const { return Bits(3, 11, 5); }         // "TY"
  void SetTargetY(int32_t v) { SetBits(3, 11, 5, v); }
  int32_t GeneratorDelay() const { return b[7]; }           // a monster generator's delay
  void SetGeneratorDelay(int32_t v) { b[7] = static_cast<uint8_t>(v); }
  // Byte 8: bits 16-17 of parameter A (bits 0-1) and of parameter B (bits 2-3).
  int32_t ParameterHighBits() const { return b[8]; }
  void SetParameterHighBits(int32_t v) { b[8] = static_cast<uint8_t>(v); }
};

// The two 18-bit parameters of a type-47 actuator: word 2 (A) or word 3 (B)
// with bits 16-17 from byte 8. A setter replaces only its own two bits of byte 8.
int32_t GetActuatorParamA(const ActuatorRecord* a);
int32_t GetActuatorParamB(const ActuatorRecord* a);
void SetActuatorParamA(ActuatorRecord* a, int32_t value);
void SetActuatorParamB(ActuatorRecord* a, int32_t value);
bool IsActuatorNormallyClosed(const ActuatorRecord* a);
// Bit 8 of word 2 (a portrait actuator's "stop the disabling walk"), set or
// cleared; the other bits stay.
void SetActuatorWord2Bit8(ActuatorRecord* a, bool flag);

struct MonsterRecord : ChainedRecord<16> {
  RN Possessions() const { return Word(1); }            // RNeof: none
  void SetPossessions(RN r) { SetWord(1, r); }
  int32_t MonsterType() const { return b[4] & 0x1f; }
  void SetMonsterType(int32_t v) { b[4] = static_cast<uint8_t>((b[4] & 0xe0) | (v & 0x1f)); }
  int32_t KillCounter() const { return b[4] >> 5; }     // the counter its kills are counted in
  void SetKillCounter(int32_t v) { b[4] = static_cast<uint8_t>((b[4] & 0x1f) | (v & 7) << 5); }
  // While active: the entry in the active-group table; else the members'
  // cells, 2 bits a member.
  int32_t GroupIndex() const { return b[5]; }
  int32_t HitPoints(int member) const { return Word(3 + (member & 3)); }
  void SetHitPoints(int member, int32_t v) { SetWord(3 + (member & 3), static_cast<uint16_t>(v)); }
  int32_t FearFactor() const { return Bits(7, 0, 4); }
  void SetFearFactor(int32_t v) { SetBits(7, 0, 4, v); }
  int32_t IndexOfLastMonster() const { return Bits(7, 5, 2); }  // members - 1
  void SetIndexOfLastMonster(int32_t v) { SetBits(7, 5, 2, v); }
  int32_t Facing() const { return Bits(7, 8, 2); }      // while not active
  void SetFacing(int32_t v) { SetBits(7, 8, 2, v); }
  bool NeverReclaimed() const { return Bit(7, 10); }
  void SetNeverReclaimed(bool on) { SetBit(7, 10, on); }
  bool Hidden() const { return Bit(7, 11); }
  int32_t GroupFlags() const { return Bits(7, 12, 3); }  // read through the extended group option
  void SetGroupFlags(int32_t v) { SetBits(7, 12, 3, v); }
};

void SetGroupIndex(MonsterRecord* m, int32_t value);   // byte 5
void SetMonsterFlag11(MonsterRecord* m, int32_t value); // hidden: set when value is non-zero
void SetMonsterFlag12(MonsterRecord* m, int32_t value);

struct WeaponRecord : ChainedRecord<4> {
  int32_t Type() const { return Bits(1, 0, 7); }
  void SetType(int32_t v) { SetBits(1, 0, 7, v); }
  bool Important() const { return Bit(1, 7); }
  void SetImportant(bool on) { SetBit(1, 7, on); }
  bool Cursed() const { return Bit(1, 8); }
  void SetCursed(bool on) { SetBit(1, 8, on); }
  bool Poisoned() const { return Bit(1, 9); }
  void SetPoisoned(bool on) { SetBit(1, 9, on); }
  int32_t Charges() const { return Bits(1, 10, 4); }    // a torch's burn level
  void SetCharges(int32_t v) { SetBits(1, 10, 4, v); }
  bool Broken() const { return Bit(1, 14); }
  void SetBroken(bool on) { SetBit(1, 14, on); }
  bool Lit() const { return Bit(1, 15); }               // torches
  void SetLit(bool on) { SetBit(1, 15, on); }
};
bool IsWeaponImportant(const WeaponRecord* w);

struct ClothingRecord : ChainedRecord<4> {
  int32_t Type() const { return Bits(1, 0, 7); }
  void SetType(int32_t v) { SetBits(1, 0, 7, v); }
  bool Important() const { return Bit(1, 7); }
  void SetImportant(bool on) { SetBit(1, 7, on); }
  bool Cursed() const { return Bit(1, 8); }
  void SetCursed(bool on) { SetBit(1, 8, on); }
  int32_t Charges() const { return Bits(1, 9, 4); }
  void SetCharges(int32_t v) { SetBits(1, 9, 4, v); }
  bool Broken() const { return Bit(1, 13); }
  void SetBroken(bool on) { SetBit(1, 13, on); }
};

struct ScrollRecord : ChainedRecord<6> {
  RN Text() const { return Word(1); }                   // its TextRecord
  void SetText(RN r) { SetWord(1, r); }
  bool ShownAsType30() const { return Bit(2, 0); }      // else shown as type 31
  void SetShownAsType30(bool on) { SetBit(2, 0, on); }
};

struct PotionRecord : ChainedRecord<4> {
  int32_t Power() const { return Bits(1, 0, 8); }
  void SetPower(int32_t v) { SetBits(1, 0, 8, v); }
  int32_t Type() const { return Bits(1, 8, 7); }
  void SetType(int32_t v) { SetBits(1, 8, 7, v); }
  bool Important() const { return Bit(1, 15); }
  void SetImportant(bool on) { SetBit(1, 15, on); }
};

struct ChestRecord : ChainedRecord<8> {
  RN Contents() const { return Word(1); }               // RNeof: empty
  void SetContents(RN r) { SetWord(1, r); }
  int32_t ChestType() const { return Bits(2, 1, 2); }
  void SetChestType(int32_t v) { SetBits(2, 1, 2, v); }
  // Bytes 6 and 7 travel with the record and mean nothing to the game.
};

struct MiscRecord : ChainedRecord<4> {
  int32_t Type() const { return Bits(1, 0, 7); }
  void SetType(int32_t v) { SetBits(1, 0, 7, v); }
  bool Important() const { return Bit(1, 7); }
  void SetImportant(bool on) { SetBit(1, 7, on); }
  bool Cursed() const { return Bit(1, 8); }
  void SetCursed(bool on) { SetBit(1, 8, on); }
  int32_t Subtype() const { return Bits(1, 9, 5); }
  void SetSubtype(int32_t v) { SetBits(1, 9, 5, v); }
  // Charges, a container's fill level, or the champion a champion's bones belong to.
  int32_t Charges() const { return Bits(1, 14, 2); }
  void SetCharges(int32_t v) { SetBits(1, 14, 2, v); }
};
bool IsMiscImportant(const MiscRecord* m);

struct MissileRecord : ChainedRecord<8> {
  RN Object() const { return Word(1); }                 // the flying object, or an RNspell value
  void SetObject(RN r) { SetWord(1, r); }
  int32_t Energy() const { return b[4]; }               // remaining range
  void SetEnergy(int32_t v) { b[4] = static_cast<uint8_t>(v); }
  int32_t Attack() const { return b[5]; }
  void SetAttack(int32_t v) { b[5] = static_cast<uint8_t>(v); }
  int32_t TimerIndex() const { return Word(3); }
  void SetTimerIndex(int32_t v) { SetWord(3, static_cast<uint16_t>(v)); }
};

struct CloudRecord : ChainedRecord<4> {
  int32_t Type() const { return Bits(1, 0, 7); }        // the spell number; 50 the cage
  void SetType(int32_t v) { SetBits(1, 0, 7, v); }
  bool WholeSquare() const { return Bit(1, 7); }
  void SetWholeSquare(bool on) { SetBit(1, 7, on); }
  int32_t Strength() const { return Bits(1, 8, 8); }
  void SetStrength(int32_t v) { SetBits(1, 8, 8, v); }
};

static_assert(sizeof(DoorRecord) == 4 && alignof(DoorRecord) == 1);
static_assert(sizeof(TeleporterRecord) == 6 && sizeof(ActuatorRecord) == 10);
static_assert(sizeof(MonsterRecord) == 16 && sizeof(ChestRecord) == 8 && sizeof(MissileRecord) == 8);

// ---- typed access (no check that the RN belongs to that database) -------------
DoorRecord* GetDoorRecord(RN r);
TeleporterRecord* GetTeleporterRecord(RN r);
TextRecord* GetTextRecord(RN r);
ActuatorRecord* GetActuatorRecord(RN r);
MonsterRecord* GetMonsterRecord(RN r);
WeaponRecord* GetWeaponRecord(RN r);
ClothingRecord* GetClothingRecord(RN r);
ScrollRecord* GetScrollRecord(RN r);
PotionRecord* GetPotionRecord(RN r);
ChestRecord* GetChestRecord(RN r);
MiscRecord* GetMiscRecord(RN r);
MissileRecord* GetMissileRecord(RN r);
CloudRecord* GetCloudRecord(RN r);
// By record number; null outside the database.
DoorRecord* GetDoorRecordByNumber(int32_t n);
TextRecord* GetTextRecordByNumber(int32_t n);
ActuatorRecord* GetActuatorRecordByNumber(int32_t n);
MonsterRecord* GetMonsterRecordByNumber(int32_t n);
MiscRecord* GetMiscRecordByNumber(int32_t n);

// ---- object kinds ------------------------------------------------------------------
// The index into the object-information table (180 entries): scroll 0, chest
// 1 + type, potion 2 + type, weapon 23 + type, clothing 69 + type, misc 127 +
// type; -1 for other databases, RNnul, and a type beyond its kind's range.
constexpr int32_t kObjectInfoCount = 180;
int32_t GetObjectInfoIndex(RN r);
// The ObjectType under which the object is named and drawn.
int32_t GetDisplayedObjectType(RN r);
bool IsMiscType176To191(RN r);
bool IsMonsterNonMaterial(RN r);
bool IsMonsterLevitating(RN r);
int32_t GetMonsterVerticalSize(RN r);

// ---- byte order ----------------------------------------------------------------------
// Converts every record of a database between memory and file order; its own inverse.
void SwapDatabase(RecordDatabaseTable& table, int32_t db);
// The same over n records laid out at `records` (file images and tests).
void SwapRecords(int32_t db, uint8_t* records, int32_t n);
