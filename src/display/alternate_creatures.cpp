/*
 * Finds, loads and caches the pictures that replace a creature's usual ones.
 * LoadAlternateMonsterGraphic turns a group into a section id, reads and checks that section and
 * leaves it in the entry for its type and variant. AlternatePicture then points into the entry's
 * bytes, while AlternateScaledCopy adds scaled copies that the entry owns. Freeing an entry
 * therefore ends the life of every picture obtained from it.
 */
#include "display/alternate_creatures.h"

#include <cstring>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/draw.h"
#include "display/planar.h"
#include "display/viewport.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/helpers.h"

using namespace view_pictures;

namespace {

constexpr int32_t kAlternateSectionType = 5;

// The copy lets p be unaligned; the bytes are taken in the host's order, which matches the
// section's on a little-endian machine.
int32_t Little32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

// The views a section's flags give: front, then side, back and attack.
int32_t ViewCount(uint16_t flags) {
  return 1 + ((flags & 0x08) != 0) + ((flags & 0x10) != 0) + ((flags & 0x20) != 0);
}

}  // namespace

// Releases nothing: an entry that still owns memory must go through FreeAlternateMonsterGraphic.
void InitAlternateMonsterGraphic(AlternateMonsterGraphic& entry) { entry = AlternateMonsterGraphic(); }

// The reset at the end puts size back to -1, which is what lets the next load read the section
// again.
void FreeAlternateMonsterGraphic(AlternateMonsterGraphic& entry) {
  FreeMemory(entry.data);
  for (uint8_t* p : entry.pictures) FreeMemory(p);
  InitAlternateMonsterGraphic(entry);
}

void FreeAllAlternateMonsterGraphics() {
  for (auto& type : alternateMonsterGraphics)
    for (AlternateMonsterGraphic& entry : type) FreeAlternateMonsterGraphic(entry);
}

bool ValidAlternateSection(const uint8_t* s, int32_t size) {
  if (!s || size < kAlternateSectionMinimum) return false;
  const uint16_t flags = static_cast<uint16_t>(s[4] | s[5] << 8);
  const bool side = flags & 0x08, back = flags & 0x10, attack = flags & 0x20;
  // {bytes a row, rows} of each picture in order.
  const uint8_t* sizes[4] = {s + 30, nullptr, nullptr, nullptr};
  int32_t n = 1;
  if (side) sizes[n++] = s + 32;
  if (back) sizes[n++] = s + 30;
  if (attack) sizes[n++] = s + 34;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t bpr = sizes[k][0], rows = sizes[k][1];
    if (bpr == 0 || rows == 0) return false;
    const int64_t offset = Little32(s + 148 + 4 * k);
    // The sum is done in 64 bits because an offset near the 32-bit limit plus 188 would overflow
    // and could slip under `size`.
    const int64_t bytes = static_cast<int64_t>(RowBytes(2 * bpr)) * rows;
    if (offset < 0 || kAlternatePicturesStart + offset + bytes > size) return false;
  }
  return true;
}

AlternateMonsterGraphic* LoadAlternateMonsterGraphic(const MonsterRecord* group) {
  if (!group) return nullptr;
  // The group's KillCounter value serves as its variant number.
  const int32_t type = group->MonsterType(), variant = group->KillCounter();
  if (type >= kAlternateCreatureTypes || variant >= kAlternateVariants) return nullptr;
  int32_t id = -1;
  int32_t* words = nullptr;
  // Each level has a block of 256 keys, so types below 27 cannot run into the next level: level 2,
  // type 5 is 517 past the base.
  const uint32_t key = KEY_ALTERNATE_MONSTER_GRAPHIC + static_cast<uint32_t>(d.currentLevel) * 256 + type;
  if (d.currentLevel >= 0 && FindKeyedRecord(key, &words) == 4 && words) id = words[variant];
  if (id == -2) return nullptr;
  if (id < 0) {
    if (variant == 0) return nullptr;
    // Variants 1 to 3 of a type take three ids in a row, so types do not overlap: type 5, variant
    // 2 gives 16.
    id = 3 * type + variant - 1;
  }
  AlternateMonsterGraphic& entry = alternateMonsterGraphics[type][variant];
  // Another level may give this type and variant a different section; the old one goes together
  // with the copies scaled from it.
  if (entry.id >= 0 && entry.id != id) FreeAlternateMonsterGraphic(entry);
  if (entry.data) return &entry;
  if (entry.size == 0) return nullptr;
  int32_t size = 0;
  uint8_t* section = ReadCustomGraphic(kAlternateSectionType, id, kAlternateSectionMinimum, &size, 1);
  // Set before the result is looked at, so that a failed read is remembered for this id; a
  // different id still gets its own try.
  entry.id = id;
  entry.size = 0;
  if (!section) return nullptr;
  if (!ValidAlternateSection(section, size)) {
    FreeMemory(section);
    ReportDamagedCustomSection(kAlternateSectionType, id);
    return nullptr;
  }
  entry.data = section;
  entry.size = size;
  return &entry;
}

Picture AlternatePicture(const AlternateMonsterGraphic& entry, int32_t ordinal, int32_t bytesPerRow, int32_t rows) {
  Picture p;
  if (!entry.data || ordinal < 0 || ordinal >= ViewCount(static_cast<uint16_t>(entry.data[4] | entry.data[5] << 8)))
    return p;
  const int32_t offset = Little32(entry.data + 148 + 4 * ordinal);
  if (offset < 0 || offset > entry.size - kAlternatePicturesStart) return p;
  p.bytes = entry.data + kAlternatePicturesStart + offset;
  // This is all that remains of the section from the picture's start, not the picture's own
  // length: 1000 bytes with offset 100 leave 712.
  p.size = entry.size - kAlternatePicturesStart - offset;
  p.width = 2 * bytesPerRow;
  p.height = rows;
  p.stride = RowBytes(p.width);
  if (!p.Valid()) p = Picture{};
  return p;
}

Picture AlternateScaledCopy(AlternateMonsterGraphic& entry, int32_t slot, const Picture& source, int32_t width,
                            int32_t height, const uint8_t* colourMap, bool mirrored) {
  Picture out;
  if (slot < 0 || slot >= kAlternatePictureSlots || !source.Valid() || width <= 0 || height <= 0 ||
      width > source.width || height > source.height || !ValidColourMap(colourMap))
    return out;
  out.width = width;
  out.height = height;
  out.stride = RowBytes(width);
  const int32_t need = out.stride * height;
  // A kept copy is returned without comparing source, colour map or mirroring, so a slot must
  // stand for one combination of them.
  if (uint8_t* kept = entry.pictures[slot]) {
    // A copy made for a smaller picture is not used.
    if (entry.pictureBytes[slot] < need) return Picture{};
    out.bytes = kept;
    out.size = entry.pictureBytes[slot];
    return out;
  }
  auto* made = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(need)));
  if (!made) return Picture{};
  if (!ScaleBitmap(source.bytes, made, static_cast<int16_t>(source.width), static_cast<int16_t>(source.height),
                   static_cast<int16_t>(width), static_cast<int16_t>(height), colourMap)) {
    // The slot is still null here, so a later call tries again.
    FreeMemory(made);
    return Picture{};
  }
  if (mirrored) MirrorBitmap(made, out.stride, height);
  entry.pictures[slot] = made;
  entry.pictureBytes[slot] = need;
  out.bytes = made;
  out.size = need;
  return out;
}
