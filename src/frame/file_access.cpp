/*
 * Wraps the file table's handles in string-based calls for text files. Handles are opened with
 * persistent ownership, so CloseAllFiles passes them over and the caller must call Close.
 */
#include "frame/file_access.h"

#include <cstdio>

#include "frame/files.h"

// The record, play and annotation files are the frame's own: they keep their
// handles when the game's memory is released.
namespace textfile {

int16_t OpenForReading(const std::string& name) {
  return static_cast<int16_t>(OpenFile(name.c_str(), "r", FILE_OWNER_PERSISTENT, kMaxPlayFileBytes));
}

int16_t Create(const std::string& name) {
  return static_cast<int16_t>(CreateFile(name.c_str(), "w", false, FILE_OWNER_PERSISTENT));
}

// Closing clears the stored name, so take the path before Close if DeletePath is to follow.
std::string PathOf(int16_t handle) {
  const char* name = GetFileName(handle);
  return name ? name : "";
}

bool ReadLine(int16_t handle, std::string* line, size_t limit, bool* tooLong) {
  line->clear();
  *tooLong = false;
  FILE* stream = GetFileStream(handle);
  if (!stream) return false;
  int c;
  while ((c = std::fgetc(stream)) != EOF) {
    // The newline counts towards limit. With limit 4, "abcd" and a newline gives "abcd" without
    // the newline and no tooLong; "abcde" sets it.
    if (line->size() < limit)
      *line += static_cast<char>(c);
    else if (c != '\n')
      *tooLong = true;
    if (c == '\n') break;
  }
  // A last line without a newline still counts as a line.
  return c != EOF || !line->empty() || *tooLong;
}

bool Write(int16_t handle, const std::string& text) {
  const int32_t n = static_cast<int32_t>(text.size());
  if (WriteFile(handle, n, text.data()) != n) return false;
  FILE* stream = GetFileStream(handle);
  return stream && std::fflush(stream) == 0;
}

void Close(int16_t handle) { CloseFile(handle); }

bool DeletePath(const std::string& path) { return std::remove(path.c_str()) == 0; }

}  // namespace textfile
