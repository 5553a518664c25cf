// Writes the seeds of the sound readers' fuzz target: the data builder's raw
// sound items and its custom sound section, one file each.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/custom_file.h"
#include "builder/demo_tables.h"
#include "seed_file.h"


int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  for (int item : {533, 534, 535, 538, 553}) {
    std::vector<uint8_t> raw = builder::BuildSoundItem(item);
    if (raw.size() > 600) raw.resize(600);  // a short piece keeps the runs quick
    if (!WriteSeedFile(dir + "/item" + std::to_string(item) + ".bin", raw)) return 1;
  }
  for (const builder::CustomSection& s : builder::BuildDemoCustomSections())
    if (s.type == 2 && !WriteSeedFile(dir + "/custom" + std::to_string(s.id) + ".bin", s.bytes)) return 1;
  return 0;
}
