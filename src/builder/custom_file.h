// The custom graphics file "VYRgraphics.dat": a 12-byte header ("VYRg", an
// unused word, the section count), 36-byte directory entries and packed
// sections, all integers 32-bit little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

enum CustomSectionType : uint32_t {
  kSectionViewportOverlay = 0,
  kSectionPortrait = 1,
  kSectionSound = 2,
  kSectionBackgroundGraphic = 3,
  kSectionViewportPalette = 4,
  kSectionAlternateMonsterGraphic = 5,
  kSectionWallDecorations = 6,
  kSectionFloorDecorations = 7,
};

struct CustomSection {
  uint32_t type;
  uint32_t id;
  std::vector<uint8_t> bytes;  // unpacked
};

// The file's LZW variant: codes from 9 bits, literals 0-255, entries from
// 256, the widen code capacity - 1 sent when the decoder's next free entry
// reaches it, bits from the low end of 32-bit little-endian words (a code
// split over two words has its high bits in the first).
std::vector<uint8_t> EncodeCustomLzw(const std::vector<uint8_t>& data);

// The demo's alternate creature: a wraith of 32 x 40 pixels in four views,
// section id 1.
constexpr int kAlternateWidth = 32, kAlternateRows = 40;

std::vector<uint8_t> WriteCustomGraphicsFile(const std::vector<CustomSection>& sections);

// One section of each of the eight kinds, each at least as large as its
// reader asks.
std::vector<CustomSection> BuildDemoCustomSections();

}  // namespace builder
