// Byte order of the game files: their words are big-endian, whatever the
// host's order; these read and write them byte by byte at any address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

inline uint16_t LoadBE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p) {
  return static_cast<uint32_t>(LoadBE16(p)) << 16 | LoadBE16(p + 2);
}
inline void StoreBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  StoreBE16(p, static_cast<uint16_t>(v >> 16));
  StoreBE16(p + 2, static_cast<uint16_t>(v));
}

// Exchanges the two bytes of each of count 16-bit words (its own inverse).
inline void SwapWords(uint8_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}
