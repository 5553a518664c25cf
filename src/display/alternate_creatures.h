// Alternate creature pictures: a creature type may look different on a
// level, its pictures taken from a section of the custom graphics file. The
// sections are kept in a cache of 27 types by 4 variants, with the scaled
// and mirrored copies made from them.
//
// A section (type 5, at least 192 bytes): bytes 4-5 the picture flags (as
// the creature type's), bytes 30-35 front, side and attack {bytes a row,
// rows} (the back takes the front's), byte 36 bits 0-3 the transparent
// colour, bytes 38-147 its placement table (11 slots x 5 codes x {x, y}),
// bytes 148-187 ten 32-bit little-endian picture offsets counted from byte
// 188: front 0, then side, back and attack as the flags give them.
#pragma once

#include <cstdint>

#include "display/view_pictures.h"

struct MonsterRecord;

constexpr int32_t kAlternateCreatureTypes = 27;
constexpr int32_t kAlternateVariants = 4;
// Numbered like the expanded pictures: two scaled copies (16/32, 20/32) for
// each view, then the mirrored front full size, at 16/32 and at 20/32; with
// four views that is eleven.
constexpr int32_t kAlternatePictureSlots = 11;
constexpr int32_t kAlternateSectionMinimum = 192;
constexpr int32_t kAlternatePicturesStart = 188;

struct AlternateMonsterGraphic {
  uint8_t* data = nullptr;  // the section's bytes
  int32_t size = -1;        // -1 never read; 0 looked for and missing or unusable
  uint8_t* pictures[kAlternatePictureSlots] = {};
  int32_t pictureBytes[kAlternatePictureSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t id = -1;          // the section id, -1 none
};
extern AlternateMonsterGraphic alternateMonsterGraphics[kAlternateCreatureTypes][kAlternateVariants];

void InitAlternateMonsterGraphic(AlternateMonsterGraphic& entry);
// Frees the section and its made pictures and empties the entry.
void FreeAlternateMonsterGraphic(AlternateMonsterGraphic& entry);
// Every entry (a graphics release step).
void FreeAllAlternateMonsterGraphics();

// The entry holding the group's alternate pictures on the current level, or
// null when it has none. The id is word `variant` of the keyed record
// KEY_ALTERNATE_MONSTER_GRAPHIC + level * 256 + type when that has four
// words (-2 none, another negative the default); by default variant 0 has
// none and variant v the section 3 * type + v - 1. Variants 4 and up have
// none. A section is read once: a missing one, or one whose pictures lie
// outside it or have no size, is reported once and then not looked for again
// until the entry is freed.
AlternateMonsterGraphic* LoadAlternateMonsterGraphic(const MonsterRecord* group);

// Whether a section's pictures, as its flags name them, all lie inside it
// with a width and a height.
bool ValidAlternateSection(const uint8_t* section, int32_t size);

// The section's picture `ordinal` (front 0, then side, back, attack as the
// flags give them) of bytesPerRow x rows.
view_pictures::Picture AlternatePicture(const AlternateMonsterGraphic& entry, int32_t ordinal, int32_t bytesPerRow,
                                        int32_t rows);

// The copy of `source` scaled to width x height through a colour map, kept in
// the entry's picture slot: made on first use (then mirrored in place when
// asked), taken as it is afterwards. Invalid when it cannot be made.
view_pictures::Picture AlternateScaledCopy(AlternateMonsterGraphic& entry, int32_t slot,
                                           const view_pictures::Picture& source, int32_t width, int32_t height,
                                           const uint8_t* colourMap, bool mirrored);
