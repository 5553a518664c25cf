// The custom designs' sections: the cache and its missing marks, the
// directory that grows under new masks, the run-time transforms, the masked
// and sprite drawing into the viewport, and the skin table's readers.
#include "display/sections.h"

#include <functional>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/graphics_writer.h"
#include "display/planar.h"
#include "display/view_drawing_service.h"
#include "display_fixture.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::Bytes;

// Stores the low 16 bits, low byte first, and grows the buffer if needed; an offset equal to the
// size appends.
void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The top byte is cast before its shift, because a value of 128 or more would otherwise move into
// the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A section picture of w x h pixels coloured by f.
Bytes Picture(int w, int h, const std::function<int(int, int)>& f) {
  // A word with the width, then 4 bits per pixel: 32 x 8 takes 4 + 128 = 132 bytes. The height is
  // not stored, so the sampler can only get it from the number of words.
  Bytes b(4 + static_cast<size_t>(w) * h / 2, 0);
  Put32(b, 0, static_cast<uint32_t>(w));
  // The sampler points into b and the pixels are written through it, so b must not be resized
  // while s is in use.
  const SectionBitmap s = PictureSampler(b.data(), static_cast<int32_t>(b.size() / 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) PutSectionPixel(s, x, y, f(x, y));
  return b;
}

// A mask item: the six header words, then all bits set.
Bytes Mask(int sx, int sy, int dx, int dy, int w, int h) {
  Bytes b;
  const int header[6] = {sx, sy, dx, dy, w, h};
  // Negative positions are kept as 16-bit two's complement; a destination of -17 becomes 0xFFEF.
  for (int k = 0; k < 6; ++k) Put16(b, 2 * k, static_cast<uint16_t>(header[k]));
  // Each row takes one 16-bit word per group of 16 pixels, so a 32 x 2 mask has 12 + 8 = 20 bytes.
  // A width of 24 gets a single word per row.
  b.resize(12 + static_cast<size_t>(h) * (w / 16) * 2, 0xFF);
  return b;
}

// A directory section of the items.
Bytes Directory(const std::vector<Bytes>& items) {
  Bytes b;
  Put32(b, 0, static_cast<uint32_t>(items.size()));
  // Offsets count from the start of the section, and the first item follows the count and the
  // table. With two items that is 12; if the first is 14 bytes long, the second starts at 26.
  size_t at = 4 + 4 * items.size();
  // The table is given its room before any item is appended; the offsets are then filled in behind
  // the growing end.
  b.resize(at);
  for (size_t i = 0; i < items.size(); ++i) {
    Put32(b, 4 + 4 * i, static_cast<uint32_t>(at));
    b.insert(b.end(), items[i].begin(), items[i].end());
    at += items[i].size();
  }
  return b;
}

// Since 3 and 16 have no common factor, any 16 neighbouring pixels of a row show all 16 colours,
// and a shift of one column or one row is noticed.
int Colour(int x, int y) { return (x * 3 + y) % 16; }

// Gives the drawing code a viewport owned by the test, and empties the section cache afterwards so
// that neither sections nor missing marks reach the next test.
class SectionsTest : public vyrtest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    view.assign(kViewportBytes, 0);
    // The display keeps a bare pointer into view, so the tests refill the vector but never resize
    // it.
    d.viewportBuffer = view.data();
  }
  void TearDown() override {
    FreeAllSections(sectionCache);
    // view is destroyed with the test object, so the pointer must not outlive it.
    d.viewportBuffer = nullptr;
    DisplayTest::TearDown();
  }
  void WriteFile(const std::vector<vyrtest::SectionSpec>& sections) {
    dir_.Write(kCustomGraphicsFileName, vyrtest::ToString(vyrtest::CustomFile(sections)));
  }
  // Reads one pixel back independently of the drawing code: word p of the 16-pixel group, high
  // byte first, gives bit p of the colour.
  int ViewAt(int x, int y) const {
    const uint8_t* g = view.data() + y * kViewportStride + (x / 16) * 8;
    int c = 0;
    for (int p = 0; p < 4; ++p) c |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
    return c;
  }
  vyrtest::TempDir dir_;
  std::vector<uint8_t> view;
};

TEST_F(SectionsTest, AMissingSectionIsLookedForOnceAndMarked) {
  WriteFile({{SECTION_BACKGROUND_GRAPHIC, 9, Bytes(8, 1)}});
  int32_t words = 0;
  EXPECT_EQ(GetSectionData(sectionCache, 40, 0, &words), nullptr);
  const size_t boxes = vyrtest::Headless().boxes.size();
  EXPECT_EQ(boxes, 1u);  // the file layer names the missing section
  EXPECT_EQ(GetSectionData(sectionCache, 40, 0, &words), nullptr);
  EXPECT_EQ(vyrtest::Headless().boxes.size(), boxes);
  EXPECT_EQ(sectionCache.count, 1);
  // The size -1 marks a section that was looked for and not found. The mark takes up a cache
  // entry, which is why the count is 1 here and 2 once section 9 is loaded.
  EXPECT_EQ(sectionCache.entries[0].size, -1);
  ASSERT_NE(GetSectionData(sectionCache, 9, 8, &words), nullptr);
  EXPECT_EQ(words, 2);
  // Section 9 has 8 bytes. Asking for at least 9 gives null, yet the section stays in the cache.
  EXPECT_EQ(GetSectionData(sectionCache, 9, 9, &words), nullptr);  // smaller than asked
  EXPECT_EQ(sectionCache.count, 2);
}

TEST_F(SectionsTest, TheDirectoryGrowsUnderNewMasks) {
  WriteFile({{SECTION_BACKGROUND_GRAPHIC, 9, Bytes(8, 1)}});
  const int16_t header[6] = {0, 0, 0, 0, 16, 2};  // an item of 2 * (6 + 2) = 16 bytes
  // Section 50 is not in the file, so the directory is made from nothing. Item 5 needs a table of
  // six entries, and entries 0-4 stay 0, meaning no item.
  ASSERT_NE(CreateVirtualMask(sectionCache, 50, 5, header), nullptr);
  int32_t size = 0;
  int32_t k = FindSection(sectionCache, 50, 0, &size);
  ASSERT_GE(k, 0);
  const uint8_t* s = sectionCache.entries[k].data;
  // The count, six offsets and the 16-byte item: 44 bytes. The item therefore starts at 28.
  EXPECT_EQ(size, 4 + 24 + 16);
  EXPECT_EQ(U32(s), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(U32(s + 4 + 4 * i), 0u) << i;
  EXPECT_EQ(U32(s + 24), 28u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[28 + 12 + i], 0) << "rows start cleared";
  // Item 2 fits into the table.
  ASSERT_NE(CreateVirtualMask(sectionCache, 50, 2, header), nullptr);
  // Looked up again, as adding an item changes the section's size and its data may have moved. The
  // table still has six entries; only the 16 bytes of the item are added.
  k = FindSection(sectionCache, 50, 0, &size);
  EXPECT_EQ(size, 4 + 24 + 32);
  EXPECT_EQ(U32(sectionCache.entries[k].data), 6u);
  // An item that exists: one box for the run, then silence.
  EXPECT_EQ(CreateVirtualMask(sectionCache, 50, 2, header), nullptr);
  EXPECT_EQ(CreateVirtualMask(sectionCache, 50, 5, header), nullptr);
  int designErrors = 0;
  for (const auto& box : vyrtest::Headless().boxes) designErrors += box.caption == "Design Error";
  EXPECT_EQ(designErrors, 1);
  const int32_t values[12] = {};
  // Item 6 lies one past the table, so it can be created. Creating it a second time is refused
  // with a box of its own, separate from the one for plain masks, which makes two in all.
  ASSERT_NE(CreateVirtualAffineMask(sectionCache, 50, 6, values), nullptr);
  EXPECT_EQ(CreateVirtualAffineMask(sectionCache, 50, 6, values), nullptr);
  designErrors = 0;
  for (const auto& box : vyrtest::Headless().boxes) designErrors += box.caption == "Design Error";
  EXPECT_EQ(designErrors, 2);
}

TEST_F(SectionsTest, ANewItemPastTheTableMovesTheItemsUp) {
  // a has 14 bytes and b has 16, so in the file their offsets are 12 and 26.
  const Bytes a = Mask(0, 0, 0, 0, 16, 1), b = Mask(1, 2, 3, 4, 16, 2);
  WriteFile({{SECTION_BACKGROUND_GRAPHIC, 60, Directory({a, b})}});
  const int16_t header[6] = {0, 0, 0, 0, 16, 1};
  ASSERT_NE(CreateVirtualMask(sectionCache, 60, 7, header), nullptr);
  int32_t bytes = 0;
  const uint8_t* first = GetSectionItem(sectionCache, 60, 0, &bytes);
  const uint8_t* second = GetSectionItem(sectionCache, 60, 1, &bytes);
  ASSERT_TRUE(first && second);
  const uint8_t* s = sectionCache.entries[FindSection(sectionCache, 60, 0, nullptr)].data;
  EXPECT_EQ(U32(s), 8u);
  // Item 7 needs eight entries instead of two. The six new ones take 24 bytes, so every old offset
  // must rise by 24, to 36 and 50, or it would point into the table.
  EXPECT_EQ(U32(s + 4), 12u + 24u);
  EXPECT_EQ(U32(s + 8), 12u + 24u + a.size());
  EXPECT_EQ(Bytes(second, second + b.size()), b);
  EXPECT_EQ(Bytes(first, first + a.size()), a);
}

TEST_F(SectionsTest, ScaledSectionsHalveAndTileAndAreMadeOnce) {
  WriteFile({{SECTION_BACKGROUND_GRAPHIC, 70, Picture(32, 8, Colour)}});
  int32_t words = 0;
  uint8_t* source = GetSectionData(sectionCache, 70, 8, &words);
  ASSERT_NE(source, nullptr);
  struct Case {
    const char* name;
    // As the cases show, t[0] and t[4] are the source steps in 1/32 pixel (64 skips every other
    // pixel), t[6] shifts the source x, t[8] and t[9] are the tile size with 0 for no tiling, and
    // t[10] and t[11] are the size of the result.
    int32_t t[12];
    std::function<int(int, int)> expected;
  };
  const std::vector<Case> cases = {
      {"half size", {64, 0, 0, 0, 64, 0, 0, 0, 32, 8, 16, 4}, [](int x, int y) { return Colour(2 * x, 2 * y); }},
      {"tiled", {32, 0, 0, 0, 32, 0, 0, 0, 4, 2, 32, 8}, [](int x, int y) { return Colour(x % 4, y % 2); }},
      {"outside reads 15", {32, 0, 0, 0, 32, 0, 20, 0, 0, 0, 16, 2}, [](int x, int y) {
         // With a shift of 20 the 32-pixel source ends at x = 11; from x = 12 on the result reads
         // 15.
         return 20 + x < 32 ? Colour(20 + x, y) : 15;
       }},
  };
  int32_t id = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fetched afresh in every round, because the case before has added a section to the cache.
    source = GetSectionData(sectionCache, 70, 8, &words);
    MakeScaledSection(sectionCache, source, words, id, c.t);
    int32_t made = 0;
    uint8_t* m = GetSectionData(sectionCache, id, 4, &made);
    ASSERT_NE(m, nullptr);
    const SectionBitmap s = PictureSampler(m, made);
    ASSERT_EQ(s.width, c.t[10]);
    ASSERT_EQ(s.height, c.t[11]);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) ASSERT_EQ(GetSectionPixel(s, x, y), c.expected(x, y)) << x << "," << y;
    const int32_t count = sectionCache.count;
    MakeScaledSection(sectionCache, source, words, id, c.t);  // made once
    EXPECT_EQ(sectionCache.count, count);
    // Each case needs a new id, as a section that already exists is not made again.
    ++id;
  }
}

// Pairs of (source x, destination x): the viewport column destination x + i
// shows the picture pixel source x + i, cut at the viewport's sides.
TEST_F(SectionsTest, MaskedPicturesLandWhereTheirHeaderSaysOnBothPaths) {
  const Bytes picture = Picture(64, 4, Colour);
  struct Case {
    int sx, dx;
  };
  // -1 and -17 cut the picture at the left side, the second by more than a whole group, and 200
  // cuts it at the right. In 16 -> 32 and 0 -> 0 source and destination have the same place within
  // a group; the others need their bits shifted.
  for (const Case c : {Case{0, -1}, Case{0, -17}, Case{0, 200}, Case{5, 14}, Case{1, 3}, Case{10, 2}, Case{16, 32},
                       Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.sx) + " -> " + std::to_string(c.dx));
    std::fill(view.begin(), view.end(), 0xFF);  // colour 15 everywhere
    const Bytes mask = Mask(c.sx, 1, c.dx, 10, 32, 2);
    Bytes p = picture;
    BlitMaskedPicture(mask.data(), static_cast<int32_t>(mask.size()), p.data(), static_cast<int32_t>(p.size() / 4));
    // One row above and one below the two drawn ones are checked as well, to catch a blit that
    // starts early or runs on.
    for (int y = 9; y <= 12; ++y)
      for (int x = 0; x < kViewportWidth; ++x) {
        const int i = x - c.dx;
        const bool drawn = y >= 10 && y <= 11 && i >= 0 && i < 32;
        // For 5 -> 14, column 20 has i = 6 and shows source pixel 11; in row 10 that is Colour(11,
        // 1) = 34 % 16 = 2.
        ASSERT_EQ(ViewAt(x, y), drawn ? Colour(c.sx + i, 1 + y - 10) : 15) << x << "," << y;
      }
  }
}

TEST_F(SectionsTest, MaskedPicturesOutsideTheirBoundsDrawNothing) {
  const Bytes picture = Picture(32, 4, Colour);
  for (const Bytes& mask : {Mask(0, 3, 0, 0, 32, 2),      // rows past the picture
                            Mask(0, 0, 0, 135, 32, 2),    // rows past the viewport
                            Mask(0, 0, 225, 0, 32, 2),    // right of the viewport
                            Mask(0, 0, 0, 0, 24, 2)}) {   // not whole groups
    std::fill(view.begin(), view.end(), 0xFF);
    Bytes p = picture;
    BlitMaskedPicture(mask.data(), static_cast<int32_t>(mask.size()), p.data(), static_cast<int32_t>(p.size() / 4));
    EXPECT_EQ(std::count(view.begin(), view.end(), 0xFF), kViewportBytes);
  }
  // A mask whose rows the item does not hold.
  Bytes shortMask = Mask(0, 0, 0, 0, 32, 2);
  // The header and a single mask word remain, where two rows of two groups need four words.
  shortMask.resize(14);
  Bytes p = picture;
  BlitMaskedPicture(shortMask.data(), 14, p.data(), static_cast<int32_t>(p.size() / 4));
  EXPECT_EQ(std::count(view.begin(), view.end(), 0xFF), kViewportBytes);
}

TEST_F(SectionsTest, ASpriteThirtyTwoPixelsWideDrawsBothGroupsInEveryRow) {
  // Sprite: width 32, height 3; the mask covers pixels 4-11 of each group,
  // the planes hold colour 9 (planes 0 and 3).
  Bytes s;
  s.push_back(32);
  s.push_back(3);
  for (int row = 0; row < 3; ++row)
    for (int g = 0; g < 2; ++g) {
      // Each group is a mask word and four plane words, high byte first: 10 bytes a group, 20 a
      // row, 62 for the sprite with its two size bytes.
      const uint16_t mask = 0x0FF0, plane[4] = {0xFFFF, 0, 0, 0xFFFF};
      s.push_back(mask >> 8), s.push_back(mask & 0xFF);
      for (uint16_t w : plane) s.push_back(static_cast<uint8_t>(w >> 8)), s.push_back(static_cast<uint8_t>(w));
    }
  // x is taken down to the start of its group, so 20 draws from column 16. With the mask, columns
  // 20-27 and 36-43 are covered, in rows 40-42.
  const uint8_t placement[2] = {20, 40};  // group 1
  BlitSpriteToViewport(s.data(), placement, static_cast<int32_t>(s.size()));
  for (int y = 39; y <= 43; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = y >= 40 && y <= 42 && x >= 16 && x < 48 && (x % 16) >= 4 && (x % 16) < 12;
      ASSERT_EQ(ViewAt(x, y), inside ? 9 : 0) << x << "," << y;
    }
  // One that would leave the viewport, or whose rows are short, draws nothing.
  std::fill(view.begin(), view.end(), 0);
  // Three rows from 134 would end in row 136, one past the last.
  const uint8_t low[2] = {0, 134};
  BlitSpriteToViewport(s.data(), low, static_cast<int32_t>(s.size()));
  BlitSpriteToViewport(s.data(), placement, static_cast<int32_t>(s.size()) - 1);
  EXPECT_EQ(std::count(view.begin(), view.end(), 0), kViewportBytes);
}

TEST_F(SectionsTest, SkinTableReadersStayInsideTheTable) {
  // Skins 0 (no entry), 1 (words 0-7 = 10..17, program set 90, two further
  // words, a list of 3), 2 (an entry cut short).
  Bytes t;
  // Word 0 is the number of skins, and words 1-3 are the byte offsets of their entries, 0 for
  // none. These four words fill 8 bytes, so the entry of skin 1 starts at 8.
  Put16(t, 0, 3);
  Put16(t, 2, 0);
  Put16(t, 4, 8);
  // Word 8 is the section with the programs. Word 9 counts the further words to step over (7, 7),
  // so the list's length is found at word 12 and its items from word 13.
  const uint16_t entry[] = {10, 11, 12, 13, 14, 15, 16, 17, 90, 2, 7, 7, 3, 100, 101, 102};
  for (size_t i = 0; i < std::size(entry); ++i) Put16(t, 8 + 2 * i, entry[i]);
  // Taken after the 16 words of skin 1 are in place: 8 + 32 = 40, where the next line appends the
  // entry of skin 2.
  Put16(t, 6, static_cast<uint32_t>(t.size()));
  Put16(t, t.size(), 5);  // skin 2: one word, then the section ends
  Bytes set(400, 0);
  Put16(set, 0, 2);
  WriteFile({{SECTION_BACKGROUND_GRAPHIC, kSkinTableSection, t}, {SECTION_BACKGROUND_GRAPHIC, 90, set}});
  EXPECT_EQ(GetSkinWord(sectionCache, 1, 3), 13);
  EXPECT_EQ(GetSkinWord(sectionCache, 0, 3), 0);
  // The word 5 is there, but the entry ends before its fixed words are complete, so it reads as 0,
  // like a skin without an entry or a number outside the table.
  EXPECT_EQ(GetSkinWord(sectionCache, 2, 0), 0);
  EXPECT_EQ(GetSkinWord(sectionCache, 3, 0), 0);
  EXPECT_EQ(GetSkinWord(sectionCache, -1, 0), 0);
  EXPECT_EQ(GetSkinListItem(sectionCache, 1, 0), 100);
  EXPECT_EQ(GetSkinListItem(sectionCache, 1, 2), 102);
  // The list has three items, so index 3 is the first past its end and gives 0.
  EXPECT_EQ(GetSkinListItem(sectionCache, 1, 3), 0);
  int32_t words = 0;
  const uint16_t* programs = GetCustomProgramSet(sectionCache, 1, &words);
  ASSERT_NE(programs, nullptr);
  // The length is reported in 16-bit words: 400 bytes are 200.
  EXPECT_EQ(words, 200);
  EXPECT_EQ(programs[0], 2);
  EXPECT_EQ(GetCustomProgramSet(sectionCache, 0, &words), nullptr);
  // Through the view's table, as the display programs ask.
  int32_t v = -1;
  EXPECT_TRUE(viewDrawing.GetSkinWord(1, 7, &v));
  EXPECT_EQ(v, 17);
  // Here a skin without an entry is told by the return value, so a stored 0 can be distinguished
  // from a missing one.
  EXPECT_FALSE(viewDrawing.GetSkinWord(0, 7, &v));
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

}  // namespace
