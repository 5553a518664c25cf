/*
 * Checks the reader and cache of graphics.dat against files built in memory, so expected offsets,
 * bytes and digests come from the same data as the file. A test writes items through the fixture,
 * loads the index, then reads items raw or expanded and inspects the shared state in d,
 * graphicsFile and the signature globals. That state outlives a load, so a test that loads several
 * different files or settings calls Forget between them. Errors are observed through the recorded
 * message boxes and the last system error code.
 */
#include "display/graphics_file.h"

#include <cstring>

#include "common/md5.h"
#include "display/graphics_writer.h"
#include "display_fixture.h"
#include "frame/file_signature.h"
#include "frame/recording.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::Bytes;
using vyrtest::ItemSpec;

// The low byte of i * 13 repeats after 256 positions; the XOR with i >> 8 makes successive
// 256-byte stretches differ, so a block read from the wrong place shows up in a comparison.
Bytes Pattern(size_t n, int seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 13 + static_cast<size_t>(seed) * 7) ^ (i >> 8));
  return b;
}

class GraphicsFileTest : public vyrtest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    InitMemoryPool(0);
  }
  // Keeps the built bytes in file_ beside the written copy, so tests can check the total size and
  // the digest without reading the file back.
  void Write(const std::vector<ItemSpec>& items, bool little = false) {
    file_ = vyrtest::GraphicsFile(items, little);
    dir_.Write(kGraphicsFileName, vyrtest::ToString(file_));
  }
  // A new run's view of the file: closed, no signature computed yet.
  void Forget() {
    ReleaseAllGraphics();
    InitMemoryPool(0);
    graphicsSignature = 0;
    graphicsSignatureSecond = vyrGraphicsSignatureSecond = 0;
    savedGraphicsSignature[0] = savedGraphicsSignature[1] = 0;
    expectedGraphicsCheck = 0;
    ClearFatalError();
  }
  // Mixes stored, packed and empty items. Both flat pictures take 7 bytes unpacked: 4 for the size
  // and 3 for a single colour run.
  std::vector<ItemSpec> Sample() {
    return {{vyrtest::FlatPicture(16, 4, 5), false},
            {Pattern(3000, 1), true},
            {Pattern(17, 2), false},
            {vyrtest::FlatPicture(40, 3, 9), true},
            {Bytes(), false}};
  }
  vyrtest::TempDir dir_;
  Bytes file_;
};

TEST_F(GraphicsFileTest, BothIndexFormsGiveTheSameItemsAtTheirOffsets) {
  const auto items = Sample();
  for (bool little : {false, true}) {
    // Without this the second pass would still hold the big-endian file's index and its signature.
    Forget();
    Write(items, little);
    ASSERT_TRUE(LoadGraphicsIndex()) << little;
    EXPECT_EQ(graphicsFile.littleEndian, little);
    ASSERT_EQ(d.graphicsItemCount, items.size());
    // The data starts after the count and two 16-bit sizes per item: 2 + 4 * 5 = 22 for
    // big-endian, 24 for little-endian, which has a two-byte mark in front.
    int64_t offset = (little ? 4 : 2) + 4 * static_cast<int64_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(GraphicFileOffset(static_cast<int32_t>(i)), offset) << i;
      EXPECT_EQ(GetUnpackedGraphicSize(static_cast<int32_t>(i)), items[i].bytes.size());
      // Items lie back to back by packed size, so the running sum must give the next item's offset
      // and, after the last one, the file's length.
      offset += GetPackedGraphicSize(static_cast<int32_t>(i));
      // The 8 extra bytes are a guard: the final one must still be 0xEE after an unlimited read.
      Bytes out(items[i].bytes.size() + 8, 0xEE);
      EXPECT_EQ(LoadGraphic(kRawGraphic | i, out.data(), 0, 0, kNoMaximum), static_cast<int32_t>(items[i].bytes.size()));
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(items[i].bytes.size())), items[i].bytes) << i;
      EXPECT_EQ(out.back(), 0xEE) << "nothing past the item";
    }
    EXPECT_EQ(offset, static_cast<int64_t>(file_.size()));
    EXPECT_EQ(std::memcmp(d.dialogPicture, items[0].bytes.data(), items[0].bytes.size()), 0);
    EXPECT_EQ(d.graphicsFileOpenCount, 1);  // one standing use between readers
    // A packed picture expands like a stored one.
    Bytes bitmap(3 * 24, 0);
    EXPECT_EQ(LoadGraphic(3, bitmap.data(), 0, 0, static_cast<int32_t>(bitmap.size())), 0 + static_cast<int32_t>(items[3].bytes.size()));
    EXPECT_EQ(bitmap[0], 0xFF);  // colour 9: planes 0 and 3
    EXPECT_EQ(bitmap[2], 0x00);
    EXPECT_EQ(bitmap[6], 0xFF);
    // The maximum cuts a packed item as it cuts a stored one.
    Bytes part(5, 0);
    EXPECT_EQ(LoadGraphic(kRawGraphic | 1, part.data(), 0, 0, 5), 5);
    EXPECT_EQ(part, Bytes(items[1].bytes.begin(), items[1].bytes.begin() + 5));
  }
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

TEST_F(GraphicsFileTest, TheBlockCacheReadsEachBlockOnce) {
  // Header 10 bytes: item 1 starts at 1000 and takes 3000 bytes (blocks 0 to 3).
  Write({{Pattern(990, 3), false}, {Pattern(3000, 4), false}});
  ASSERT_TRUE(LoadGraphicsIndex());
  ASSERT_EQ(GraphicFileOffset(1), 1000);
  // Marks the buffer as holding no block; a block left over from reading the index could otherwise
  // lower the count.
  pool.blockBufferNumber = -1;
  graphicsFile.blockReads = 0;
  Bytes out(3000);
  ASSERT_EQ(ReadGraphicBytes(1, out.data(), kNoMaximum), 3000);
  EXPECT_EQ(graphicsFile.blockReads, 4);
  EXPECT_EQ(out, Pattern(3000, 4));
  // The last block is still held: a read inside it reads nothing.
  ASSERT_EQ(ReadGraphicBytes(1, out.data(), 10), 10);
  // The buffer holds one block. After the long read that is block 3, so going back to offset 1000
  // costs one more read: 4 + 1 = 5.
  EXPECT_EQ(graphicsFile.blockReads, 5);  // block 0 again
  graphicsFile.blockReads = 0;
  ASSERT_EQ(ReadGraphicBytes(1, out.data(), 10), 10);
  EXPECT_EQ(graphicsFile.blockReads, 0);
}

TEST_F(GraphicsFileTest, SignatureIsComputedOnceAndCheckedOnEveryOpen) {
  Write(Sample());
  uint8_t digest[16];
  Md5Digest(file_.data(), file_.size(), digest);
  // The signature is the first 8 digest bytes, taken as two words in the machine's own byte order.
  uint32_t first, second;
  std::memcpy(&first, digest, 4);
  std::memcpy(&second, digest + 4, 4);
  ASSERT_TRUE(LoadGraphicsIndex());
  EXPECT_EQ(graphicsSignature, first);
  EXPECT_EQ(graphicsSignatureSecond, second);
  // The second open of a run does not compute it again.
  graphicsSignature = 0x1234;
  ASSERT_TRUE(OpenGraphicsFile());
  CloseGraphicsFile();
  EXPECT_EQ(graphicsSignature, 0x1234u);

  char expected[120];
  const struct {
    uint32_t saved0, saved1;
    int16_t check;
    bool ok;
  } cases[] = {
      {first, second, 0, true},
      {0, 0, -1, true},
      {first, second + 1, 0, false},
      {0, 0, static_cast<int16_t>(SignatureCheckValue(first, second)), true},
      {0, 0, static_cast<int16_t>(SignatureCheckValue(first, second) ^ 1), false},
  };
  for (const auto& c : cases) {
    Forget();
    savedGraphicsSignature[0] = c.saved0;
    savedGraphicsSignature[1] = c.saved1;
    expectedGraphicsCheck = c.check;
    EXPECT_EQ(LoadGraphicsIndex(), c.ok);
    if (c.ok) continue;
    EXPECT_EQ(LastSystemErrorCode(), kSignatureError);
    // The two kinds of mismatch have different texts; the saved pair's message prints the second
    // word before the first.
    if (c.saved0)
      std::snprintf(expected, sizeof expected, "System Error  15468\nIncorrect Graphics File signature\n%08x %08x",
                    second, first);
    else
      std::snprintf(expected, sizeof expected,
                    "System Error  15468\nIncorrect Graphics File signature\nActuatl Signature = %d",
                    SignatureCheckValue(first, second));
    EXPECT_EQ(LastBox(), expected);
  }
}

TEST_F(GraphicsFileTest, AMissingFileIsReportedWithTheSearchHelp) {
  searchPathHelp = "Three directories are searched.";
  EXPECT_FALSE(LoadGraphicsIndex());
  // Reset before the first ASSERT, which returns from the test on failure and would leave the help
  // text set for later tests.
  searchPathHelp = nullptr;
  const auto& boxes = vyrtest::Headless().boxes;
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Cannot find 'graphics.dat'");
  EXPECT_EQ(boxes[1].text, "Three directories are searched.");
  EXPECT_EQ(boxes[1].caption, "Help");
  EXPECT_EQ(LastSystemErrorCode(), kMissingFileError);
  // A failed open must not leave a use counted, or later opens and closes would be out of balance.
  EXPECT_EQ(d.graphicsFileOpenCount, 0);
}

TEST_F(GraphicsFileTest, BasicGraphicsAreCachedUntilReleased) {
  Write(Sample());
  ASSERT_TRUE(LoadGraphicsIndex());
  uint8_t* a = GetBasicGraphic(0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetBasicGraphic(0, 0, 0), a);
  // The second call returned the same pointer without expanding the picture again.
  EXPECT_EQ(graphicsFile.expansions, 1);
  // Colour 5 in 16 x 4: plane words 0xFFFF, 0, 0xFFFF, 0 in every group.
  const uint8_t group[8] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(std::memcmp(a + 8 * row, group, 8), 0);
  const int16_t slot = reinterpret_cast<int16_t*>(d.basicSlots)[0];
  uint8_t* block = GraphicCacheSlots()[slot];
  uint32_t total;
  std::memcpy(&total, block, 4);
  // One 8-byte group for each of 4 rows gives 32 bytes of bitmap, and the block adds 16 of its
  // own. The total stands in both the first and the last 4 bytes of the block.
  EXPECT_EQ(total, 32u + 16u);
  EXPECT_EQ(std::memcmp(block + total - 4, &total, 4), 0);
  EXPECT_EQ(block[10], 0);
  // A packed picture the level graphics do not hold comes from the file.
  ASSERT_NE(GetBasicGraphic(3, 0, 0), nullptr);
  EXPECT_EQ(graphicsFile.expansions, 2);

  EXPECT_EQ(ReleaseGraphic(0), 0);
  EXPECT_EQ(reinterpret_cast<int16_t*>(d.basicSlots)[0], -1);
  EXPECT_EQ(GraphicCacheSlots()[slot], nullptr);
  // The first release set the item's slot to -1, so a second one finds nothing to free and reports
  // -1.
  EXPECT_EQ(ReleaseGraphic(0), -1);
  ASSERT_NE(GetBasicGraphic(0, 0, 0), nullptr);
  EXPECT_EQ(graphicsFile.expansions, 3);
  // Bit 15: the raw item as the level graphics hold it.
  uint8_t raw[4];
  reinterpret_cast<uint8_t**>(d.rawItems)[2] = raw;
  EXPECT_EQ(GetBasicGraphic(kRawGraphic | 2, 0, 0), raw);
  // raw lives on the stack, so its address must leave the table before anything releases the
  // level's items.
  reinterpret_cast<uint8_t**>(d.rawItems)[2] = nullptr;
  // Bit 15 in a release: an expanded graphic.
  SetExpandedGraphicSize(300, 64);
  ASSERT_EQ(AllocateExpandedGraphic(300), 0);
  EXPECT_EQ(ReleaseGraphic(kRawGraphic | 300), 0);
  EXPECT_EQ(GetExpandedGraphicSlot(300), -1);
  EXPECT_EQ(GetExpandedGraphicSize(300), 0);
}

TEST_F(GraphicsFileTest, AFullCacheRefusesABasicGraphic) {
  Write(Sample());
  ASSERT_TRUE(LoadGraphicsIndex());
  uint8_t dummy;
  // A non-null pointer marks a slot as taken, so any address will do to fill the cache.
  for (int i = 0; i < kCacheSlotCount; ++i) GraphicCacheSlots()[i] = &dummy;
  EXPECT_EQ(GetBasicGraphic(0, 0, 0), nullptr);
  EXPECT_EQ(LastSystemErrorCode(), kNoBasicSlotError);
  EXPECT_EQ(LastBox(), "System Error  50903\nNo space for basic graphic");
  // The refused graphic must not keep a slot number, or the next request would take it for a
  // cached one.
  EXPECT_EQ(reinterpret_cast<int16_t*>(d.basicSlots)[0], -1);
  // Emptied again so that no later release treats the address of dummy as a cache block.
  for (int i = 0; i < kCacheSlotCount; ++i) GraphicCacheSlots()[i] = nullptr;
}

// At file scope because the release steps are lambdas without captures, which cannot reach a
// test's local variables.
int releaseOrder[4];
int releaseCount;
TEST_F(GraphicsFileTest, ReleasingEverythingRunsTheAddedStepsInOrder) {
  Write(Sample());
  ASSERT_TRUE(LoadGraphicsIndex());
  ASSERT_NE(GetBasicGraphic(0, 0, 0), nullptr);
  releaseCount = 0;
  AddGraphicsReleaseStep([] { releaseOrder[releaseCount++] = 1; });
  AddGraphicsReleaseStep([] { releaseOrder[releaseCount++] = 2; });
  ReleaseAllGraphics();
  EXPECT_EQ(releaseCount, 2);
  EXPECT_EQ(releaseOrder[0], 1);
  EXPECT_EQ(releaseOrder[1], 2);
  EXPECT_EQ(d.graphicsFileHandle, -1);
  EXPECT_EQ(d.graphicsFileOpenCount, 0);
  EXPECT_EQ(d.cacheSlots, nullptr);
  EXPECT_EQ(d.rawItems, nullptr);
  EXPECT_EQ(d.dialogPicture, nullptr);
  EXPECT_EQ(d.packedSizes, nullptr);
  // The index can be read again (a new game).
  InitMemoryPool(0);
  EXPECT_TRUE(LoadGraphicsIndex());
}

TEST_F(GraphicsFileTest, DamagedFilesEndWithAClearMessage) {
  // The width is 0x1388 = 5000 and the height 2, both high byte first.
  Bytes badPicture = {0x13, 0x88, 0x00, 0x02, 0x80, 0x00};  // 5000 pixels wide
  // The 30 bytes hold no 0x90 and no runs, so they become 30 nine-bit codes, or 34 bytes. That
  // differs from the claimed 40 and 20, which makes the reader treat the item as packed.
  Bytes longer = vyrtest::PackItem(Pattern(30, 5));
  const struct {
    const char* what;
    Bytes file;
    bool indexLoads;
    int item;
    const char* message;
  } cases[] = {
      {"truncated", [&] {
         Bytes f = vyrtest::GraphicsFile(Sample(), false);
         f.pop_back();
         return f;
       }(),
       false, 0, "graphics.dat is truncated"},
      {"no items", {0, 0}, false, 0, "graphics.dat holds no items"},
      {"short index", {0, 9, 0, 1}, false, 0, "graphics.dat is truncated inside its index"},
      // item 1 claims 40 unpacked bytes but holds 30
      {"unpacks short", [&] {
         // Count 2, packed sizes 4 and 34, unpacked sizes 4 and 40, then the four bytes of stored
         // item 0. The packed item 1 follows at offset 14.
         Bytes f = {0, 2, 0, 4, 0, static_cast<uint8_t>(longer.size()), 0, 4, 0, 40, 1, 2, 3, 4};
         f.reserve(f.size() + longer.size());
         f.insert(f.end(), longer.begin(), longer.end());
         return f;
       }(),
       true, 1, "It unpacks to 30 bytes instead of 40"},
      // item 1 claims 20 unpacked bytes but holds 30
      {"unpacks long", [&] {
         Bytes f = {0, 2, 0, 4, 0, static_cast<uint8_t>(longer.size()), 0, 4, 0, 20, 1, 2, 3, 4};
         f.reserve(f.size() + longer.size());
         f.insert(f.end(), longer.begin(), longer.end());
         return f;
       }(),
       true, 1, "It unpacks to more than 20 bytes"},
      {"too wide", vyrtest::GraphicsFile({{vyrtest::FlatPicture(16, 1, 1), false}, {badPicture, false}}, false),
       true, 1, "is not a proper picture"},
  };
  for (const auto& c : cases) {
    Forget();
    // LastBox must show this case's message, not one left from the case before.
    vyrtest::Headless().boxes.clear();
    dir_.Write(kGraphicsFileName, vyrtest::ToString(c.file));
    ASSERT_EQ(LoadGraphicsIndex(), c.indexLoads) << c.what;
    if (c.indexLoads) {
      // 64 bytes exceed both claimed sizes, so the errors come from the size in the index and not
      // from a full output buffer.
      Bytes out(64);
      // A raw read hands over the bytes unexpanded; the picture's width matters when a bitmap is
      // made, so this case asks for one.
      if (std::string(c.what) == "too wide") EXPECT_EQ(GetBasicGraphic(1, 0, 0), nullptr);
      else EXPECT_EQ(LoadGraphic(kRawGraphic | c.item, out.data(), 0, 0, 64), -1) << c.what;
    }
    EXPECT_EQ(LastSystemErrorCode(), kGraphicsFileError) << c.what;
    EXPECT_NE(LastBox().find(c.message), std::string::npos) << c.what << ": " << LastBox();
  }
}

TEST_F(GraphicsFileTest, NumbersOutsideTheFileAndEmptyOrPackedItems) {
  // Item 0 packed is unpacked for the dialog boxes; item 1 is empty.
  Write({{vyrtest::FlatPicture(16, 2, 3), true}, {Bytes(6, 1), false}});
  std::vector<uint8_t> f = file_;
  // Make item 1 an empty packed item: packed size 0, unpacked 6.
  f[2 + 2] = 0;
  f[2 + 3] = 0;
  f.resize(f.size() - 6);
  vyrtest::WriteFileBytes("graphics.dat", f);
  ASSERT_TRUE(LoadGraphicsIndex());
  const Bytes picture = vyrtest::FlatPicture(16, 2, 3);
  EXPECT_EQ(std::memcmp(d.dialogPicture, picture.data(), picture.size()), 0);
  uint8_t out[8];
  EXPECT_EQ(DecompressGraphicItem(1, out, 8), -1);
  EXPECT_FALSE(FatalErrorPending());
  // The file has two items, so 7 is out of range. Four different calls refuse it, yet together
  // they show a single warning and raise no fatal error.
  EXPECT_EQ(LoadGraphic(kRawGraphic | 7, out, 0, 0, 8), -1);
  EXPECT_EQ(GetBasicGraphic(7, 0, 0), nullptr);
  EXPECT_EQ(ReleaseGraphic(7), -1);
  EXPECT_EQ(GraphicFileOffset(7), -1);
  EXPECT_EQ(vyrtest::BoxTexts().size(), 1u);  // one warning a run
  EXPECT_EQ(LastBox(), "Graphic 7 is not in graphics.dat");
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(GraphicsFileTest, DebugMessagesShowTheLowBitsOfTheValue) {
  // Bits 27 and 30 are set beside the 5 and must not reach the text.
  ShowGraphicsDebugMessage("Item", 0x48000005);
  EXPECT_EQ(LastBox(), "Item 5");
  EXPECT_EQ(vyrtest::Headless().boxes.back().caption, "Debug Graphics");
}

}  // namespace
