// Graphic sections of the custom graphics file (its "Background Graphic"
// sections) and the custom designs built from them: the skin table (section
// 1), custom display-program sets, section pictures, directories of mask
// items and transform records, and sprite sections. All of them live in one
// cache, read on first use and kept until the graphics are released; custom
// programs add scaled pictures, masks and transform records to it at run
// time.
//
// Every size, offset and header value is a little-endian number as the file
// carries it. Sections are designer data: every read is checked against the
// section's size, and every drawing stays inside the section and the
// viewport.
#pragma once

#include <cstdint>
#include <vector>

// One section: id, size in bytes (-1: known to be missing), data (owned).
struct SectionEntry {
  int32_t id = 0;
  int32_t size = 0;
  uint8_t* data = nullptr;
};

struct SectionCache {
  SectionEntry* entries = nullptr;
  int32_t capacity = 0;  // grows by 10 entries at a time
  int32_t count = 0;
  int32_t unused = 0;
};
extern SectionCache sectionCache;

constexpr int32_t kSkinTableSection = 1;
constexpr int32_t kProgramSetMinimumBytes = 338;

// The index of the entry with the id, reading the section when the cache
// lacks it; -1 when it cannot be read (nothing is added).
int32_t LoadGraphicsSection(SectionCache& cache, int32_t id, bool report);
// As LoadGraphicsSection; -1 too when the section is smaller than the
// minimum. The size is passed out when there is an entry.
int32_t FindSection(SectionCache& cache, int32_t id, int32_t minimum, int32_t* size, bool report = false);
// As FindSection; an id that cannot be read is entered as missing, so that
// later requests fail at once.
int32_t FindOrMarkSection(SectionCache& cache, int32_t id, int32_t minimum, int32_t* size, bool report);
// A new entry with a cleared block; -1 when the id exists (in the cache or in
// the file).
int32_t CreateSection(SectionCache& cache, int32_t id, int32_t size);
// The data of a section of at least `minimum` bytes and its size in 32-bit
// words; null when missing or smaller.
uint8_t* GetSectionData(SectionCache& cache, int32_t id, int32_t minimum, int32_t* words);
// Item i of a directory section and the bytes from it to the section's end.
uint8_t* GetSectionItem(SectionCache& cache, int32_t id, int32_t i, int32_t* bytes = nullptr);
// A skin's entry in the skin table with at least `minimum` bytes after it.
const uint8_t* GetSkinEntry(SectionCache& cache, int32_t skin, int32_t minimum, int32_t* bytes);
int32_t GetSkinWord(SectionCache& cache, int32_t skin, int32_t k);
int32_t GetSkinListItem(SectionCache& cache, int32_t skin, int32_t i);
// The program set of a skin as 16-bit words (null: none), its word count.
const uint16_t* GetCustomProgramSet(SectionCache& cache, int32_t skin, int32_t* words);
// Sprite i and placement j of a sprite section; 0, or -1 when absent.
int32_t GetSpriteEntry(SectionCache& cache, int32_t id, int32_t i, int32_t j, const uint8_t** sprite,
                       const uint8_t** placement, int32_t* bytes);

// The sampler over a section picture (four planes) or a mask item (one).
struct SectionBitmap {
  uint8_t* data = nullptr;
  int32_t wordsPerGroup = 4;
  int32_t width = 0, height = 0;
  int32_t wordsPerRow = 0;
  int64_t limit = -1;  // 16-bit words that may be read
};
// A section picture of `words` 32-bit words; a mask item of `bytes` bytes.
SectionBitmap PictureSampler(uint8_t* section, int32_t words);
SectionBitmap MaskSampler(uint8_t* item, int32_t bytes);
// Colour 0-15 (one plane: 0 or 1), -1 outside the picture.
int32_t GetSectionPixel(const SectionBitmap& s, int32_t x, int32_t y);
void PutSectionPixel(const SectionBitmap& s, int32_t x, int32_t y, int32_t colour);

// The source picture seen through transform record T (twelve values): a new
// picture section of T[10] by T[11] pixels with the new id, made once.
void MakeScaledSection(SectionCache& cache, uint8_t* source, int32_t sourceWords, int32_t newId, const int32_t* t);
// Mask item i of a directory (the directory grows as needed; its rows start
// cleared) with the six header words; null when the item exists (a "Design
// Error" box, once a run).
uint8_t* CreateVirtualMask(SectionCache& cache, int32_t directory, int32_t i, const int16_t* header);
// Transform record i of a directory from the twelve values.
uint8_t* CreateVirtualAffineMask(SectionCache& cache, int32_t directory, int32_t i, const int32_t* values);
// Fills mask item D from mask item S through the six steps and origins.
void MakeAffineSection(uint8_t* source, int32_t sourceBytes, uint8_t* destination, int32_t destinationBytes,
                       const int32_t* p);
// Draws picture P (W 32-bit words) into the viewport through mask item M.
void BlitMaskedPicture(const uint8_t* mask, int32_t maskBytes, uint8_t* picture, int32_t pictureWords);
void BlitSpriteToViewport(const uint8_t* sprite, const uint8_t* placement, int32_t bytes);
// Frees every section (a graphics release step, and at exit).
void FreeAllSections(SectionCache& cache);
// As the program ends: every section, the viewport overlay and the converted
// portraits are freed.
void FreeCustomDesignsAtExit();

// Fills the custom-design slots of the viewDrawing table.
void RegisterSectionServices();
