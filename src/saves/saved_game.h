// Saved games: the file a save slot holds, SaveGame (routine 69) that writes
// it and LoadGame (routine 62) that starts a new game from the dungeon file
// or resumes one from a slot, its backup, or "DUNGEON.JOV".
//
// File layout: the extended features section; the 512-byte SaveHeader, whose
// second half is scrambled and checked by its first half; five scrambled
// blocks, each with its check in the header (the global values, 128 bytes;
// the active monster groups, 16 x capacity; the champions and party, 3328;
// the timer records, 12 x capacity; the timer heap, 2 x capacity); then the
// dungeon part, which the dungeon file's writer and reader handle. Every word
// of the header and the blocks is big-endian except bytes 306 and 322 of the
// header.
//
// Everything read from a file is checked before the game uses it: the header
// and block checks, every count and capacity against its table, the party's
// place, the object in hand, the active groups and the timers against the
// dungeon's levels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/rn.h"

struct RoutineFrame;
struct EngineEvent;

constexpr int32_t kSaveHeaderSize = 512;
constexpr int32_t kGlobalValuesSize = 128;
constexpr int32_t kSaveBlockCount = 5;

// Header offsets.
enum SaveHeaderOffset : int32_t {
  SH_KEY = 58,              // 16-bit BE: the key of the second half
  SH_CHECK = 254,           // 16-bit BE: the sum of the second half's words
  SH_SAVE_KIND = 300,       // byte
  SH_SAVE_LAYOUT = 301,     // byte
  SH_SAVE_AND_PLAY = 306,   // 16-bit LE: 1 SAVE AND PLAY, 0 SAVE AND QUIT
  SH_GAME_ID = 308,         // 32-bit BE
  SH_BLOCK_KEYS = 312,      // five 16-bit BE
  SH_COMMAND_COUNT = 322,   // 32-bit LE: recordedCommandCount
  SH_BLOCK_CHECKS = 344,    // five 16-bit BE
  SH_SAVE_VARIANT = 376,    // 16-bit BE
  SH_DUNGEON_IDENTITY = 378,  // 16-bit BE
  SH_SAVED_BLOCK = 380,     // 132 bytes
};

// ---- state that saving and loading keep -----------------------------------------------
struct SavedGameState {
  // A dungeon script forbids saving (kept in the store as KEY_SAVES_DISABLED).
  bool savesDisabled = false;
  // The dungeon has more than two levels: the window shows every menu item.
  bool advancedMenuItems = false;
  // The red, green and blue colour maps of the display (kept in the store).
  uint8_t colourMaps[3][512] = {};
  // The graphics check that the saved game's store may switch off.
  uint32_t graphicsCheckSuppression = 0;
  uint32_t expectedThirdGraphicsCheck = 0;
};
extern SavedGameState savedGameState;

// ---- the format -------------------------------------------------------------------------
// Scrambles or unscrambles n big-endian words in place (the same call does
// both) and returns the block check, which equals ChecksumWords of the plain
// block under the same key.
uint16_t ScrambleWords(void* words, uint16_t key, int32_t n);
// The header check as a reader computes it: true when the first half's fold
// equals the sum of the (plain) second half's words.
bool SaveHeaderCheckHolds(const uint8_t header[kSaveHeaderSize]);

// The global values as a save holds them.
struct SavedGlobals {
  uint32_t gameTime;
  uint32_t randomNumber;
  uint16_t objectInHand;
  int16_t characterCount;
  int16_t partyX, partyY, partyFacing, partyLevel;
  int16_t leader, spellCaster;
  uint16_t timerCount, timerFreeHint, timerCapacity;
  int16_t activeMonsterCount;
  int32_t lastMonsterAttackTime;
  int32_t partyMoveTime;
  int16_t moveDelay, throwTicks, throwFacing;
  int16_t activeMonsterCapacity;
  uint16_t timerNextSequence;
};
SavedGlobals CurrentGlobals();
void PutGlobals(const SavedGlobals& g, uint8_t block[kGlobalValuesSize]);
SavedGlobals GetGlobals(const uint8_t block[kGlobalValuesSize]);

// ---- SaveGame ------------------------------------------------------------------------------
// Routine 69. The dialogs are the game's own (routines 5 and 61); the slot
// comes from SelectGameFile. A good save leaves the new game in the slot and
// the slot's previous file as its backup; a failed one says "UNABLE TO SAVE
// GAME!" and leaves the slot and its backup as they were.
void SaveGame(const RoutineFrame& frame, const EngineEvent& event);

// Writes the whole save file of the current game to the slot named by
// d.saveFileName (its temporary file first, then the rotation). saveAndPlay
// goes to byte 306. true when the slot holds the new game; false when
// anything failed, the slot and its backup then as they were. The
// signature of the new file is in *first and *second. The leader's load
// leaves out the weight of the object in hand while the file is written;
// afterwards it is as it was, except after a good save with handWeight given:
// the weight then stays off and *handWeight says how much (the caller gives
// it back with GiveHandWeightBack).
bool WriteGameToSlot(bool saveAndPlay, uint32_t* first, uint32_t* second, int32_t* handWeight = nullptr);
// Adds the weight a save took off back to the leader's load.
void GiveHandWeightBack(int32_t weight);

// The steps of SaveGame (its state word).
enum class SaveStep : int16_t {
  kStart = 0,
  kAskWhatToDo = 1,        // the READY TO SAVE GAME dialog is up: wait for the choice
  kEndScreenDone = 2,      // back from the end-of-game screen after SAVE AND QUIT
  kActOnChoice = 3,
  kFailureChoice = 4,      // the failure dialog's choice is in
  kSlotChosen = 5,
  kDisabledChoice = 6,     // the disabled-saves dialog's choice is in
  kWrite = 7,              // the SAVING GAME dialog is up: write the file
  kFailureDialog = 8,
  kDisabledDialog = 9,
};

// ---- LoadGame ------------------------------------------------------------------------------
// Routine 62: result 1 when a game is ready, -1 when the player gave up (or a
// reloaded game is damaged).
void LoadGame(const RoutineFrame& frame, const EngineEvent& event);

enum SavedGameResult : int32_t {
  SAVED_GAME_READ = 0,
  SAVED_GAME_DAMAGED,        // a check failed, a block is short, or a value is out of range
  SAVED_GAME_NOT_SAME_GAME,  // a reload of another game
  SAVED_GAME_FATAL,          // a failure that ended the program (already reported)
};
// Reads the saved game of the open file d.gameFile from its start into the
// game: every block checked and validated, the dungeon part read, the
// common part taken from the store and the repairs done. *problem names
// what was wrong (for the trace and tests).
SavedGameResult ReadSavedGame(const char** problem);

// The common part of every load, after the dungeon part: the scripts'
// variables and flags, colour maps, saves-disabled marker, timer-merge
// switch and graphics checks from the store; the repairs; the menu items.
void TakeCommonPartFromStore();

// ---- repairs of old data -------------------------------------------------------------------
void RepairRoomTypes();
void RepairAllMonsterGroups();
void RepairMonsterGroup(RN group, int32_t level);
void RepairActuators();
