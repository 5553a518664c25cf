// The builder's own dungeon tool, for the build and the tests:
//   vyr_dungeon_tool dungeon SOURCE OUT [--compressed] [--enciphered] [--old-form]
//   vyr_dungeon_tool large SOURCE_OUT [LEVELS]   writes the source of a large dungeon
//   vyr_dungeon_tool describe FILE               the reference reader's summary
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/dungeon_writer.h"

int main(int argc, char** argv) {
  // The extended features section writer is hooked in here once it is part of
  // the builder: builder::SetDungeonSectionWriter(...). Until then the tool
  // writes the old form.
  if (argc >= 2 && std::strcmp(argv[1], "dungeon") == 0) return builder::RunDungeonCommand(argc - 1, argv + 1);
  if (argc >= 3 && std::strcmp(argv[1], "large") == 0) {
    const int levels = argc >= 4 ? std::atoi(argv[3]) : 64;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << builder::GenerateLargeDungeonSource(levels < 1 || levels > 64 ? 64 : levels, 1);
    return out ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "describe") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be opened\n", argv[2]);
      return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    builder::DungeonFileImage image;
    std::string error;
    if (!builder::ReadReferenceDungeon(bytes, image, error)) {
      std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
      return 1;
    }
    std::fputs(builder::DescribeReferenceDungeon(image).c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr,
               "usage: vyr_dungeon_tool dungeon SOURCE OUT [--compressed] [--enciphered] [--old-form]\n"
               "       vyr_dungeon_tool large SOURCE_OUT [LEVELS]\n"
               "       vyr_dungeon_tool describe FILE\n");
  return 2;
}
