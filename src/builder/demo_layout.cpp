/*
 * Turns item and record numbers into a kind, a size, a drawing style and a label, by fixed tables
 * and arithmetic that keep no state between calls. ShapeOfItem ties the rest together: it asks the
 * perspective design first, then tries single item numbers, then ranges, and takes sizes from the
 * same functions that callers can use by record. Creature and missile pictures lie in runs of
 * uneven length, so a record's first item is the sum of the counts before it. A changed count
 * therefore moves the later records of its run.
 */
#include "builder/demo_layout.h"

#include "builder/demo_things.h"
#include "builder/view_design.h"

namespace builder {

// The order matters: the test for tables has no upper bound, so the sounds, names and font must be
// picked out first or left below it. Whatever remains under 533 is a picture.
ItemKind KindOfItem(int item) {
  if (item >= kFirstSoundItem && item <= kLastSoundItem) return ItemKind::kSound;
  if (item == kObjectNamesItem) return ItemKind::kNames;
  if (item == kFontItem) return ItemKind::kFont;
  if (item >= kFirstTableItem) return ItemKind::kTables;
  return ItemKind::kPicture;
}

// The record modulo 3 picks the size and the view is ignored, so all views of a record are equally
// large: record 4 gives 48 by 44 from the front, the side and in attack.
Size CreatureSize(int record, int /*view*/) {
  static const Size kBySize[3] = {{32, 32}, {48, 44}, {64, 60}};
  return kBySize[record % 3];
}

// The creatures whose back differs from their front: the serpent (1), the
// thief (2), the bat (3), the knight (4), the mage (14) and the skeleton (20).
// The others look the same from behind, and the view shows their front.
bool CreatureHasBack(int record) {
  // Adding or dropping a record here moves the first item of each later record by one. As it
  // stands, 27 records of three views and six backs make 87 pictures, which fill items 446 to 532
  // exactly, up to the first sound.
  return record == 1 || record == 2 || record == 3 || record == 4 || record == 14 || record == 20;
}

int CreatureViewCount(int record) { return kCreatureViews + (CreatureHasBack(record) ? 1 : 0); }

// Sums the view counts of the earlier records. Record 0 has three pictures, so record 1 starts at
// 449; that one has four, so record 2 starts at 453.
int CreatureFirstItem(int record) {
  int item = kFirstCreatureItem;
  for (int r = 0; r < record; ++r) item += CreatureViewCount(r);
  return item;
}

// Searches for the record whose run holds the item, the inverse of CreatureFirstItem. The two
// outputs are written only on a match, so a caller must not rely on them after false.
bool CreaturePictureOf(int item, int* record, CreatureViewKind* view) {
  if (item < kFirstCreatureItem) return false;
  for (int r = 0; r < kCreatureGraphics; ++r) {
    const int ordinal = item - CreatureFirstItem(r);
    if (ordinal < 0 || ordinal >= CreatureViewCount(r)) continue;
    *record = r;
    // Ordinal 2 is the back only for a record that has one, otherwise the attack. Item 448 is
    // ordinal 2 of record 0 and so an attack; item 451 is ordinal 2 of record 1 and so a back,
    // with its attack at 452.
    const bool back = CreatureHasBack(r);
    *view = ordinal == 0   ? CreatureViewKind::kFront
            : ordinal == 1 ? CreatureViewKind::kSide
            : ordinal == 2 && back ? CreatureViewKind::kBack
                                   : CreatureViewKind::kAttack;
    return true;
  }
  return false;
}

Size ObjectSize(int record) { return ObjectPictureSize(record); }

// Records 0 to 3 have mode 0, 4 to 7 mode 2, 8 to 10 mode 3, and those from 11 up mode 1. The mode
// also decides how many pictures a record takes, so moving a boundary renumbers missile items.
int MissileMode(int record) {
  if (record < 4) return 0;
  if (record < 8) return 2;
  if (record < 11) return 3;
  return 1;
}

int MissileVariants(int record) {
  const int mode = MissileMode(record);
  return mode == 3 ? 1 : mode == 2 ? 2 : 3;
}

// Counts the pictures before this record: for record 5 that is four times 3 plus one times 2, or
// 14, so its first item is 316 + 14 = 330. All 14 records take 32 pictures, which end just before
// the first explosion at 348.
int MissileOrdinal(int record) {
  int ordinal = 0;
  for (int r = 0; r < record; ++r) ordinal += MissileVariants(r);
  return ordinal;
}

Size MissileSize(int record) { return record % 3 == 2 ? Size{32, 16} : Size{16, 16}; }

// The mask keeps the index within the four entries. Kinds 2 and 3 have equal sizes because they
// share a picture.
Size ExplosionSize(int kind) {
  static const Size kSizes[4] = {{32, 32}, {48, 40}, {64, 48}, {64, 48}};
  return kSizes[kind & 3];
}

Size WallDecorationSize(int descriptor, bool front) { return DecorationPictureSize(descriptor, front); }

// Pictures go in pairs of one size: 0 and 1 are the smallest, 4 and 5 the largest.
Size FloorDecorationSize(int picture) {
  static const Size kSizes[3] = {{32, 6}, {48, 10}, {64, 14}};
  return kSizes[(picture / 2) % 3];
}

Size DoorOrnamentSize() { return {32, 32}; }
Size DoorButtonSize() { return {16, 16}; }

// The element indexes the table unchecked, so it must be 0 to 12; ShapeOfItem keeps to that by
// passing item - 77 for items 77 to 89 only.
Size WallElementSize(int element) {
  static const Size kSizes[13] = {{32, 123}, {32, 94}, {48, 65}, {32, 44}, {16, 86},
                                  {32, 16},  {16, 18}, {32, 136}, {32, 136}, {256, 111},
                                  {144, 71}, {128, 51}, {16, 49}};
  return kSizes[element];
}

// The piece must be 0 to 2, as it indexes the table directly.
Size DoorPieceSize(int piece) {
  static const Size kSizes[3] = {{48, 41}, {64, 61}, {96, 88}};
  return kSizes[piece];
}

namespace {

PictureShape Shape(Size s, Art art, int background, std::string label) {
  return PictureShape{s.w, s.h, art, background, std::move(label)};
}

// The wall decoration descriptor of a decoration id; id 43's front picture
// is item 208, which the end screen also shows as the champion frame.
int WallDescriptorOf(int id) { return id == 43 ? 7 : id % 7; }

}  // namespace

// The first match wins, so the order of the tests is part of the result. An item that DesignedSize
// accepts never reaches the entries below, even where they list its number.
PictureShape ShapeOfItem(int item) {
  const std::string n = std::to_string(item);
  // The view's floor, ceiling, walls, pits and stairs come from the perspective design.
  if (int w = 0, h = 0; view::DesignedSize(item, &w, &h)) return Shape({w, h}, Art::kDesigned, 10, n);
  switch (item) {
    case 0: return Shape({224, 136}, Art::kDialog, 0, "DIALOG");
    case 1: return Shape({320, 200}, Art::kTitle, 0, "VYR");
    case 2: return Shape({128, 161}, Art::kEntranceDoor, 9, "L");
    case 3: return Shape({128, 161}, Art::kEntranceDoor, 9, "R");
    case 4: return Shape({320, 200}, Art::kEntrance, 0, "ENTER");
    case 5: return Shape({320, 200}, Art::kEntrance, 0, "THE END");
    case 6: return Shape({80, 14}, Art::kPanel, 0, "GAME OVER");
    case 9: return Shape({96, 32}, Art::kSpellFrame, 0, "");
    case 10: return Shape({96, 45}, Art::kActionMenu, 0, "");
    case 11: return Shape({96, 48}, Art::kSpellStrips, 0, "");
    case 13: return Shape({96, 45}, Art::kPanel, 0, "MOVE");
    case 14: return Shape({96, 45}, Art::kBurst, 0, "");
    case 15: return Shape({48, 7}, Art::kPanel, 10, "NAME");
    case 16: return Shape({32, 29}, Art::kPanel, 10, "HIT");
    case 8: return Shape({80, 29}, Art::kInventory, 0, "DEAD");
    case 17: return Shape({224, 136}, Art::kInventory, 0, "INVENTORY");
    case 33: return Shape({32, 18}, Art::kInventory, 12, "SLOT");
    case 34: return Shape({32, 18}, Art::kInventory, 12, "WOUNDED");
    case 35: return Shape({32, 18}, Art::kInventory, 12, "ACTING");
    case 37: return Shape({80, 29}, Art::kInventory, 10, "SHIELD");
    case 38: return Shape({80, 29}, Art::kInventory, 10, "FIRE SHIELD");
    case 39: return Shape({80, 29}, Art::kInventory, 10, "SPELL SHIELD");
    case 18: return Shape({16, 16}, Art::kInventory, 8, "E");
    case 19: return Shape({16, 16}, Art::kInventory, 8, "P");
    case 20: return Shape({144, 73}, Art::kInventory, 8, "INFO");
    case 23: return Shape({144, 73}, Art::kInventory, 8, "SCROLL");
    case 25: return Shape({144, 73}, Art::kInventory, 8, "CHEST");
    case 26: return Shape({256, 87}, Art::kPortraits, 1, "");
    case 27: return Shape({144, 42}, Art::kPanel, 4, "KEYS");
    case 28: return Shape({80, 14}, Art::kPanel, 12, "NESW");
    case 29: return Shape({32, 16}, Art::kInventory, 12, "O");
    case 30: return Shape({48, 13}, Art::kPanel, 12, "FOOD");
    case 31: return Shape({48, 13}, Art::kPanel, 12, "WATER");
    case 32: return Shape({96, 15}, Art::kPanel, 12, "POISON");
    case 40: return Shape({144, 73}, Art::kPanel, 6, "MIRROR");
    case 41: return Shape({96, 48}, Art::kPanel, 10, "MARK");
    case 75: return Shape({224, 70}, Art::kFloor, 0, "FLOOR");
    case 76: return Shape({224, 29}, Art::kCeiling, 0, "CEILING");
    case 120: return Shape({288, 8}, Art::kWallFont, 10, "");
    // This item also lies in the wall decoration range below, as the front of id 43. It is caught
    // here to get the panel art and its own label, while descriptor 7 keeps the size the same as
    // the range would give.
    case 208: return Shape(WallDecorationSize(7, true), Art::kPanel, 10, "FRAME");
    case 315: return Shape(DoorButtonSize(), Art::kDoorButton, 10, "B");
    default: break;
  }
  if (item >= 42 && item <= 48) return Shape({256, 32}, Art::kIconSheet, 12, n);
  if (item >= 49 && item <= 62) return Shape(kFloorPitSize, Art::kPit, 10, "PIT");
  if (item >= 63 && item <= 68) return Shape(kCeilingPitSize, Art::kCeilingPit, 10, "PIT");
  if (item >= 69 && item <= 72) return Shape(kFieldMaskSize, Art::kMask, 0, "MASK");
  if (item >= 73 && item <= 74) return Shape(kFieldPatternSize, Art::kPattern, 0, "FIELD");
  if (item >= 77 && item <= 89) return Shape(WallElementSize(item - 77), Art::kWall, 10, std::string("W").append(std::to_string(item - 77)));
  if (item >= 90 && item <= 107) return Shape(kStairsSize, Art::kStairs, 10, "STAIRS");
  // Three pieces follow each other for each of four doors. Item 113 is offset 5, so it is piece 2,
  // the near one at 96 by 88, labelled D1.
  if (item >= 108 && item <= 119) return Shape(DoorPieceSize((item - 108) % 3), Art::kDoor, 9, std::string("D").append(std::to_string((item - 108) / 3)));
  if (item >= 121 && item <= 240) {
    // Each id has two items, the front second: 121 and 122 belong to id 0, 239 and 240 to id 59.
    const int id = (item - 121) / 2;
    const bool front = (item - 121) % 2 == 1;
    return Shape(WallDecorationSize(WallDescriptorOf(id), front), Art::kWallDecoration, 10, std::to_string(id));
  }
  if (item >= 241 && item <= 246) return Shape(FloorDecorationSize(item - 241), Art::kFloorDecoration, 10, "F");
  // Nine sets of six pictures, each set with the same sizes in the same order. Item 260 is offset
  // 13: picture 1 of set 2, so 32 by 6.
  if (item >= 247 && item <= 300) return Shape(FloorDecorationSize((item - 247) % 6), Art::kFloorDecoration, 10, std::to_string((item - 247) / 6));
  if (item >= 301 && item <= 314) return Shape(DoorOrnamentSize(), Art::kDoorOrnament, 9, item <= 302 ? (item == 301 ? "X" : "!") : std::to_string(item - 303));
  if (item >= kFirstMissileItem && item < kFirstExplosionItem) {
    for (int r = 0; r < kMissileGraphics; ++r) {
      const int first = kFirstMissileItem + MissileOrdinal(r);
      // The run is half open, so neighbouring records cannot both claim an item: record 5 owns 330
      // and 331, and 332 starts record 6.
      if (item >= first && item < first + MissileVariants(r))
        return Shape(MissileSize(r), Art::kMissile, 10, std::to_string(r));
    }
    return Shape({16, 16}, Art::kMissile, 10, "M");
  }
  if (item >= 348 && item <= 350) return Shape(ExplosionSize(item - 348), Art::kExplosion, 10, "");
  if (item >= 351 && item <= 359) return Shape({48, 32}, Art::kPattern, 0, "BOOM");
  if (item >= kFirstObjectItem && item <= 445) {
    // The torch's alcove variant follows its picture; the rest are spares.
    const int ordinal = item - kFirstObjectItem;
    const int record = ordinal <= kAlcoveObjectRecord ? ordinal : ordinal == kAlcoveObjectRecord + 1 ? kAlcoveObjectRecord : 0;
    return Shape(ObjectSize(record), Art::kObject, 10, std::to_string(record));
  }
  int record = 0;
  if (CreatureViewKind view{}; CreaturePictureOf(item, &record, &view)) {
    const int sized = view == CreatureViewKind::kSide ? 1 : view == CreatureViewKind::kAttack ? 2 : 0;
    // The letters wrap after Z, so record 26 is marked A like record 0.
    return Shape(CreatureSize(record, sized), Art::kCreature, 10, std::string(1, static_cast<char>('A' + record % 26)));
  }
  return Shape({32, 16}, Art::kSpare, 0, n);
}

// Choices count from 1, left to right and top to bottom. The halves end at x 102 and start at 123,
// the columns where the patch rectangles begin and end. With one box the choice is ignored, and a
// count above 3 gets the four-box arrangement.
Box DialogChoiceBox(int count, int choice) {
  constexpr Box kWideTop{17, 208, 68, 86}, kWideBottom{17, 208, 105, 123};
  constexpr Box kLeftTop{17, 102, 68, 86}, kRightTop{123, 208, 68, 86};
  constexpr Box kLeftBottom{17, 102, 105, 123}, kRightBottom{123, 208, 105, 123};
  switch (count) {
    case 1: return kWideBottom;
    case 2: return choice == 1 ? kWideTop : kWideBottom;
    case 3: return choice == 1 ? kWideTop : choice == 2 ? kLeftBottom : kRightBottom;
    default: return choice == 1 ? kLeftTop : choice == 2 ? kRightTop : choice == 3 ? kLeftBottom : kRightBottom;
  }
}

}  // namespace builder
