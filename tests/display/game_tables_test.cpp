/*
 * Builds a graphics file around patterned table items, loads it and checks what the loader leaves
 * in d: swapped tables, filled-in defaults, picture sizes and error boxes. Tables holds the item
 * bytes in file order, a test may change them, and Load writes the file before it reads the index
 * and then the tables. The swap test works out its expected images from the same bytes with the
 * run and record lists below. A test that loads again first calls ReleaseAllGraphics and
 * InitMemoryPool.
 */
#include "display/game_tables.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "display/graphics_writer.h"
#include "display_fixture.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::Bytes;
using vyrtest::ItemSpec;

// Neighbouring bytes differ by 37 or 38, so a missed or extra swap shows and no word is zero by
// chance. The i >> 8 term keeps the pattern from repeating every 256 bytes. Item 558 starts 251,
// 32.
Bytes Sentinels(size_t n, int item) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + static_cast<size_t>(item) * 11 + (i >> 8) + 1);
  return b;
}

void PutBE16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// The byte-swap runs of the file format, listed here on their own: word runs
// {offset, words} and records {offset, size, count, word offsets}.
struct Run {
  size_t offset, words;
};
// The entries of words are byte offsets from the start of a record. {0x340, 12, 27, {0}} swaps the
// words at 0x340, 0x34C and so on up to 0x478, and leaves the other ten bytes of each record
// alone.
struct Records {
  size_t offset, size, count;
  std::vector<size_t> words;
};
const std::vector<Run> kRuns558 = {{0x000, 12}, {0x018, 30}, {0x054, 60}, {0x0CC, 30}, {0xC86, 1}};
const std::vector<Records> kRecords558 = {{0x340, 12, 27, {0}}};
const std::vector<Run> kRuns559 = {{0x244, 4}, {0x24C, 40}, {0x562, 8}, {0xBFE, 4}, {0xC06, 4}};
const std::vector<Records> kRecords559 = {
    {0x2A4, 26, 27, {2, 4, 14, 16, 18, 20}}, {0x692, 6, 46, {4}}, {0x7A6, 6, 180, {0, 4}}};
const std::vector<Run> kRuns560 = {{0x00, 4}, {0x08, 4}, {0x10, 4}, {0x18, 4}, {0x20, 4}, {0x28, 4}};
// Only the last word of each 8-byte record is listed; the first four bytes form one 32-bit value,
// which the swap test reverses as a unit.
const std::vector<Records> kRecords560 = {{0x402, 8, 25, {6}}};
const std::vector<Run> kRuns561 = {{0x150, 4}, {0x158, 4}, {0x160, 4}, {0x168, 4}, {0x170, 4},
                                   {0x178, 4}, {0x180, 28}, {0x1B8, 16}};
const std::vector<Run> kRuns562 = {
    {0x022, 4},  {0x02A, 4},  {0x032, 4},  {0x0F4, 30}, {0x130, 12}, {0x148, 24}, {0x178, 4},  {0x180, 4},
    {0x188, 4},  {0x190, 4},  {0x1A8, 8},  {0x2E0, 4},  {0x2E8, 6},  {0x2F4, 16}, {0x314, 38}, {0x360, 4},
    {0x368, 4},  {0x370, 4},  {0x378, 4},  {0x380, 4},  {0x388, 4},  {0x392, 138}, {0x4B6, 4}, {0x4C2, 7},
    {0x4FE, 96}, {0x5BE, 16}, {0x5DE, 16}, {0x5FE, 70}};
const std::vector<Records> kRecords562 = {{0x03A, 8, 22, {0}}, {0x69A, 8, 17, {0, 2, 4, 6}}};
// Click-zone lists {start, end}: each ends where the next thing of the item begins.
const size_t kZoneLists[][2] = {{0x000, 0x03C}, {0x03C, 0x06C}, {0x06C, 0x090}, {0x090, 0x0A8}, {0x0A8, 0x0E4},
                                {0x0E4, 0x114}, {0x114, 0x138}, {0x138, 0x150}, {0x234, 0x264}, {0x264, 0x2D0},
                                {0x2D0, 0x36C}, {0x36C, 0x3D8}, {0x3D8, 0x414}, {0x414, 0x450}, {0x450, 0x474},
                                {0x474, 0x498}, {0x498, 0x660}, {0x660, 0x6CC}, {0x6CC, 0x7BC}, {0x7BC, 0x7D4},
                                {0x7D4, 0x804}};

void SwapAt(Bytes& b, size_t at) { std::swap(b[at], b[at + 1]); }
// Swapping a word twice puts it back, so no word may be named by more than one run or record of a
// table.
void Apply(Bytes& b, const std::vector<Run>& runs, const std::vector<Records>& records) {
  for (const auto& r : runs)
    for (size_t i = 0; i < r.words; ++i) SwapAt(b, r.offset + 2 * i);
  for (const auto& r : records)
    for (size_t k = 0; k < r.count; ++k)
      for (size_t w : r.words) SwapAt(b, r.offset + r.size * k + w);
}

struct Tables {
  Bytes t558 = Sentinels(kItem558Size, 558);
  Bytes t559 = Sentinels(kItem559Size, 559);
  Bytes t560 = Sentinels(kItem560Size, 560);
  Bytes t561 = Sentinels(kItem561Size, 561);
  Bytes t562 = Sentinels(kItem562Size, 562);
  // Bit 7 marks the last letter of a name: 0xC4 is 'D' (0x44) plus 0x80. The eight bytes therefore
  // hold three names without lengths or separators.
  Bytes names = {0x53, 0x57, 0x4F, 0x52, 0xC4, 0xC1, 0x42, 0xD9};  // "SWORD", "A", "BY"
  Tables() {
    // The flags decide how many scaled graphic numbers a creature takes, so the pattern bytes are
    // replaced and only creature 0 keeps any. Creature 3 has no time per move, which gives a
    // complete load one warning.
    for (int m = 0; m < 27; ++m) {
      PutBE16(t559, kItem559MonsterTypes + 26 * m + 4, m == 0 ? 0x0039 : 0);  // flags
      t559[kItem559MonsterTypes + 26 * m + 6] = m == 3 ? 0 : 5;                 // time per move
    }
    for (int i = 0; i < 180; ++i) t559[kItem559ObjectInfo + 6 * i + 2] = static_cast<uint8_t>(i % 85);  // graphics
    // Terminators: the list at 0x264 ends at its third record, the key list at
    // 0x1FC at its second pair.
    PutBE16(t561, 0x264 + 24, 0);
    PutBE16(t561, 0x1FC + 4, 0);
  }
  // Item 562 is the highest number used, hence 563 entries; those not set here stay empty.
  // packTables applies to items 557 to 561, while 556 and 562 are the same either way.
  std::vector<ItemSpec> Items(bool packTables) const {
    std::vector<ItemSpec> items(563);
    items[0] = {vyrtest::FlatPicture(16, 2, 1), false};
    items[556] = {names, false};
    items[557] = {Sentinels(768, 557), packTables};
    items[558] = {t558, packTables};
    items[559] = {t559, packTables};
    items[560] = {t560, packTables};
    items[561] = {t561, packTables};
    items[562] = {t562, false};
    return items;
  }
};

class GameTablesTest : public vyrtest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    InitMemoryPool(0);
  }
  bool Load(const Tables& t, bool packTables = false) {
    dir_.Write(kGraphicsFileName, vyrtest::ToString(vyrtest::GraphicsFile(t.Items(packTables), false)));
    return LoadGraphicsIndex() && LoadGameTables();
  }
  vyrtest::TempDir dir_;
};

TEST_F(GameTablesTest, TheTablesAreSwappedRunByRunAndNothingElse) {
  for (bool packed : {false, true}) {
    ReleaseAllGraphics();
    InitMemoryPool(0);
    vyrtest::Headless().boxes.clear();
    // These words are set before the load and expected unchanged after it, in place of the file's
    // own bytes at kItem559ResetWords.
    const int16_t resetWords[3] = {1, -1, -1};
    std::memcpy(d.tablesItem559.resetWords, resetWords, sizeof resetWords);
    Tables t;
    ASSERT_TRUE(Load(t, packed)) << LastBox();

    Bytes e558 = t.t558, e559 = t.t559, e560 = t.t560, e561 = t.t561, e562 = t.t562;
    Apply(e558, kRuns558, kRecords558);
    e559[kItem559MonsterTypes + 26 * 3 + 6] = 1;
    Apply(e559, kRuns559, kRecords559);
    std::memcpy(e559.data() + kItem559ResetWords, resetWords, sizeof resetWords);
    Apply(e560, kRuns560, kRecords560);
    for (int i = 0; i < 25; ++i) std::reverse(e560.begin() + 0x402 + 8 * i, e560.begin() + 0x402 + 8 * i + 4);
    Apply(e562, kRuns562, kRecords562);
    // A list ends with the record whose first word is zero, itself swapped whole, or at the end of
    // its range if there is none. The list at 0x264 swaps its third record, at 0x27C, and leaves
    // the bytes from 0x288 on in file order.
    for (const auto& l : kZoneLists)
      for (size_t at = l[0]; at + 12 <= l[1]; at += 12) {
        for (size_t w = 0; w < 12; w += 2) SwapAt(e561, at + w);
        if (e561[at] == 0 && e561[at + 1] == 0) break;
      }
    const size_t keyLists[][2] = {{0x1E8, 0x1F0}, {0x1F0, 0x1FC}, {0x1FC, 0x218}, {0x218, 0x234}};
    // Here a zero key ends the list before the second word of its pair is swapped: in the list at
    // 0x1FC the word at 0x200 is swapped and the one at 0x202 is not.
    for (const auto& k : keyLists)
      for (size_t at = k[0]; at + 4 <= k[1]; at += 4) {
        SwapAt(e561, at);
        if (e561[at] == 0 && e561[at + 1] == 0) break;
        SwapAt(e561, at + 2);
      }
    Apply(e561, kRuns561, {});
    // What the loader fills in itself.
    for (int c = 0; c < 27; ++c) {
      // Copied from the loaded image, so this comparison cannot notice a wrong number here.
      // ScaledSizesAreDefinedForTheView checks the first two, 495 and 506.
      uint16_t n;
      std::memcpy(&n, ImageBytes(d.tablesItem558) + 0x340 + 12 * c + 2, 2);
      std::memcpy(e558.data() + 0x340 + 12 * c + 2, &n, 2);
    }
    const uint16_t fixed[] = {301, 1, 302, 1};
    std::memcpy(e558.data() + 0x1270 + 60, fixed, sizeof fixed);
    const uint16_t footprints[] = {241, 1};
    std::memcpy(e558.data() + 0x12F0, footprints, sizeof footprints);
    // The pattern names some slots twice, so the slots fall in slot order.
    for (int16_t i = 0; i < 30; ++i) std::memcpy(e562.data() + kItem562DropOrder + 2 * i, &i, 2);

    // Reports only the first difference of a table and lets the test go on, so a mismatch in one
    // table does not hide one in another.
    auto same = [](const Bytes& expected, const uint8_t* image, const char* name) {
      for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != image[i]) {
          ADD_FAILURE() << name << " differs at 0x" << std::hex << i;
          return;
        }
    };
    same(e558, ImageBytes(d.tablesItem558), "558");
    same(e559, ImageBytes(d.tablesItem559), "559");
    same(e560, ImageBytes(d.tablesItem560), "560");
    same(e561, ImageBytes(d.clickZoneData), "561");
    same(e562, ImageBytes(d.tablesItem562), "562");
    // The one creature without a time per move was warned about and moves every tick.
    ASSERT_EQ(vyrtest::BoxTexts().size(), 1u);
    EXPECT_EQ(LastBox(), "Graphic File error\nMonster 'Time-per-move' == 0");
    EXPECT_EQ(vyrtest::Headless().boxes[0].caption, "Warning");
  }
}

// Missile hits divide by a creature's defence: a table without one reads
// as 1, with a single warning however many creatures lack it.
TEST_F(GameTablesTest, ACreatureWithoutDefenceReadsAsOneWithOneWarning) {
  Tables t;
  t.t559[kItem559MonsterTypes + 26 * 2 + 8] = 0;
  t.t559[kItem559MonsterTypes + 26 * 5 + 8] = 0;
  ASSERT_TRUE(Load(t)) << LastBox();
  EXPECT_EQ(d.tablesItem559.monsterTypes[2].bytes[8], 1);
  EXPECT_EQ(d.tablesItem559.monsterTypes[5].bytes[8], 1);
  // Counted by text, because creature 3's missing time per move puts up a box of its own.
  int warnings = 0;
  for (const std::string& box : vyrtest::BoxTexts()) warnings += box == "Graphic File error\nMonster 'Defence' == 0";
  EXPECT_EQ(warnings, 1);
}

TEST_F(GameTablesTest, ScaledSizesAreDefinedForTheView) {
  // At 20/32, 16 by 32 becomes 10 by 20, and the width is rounded up to 16: 16 * 20 = 320. At
  // 16/32 the width of 8 needs no rounding.
  EXPECT_EQ(ScaledGraphicSize(16, 32, 16), 128);
  EXPECT_EQ(ScaledGraphicSize(16, 32, 20), 320);
  Tables t;
  ASSERT_TRUE(Load(t));
  const uint16_t work[] = {15232, 4560, 1184, 888};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(GetExpandedGraphicSize(n), work[n]);
  EXPECT_EQ(GetExpandedGraphicSize(98), 984);
  EXPECT_EQ(GetExpandedGraphicSize(101), 1952);
  // Creature 0 has flags 0x08, 0x10, 0x20 and one more picture: 11 numbers.
  const uint8_t* c0 = d.tablesItem558.creatureGraphics[0];
  // The explosions end at number 494, so creature 0 starts at 495, takes 11 numbers up to 505, and
  // creature 1 follows at 506.
  uint16_t first0, first1;
  std::memcpy(&first0, c0 + 2, 2);
  std::memcpy(&first1, d.tablesItem558.creatureGraphics[1] + 2, 2);
  EXPECT_EQ(first0, 495);
  EXPECT_EQ(first1, 506);
  EXPECT_EQ(GetExpandedGraphicSize(495), ScaledGraphicSize(c0[4], c0[5], 16));
  EXPECT_EQ(GetExpandedGraphicSize(497), ScaledGraphicSize(c0[6], c0[7], 16));
  EXPECT_EQ(GetExpandedGraphicSize(500), GetExpandedGraphicSize(496));
  EXPECT_EQ(GetExpandedGraphicSize(503), c0[4] * c0[5]);
  // Objects at 16/32 and 20/32 from their base.
  const uint8_t* o = d.tablesItem558.objectGraphics[0];
  EXPECT_EQ(GetExpandedGraphicSize(o[1] + 105), ScaledGraphicSize(o[2], o[3], 20));
  // The explosions end with the full size of the fourth.
  const uint8_t* x = d.tablesItem558.explosionSizes[3];
  EXPECT_EQ(GetExpandedGraphicSize(494), x[0] * x[1]);
  EXPECT_EQ(GetExpandedGraphicSize(438), ScaledGraphicSize(d.tablesItem558.explosionSizes[0][0],
                                                           d.tablesItem558.explosionSizes[0][1], 4));
  // The view buffers, in the pool.
  EXPECT_EQ(viewBuffers.viewportMiddle, d.viewportBuffer + 3248);
  EXPECT_EQ(viewBuffers.viewportFloor, d.viewportBuffer + 7392);
  EXPECT_EQ(viewBuffers.wallSetBitmaps[9], d.workBuffer);
  for (uint8_t* p : viewBuffers.wallSetBitmaps) EXPECT_NE(p, nullptr);
  AllocateSecondGraphicBuffers();
  for (uint8_t* p : viewBuffers.mirroredWallSet) EXPECT_NE(p, nullptr);
  EXPECT_EQ(GetSlotBoxIcon(0), d.tablesItem562.slotBoxes[0].icon);
  EXPECT_EQ(GetSlotBoxIcon(46), -1);
  EXPECT_EQ(GetObjectType(RNnul), 255);
}

TEST_F(GameTablesTest, AnOlderClickZoneItemGetsTheEntranceZones) {
  Tables t;
  // This exact shorter size is accepted and the loader supplies the entrance zones itself, ending
  // them with a zero command. Other short sizes are refused, as ShortOrMissingTablesEndTheLoad
  // shows with kItem561Size - 12.
  t.t561.resize(kItem561OldSize);
  ASSERT_TRUE(Load(t));
  const ClickZone* z = d.clickZoneData.entranceZones;
  EXPECT_EQ(z[0].command, 200);
  EXPECT_EQ(z[0].x1, 244);
  EXPECT_EQ(z[1].y2, 93);
  EXPECT_EQ(z[2].command, 202);
  EXPECT_EQ(z[2].x2, 293);
  EXPECT_EQ(z[3].command, 0);
}

TEST_F(GameTablesTest, ShortOrMissingTablesEndTheLoad) {
  const struct {
    const char* what;
    void (*change)(Tables&);
    const char* message;
  } cases[] = {
      {"558", [](Tables& t) { t.t558.resize(kItem558Size - 1); }, "Graphic 558 of graphics.dat is too short"},
      {"559", [](Tables& t) { t.t559.resize(100); }, "Graphic 559 of graphics.dat is too short"},
      {"561", [](Tables& t) { t.t561.resize(kItem561Size - 12); }, "Graphic 561 of graphics.dat is too short"},
      {"562", [](Tables& t) { t.t562.clear(); }, "Graphic 562 of graphics.dat is too short"},
      {"creatures", [](Tables& t) {
         // With flags 0x003B on all 27 creatures, instead of 0x0039 on the first alone, the
         // running graphic numbers go past what the loader accepts, and it names 730.
         for (int m = 0; m < 27; ++m) PutBE16(t.t559, kItem559MonsterTypes + 26 * m + 4, 0x003B);
       },
       "It names scaled graphic 730"},
      {"object graphic", [](Tables& t) { t.t559[kItem559ObjectInfo + 6 * 17 + 2] = 85; },
       "ObjectDesc byte 2 is too large (object 17)"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty pool and a cleared error; otherwise the error code left by
    // the case before could satisfy the check below.
    ReleaseAllGraphics();
    InitMemoryPool(0);
    ClearFatalError();
    Tables t;
    c.change(t);
    EXPECT_FALSE(Load(t)) << c.what;
    EXPECT_EQ(LastSystemErrorCode(), kGraphicsFileError) << c.what;
    EXPECT_NE(LastBox().find(c.message), std::string::npos) << c.what << ": " << LastBox();
  }
}

TEST_F(GameTablesTest, ObjectNamesAndTheFont) {
  Tables t;
  ASSERT_TRUE(Load(t));
  ASSERT_TRUE(LoadFont());
  EXPECT_EQ(std::memcmp(d.font, Sentinels(768, 557).data(), 768), 0);
  ASSERT_TRUE(LoadObjectNames());
  EXPECT_STREQ(reinterpret_cast<const char*>(d.objectNames[0]), "SWORD");
  EXPECT_STREQ(reinterpret_cast<const char*>(d.objectNames[1]), "A");
  EXPECT_STREQ(reinterpret_cast<const char*>(d.objectNames[2]), "BY");
  for (int i = 3; i < kObjectNameCount; ++i) ASSERT_STREQ(reinterpret_cast<const char*>(d.objectNames[i]), "");
  EXPECT_NE(d.objectInHandBitmap, nullptr);
  EXPECT_EQ(PoolTemporaryDepth(), 0);
  // More names than the scratch block holds.
  ReleaseAllGraphics();
  InitMemoryPool(0);
  // Each 0xC1 is a complete one-letter name, and the item is one byte longer than the scratch
  // block. Load still succeeds, because the length is refused only when LoadObjectNames reads item
  // 556.
  t.names.assign(kObjectNamesScratch + 1, 0xC1);
  ASSERT_TRUE(Load(t));
  EXPECT_FALSE(LoadObjectNames());
  EXPECT_NE(LastBox().find("Graphic 556 of graphics.dat is too long"), std::string::npos);
}

}  // namespace
