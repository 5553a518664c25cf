// The texts of a dungeon: 5-bit codes, three to a big-endian word, with two
// escapes into the string tables of the game tables, decoded for the wall
// inscriptions (raw codes), for the message area or as plain text; then the
// ".Q." (champion names) and ".R." (text registers of the scripts) escapes
// are expanded.
#pragma once

#include <cstdint>

struct TextRecord;

enum TextMode : uint16_t {
  TEXT_RAW = 0,         // codes for the view's own font; separator 128, end 129
  TEXT_MESSAGE = 1,     // starts with a line break; two separators make one break
  TEXT_PLAIN = 2,       // the separator is a line break
  TEXT_EVEN_HIDDEN = 0x8000,  // decode a text that is not visible as well
};

constexpr uint8_t kRawSeparator = 128;
constexpr uint8_t kRawEnd = 129;
constexpr int kTextRegisterLength = 99;

// Decodes the text of the record into buffer (size bytes). 0, or -1 when an
// escape could not be expanded (the text is then cut where it stood). A text
// that would not fit is cut, with a warning once a run; a bad index or a text
// running past the block decodes as far as the block goes.
int32_t DecodeText(char* buffer, const TextRecord* text, uint16_t mode, int32_t size);
// 1, or 0 when an escape failed.
int32_t ExpandTextEscapes(char* text, int32_t size, bool raw);
// Keeps the first 99 characters of the text as text register n.
bool StoreTextRegister(const char* text, uint16_t n);
