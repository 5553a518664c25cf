// vyrdata: writes the data files the game reads, from the sources in this
// tree.
//
//   vyrdata graphics OUT [--little-endian] [--pack]
//   vyrdata custom OUT
//   vyrdata dungeon SOURCE OUT [--compressed] [--enciphered] [--form=@|A|B]
//                  [--narrow-actuators] [--old-texts]
//   vyrdata large SOURCE_OUT [LEVELS]   the source of a large dungeon
//   vyrdata weapons SOURCE_OUT N        the source of a dungeon of N weapons
//   vyrdata describe FILE               the builder's own summary of a dungeon file
//   vyrdata sheet GRAPHICS OUT.png      every picture on a labelled contact sheet
//   vyrdata item GRAPHICS N             one item's bytes to standard output
//
// The commands that read a graphics file back (a contact sheet, one item's
// bytes) use the game's own reader and join the command table below.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "builder/check_command.h"
#include "builder/custom_file.h"
#include "builder/demo_graphics.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/vyrdata_engine.h"

namespace {

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) std::remove(path);
  return written && closed;
}

int Graphics(int argc, char** argv) {
  if (argc < 1) return 2;
  builder::ContainerOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--little-endian") == 0) options.littleEndian = true;
    else if (std::strcmp(argv[i], "--pack") == 0) options.pack = true;
    else {
      std::fprintf(stderr, "vyrdata graphics: unknown option '%s'\n", argv[i]);
      return 2;
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  if (!builder::BuildDemoGraphicsFile(options, file, error)) {
    std::fprintf(stderr, "vyrdata graphics: %s\n", error.c_str());
    return 1;
  }
  if (!WriteWholeFile(argv[0], file)) {
    std::fprintf(stderr, "vyrdata graphics: cannot write '%s'\n", argv[0]);
    return 1;
  }
  return 0;
}

int Custom(int argc, char** argv) {
  if (argc != 1) return 2;
  if (!WriteWholeFile(argv[0], builder::WriteCustomGraphicsFile(builder::BuildDemoCustomSections()))) {
    std::fprintf(stderr, "vyrdata custom: cannot write '%s'\n", argv[0]);
    return 1;
  }
  return 0;
}

// The dungeon command takes its own name in front of its arguments.
int Dungeon(int argc, char** argv) {
  std::vector<char*> args;
  args.push_back(const_cast<char*>("dungeon"));
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  return builder::RunDungeonCommand(static_cast<int>(args.size()), args.data());
}

int Large(int argc, char** argv) {
  if (argc < 1 || argc > 2) return 2;
  const int levels = argc == 2 ? std::atoi(argv[1]) : 64;
  std::ofstream out(argv[0], std::ios::binary | std::ios::trunc);
  out << builder::GenerateLargeDungeonSource(levels < 1 || levels > 64 ? 64 : levels, 1);
  return out ? 0 : 1;
}

int Weapons(int argc, char** argv) {
  if (argc != 2) return 2;
  const int n = std::atoi(argv[1]);
  if (n < 0 || n > 8000) {
    std::fprintf(stderr, "vyrdata weapons: 0 to 8000 weapons\n");
    return 1;
  }
  std::ofstream out(argv[0], std::ios::binary | std::ios::trunc);
  out << builder::GenerateWeaponsDungeonSource(n);
  return out ? 0 : 1;
}

int Describe(int argc, char** argv) {
  if (argc != 1) return 2;
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be opened\n", argv[0]);
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  builder::DungeonFileImage image;
  std::string error;
  if (!builder::ReadReferenceDungeon(bytes, image, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  std::fputs(builder::DescribeReferenceDungeon(image).c_str(), stdout);
  return 0;
}

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);  // the arguments after the command; 2 = usage
};

constexpr Command kCommands[] = {
    {"graphics", "graphics OUT [--little-endian] [--pack]   the main graphics file", Graphics},
    {"custom", "custom OUT                               the custom graphics file", Custom},
    {"dungeon",
     "dungeon SOURCE OUT [--compressed] [--enciphered] [--form=@|A|B] [--narrow-actuators] [--old-texts]"
     "   a dungeon file",
     Dungeon},
    {"large", "large SOURCE_OUT [LEVELS]                the source of a large dungeon", Large},
    {"weapons", "weapons SOURCE_OUT N                     the source of a dungeon of N weapons", Weapons},
    {"describe", "describe FILE                            the builder's summary of a dungeon file",
     Describe},
    {"sheet", "sheet GRAPHICS OUT.png                   every picture on a contact sheet",
     builder::SheetCommand},
    {"item", "item GRAPHICS N                          item N's bytes to standard output",
     builder::ItemCommand},
    {"check", "check FILE                               load a dungeon file and summarise it", RunCheckCommand},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  vyrdata %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);  // dungeons in the current form
  if (argc < 2) return Usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    const int result = c.run(argc - 2, argv + 2);
    if (result == 2) {
      std::fprintf(stderr, "usage: vyrdata %s\n", c.usage);
    }
    return result;
  }
  return Usage();
}
