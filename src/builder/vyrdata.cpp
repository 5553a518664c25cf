// vyrdata: writes the data files the game reads, from the sources in this
// tree.
//
//   vyrdata graphics OUT [--little-endian] [--pack]
//   vyrdata custom OUT
//   vyrdata dungeon SOURCE OUT [--compressed] [--enciphered] [--form=@|A|B]
//                  [--narrow-actuators] [--old-texts]
//   vyrdata save SOURCE OUT [--form=@]  a saved game from the source's game block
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

#include <csignal>
#include <cstdlib>

#include "builder/check_command.h"
#include "builder/custom_file.h"
#include "builder/demo_graphics.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/save_writer.h"
#include "builder/vyrdata_engine.h"
#include "frame/whole_files.h"

namespace {

// Every file is written whole under a temporary name and renamed into place,
// so a failed write leaves the old file, or none.
bool WriteOutput(const char* command, const char* path, const void* data, size_t size) {
  std::string why;
  if (WriteWholeFile(path, data, size, &why)) return true;
  std::fprintf(stderr, "vyrdata %s: %s\n", command, why.c_str());
  return false;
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
  return WriteOutput("graphics", argv[0], file.data(), file.size()) ? 0 : 1;
}

int Custom(int argc, char** argv) {
  if (argc != 1) return 2;
  const std::vector<uint8_t> file = builder::WriteCustomGraphicsFile(builder::BuildDemoCustomSections());
  return WriteOutput("custom", argv[0], file.data(), file.size()) ? 0 : 1;
}

// The dungeon command takes its own name in front of its arguments.
int Dungeon(int argc, char** argv) {
  std::vector<char*> args;
  args.push_back(const_cast<char*>("dungeon"));
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  return builder::RunDungeonCommand(static_cast<int>(args.size()), args.data());
}

int Save(int argc, char** argv) {
  std::vector<char*> args;
  args.push_back(const_cast<char*>("save"));
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  return builder::RunSaveCommand(static_cast<int>(args.size()), args.data());
}

int Large(int argc, char** argv) {
  if (argc < 1 || argc > 2) return 2;
  const int levels = argc == 2 ? std::atoi(argv[1]) : 64;
  const std::string text = builder::GenerateLargeDungeonSource(levels < 1 || levels > 64 ? 64 : levels, 1);
  return WriteOutput("large", argv[0], text.data(), text.size()) ? 0 : 1;
}

int Weapons(int argc, char** argv) {
  if (argc != 2) return 2;
  const int n = std::atoi(argv[1]);
  if (n < 0 || n > 8000) {
    std::fprintf(stderr, "vyrdata weapons: 0 to 8000 weapons\n");
    return 1;
  }
  const std::string text = builder::GenerateWeaponsDungeonSource(n);
  return WriteOutput("weapons", argv[0], text.data(), text.size()) ? 0 : 1;
}

int Describe(int argc, char** argv) {
  if (argc != 1) return 2;
  // Only a regular file of at most a dungeon file's size is read.
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(argv[0], kMaxGameFileBytes, &bytes, &error)) {
    std::fprintf(stderr, "vyrdata describe: %s\n", error.c_str());
    return 1;
  }
  builder::DungeonFileImage image;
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
    {"save", "save SOURCE OUT [--form=@]                a saved game from the source's game block", Save},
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
  // A write past a file-size limit then fails and is reported, and its
  // temporary file removed, instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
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
