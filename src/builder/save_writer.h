// The builder's writer of saved games: a dungeon source with a game block
// becomes the file a save slot holds, for the game's loader to resume. It is
// written from the file layout, apart from the game's own save writer, so
// the two check each other.
//
// Layout: the extended features section (current form only), the 512-byte
// header whose second half is scrambled and checked by its first half, five
// scrambled blocks (global values, active monster groups, champions and
// party, timer records, timer heap) and the uncompressed dungeon part. Every
// word is big-endian except header bytes 306 and 322.
//
// The oldest form has no section, 10-byte timers and old object references
// in its timers, possessions and object in hand, as in its dungeon part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/dungeon_source.h"

namespace builder {

// false with a message naming the source when it has no game block or the
// form cannot hold it.
bool WriteSavedGame(const DungeonSource& source, bool oldestForm, std::vector<uint8_t>& bytes, std::string& error);

// vyrdata save SOURCE OUT [--form=@]; argv[0] is "save". 0 on success, 1 on
// a failure, 2 for wrong arguments.
int RunSaveCommand(int argc, char** argv);

}  // namespace builder
