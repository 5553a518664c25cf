/*
 * Creates a uniquely named directory, makes it the working directory, and on destruction goes back
 * to the earlier one before deleting the tree.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vyrtest {

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so it needs this writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "vyr-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // With an error code these calls report failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const std::filesystem::path p = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

std::string TempDir::Read(const std::string& name) const {
  // A file that cannot be opened reads as "", just like an empty one; Exists tells them apart.
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::path(path_) / name);
}

}  // namespace vyrtest
