// Seeds of the dungeon-text target: a few texts in the target's input form,
// with letters, separators, both escapes and a ".Q." name.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The size goes in low byte first, 990 becoming DE 03, followed by a count of one text and its
// 32-bit offset of zero. The codes come by value because they are padded here.
void Write(const std::string& dir, const std::string& name, uint8_t flags, uint16_t size, std::vector<int> codes) {
  std::vector<uint8_t> b = {flags, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 1, 0, 0, 0, 0};
  std::vector<uint8_t> tables(576, 0);
  const char* longString = "DUNGEON";
  for (int i = 0; longString[i]; ++i) tables[320 + 16 + static_cast<size_t>(i)] = static_cast<uint8_t>(longString[i]);
  tables[256 + 6] = 'T';
  tables[256 + 7] = 'H';
  b.insert(b.end(), tables.begin(), tables.end());
  // One 31 is added even when the count already divides by three; 16 codes grow to 17, then 18,
  // giving six words.
  codes.push_back(31);
  while (codes.size() % 3) codes.push_back(31);
  for (size_t i = 0; i < codes.size(); i += 3) {
    // Three 5-bit codes fill a word and leave its top bit clear: 7, 4, 11 give 0x1C8B, stored high
    // byte first, unlike the size.
    const int w = codes[i] << 10 | codes[i + 1] << 5 | codes[i + 2];
    b.push_back(static_cast<uint8_t>(w >> 8));
    b.push_back(static_cast<uint8_t>(w));
  }
  std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                           static_cast<std::streamsize>(b.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Write(dir, "message.bin", 0x0B | 0x40, 990, {7, 4, 11, 11, 14, 28, 28, 27, 16, 27, 0, 26, 29, 3, 30, 2});
  Write(dir, "raw.bin", 0x01, 990, {0, 28, 1, 27, 16, 27, 1});
  // The target adds one to the size, so eleven codes meet a buffer of ten bytes.
  Write(dir, "short.bin", 0x05, 9, {0, 28, 0, 28, 0, 28, 0, 28, 0, 28, 0});
  return 0;
}
