// Writes the seeds of the builder's readers' fuzz target into the given
// folder: dungeon sources (the demo, a generated one, one full of errors and
// warnings) and the dungeon files the builder writes from the demo.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_source.h"
#include "builder/dungeon_writer.h"

namespace {

bool Save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::ifstream in(VYR_DEMO_SOURCE, std::ios::binary);
  std::stringstream demo;
  demo << in.rdbuf();
  bool ok = Save(dir + "/demo.dungeon", demo.str());
  ok &= Save(dir + "/large.dungeon", builder::GenerateLargeDungeonSource(2, 7));
  ok &= Save(dir + "/faults.dungeon",
             "dungeon \"F\"\nstart 1 1 north\nlevel 0 size 4x3 depht=1\nmap\n#.Z#\n#-T\n>###\nend\n"
             "weapn 0 1 1\nweapon 0 1 1 typ=1 lit=2\nteleporter 0 2 1 to=0,0,0\ntext loose \"HI\"\n"
             "level 3 size 2x2\nmap\n..\n..\nend\noption recordin\n");
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  builder::DungeonSource source;
  std::string error;
  if (!builder::ParseDungeonSource(demo.str(), "demo.dungeon", source, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  builder::DungeonWriteOptions plain, packed, old;
  packed.compressed = true;
  old.form = builder::DungeonForm::OLD;
  ok &= builder::WriteDungeonFile(source, plain, dir + "/demo.dat", error);
  ok &= builder::WriteDungeonFile(source, packed, dir + "/demo-compressed.dat", error);
  ok &= builder::WriteDungeonFile(source, old, dir + "/demo-old.dat", error);
  return ok ? 0 : 1;
}
