// A growing byte image with big- and little-endian stores at fixed offsets,
// the way the graphics file's items are laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace builder {

struct ByteImage {
  std::vector<uint8_t> bytes;

  explicit ByteImage(size_t size = 0) : bytes(size, 0) {}
  void Fit(size_t end) {
    if (bytes.size() < end) bytes.resize(end, 0);
  }
  void U8(size_t at, int v) {
    Fit(at + 1);
    bytes[at] = static_cast<uint8_t>(v);
  }
  void Be16(size_t at, int v) {
    Fit(at + 2);
    bytes[at] = static_cast<uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<uint8_t>(v);
  }
  void Le16(size_t at, int v) {
    Fit(at + 2);
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Be32(size_t at, uint32_t v) {
    Be16(at, static_cast<int>(v >> 16));
    Be16(at + 2, static_cast<int>(v & 0xFFFF));
  }
  void Le32(size_t at, uint32_t v) {
    Le16(at, static_cast<int>(v & 0xFFFF));
    Le16(at + 2, static_cast<int>(v >> 16));
  }
  void Text(size_t at, const char* s) {
    for (; *s; ++s, ++at) U8(at, static_cast<uint8_t>(*s));
  }
  void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

}  // namespace builder
