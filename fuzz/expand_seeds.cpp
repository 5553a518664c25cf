// Writes the seeds of the expander's fuzz target: pictures made by the
// encoder from small drawn bitmaps, one file each, into the given folder.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/picture_encoder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  struct Size {
    int w, h;
  } sizes[] = {{16, 1}, {20, 3}, {37, 9}, {64, 16}, {320, 12}};
  int n = 0;
  for (const auto& s : sizes) {
    const int stride = (s.w + 15) / 16 * 8;
    std::vector<uint8_t> bitmap(static_cast<size_t>(stride * s.h));
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < stride * 2; ++x) {
        // bands, a repeated row and a little noise
        const int c = y % 3 == 1 ? (x * 7 + y) % 16 : (x / 5 + y / 3) % 16;
        builder::SetPlanarPixel(bitmap.data(), stride, x, y, c);
      }
    for (int copies = 0; copies < 2; ++copies) {
      builder::EncoderOptions options;
      options.useRowCopies = copies == 0;
      const auto picture = builder::EncodePicture(bitmap.data(), s.w, s.h, options);
      const std::string path = dir + "/picture" + std::to_string(n++) + ".bin";
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) return 1;
      std::fwrite(picture.data(), 1, picture.size(), f);
      if (std::fclose(f) != 0) return 1;
    }
  }
  return 0;
}
