// Writes the seeds of the alternate creature sections' fuzz target: the data
// builder's section, whole and with its side, back and attack views left out.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/custom_file.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  for (const builder::CustomSection& s : builder::BuildDemoCustomSections()) {
    if (s.type != builder::kSectionAlternateMonsterGraphic) continue;
    if (!Write(dir + "/section" + std::to_string(s.id) + ".bin", s.bytes)) return 1;
    std::vector<uint8_t> front = s.bytes;
    front[4] = 0x04;  // a mirrorable front only
    if (!Write(dir + "/front" + std::to_string(s.id) + ".bin", front)) return 1;
  }
  return 0;
}
