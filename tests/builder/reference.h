// Reference readers of the builder's formats, written from the formats alone
// (not from the builder's or the engine's code), so that the builder's output
// is checked against an independent reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace refread {

inline int Be16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) << 8 | b.at(at + 1); }
inline int16_t SBe16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(Be16(b, at)); }
inline int Le16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}

struct Container {
  bool littleEndian = false;
  size_t header = 0;
  std::vector<int> packed, unpacked;
  std::vector<size_t> offsets;
};

// The index of a main graphics file; nothing when it is not well formed.
std::optional<Container> ReadIndex(const std::vector<uint8_t>& file);

// The LZW stage (compress's 9-12 bit block mode without header), then the
// run-length stage. `clears` and `widest` tell what the stream used.
std::vector<uint8_t> DecodeLzw(const uint8_t* in, size_t size, int* clears = nullptr, int* widest = nullptr);
std::vector<uint8_t> DecodeRunLength(const std::vector<uint8_t>& in);

// The custom file's LZW variant, up to `size` output bytes.
std::vector<uint8_t> DecodeCustomLzw(const uint8_t* in, size_t words, size_t size);

}  // namespace refread
