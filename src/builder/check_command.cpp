/*
 * Checks a dungeon file by running it through the game's own parser and printing what came out.
 * The file is read twice: once whole into memory, to identify its kind and to feed the builder's
 * separate reader, and once through a game file handle for the parser. The game record is reset
 * and the dungeon subsystem registered before that parse. The second reader never changes the exit
 * status; it adds a diagnosis after a refusal and the file's own object list count after a
 * success.
 */
#include "builder/check_command.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/command_support.h"
#include "builder/dungeon_reference_reader.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/registration.h"
#include "dungeon/old_forms.h"
#include "frame/files.h"
#include "frame/whole_files.h"
#include "frame/game_record_reset.h"
#include "frame/messages.h"

namespace {

// Indexed by database number, so the order here must follow the numbering of the databases.
constexpr const char* kDatabaseNames[kDatabaseCount] = {
    "door", "teleporter", "text", "actuator", "monster", "weapon", "clothing", "scroll",
    "potion", "chest", "misc", "store", "spare12", "spare13", "missile", "cloud"};
constexpr const char* kFacings[4] = {"north", "east", "south", "west"};

// Besides the image, this reads fileSettings and the last converted form, which lie outside it, so
// it belongs directly after the parse it describes.
void PrintSummary(const char* path, const DungeonImage& g, int32_t objectListInFile) {
  const ConvertedForm form = LastConvertedForm();
  std::printf("%s: dungeon version %c, %s%s, extended features %d bytes\n", path, form.version,
              g.compressed ? "compressed" : "plain", fileSettings.loadedEnciphered ? ", enciphered" : "",
              fileSettings.extendedFeaturesSize);
  // '@' sorts just before 'A', so a version '@' file reports both object references and 4-byte
  // scrolls, while 'A' reports only the scrolls. The actuator and text conversions are told by
  // their own flags, whatever the version.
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
  // A new game's load adds free object list entries to the file's; describe
  // counts the file's alone.
  const int32_t entries = g.HeaderWord(DH_OBJECT_LIST);
  // With 100 entries in the file and 120 in the image, this prints 120, 100 and 20.
  std::printf("\nobject index: %d entries; object list: %d entries (%d from the file, %d free ones a new game adds)\n",
              ObjectIndirectIndex.objectIndexCount, entries, objectListInFile, entries - objectListInFile);
  std::printf("texts: %d (%u packed words)\n", g.HeaderWord(DH_TEXT_COUNT), g.packedTextWords);
  // The mask keeps the facing inside the four names.
  std::printf("start: level 0 (%d, %d) facing %s\n", g.partyStart.x, g.partyStart.y, kFacings[g.partyFacing & 3]);
}

}  // namespace

int RunCheckCommand(int argc, char** argv) {
  if (argc != 1) return 2;
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(argv[0], kMaxGameFileBytes, &bytes, &why)) {
    std::fprintf(stderr, "vyrdata check: %s\n", why.c_str());
    return 1;
  }
  // Another kind of file is named as what it is, not as a damaged dungeon.
  const builder::FileFound found = builder::IdentifyFile(bytes);
  // UNKNOWN goes on to the game's parser, because a dungeon too damaged for the builder's reader
  // can end up as that kind. An empty file stops here.
  if (found.kind != builder::FileKind::DUNGEON && found.kind != builder::FileKind::UNKNOWN) {
    std::fprintf(stderr, "vyrdata check: %s is %s, not a dungeon file\n", argv[0], found.description.c_str());
    return 1;
  }
  ResetGameRecord();
  RegisterDungeonSubsystem();
  std::error_code error;
  const std::string path = std::filesystem::absolute(argv[0], error).string();
  // A path that cannot be made absolute becomes handle -1 and shares the failure branch with a
  // refused open.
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
  // Takes the new game's path through the parser, the one that adds the free object list entries
  // the summary counts.
  form.newGame = true;
  const DungeonParse parsed = ParseDungeonFile(handle, form);
  // Closed before the result is looked at, so success and failure both release the handle.
  CloseFile(handle);
  if (!parsed.image) {
    std::fprintf(stderr, "vyrdata check: %s: %s\n", argv[0],
                 parsed.error.empty() ? "the dungeon cannot be read" : parsed.error.c_str());
    // The builder's own reader, written apart from the game's, says whether
    // the file is damaged or only refused by the game.
    builder::DungeonFileImage image;
    std::string reason;
    if (!builder::ReadReferenceDungeon(bytes, image, reason))
      std::fprintf(stderr, "vyrdata check: %s: the builder's own reader finds it damaged too: %s\n", argv[0],
                   reason.c_str());
    else
      std::fprintf(stderr, "vyrdata check: %s: the builder's own reader reads it as %s (see 'vyrdata describe')\n",
                   argv[0], builder::IdentifyFile(bytes).description.c_str());
    return 1;
  }
  builder::DungeonFileImage reference;
  // The builder's reader counts the object list from the bytes; if it refuses a file the game
  // accepted, the parser's own count stands in, the reason in why is not printed and the command
  // still succeeds.
  const int32_t inFile = builder::ReadReferenceDungeon(bytes, reference, why)
                             ? static_cast<int32_t>(reference.objectList.size())
                             : parsed.image->fileObjectListEntries;
  PrintSummary(argv[0], *parsed.image, inFile);
  return 0;
}
