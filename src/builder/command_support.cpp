/*
 * Tells what kind of file a command was handed, and parses and formats numbers for the commands.
 * Identification runs from the strictest test to the loosest: fixed signatures, then an index
 * whose sizes must add up, then a full dungeon read, then a look for control characters. The first
 * match wins, so the order of the tests is part of the result.
 */
#include "builder/command_support.h"

#include <cstdio>
#include <cstring>

#include "builder/dungeon_reference_reader.h"
#include "frame/whole_files.h"

namespace builder {
namespace {

bool BeginsWith(const std::vector<uint8_t>& b, const char* magic, size_t n) {
  return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// The main graphics file's index: a count, in one of two byte orders, then
// the packed and the unpacked size of every item; the packed sizes add up to
// the rest of the file.
bool IsMainGraphics(const std::vector<uint8_t>& b, uint32_t& items) {
  if (b.size() < 2) return false;
  // Read as a big-endian count these two bytes would mean 384 items, so that count is always taken
  // as the little-endian marker.
  const bool little = b[0] == 0x01 && b[1] == 0x80;
  const size_t head = little ? 4 : 2;
  if (b.size() < head) return false;
  const uint32_t n = little ? (b[2] | b[3] << 8) : (b[0] << 8 | b[1]);
  // Each item has two 2-byte sizes. The whole index must be present before the loop below reads
  // from it.
  if (n == 0 || b.size() < head + 4u * n) return false;
  uint64_t total = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = head + 2u * i;
    total += little ? (b[at] | b[at + 1] << 8) : (b[at] << 8 | b[at + 1]);
  }
  // Two big-endian items packed to 10 and 20 bytes need 2 + 8 + 30 = 40 bytes exactly; one byte
  // more or less is no match.
  if (head + 4u * n + total != b.size()) return false;
  items = n;
  return true;
}

// Looks at the first 4096 bytes at most. Bytes from 0x80 up pass, so UTF-8 text counts as text.
bool IsText(const std::vector<uint8_t>& b) {
  const size_t n = b.size() < 4096 ? b.size() : 4096;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = b[i];
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
  }
  return true;
}

bool HasDungeonLine(const std::vector<uint8_t>& b) {
  const std::string s(b.begin(), b.end());
  size_t at = 0;
  while (at < s.size()) {
    // A newline is not skipped, so a blank line cannot match the text of the line after it.
    const size_t first = s.find_first_not_of(" \t", at);
    if (first != std::string::npos && s.compare(first, 9, "dungeon \"") == 0) return true;
    const size_t next = s.find('\n', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return false;
}

std::string FirstBytes(const std::vector<uint8_t>& b) {
  std::string s;
  char hex[4];
  for (size_t i = 0; i < b.size() && i < 8; ++i) {
    std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", b[i]);
    s += hex;
  }
  return s;
}

}  // namespace

std::string WithCommas(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: 1234567 gets one before the 2 and one
    // before the 5. Testing i keeps 123456 from starting with a comma.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A plus sign, a space or a lone minus is refused, and value is written only on success.
bool ParseWholeNumber(const char* text, long lo, long hi, long& value) {
  if (!text || !*text) return false;
  const bool negative = *text == '-';
  const char* p = negative ? text + 1 : text;
  if (!*p) return false;
  long v = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Tested before the multiplication, so v reaches at most 1000000009, which fits even a 32-bit
    // long.
    if (v > 100000000L) return false;  // far outside any range a command takes
    v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

FileFound IdentifyFile(const std::vector<uint8_t>& b) {
  uint32_t items = 0;
  if (b.empty()) return {FileKind::EMPTY, "an empty file"};
  if (BeginsWith(b, "\x89PNG\r\n\x1a\n", 8)) return {FileKind::PNG, "a PNG picture"};
  if (BeginsWith(b, "VYRg", 4)) return {FileKind::CUSTOM_GRAPHICS, "a custom graphics file (it begins with \"VYRg\")"};
  if (IsMainGraphics(b, items))
    return {FileKind::MAIN_GRAPHICS, "a main graphics file (an index of " + WithCommas(items) + " items)"};
  DungeonFileImage image;
  std::string error;
  // The builder's reader must accept the whole file; a file without a version section is reported
  // as the old form.
  if (ReadReferenceDungeon(b, image, error)) {
    const std::string form = image.section.present ? std::string("version ") + image.section.version
                                                   : std::string("the old form, version @");
    return {FileKind::DUNGEON, "a dungeon file (" + form + ")"};
  }
  if (IsText(b))
    return HasDungeonLine(b) ? FileFound{FileKind::DUNGEON_SOURCE, "a dungeon source (text)"}
                             : FileFound{FileKind::TEXT, "a text file"};
  return {FileKind::UNKNOWN,
          "a file of " + WithCommas(b.size()) + " bytes of no kind vyrdata knows (it begins " + FirstBytes(b) + ")"};
}

FileFound IdentifyFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, kMaxGameFileBytes, &bytes, &why)) return {FileKind::MISSING, why};
  return IdentifyFile(bytes);
}

}  // namespace builder
