// Outside text shown in a message: a short, printable part of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of a bad line, token or name a message quotes.
constexpr size_t kQuotedInputLength = 60;

// At most limit bytes of text, then "..." when there was more; NUL, control
// bytes and DEL are shown escaped (\0, \t, \n, \r, \xNN), so a message is
// never cut short or broken across lines by what it quotes.
std::string QuoteInput(std::string_view text, size_t limit = kQuotedInputLength);

// The same between single quotes: 'text'.
std::string QuotedInput(std::string_view text, size_t limit = kQuotedInputLength);

// Every NUL, control byte and DEL of a whole message escaped as above; the
// message's own line breaks are kept.
std::string EscapeControlBytes(std::string_view text);
