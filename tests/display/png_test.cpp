/*
 * Writes a small planar bitmap as a PNG, reads it back through libpng as RGB and compares the
 * pixels with the palette colours, then checks that a path that cannot be opened returns false.
 */
#include "builder/png_writer.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "reference.h"

namespace {

TEST(PngWriterTest, WritesEveryPixelInItsPaletteColour) {
  // 21 pixels need two 8-byte groups, hence stride 16. Columns 21 to 31 are filled too, but must
  // not reach the file.
  const int w = 21, h = 3, stride = 16;
  std::vector<uint8_t> bitmap(stride * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 32; ++x) ref::Set(bitmap.data(), stride, x, y, (x + 5 * y) % 16);
  uint16_t palette[16];
  // Entries 3 and 11 are 0x314 and 0x354: green tells apart indices that share their low three
  // bits.
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>((i & 7) << 8 | (i >> 1) << 4 | (7 - (i & 7)));
  const std::string path = ::testing::TempDir() + "vyr_png_test.png";
  ASSERT_TRUE(builder::WritePlanarPng(path.c_str(), bitmap.data(), w, h, stride, palette));

  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Must be set before PNG_IMAGE_SIZE, which works from the format.
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, static_cast<png_uint_32>(w));
  ASSERT_EQ(image.height, static_cast<png_uint_32>(h));
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Repeats the three bits to fill eight: 4 gives 144 | 2 = 146, and 7 gives 255.
  auto widen = [](int c) { return c * 36 | c >> 1; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t c = palette[(x + 5 * y) % 16];
      const uint8_t* p = &rgb[(y * w + x) * 3];
      ASSERT_EQ(p[0], widen(c >> 8 & 7)) << x << "," << y;
      ASSERT_EQ(p[1], widen(c >> 4 & 7));
      ASSERT_EQ(p[2], widen(c & 7));
    }
  std::remove(path.c_str());
  EXPECT_FALSE(builder::WritePlanarPng("/nonexistent-dir/x.png", bitmap.data(), w, h, stride, palette));
}

}  // namespace
