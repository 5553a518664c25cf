// Helpers of the vyrdata commands: what kind of file a command was given
// (told by its signature or its first bytes, so that a command handed the
// wrong file can say what it found), strict numbers, and counts for reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

enum class FileKind {
  MISSING,           // it could not be read
  EMPTY,
  PNG,               // a PNG picture
  CUSTOM_GRAPHICS,   // begins with the custom graphics file's magic
  MAIN_GRAPHICS,     // an item index whose sizes add up to the file
  DUNGEON,           // read by the builder's own dungeon reader
  DUNGEON_SOURCE,    // text with a dungeon line
  TEXT,              // other text
  UNKNOWN,
};

struct FileFound {
  FileKind kind = FileKind::UNKNOWN;
  std::string description;  // "a custom graphics file (it begins with \"VYRg\")"
};

FileFound IdentifyFile(const std::vector<uint8_t>& bytes);
// The file read as the game reads its files (a regular file of at most a
// game file's size); MISSING, with the reader's words, when it cannot be.
FileFound IdentifyFile(const std::string& path);

// "1,234": a count with thousands separated.
std::string WithCommas(uint64_t n);

// A whole decimal number from lo to hi and nothing else; false otherwise.
bool ParseWholeNumber(const char* text, long lo, long hi, long& value);

}  // namespace builder
