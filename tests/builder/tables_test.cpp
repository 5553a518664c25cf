// The table items of the demo graphics file: present with their sizes, and
// every field the game reads within its valid range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "builder/custom_file.h"
#include "builder/demo_font.h"
#include "builder/demo_graphics.h"
#include "builder/demo_layout.h"
#include "builder/demo_tables.h"
#include "builder/reference.h"
#include "common/table_images.h"

namespace {

using refread::Be16;
using refread::SBe16;

// Built once and kept for the whole run, so the references that Item returns stay valid between
// tests.
const std::vector<builder::GraphicsItem>& Items() {
  static const std::vector<builder::GraphicsItem> items = builder::BuildDemoGraphicsItems();
  return items;
}
const std::vector<uint8_t>& Item(int n) { return Items()[static_cast<size_t>(n)].bytes; }

// Width in bytes a row and rows of a picture item.
std::pair<int, int> PictureSize(int item) {
  // Rows are padded to 16 pixels and a byte holds two, so a width of 20 gives 32 pixels, or 16
  // bytes.
  const std::vector<uint8_t>& p = Item(item);
  return {(Be16(p, 0) + 15) / 16 * 8, Be16(p, 2)};
}

// A map has sixteen entries, each a colour number times ten: colour 12 is stored as 120, and 150
// is the highest value.
bool IsColourMap(const std::vector<uint8_t>& b, size_t at) {
  for (size_t i = 0; i < 16; ++i)
    if (b[at + i] % 10 != 0 || b[at + i] > 150) return false;
  return true;
}

// The six bytes are left, right, top, bottom, bytes a row and rows. The edges are inclusive and
// must lie in the 224 x 136 viewport.
void ExpectViewRect(const std::vector<uint8_t>& b, size_t at) {
  SCOPED_TRACE("view rectangle at " + std::to_string(at));
  // 0 bytes a row draws nothing (a door frame wholly outside the view).
  if (b[at + 4] == 0 && at >= 4052 && at <= 4068) return;
  EXPECT_LE(b[at], b[at + 1]);
  EXPECT_LE(b[at + 1], 223);
  EXPECT_LE(b[at + 2], b[at + 3]);
  EXPECT_LE(b[at + 3], 135);
  EXPECT_GT(b[at + 4], 0);
  EXPECT_EQ(b[at + 4] % 8, 0);
  // A byte holds two pixels, so a rectangle 20 pixels wide needs 10 bytes, and the multiple of 8
  // above makes that 16. The picture may be larger than the rectangle but not smaller.
  EXPECT_LE(b[at + 1] - b[at] + 1, b[at + 4] * 2);
  EXPECT_LE(b[at + 3] - b[at + 2] + 1, b[at + 5]);
}

// Four signed words: left, right, top, bottom, inclusive. The default limits are those of a 320 x
// 200 screen.
void ExpectScreenRect(const std::vector<uint8_t>& b, size_t at, int maxX = 319, int maxY = 199) {
  SCOPED_TRACE("rectangle at " + std::to_string(at));
  EXPECT_LE(0, SBe16(b, at));
  EXPECT_LE(SBe16(b, at), SBe16(b, at + 2));
  EXPECT_LE(SBe16(b, at + 2), maxX);
  EXPECT_LE(0, SBe16(b, at + 4));
  EXPECT_LE(SBe16(b, at + 4), SBe16(b, at + 6));
  EXPECT_LE(SBe16(b, at + 6), maxY);
}

TEST(DemoTablesTest, TableItemsHaveTheirSizes) {
  EXPECT_EQ(Item(557).size(), 768u);
  EXPECT_EQ(Item(558).size(), kItem558Size);
  EXPECT_EQ(Item(559).size(), kItem559Size);
  EXPECT_EQ(Item(560).size(), 1256u);
  EXPECT_EQ(Item(561).size(), 2004u);  // the loader appends the entrance zones
  EXPECT_EQ(Item(562).size(), kItem562Size);
  // The names have only an upper limit, since their total length depends on the texts.
  EXPECT_LE(Item(556).size(), 2786u);
}

TEST(DemoTablesTest, NamesAndFont) {
  const std::vector<uint8_t>& names = Item(556);
  int ends = 0;
  for (uint8_t b : names) {
    // The top bit marks the last letter of a name, so a final 'N' (0x4E) is stored as 0xCE. The
    // letter itself is in the low seven bits.
    ASSERT_NE(b & 0x7F, 0);
    ASSERT_LT(b & 0x7F, 0x60) << "upper-case names";
    ends += b >> 7;
  }
  EXPECT_EQ(ends, 199);
  // An unfinished last name would make a reader run past the end of the item.
  EXPECT_TRUE(names.back() & 0x80);
  const std::vector<uint8_t>& font = Item(557);
  for (int c : {int{'A'}, int{'Z'}, int{'0'}, int{'9'}, int{'!'}, int{'?'}, 0x60, 0x65}) {
    int lit = 0;
    for (int r = 0; r < 6; ++r) {
      // The font is stored by rows, 128 glyphs to each, so row r of glyph c is at r * 128 + c.
      // Only the low five bits may be lit.
      EXPECT_EQ(font[r * 128 + c] & 0xE0, 0);
      lit += font[r * 128 + c] != 0;
    }
    EXPECT_GE(lit, 2) << "glyph " << c;
  }
  for (int r = 0; r < 6; ++r) EXPECT_EQ(font[r * 128 + ' '], 0);
  // A scroll writes its capitals as codes 1-26 (as the end screen does) and
  // its marks 123-127 as codes 27-31: the letters stay the capitals, each
  // mark is drawn and no two look alike.
  auto glyph = [&](int c) {
    std::vector<uint8_t> rows;
    for (int r = 0; r < 6; ++r) rows.push_back(font[r * 128 + c]);
    return rows;
  };
  for (int c = 1; c <= 26; ++c) EXPECT_EQ(glyph(c), glyph('A' + c - 1)) << c;
  for (int c = 27; c <= 31; ++c) {
    EXPECT_NE(glyph(c), glyph(' ')) << c;
    // Each mark is compared with all lower codes, so it differs from the capitals at 1 to 26 and
    // from the marks before it.
    for (int other = 1; other < c; ++other) EXPECT_NE(glyph(c), glyph(other)) << c << " " << other;
  }
}

TEST(DemoTablesTest, Item558PlacesEveryPictureItDescribes) {
  const std::vector<uint8_t>& b = Item(558);
  for (int i = 0; i < 27; ++i) {
    SCOPED_TRACE("creature graphic " + std::to_string(i));
    // Each creature graphic has a 12-byte record that starts with its first picture, counted from
    // item 446.
    const size_t at = 832 + 12 * static_cast<size_t>(i);
    const int first = 446 + Be16(b, at);
    // A back view (flag 0x10 of the type) comes between the side and the
    // attack, at the front's size.
    const bool back = Be16(Item(559), 0x2A4 + 26 * static_cast<size_t>(i) + 4) & 0x10;
    // Front, side and attack take three items and a back view makes them four. The last may be at
    // most 532.
    ASSERT_LE(first + 2 + back, 532);
    EXPECT_EQ(PictureSize(first), std::make_pair(int{b[at + 4]}, int{b[at + 5]}));
    EXPECT_EQ(PictureSize(first + 1), std::make_pair(int{b[at + 6]}, int{b[at + 7]}));
    if (back) {
      EXPECT_EQ(PictureSize(first + 2), PictureSize(first));
    }
    // `back` counts as 0 or 1 here and moves the attack picture one item on when there is a back
    // view.
    EXPECT_EQ(PictureSize(first + 2 + back), std::make_pair(int{b[at + 8]}, int{b[at + 9]}));
    EXPECT_LE(b[at + 10] & 15, 15);
    EXPECT_LE(b[at + 11] & 15, 13);
    EXPECT_LE(b[at + 11] >> 4, 13);
  }
  for (int r = 0; r < 85; ++r) {
    const size_t at = 1642 + 6 * static_cast<size_t>(r);
    const int item = 360 + b[at];
    // Flag 0x10 means that a second picture follows in the next item, so that item must also be in
    // range, and of the same size.
    ASSERT_LE(item + ((b[at + 4] & 0x10) ? 1 : 0), 445) << r;
    EXPECT_EQ(PictureSize(item), std::make_pair(int{b[at + 2]}, int{b[at + 3]})) << r;
    if (b[at + 4] & 0x10) {
      EXPECT_EQ(PictureSize(item + 1), PictureSize(item));
    }
    EXPECT_LE(b[at + 5], 2);
  }
  for (int r = 0; r < 14; ++r) {
    const size_t at = 1558 + 6 * static_cast<size_t>(r);
    const int mode = b[at + 5] & 3;
    // The low two bits tell how many pictures follow one another: mode 3 has one, mode 2 has two,
    // the others three. All share the record's one size.
    const int variants = mode == 3 ? 1 : mode == 2 ? 2 : 3;
    for (int v = 0; v < variants; ++v) {
      ASSERT_LE(316 + b[at] + v, 347) << r;
      EXPECT_EQ(PictureSize(316 + b[at] + v), std::make_pair(int{b[at + 2]}, int{b[at + 3]})) << r;
    }
  }
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(PictureSize(348 + k), std::make_pair(int{b[1550 + 2 * k]}, int{b[1551 + 2 * k]}));
  for (size_t map : {618, 634, 1502, 1518, 1534, 3058, 3074, 3090, 3106}) EXPECT_TRUE(IsColourMap(b, map)) << map;
  // A colour word has three channels of three bits, so any bit outside 0x777 is an error. Six
  // words are checked in each 14-byte group.
  for (int e = 0; e < 13; ++e)
    for (int p = 0; p < 6; ++p) EXPECT_LE(Be16(b, 650 + 14 * e + 2 * p) & ~0x777, 0);
  // Descriptors: the full-size records match the pictures they name.
  for (int id = 0; id < 60; ++id) {
    // The byte at 3146 + id picks one of eight descriptors of 78 bytes. The sizes at 64 and 76
    // belong to the pair of pictures that this id has from item 121 on.
    const size_t d = 2410 + 78 * static_cast<size_t>(b[3146 + id]);
    ASSERT_LT(b[3146 + id], 8);
    EXPECT_EQ(PictureSize(121 + 2 * id), std::make_pair(int{b[d + 64]}, int{b[d + 65]})) << id;
    EXPECT_EQ(PictureSize(122 + 2 * id), std::make_pair(int{b[d + 76]}, int{b[d + 77]})) << id;
  }
  for (int id = 0; id < 12; ++id) {
    ASSERT_LT(b[3124 + id], 4);
    // Four descriptors of three six-byte records each; the size at 16 is that of the third record.
    const size_t d = 2176 + 18 * static_cast<size_t>(b[3124 + id]);
    EXPECT_EQ(PictureSize(303 + id), std::make_pair(int{b[d + 16]}, int{b[d + 17]})) << id;
  }
  for (int id = 0; id < 9; ++id) {
    ASSERT_LT(b[3136 + id], 3);
    // Nine records a descriptor, one for each place. The byte at 3212 + p says which of the id's
    // six pictures is used there, so several places may share a picture.
    const size_t d = 2248 + 54 * static_cast<size_t>(b[3136 + id]);
    for (int p = 0; p < 9; ++p)
      EXPECT_EQ(PictureSize(247 + 6 * id + b[3212 + p]), std::make_pair(int{b[d + 6 * p + 4]}, int{b[d + 6 * p + 5]}));
  }
  EXPECT_EQ(PictureSize(315), std::make_pair(int{b[2152 + 18 + 4]}, int{b[2152 + 18 + 5]}));
  // Wall elements 11, 10, 9 and 8/7 against their rectangles.
  EXPECT_EQ(PictureSize(77 + 11), std::make_pair(int{b[4176]}, int{b[4177]}));
  EXPECT_EQ(PictureSize(77 + 10), std::make_pair(int{b[4200]}, int{b[4201]}));
  EXPECT_EQ(PictureSize(77 + 9), std::make_pair(int{b[4224]}, int{b[4225]}));
  EXPECT_EQ(PictureSize(77 + 8), std::make_pair(int{b[4256]}, int{b[4257]}));
  EXPECT_EQ(PictureSize(77 + 7), PictureSize(77 + 8));
  for (size_t at = 3332; at < 4700; at += 8)
    if (at != 4284) ExpectViewRect(b, at);  // 4284: two byte rectangles
  for (int slot = 0; slot < 12; ++slot) {
    const size_t at = 3236 + 8 * static_cast<size_t>(slot);
    EXPECT_LE(73 + b[at] + 1, 74);
    // Dividing the bytes a row by 8 gives groups of 16 pixels. Times the rows, that must cover the
    // groups the slot uses, of which b[at + 1] is one less than the number.
    EXPECT_GE(PictureSize(73 + b[at]).first / 8 * PictureSize(73 + b[at]).second, b[at + 1] + 1);
    const int mode = b[at + 2];
    EXPECT_TRUE(mode == 0 || mode == 10 || mode == 0xFF || (mode & 0x80)) << slot;
    // 255 means that the slot has no second picture. Otherwise the low seven bits count from item
    // 69, and the top bit is not part of the number.
    if (b[at + 3] != 255) {
      EXPECT_LE(69 + (b[at + 3] & 127), 72);
      EXPECT_EQ(PictureSize(69 + (b[at + 3] & 127)), std::make_pair(int{b[at + 4]}, int{b[at + 5]}));
    }
  }
  // A value above 5 would reach into the pictures of the next id, as each has six from item 247
  // on.
  for (int i = 0; i < 9; ++i) EXPECT_LE(b[3212 + i], 5);
  for (int i = 0; i < 10; ++i) EXPECT_LE(b[3222 + i], 3);
  for (int i = 0; i < 16; ++i) EXPECT_LT(b[1456 + 2 * i], 8);
  // The 18 words count down from 107 to 90, and the six below all start at 108, so the two ranges
  // cannot meet.
  for (int j = 0; j < 18; ++j) EXPECT_EQ(Be16(b, 5196 + 2 * j), 107 - j);
  for (int k = 0; k < 6; ++k) EXPECT_GE(Be16(b, 5184 + 2 * k), 108);
}

// Every expanded number that loading item 558 sizes, by the loader's rules:
// within 0-729 and none twice.
TEST(DemoTablesTest, ExpandedNumbersStayInTheirTablesWithoutOverlap) {
  // The numbers are collected first and judged at the end. They go into a multiset because a plain
  // set would hide a number that is given twice.
  const std::vector<uint8_t>& b = Item(558);
  const std::vector<uint8_t>& types = Item(559);
  std::multiset<int> numbers = {0, 1, 2, 3, 98, 99, 100, 101};
  for (int r = 0; r < 85; ++r) {
    const size_t at = 1642 + 6 * static_cast<size_t>(r);
    // Two numbers are always taken, and flags 0x01 and 0x10 add two each at fixed distances. With
    // only 0x10 set, base + 2 and base + 3 stay free for another record.
    const int base = b[at + 1] + 104;
    numbers.insert({base, base + 1});
    if (b[at + 4] & 0x01) numbers.insert({base + 2, base + 3});
    if (b[at + 4] & 0x10) numbers.insert({base + 4, base + 5});
  }
  for (int r = 0; r < 14; ++r) {
    const size_t at = 1558 + 6 * static_cast<size_t>(r);
    // With bit 0 set the record takes no numbers of its own.
    if (b[at + 4] & 1) continue;
    for (int j = 0; j < 6; ++j) {
      numbers.insert({282 + b[at + 1] + j, 288 + b[at + 1] + j});
      // A record takes twelve numbers, or eighteen unless its low bits are 2.
      if ((b[at + 4] & 3) != 2) numbers.insert(294 + b[at + 1] + j);
    }
  }
  for (int n = 438; n <= 494; ++n) numbers.insert(n);
  // Creatures have no stored base: their numbers follow one another from 495, so a flag changed in
  // one type moves all the later ones.
  int next = 495;
  for (int i = 0; i < 27; ++i) {
    const int flags = Be16(types, 0x2A4 + 26 * i + 4);
    // Two to begin with, two more for each of three flags, and three for each step of the low two
    // bits. Flags 0x08 and 0x10 with low bits 2 give 2 + 4 + 6 = 12.
    const int count = 2 + 2 * (((flags & 0x08) != 0) + ((flags & 0x10) != 0) + ((flags & 0x20) != 0)) + 3 * (flags & 3);
    for (int k = 0; k < count; ++k) numbers.insert(next++);
  }
  for (int n : numbers) {
    EXPECT_LT(n, 730);
    // The loop visits each copy, so a number given twice is reported twice.
    EXPECT_EQ(numbers.count(n), 1u) << "expanded number " << n << " sized twice";
    // Level graphics use 4-103 for decorations, ornaments and the button.
    if (n >= 4 && n <= 103) {
      EXPECT_TRUE(n >= 98 && n <= 101) << n;
    }
  }
}

TEST(DemoTablesTest, Item559FieldsInRange) {
  const std::vector<uint8_t>& b = Item(559);
  // The three tables of 32 slots follow one another: 4 + 32 * 8 = 260 and 260 + 32 * 2 = 324. The
  // last byte of each slot must be 0.
  for (size_t table : {4, 260, 324}) {
    const size_t slot = table == 260 ? 2 : 8;
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(b[table + slot * i + slot - 1], 0) << table << " slot " << i;
  }
  for (int t = 0; t < 27; ++t) {
    const size_t at = 0x2A4 + 26 * static_cast<size_t>(t);
    EXPECT_LT(b[at], 27);
    EXPECT_LT(b[at + 1], 24) << "sound ordinal within the monster sound list";
    EXPECT_GE(b[at + 6], 1) << "time per move";
    EXPECT_GT(b[at + 8], 0) << "defence divides";
    EXPECT_LT(b[at + 24], 8);
  }
  // The 24 words are what the ordinals checked above choose from. They are little-endian, unlike
  // most words of this item.
  for (int i = 0; i < 24; ++i) EXPECT_LT(refread::Le16(b, kItem559MonsterSoundList + 2 * i), 22);
  for (int i = 0; i < 16; ++i) EXPECT_GT(refread::Le16(b, kItem559DoorTypes + 2 * i) & 0xff, 0) << "a door's strength";
  // The drop lists: each list ends with 0 inside the run.
  EXPECT_EQ(Be16(b, kItem559DropLists + 80 - 2), 0);
  for (int i = 0; i < 180; ++i) {
    const size_t at = 0x7A6 + 6 * static_cast<size_t>(i);
    // These limits tie the entry to other tables: 199 names in item 556 and 85 floor records in
    // item 558, so a larger value would point past their end.
    EXPECT_LT(Be16(b, at), 199);
    EXPECT_LE(b[at + 2], 84);
    EXPECT_LT(b[at + 3], kActionSetCount);
    EXPECT_NE(Be16(b, at + 4), 0);
  }
  for (int i = 0; i < 46; ++i) EXPECT_LT(b[0x692 + 6 * i + 5] & 31, 14);
  int sumX = 0, sumY = 0;
  for (int dir = 0; dir < 4; ++dir) {
    const int dx = SBe16(b, 0xBFE + 2 * dir), dy = SBe16(b, 0xC06 + 2 * dir);
    // Each direction is one step along one axis. With zero sums and the first two fixed below, the
    // other two must be south and west, though their order is not checked.
    EXPECT_EQ(std::abs(dx) + std::abs(dy), 1);
    sumX += dx;
    sumY += dy;
  }
  EXPECT_EQ(sumX, 0);
  EXPECT_EQ(sumY, 0);
  EXPECT_EQ(SBe16(b, 0xC06), -1) << "north is up";
  EXPECT_EQ(SBe16(b, 0xBFE + 2), 1) << "east is right";
}

TEST(DemoTablesTest, Item560FieldsInRange) {
  const std::vector<uint8_t>& b = Item(560);
  for (int i = 0; i < 6; ++i) ExpectScreenRect(b, 8 * i);
  EXPECT_TRUE(IsColourMap(b, 48));
  for (int a = 0; a < 44; ++a) EXPECT_LT(b[108 + a], 20) << "skill";
  int names = 0;
  // A name counts only where a zero follows a letter, so padding zeros after it add nothing.
  for (size_t i = 372; i < 672; ++i) names += b[i] == 0 && b[i - 1] != 0;
  EXPECT_GE(names, 44);
  for (int s = 0; s < kActionSetCount; ++s)
    for (int k = 0; k < 3; ++k) {
      // Three actions a set; 255 stands for an empty place, and any other value must be one of the
      // 44 actions.
      const int type = b[672 + 8 * s + k];
      EXPECT_TRUE(type < 44 || type == 255) << s;
    }
  for (int s = 0; s < 25; ++s) {
    // 25 records of eight bytes end at 1226, where the six power factors start, and the 24 rune
    // values follow these at 1232.
    const size_t at = 1026 + 8 * static_cast<size_t>(s);
    EXPECT_NE(b[at + 1], 0) << "a spell has runes";
    EXPECT_LT(b[at + 5], 20);
    EXPECT_LE(b[at + 4], 15);
  }
  for (int p = 0; p < 6; ++p) EXPECT_GT(b[1226 + p], 0);
  for (int r = 0; r < 24; ++r) EXPECT_GT(b[1232 + r], 0);
}

TEST(DemoTablesTest, Item561ZoneListsEndWithinTheirRoom) {
  const std::vector<uint8_t>& b = Item(561);
  // The start of each list is also the end of the room of the one before. The last value, 0x7D4,
  // is the item's size of 2004 and starts no list.
  const size_t lists[] = {0x000, 0x03C, 0x06C, 0x090, 0x0A8, 0x0E4, 0x114, 0x138, 0x234, 0x264, 0x2D0,
                          0x36C, 0x3D8, 0x414, 0x450, 0x474, 0x498, 0x660, 0x6CC, 0x7BC, 0x7D4};
  for (size_t k = 0; k + 1 < std::size(lists); ++k) {
    SCOPED_TRACE("zone list at " + std::to_string(lists[k]));
    size_t at = lists[k];
    int n = 0;
    // A zone takes 12 bytes and a zero number ends the list. The first list has 60 bytes of room,
    // so it holds at most four zones and the end record.
    for (; at + 12 <= lists[k + 1] && Be16(b, at) != 0; at += 12, ++n) {
      EXPECT_LT(SBe16(b, at + 2), SBe16(b, at + 4));
      // The right edge may be 320 and the bottom 200, one more than in the inclusive rectangles
      // that ExpectScreenRect checks.
      EXPECT_LE(SBe16(b, at + 4), 320);
      EXPECT_LT(SBe16(b, at + 6), SBe16(b, at + 8));
      EXPECT_LE(SBe16(b, at + 8), 200);
      // In the first eight lists the zones must be numbered from 210 without a gap.
      if (lists[k] <= 0x138) {
        EXPECT_EQ(Be16(b, at), 210 + n);
      }
    }
    ASSERT_LT(at, lists[k + 1]) << "no end record";
    EXPECT_EQ(Be16(b, at), 0);
  }
  for (size_t keys : {0x1E8, 0x1F0, 0x1FC, 0x218}) {
    // A key takes four bytes and a zero word ends the list, so the 8 bytes from 0x1E8 hold at most
    // one key and its end.
    const size_t end = keys == 0x1E8 ? 0x1F0 : keys == 0x1F0 ? 0x1FC : keys == 0x1FC ? 0x218 : 0x234;
    size_t at = keys;
    while (at + 4 <= end && Be16(b, at) != 0) at += 4;
    EXPECT_LT(at, end) << "key list at " << keys << " has no end";
  }
  for (int r = 0; r < 4; ++r) ExpectScreenRect(b, 336 + 8 * r);
}

TEST(DemoTablesTest, Item562FieldsInRange) {
  const std::vector<uint8_t>& b = Item(562);
  EXPECT_EQ(b[0], '\n');
  EXPECT_EQ(b[1], 0);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(Be16(b, 18 + 4 * j) | Be16(b, 2 + 4 * j), 0xFFFF) << "the two masks of a cell cover both groups";
    EXPECT_EQ(Be16(b, 18 + 4 * j), Be16(b, 20 + 4 * j));
  }
  for (int s = 0; s < 22; ++s) {
    const size_t at = 0x3A + 8 * static_cast<size_t>(s);
    // The items 533 to 555 lie between the last creature picture and the names at 556.
    EXPECT_GE(Be16(b, at), 533);
    EXPECT_LE(Be16(b, at), 555);
    EXPECT_LT(b[at + 6], b[at + 7]);
  }
  for (int p = 0; p < 4; ++p) {
    ExpectScreenRect(b, 0x178 + 8 * p);
    // With the left edge at 274 or more and the bottom at 28 or less, all four lie in the top
    // right corner of the screen.
    EXPECT_GE(SBe16(b, 0x178 + 8 * p), 274);
    EXPECT_LE(SBe16(b, 0x178 + 8 * p + 6), 28);
  }
  // Entry 12 maps colour 12 to itself, stored as 120.
  EXPECT_EQ(b[0x1C0 + 12], 120) << "the shadow keeps the transparent colour";
  EXPECT_TRUE(IsColourMap(b, 0x1C0));
  EXPECT_TRUE(IsColourMap(b, 0x1D0));
  EXPECT_TRUE(IsColourMap(b, 1674));
  for (int y = 0; y < 16; ++y) {
    // Arrow pixels that are not transparent (colour 12 = planes 2 and 3 only)
    // lie in columns 0-9.
    const int transparent = ~Be16(b, 0x260 + 8 * y) & ~Be16(b, 0x262 + 8 * y) & Be16(b, 0x264 + 8 * y) & Be16(b, 0x266 + 8 * y) & 0xFFFF;
    // Column 0 is the top bit of the word, so 0x003F covers columns 10 to 15, which must be
    // transparent in each row.
    EXPECT_EQ(~transparent & 0x003F, 0) << "arrow row " << y;
  }
  for (size_t r : {864, 872, 880, 888, 896, 904, 1206}) ExpectScreenRect(b, r);
  for (int s = 0; s < 46; ++s) EXPECT_LT(Be16(b, 0x392 + 6 * s + 4), 224);
  EXPECT_EQ(Be16(b, 0x4C2), 0);
  // Each word must be greater than the one before; from the 0 at the start, two equal neighbours
  // already fail.
  for (int i = 1; i < 7; ++i) EXPECT_GT(Be16(b, 0x4C2 + 2 * i), Be16(b, 0x4C0 + 2 * i));
  // Six palettes of 16 colours and 32 further colours, 128 words in all. They end at 1534, where
  // the preload list starts.
  for (int w = 0; w < 6 * 16 + 32; ++w) EXPECT_EQ(Be16(b, 0x4FE + 2 * w) & ~0x777, 0);
  // A set, so the 70 places may name an item more than once; the checks below ask only whether it
  // is there.
  const std::set<int> preload = [&] {
    std::set<int> s;
    for (int i = 0; i < 70; ++i) s.insert(Be16(b, 1534 + 2 * i));
    return s;
  }();
  for (int i = 0; i < 70; ++i) EXPECT_LT(Be16(b, 1534 + 2 * i), builder::kDemoItemCount);
  for (int needed : {20, 30, 31, 32, 41, 120}) EXPECT_TRUE(preload.count(needed)) << needed;
  for (int needed = 42; needed <= 74; ++needed) EXPECT_TRUE(preload.count(needed)) << needed;
  constexpr size_t kViewInDoorPicture = 1770;
  // 17 rectangles of eight bytes. The one at 1770 is left out because its left edge may be
  // negative, which ExpectScreenRect refuses.
  for (size_t r = 0x69A; r <= 0x71A; r += 8)
    if (r != kViewInDoorPicture) ExpectScreenRect(b, r);
  // The view in the doorway may start left of the door picture (the cut
  // shows the viewport's middle columns), but not left of the viewport.
  EXPECT_GT(SBe16(b, kViewInDoorPicture), -224);
  EXPECT_GE(SBe16(b, kViewInDoorPicture + 2), 0);
  EXPECT_LE(SBe16(b, kViewInDoorPicture + 2), 255);
  EXPECT_LE(0, SBe16(b, kViewInDoorPicture + 4));
  EXPECT_LE(SBe16(b, kViewInDoorPicture + 6), 160);
  // The timer each room type's messages take: stone a wall message, open a
  // cell message, pits and teleporters their flag timers, doors the door
  // message; stairs and type 7 take none.
  const int roomTimers[8] = {6, 5, 8, 0, 10, 9, 7, 0};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(b[kItem562RoomTypeTimerTypes + t], roomTimers[t]) << t;
  for (int i = 0; i < 30; ++i) EXPECT_LT(Be16(b, kItem562DropOrder + 2 * i), 30);
  // The six thresholds must fall strictly, and they are signed, so the last ones may be below
  // zero.
  for (int i = 1; i < 6; ++i) EXPECT_LT(SBe16(b, kItem562LightThresholds + 2 * i), SBe16(b, kItem562LightThresholds + 2 * i - 2));
}

// The game writes its texts in fixed colours of the interface palette (the
// first light palette): each pair below must read, the text's brightness well
// apart from its ground's. Brightness is the usual weighting of the three
// channels (0-7 each).
TEST(DemoTablesTest, TheGamesFixedTextColoursReadInTheInterfacePalette) {
  const std::vector<uint8_t>& b = Item(562);
  const auto brightness = [&](int colour) {
    const int v = Be16(b, 0x4FE + 2 * colour);
    // The channels are the three low hex digits. Full red, 0x700, gives 2.1 and so reads on black,
    // while full blue, 0x007, gives 0.77 and does not reach the 2.0 asked for below.
    return 0.30 * (v >> 8 & 7) + 0.59 * (v >> 4 & 7) + 0.11 * (v & 7);
  };
  struct Pair {
    const char* what;
    int text, ground;
  };
  static const Pair kPairs[] = {
      {"a burst's damage, the action names, CAN'T REACH", 4, 0},
      {"the champion's name on the action menu's band", 0, 4},
      {"the leader's name in its status box", 9, 1},
      {"another champion's name in its status box", 13, 1},
  };
  for (const Pair& p : kPairs)
    EXPECT_GE(std::abs(brightness(p.text) - brightness(p.ground)), 2.0) << p.what;
}

TEST(CustomFileTest, LzwVariantKnownAnswers) {
  // 0x41, 0x42, then entry 256 (0x41 0x42): three 9-bit codes in one word.
  EXPECT_EQ(builder::EncodeCustomLzw({0x41, 0x42, 0x41, 0x42}),
            (std::vector<uint8_t>{0x41, 0x84, 0x00, 0x04}));
  // The widen code 511 after the 256th code; the dictionary is kept.
  std::vector<uint8_t> data;
  // Long and varied enough to need more than nine bits, and computed, so it is the same on each
  // run.
  for (int i = 0; i < 2000; ++i) data.push_back(static_cast<uint8_t>((i * 37) ^ (i >> 3)));
  const std::vector<uint8_t> packed = builder::EncodeCustomLzw(data);
  ASSERT_EQ(packed.size() % 4, 0u);
  EXPECT_EQ(refread::DecodeCustomLzw(packed.data(), packed.size() / 4, data.size()), data);
}

TEST(CustomFileTest, OneSectionOfEachKindReadsBack) {
  const std::vector<builder::CustomSection> sections = builder::BuildDemoCustomSections();
  const std::vector<uint8_t> file = builder::WriteCustomGraphicsFile(sections);
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "VYRg");
  const uint32_t n = refread::Le32(file, 8);
  ASSERT_EQ(n, 8u);
  // The smallest unpacked size for each section type, indexed by the type number.
  static const uint32_t kMinimum[8] = {54, 58, 44, 0, 1024, 192, 92, 92};
  std::set<uint32_t> types;
  for (uint32_t i = 0; i < n; ++i) {
    // Twelve bytes of file header, then a 36-byte record for each section.
    const size_t at = 12 + 36 * i;
    const uint32_t type = refread::Le32(file, at), packed = refread::Le32(file, at + 8);
    const uint32_t unpacked = refread::Le32(file, at + 12), offset = refread::Le32(file, at + 16);
    ASSERT_LT(type, 8u);
    types.insert(type);
    // Added in 64 bits, as a large offset could wrap a 32-bit sum back into the file.
    ASSERT_LE(uint64_t{offset} + packed, file.size());
    ASSERT_EQ(packed % 4, 0u);
    EXPECT_GE(unpacked, kMinimum[type]);
    // Comparing with sections[i] also shows that the records keep the order of the input.
    EXPECT_EQ(refread::DecodeCustomLzw(file.data() + offset, packed / 4, unpacked), sections[i].bytes) << type;
  }
  // Eight records with eight different types below 8: each kind is there exactly once.
  EXPECT_EQ(types.size(), 8u);
  // The portrait: a 32 x 29 four-bit picture, last row first.
  const builder::CustomSection& portrait = sections[1];
  // A bitmap with 14 + 40 bytes of headers, 16 palette entries of 4 bytes and 29 rows of 16 bytes:
  // 54 + 64 + 464 = 582.
  EXPECT_EQ(portrait.bytes.size(), 582u);
  EXPECT_EQ(refread::Le32(portrait.bytes, 18), 32u);
  EXPECT_EQ(refread::Le32(portrait.bytes, 22), 29u);
  EXPECT_EQ(refread::Le16(portrait.bytes, 28), 4);
  // The sound: delta-coded; decoded, byte 40 holds the sample count.
  std::vector<uint8_t> wave(sections[2].bytes.size());
  uint8_t previous = 0;
  // Each byte is the difference from the one before, modulo 256: 5 and then 254 decode to 5 and 3.
  for (size_t i = 0; i < wave.size(); ++i) previous = wave[i] = static_cast<uint8_t>(previous + sections[2].bytes[i]);
  // 44 bytes of header and one byte a sample must make up the whole section.
  EXPECT_EQ(refread::Le32(wave, 40) + 44, wave.size());
}

}  // namespace
