// The demo graphics file's design decisions that its pictures and its tables
// share: which item holds what, and the size of every picture that a table
// record describes. Both sides read them from here, so a picture always
// matches the records that place it.
#pragma once

#include <cstdint>
#include <string>

namespace builder {

constexpr int kDemoItemCount = 563;  // items 0 to 562; never 384
constexpr int kFirstSoundItem = 533;
constexpr int kLastSoundItem = 555;
constexpr int kObjectNamesItem = 556;
constexpr int kFontItem = 557;
constexpr int kFirstTableItem = 558;

enum class ItemKind : uint8_t {
  kPicture,  // a compressed picture
  kSound,    // a raw sound item
  kNames,    // item 556
  kFont,     // item 557
  kTables,   // items 558 to 562
};

enum class Art : uint8_t {
  kPanel, kDialog, kTitle, kEntranceDoor, kEntrance, kIconSheet, kPortraits, kFloor, kCeiling,
  kWall, kStairs, kDoor, kWallFont, kPit, kCeilingPit, kMask, kPattern, kWallDecoration,
  kFloorDecoration, kDoorOrnament, kDoorButton, kMissile, kExplosion, kObject, kCreature,
  kSpare, kDesigned, kInventory, kSpellFrame, kSpellStrips, kActionMenu, kBurst,
};

struct PictureShape {
  int width = 0, height = 0;  // pixels
  Art art = Art::kSpare;
  int background = 0;         // the picture's transparent or ground colour
  std::string label;          // what the picture says it is
};

ItemKind KindOfItem(int item);
// Only for picture items.
PictureShape ShapeOfItem(int item);

// Bytes a row of a picture w pixels wide.
constexpr int BytesPerRow(int w) { return (w + 15) / 16 * 8; }

// ---- view things, shared with item 558
constexpr int kCreatureGraphics = 27;
constexpr int kCreatureViews = 3;               // front, side, attack: every record has them
constexpr int kFirstCreatureItem = 446;
constexpr int kCreatureItemEnd = 533;           // one past the last creature picture
// The pictures of creature graphic record r follow each other: front, side,
// the back (for the records that have one), attack.
enum class CreatureViewKind : uint8_t { kFront, kSide, kAttack, kBack };
bool CreatureHasBack(int record);
int CreatureViewCount(int record);
int CreatureFirstItem(int record);
// The record and view of a creature picture item; false outside them.
bool CreaturePictureOf(int item, int* record, CreatureViewKind* view);
constexpr int kObjectGraphics = 85;
constexpr int kFirstObjectItem = 360;
constexpr int kAlcoveObjectRecord = 46;         // the one record with an alcove variant (the torch)
constexpr int kMissileGraphics = 14;
constexpr int kSizedMissiles = 8;               // records 0-7 are sized at load
constexpr int kFirstMissileItem = 316;
constexpr int kFirstExplosionItem = 348;

struct Size {
  int w, h;  // pixels
};
Size CreatureSize(int record, int view);        // view 0 front, 1 side, 2 attack (the back is the front's size)
Size ObjectSize(int record);
int MissileMode(int record);                    // orientation mode 0-3
int MissileVariants(int record);                // pictures: 3, 2 or 1
int MissileOrdinal(int record);
Size MissileSize(int record);
Size ExplosionSize(int kind);                   // kinds 0-3 (3 is kind 2 recoloured)
Size WallDecorationSize(int descriptor, bool front);
Size FloorDecorationSize(int picture);          // picture 0-5
Size DoorOrnamentSize();
Size DoorButtonSize();
constexpr Size kFloorPitSize{64, 16};
constexpr Size kCeilingPitSize{64, 12};
constexpr Size kStairsSize{64, 48};
constexpr Size kFieldMaskSize{64, 40};
constexpr Size kFieldPatternSize{64, 48};
Size WallElementSize(int element);              // elements 0-12 of a wall set
Size DoorPieceSize(int piece);                  // 0 far, 1 middle, 2 near

// ---- the dialog picture (item 0), shared with the dialog zones and patch
// rectangles of item 561. The picture shows the three-choice arrangement: a
// wide box above, two boxes below. The game shapes the other counts by
// copying pieces of the picture over it, and draws the labels centred at
// fixed places (x 112 for a wide box, 59 and 166 for the halves; rows 77 and
// 114), so the boxes lie around those places.
struct Box {
  int x1, x2, y1, y2;  // inclusive, in the picture
};
constexpr int kDialogPanel = 5;   // the ground of the panel and of the boxes
constexpr int kDialogFrame = 0;   // the boxes' frames
// The box of `choice` (1 to count) of a dialog with `count` boxes.
Box DialogChoiceBox(int count, int choice);
// Copied from the picture's (102, 99): splits the wide box into two.
constexpr Box kDialogFourChoicePatch{102, 123, 62, 92};
// Copied from the picture's (102, 52): joins the two lower boxes into one.
constexpr Box kDialogTwoChoicePatch{102, 123, 89, 129};
// One box: rows 14 to 88 of the picture go into the band (a bitmap of 75
// rows), then the band into the target, 37 rows lower than they stood.
constexpr Box kDialogOneChoiceTarget{0, 223, 51, 125};
constexpr Box kDialogOneChoiceBand{0, 223, 0, 74};
// Where the dialog stands on the screen: layout 0 in the viewport's place,
// layout 1 in the middle of the screen.
constexpr int kDialogScreenX[2] = {0, 47};
constexpr int kDialogScreenY = 33;

}  // namespace builder
