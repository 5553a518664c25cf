/*
 * Turns a dungeon source text into a binary dungeon file, and generates two kinds of such source
 * text for benchmarks and bulk tests. The command is a straight line: arguments become options and
 * two paths, the input is read whole, binary kinds are turned away, the rest is parsed into a
 * DungeonSource and handed to the writer, and a failure at one stage ends the run before the next.
 * The generators share only the source syntax with the command; they build strings and touch no
 * files.
 */
#include "builder/dungeon_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

#include "builder/command_support.h"
#include "builder/dungeon_source.h"
#include "builder/dungeon_writer.h"
#include "common/message_text.h"
#include "frame/whole_files.h"

namespace builder {

int RunDungeonCommand(int argc, char** argv) {
  DungeonWriteOptions options;
  const char* paths[2] = {nullptr, nullptr};
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    // Options and paths may be mixed in any order, and the last form option given is the one that
    // holds. Only a double dash marks an option, so an argument such as "-x" is taken as a path.
    if (std::strcmp(argv[i], "--compressed") == 0) options.compressed = true;
    else if (std::strcmp(argv[i], "--enciphered") == 0) options.enciphered = true;
    else if (std::strcmp(argv[i], "--old-form") == 0 || std::strcmp(argv[i], "--form=@") == 0)
      options.form = DungeonForm::OLD;
    else if (std::strcmp(argv[i], "--form=A") == 0) options.form = DungeonForm::A;
    else if (std::strcmp(argv[i], "--form=B") == 0) options.form = DungeonForm::CURRENT;
    else if (std::strcmp(argv[i], "--narrow-actuators") == 0) options.narrowActuators = true;
    else if (std::strcmp(argv[i], "--old-texts") == 0) options.oldTexts = true;
    else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr,
                   "vyrdata dungeon: unknown option %s (--compressed, --enciphered, --form=@|A|B, --old-form, "
                   "--narrow-actuators, --old-texts)\n",
                   QuotedInput(argv[i]).c_str());
      return 2;
    } else if (n < 2) {
      paths[n++] = argv[i];
    } else {
      std::fprintf(stderr, "vyrdata dungeon: one SOURCE and one OUT, and %s is a third\n", QuotedInput(argv[i]).c_str());
      return 2;
    }
  }
  if (n != 2) {
    std::fprintf(stderr, "vyrdata dungeon: give the SOURCE to read and the OUT file to write\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(paths[0], kMaxSourceFileBytes, &bytes, &why)) {
    std::fprintf(stderr, "vyrdata dungeon: %s\n", why.c_str());
    return 1;
  }
  // A file of another kind vyrdata knows is named as what it is; any other
  // goes to the parser, which says what is wrong on which line.
  const FileFound found = IdentifyFile(bytes);
  if (found.kind == FileKind::PNG || found.kind == FileKind::CUSTOM_GRAPHICS || found.kind == FileKind::MAIN_GRAPHICS ||
      found.kind == FileKind::DUNGEON) {
    std::fprintf(stderr, "vyrdata dungeon: %s is %s, not a dungeon source (a text file)\n", paths[0],
                 found.description.c_str());
    return 1;
  }
  DungeonSource source;
  std::string error;
  if (!ParseDungeonSource(std::string(bytes.begin(), bytes.end()), paths[0], source, error)) {
    // One string can carry several messages parted by newlines, and each gets its own prefix. The
    // last may have no newline: find then returns npos, min cuts that to the string's size, and
    // the next start is size + 1, which ends the loop.
    for (size_t at = 0; at < error.size();) {
      const size_t end = std::min(error.find('\n', at), error.size());
      std::fprintf(stderr, "vyrdata dungeon: %s\n", error.substr(at, end - at).c_str());
      at = end + 1;
    }
    std::fprintf(stderr, "vyrdata dungeon: %s has errors; nothing was written\n", paths[0]);
    return 1;
  }
  // Warnings are printed but do not stop the file from being written.
  for (const std::string& w : source.warnings) std::fprintf(stderr, "vyrdata dungeon: %s\n", w.c_str());
  if (!WriteDungeonFile(source, options, std::string(paths[1]), error)) {
    std::fprintf(stderr, "vyrdata dungeon: %s\n", error.c_str());
    return 1;
  }
  // The error_code overload does not throw. The file is already written by now, so a size that
  // can't be read only prints as "?" and the result stays 0.
  std::error_code size_error;
  const uintmax_t size = std::filesystem::file_size(paths[1], size_error);
  std::string form = options.form == DungeonForm::OLD ? ", old form (@)"
                     : options.form == DungeonForm::A ? ", form A"
                                                      : "";
  if (options.narrowActuators) form += ", narrow actuators";
  if (options.oldTexts) form += ", old texts";
  if (options.compressed) form += ", compressed";
  if (options.enciphered) form += ", enciphered";
  std::printf("wrote %s: %zu level%s, %s bytes%s\n", paths[1], source.levels.size(),
              source.levels.size() == 1 ? "" : "s", size_error ? "?" : WithCommas(size).c_str(), form.c_str());
  return 0;
}

std::string GenerateLargeDungeonSource(int levels, unsigned seed) {
  unsigned state = seed * 2654435761u + 1;
  // A linear congruential generator on wrapping unsigned arithmetic. Its low bits repeat after
  // short periods, so the lowest 8 are dropped before the remainder is taken. Each call advances
  // the one shared state, so adding, removing or moving a call changes everything generated after
  // it.
  auto next = [&](unsigned below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  };
  std::string s = "# A large generated dungeon for benchmarks.\ndungeon \"Large\"\nstart 2 2 south\n";
  for (int l = 0; l < levels; ++l) {
    s += "level " + std::to_string(l) + " size 32x32 depth=" + std::to_string(l) +
         " monsters=1,2,3,4,5,6,7,8 list1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 list2=1,2,3,4,5,6,7,8"
         " list3=1,2,3,4,5,6,7,8,9,10 experience=" + std::to_string(l % 16) + "\nmap\n";
    // Rooms of 7 by 7 between walls every 8 cells, with doors and openings.
    char grid[32][33];
    // Walls stand at 0, 8, 16, 24 and 31 in both directions, which leaves room interiors 1-7,
    // 9-15, 17-23 and 25-30. The 33rd char of a row is its terminator, since rows are appended as
    // C strings below.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool wall = x == 0 || y == 0 || x == 31 || y == 31 || x % 8 == 0 || y % 8 == 0;
        grid[y][x] = wall ? '#' : '.';
      }
      grid[y][32] = 0;
    }
    // The east-west walls get 12 doors, at rows 8, 16, 24 and columns 4, 12, 20, 28. Of the 12
    // gaps in the north-south walls only those with r + k divisible by 3 get a door: (0,3), (1,2),
    // (2,1) and (3,3).
    for (int r = 0; r < 4; ++r)
      for (int k = 1; k < 4; ++k) {
        grid[8 * k][4 + 8 * r] = (r + k + l) % 2 ? '|' : 'A';  // doors in the east-west walls
        grid[4 + 8 * r][8 * k] = (r + k) % 3 ? '.' : '-';      // openings and doors in the north-south walls
      }
    // A stair down and the stair up it leads to share one cell: level 0 has '>' in row 3 and level
    // 1 has '<' there, level 1 has '>' in row 27 and level 2 has '<' there. Alternating the rows
    // keeps the two stairs of a level apart.
    if (l + 1 < levels) grid[3 + (l % 2) * 24][3] = '>';
    if (l > 0) grid[3 + ((l - 1) % 2) * 24][3] = '<';
    // The grid is indexed row first, so 'T' is at x 12, y 20, the cell named by the teleporter
    // line below, and 'O' is at 12,12, the target of the actuators.
    grid[12][12] = 'O';
    grid[20][12] = 'T';
    grid[12][20] = 'x';
    for (int y = 0; y < 32; ++y) s += std::string(grid[y]) + "\n";
    s += "end\n";
    const std::string L = std::to_string(l) + " ";
    // Draws until it hits a plain floor cell, within 1 to 30 so that the outer wall is not tried.
    // The chosen cell is not marked, so several objects can land on one square.
    auto free = [&](int& x, int& y) {
      do {
        x = 1 + static_cast<int>(next(30));
        y = 1 + static_cast<int>(next(30));
      } while (grid[y][x] != '.');
    };
    s += "teleporter " + L + "12 20 to=" + std::to_string(l) + ",2,2 scope=everything sound\n";
    // Visits the same cells as the loop that placed the doors and emits a line only where a door
    // character stands; the formulas in both loops must stay alike.
    for (int r = 0; r < 4; ++r)
      for (int k = 1; k < 4; ++k) {
        if (grid[8 * k][4 + 8 * r] != '.') s += "door " + L + std::to_string(4 + 8 * r) + " " + std::to_string(8 * k) + " door-type=" + std::to_string(k % 2) + " bash\n";
        if (grid[4 + 8 * r][8 * k] != '.') s += "door " + L + std::to_string(8 * k) + " " + std::to_string(4 + 8 * r) + " button\n";
      }
    for (int i = 0; i < 6; ++i) {
      int x, y;
      free(x, y);
      s += "text " + L + std::to_string(x) + " " + std::to_string(y) + " pos=" + std::to_string(i % 4) + " \"LEVEL " +
           std::string(1, static_cast<char>('A' + l % 26)) + " MESSAGE " + std::string(1, static_cast<char>('A' + i)) + "\"\n";
    }
    for (int i = 0; i < 6; ++i) {
      int x, y;
      free(x, y);
      s += "actuator " + L + std::to_string(x) + " " + std::to_string(y) + " type=" + std::to_string(1 + i % 3) +
           " action=toggle target=12,12 delay=" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 6; ++i) {
      int x, y;
      free(x, y);
      s += "monster " + L + std::to_string(x) + " " + std::to_string(y) + " type=" + std::to_string(1 + next(3)) +
           " count=2 hp=40,45 facing=" + std::to_string(i % 4) + " id=g" + std::to_string(l) + "_" + std::to_string(i) + "\n";
      // The weapon is put into the group just emitted by repeating its id. Level and index
      // together make the id unique in the whole source, and chests use the prefix c instead of g.
      s += "weapon in=g" + std::to_string(l) + "_" + std::to_string(i) + " type=" + std::to_string(next(40)) + "\n";
    }
    for (int i = 0; i < 3; ++i) {
      int x, y;
      free(x, y);
      const std::string id = std::string("c").append(std::to_string(l)).append("_").append(std::to_string(i));
      s += "chest " + L + std::to_string(x) + " " + std::to_string(y) + " id=" + id + "\n";
      s += "potion in=" + id + " type=" + std::to_string(next(20)) + " power=" + std::to_string(next(256)) + "\n";
      s += "misc in=" + id + " type=" + std::to_string(next(50)) + "\n";
      s += "scroll in=" + id + " \"SCROLL OF LEVEL " + std::string(1, static_cast<char>('A' + l % 26)) + "\"\n";
    }
    // These 30 loose items bring a level to 83 object lines: 16 doors, 1 teleporter, 6 texts, 6
    // actuators, 6 groups with 6 weapons, and 3 chests with 3 items each.
    for (int i = 0; i < 30; ++i) {
      int x, y;
      free(x, y);
      const std::string at = L + std::to_string(x) + " " + std::to_string(y) + " pos=" + std::to_string(next(4));
      switch (i % 4) {
        case 0: s += "weapon " + at + " type=" + std::to_string(next(46)) + " charges=" + std::to_string(next(16)) + "\n"; break;
        case 1: s += "clothing " + at + " type=" + std::to_string(next(58)) + "\n"; break;
        case 2: s += "potion " + at + " type=" + std::to_string(next(21)) + " power=" + std::to_string(next(256)) + "\n"; break;
        default: s += "misc " + at + " type=" + std::to_string(next(53)) + "\n"; break;
      }
    }
  }
  s += "store 0x05000000 40\n";
  return s;
}

std::string GenerateWeaponsDungeonSource(int weapons) {
  std::string s = "# " + std::to_string(weapons) + " weapons for the background discard.\ndungeon \"Weapons\"\nstart 2 2 south\n";
  for (int l = 0; l < 3; ++l) {
    s += "level " + std::to_string(l) + " size 32x32 depth=" + std::to_string(l) + "\nmap\n";
    for (int y = 0; y < 32; ++y) {
      std::string row(32, '.');
      if (l < 2 && y == 5) row[5] = '>';
      if (l > 0 && y == 5) row[6] = '<';
      s += row + "\n";
    }
    s += "end\n";
  }
  // Fills the 1024 squares row by row and then starts over: weapon 1100 lands on x 12, y 2, where
  // weapon 76 already lies. With 7168 weapons each square holds exactly seven.
  for (int i = 0; i < weapons; ++i)
    s += "weapon 2 " + std::to_string(i % 32) + " " + std::to_string(i / 32 % 32) + " type=" + std::to_string(i % 5) + "\n";
  return s;
}

}  // namespace builder
