/*
 * Keeps sections of the custom graphics file in a growing array, loaded on first request, together
 * with sections made at run time. Lookups go through FindSection or FindOrMarkSection and then
 * check the offsets found inside the data against the section's size. Drawing and scaling code
 * views the data through SectionBitmap, with four planes for pictures and one for masks.
 * RegisterSectionServices binds all this to the shared sectionCache for the view code. Data
 * pointers belong to the cache, and adding an item to a directory can move that directory's data,
 * so pointers into it must be fetched again afterwards.
 */
#include "display/sections.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/display_state_internal.h"
#include "display/graphics_file.h"
#include "display/overlay.h"
#include "display/planar.h"
#include "display/portraits.h"
#include "display/view_drawing_service.h"
#include "frame/helpers.h"
#include "frame/messages.h"

using namespace display_internal;

static_assert(std::endian::native == std::endian::little, "program sets are read in place as 16-bit words");

namespace {

// Our bounds on what designer data may ask for.
constexpr int32_t kLargestMade = static_cast<int32_t>(kLargestCustomSection);
// Item numbers stay below this, which keeps an offset table made here to at most 4 + 4 * 4096 =
// 16388 bytes.
constexpr int32_t kLargestDirectoryItem = 4096;
constexpr int32_t kLargestSide = 4096;

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The cast to 16 bits restores the sign: 0xFFFE becomes -2.
int32_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }

// Floor division and a non-negative remainder for the transforms.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t Wrap(int64_t u, int64_t period) {
  // For a positive period the result lies in 0 to period - 1, so -3 with period 10 gives 7.
  if (period <= 0) return u;  // a period of 0 (or less) does not repeat
  return ((u % period) + period) % period;
}

// The source coordinate of result pixel (j, i): steps and origin in 1/32
// pixel, rounded to the nearest pixel, repeated with the period.
int64_t Sample(int64_t i, int64_t j, int64_t perRow, int64_t perColumn, int64_t origin, int64_t period) {
  // The 16 is half a pixel, for rounding. With origin -32 (one pixel to the left) and period 16,
  // pixel (0, 0) gives -16, wraps to 496 and ends at 15, the last pixel. Without a period, -16
  // must floor to -1 and not to 0, so that it counts as outside.
  return FloorDiv(Wrap(i * perRow + j * perColumn + origin + 16, 32 * period), 32);
}

// The data may move, so earlier pointers into the section are stale after success. The added bytes
// are not cleared here. On failure the entry keeps its pointer and size.
bool Grow(SectionEntry& e, int32_t newSize) {
  void* grown = ReallocateMemory(e.data, static_cast<size_t>(newSize));
  if (!grown) return false;
  e.data = static_cast<uint8_t*>(grown);
  e.size = newSize;
  return true;
}

// Room for one more entry, growing by 10.
bool MakeRoom(SectionCache& cache) {
  // Growing may move the entry array, so no pointer to an entry may be held across this call. The
  // data blocks themselves stay where they are.
  if (cache.count < cache.capacity) return true;
  const int32_t capacity = cache.capacity + 10;
  void* grown = ReallocateMemory(cache.entries, sizeof(SectionEntry) * static_cast<size_t>(capacity));
  if (!grown) return false;
  cache.entries = static_cast<SectionEntry*>(grown);
  // The grown memory is raw, so the new entries are given their default values here.
  for (int32_t k = cache.capacity; k < capacity; ++k) cache.entries[k] = SectionEntry();
  cache.capacity = capacity;
  return true;
}

// Also finds ids marked as missing, whose size is -1 and data null.
int32_t IndexOf(const SectionCache& cache, int32_t id) {
  for (int32_t k = 0; k < cache.count; ++k)
    if (cache.entries[k].id == id) return k;
  return -1;
}

// Each of the two messages is shown once, until its flag in sectionReports is cleared.
void DesignError(bool affine) {
  bool& shown = affine ? sectionReports.affineMaskExists : sectionReports.maskExists;
  if (shown) return;
  shown = true;
  ShowMessageBox(affine ? "Creating a Virtual Affine Mask\nthat already exists." : "Creating a Virtual Mask\nthat already exists.",
                 "Design Error", 1);
}

// Item i of a directory with room for `itemBytes` (the directory is made
// and its offset table grown as needed); null when the item exists.
uint8_t* NewDirectoryItem(SectionCache& cache, int32_t directory, int32_t i, int32_t itemBytes, bool affine) {
  if (i < 0 || i >= kLargestDirectoryItem || itemBytes <= 0 || itemBytes > kLargestMade) return nullptr;
  int32_t size = 0;
  int32_t k = FindSection(cache, directory, 0, &size);
  if (k < 0) {
    // Four zero bytes form a directory with a count of 0 and no offsets.
    k = CreateSection(cache, directory, 4);
    if (k < 0) return nullptr;
  }
  // Taken after CreateSection, which may have moved the entry array.
  SectionEntry* e = &cache.entries[k];
  if (e->size < 4) return nullptr;
  const int64_t n = U32(e->data);
  if (4 + 4 * n > e->size) return nullptr;  // a damaged table: leave it alone
  if (i >= n) {
    // The table grows in front of the items already stored. With n = 2 and i = 4, g is 12: the
    // items move from byte 12 to byte 24, their offsets rise by 12 and the count becomes 5.
    const int32_t g = static_cast<int32_t>(4 * (i - n + 1));
    const int32_t old = e->size, tableEnd = static_cast<int32_t>(4 + 4 * n);
    if (static_cast<int64_t>(old) + g > kLargestMade || !Grow(*e, old + g)) return nullptr;
    std::memmove(e->data + tableEnd + g, e->data + tableEnd, static_cast<size_t>(old - tableEnd));
    // An offset of 0 means that there is no item, so the new slots must be zero, and the loop
    // below leaves zero offsets alone.
    std::memset(e->data + tableEnd, 0, static_cast<size_t>(g));
    for (int64_t t = 0; t < n; ++t) {
      uint8_t* at = e->data + 4 + 4 * t;
      if (U32(at) != 0) Put32(at, U32(at) + static_cast<uint32_t>(g));
    }
    Put32(e->data, static_cast<uint32_t>(i + 1));
  }
  uint8_t* slot = e->data + 4 + 4 * static_cast<int64_t>(i);
  if (U32(slot) != 0) {
    DesignError(affine);
    return nullptr;
  }
  // The item goes at the end of the section. The size is at least 4 here, so its offset can't be
  // mistaken for the 0 of an empty slot.
  const int32_t at = e->size;
  if (static_cast<int64_t>(at) + itemBytes > kLargestMade || !Grow(*e, at + itemBytes)) return nullptr;
  std::memset(e->data + at, 0, static_cast<size_t>(itemBytes));
  Put32(e->data + 4 + 4 * static_cast<int64_t>(i), static_cast<uint32_t>(at));
  return e->data + at;
}

// A viewport pixel.
void PutViewportPixel(int32_t x, int32_t y, int32_t colour) {
  // Writes without a bounds check; the caller keeps x and y inside the viewport.
  uint8_t* g = d.viewportBuffer + y * kViewportStride + (x / 16) * 8 + (x % 16 < 8 ? 0 : 1);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    if (colour >> p & 1) g[2 * p] |= bit;
    else g[2 * p] &= static_cast<uint8_t>(~bit);
  }
}

}  // namespace

// Returns the entry's index or -1. The index may be that of an entry marked missing, so check its
// size before using the data. A failed read leaves no trace here, and the next call reads the file
// again.
int32_t LoadGraphicsSection(SectionCache& cache, int32_t id, bool report) {
  const int32_t k = IndexOf(cache, id);
  if (k >= 0) return k;
  // Room is made before reading, so no loaded block has to be given back when the array can't
  // grow.
  if (!MakeRoom(cache)) return -1;
  int32_t size = 0;
  uint8_t* data = ReadCustomGraphic(SECTION_BACKGROUND_GRAPHIC, id, 0, &size, report ? 1 : 0);
  if (!data) return -1;
  cache.entries[cache.count] = {id, size, data};
  return cache.count++;
}

// A result of -1 covers sections that are absent, marked missing or shorter than minimum. Marked
// entries have size -1, so even a minimum of 0 turns them away. *size is set for a section that is
// too short as well.
int32_t FindSection(SectionCache& cache, int32_t id, int32_t minimum, int32_t* size, bool report) {
  const int32_t k = LoadGraphicsSection(cache, id, report);
  if (k < 0) return -1;
  if (size) *size = cache.entries[k].size;
  return cache.entries[k].size < minimum ? -1 : k;
}

int32_t FindOrMarkSection(SectionCache& cache, int32_t id, int32_t minimum, int32_t* size, bool report) {
  const int32_t k = FindSection(cache, id, minimum, size, report);
  // A section that is present but too short is not marked. Only an id with no entry gets the mark,
  // which spares later requests another read of the file.
  if (k >= 0 || IndexOf(cache, id) >= 0) return k;
  if (MakeRoom(cache)) cache.entries[cache.count++] = {id, -1, nullptr};
  return -1;
}

// The file is tried first, so a section found there is never replaced by a made one. The new data
// is all zero.
int32_t CreateSection(SectionCache& cache, int32_t id, int32_t size) {
  if (size < 0 || size > kLargestMade || FindSection(cache, id, 0, nullptr) >= 0) return -1;
  // At least one byte is taken, so a section of size 0 still has a data block.
  uint8_t* data = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(std::max(size, 1))));
  if (!data) return -1;
  std::memset(data, 0, static_cast<size_t>(std::max(size, 1)));
  int32_t k = IndexOf(cache, id);  // an id marked missing takes the new block
  if (k < 0) {
    if (!MakeRoom(cache)) {
      FreeMemory(data);
      return -1;
    }
    k = cache.count++;
  }
  cache.entries[k] = {id, size, data};
  return k;
}

// words counts whole 32-bit words: a section of 11 bytes gives 2. The data stays the cache's
// property.
uint8_t* GetSectionData(SectionCache& cache, int32_t id, int32_t minimum, int32_t* words) {
  int32_t size = 0;
  const int32_t k = FindOrMarkSection(cache, id, minimum, &size, true);
  if (k < 0) return nullptr;
  if (words) *words = size / 4;
  return cache.entries[k].data;
}

// A directory is a 32-bit count, that many 32-bit offsets from the section's start, then the
// items. bytes receives all that follows the item's start, not its own length: offset 40 in a
// section of 100 bytes gives 60.
uint8_t* GetSectionItem(SectionCache& cache, int32_t id, int32_t i, int32_t* bytes) {
  int32_t size = 0;
  const int32_t k = FindSection(cache, id, 4, &size);
  if (k < 0 || i < 0) return nullptr;
  uint8_t* s = cache.entries[k].data;
  const int64_t at = 4 + 4 * static_cast<int64_t>(i);
  // The count comes from the data, so the slot must also lie inside the section's real size.
  if (i >= static_cast<int64_t>(U32(s)) || at + 4 > size) return nullptr;
  const uint32_t offset = U32(s + at);
  if (offset == 0 || offset >= static_cast<uint32_t>(size)) return nullptr;
  if (bytes) *bytes = size - static_cast<int32_t>(offset);
  return s + offset;
}

// The skin table uses 16-bit words: a count, then one offset for each skin, 0 for none. The entry
// must have at least minimum bytes before the section ends. The table is asked for without a
// report, and a missing one is marked.
const uint8_t* GetSkinEntry(SectionCache& cache, int32_t skin, int32_t minimum, int32_t* bytes) {
  int32_t size = 0;
  const int32_t k = FindOrMarkSection(cache, kSkinTableSection, 2, &size, false);
  if (k < 0 || skin < 0) return nullptr;
  const uint8_t* s = cache.entries[k].data;
  const int64_t at = 2 + 2 * static_cast<int64_t>(skin);
  if (skin >= static_cast<int32_t>(U16(s)) || at + 2 > size) return nullptr;
  const int64_t offset = U16(s + at);
  if (offset == 0 || offset + minimum > size) return nullptr;
  if (bytes) *bytes = size - static_cast<int32_t>(offset);
  return s + offset;
}

// Returns 0 both for a stored 0 and for a word that can't be read; a caller who must tell them
// apart checks GetSkinEntry too. The 18 bytes demanded cover words 0 to 8.
int32_t GetSkinWord(SectionCache& cache, int32_t skin, int32_t k) {
  int32_t bytes = 0;
  const uint8_t* e = GetSkinEntry(cache, skin, 18, &bytes);
  if (!e || k < 0 || 2 * static_cast<int64_t>(k) + 2 > bytes) return 0;
  return static_cast<int32_t>(U16(e + 2 * k));
}

int32_t GetSkinListItem(SectionCache& cache, int32_t skin, int32_t i) {
  int32_t bytes = 0;
  const uint8_t* e = GetSkinEntry(cache, skin, 20, &bytes);
  if (!e || i < 0) return 0;
  // Word 9 holds m, the number of words to step over before the list's length. With m = 3 the
  // length is at byte 2 * 13 = 26 and item 0 at byte 28.
  const int64_t m = U16(e + 18), lengthAt = 2 * (10 + m);
  if (lengthAt + 2 > bytes) return 0;
  const int64_t length = U16(e + lengthAt), itemAt = lengthAt + 2 + 2 * static_cast<int64_t>(i);
  if (i >= length || itemAt + 2 > bytes) return 0;
  return static_cast<int32_t>(U16(e + itemAt));
}

const uint16_t* GetCustomProgramSet(SectionCache& cache, int32_t skin, int32_t* words) {
  if (words) *words = 0;
  // Word 8 of the skin entry is the number of the section with the program set; 0 means none.
  const int32_t set = GetSkinWord(cache, skin, 8);
  if (set == 0) return nullptr;
  int32_t size = 0;
  const int32_t k = FindOrMarkSection(cache, set, kProgramSetMinimumBytes, &size, false);
  if (k < 0) return nullptr;
  // Counted in 16-bit words, unlike the 32-bit words of GetSectionData.
  if (words) *words = size / 2;
  return reinterpret_cast<const uint16_t*>(cache.entries[k].data);
}

int32_t GetSpriteEntry(SectionCache& cache, int32_t id, int32_t i, int32_t j, const uint8_t** sprite,
                       const uint8_t** placement, int32_t* bytes) {
  int32_t size = 0;
  const int32_t k = FindOrMarkSection(cache, id, 4, &size, true);
  if (k < 0 || i < 0 || j < 0) return -1;
  const uint8_t* s = cache.entries[k].data;
  // The section holds n, n sprite offsets, m, then m placements of two bytes, in 16-bit words.
  // With n = 3, m is at byte 8 and placement 2 at byte 8 + 2 + 4 = 14. On a result of -1 the
  // outputs are left as they were.
  const int64_t n = U16(s), offsetAt = 2 + 2 * static_cast<int64_t>(i), countAt = 2 + 2 * n;
  if (i >= n || offsetAt + 2 > size || countAt + 2 > size) return -1;
  const int64_t offset = U16(s + offsetAt), m = U16(s + countAt), placeAt = countAt + 2 + 2 * static_cast<int64_t>(j);
  if (offset >= size || j >= m || placeAt + 2 > size) return -1;
  *sprite = s + offset;
  *placement = s + placeAt;
  *bytes = size - static_cast<int32_t>(offset);
  return 0;
}

// The first 32-bit word is the width; the rest are pixels, 8 to a word. With width 32 and 101
// words the height is 800 / 32 = 25, a row is 8 words of 16 bits and the limit is 200 of them. Bad
// input gives a bitmap with null data, which the pixel functions accept and treat as empty.
SectionBitmap PictureSampler(uint8_t* section, int32_t words) {
  SectionBitmap s;
  if (!section || words < 1) return s;
  const int64_t width = U32(section);
  if (width <= 0 || width > kLargestSide) return s;
  s.data = section + 4;
  s.wordsPerGroup = 4;
  s.width = static_cast<int32_t>(width);
  s.height = static_cast<int32_t>(8 * static_cast<int64_t>(words - 1) / width);
  s.wordsPerRow = static_cast<int32_t>(4 * width / 16);
  s.limit = 2 * static_cast<int64_t>(words - 1);
  return s;
}

SectionBitmap MaskSampler(uint8_t* item, int32_t bytes) {
  SectionBitmap s;
  if (!item || bytes < 12) return s;
  const int32_t width = S16(item + 8), height = S16(item + 10);
  if (width <= 0 || height <= 0) return s;
  s.data = item + 12;
  s.wordsPerGroup = 1;
  s.width = width;
  s.height = height;
  s.wordsPerRow = width / 16;
  // The smaller of what the header declares and what is really there. A 32 x 10 mask declares 20
  // words, but in an item of 40 bytes only 14 exist, so rows from 7 on read as -1.
  s.limit = std::min<int64_t>(static_cast<int64_t>(width) * height / 16, (bytes - 12) / 2);
  return s;
}

// Returns -1 outside the bitmap or past its data. For x = 21, y = 1 in a picture with 8 words a
// row, o is 4 + 8 = 12, so the planes start at byte 24, and the bit is 7 - 5 = 2. Bit p of the
// colour comes from plane p.
int32_t GetSectionPixel(const SectionBitmap& s, int32_t x, int32_t y) {
  if (!s.data || x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
  const int64_t o = static_cast<int64_t>(x / 16) * s.wordsPerGroup + static_cast<int64_t>(y) * s.wordsPerRow;
  if (o + s.wordsPerGroup > s.limit) return -1;
  const uint8_t* g = s.data + 2 * o + (x % 16 < 8 ? 0 : 1);
  const int bit = 7 - x % 8;
  int32_t colour = 0;
  for (int p = 0; p < s.wordsPerGroup; ++p) colour |= ((g[2 * p] >> bit) & 1) << p;
  return colour;
}

// Addresses pixels as GetSectionPixel does; writes outside the bitmap or past its data are
// dropped.
void PutSectionPixel(const SectionBitmap& s, int32_t x, int32_t y, int32_t colour) {
  if (!s.data || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  const int64_t o = static_cast<int64_t>(x / 16) * s.wordsPerGroup + static_cast<int64_t>(y) * s.wordsPerRow;
  if (o + s.wordsPerGroup > s.limit) return;
  uint8_t* g = s.data + 2 * o + (x % 16 < 8 ? 0 : 1);
  const uint8_t bit = static_cast<uint8_t>(1 << (7 - x % 8));
  for (int p = 0; p < s.wordsPerGroup; ++p) {
    if (colour >> p & 1) g[2 * p] |= bit;
    else g[2 * p] &= static_cast<uint8_t>(~bit);
  }
}

// Result pixels are sampled from the source: t[0] to t[5] are steps and origins, t[6] and t[7] the
// corner in the source, t[8] and t[9] the periods, t[10] and t[11] the result's size.
void MakeScaledSection(SectionCache& cache, uint8_t* source, int32_t sourceWords, int32_t newId, const int32_t* t) {
  if (!t || t[10] % 16 != 0 || t[10] < 0 || t[10] > kLargestSide || t[11] < 0 || t[11] > kLargestSide) return;
  // A section that already has this number is kept, so repeated requests do the work once.
  if (FindSection(cache, newId, 2, nullptr) >= 0) return;
  // The picture's own size (its width word and 4 bits a pixel), so that its
  // height reads back as T[11].
  const int64_t e = static_cast<int64_t>(t[10]) * t[11] / 8;
  // For 64 x 50 pixels e is 400 words, so the section takes 401 * 4 = 1604 bytes, and
  // PictureSampler reads the height back as 8 * 400 / 64 = 50.
  if ((e + 1) * 4 > kLargestMade) return;
  // This may move the entry array but not the data blocks, so source stays valid.
  if (CreateSection(cache, newId, static_cast<int32_t>((e + 1) * 4)) < 0) return;
  int32_t size = 0;
  const int32_t k = FindOrMarkSection(cache, newId, 0, &size, true);
  if (k < 0) return;
  uint8_t* made = cache.entries[k].data;
  Put32(made, static_cast<uint32_t>(t[10]));
  // A width of 0 leaves a section with its width word alone.
  if (t[10] <= 0) return;
  const SectionBitmap from = PictureSampler(source, sourceWords), to = PictureSampler(made, static_cast<int32_t>(e + 1));
  for (int32_t i = 0; i < t[11]; ++i)
    for (int32_t j = 0; j < t[10]; ++j) {
      // In full, u = t[0] * j + t[1] * i + t[2] and v = t[3] * j + t[4] * i + t[5] before scaling;
      // the second call swaps i and j together with their steps.
      const int64_t u = Sample(i, j, t[1], t[0], t[2], t[8]), v = Sample(j, i, t[3], t[4], t[5], t[9]);
      // The clamp comes before narrowing to 32 bits; negative positions end at -1, which reads as
      // outside.
      const int32_t colour = GetSectionPixel(from, static_cast<int32_t>(std::clamp<int64_t>(t[6] + u, -1, kLargestSide)),
                                             static_cast<int32_t>(std::clamp<int64_t>(t[7] + v, -1, kLargestSide)));
      // A position without a source pixel becomes colour 15.
      PutSectionPixel(to, j, i, colour < 0 ? 15 : colour);
    }
}

uint8_t* CreateVirtualMask(SectionCache& cache, int32_t directory, int32_t i, const int16_t* header) {
  const int32_t width = header[4], height = header[5];
  if (width <= 0 || width % 16 != 0 || width > kLargestSide || height <= 0 || height > kLargestSide) return nullptr;
  // Twelve header bytes, then one bit a pixel: 32 x 10 takes 2 * (6 + 20) = 52 bytes.
  // NewDirectoryItem leaves the bits zero, and the header supplies width and height in its last
  // two words.
  const int64_t bytes = 2 * (6 + static_cast<int64_t>(height) * ((width + 15) / 16));
  if (bytes > kLargestMade) return nullptr;
  uint8_t* item = NewDirectoryItem(cache, directory, i, static_cast<int32_t>(bytes), false);
  if (!item) return nullptr;
  for (int k = 0; k < 6; ++k) Put16(item + 2 * k, static_cast<uint16_t>(header[k]));
  return item;
}

// Stores twelve 32-bit values, the 48-byte form that the MakeScaledSection service reads back as
// its t.
uint8_t* CreateVirtualAffineMask(SectionCache& cache, int32_t directory, int32_t i, const int32_t* values) {
  uint8_t* item = NewDirectoryItem(cache, directory, i, 48, true);
  if (!item) return nullptr;
  for (int k = 0; k < 12; ++k) Put32(item + 4 * k, static_cast<uint32_t>(values[k]));
  return item;
}

// Works like MakeScaledSection on one plane, but the periods are the source's own width and
// height, so the source repeats over the whole destination.
void MakeAffineSection(uint8_t* source, int32_t sourceBytes, uint8_t* destination, int32_t destinationBytes,
                       const int32_t* p) {
  const SectionBitmap from = MaskSampler(source, sourceBytes), to = MaskSampler(destination, destinationBytes);
  if (!from.data || !to.data) return;
  for (int32_t i = 0; i < to.height; ++i)
    for (int32_t j = 0; j < to.width; ++j) {
      const int64_t u = Sample(i, j, p[1], p[0], p[2], from.width), v = Sample(j, i, p[3], p[4], p[5], from.height);
      const int32_t bit = GetSectionPixel(from, static_cast<int32_t>(std::clamp<int64_t>(u, -1, kLargestSide)),
                                          static_cast<int32_t>(std::clamp<int64_t>(v, -1, kLargestSide)));
      // A bit that the source's data doesn't reach becomes 1, which lets the picture show through
      // there.
      PutSectionPixel(to, j, i, bit < 0 ? 1 : bit);
    }
}

// The mask's header gives the source corner, the viewport corner and the size. Columns past the
// left or right edge are clipped, but the full height must fit, or nothing is drawn.
void BlitMaskedPicture(const uint8_t* mask, int32_t maskBytes, uint8_t* picture, int32_t pictureWords) {
  if (!mask || !picture || !d.viewportBuffer || maskBytes < 12 || pictureWords < 2) return;
  const int32_t sx = S16(mask), sy = S16(mask + 2), dx = S16(mask + 4), dy = S16(mask + 6), w = S16(mask + 8),
                h = S16(mask + 10);
  if (dx > kViewportWidth || w <= 0 || w % 16 != 0 || h <= 0 || dy < 0 || dy + h - 1 > kViewportHeight - 1) return;
  if (sx < 0 || sy < 0 || 12 + 2 * static_cast<int64_t>(h) * (w / 16) > maskBytes) return;
  const int64_t width = U32(picture);
  // The last pixel used must exist: each 32-bit word after the width word holds 8 pixels.
  if (width <= 0 || width % 16 != 0 || width * (sy + h - 1) + sx + w > 8 * static_cast<int64_t>(pictureWords - 1)) return;
  const uint8_t* bits = mask + 12;
  const uint8_t* pixels = picture + 4;
  const int64_t pictureRow = 8 * width / 16;  // bytes
  // The quick path copies whole 16-pixel groups, so both the source and the destination column
  // must be multiples of 16.
  if (sx % 16 == 0 && dx % 16 == 0 && dx >= 0) {
    // Whole groups: each plane word takes (picture AND mask) OR (view AND NOT mask).
    for (int32_t j = 0; j < h; ++j)
      for (int32_t gi = 0; gi < w / 16 && dx / 16 + gi < kViewportWidth / 16; ++gi) {
        const uint8_t* m = bits + 2 * (static_cast<int64_t>(j) * (w / 16) + gi);
        const uint8_t* s = pixels + (sy + j) * pictureRow + (sx / 16 + gi) * 8;
        uint8_t* v = d.viewportBuffer + (dy + j) * kViewportStride + (dx / 16 + gi) * 8;
        // The mask has one word for a group while the picture has four, so b % 2 applies the same
        // two mask bytes to each plane.
        for (int b = 0; b < 8; ++b) v[b] = static_cast<uint8_t>((s[b] & m[b % 2]) | (v[b] & ~m[b % 2]));
      }
    return;
  }
  // Any alignment, pixel by pixel, with the same result.
  const SectionBitmap from = PictureSampler(picture, pictureWords);
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      const int32_t x = dx + i;
      if (x < 0 || x >= kViewportWidth) continue;
      const uint8_t* m = bits + 2 * (static_cast<int64_t>(j) * (w / 16) + i / 16) + (i % 16 < 8 ? 0 : 1);
      // A 0 bit in the mask leaves the viewport pixel as it is.
      if (!(*m >> (7 - i % 8) & 1)) continue;
      const int32_t colour = GetSectionPixel(from, sx + i, sy + j);
      if (colour >= 0) PutViewportPixel(x, dy + j, colour);
    }
}

void BlitSpriteToViewport(const uint8_t* sprite, const uint8_t* placement, int32_t bytes) {
  if (!sprite || !placement || !d.viewportBuffer || bytes < 2) return;
  // x / 16 rounds the position down to a group: x = 37 draws from pixel 32. Only whole groups of
  // the width are drawn, and a sprite that doesn't fit entirely is skipped, not clipped.
  const int32_t width = sprite[0], height = sprite[1], groups = width / 16, x = placement[0], y = placement[1];
  if (width % 2 != 0 || groups == 0 || height == 0) return;
  if (x / 16 + groups > kViewportWidth / 16 || y + height > kViewportHeight) return;
  // Each group of a row takes 10 bytes, a mask word and four plane words, so a 32 x 20 sprite
  // needs 2 + 10 * 2 * 20 = 402.
  if (bytes < 2 + 10 * groups * height) return;
  const uint8_t* s = sprite + 2;
  for (int32_t row = 0; row < height; ++row)
    for (int32_t g = 0; g < groups; ++g, s += 10) {
      uint8_t* v = d.viewportBuffer + (y + row) * kViewportStride + (x / 16 + g) * 8;
      // Mask bits of 1 take the sprite's pixel, bits of 0 keep the view. s[2 + b] skips the mask
      // word.
      for (int b = 0; b < 8; ++b) v[b] = static_cast<uint8_t>((v[b] & ~s[b % 2]) | (s[2 + b] & s[b % 2]));
    }
}

// Frees loaded and made sections alike and forgets the missing marks, so those ids are looked for
// in the file again. The emptied cache can be used at once.
void FreeAllSections(SectionCache& cache) {
  if (cache.entries) {
    for (int32_t k = 0; k < cache.count; ++k) FreeMemory(cache.entries[k].data);
    FreeMemory(cache.entries);
  }
  cache.entries = nullptr;
  cache.capacity = cache.count = 0;
}

void FreeCustomDesignsAtExit() {
  FreeAllSections(sectionCache);
  FreeViewportOverlay(viewportOverlay);
  portraitCache = PortraitCache();
}

void RegisterSectionServices() {
  // This step drops the sections but not the portraits, which FreeCustomDesignsAtExit clears.
  AddGraphicsReleaseStep([] { FreeAllSections(sectionCache); });
  viewDrawing.GetPortraitBitmap = GetPortraitBitmap;
  viewDrawing.GetCustomProgramSet = [](int32_t skin, int32_t* words) {
    return GetCustomProgramSet(sectionCache, skin, words);
  };
  viewDrawing.GetSkinWord = [](int32_t skin, int32_t i, int32_t* value) {
    *value = GetSkinWord(sectionCache, skin, i);
    // Tells a stored 0 from an absent entry, which GetSkinWord can't. It checks that the entry
    // exists, not that word i lies inside it.
    return GetSkinEntry(sectionCache, skin, 18, nullptr) != nullptr;
  };
  viewDrawing.GetSkinListItem = [](int32_t skin, int32_t i, int32_t* value) {
    *value = GetSkinListItem(sectionCache, skin, i);
    return GetSkinEntry(sectionCache, skin, 20, nullptr) != nullptr;
  };
  viewDrawing.GetSection = [](int32_t section, int32_t* bytes) -> const uint8_t* {
    int32_t words = 0;
    // Bytes are reported from whole 32-bit words, so up to 3 trailing bytes are left out.
    const uint8_t* s = GetSectionData(sectionCache, section, 4, &words);
    *bytes = s ? words * 4 : 0;
    return s;
  };
  viewDrawing.GetSectionItem = [](int32_t section, int32_t i, int32_t* bytes) -> const uint8_t* {
    *bytes = 0;
    return GetSectionItem(sectionCache, section, i, bytes);
  };
  viewDrawing.BlitMaskedPicture = [](int32_t picture, int32_t section, int32_t i) {
    int32_t maskBytes = 0, words = 0;
    const uint8_t* mask = GetSectionItem(sectionCache, section, i, &maskBytes);
    // Loading the picture may move the entry array but not the mask's data, so mask stays valid.
    // Either pointer may be null; BlitMaskedPicture returns then.
    uint8_t* p = GetSectionData(sectionCache, picture, 8, &words);
    BlitMaskedPicture(mask, maskBytes, p, words);
  };
  viewDrawing.BlitSpriteToViewport = [](int32_t section, int32_t i, int32_t j) {
    const uint8_t *sprite = nullptr, *placement = nullptr;
    int32_t bytes = 0;
    if (GetSpriteEntry(sectionCache, section, i, j, &sprite, &placement, &bytes) == 0)
      BlitSpriteToViewport(sprite, placement, bytes);
  };
  viewDrawing.MakeScaledSection = [](int32_t source, int32_t made, int32_t section, int32_t i) {
    int32_t bytes = 0, words = 0;
    const uint8_t* record = GetSectionItem(sectionCache, section, i, &bytes);
    // All twelve values must be present, and they are copied out before the new section is made.
    if (!record || bytes < 48) return;
    int32_t t[12];
    for (int k = 0; k < 12; ++k) t[k] = static_cast<int32_t>(U32(record + 4 * k));
    uint8_t* from = GetSectionData(sectionCache, source, 8, &words);
    if (from) MakeScaledSection(sectionCache, from, words, made, t);
  };
  viewDrawing.CreateVirtualAffineMask = [](const int16_t* p, int32_t section, int32_t i) {
    int32_t values[12];
    // The caller's 16-bit values are widened with their sign.
    for (int k = 0; k < 12; ++k) values[k] = p[k];
    CreateVirtualAffineMask(sectionCache, section, i, values);
  };
  viewDrawing.CreateVirtualMask = [](const int16_t* w, int32_t section, int32_t i) {
    return CreateVirtualMask(sectionCache, section, i, w) != nullptr;
  };
  viewDrawing.MakeAffineSection = [](int32_t source, int32_t j, const int16_t* p, int32_t section, int32_t i) {
    int32_t sourceBytes = 0, bytes = 0;
    uint8_t* to = GetSectionItem(sectionCache, section, i, &bytes);
    uint8_t* from = GetSectionItem(sectionCache, source, j, &sourceBytes);
    int32_t values[6];
    for (int k = 0; k < 6; ++k) values[k] = p[k];
    // Both items must exist already: the destination is normally made first with
    // CreateVirtualMask, whose header gives the size to fill.
    if (from && to) MakeAffineSection(from, sourceBytes, to, bytes, values);
  };
}
