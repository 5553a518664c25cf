// Typed views of the five table blocks of the main graphics file (items 558
// to 562) as the game record holds them once they are loaded and turned into
// the machine's byte order.
//
// Two kinds of offsets live here:
//  - offsets fixed by the graphics file's format (the byte-swap runs, the
//    click-zone lists of the dialogs, the rectangles, palettes and tables the
//    drawing code reads): the kItem... constants in the "file format" blocks;
//  - offsets that the format leaves open but the code needs (which list is
//    which screen's, where the name-entry texts or the light tables lie, the
//    size of each block): these are OUR OWN DESIGN, marked "our layout" and
//    kept in the "our layout" blocks. The engine and the vyrdata builder both
//    use this header for them, so they agree by construction.
// The builder writes the file-format offsets out on its own, so that a wrong
// constant here shows up as a mismatch between the two.
//
// Byte order: the loader swaps exactly the format's runs. Words that lie in an
// area of our own layout outside those runs are stored in the file low byte
// first, as the code reads them.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- small record types ---------------------------------------------------------

// A rectangle {x1, x2, y1, y2} in its word form: four signed 16-bit values.
struct WordRect {
  int16_t x1, x2, y1, y2;
};
static_assert(sizeof(WordRect) == 8);

// A rectangle in its byte form.
struct ByteRect {
  uint8_t x1, x2, y1, y2;
};
static_assert(sizeof(ByteRect) == 4);

// One record of a click-zone list; a command of 0 ends the list. The zone
// covers x1 <= x < x2 and y1 <= y < y2.
struct ClickZone {
  int16_t command;
  int16_t x1, x2;
  int16_t y1, y2;
  uint16_t buttons;
};
static_assert(sizeof(ClickZone) == 12);

// One record of a key list; a command of 0 ends the list.
struct KeyCommand {
  int16_t command;
  uint16_t key;
};
static_assert(sizeof(KeyCommand) == 4);

// One entry of the sound table.
struct SoundEntry {
  uint16_t item;        // graphic number of the raw sound item
  uint8_t byte2;
  uint8_t byte3;
  uint8_t priority;     // priority of the timer of a delayed request
  uint8_t byte5;
  uint8_t loudRange;    // up to this distance the sound is loud
  uint8_t audibleRange; // from this distance on it is not heard
};
static_assert(sizeof(SoundEntry) == 8);

// A creature type (26 bytes); the monster code names its fields.
struct MonsterType {
  uint8_t bytes[26];
};
static_assert(sizeof(MonsterType) == 26);

// The object information of one object type.
struct ObjectInfo {
  int16_t type;           // ObjectType, the index into the object names
  uint8_t graphic;        // object graphic record
  uint8_t actionSet;      // ActionSet entry, 0 none
  uint16_t allowedSlots;  // allowed-slot mask
};
static_assert(sizeof(ObjectInfo) == 6);

// The weapon information of one weapon type.
struct WeaponInfo {
  uint8_t weight;
  uint8_t weaponClass;
  uint8_t strength;
  uint8_t shotEnergy;
  int16_t damage;
};
static_assert(sizeof(WeaponInfo) == 6);

// One spell: the 32-bit rune value lies at an offset of 2 modulo 4 inside
// the block, hence the packing; read its members by value.
struct __attribute__((packed, aligned(2))) SpellDefinition {
  uint32_t symbols;      // first rune in bits 24-31 ... fourth in bits 0-7
  uint8_t difficulty;
  uint8_t skill;
  uint16_t word;         // bits 0-3 kind, 4-9 sub-kind, 10-15 ticks
};
static_assert(sizeof(SpellDefinition) == 8 && alignof(SpellDefinition) == 2);

// One action set of the object code.
struct ActionSet {
  uint8_t types[3];   // AttackType of each action, 255 none
  uint8_t levels[3];  // bit 7 needs charges, bits 0-6 minimum mastery
  uint8_t unused[2];
};
static_assert(sizeof(ActionSet) == 8);

// One slot box of the possession panels.
struct SlotBox {
  int16_t x, y;
  int16_t icon;
};
static_assert(sizeof(SlotBox) == 6);

// ======================================================================
// Item 558: view and creature graphic tables
// ======================================================================

// File format.
constexpr size_t kItem558Run000 = 0x000;            // 12 words
constexpr size_t kItem558Run018 = 0x018;            // 30 words
constexpr size_t kItem558Run054 = 0x054;            // 60 words
constexpr size_t kItem558Run0CC = 0x0CC;            // 30 words
constexpr size_t kItem558PaletteBytes = 618;        // two 16-byte tables (618, 634)
constexpr size_t kItem558LightColours = 650;        // 14-byte colour entries
constexpr size_t kItem558CreatureGraphics = 0x340;  // 27 records of 12 bytes
constexpr size_t kItem558MissileScales = 0x5D6;
constexpr size_t kItem558ExplosionSizes = 0x60E;    // 4 records of 2 bytes
constexpr size_t kItem558DoorLikeRecords = 0x616;   // 14 records of 6 bytes
constexpr size_t kItem558ObjectGraphics = 0x66A;    // 85 records of 6 bytes
constexpr size_t kItem558AlcoveDecoration = 0xC86;  // one word
constexpr size_t kItem558DoorOrnaments = 0x1270;    // 4-byte entries
constexpr size_t kItem558FloorDecorations = 0x12B4; // 4-byte entries; entry 15 at 0x12F0
// Our layout: 5232 is where the level graphics tables end; the three 68-byte
// view tables and one 16-byte table follow.
constexpr size_t kItem558ViewTables = 5232;
constexpr size_t kViewTableSize = 68;
constexpr size_t kItem558LastTable = kItem558ViewTables + 3 * kViewTableSize;
constexpr size_t kItem558LastTableSize = 16;
constexpr size_t kItem558Size = kItem558LastTable + kItem558LastTableSize;  // 5452

struct TablesItem558 {
  int16_t run000[12];
  int16_t run018[30];
  int16_t run054[60];
  int16_t run0CC[30];
  uint8_t gap108[618 - 0x108];
  uint8_t paletteByteTables[2][16];
  uint8_t lightColourEntries[13][14];
  uint8_t creatureGraphics[27][12];
  uint8_t gap484[0x5D6 - 0x484];
  uint8_t missileScales[8];
  uint8_t gap5DE[0x60E - 0x5DE];
  uint8_t explosionSizes[4][2];
  uint8_t doorLikeRecords[14][6];
  uint8_t objectGraphics[85][6];
  uint8_t gap868[0xC86 - 0x868];
  int16_t alcoveDecorationId;
  uint8_t gapC88[0x1270 - 0xC88];
  uint16_t doorOrnamentEntries[17][2];
  uint16_t floorDecorationEntries[16][2];
  uint8_t gap12F4[kItem558ViewTables - 0x12F4];
  uint8_t viewTableData[3][kViewTableSize];  // our layout
  uint8_t lastTable[kItem558LastTableSize];  // our layout
};
static_assert(sizeof(TablesItem558) == kItem558Size);
static_assert(offsetof(TablesItem558, run000) == kItem558Run000);
static_assert(offsetof(TablesItem558, run018) == kItem558Run018);
static_assert(offsetof(TablesItem558, run054) == kItem558Run054);
static_assert(offsetof(TablesItem558, run0CC) == kItem558Run0CC);
static_assert(offsetof(TablesItem558, paletteByteTables) == kItem558PaletteBytes);
static_assert(offsetof(TablesItem558, lightColourEntries) == kItem558LightColours);
static_assert(offsetof(TablesItem558, creatureGraphics) == kItem558CreatureGraphics);
static_assert(offsetof(TablesItem558, missileScales) == kItem558MissileScales);
static_assert(offsetof(TablesItem558, explosionSizes) == kItem558ExplosionSizes);
static_assert(offsetof(TablesItem558, doorLikeRecords) == kItem558DoorLikeRecords);
static_assert(offsetof(TablesItem558, objectGraphics) == kItem558ObjectGraphics);
static_assert(offsetof(TablesItem558, alcoveDecorationId) == kItem558AlcoveDecoration);
static_assert(offsetof(TablesItem558, doorOrnamentEntries) == kItem558DoorOrnaments);
static_assert(offsetof(TablesItem558, floorDecorationEntries) == kItem558FloorDecorations);
static_assert(offsetof(TablesItem558, floorDecorationEntries) + 15 * 4 == 0x12F0);
static_assert(offsetof(TablesItem558, viewTableData) == kItem558ViewTables);
static_assert(offsetof(TablesItem558, lastTable) == kItem558LastTable);

// ======================================================================
// Item 559: texts, creatures, objects and directions
// ======================================================================

// File format.
constexpr size_t kItem559RawLongStrings = 4;     // 32 x 8 bytes
constexpr size_t kItem559ShortStrings = 260;     // 32 x 2 bytes
constexpr size_t kItem559LongStrings = 324;      // 32 x 8 bytes
constexpr size_t kItem559Run244 = 0x244;         // 4 words
constexpr size_t kItem559Run24C = 0x24C;         // 40 words
constexpr size_t kItem559MonsterTypes = 0x2A4;   // 27 x 26 bytes
constexpr size_t kItem559Run562 = 0x562;         // 8 words
constexpr size_t kItem559WeaponTable = 0x692;    // 46 x 6 bytes
constexpr size_t kItem559ObjectInfo = 0x7A6;     // 180 x 6 bytes
constexpr size_t kItem559DirectionDX = 0xBFE;    // 4 words
constexpr size_t kItem559DirectionDY = 0xC06;    // 4 words
// Our layout: which table each run is, and the three words after the
// direction tables that the reset sets to 1, -1, -1.
constexpr size_t kItem559DropLists = 0x24C;          // the run: the monsters' drop lists, 40 codes
constexpr size_t kItem559GroupFacings = 0x29C;       // 4 bytes
constexpr size_t kItem559FoodValues = 0x562;         // 8 words (the run)
constexpr size_t kItem559MiscWeights = 0x572;        // 53 bytes
constexpr size_t kItem559ClothingTable = 0x5A8;      // 58 x 4 bytes
constexpr size_t kItem559TorchTypeOffsets = 0xBDE;   // 16 bytes
constexpr size_t kItem559SpareRecordCounts = 0xBEE;  // 16 bytes
constexpr size_t kItem559ResetWords = 0xC0E;         // 3 words
// Behind them, outside the swapped runs (low byte first): the door types and
// the monster sound list.
constexpr size_t kItem559DoorTypes = 0xC14;          // 16 words
constexpr size_t kItem559MonsterSoundList = 0xC34;   // 24 words
constexpr size_t kItem559Size = 0xC64;               // 3172

struct TablesItem559 {
  uint8_t head[4];
  uint8_t rawLongStrings[32][8];
  uint8_t shortStrings[32][2];
  uint8_t longStrings[32][8];
  int16_t run244[4];
  uint16_t dropLists[40];
  uint8_t groupFacings[4];
  uint8_t reserved2A0[4];
  MonsterType monsterTypes[27];
  int16_t foodValues[8];
  uint8_t miscWeights[53];
  uint8_t reserved5A7;
  uint8_t clothingTable[58][4];
  uint8_t reserved690[2];
  WeaponInfo weaponTable[46];
  ObjectInfo objectInfo[180];
  uint8_t torchTypeOffsets[16];
  uint8_t spareRecordCounts[16];
  int16_t directionDX[4];
  int16_t directionDY[4];
  int16_t resetWords[3];
  int16_t doorTypes[16];
  int16_t monsterSoundList[24];
};
static_assert(sizeof(TablesItem559) == kItem559Size);
static_assert(offsetof(TablesItem559, rawLongStrings) == kItem559RawLongStrings);
static_assert(offsetof(TablesItem559, shortStrings) == kItem559ShortStrings);
static_assert(offsetof(TablesItem559, longStrings) == kItem559LongStrings);
static_assert(offsetof(TablesItem559, run244) == kItem559Run244);
static_assert(offsetof(TablesItem559, dropLists) == kItem559DropLists);
static_assert(offsetof(TablesItem559, doorTypes) == kItem559DoorTypes);
static_assert(offsetof(TablesItem559, monsterSoundList) == kItem559MonsterSoundList);
static_assert(offsetof(TablesItem559, groupFacings) == kItem559GroupFacings);
static_assert(offsetof(TablesItem559, monsterTypes) == kItem559MonsterTypes);
static_assert(offsetof(TablesItem559, foodValues) == kItem559FoodValues);
static_assert(offsetof(TablesItem559, miscWeights) == kItem559MiscWeights);
static_assert(offsetof(TablesItem559, clothingTable) == kItem559ClothingTable);
static_assert(offsetof(TablesItem559, weaponTable) == kItem559WeaponTable);
static_assert(offsetof(TablesItem559, objectInfo) == kItem559ObjectInfo);
static_assert(offsetof(TablesItem559, torchTypeOffsets) == kItem559TorchTypeOffsets);
static_assert(offsetof(TablesItem559, spareRecordCounts) == kItem559SpareRecordCounts);
static_assert(offsetof(TablesItem559, directionDX) == kItem559DirectionDX);
static_assert(offsetof(TablesItem559, directionDY) == kItem559DirectionDY);
static_assert(offsetof(TablesItem559, resetWords) == kItem559ResetWords);

// ======================================================================
// Item 560: attacks, actions and spells
// ======================================================================

// File format.
constexpr size_t kItem560ActionRects = 0;        // 6 word rectangles
constexpr size_t kItem560HandIconColours = 48;   // 16 bytes
constexpr size_t kItem560AttackTables = 64;      // 7 tables of 44 bytes
constexpr size_t kItem560ActionNames = 372;      // 300 bytes
constexpr size_t kItem560ActionSets = 672;       // up to the spell table
constexpr size_t kItem560SpellDefinitions = 1026;  // 0x402, 25 x 8 bytes
constexpr size_t kItem560ManaTables = 1226;      // 30 bytes
constexpr size_t kItem560Size = 1256;
constexpr int kAttackTypeCount = 44;
// Our layout: the rune button rectangles (seven word rectangles, stored low
// byte first) take the last 56 bytes before the spell table, which leaves
// room for 37 action sets; the power factors come before the rune costs.
constexpr size_t kItem560RuneButtonRects = 970;
constexpr int kActionSetCount = 37;
constexpr size_t kItem560PowerManaFactor = 1226;
constexpr size_t kItem560RuneManaCost = 1232;

struct TablesItem560 {
  WordRect actionRects[6];
  uint8_t handIconColours[16];
  uint8_t Byte20178[kAttackTypeCount];     // experience gained
  uint8_t AttackSkill[kAttackTypeCount];   // SkillNumber exercised
  int8_t AttackDefence[kAttackTypeCount];  // defence modifier while acting
  uint8_t Byte20046[kAttackTypeCount];     // stamina cost
  uint8_t Byte20002[kAttackTypeCount];     // to-hit term
  uint8_t Byte19958[kAttackTypeCount];     // damage factor
  uint8_t AttackExtra[kAttackTypeCount];   // ticks the champion cannot act
  char ActionNames[300];
  ActionSet actionSets[kActionSetCount];
  uint8_t reserved968[2];
  WordRect runeButtonRects[7];
  SpellDefinition spellDefinitions[25];
  uint8_t PowerManaFactor[6];
  uint8_t RuneManaCost[24];
};
static_assert(sizeof(TablesItem560) == kItem560Size);
static_assert(offsetof(TablesItem560, actionRects) == kItem560ActionRects);
static_assert(offsetof(TablesItem560, handIconColours) == kItem560HandIconColours);
static_assert(offsetof(TablesItem560, Byte20178) == kItem560AttackTables);
static_assert(offsetof(TablesItem560, AttackSkill) == 108);
static_assert(offsetof(TablesItem560, AttackDefence) == 152);
static_assert(offsetof(TablesItem560, Byte20046) == 196);
static_assert(offsetof(TablesItem560, Byte20002) == 240);
static_assert(offsetof(TablesItem560, Byte19958) == 284);
static_assert(offsetof(TablesItem560, AttackExtra) == 328);
static_assert(offsetof(TablesItem560, ActionNames) == kItem560ActionNames);
static_assert(offsetof(TablesItem560, actionSets) == kItem560ActionSets);
static_assert(offsetof(TablesItem560, runeButtonRects) == kItem560RuneButtonRects);
static_assert(offsetof(TablesItem560, spellDefinitions) == kItem560SpellDefinitions);
static_assert(offsetof(TablesItem560, PowerManaFactor) == kItem560PowerManaFactor);
static_assert(offsetof(TablesItem560, RuneManaCost) == kItem560RuneManaCost);
static_assert(kItem560ManaTables == kItem560PowerManaFactor);

// ======================================================================
// Item 561: click zones and key lists
// ======================================================================

// File format: the dialog lists (layout L, count C), the four dialog
// rectangles, the swap runs and the entrance list.
constexpr size_t kItem561Dialog1x4 = 0x000;
constexpr size_t kItem561Dialog1x3 = 0x03C;
constexpr size_t kItem561Dialog1x2 = 0x06C;
constexpr size_t kItem561Dialog1x1 = 0x090;
constexpr size_t kItem561Dialog0x4 = 0x0A8;
constexpr size_t kItem561Dialog0x3 = 0x0E4;
constexpr size_t kItem561Dialog0x2 = 0x114;
constexpr size_t kItem561Dialog0x1 = 0x138;
constexpr size_t kItem561DialogRects = 336;   // 336, 344, 352, 360
constexpr size_t kItem561Run170 = 0x170;      // 4 words
constexpr size_t kItem561Run178 = 0x178;      // 4 words
constexpr size_t kItem561Run180 = 0x180;      // 28 words
constexpr size_t kItem561Run1B8 = 0x1B8;      // 16 words
constexpr size_t kItem561KeyList1E8 = 0x1E8;
constexpr size_t kItem561KeyList1F0 = 0x1F0;
constexpr size_t kItem561KeyList1FC = 0x1FC;
constexpr size_t kItem561KeyList218 = 0x218;
constexpr size_t kItem561Entrance = 2004;     // 0x7D4; appended to a file of 2004 bytes
constexpr size_t kItem561OldSize = 2004;
constexpr size_t kItem561Size = 2052;
// The other zone lists of the format: 0x234, 0x264, 0x2D0, 0x36C, 0x3D8,
// 0x414, 0x450, 0x474, 0x498, 0x660, 0x6CC, 0x7BC.
//
// Our layout: which screen each of those lists and runs serves.
constexpr size_t kItem561MoveStepForward = 0x170;
constexpr size_t kItem561MoveStepRight = 0x178;
constexpr size_t kItem561ArrowRects = 0x180;     // four move arrows, then three more
constexpr size_t kItem561DropZones = 0x1D8;      // four byte rectangles (not swapped)
constexpr size_t kItem561FrozenKeys = 0x1E8;
constexpr size_t kItem561RestingKeys = 0x1F0;
constexpr size_t kItem561GameKeys1 = 0x1FC;
constexpr size_t kItem561GameKeys2 = 0x218;
constexpr size_t kItem561MirrorPanelZones = 0x234;
constexpr size_t kItem561SpellAreaZones = 0x264;
constexpr size_t kItem561StatusBoxZones = 0x2D0;
constexpr size_t kItem561ChestZones = 0x36C;
constexpr size_t kItem561ActionHandZones = 0x3D8;
constexpr size_t kItem561ActionMenuZones = 0x414;
constexpr size_t kItem561FrozenGameZones = 0x450;
constexpr size_t kItem561EndScreenZones = 0x474;
// The inventory takes the longest list: the mouth, the eye, the lower panel
// and all thirty slots of the body and the backpack.
constexpr size_t kItem561InventoryZones = 0x498;
constexpr size_t kItem561GameScreenZones2 = 0x660;
constexpr size_t kItem561GameScreenZones1 = 0x6CC;
constexpr size_t kItem561RestingZones = 0x7BC;

struct ClickZoneData {
  ClickZone dialog1x4[5];
  ClickZone dialog1x3[4];
  ClickZone dialog1x2[3];
  ClickZone dialog1x1[2];
  ClickZone dialog0x4[5];
  ClickZone dialog0x3[4];
  ClickZone dialog0x2[3];
  ClickZone dialog0x1[2];
  WordRect dialogRects[4];
  int16_t moveStepForward[4];
  int16_t moveStepRight[4];
  WordRect arrowRects[4];
  WordRect otherArrowRects[3];
  int16_t run1B8[16];
  ByteRect dropZones[4];
  KeyCommand frozenKeys[2];
  KeyCommand restingKeys[3];
  KeyCommand gameKeys1[7];
  KeyCommand gameKeys2[7];
  ClickZone mirrorPanelZones[4];
  ClickZone spellAreaZones[9];
  ClickZone statusBoxZones[13];
  ClickZone chestZones[9];
  ClickZone actionHandZones[5];
  ClickZone actionMenuZones[5];
  ClickZone frozenGameZones[3];
  ClickZone endScreenZones[3];
  ClickZone inventoryZones[38];
  ClickZone gameScreenZones2[9];
  ClickZone gameScreenZones1[20];
  ClickZone restingZones[2];
  ClickZone entranceZones[4];
};
static_assert(sizeof(ClickZoneData) == kItem561Size);
static_assert(offsetof(ClickZoneData, dialog1x4) == kItem561Dialog1x4);
static_assert(offsetof(ClickZoneData, dialog1x3) == kItem561Dialog1x3);
static_assert(offsetof(ClickZoneData, dialog1x2) == kItem561Dialog1x2);
static_assert(offsetof(ClickZoneData, dialog1x1) == kItem561Dialog1x1);
static_assert(offsetof(ClickZoneData, dialog0x4) == kItem561Dialog0x4);
static_assert(offsetof(ClickZoneData, dialog0x3) == kItem561Dialog0x3);
static_assert(offsetof(ClickZoneData, dialog0x2) == kItem561Dialog0x2);
static_assert(offsetof(ClickZoneData, dialog0x1) == kItem561Dialog0x1);
static_assert(offsetof(ClickZoneData, dialogRects) == kItem561DialogRects);
static_assert(offsetof(ClickZoneData, moveStepForward) == kItem561MoveStepForward);
static_assert(offsetof(ClickZoneData, moveStepForward) == kItem561Run170);
static_assert(offsetof(ClickZoneData, moveStepRight) == kItem561MoveStepRight);
static_assert(offsetof(ClickZoneData, moveStepRight) == kItem561Run178);
static_assert(offsetof(ClickZoneData, arrowRects) == kItem561ArrowRects);
static_assert(offsetof(ClickZoneData, arrowRects) == kItem561Run180);
static_assert(offsetof(ClickZoneData, run1B8) == kItem561Run1B8);
static_assert(offsetof(ClickZoneData, dropZones) == kItem561DropZones);
static_assert(offsetof(ClickZoneData, frozenKeys) == kItem561FrozenKeys);
static_assert(offsetof(ClickZoneData, frozenKeys) == kItem561KeyList1E8);
static_assert(offsetof(ClickZoneData, restingKeys) == kItem561KeyList1F0);
static_assert(offsetof(ClickZoneData, gameKeys1) == kItem561KeyList1FC);
static_assert(offsetof(ClickZoneData, gameKeys2) == kItem561KeyList218);
static_assert(offsetof(ClickZoneData, mirrorPanelZones) == kItem561MirrorPanelZones);
static_assert(offsetof(ClickZoneData, spellAreaZones) == kItem561SpellAreaZones);
static_assert(offsetof(ClickZoneData, statusBoxZones) == kItem561StatusBoxZones);
static_assert(offsetof(ClickZoneData, chestZones) == kItem561ChestZones);
static_assert(offsetof(ClickZoneData, actionHandZones) == kItem561ActionHandZones);
static_assert(offsetof(ClickZoneData, actionMenuZones) == kItem561ActionMenuZones);
static_assert(offsetof(ClickZoneData, frozenGameZones) == kItem561FrozenGameZones);
static_assert(offsetof(ClickZoneData, endScreenZones) == kItem561EndScreenZones);
static_assert(offsetof(ClickZoneData, inventoryZones) == kItem561InventoryZones);
static_assert(offsetof(ClickZoneData, gameScreenZones2) == kItem561GameScreenZones2);
static_assert(offsetof(ClickZoneData, gameScreenZones1) == kItem561GameScreenZones1);
static_assert(offsetof(ClickZoneData, restingZones) == kItem561RestingZones);
static_assert(offsetof(ClickZoneData, entranceZones) == kItem561Entrance);

// The eight dialog lists in the order of d.clickZoneLists: index layout * 4 +
// count - 1.
constexpr size_t kDialogZoneListOffsets[8] = {
    kItem561Dialog0x1, kItem561Dialog0x2, kItem561Dialog0x3, kItem561Dialog0x4,
    kItem561Dialog1x1, kItem561Dialog1x2, kItem561Dialog1x3, kItem561Dialog1x4,
};

// ======================================================================
// Item 562: texts, sounds, pointer, slot boxes, palettes and rectangles
// ======================================================================

// File format.
constexpr size_t kItem562LineBreakText = 0x000;
constexpr size_t kItem562TextMasks = 0x002;        // 32 bytes, not swapped
constexpr size_t kItem562Rects022 = 0x022;         // 0x022, 0x02A, 0x032
constexpr size_t kItem562SoundTable = 0x03A;       // 22 x 8 bytes
constexpr size_t kItem562Run0F4 = 0x0F4;           // 30 words
constexpr size_t kItem562Run130 = 0x130;           // 12 words
constexpr size_t kItem562Run148 = 0x148;           // 24 words
constexpr size_t kItem562MarchingOrderRects = 0x178;  // 0x178 to 0x190
constexpr size_t kItem562Run1A8 = 0x1A8;           // 8 words
constexpr size_t kItem562PointerShadowColours = 0x1C0;
constexpr size_t kItem562PointerViewColours = 0x1D0;
constexpr size_t kItem562HandImage = 0x1E0;
constexpr size_t kItem562ArrowImage = 0x260;
constexpr size_t kItem562Run2E0 = 0x2E0;           // 4 words
constexpr size_t kItem562Run2E8 = 0x2E8;           // 6 words
constexpr size_t kItem562Run2F4 = 0x2F4;           // 16 words
constexpr size_t kItem562Run314 = 0x314;           // 38 words
constexpr size_t kItem562PanelRects = 864;         // 0x360 to 0x388
constexpr size_t kItem562SlotBoxes = 0x392;        // 46 x 6 bytes
constexpr size_t kItem562ViewportRect = 1206;      // 0x4B6
constexpr size_t kItem562Run4C2 = 0x4C2;           // 7 words
constexpr size_t kItem562LightPalettes = 0x4FE;    // 6 x 16 words
constexpr size_t kItem562EntrancePalette = 1470;   // 0x5BE
constexpr size_t kItem562ExtraPicturePalette = 1502;  // 0x5DE
constexpr size_t kItem562PreloadItems = 1534;      // 0x5FE, 70 words
constexpr size_t kItem562ZoomColourMap = 1674;     // 0x68A, 16 bytes
constexpr size_t kItem562Records69A = 0x69A;       // 17 word rectangles
constexpr size_t kItem562EntranceRects = 1730;     // nine rectangles, 1730 to 1794
// Our layout.
constexpr size_t kItem562RoomTypeTimerTypes = 0x0EA;  // 8 bytes
constexpr size_t kItem562DropOrder = 0x0F4;
constexpr size_t kItem562BarOffsets = 0x130;
constexpr size_t kItem562BarMasks = 0x148;
constexpr size_t kItem562NameEntryKeyChars = 0x198;
constexpr size_t kItem562SlotDefenceFactors = 0x1A8;
constexpr size_t kItem562ChampionColours = 0x1B8;
constexpr size_t kItem562LightThresholds = 0x2E8;
constexpr size_t kItem562LightAmounts = 0x2F4;
constexpr size_t kItem562SlotMasks = 0x314;
constexpr size_t kItem562NameEntryPanelRect = 888;
constexpr size_t kItem562IconSheetStarts = 0x4C2;
constexpr size_t kItem562WoundZoneMasks = 0x4D0;
constexpr size_t kItem562StealOrder = 0x4A6;
constexpr size_t kItem562PositionOrders = 0x4D8;  // 8 x 4 positions, nearest a side first
constexpr size_t kItem562EndPortraitRect = 0x69A;
constexpr size_t kItem562ActionAreaRect = 1802;
constexpr size_t kItem562EndPicturePalette = 0x722;  // 16 words, stored low byte first
constexpr size_t kItem562Size = 0x742;

struct TablesItem562 {
  char lineBreakText[2];
  uint8_t textMasks[32];
  WordRect rects022[3];
  SoundEntry soundTable[22];
  uint8_t roomTypeTimerTypes[8];
  uint8_t reserved0F2[2];
  int16_t dropOrder[30];
  int16_t barOffsets[4][3];
  uint16_t barMasks[4][3][2];
  WordRect marchingOrderRects[4];
  char nameEntryKeyChars[5];
  char nameEntryCharText[2];
  char nameEntryCursorText[2];
  uint8_t reserved1A1[7];
  int16_t slotDefenceFactors[6];
  int16_t reserved1B4[2];
  uint8_t championColours[4];
  uint8_t reserved1BC[4];
  uint8_t pointerShadowColours[16];
  uint8_t pointerViewColours[16];
  uint8_t handImage[128];
  uint8_t arrowImage[128];
  int16_t run2E0[4];
  int16_t lightThresholds[6];
  int16_t lightAmounts[16];
  uint16_t slotMasks[38];
  WordRect rect864;
  WordRect rect872;
  WordRect rect880;
  WordRect nameEntryPanelRect;
  WordRect rect896;
  WordRect rect904;
  uint8_t reserved390[2];
  SlotBox slotBoxes[46];
  uint8_t stealOrder[8];  // the possession slots a thief tries in turn (13: a random backpack slot)
  uint8_t reserved4AE[8];
  WordRect viewportRect;
  uint8_t reserved4BE[4];
  int16_t iconSheetStarts[7];
  uint8_t woundZoneMasks[8];
  uint8_t positionOrders[8][4];
  uint8_t reserved4F8[0x4FE - 0x4F8];
  uint16_t lightPalettes[6][16];
  uint16_t entrancePalette[16];
  uint16_t extraPicturePalette[16];
  int16_t preloadItems[70];
  uint8_t zoomColourMap[16];
  WordRect endPortraitRect;
  WordRect endFrameRect;
  WordRect restartTextRect;
  WordRect restartBoxRect;
  WordRect gameOverRect;
  WordRect entranceRects[9];
  WordRect actionAreaRect;
  WordRect reserved712[2];
  uint16_t endPicturePalette[16];
};
static_assert(sizeof(TablesItem562) == kItem562Size);
static_assert(offsetof(TablesItem562, lineBreakText) == kItem562LineBreakText);
static_assert(offsetof(TablesItem562, textMasks) == kItem562TextMasks);
static_assert(offsetof(TablesItem562, rects022) == kItem562Rects022);
static_assert(offsetof(TablesItem562, soundTable) == kItem562SoundTable);
static_assert(offsetof(TablesItem562, roomTypeTimerTypes) == kItem562RoomTypeTimerTypes);
static_assert(offsetof(TablesItem562, dropOrder) == kItem562DropOrder);
static_assert(offsetof(TablesItem562, dropOrder) == kItem562Run0F4);
static_assert(offsetof(TablesItem562, barOffsets) == kItem562BarOffsets);
static_assert(offsetof(TablesItem562, barOffsets) == kItem562Run130);
static_assert(offsetof(TablesItem562, barMasks) == kItem562BarMasks);
static_assert(offsetof(TablesItem562, barMasks) == kItem562Run148);
static_assert(offsetof(TablesItem562, marchingOrderRects) == kItem562MarchingOrderRects);
static_assert(offsetof(TablesItem562, nameEntryKeyChars) == kItem562NameEntryKeyChars);
static_assert(offsetof(TablesItem562, slotDefenceFactors) == kItem562SlotDefenceFactors);
static_assert(offsetof(TablesItem562, slotDefenceFactors) == kItem562Run1A8);
static_assert(offsetof(TablesItem562, championColours) == kItem562ChampionColours);
static_assert(offsetof(TablesItem562, pointerShadowColours) == kItem562PointerShadowColours);
static_assert(offsetof(TablesItem562, pointerViewColours) == kItem562PointerViewColours);
static_assert(offsetof(TablesItem562, handImage) == kItem562HandImage);
static_assert(offsetof(TablesItem562, arrowImage) == kItem562ArrowImage);
static_assert(offsetof(TablesItem562, run2E0) == kItem562Run2E0);
static_assert(offsetof(TablesItem562, lightThresholds) == kItem562LightThresholds);
static_assert(offsetof(TablesItem562, lightThresholds) == kItem562Run2E8);
static_assert(offsetof(TablesItem562, lightAmounts) == kItem562LightAmounts);
static_assert(offsetof(TablesItem562, lightAmounts) == kItem562Run2F4);
static_assert(offsetof(TablesItem562, slotMasks) == kItem562SlotMasks);
static_assert(offsetof(TablesItem562, slotMasks) == kItem562Run314);
static_assert(offsetof(TablesItem562, rect864) == kItem562PanelRects);
static_assert(offsetof(TablesItem562, rect872) == 872);
static_assert(offsetof(TablesItem562, rect880) == 880);
static_assert(offsetof(TablesItem562, nameEntryPanelRect) == kItem562NameEntryPanelRect);
static_assert(offsetof(TablesItem562, rect904) == 904);
static_assert(offsetof(TablesItem562, slotBoxes) == kItem562SlotBoxes);
static_assert(offsetof(TablesItem562, viewportRect) == kItem562ViewportRect);
static_assert(offsetof(TablesItem562, iconSheetStarts) == kItem562IconSheetStarts);
static_assert(offsetof(TablesItem562, iconSheetStarts) == kItem562Run4C2);
static_assert(offsetof(TablesItem562, woundZoneMasks) == kItem562WoundZoneMasks);
static_assert(offsetof(TablesItem562, positionOrders) == kItem562PositionOrders);
static_assert(offsetof(TablesItem562, stealOrder) == kItem562StealOrder);
static_assert(offsetof(TablesItem562, lightPalettes) == kItem562LightPalettes);
static_assert(offsetof(TablesItem562, entrancePalette) == kItem562EntrancePalette);
static_assert(offsetof(TablesItem562, extraPicturePalette) == kItem562ExtraPicturePalette);
static_assert(offsetof(TablesItem562, preloadItems) == kItem562PreloadItems);
static_assert(offsetof(TablesItem562, zoomColourMap) == kItem562ZoomColourMap);
static_assert(offsetof(TablesItem562, endPortraitRect) == kItem562EndPortraitRect);
static_assert(offsetof(TablesItem562, endPortraitRect) == kItem562Records69A);
static_assert(offsetof(TablesItem562, entranceRects) == kItem562EntranceRects);
static_assert(offsetof(TablesItem562, actionAreaRect) == kItem562ActionAreaRect);
static_assert(offsetof(TablesItem562, reserved712) == 1810);
static_assert(offsetof(TablesItem562, endPicturePalette) == kItem562EndPicturePalette);
