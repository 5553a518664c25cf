/*
 * Copies a dungeon's section settings into the section writer's input and appends the finished
 * bytes to `out`, after whatever it holds already. The two object index tables are the one
 * precondition; the level index flag is made to agree with the list, so a flag without entries is
 * cleared.
 */
#include "builder/dungeon_section.h"

#include "builder/dungeon_format.h"
#include "builder/extended_features_writer.h"

namespace builder {

bool WriteDungeonSection(const DungeonSectionInfo& info, std::vector<uint8_t>& out, std::string& error) {
  // Both tables must be present and equally long; otherwise nothing is appended.
  if (!info.indexDB || !info.indexRecord || info.indexDB->size() != info.indexRecord->size()) {
    error = "the object index is missing";
    return false;
  }
  ExtendedFeaturesInput input;
  input.version = info.version;
  // The level index follows only when the source gives one.
  input.flagsA = static_cast<uint8_t>(info.levelIndex.empty() ? info.flagsA & ~kFlagALevelIndex
                                                                : info.flagsA | kFlagALevelIndex);
  for (const auto& e : info.levelIndex) input.levelIndex.push_back({e[0], e[1], e[2]});
  input.flagsB = info.flagsB;
  input.indexDatabase = *info.indexDB;
  input.indexRecord = *info.indexRecord;
  input.gameInformation = info.information;
  input.mapDataSize = info.mapDataSize;
  input.spellFilterLocation = static_cast<int32_t>(info.spellFilterLocation);
  input.overlay = info.overlay;
  for (int i = 0; i < 4; ++i) input.overlayParameters[i] = info.overlayParameters[i];
  const std::vector<uint8_t> section = WriteExtendedFeaturesSection(input);
  out.insert(out.end(), section.begin(), section.end());
  return true;
}

}  // namespace builder
