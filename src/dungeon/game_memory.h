// The release of everything one game owns, before the start menu or a new
// game builds its own. Each subsystem puts the release of its own game state
// into its step at start-up (from its Register...Subsystem); a step nobody
// filled is skipped. The steps run in the order of the table.
#pragma once

#include <cstdint>

enum GameMemoryRelease : int32_t {
  RELEASE_GRAPHICS = 0,          // graphics files, caches, overlay, custom sections
  RELEASE_DSA_TABLE,             // every DSA
  RELEASE_ACTIVE_GROUPS,         // the table of active monster groups
  RELEASE_TEXTS,                 // packed texts and the text offset table
  RELEASE_GAME_INFORMATION,      // the game information text
  RELEASE_OBJECT_LIST,           // the object list of the cells
  RELEASE_OBJECT_INDEX,          // both object index arrays
  RELEASE_SOUND,                 // the playing sound
  RELEASE_KEYED_STORE,           // the keyed record store's block pointer
  RELEASE_DATABASES,             // the sixteen record databases
  RELEASE_CUSTOM_DESCRIPTIONS,   // the dungeon scripts' custom descriptions
  RELEASE_TIMER_QUEUE,           // the timer queue's arrays
  RELEASE_DSA_GLOBAL_VARIABLES,  // the scripts' global variables
  RELEASE_DUNGEON_LEVELS,        // the dungeon reader's header, levels, column tables and map
  // Then the trace file is closed (when the timer trace is on), every file
  // the game owns is closed, and:
  RELEASE_MEMORY_POOL,           // the game memory pool
  // and a new trace file is opened when the timer trace is on.
  kGameMemoryReleaseCount
};

using GameMemoryReleaseFunction = void (*)();

void SetGameMemoryRelease(GameMemoryRelease step, GameMemoryReleaseFunction release);
GameMemoryReleaseFunction GetGameMemoryRelease(GameMemoryRelease step);
void ClearGameMemoryReleases();  // every step empty (tests)

// Releases the game's memory. Record, play and trace files keep their
// handles (they belong to the program, not the game). The argument is
// unused and kept 0.
void FreeGameMemory(int32_t unused = 0);

// The dungeon's own steps: texts, game information, object list, object
// index, keyed store, databases and the level structures.
void RegisterDungeonMemoryReleases();
