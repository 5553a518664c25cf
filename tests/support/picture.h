// A picture the game wrote (a PPM of 8-bit RGB pixels), as the tests read it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vyrtest {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t o = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(rgb[o] << 16 | rgb[o + 1] << 8 | rgb[o + 2]);
  }
};

// The picture of a PPM's bytes; an empty one (width 0) for anything else.
inline Picture ReadPpm(const std::string& bytes) {
  Picture p;
  std::istringstream in(bytes);
  std::string magic;
  int maximum = 0;
  in >> magic >> p.width >> p.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096)
    return Picture();
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  if (!in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()))) return Picture();
  return p;
}

inline Picture ReadPpmFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ReadPpm(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace vyrtest
