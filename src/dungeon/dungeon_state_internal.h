// The dungeon's variables that only the dungeon's own modules name. Each
// module sees its own through `using namespace dungeon_internal;`; all of them
// are defined in dungeon_state.cpp, beside the dungeon's one reset
// (ResetDungeonState, dungeon/registration.h).
#pragma once

#include <cstdint>
#include <string>

#include "dungeon/game_memory.h"

namespace dungeon_internal {

// dungeon_file.cpp: what the reader allocated, so that only its own blocks
// are freed (by the game memory's release steps, not by the reset).
struct LoadedDungeon {
  uint8_t* header = nullptr;
  uint8_t* descriptors = nullptr;
  uint8_t* firstColumn = nullptr;
  uint8_t* columnIndex = nullptr;
  uint8_t** columnPointers = nullptr;
  uint8_t* mapData = nullptr;
  uint8_t* objectList = nullptr;
  uint8_t* textOffsets = nullptr;
  uint8_t* packedTexts = nullptr;
  bool databases = false;
};
extern LoadedDungeon loaded;
extern uint8_t* unpackedImage;
// The reader's last refusal, whether the last file was compressed, and the
// file's length (the bound of a plain read).
extern std::string lastError;
extern bool lastCompressed;
extern int64_t inputEnd;

// extended_features.cpp: whether damage ends the program (the default) or is
// only returned: a saved game whose section is damaged can still be replaced
// by its backup.
extern bool reportDamage;

// game_memory.cpp: the release steps (filled by the registration, kept by the
// reset).
extern GameMemoryReleaseFunction releases[kGameMemoryReleaseCount];

}  // namespace dungeon_internal
