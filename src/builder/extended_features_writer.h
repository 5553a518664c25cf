// The data builder's writer of extended features sections, and its own
// reader of them, kept apart from the game's code so that the two can be
// checked against each other byte for byte. Sections are written plain; a
// caller that wants an enciphered file sets flags byte A bit 2 and
// enciphers the bytes with the file layer's keystream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace builder {

struct LevelIndexEntry {
  uint8_t level;  // 0-63
  uint8_t slot;   // 0-31
  uint8_t dsa;    // 0-255
};

struct ExtendedFeaturesInput {
  char version = 'B';
  uint8_t flagsA = 0xa9;   // written as given; bit 0 decides whether the level index follows
  uint32_t flagsB = 0x20;
  std::vector<uint8_t> indexDatabase;   // one byte an entry
  std::vector<uint16_t> indexRecord;    // as many as indexDatabase
  std::string gameInformation;          // its length goes into the header; empty: none
  uint32_t mapDataSize = 0;
  uint32_t graphicsSignature[2] = {0, 0};
  uint32_t vyrGraphicsSignature[2] = {0, 0};
  int32_t spellFilterLocation = 0;
  int32_t overlay = 0;                  // 0 none, else overlay id + 1
  int32_t overlayParameters[4] = {0, 0, 0, 0};
  uint8_t hintFileKey[8] = {};
  std::vector<LevelIndexEntry> levelIndex;  // in increasing level, then slot
  // Scripts are not written: the DSA count is always 0.
};

std::vector<uint8_t> WriteExtendedFeaturesSection(const ExtendedFeaturesInput& input);

// The builder's checksum of the section: h = h * 0xBB40E62D + byte + 11, from 0.
uint32_t SectionChecksum(const uint8_t* bytes, size_t n);
// Recomputes the header check (offset 32) of a section in place, e.g. after
// a test changed a field on purpose.
void RefreshHeaderCheck(std::vector<uint8_t>& section);

enum class SectionStatus {
  kAbsent,   // no name at the start
  kPresent,  // read in full, every check good
  kDamaged,  // the name is there, but a check fails or the section is short or malformed
};

struct SectionReadResult {
  SectionStatus status = SectionStatus::kAbsent;
  size_t size = 0;       // bytes of the section when present
  uint16_t dsaCount = 0;
  ExtendedFeaturesInput fields;
  std::string problem;   // what was wrong, for test messages
};

// Reads a plain section from the start of the bytes.
SectionReadResult ReadExtendedFeaturesSection(const uint8_t* data, size_t size);

}  // namespace builder
