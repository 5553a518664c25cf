// A 16-pixel group of the four-plane layout held in one 64-bit word: the
// group's 8 bytes read big-endian, so plane 0 is the top 16 bits and plane 3
// the low 16, and within each plane the leftmost pixel is the top bit. Pixel
// masks and colours then apply to all four planes with one operation.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace group_word {

inline uint64_t Load(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

inline void Store(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// The same 16 pixel bits in every plane.
constexpr uint64_t Spread(uint16_t pixels) { return pixels * 0x0001000100010001ull; }

// The leftmost pixel of every plane; pixel k is this shifted right by k.
constexpr uint64_t kFirstPixel = Spread(0x8000);

// Every pixel of colour c: all ones in the planes of its bits.
constexpr uint64_t Colour(int c) {
  return (c & 1 ? 0xFFFF000000000000ull : 0) | (c & 2 ? 0x0000FFFF00000000ull : 0) |
         (c & 4 ? 0x00000000FFFF0000ull : 0) | (c & 8 ? 0x000000000000FFFFull : 0);
}

inline constexpr uint64_t kColours[16] = {Colour(0),  Colour(1),  Colour(2),  Colour(3),
                                          Colour(4),  Colour(5),  Colour(6),  Colour(7),
                                          Colour(8),  Colour(9),  Colour(10), Colour(11),
                                          Colour(12), Colour(13), Colour(14), Colour(15)};

// The pixels set in any plane.
constexpr uint16_t AnyPlane(uint64_t v) {
  v |= v >> 32;
  v |= v >> 16;
  return static_cast<uint16_t>(v);
}

// The pixels whose colour is c.
constexpr uint16_t PixelsOfColour(uint64_t v, uint64_t colour) {
  return static_cast<uint16_t>(~AnyPlane(v ^ colour));
}

// Pixels k to k + n - 1 (0 < n, k + n <= 16) of every plane.
constexpr uint64_t Span(int k, int n) {
  return Spread(static_cast<uint16_t>((0xFFFFu >> k) & (0xFFFFu << (16 - k - n))));
}

// (destination AND keep) OR (source AND NOT keep), keep for every plane.
constexpr uint64_t Merge(uint64_t destination, uint64_t source, uint16_t keep) {
  const uint64_t k = Spread(keep);
  return (destination & k) | (source & ~k);
}

}  // namespace group_word
