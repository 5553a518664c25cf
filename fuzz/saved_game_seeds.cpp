// Writes saved games of a small dungeon as seeds of the saved-game fuzz
// target: saved_game_seeds DIRECTORY. The saves are made by the game's own
// save code, over the stand-in dungeon part of the tests.
#include <cstdio>
#include <memory>
#include <string>

#include "common/game_record.h"
#include "dungeon/active_groups.h"
#include "saves/game_files.h"
#include "support/save_fixture.h"
#include "saves/saved_game.h"
#include "frame/files.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"

namespace {

bool SaveAs(const std::string& directory, const char* name) {
  SetChosenSlot(0);
  uint32_t first, second;
  if (!WriteGameToSlot(true, &first, &second)) return false;
  return RenameFile(SlotFileName(0), (directory + name).c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: saved_game_seeds DIRECTORY\n");
    return 2;
  }
  vyrtest::ResetHeadlessFrame();
  const std::string directory = std::string(argv[1]) + "/";
  SetDefaultDirectory(argv[1]);
  vyrtest::InstallSaveDoubles();
  GrowTimerQueue(&timerQueue, 100);
  auto builder = vyrtest::BuildSmallDungeon();
  d.newGame = 0;
  bool ok = AllocateActiveGroups() && SaveAs(directory, "empty.sav");
  ActivateLevelMonsterGroups();
  vyrtest::PopulateGame();
  ok = ok && SaveAs(directory, "populated.sav");
  d.characterCount = 4;
  d.leader = 3;
  ok = ok && SaveAs(directory, "four.sav");
  if (!ok) {
    std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
