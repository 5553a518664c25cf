// The champion block: four 800-byte Character records and the 128-byte Party
// block behind them. The block goes to saved games as one 3328-byte piece and
// the keyed record store keeps single records of champions outside the party,
// so every offset, width and reserved byte here is a file format: the
// static_asserts below pin each of them.
//
// In memory every multi-byte field is in the machine's order. The saved form
// is mixed: most words are big-endian, a few fields stay in little-endian
// order (see ConvertChampionBlockByteOrder in champions/champion_block.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/rn.h"

// One skill: temporary experience, then experience. The 32-bit part lies at
// an offset of 2 modulo 4 inside the record, so the entry is packed with
// 2-byte alignment; read and write its members by value (never take their
// address).
struct __attribute__((packed, aligned(2))) SkillEntry {
  uint16_t temporaryExperience;
  uint32_t experience;
};
static_assert(sizeof(SkillEntry) == 6 && alignof(SkillEntry) == 2);

// One attribute: byte 0 the maximum (base value), byte 1 the current value,
// byte 2 the minimum. A stored byte above 240 reads as 0 through the accessors.
struct AttributeTriple {
  uint8_t maximum;
  uint8_t current;
  uint8_t minimum;
};
static_assert(sizeof(AttributeTriple) == 3);

enum Attribute : int {
  ATTR_LUCK = 0,
  ATTR_STRENGTH = 1,
  ATTR_DEXTERITY = 2,
  ATTR_WISDOM = 3,
  ATTR_VITALITY = 4,
  ATTR_ANTI_MAGIC = 5,
  ATTR_ANTI_FIRE = 6,
};
constexpr int kAttributeCount = 7;
constexpr int kSkillCount = 20;
constexpr int kPossessionCount = 30;  // slots 0-29 of the record; 30-37 are the open chest

enum PossessionSlot : int {
  SLOT_READY_HAND = 0,
  SLOT_ACTION_HAND = 1,
  SLOT_HEAD = 2,
  SLOT_TORSO = 3,
  SLOT_LEGS = 4,
  SLOT_FEET = 5,
  SLOT_POUCH = 6,
  SLOT_QUIVER_7 = 7,
  SLOT_QUIVER_8 = 8,
  SLOT_QUIVER_9 = 9,
  SLOT_NECK = 10,
  SLOT_POUCH_FIRST = 11,   // the first slot tried for a scroll or potion
  SLOT_QUIVER_FIRST = 12,  // the first slot tried to refill a hand
  SLOT_BACKPACK_FIRST = 13,
  SLOT_BACKPACK_LAST = 29,
  SLOT_CHEST_FIRST = 30,
  SLOT_CHEST_LAST = 37,
};

// Character.flags bits.
enum CharacterFlag : uint16_t {
  CF_CANNOT_ACT = 0x0008,
  CF_MALE = 0x0010,
  CF_REDRAW_NAME = 0x0080,
  CF_REDRAW_BARS = 0x0100,
  CF_REDRAW_LOAD = 0x0200,
  CF_REDRAW_FACING = 0x0400,
  CF_REDRAW_LOWER_PANEL = 0x0800,
  CF_REDRAW_STATUS_BOX = 0x1000,
  CF_REDRAW_SLOTS = 0x2000,
  CF_PRESENT_VIEWPORT = 0x4000,
  CF_REDRAW_ACTION_HAND = 0x8000,
};
constexpr uint16_t kCharacterRedrawBits = 0xff80;  // bits 7-15, cleared by DrawChampionState

struct Character {
  char name[8];              //   0
  char title[20];            //   8
  uint8_t facing;            //  28
  uint8_t position;          //  29
  uint8_t byte30;            //  30
  uint8_t byte31;            //  31
  uint8_t currentAction;     //  32  AttackType, 255 none
  uint8_t symbolCount;       //  33
  char symbols[5];           //  34
  uint8_t reserved39;        //  39
  uint8_t restoreFacing;     //  40
  uint8_t turnPending;       //  41
  uint8_t poisonCount;       //  42
  uint8_t reserved43;        //  43
  uint16_t actionTimer;      //  44  saved big-endian from here ...
  uint16_t damageTimer;      //  46
  uint16_t flags;            //  48
  uint16_t wounds;           //  50
  int16_t health;            //  52
  int16_t maxHealth;         //  54
  int16_t stamina;           //  56
  int16_t maxStamina;        //  58
  int16_t mana;              //  60
  int16_t maxMana;           //  62
  int16_t word64;            //  64
  int16_t food;              //  66
  int16_t water;             //  68  ... to here
  AttributeTriple attributes[kAttributeCount];  //  70
  uint8_t reserved91;        //  91
  SkillEntry skills[kSkillCount];               //  92  both parts big-endian
  RN possessions[kPossessionCount];             // 212  big-endian
  uint16_t load;             // 272  big-endian
  int16_t shieldStrength;    // 274  big-endian
  uint32_t scriptFlags;      // 276  little-endian in saved games
  uint16_t id;               // 280  little-endian in saved games
  uint8_t reserved282[54];   // 282  kept and saved
  uint8_t portrait[464];     // 336  32 x 29 four-plane bitmap, 16 bytes a row
};

static_assert(sizeof(Character) == 800);
static_assert(offsetof(Character, name) == 0);
static_assert(offsetof(Character, title) == 8);
static_assert(offsetof(Character, facing) == 28);
static_assert(offsetof(Character, position) == 29);
static_assert(offsetof(Character, byte30) == 30);
static_assert(offsetof(Character, byte31) == 31);
static_assert(offsetof(Character, currentAction) == 32);
static_assert(offsetof(Character, symbolCount) == 33);
static_assert(offsetof(Character, symbols) == 34);
static_assert(offsetof(Character, reserved39) == 39);
static_assert(offsetof(Character, restoreFacing) == 40);
static_assert(offsetof(Character, turnPending) == 41);
static_assert(offsetof(Character, poisonCount) == 42);
static_assert(offsetof(Character, reserved43) == 43);
static_assert(offsetof(Character, actionTimer) == 44);
static_assert(offsetof(Character, damageTimer) == 46);
static_assert(offsetof(Character, flags) == 48);
static_assert(offsetof(Character, wounds) == 50);
static_assert(offsetof(Character, health) == 52);
static_assert(offsetof(Character, maxHealth) == 54);
static_assert(offsetof(Character, stamina) == 56);
static_assert(offsetof(Character, maxStamina) == 58);
static_assert(offsetof(Character, mana) == 60);
static_assert(offsetof(Character, maxMana) == 62);
static_assert(offsetof(Character, word64) == 64);
static_assert(offsetof(Character, food) == 66);
static_assert(offsetof(Character, water) == 68);
static_assert(offsetof(Character, attributes) == 70);
static_assert(offsetof(Character, reserved91) == 91);
static_assert(offsetof(Character, skills) == 92);
static_assert(offsetof(Character, possessions) == 212);
static_assert(offsetof(Character, load) == 272);
static_assert(offsetof(Character, shieldStrength) == 274);
static_assert(offsetof(Character, scriptFlags) == 276);
static_assert(offsetof(Character, id) == 280);
static_assert(offsetof(Character, reserved282) == 282);
static_assert(offsetof(Character, portrait) == 336);

constexpr int kScentCapacity = 24;

struct Party {
  int16_t magicalLight;          //   0  big-endian in saved games
  uint8_t effect73Count;         //   2
  uint8_t effect79Count;         //   3  footprints
  int16_t partyShield;           //   4  little-endian in saved games
  int16_t fireShield;            //   6  little-endian in saved games
  int16_t spellShield;           //   8  little-endian in saved games
  uint8_t scentCount;            //  10  0-24
  uint8_t monsterFreezeCount;    //  11
  uint8_t footprintsStart;       //  12
  uint8_t footprintsEnd;         //  13
  uint16_t scentPositions[kScentCapacity];  //  14  big-endian; x bits 0-4, y 5-9, level 10-15
  uint8_t scentStrengths[kScentCapacity];   //  62
  uint8_t effect71Count;         //  86  invisibility
  uint8_t reserved87[41];        //  87
};

static_assert(sizeof(Party) == 128);
static_assert(offsetof(Party, magicalLight) == 0);
static_assert(offsetof(Party, effect73Count) == 2);
static_assert(offsetof(Party, effect79Count) == 3);
static_assert(offsetof(Party, partyShield) == 4);
static_assert(offsetof(Party, fireShield) == 6);
static_assert(offsetof(Party, spellShield) == 8);
static_assert(offsetof(Party, scentCount) == 10);
static_assert(offsetof(Party, monsterFreezeCount) == 11);
static_assert(offsetof(Party, footprintsStart) == 12);
static_assert(offsetof(Party, footprintsEnd) == 13);
static_assert(offsetof(Party, scentPositions) == 14);
static_assert(offsetof(Party, scentStrengths) == 62);
static_assert(offsetof(Party, effect71Count) == 86);
static_assert(offsetof(Party, reserved87) == 87);

constexpr size_t kCharacterSize = sizeof(Character);
constexpr size_t kPartySize = sizeof(Party);
constexpr size_t kChampionBlockSize = 4 * kCharacterSize + kPartySize;  // 3328
static_assert(kChampionBlockSize == 3328);
// Four records followed by the block leave no gap between them.
static_assert(alignof(Party) <= alignof(Character) && kCharacterSize % alignof(Party) == 0);
