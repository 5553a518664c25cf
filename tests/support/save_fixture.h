// Saved-game test support: a populated game on a builder-made dungeon,
// scripted dialogs and a snapshot of everything a save must carry. The
// dungeon part of the files is the game's own.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/rn.h"
#include "support/level_builder.h"

namespace vyrtest {

// The doubles of the services saving and loading call that are not built
// (object weight 7, no monster timers, monster type sizes from
// monsterTypeSizes, the panels put to rest); the dungeon part, the file
// signature and the timer queue are the game's own.
void InstallSaveDoubles();
extern int32_t monsterTypeSizes[32];

// ---- the dialogs --------------------------------------------------------------------------
struct DialogShown {
  std::string title, text;
  std::vector<std::string> choices;
};
extern std::vector<DialogShown> dialogsShown;
extern std::deque<int16_t> dialogChoices;  // answers to GetDialogChoice, in order
extern int32_t endOfGameShown;
// What the end-of-game screen found: d.restartAvailable and the leader's load.
extern int32_t endOfGameRestartAvailable, endOfGameLeaderLoad;
// Called with every dialog as it is shown (tests look at the game then).
extern void (*onDialogShown)(const DialogShown& shown);
// Registers the end-of-game screen and the save and load routines; the
// dialogs are the game's own, from UseRealDialogs (support/dialog_driver.h).
void RegisterSaveRoutines();
// Starts the routine and drains the event stack until it has returned. When
// no event waits, idleStep runs (a blank, a tap) if it is set; else the run ends.
void RunRoutine(int32_t id);
void DrainRoutines();  // the same for routines already on the stack
extern void (*idleStep)();
bool DialogWasShown(const std::string& text);

// ---- a game --------------------------------------------------------------------------------
// Two levels (the party's 6 by 5 with a chest, items, a text, a type-127
// actuator and a monster group), built as a new game's dungeon: no group active.
std::unique_ptr<DungeonBuilder> BuildSmallDungeon();
// Writes "name" as a dungeon file of the current dungeon (its extended
// features, then the dungeon part, with one text). A new game read from it
// replaces the dungeon in memory: release the builder's first.
bool WriteDungeonFile(const std::string& name);
// Champions, timers of several kinds, an object in hand, objects in hands
// and chests, store records, script variables and colour maps.
void PopulateGame();

// Everything a resumed game must get back.
struct GameSnapshot {
  std::vector<uint8_t> champions, timers, heap, groups, index, cells;
  std::vector<std::vector<uint8_t>> databases;
  std::vector<int32_t> globals;
  std::vector<uint8_t> colours;
  uint16_t timerCount = 0, timerFreeHint = 0, timerCapacity = 0, timerSequence = 0;
  int32_t groupCount = 0, groupCapacity = 0;
  uint32_t gameTime = 0, random = 0, gameId = 0;
  int32_t partyX = 0, partyY = 0, partyFacing = 0, partyLevel = 0, leader = 0, characters = 0;
  RN objectInHand = RNnul;
};
GameSnapshot TakeSnapshot();
// "" when equal, else the first part that differs.
std::string CompareSnapshots(const GameSnapshot& a, const GameSnapshot& b);
// Forgets the game's state (as a restart would), so that a load must bring it all back.
void ForgetGame();
// What else a restart forgets (the dialog driver: the time of the last command).
extern void (*onForgetGame)();

// Raw file access for the sweeps.
std::string ReadWholeFile(const std::string& name);
void WriteWholeFile(const std::string& name, const std::string& bytes);
// Opens name as d.gameFile and reads it as a saved game; the file closed again.
int32_t ReadSavedGameFile(const std::string& name, const char** problem = nullptr);

}  // namespace vyrtest
