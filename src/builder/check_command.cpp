#include "builder/check_command.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/registration.h"
#include "dungeon/old_forms.h"
#include "frame/files.h"
#include "frame/game_record_reset.h"
#include "frame/messages.h"

namespace {

constexpr const char* kDatabaseNames[kDatabaseCount] = {
    "door", "teleporter", "text", "actuator", "monster", "weapon", "clothing", "scroll",
    "potion", "chest", "misc", "store", "spare12", "spare13", "missile", "cloud"};
constexpr const char* kFacings[4] = {"north", "east", "south", "west"};

void PrintSummary(const char* path, const DungeonImage& g) {
  const ConvertedForm form = LastConvertedForm();
  std::printf("%s: dungeon version %c, %s%s, extended features %d bytes\n", path, form.version,
              g.compressed ? "compressed" : "plain", fileSettings.loadedEnciphered ? ", enciphered" : "",
              fileSettings.extendedFeaturesSize);
  if (form.version < 'B' || form.narrowActuators || form.oldTexts)
    std::printf("converted to version %c:%s%s%s%s\n", fileSettings.dungeonVersion,
                form.version == '@' ? " object references" : "", form.version < 'B' ? " 4-byte scrolls" : "",
                form.narrowActuators ? " 8-byte actuators" : "", form.oldTexts ? " texts in one block" : "");
  std::printf("levels: %d, map data %u bytes\n", g.LevelCount(), g.mapDataSize);
  for (int32_t i = 0; i < g.LevelCount(); ++i)
    std::printf("  level %d: %d x %d, depth %d, at (%d, %d)\n", i, g.LevelWidth(i), g.LevelHeight(i), g.LevelDepth(i),
                g.descriptors[static_cast<size_t>(kLevelDescriptorSize * i + 6)],
                g.descriptors[static_cast<size_t>(kLevelDescriptorSize * i + 7)]);
  std::printf("records:");
  for (int32_t db = 0; db < kDatabaseCount; ++db) std::printf(" %s %d", kDatabaseNames[db], g.RecordCount(db));
  std::printf("\nobject index: %d entries; object list: %d entries\n", ObjectIndirectIndex.objectIndexCount,
              g.HeaderWord(DH_OBJECT_LIST));
  std::printf("texts: %d (%u packed words)\n", g.HeaderWord(DH_TEXT_COUNT), g.packedTextWords);
  std::printf("start: level 0 (%d, %d) facing %s\n", g.partyStart.x, g.partyStart.y, kFacings[g.partyFacing & 3]);
}

}  // namespace

int RunCheckCommand(int argc, char** argv) {
  if (argc != 1) return 2;
  ResetGameRecord();
  RegisterDungeonSubsystem();
  std::error_code error;
  const std::string path = std::filesystem::absolute(argv[0], error).string();
  const int handle = error ? -1 : OpenFile(path.c_str(), "rb");
  if (handle < 1) {
    if (!LastOpenRefusal().empty())
      std::fprintf(stderr, "vyrdata check: %s\n", LastOpenRefusal().c_str());
    else
      std::fprintf(stderr, "vyrdata check: cannot open '%s'\n", argv[0]);
    return 1;
  }
  // Only the parse: no record file, no timers, nothing installed.
  DungeonPartForm form;
  form.newGame = true;
  const DungeonParse parsed = ParseDungeonFile(handle, form);
  CloseFile(handle);
  if (!parsed.image) {
    std::fprintf(stderr, "vyrdata check: %s: %s\n", argv[0],
                 parsed.error.empty() ? "the dungeon cannot be read" : parsed.error.c_str());
    return 1;
  }
  PrintSummary(argv[0], *parsed.image);
  return 0;
}
