/*
 * Runs the release functions of a table, one slot for each step, to drop the state of a game.
 * Registration only fills slots, so the order of those calls does not matter; FreeGameMemory walks
 * the slots by number, closes the files and runs the memory pool's slot last. The dungeon's own
 * steps free their blocks here or hand the work to the module that owns them.
 */
#include "dungeon/game_memory.h"
#include "dungeon/script_data.h"

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/keyed_store.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "frame/window.h"
#include "dungeon/dungeon_state_internal.h"

using namespace dungeon_internal;  // this module's variables (defined in dungeon_state.cpp)

namespace {

void Run(GameMemoryRelease step) {
  if (releases[step]) releases[step]();
}

void ReleaseTexts() {
  FreeMemory(d.textOffsets);
  d.textOffsets = nullptr;
  FreeMemory(d.packedTexts);
  d.packedTexts = nullptr;
  d.packedTextWordCount = 0;
}

void ReleaseGameInformation() {
  // clear alone may keep the text's capacity; shrink_to_fit asks for it to be given back.
  gameInformationText.clear();
  gameInformationText.shrink_to_fit();
  fileSettings.gameInformationLength = 0;
}

// With the pointer null, ObjectListSize in levels.cpp gives 0 and no object can be put on a cell.
void ReleaseObjectList() {
  FreeMemory(d.objectList);
  d.objectList = nullptr;
}

// The keyed store's step has a lower number, so its pointer into DB_STORE is dropped before the
// block is freed.
void ReleaseDatabases() {
  for (int32_t db = 0; db < kDatabaseCount; ++db) FreeDatabase(DatabaseTable, db);
}

}  // namespace

void SetGameMemoryRelease(GameMemoryRelease step, GameMemoryReleaseFunction release) {
  if (step >= 0 && step < kGameMemoryReleaseCount) releases[step] = release;
}

GameMemoryReleaseFunction GetGameMemoryRelease(GameMemoryRelease step) {
  return step >= 0 && step < kGameMemoryReleaseCount ? releases[step] : nullptr;
}

void ClearGameMemoryReleases() {
  for (GameMemoryReleaseFunction& r : releases) r = nullptr;
}

void FreeGameMemory(int32_t) {
  for (int32_t step = 0; step < RELEASE_MEMORY_POOL; ++step) Run(static_cast<GameMemoryRelease>(step));
  // The timer trace starts a new trace file with every game.
  const bool newTrace = timerTrace;
  // The switch was read once, so the close and the reopening go together.
  if (newTrace) CloseTraceFile();
  CloseAllFiles();
  Run(RELEASE_MEMORY_POOL);
  if (newTrace) OpenTraceFile();
}

void RegisterDungeonMemoryReleases() {
  SetGameMemoryRelease(RELEASE_TEXTS, ReleaseTexts);
  SetGameMemoryRelease(RELEASE_GAME_INFORMATION, ReleaseGameInformation);
  SetGameMemoryRelease(RELEASE_OBJECT_LIST, ReleaseObjectList);
  SetGameMemoryRelease(RELEASE_OBJECT_INDEX, FreeObjectIndex);
  SetGameMemoryRelease(RELEASE_KEYED_STORE, ClearKeyedRecordStore);
  SetGameMemoryRelease(RELEASE_DATABASES, ReleaseDatabases);
  SetGameMemoryRelease(RELEASE_DUNGEON_LEVELS, ReleaseLoadedDungeon);
  SetGameMemoryRelease(RELEASE_DSA_TABLE, [] { ClearDSATable(DSATable); });
  SetGameMemoryRelease(RELEASE_DSA_GLOBAL_VARIABLES, FreeDSAGlobalVariables);
  SetGameMemoryRelease(RELEASE_ACTIVE_GROUPS, FreeActiveGroups);
}
