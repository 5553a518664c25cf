// The builder's main graphics file, read back with the reference reader.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "builder/demo_layout.h"
#include "builder/reference.h"

namespace {

using refread::Be16;

// Built on the first call and then shared by the tests here, so each test must leave the items as
// they are.
const std::vector<builder::GraphicsItem>& DemoItems() {
  static const std::vector<builder::GraphicsItem> items = builder::BuildDemoGraphicsItems();
  return items;
}

// A failed write is recorded as a test failure, but the function still returns whatever the writer
// left, so a caller checks the result with ReadIndex before it uses any offset.
std::vector<uint8_t> File(bool littleEndian, bool pack) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(builder::WriteGraphicsContainer(DemoItems(), {littleEndian, pack}, file, error)) << error;
  return file;
}

// Item i as the game gets it: as stored, or decompressed.
std::vector<uint8_t> ItemBytes(const std::vector<uint8_t>& file, const refread::Container& c, size_t i) {
  const uint8_t* p = file.data() + c.offsets[i];
  // The index has no flag for packing: equal sizes alone mean stored bytes. A packed item must
  // therefore differ in size from its original, or it would be read as stored.
  if (c.packed[i] == c.unpacked[i]) return {p, p + c.packed[i]};
  // The stages are undone in this order: LZW gives back the run-length stream, and only that
  // expands to the item.
  return refread::DecodeRunLength(refread::DecodeLzw(p, static_cast<size_t>(c.packed[i])));
}

TEST(GraphicsContainerTest, EveryFormHoldsTheSameItemsAtTheirOffsets) {
  const std::vector<uint8_t> reference = File(false, false);
  const auto base = refread::ReadIndex(reference);
  ASSERT_TRUE(base);
  EXPECT_FALSE(base->littleEndian);
  ASSERT_EQ(base->packed.size(), static_cast<size_t>(builder::kDemoItemCount));
  EXPECT_EQ(Be16(reference, 0), builder::kDemoItemCount);
  // Two bytes of count, then two 16-bit sizes for each item.
  EXPECT_EQ(base->header, 2u + 4u * builder::kDemoItemCount);
  for (bool little : {false, true})
    for (bool pack : {false, true}) {
      SCOPED_TRACE(std::string(little ? "little" : "big") + (pack ? ", packed" : ", stored"));
      const std::vector<uint8_t> file = File(little, pack);
      const auto c = refread::ReadIndex(file);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->littleEndian, little);
      // The little-endian form has two mark bytes before its count, hence 4 where the other form
      // has 2.
      EXPECT_EQ(c->header, (little ? 4u : 2u) + 4u * builder::kDemoItemCount);
      int packedItems = 0;
      for (size_t i = 0; i < DemoItems().size(); ++i) {
        ASSERT_EQ(c->unpacked[i], static_cast<int>(DemoItems()[i].bytes.size())) << i;
        if (c->packed[i] != c->unpacked[i]) {
          ++packedItems;
          EXPECT_LT(c->packed[i], c->unpacked[i]) << i;
        }
        ASSERT_EQ(ItemBytes(file, *c, i), DemoItems()[i].bytes) << "item " << i;
      }
      EXPECT_EQ(c->packed[0], c->unpacked[0]) << "item 0 is kept as stored";
      if (pack) {
        // Without this floor the round trip would also pass if the writer stored everything.
        EXPECT_GT(packedItems, 100);
        for (size_t i = 556; i <= 562; ++i) EXPECT_NE(c->packed[i], c->unpacked[i]) << "table item " << i;
      } else {
        EXPECT_EQ(packedItems, 0);
      }
    }
}

TEST(GraphicsContainerTest, RefusesWhatTheIndexCannotHold) {
  std::vector<uint8_t> out;
  std::string error;
  // 384 is 0x0180, so a big-endian count would start the file with the bytes 01 80, which
  // ReadIndex takes for the little-endian mark. The little-endian form puts its own mark first and
  // can hold the same 384 items.
  std::vector<builder::GraphicsItem> items(384);
  EXPECT_FALSE(builder::WriteGraphicsContainer(items, {false, false}, out, error));
  EXPECT_TRUE(builder::WriteGraphicsContainer(items, {true, false}, out, error));
  items.resize(2);
  // One more than a 16-bit size can hold (65535); the error must name the item by its index.
  items[1].bytes.resize(65536);
  EXPECT_FALSE(builder::WriteGraphicsContainer(items, {false, false}, out, error));
  EXPECT_NE(error.find("item 1"), std::string::npos);
}

TEST(LzwEncoderTest, WritesTheKnownCodes) {
  // A B AB ABA: the last code is the one the decoder is about to define.
  const std::vector<uint8_t> text = {'A', 'B', 'A', 'B', 'A', 'B', 'A'};
  // The codes are 0x41, 0x42, 257 (AB) and 259 (ABA), nine bits each with the lowest bit first: 36
  // bits, so five bytes. When 259 arrives the decoder has defined entries only up to 258 (BA).
  EXPECT_EQ(builder::EncodeLzw(text), (std::vector<uint8_t>{0x41, 0x84, 0x04, 0x1C, 0x08}));
  EXPECT_TRUE(builder::EncodeLzw({}).empty());
  EXPECT_EQ(builder::EncodeLzw({0x7F}), (std::vector<uint8_t>{0x7F, 0x00}));
}

TEST(LzwEncoderTest, RoundTripsThroughEveryWidthAndClears) {
  // A fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 random(7);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    int minClears, widest;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> noise(60000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  cases.push_back({"noise", noise, 3, 12});
  std::vector<uint8_t> text;
  while (text.size() < 50000) text.push_back(static_cast<uint8_t>('a' + random() % 6));
  cases.push_back({"small alphabet", text, 1, 12});
  // The codes stand for 1, 2, 3 and so on up to 24 bytes, and 1 + 2 + ... + 24 = 300, so the table
  // stays small and the width at 9.
  cases.push_back({"one code a width", std::vector<uint8_t>(300, 'x'), 0, 9});
  std::vector<uint8_t> first10;  // 256 distinct pairs, then more: codes reach 10 bits
  // 7 is odd, so the first 256 values are all different and each costs a code of its own. That
  // fills entries 257 to 512, past the 511 that nine bits can name.
  for (int i = 0; i < 600; ++i) first10.push_back(static_cast<uint8_t>(i * 7 % 256));
  cases.push_back({"crosses to 10 bits", first10, 0, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> packed = builder::EncodeLzw(c.data);
    int clears = 0, widest = 0;
    EXPECT_EQ(refread::DecodeLzw(packed.data(), packed.size(), &clears, &widest), c.data);
    // Lower bounds only: they prove that the data really reached the clears and widths it was
    // chosen for.
    EXPECT_GE(clears, c.minClears);
    EXPECT_GE(widest, c.widest);
  }
}

TEST(RunLengthEncoderTest, EscapesAndRuns) {
  struct Case {
    std::vector<uint8_t> in, out;
  };
  // The count after 0x90 includes the byte already written, so 41 90 04 is four 0x41. A pair stays
  // plain because its escape would be longer. 300 sevens need two runs, 255 + 45, as the count is
  // one byte.
  const Case cases[] = {
      {{0x41, 0x41, 0x41, 0x41}, {0x41, 0x90, 0x04}},
      {{0x41, 0x90}, {0x41, 0x90, 0x00}},
      {{0x41, 0x41}, {0x41, 0x41}},
      {{0x90, 0x90, 0x90}, {0x90, 0x00, 0x90, 0x00, 0x90, 0x00}},
      {std::vector<uint8_t>(300, 7), {7, 0x90, 255, 7, 0x90, 45}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(builder::EncodeRunLength(c.in), c.out);
    EXPECT_EQ(refread::DecodeRunLength(c.out), c.in);
  }
}

// Walks a compressed picture's commands: the pixels they cover, whether a
// row copy comes on the first row, and the colours they name.
struct PictureWalk {
  int width = 0, height = 0;
  int64_t pixels = 0;
  bool copyOnFirstRow = false;
  bool overrun = false;
  std::set<int> colours;
};

PictureWalk Walk(const std::vector<uint8_t>& p) {
  PictureWalk w;
  if (p.size() < 4) {
    w.overrun = true;
    return w;
  }
  w.width = Be16(p, 0);
  w.height = Be16(p, 2);
  // Rows are padded to a multiple of 16 pixels, so a width of 20 is walked as 32.
  const int64_t rowPixels = (w.width + 15) / 16 * 16;
  size_t i = 4;
  // Past the end this notes the overrun and gives 0, so a cut-off command finishes its loop
  // without reading outside the data.
  auto byte = [&]() -> int {
    if (i >= p.size()) {
      w.overrun = true;
      return 0;
    }
    return p[i++];
  };
  while (i < p.size()) {
    const int f = byte(), c = f & 15;
    // A clear top bit means a one-byte run of 1 to 8 pixels: 0x35 is four pixels of colour 5.
    if (f < 0x80) {
      w.pixels += (f >> 4) + 1;
      w.colours.insert(c);
      continue;
    }
    int64_t n = byte();
    // Bit 0x40 widens the length to two bytes, high byte first. Either length is stored less one.
    if (f & 0x40) n = n << 8 | byte();
    n += 1;
    // This must be tested before 0x10, since 0x30 contains that bit. The copy covers n pixels and
    // one more is counted for colour c.
    if ((f & 0x30) == 0x30) {
      if (w.pixels < rowPixels) w.copyOnFirstRow = true;
      w.pixels += n + 1;
      w.colours.insert(c);
    } else if (f & 0x10) {
      // Literal pixels come two to a byte, so an odd length takes its extra pixel from the
      // command's own colour: n = 5 is one pixel of c and two bytes.
      if (n & 1) w.colours.insert(c);
      for (int64_t k = 0; k < n / 2; ++k) {
        const int b = byte();
        w.colours.insert(b >> 4);
        w.colours.insert(b & 15);
      }
      w.pixels += n;
    } else {
      w.pixels += n;
      w.colours.insert(c);
    }
  }
  return w;
}

TEST(DemoGraphicsTest, EveryPictureHasItsShapeAndShowsSomething) {
  for (int item = 0; item < builder::kDemoItemCount; ++item) {
    if (builder::KindOfItem(item) != builder::ItemKind::kPicture) continue;
    SCOPED_TRACE("item " + std::to_string(item));
    const builder::PictureShape shape = builder::ShapeOfItem(item);
    const PictureWalk w = Walk(DemoItems()[item].bytes);
    EXPECT_EQ(w.width, shape.width);
    EXPECT_EQ(w.height, shape.height);
    EXPECT_FALSE(w.overrun);
    EXPECT_FALSE(w.copyOnFirstRow);
    // The commands must cover the padded picture exactly, neither short of its end nor beyond it.
    EXPECT_EQ(w.pixels, int64_t{(shape.width + 15) / 16 * 16} * shape.height);
    EXPECT_GE(w.colours.size(), 2u) << "a flat picture";
    EXPECT_LE(DemoItems()[item].bytes.size(), 15232u) << "stays within the viewport staging buffer";
  }
}

// Every sound item's codes give exactly its N samples (levels 16-240) and
// end there, but for the padding nibble of the last byte; stretches of one
// level are packed as runs.
TEST(DemoGraphicsTest, SoundItemsAreFourBitCodesWithRuns) {
  int runs = 0;
  for (int item = builder::kFirstSoundItem; item <= builder::kLastSoundItem; ++item) {
    const std::vector<uint8_t>& s = DemoItems()[item].bytes;
    ASSERT_GE(s.size(), 2u);
    const size_t n = static_cast<size_t>(Be16(s, 0));
    EXPECT_GT(n, 0u);
    // Counted in nibbles, so 4 skips the two-byte sample count. The high nibble of a byte comes
    // first.
    size_t nibble = 4, written = 0;
    auto next = [&] {
      const int v = nibble % 2 ? s[nibble / 2] & 15 : s[nibble / 2] >> 4;
      ++nibble;
      return v;
    };
    while (written < n) {
      ASSERT_LT(nibble, s.size() * 2) << "item " << item << " ends after " << written << " samples";
      if (next() != 0) {
        ++written;
        continue;
      }
      // A zero nibble starts a run, which repeats the level before it and so cannot come first.
      ASSERT_GT(written, 0u) << "a run before any sample, item " << item;
      size_t k = 0;
      // Each nibble adds three bits to the length, and its top bit says that another follows.
      // After the zero, nibbles 9 and 2 give k = 1 * 8 + 2 = 10, a run of 13 samples.
      for (int g = 8; g & 8;) {
        ASSERT_LT(nibble, s.size() * 2) << item;
        k = k << 3 | ((g = next()) & 7);
      }
      ASSERT_LE(written + k + 3, n) << "a run past the end, item " << item;
      written += k + 3;
      ++runs;
    }
    // At most one nibble may stay unread, the padding of an odd number of codes.
    EXPECT_GE(nibble + 1, s.size() * 2) << "codes left over, item " << item;
  }
  EXPECT_GT(runs, 100);
}

}  // namespace
