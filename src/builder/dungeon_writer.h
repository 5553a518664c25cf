// The builder's writer of dungeon files. It turns a parsed source into the
// file the engine reads for a new game: optionally the extended features
// section, then (optionally compressed) the header, level descriptors, column
// index, object list, texts, the sixteen databases, the map data and the
// check word; optionally the whole file enciphered.
//
// The forms:
//  - the current form, with the extended features section: record names
//    through the object index, texts in the new form, 10-byte actuators,
//    6-byte scrolls, version 'B';
//  - the oldest form, without the section (version '@'): old object
//    references (database, record number and position in one word), texts in
//    the old form, 8-byte actuators and 4-byte scrolls;
//  - version 'A': the section and the object index, with 4-byte scrolls that
//    name their text by record number;
//  - with the section, 8-byte actuators or old texts may be asked for apart.
// The section's bytes come from a section writer hooked in with
// SetDungeonSectionWriter; without one, the current form cannot be written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/dungeon_image.h"
#include "builder/dungeon_source.h"

namespace builder {

// What the section writer is given. It appends the whole section (header,
// index arrays, game information, the level index the source gives; no
// scripts) to `out`, in plain bytes: the dungeon writer enciphers afterwards.
struct DungeonSectionInfo {
  char version = 'B';
  uint8_t flagsA = 0;   // enciphered bit included when the file is enciphered
  uint32_t flagsB = 0;
  const std::vector<uint8_t>* indexDB = nullptr;
  const std::vector<uint16_t>* indexRecord = nullptr;
  uint32_t mapDataSize = 0;
  uint32_t spellFilterLocation = 0;
  std::string information;
  std::vector<std::array<uint8_t, 3>> levelIndex;  // {level, slot, script}; none: no index
  int32_t overlay = 0;  // 0 none, else overlay id + 1
  int32_t overlayParameters[4] = {0, 0, 0, 0};
};
using DungeonSectionWriter = bool (*)(const DungeonSectionInfo& info, std::vector<uint8_t>& out, std::string& error);

// The hook: filled at start-up by the program (vyrdata, tests); null leaves
// only the old form.
void SetDungeonSectionWriter(DungeonSectionWriter writer);
DungeonSectionWriter GetDungeonSectionWriter();

enum class DungeonForm : uint8_t {
  AUTOMATIC,  // the current form when a section writer is hooked in, else the oldest form
  OLD,        // '@': no section, old object references, 4-byte scrolls, narrow actuators, old texts
  A,          // 'A': the section and its object index, 4-byte scrolls naming text record numbers
  CURRENT,    // 'B'
};

struct DungeonWriteOptions {
  DungeonForm form = DungeonForm::AUTOMATIC;
  bool compressed = false;
  bool enciphered = false;       // needs the section: the engine recognises an enciphered file by it
  bool narrowActuators = false;  // 8-byte actuators in a file with the section
  bool oldTexts = false;         // texts in one block in a file with the section
};

// Which older layouts a file keeps.
struct DungeonLayout {
  char version = 'B';  // '@' no section and old references; 'A' 4-byte scrolls
  bool wideActuators = true;
  bool newTexts = true;
  bool section() const { return version != '@'; }
  bool wideScrolls() const { return version >= 'B'; }
};
constexpr DungeonLayout kOldestLayout{'@', false, false};
constexpr DungeonLayout kCurrentLayout{'B', true, true};

// The content of the file (no bytes yet). false with a message naming the
// source file and line where the source asks for what the form cannot hold.
bool BuildDungeonImage(const DungeonSource& source, const DungeonLayout& layout, DungeonFileImage& image,
                       std::string& error);
inline bool BuildDungeonImage(const DungeonSource& source, bool currentForm, DungeonFileImage& image,
                              std::string& error) {
  return BuildDungeonImage(source, currentForm ? kCurrentLayout : kOldestLayout, image, error);
}

// The whole file.
bool WriteDungeonFile(const DungeonSource& source, const DungeonWriteOptions& options, std::vector<uint8_t>& bytes,
                      std::string& error);
bool WriteDungeonFile(const DungeonSource& source, const DungeonWriteOptions& options, const std::string& path,
                      std::string& error);

// The parts of the file before any packing or cipher: the image, the
// section's bytes (empty without the section) and the dungeon data with its
// check word. The saved-game writer puts its own pieces between the two.
bool BuildDungeonParts(const DungeonSource& source, const DungeonWriteOptions& options, DungeonFileImage& img,
                       std::vector<uint8_t>& section, std::vector<uint8_t>& data, std::string& error);

// The dungeon data of an image: header to map data, then the check word.
std::vector<uint8_t> SerializeDungeonData(const DungeonFileImage& image);

// The packed form of the compressed file: the 20-byte table and the code
// stream (without the preamble). The input holds at most 65535 bytes.
std::vector<uint8_t> CompressDungeonData(const std::vector<uint8_t>& data);

// Enciphers (or deciphers) bytes that start at file position 0 with the file
// layer's keystream and its key setting.
void EncipherDungeonBytes(std::vector<uint8_t>& bytes);

}  // namespace builder
