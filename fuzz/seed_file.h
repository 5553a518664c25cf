// Writing a seed file of a fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The bytes as the whole file `path`; false when it cannot be written.
inline bool WriteSeedFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}
