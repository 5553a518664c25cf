/*
 * Both quoting and whole-message escaping go through one per-byte helper, so a given control byte
 * looks the same in either, line breaks aside.
 */
#include "common/message_text.h"

#include <cstdio>

namespace {

void AppendEscaped(std::string* out, unsigned char c) {
  switch (c) {
    case 0: *out += "\\0"; return;
    case '\t': *out += "\\t"; return;
    case '\n': *out += "\\n"; return;
    case '\r': *out += "\\r"; return;
    default: break;
  }
  // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
  if (c < 0x20 || c == 0x7F) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    *out += hex;
    return;
  }
  *out += static_cast<char>(c);
}

}  // namespace

std::string QuoteInput(std::string_view text, size_t limit) {
  std::string out;
  // The limit counts input bytes before escaping, so 60 bytes of 0x01 give 240 characters.
  const size_t shown = text.size() < limit ? text.size() : limit;
  for (size_t i = 0; i < shown; ++i) AppendEscaped(&out, static_cast<unsigned char>(text[i]));
  if (shown < text.size()) out += "...";
  return out;
}

std::string QuotedInput(std::string_view text, size_t limit) {
  std::string out = "'";
  out += QuoteInput(text, limit);
  out += '\'';
  return out;
}

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Only \n is exempt: a \r before it still becomes a visible escape.
    if (c == '\n') out += c;
    else AppendEscaped(&out, static_cast<unsigned char>(c));
  }
  return out;
}
