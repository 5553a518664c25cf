// The builder's reference reader of dungeon files: written apart from the
// engine's loader and from the builder's writer, it takes a file (or the
// dungeon part of a saved game) apart into a DungeonFileImage and checks
// what it can on the way: sizes, the check word, the level geometry against
// the map data, the column index against the cells, the section's checks.
// The tests use it on what the builder writes and on what the engine writes
// back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/dungeon_image.h"

namespace builder {

// A whole dungeon file, plain or enciphered, with or without the section,
// compressed or not.
bool ReadReferenceDungeon(const std::vector<uint8_t>& file, DungeonFileImage& image, std::string& error);

// The dungeon part alone, from `at` (the end of the part is returned in
// `at`). The form comes from the section: new texts, wide actuators, and the
// version ('B' and later: 6-byte scrolls). The map data size is
// image.section.mapDataSize when the caller has set it (from the section
// that precedes the part), else header word 1.
struct DungeonPartForm {
  bool newTexts = true;
  bool wideActuators = true;
  bool wideScrolls = true;
};
bool ReadReferenceDungeonPart(const uint8_t* data, size_t size, size_t& at, const DungeonPartForm& form,
                              DungeonFileImage& image, std::string& error);

// The extended features section at the start of a (deciphered) file; false
// when there is none (no error) or when it is damaged (error set).
bool ReadReferenceSection(const std::vector<uint8_t>& file, DungeonSectionImage& section, std::string& error);

// Unpacks the code stream of a compressed dungeon into n bytes; false when the
// stream ends first.
bool UnpackDungeonData(const uint8_t* packed, size_t packedSize, uint32_t n, std::vector<uint8_t>& out);

// The text a text record's field names (new form: the text index; old form:
// the word offset), in the source's spelling ("\n" for a separator, {S n} and
// {L n} for escapes). false when it runs off the texts without an end code.
bool DecodeReferenceText(const DungeonFileImage& image, uint32_t field, std::string& text);

// The offset in the map data of each level's first column, from the 16-bit
// descriptor words (wrapping past 65536).
std::vector<uint32_t> LevelMapOffsets(const DungeonFileImage& image);
uint8_t CellAt(const DungeonFileImage& image, int level, int x, int y);

// A short summary: form, levels and their sizes, record counts, texts, start.
std::string DescribeReferenceDungeon(const DungeonFileImage& image);

}  // namespace builder
