// vyrdata: writes the data files the game reads, from the sources in this
// tree.
//
//   vyrdata graphics OUT [--little-endian] [--pack]
//   vyrdata custom OUT
//
// The commands that read a graphics file back (a contact sheet, one item's
// bytes) use the game's own reader and join the command table below.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder/check_command.h"
#include "builder/custom_file.h"
#include "builder/demo_graphics.h"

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

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);  // the arguments after the command; 2 = usage
};

constexpr Command kCommands[] = {
    {"graphics", "graphics OUT [--little-endian] [--pack]   the main graphics file", Graphics},
    {"custom", "custom OUT                               the custom graphics file", Custom},
    {"check", "check FILE                               load a dungeon file and summarise it", RunCheckCommand},
    // "sheet GRAPHICS OUT.png" and "item GRAPHICS N" go here.
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  vyrdata %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
