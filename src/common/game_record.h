// The game record d: nearly all state of the running game in one global
// record, group by group in the order of the record. The record owns none of
// the memory its pointers designate.
//
// Layout: the champion block (d.characters and d.party) and the five table
// images (d.tablesItem558 to d.tablesItem562, d.clickZoneData) keep the byte
// layout of the files they come from (see champion_block.h and
// table_images.h); every other group is an ordinary structure whose field
// order, names and widths follow the record's description. Pointers are
// uint8_t* unless they designate a type of src/common; text tables that the
// reset fills with constant texts are const char*.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/champion_block.h"
#include "common/rn.h"
#include "common/table_images.h"

// Where a moved thing ended up (written by the object mover).
struct MoveResult {
  int16_t position;
  int16_t direction;
  int16_t level;
  int16_t y;
  int16_t x;
};

// A sound to play at the next tick; sound -1 is none.
struct PendingSound {
  int16_t loudness;
  int16_t sound;
};

// The pointer's fixed rectangles, set by the reset.
struct PointerGeometry {
  uint8_t leading[4];
  int16_t wordRect0[4];  // {0, 18, 0, 13}
  int16_t wordRect1[4];  // {2, 20, 2, 15}
  uint8_t byteRect0[4];  // {0, 15, 0, 15}
  uint8_t byteRect1[4];  // {2, 17, 2, 17}
};
static_assert(sizeof(PointerGeometry) == 28);

constexpr int kDiskMessageCount = 26;
constexpr int kObjectNameCount = 199;
constexpr int kMonsterWorkAreaSize = 32;

struct GameRecord {
  // ---- game memory pool
  int32_t poolValue;
  uint8_t* poolStart;
  uint8_t* poolMark1;
  uint8_t* poolMark2;
  int32_t poolBytesFree;

  // ---- input tables of the current screen
  KeyCommand* keyTable2;
  KeyCommand* keyTable1;
  ClickZone* mouseZones2;
  ClickZone* mouseZones1;

  // ---- pool ends
  uint8_t* poolTop;
  uint8_t* poolEnd;

  // ---- dialog texts
  const char* diskMessages[kDiskMessageCount];

  // ---- dungeon pointers
  uint8_t* levelDescriptors;
  uint8_t* levelFirstColumn;
  uint8_t* columnFirstObject;
  uint8_t* levelColumns;
  uint8_t* dungeonHeader;
  uint8_t* mapData;

  // ---- decoder masks
  uint8_t bitMasks[2][9];
  int16_t bitMaskWord;  // the decoder's code limit, 4096

  // ---- graphics cache
  uint8_t* cacheSlots;
  uint8_t* expandedSizes;
  uint8_t* expandedSlots;
  uint8_t* basicSlots;
  uint8_t* rawItems;
  uint8_t* unpackedSizes;
  uint8_t* packedSizes;

  // ---- name tables
  const char* attributeNames[7];
  const char* directionNames[4];
  uint8_t* areaPointer;
  int32_t* classNameTable;
  const char* masteryNames[15];
  uint8_t* font;
  uint8_t* objectNames[kObjectNameCount];

  // ---- random state
  uint32_t RandomNumber;

  // ---- display buffers, times and texts
  uint8_t* screen;
  uint8_t* dialogPicture;
  uint8_t* viewportBuffer;
  uint8_t* lastPairTurnGroup;
  int32_t lastPairTurnTime;
  int32_t partyMoveTime;
  int32_t lastMonsterAttackTime;
  int32_t messageLineTimes[4];
  uint8_t* textOffsets;
  uint32_t packedTextWordCount;
  uint8_t* packedTexts;
  uint8_t* viewTables[3];
  uint8_t* workBuffer;
  // display-group pointers set by the reset: a table of the item-558 image and
  // the two view words of step 2
  uint8_t* viewLastTable;
  int16_t* graphicsReloadPendingPointer;
  int16_t* viewInitWordPointer;
  uint8_t monsterWorkDisplay[kMonsterWorkAreaSize];

  // ---- input tables kept
  uint8_t* savedInputTables[4];
  ClickZone* clickZoneLists[8];

  // ---- monsters and time
  uint8_t* activeMonsters;
  uint32_t watchdogTime;
  uint32_t gameTime;

  // ---- spell area
  uint8_t spellAreaPicture[2304];

  // ---- graphics file
  int16_t graphicsCachedBlock;  // the graphics reader's cached block, -1 none
  uint16_t graphicsItemCount;
  int16_t graphicsFileOpenCount;
  int16_t graphicsFileHandle;

  // ---- pointer and buttons
  int16_t mouseSwitchBusy;  // re-entry flag of OnMouseSwitchAction
  PointerGeometry pointerGeometry;
  int16_t marchingOrderPick;
  int16_t pointerImageChanged;
  int16_t ignoreMouseMoves;
  int16_t pointerBusy;
  int16_t pointerDrawn;
  int16_t pointerShown1;
  int16_t pointerEraseRequest;
  int16_t pointerShown2;
  int16_t pointerLatchedY;
  int16_t pointerLatchedX;
  int16_t mouseY;
  int16_t mouseX;
  uint16_t MouseSwitches;
  int16_t pointerHideCount;
  uint8_t monsterWorkPointer[kMonsterWorkAreaSize];

  // ---- sound and drawing mode
  PendingSound pendingSound;
  int32_t soundGroupWord;  // 1156 after a reset
  int16_t byteRects;

  // ---- game files
  uint8_t* backupFileName;
  uint8_t* saveFileName;
  int16_t loadSource;
  int16_t driveNamesUsed;
  uint8_t savedBlock[132];
  int32_t unpackedBytesLeft;
  uint8_t* unpackedCursor;
  int16_t dungeonCompressed;
  int16_t saveKind;
  int16_t saveLayout;
  int16_t saveVariant;
  int16_t dungeonIdentity;
  uint32_t gameId;
  int16_t restartAvailable;
  int16_t reloading;
  int16_t gameFile;

  // ---- action area
  RN attackTarget;
  int16_t spellCaster;
  int16_t attackDamageShown;
  uint8_t actionList[8];
  int16_t showActionHands;
  int16_t actionAreaDirty;
  int16_t actionCount;
  int16_t actingChampion;
  uint8_t monsterWorkAction[kMonsterWorkAreaSize];

  // ---- graphics item 560 image
  TablesItem560 tablesItem560;

  // ---- graphics item 561 image
  ClickZoneData clickZoneData;

  // ---- command queue state
  int16_t commandInputOff;
  int16_t deferredClickButtons;
  int16_t deferredClickY;
  int16_t deferredClickX;
  int16_t deferredClick;
  int16_t commandBusy;
  int16_t commandLast;
  int16_t commandNext;
  uint8_t monsterWorkCommand[kMonsterWorkAreaSize];

  // ---- inventory and hand
  RN objOpenChest;
  RN openChestSlots[8];
  int16_t inventoryPanel;
  int16_t inventoryChampion;
  int16_t iconRefreshPointerHidden;
  int32_t classNameWord;
  const char* classNames[4];
  int16_t EmptyHanded;
  RN objectInHand;
  int16_t objectInHandIcon;
  uint8_t* objectInHandBitmap;
  int16_t leader;
  uint16_t pendingWounds[4];
  int16_t pendingDamage[4];
  uint8_t monsterWorkHand[kMonsterWorkAreaSize];

  // ---- champions: the champion block of saved games (characters, then
  // party, with no gap; see ChampionBlock below)
  Character characters[4];
  Party party;

  // ---- movement and monsters
  int16_t chainRotatePosition;
  int16_t chainRotateY;
  int16_t chainRotateX;
  int16_t chainRotateKind;
  int16_t attackMovesObject;
  MoveResult moveResult;
  uint8_t stealOrder[8];
  uint8_t collectedDropCells[4];  // the place of each member that died while drops were collected
  int16_t collectedDropCount;
  int16_t aiMoveBlockedByParty;
  int16_t aiMoveBlockedByDoor;
  int16_t aiBlockingGroup;
  int16_t aiMoveBlockedByMap;
  int16_t aiCageCount;
  int16_t aiCagedDirections;
  int16_t aiTriedDirections;
  int16_t aiSecondDirection;
  int16_t aiPartyDirection;
  int16_t aiPartyDistance;
  int16_t aiGroupRN;
  int16_t aiMonsterY;
  int16_t aiMonsterX;
  int16_t activeMonsterCount;
  int16_t activeMonsterCapacity;
  int16_t monsterGroupMarker;  // -1 after a reset
  uint8_t* monsterWorkAreas[6];
  int16_t missileDamageType;
  int16_t missileExtraDamage;
  int16_t lastGroupDamageResult;
  int16_t otherDirection;
  uint8_t monsterWorkMovement[kMonsterWorkAreaSize];

  // ---- palettes
  uint16_t palettes[3][16];

  // ---- game-state words
  int16_t paletteChanged;
  int16_t flashPhase;
  int16_t flashPending;
  int16_t dialogChoice;
  int16_t mouthReleasePending;
  int16_t PressingMouth;
  int16_t eyeReleasePending;
  int16_t PressingEye;
  int16_t pendingPartyLevel;
  int16_t refreshPointerImage;
  int16_t refreshPointerObject;
  int16_t viewportReady;
  int16_t requestedViewportMode;
  int16_t viewportMode;
  int16_t tickDue;
  uint32_t loadTime;
  int16_t vblsPerTick;
  int16_t vblCount;
  int16_t throwFacing;
  int16_t throwTicks;
  int16_t moveDelay;
  int16_t partyLevel;
  int16_t partyFacing;
  int16_t partyY;
  int16_t partyX;
  int16_t characterCount;
  int16_t lightPaletteIndex;
  int16_t partyDead;
  int16_t gameWon;
  int16_t gameRunning;
  int16_t partyResting;
  int16_t candidateChampion;
  int16_t newGame;
  int16_t screenChanged;

  // ---- view and discard state
  uint8_t discardLevels[16];
  uint8_t areaBytes[64];  // the 64 bytes that d.areaPointer designates
  RN viewObjectRNs[5];
  ByteRect viewObjectRects[5];
  ByteRect frontDecorationRect;
  int16_t facingFountain;
  int16_t facingRebirthAltar;
  int16_t facingAlcove;
  int16_t frontCellKind;

  // ---- current level
  uint8_t* objectList;
  int16_t columnCount;
  int16_t levelDoorType0;
  int16_t levelDoorType1;
  int16_t levelHeight;
  int16_t levelWidth;
  int16_t currentLevel;
  uint8_t* currentColumns;
  uint8_t* currentColumnFirstObject;
  uint8_t* currentLevelDescriptor;
  int16_t levelAlcoveDecorations[3];
  int16_t levelDecorationCount;
  uint8_t* levelDecorationList;
  uint8_t* levelGraphicLists;

  // ---- graphics item 559 image
  TablesItem559 tablesItem559;

  // ---- graphics item 558 image
  TablesItem558 tablesItem558;

  // ---- view flags
  int16_t currentFloorSet;        // -1 after a reset: the first level loads its sets
  int16_t currentWallSet;         // -1 after a reset
  int16_t graphicsReloadPending;  // 1 after a reset; the word just before d.endScreenFlag
  int16_t endScreenFlag;
  int16_t viewInitWord;           // 512 after a reset; two words before d.viewRedraw
  int16_t viewWord1;
  int16_t viewRedraw;
  int16_t viewAnimation;

  // ---- graphics item 562 image
  TablesItem562 tablesItem562;

  // ---- last
  uint8_t* countedTextRecord;
};

extern GameRecord d;

// The champion block as one piece of bytes (4 Character records, then Party).
static_assert(offsetof(GameRecord, party) == offsetof(GameRecord, characters) + 4 * sizeof(Character),
              "the party block lies directly behind the four champions");
inline uint8_t* ChampionBlock() { return reinterpret_cast<uint8_t*>(d.characters); }

// The bytes of the table images, as the loader fills them.
inline uint8_t* ImageBytes(TablesItem558& t) { return reinterpret_cast<uint8_t*>(&t); }
inline uint8_t* ImageBytes(TablesItem559& t) { return reinterpret_cast<uint8_t*>(&t); }
inline uint8_t* ImageBytes(TablesItem560& t) { return reinterpret_cast<uint8_t*>(&t); }
inline uint8_t* ImageBytes(ClickZoneData& t) { return reinterpret_cast<uint8_t*>(&t); }
inline uint8_t* ImageBytes(TablesItem562& t) { return reinterpret_cast<uint8_t*>(&t); }

// Start-up: every field starts at 0.
void ConstructGameRecord();
// Exit: nothing to do (the record owns nothing).
void DestroyGameRecord();

// The texts of the fixed tables that a reset points d at.
extern const char* const kDiskMessageTexts[kDiskMessageCount];
extern const char* const kAttributeNameTexts[7];
extern const char* const kDirectionNameTexts[4];
extern const char* const kMasteryNameTexts[15];
extern const char* const kClassNameTexts[4];
