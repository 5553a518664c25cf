// Writes the seeds of the alternate creature sections' fuzz target: the data
// builder's section, whole and with its side, back and attack views left out.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/custom_file.h"
#include "seed_file.h"


int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  for (const builder::CustomSection& s : builder::BuildDemoCustomSections()) {
    if (s.type != builder::kSectionAlternateMonsterGraphic) continue;
    if (!WriteSeedFile(dir + "/section" + std::to_string(s.id) + ".bin", s.bytes)) return 1;
    std::vector<uint8_t> front = s.bytes;
    front[4] = 0x04;  // a mirrorable front only
    if (!WriteSeedFile(dir + "/front" + std::to_string(s.id) + ".bin", front)) return 1;
  }
  return 0;
}
