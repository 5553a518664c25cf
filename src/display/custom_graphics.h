// The custom graphics file, "VYRgraphics.dat": an optional second graphics
// file of numbered sections (overlays, palettes, portraits, sounds,
// backgrounds, alternate creature pictures, decorations) that a dungeon may
// use.
//
// Layout (32-bit little-endian integers): the magic "VYRg", a word not used,
// the section count n, n directory entries of 36 bytes {type, id, packed
// size, unpacked size, file offset, four words not used}, and the section
// data where the entries point. Section data is a run of 32-bit words of the
// file's own LZW variant (see DecodeCustomSection).
//
// The file is opened on first use and stays open until ReleaseAllGraphics.
// Its problems are reported once a run: after the first error box (file
// missing, bad magic, missing or damaged section) readers return null
// silently and the callers draw their built-in graphics.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* kCustomGraphicsFileName = "VYRgraphics.dat";

enum GraphicsSectionType : int32_t {
  SECTION_VIEWPORT_OVERLAY = 0,
  SECTION_PORTRAIT = 1,
  SECTION_SOUND = 2,
  SECTION_BACKGROUND_GRAPHIC = 3,
  SECTION_VIEWPORT_PALETTE = 4,
  SECTION_ALTERNATE_MONSTER_GRAPHIC = 5,
  SECTION_WALL_DECORATIONS = 6,
  SECTION_FLOOR_DECORATIONS = 7,
  SECTION_TYPE_COUNT = 8,
};

// The name of a type in messages ("Unknown" outside 0-7).
const char* GraphicsSectionTypeName(int32_t type);
// The smallest section each reader accepts.
constexpr int32_t kSectionMinimumSize[SECTION_TYPE_COUNT] = {54, 58, 44, 0, 1024, 192, 92, 92};

struct GraphicsSectionEntry {
  int32_t type;
  int32_t id;
  uint32_t packedSize;
  uint32_t unpackedSize;
  uint32_t offset;
  uint32_t unused[4];
};
static_assert(sizeof(GraphicsSectionEntry) == 36);

// Our limits on what a directory may claim.
constexpr uint32_t kLargestCustomSection = 4u << 20;
constexpr int32_t kCustomDecodeStackBytes = 1024;

extern int16_t customGraphicsFileHandle;  // -1 while closed

struct CustomGraphicsReports {
  bool missingFileReported = false;
  bool errorBoxesAllowed = true;
};
extern CustomGraphicsReports customGraphicsReports;

// Opens the file (or sets it back to its start when open) and checks its
// signature against the saved game's.
void OpenCustomGraphicsFile();
void CloseCustomGraphicsFile();

// A new block (FreeMemory it) with the unpacked bytes of the first section of
// that type and id, its size through sizeOut (may be null). Null, and size
// 0, when there is none, when it is smaller than the minimum, or when the
// file is missing or bad. A low byte of reportMissing that is not 0 reports a
// missing section.
uint8_t* ReadCustomGraphic(int32_t type, int32_t id, int32_t minimumSize, int32_t* sizeOut,
                           int32_t reportMissing);

// The box a damaged section gives, for a reader that finds a section's
// contents unusable (one error box in the whole run, as the file's own).
void ReportDamagedCustomSection(int32_t type, int32_t id);

// The variant decoder: 9-bit codes at first, taken from the low end of each
// 32-bit little-endian word, a code split across two words taking the bits
// left in the first as its high part; the code capacity - 1 doubles the
// capacity and widens the codes; no clear code. Writes exactly `size` bytes
// into out and returns true, or false when the stream ends early or is
// damaged.
bool DecodeCustomSection(const uint8_t* packed, size_t packedBytes, uint8_t* out, size_t size);
