// The data builder's readers of outside files: the dungeon source parser
// (every error collected, the warnings) and the file-kind check that runs
// the builder's own dungeon reader, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/command_support.h"
#include "builder/dungeon_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  builder::DungeonSource source;
  std::string error;
  if (!builder::ParseDungeonSource(text, "fuzz.dungeon", source, error) && error.empty()) __builtin_trap();
  const builder::FileFound found = builder::IdentifyFile(std::vector<uint8_t>(data, data + size));
  if (found.description.empty()) __builtin_trap();
  return 0;
}
