// The dungeon commands of the data builder, for the vyrdata program:
//   vyrdata dungeon SOURCE OUT [--compressed] [--enciphered] [--form=@|A|B]
//                  [--narrow-actuators] [--old-texts]
// argv[0] is the command's own name ("dungeon"). Messages go to standard
// error; the result is 0 on success, 1 on a failure, 2 for wrong arguments.
#pragma once

#include <string>

namespace builder {

int RunDungeonCommand(int argc, char** argv);

// The source of a large dungeon for benchmarks: `levels` levels of 32 by 32
// with thousands of objects, the same for the same seed.
std::string GenerateLargeDungeonSource(int levels, unsigned seed);

// The source of a dungeon holding `weapons` weapons (of a few kinds, about
// seven a square) on the third of three open 32 by 32 levels, the party on
// the first: for the background discard, which thins a database from 7000
// items on.
std::string GenerateWeaponsDungeonSource(int weapons);

}  // namespace builder
