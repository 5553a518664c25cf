/*
 * Appends a minimal section to `out`: header, database index, record index as little-endian words,
 * then the game information. What `out` already holds is kept, and nothing is added when the index
 * arrays are refused.
 */
#include "builder/section_double.h"

#include <cstring>

namespace buildertest {
namespace {
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

bool WriteTestSection(const builder::DungeonSectionInfo& info, std::vector<uint8_t>& out, std::string& error) {
  using namespace builder;
  // Both arrays are described by one count, so they must exist and have equal lengths.
  if (!info.indexDB || !info.indexRecord || info.indexDB->size() != info.indexRecord->size()) {
    error = "index arrays missing";
    return false;
  }
  const uint32_t count = static_cast<uint32_t>(info.indexDB->size());
  std::vector<uint8_t> records;
  for (uint16_t r : *info.indexRecord) {
    records.push_back(static_cast<uint8_t>(r));
    records.push_back(static_cast<uint8_t>(r >> 8));
  }
  uint8_t h[kSectionHeaderBytes] = {};
  std::memcpy(h, kSectionName, 20);
  PutLE32(h + kSectionIndexCount, count);
  PutLE32(h + kSectionDbCheck, SectionChecksum(info.indexDB->data(), count));
  PutLE32(h + kSectionRecordCheck, SectionChecksum(records.data(), 2 * count));
  h[kSectionVersion] = static_cast<uint8_t>(info.version);
  // The level index flag is cleared because no such index is written.
  h[kSectionFlagsA] = static_cast<uint8_t>(info.flagsA & ~kFlagALevelIndex);
  PutLE32(h + kSectionInformationLength, static_cast<uint32_t>(info.information.size()));
  PutLE32(h + kSectionMapSize, info.mapDataSize);
  PutLE32(h + kSectionSpellFilter, info.spellFilterLocation);
  PutLE32(h + kSectionFlagsB, info.flagsB);
  // This check covers the whole header, so it must come after all the other fields; its sum is
  // taken before the result is stored.
  PutLE32(h + kSectionHeaderCheck, SectionChecksum(h, kSectionHeaderBytes));
  out.insert(out.end(), h, h + kSectionHeaderBytes);
  out.insert(out.end(), info.indexDB->begin(), info.indexDB->end());
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), info.information.begin(), info.information.end());
  return true;
}

}  // namespace buildertest
