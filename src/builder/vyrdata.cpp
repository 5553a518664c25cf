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
//   vyrdata check FILE                  the game's reader on a dungeon file
//   vyrdata sheet GRAPHICS OUT.png      every picture on a labelled contact sheet
//   vyrdata item GRAPHICS N             one item's bytes to standard output
//   vyrdata --help                      the commands, on standard output
//
// Every command that writes a file says what it wrote on standard output;
// errors go to standard error. Status 0 on success, 1 when the work failed,
// 2 for a wrong use (with the command's usage line).

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>

#include "builder/check_command.h"
#include "builder/command_support.h"
#include "builder/custom_file.h"
#include "builder/demo_designs.h"
#include "builder/demo_graphics.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/save_writer.h"
#include "builder/vyrdata_engine.h"
#include "common/message_text.h"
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

// The item count at the head of a main graphics file, in either index form.
unsigned ItemCount(const std::vector<uint8_t>& file) {
  if (file.size() >= 4 && file[0] == 0x01 && file[1] == 0x80) return file[2] | file[3] << 8;
  return file.size() >= 2 ? (file[0] << 8 | file[1]) : 0;
}

int Graphics(int argc, char** argv) {
  if (argc < 1) return 2;
  builder::ContainerOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--little-endian") == 0) options.littleEndian = true;
    else if (std::strcmp(argv[i], "--pack") == 0) options.pack = true;
    else {
      std::fprintf(stderr, "vyrdata graphics: unknown option %s (--little-endian, --pack)\n", QuotedInput(argv[i]).c_str());
      return 2;
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  if (!builder::BuildDemoGraphicsFile(options, file, error)) {
    std::fprintf(stderr, "vyrdata graphics: %s\n", error.c_str());
    return 1;
  }
  if (!WriteOutput("graphics", argv[0], file.data(), file.size())) return 1;
  std::printf("wrote %s: %u items, %s bytes%s%s\n", argv[0], ItemCount(file), builder::WithCommas(file.size()).c_str(),
              options.littleEndian ? ", little-endian index" : "", options.pack ? ", packed" : "");
  return 0;
}

int Custom(int argc, char** argv) {
  if (argc < 1 || argc > 4) return 2;
  std::vector<builder::CustomSection> sections = builder::BuildDemoCustomSections();
  if (argc >= 2) {
    // The demo's designs, with the skins' assembled program sets.
    std::vector<std::vector<uint8_t>> sets;
    for (int i = 1; i < argc; ++i) {
      std::FILE* f = std::fopen(argv[i], "rb");
      if (!f) {
        std::fprintf(stderr, "vyrdata custom: cannot read the program set %s\n", QuotedInput(argv[i]).c_str());
        return 1;
      }
      std::vector<uint8_t>& set = sets.emplace_back();
      for (int c; (c = std::fgetc(f)) != EOF;) set.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    for (builder::CustomSection& s : builder::designs::BuildDesignSections(sets)) sections.push_back(std::move(s));
  }
  const std::vector<uint8_t> file = builder::WriteCustomGraphicsFile(sections);
  if (!WriteOutput("custom", argv[0], file.data(), file.size())) return 1;
  std::printf("wrote %s: %zu sections, %s bytes\n", argv[0], sections.size(), builder::WithCommas(file.size()).c_str());
  return 0;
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
  long levels = 64;
  if (argc == 2 && !builder::ParseWholeNumber(argv[1], 1, 64, levels)) {
    std::fprintf(stderr, "vyrdata large: LEVELS is a whole number from 1 to 64, not %s\n", QuotedInput(argv[1]).c_str());
    return 2;
  }
  const std::string source = builder::GenerateLargeDungeonSource(static_cast<int>(levels), 1);
  if (!WriteOutput("large", argv[0], source.data(), source.size())) return 1;
  std::printf("wrote %s: a dungeon source of %ld levels, %s bytes\n", argv[0], levels,
              builder::WithCommas(source.size()).c_str());
  return 0;
}

int Weapons(int argc, char** argv) {
  if (argc != 2) return 2;
  long n = 0;
  if (!builder::ParseWholeNumber(argv[1], 0, 8000, n)) {
    std::fprintf(stderr, "vyrdata weapons: N is a whole number from 0 to 8000, not %s\n", QuotedInput(argv[1]).c_str());
    return 2;
  }
  const std::string text = builder::GenerateWeaponsDungeonSource(static_cast<int>(n));
  if (!WriteOutput("weapons", argv[0], text.data(), text.size())) return 1;
  std::printf("wrote %s: a dungeon source of %ld weapons, %s bytes\n", argv[0], n,
              builder::WithCommas(text.size()).c_str());
  return 0;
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
    const builder::FileFound found = builder::IdentifyFile(bytes);
    if (found.kind != builder::FileKind::UNKNOWN)
      std::fprintf(stderr, "vyrdata describe: %s is %s, not a dungeon file\n", argv[0], found.description.c_str());
    else
      std::fprintf(stderr, "vyrdata describe: %s: not a dungeon file that can be read: %s\n", argv[0],
                   error.c_str());
    return 1;
  }
  std::printf("%s:\n", argv[0]);
  std::fputs(builder::DescribeReferenceDungeon(image).c_str(), stdout);
  return 0;
}

struct Command {
  const char* name;
  const char* usage;        // what follows "vyrdata"
  const char* description;
  int (*run)(int argc, char** argv);  // the arguments after the command; 2 = usage
};

constexpr Command kCommands[] = {
    {"graphics", "graphics OUT [--little-endian] [--pack]", "write the main graphics file", Graphics},
    {"custom", "custom OUT [MOSAIC_SET [MOSS_SET [TILES_SET]]]", "write the custom graphics file (with the demo's designs)",
     Custom},
    {"dungeon",
     "dungeon SOURCE OUT [--compressed] [--enciphered] [--form=@|A|B] [--old-form] [--narrow-actuators] [--old-texts]",
     "write a dungeon file from its source", Dungeon},
    {"save", "save SOURCE OUT [--form=@]", "write a saved game from the source's game block", Save},
    {"large", "large SOURCE_OUT [LEVELS]", "write the source of a large dungeon (LEVELS 1 to 64, 64 if not given)",
     Large},
    {"weapons", "weapons SOURCE_OUT N", "write the source of a dungeon of N weapons (0 to 8000)", Weapons},
    {"describe", "describe FILE", "summarise a dungeon file with the builder's own reader", Describe},
    {"check", "check FILE", "load a dungeon file as the game does and summarise it", RunCheckCommand},
    {"sheet", "sheet GRAPHICS OUT.png", "draw every picture of a main graphics file on a contact sheet",
     builder::SheetCommand},
    {"item", "item GRAPHICS N", "write item N of a main graphics file to standard output", builder::ItemCommand},
    {"--help", "--help", "this text (also -h, or no command)", nullptr},
};

void PrintHelp(std::FILE* to) {
  std::fprintf(to, "usage: vyrdata COMMAND ...\n");
  for (const Command& c : kCommands) {
    if (std::strlen(c.usage) <= 40)
      std::fprintf(to, "  vyrdata %-40s %s\n", c.usage, c.description);
    else
      std::fprintf(to, "  vyrdata %s\n  %-48s %s\n", c.usage, "", c.description);
  }
  std::fprintf(to,
               "A command that writes a file says what it wrote; errors go to standard error.\n"
               "Status: 0 done, 1 the work failed, 2 a wrong use of the command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit then fails and is reported, and its
  // temporary file removed, instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);  // dungeons in the current form
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp(stdout);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (!c.run || std::strcmp(argv[1], c.name) != 0) continue;
    const int result = c.run(argc - 2, argv + 2);
    if (result == 2) std::fprintf(stderr, "usage: vyrdata %s\n", c.usage);
    return result;
  }
  std::fprintf(stderr, "vyrdata: unknown command %s\n", QuotedInput(argv[1]).c_str());
  PrintHelp(stderr);
  return 2;
}
