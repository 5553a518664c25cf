// Writes the seeds of the spell-request fuzz target into the given folder:
// requests as the cast button builds them, a script's digits, each error
// code and a few out of range.
#include <cstdint>
#include <fstream>
#include <string>

namespace {

bool Save(const std::string& path, const int32_t (&w)[14]) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(w), sizeof w);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = true;
  const int32_t cast[14] = {0, 1200, 0, -1, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1};
  ok &= Save(dir + "/cast.bin", cast);
  const int32_t three[14] = {0, 3310, -1, 20, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1};
  ok &= Save(dir + "/three.bin", three);
  for (int code = 1; code <= 7; ++code) {
    const int32_t error[14] = {code, 1200, 1, 20, -1, 0, 2, -1, -1, -1, -1, -1, -1, -1};
    ok &= Save(dir + "/error" + std::to_string(code) + ".bin", error);
  }
  const int32_t wild[14] = {0, 7999, 5, 1000, 99, 0, 9, 300, 44, 7, 0, 0, 0, 0};
  ok &= Save(dir + "/wild.bin", wild);
  return ok ? 0 : 1;
}
