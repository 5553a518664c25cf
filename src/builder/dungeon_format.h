// The dungeon file as the data builder writes and checks it: the builder's
// own constants for the record layouts, the header, the level descriptors,
// the compression preamble and the extended features section. They are kept
// apart from the engine's record types on purpose: the builder's writer and
// reference reader use only these, so a mistake in either table shows up
// when the engine loads what the builder wrote.
#pragma once

#include <cstdint>

namespace builder {

// ---- databases ------------------------------------------------------------------
enum BuilderDatabase : int {
  BDB_DOOR = 0,
  BDB_TELEPORTER = 1,
  BDB_TEXT = 2,
  BDB_ACTUATOR = 3,
  BDB_MONSTER = 4,
  BDB_WEAPON = 5,
  BDB_CLOTHING = 6,
  BDB_SCROLL = 7,
  BDB_POTION = 8,
  BDB_CHEST = 9,
  BDB_MISC = 10,
  BDB_STORE = 11,
  BDB_SPARE12 = 12,
  BDB_SPARE13 = 13,
  BDB_MISSILE = 14,
  BDB_CLOUD = 15,
};
constexpr int kBuilderDatabaseCount = 16;

// Record sizes in memory (and in the current file form).
constexpr int kBuilderRecordSize[kBuilderDatabaseCount] = {4, 6, 4, 10, 16, 4, 4, 6, 4, 8, 4, 256, 2, 2, 8, 4};
// The narrow forms of files without the extended features section.
constexpr int kNarrowActuatorSize = 8;
constexpr int kNarrowScrollSize = 4;
// Growth limits of the engine: a file holding more is refused by it.
constexpr int kBuilderRecordLimit[kBuilderDatabaseCount] = {8000, 8000, 8000, 16000, 8000, 8000, 8000, 8000,
                                                            8000, 8000, 8000, 8000, 8000, 8000, 8000, 1000};
// Byte order of each record: 'W' a 16-bit word (big-endian in the file,
// little-endian in memory), 'B' a byte left in place. The store block is
// two words and then 63 32-bit values, all four bytes reversed ('L').
constexpr const char* kRecordPattern[kBuilderDatabaseCount] = {
    "WW",         // door
    "WWW",        // teleporter
    "WW",         // text
    "WWWWBB",     // actuator
    "WWBBWWWWW",  // monster group
    "WW",         // weapon
    "WW",         // clothing
    "WWW",        // scroll
    "WW",         // potion
    "WWWBB",      // chest
    "WW",         // misc
    "WW*L",       // store block: 63 'L'
    "BB",         // spare
    "BB",         // spare
    "WWBBW",      // missile
    "WW",         // cloud
};
const char* const kDatabaseNames[kBuilderDatabaseCount] = {
    "door", "teleporter", "text",    "actuator", "monster", "weapon",  "clothing", "scroll",
    "potion", "chest",    "misc",    "store",    "spare12", "spare13", "missile",  "cloud"};

// ---- record names -----------------------------------------------------------------
constexpr uint16_t kNameNone = 0xffff;  // no object; a free record
constexpr uint16_t kNameEnd = 0xfffe;   // end of a chain
constexpr uint32_t kLargestIndexCount = 0xff80;  // names from 0xff80 are spells

// ---- cells ------------------------------------------------------------------------------
enum BuilderRoom : uint8_t {
  BROOM_STONE = 0,
  BROOM_OPEN = 1,
  BROOM_PIT = 2,
  BROOM_STAIRS = 3,
  BROOM_DOOR = 4,
  BROOM_TELEPORTER = 5,
  BROOM_FALSEWALL = 6,
};
constexpr uint8_t kCellObjects = 0x10;
constexpr int kRoomShift = 5;

// ---- the header and the level descriptors ---------------------------------------------------
constexpr int kHeaderBytes = 44;
constexpr int kHeaderWords = 22;
constexpr int kHeaderMapSizeWord = 1;
constexpr int kHeaderLevelsWord = 2;   // high byte: level count
constexpr int kHeaderTextsWord = 3;
constexpr int kHeaderStartWord = 4;    // x bits 0-4, y bits 5-9, facing bits 10-11
constexpr int kHeaderObjectListWord = 5;
constexpr int kHeaderFirstCountWord = 6;
constexpr int kDescriptorBytes = 16;
constexpr int kLargestLevels = 64;
constexpr int kLargestSide = 32;
constexpr int kLargestTexts = 16383;
constexpr uint32_t kLargestObjectList = 65535;

// ---- compression ------------------------------------------------------------------------------
constexpr uint16_t kCompressedMagic = 0x8104;
constexpr int kPreambleBytes = 8;
constexpr int kPackTableBytes = 20;
constexpr uint32_t kLargestUnpacked = 65535;

// ---- extended features section ---------------------------------------------------------------
constexpr int kSectionHeaderBytes = 512;
constexpr char kSectionName[20] = " Extended Features ";  // 19 characters and the zero
constexpr int kSectionIndexCount = 20;
constexpr int kSectionDbCheck = 24;
constexpr int kSectionRecordCheck = 28;
constexpr int kSectionHeaderCheck = 32;
constexpr int kSectionVersion = 36;
constexpr int kSectionFlagsA = 37;
constexpr int kSectionDsaCount = 38;
constexpr int kSectionInformationLength = 44;
constexpr int kSectionMapSize = 48;
constexpr int kSectionSpellFilter = 60;
constexpr int kSectionFlagsB = 64;
// Flags byte A.
constexpr uint8_t kFlagALevelIndex = 0x01;
constexpr uint8_t kFlagAEnciphered = 0x04;
constexpr uint8_t kFlagANewTexts = 0x08;
constexpr uint8_t kFlagARecording = 0x10;
constexpr uint8_t kFlagARepairDone = 0x20;
constexpr uint8_t kFlagAForceQKRules = 0x40;
constexpr uint8_t kFlagAWideActuators = 0x80;
// Flags B.
constexpr uint32_t kFlagBOverlay = 0x01;
constexpr uint32_t kFlagBHiddenGroups = 0x02;
constexpr uint32_t kFlagBExtendedGroups = 0x04;
constexpr uint32_t kFlagBQKRules = 0x08;
constexpr uint32_t kFlagBWideTimers = 0x20;

// ---- keyed store -------------------------------------------------------------------------------
constexpr uint32_t kStoreHashMultiplier = 0xBB40E62Du;
constexpr int kStoreBlockWords = 64;
constexpr int kStoreBucketBase = 32;
constexpr int kLargestStoreData = 29;

// ---- texts ----------------------------------------------------------------------------------------
constexpr int kTextSpace = 26;
constexpr int kTextDot = 27;
constexpr int kTextSeparator = 28;
constexpr int kTextShortEscape = 29;
constexpr int kTextLongEscape = 30;
constexpr int kTextEnd = 31;

// The 32-bit check of the section header and the index arrays.
uint32_t SectionChecksum(const uint8_t* bytes, uint32_t n);

}  // namespace builder
