#include "frame/file_access.h"

#include <cstdio>
#include <map>

// Until the file table is in place these use the standard library in the
// current directory.
namespace textfile {
namespace {
struct Open {
  std::FILE* stream;
  std::string path;
};
std::map<int16_t, Open> files;
int16_t nextHandle = 1;

int16_t Keep(std::FILE* f, const std::string& path) {
  if (!f) return -1;
  const int16_t h = nextHandle++;
  files[h] = {f, path};
  return h;
}
std::string Normal(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}
}  // namespace

int16_t OpenForReading(const std::string& name) {
  const std::string p = Normal(name);
  return Keep(std::fopen(p.c_str(), "r"), p);
}

int16_t Create(const std::string& name) {
  const std::string p = Normal(name);
  return Keep(std::fopen(p.c_str(), "w"), p);
}

std::string PathOf(int16_t handle) {
  auto it = files.find(handle);
  return it == files.end() ? std::string() : it->second.path;
}

bool ReadLine(int16_t handle, std::string* line, size_t limit, bool* tooLong) {
  auto it = files.find(handle);
  line->clear();
  *tooLong = false;
  if (it == files.end()) return false;
  int c;
  while ((c = std::fgetc(it->second.stream)) != EOF) {
    if (line->size() < limit)
      *line += static_cast<char>(c);
    else if (c != '\n')
      *tooLong = true;
    if (c == '\n') break;
  }
  return c != EOF || !line->empty() || *tooLong;
}

bool Write(int16_t handle, const std::string& text) {
  auto it = files.find(handle);
  if (it == files.end()) return false;
  const bool ok = std::fputs(text.c_str(), it->second.stream) >= 0;
  return std::fflush(it->second.stream) == 0 && ok;
}

void Close(int16_t handle) {
  auto it = files.find(handle);
  if (it == files.end()) return;
  std::fclose(it->second.stream);
  files.erase(it);
}

bool DeletePath(const std::string& path) { return std::remove(path.c_str()) == 0; }

}  // namespace textfile
