// Saved games from a hostile file: the load either refuses the file as
// damaged with a reason, or leaves a game whose tables the game can walk.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "support/save_fixture.h"
#include "saves/saved_game.h"
#include "dungeon/dungeon_file.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"
#include "fuzz_input.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    vyrtest::ResetHeadlessFrame();
    fuzzinput::ScratchFolder();
    return true;
  }();
  (void)started;
  vyrtest::InstallSaveDoubles();
  GrowTimerQueue(&timerQueue, 20);
  auto builder = vyrtest::BuildSmallDungeon();
  fuzzinput::WriteInput("FUZZ.DAT", data, size);
  const char* problem = nullptr;
  // The dungeon part read from the file replaces the builder's object list.
  uint8_t* builderList = d.objectList;
  const int32_t r = vyrtest::ReadSavedGameFile("FUZZ.DAT", &problem);
  if (d.objectList != builderList) FreeMemory(builderList);
  if (r == SAVED_GAME_DAMAGED && !problem) __builtin_trap();  // a refusal says why
  if (r == SAVED_GAME_READ) {
    // What the game does first with a loaded game: the party's level entered.
    DeactivateAllMonsterGroups();
    ActivateLevelMonsterGroups();
    TimerRecord out;
    uint16_t index;
    d.gameTime += 1000;
    while (IsTimerDue(&timerQueue) && TakeNextTimer(&timerQueue, &out, &index)) {
    }
  }
  FreeTimerQueue(&timerQueue);
  FreeDSAGlobalVariables();
  ClearKeyedRecordStore();
  ReleaseLoadedDungeon();
  builder.reset();
  ResetExtendedFeatures();
  ClearFatalError();
  // The boxes the headless backend logged, and the message lines.
  vyrtest::Headless().boxes.clear();
  FreePrintlineList(&printlineList);
  return 0;
}
