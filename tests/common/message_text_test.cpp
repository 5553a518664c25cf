/*
 * Checks how raw input becomes text for a message: QuoteInput cuts long input and escapes every
 * control byte it meets here, while EscapeControlBytes lets line feeds through.
 */
#include "common/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageText, QuotedInputIsShortAndPrintable) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {std::string(60, 'a'), std::string(60, 'a')},
      {std::string(10'000'000, 'a'), std::string(60, 'a') + "..."},
      {std::string("a\0b", 3), "a\\0b"},
      {"tab\there\r\n", "tab\\there\\r\\n"},
      {"\x01\x1f\x7f\xc3\xa9", "\\x01\\x1F\\x7F\xc3\xa9"},  // bytes of UTF-8 text stay as they are
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteInput(c.text), c.quoted) << c.quoted;
  EXPECT_EQ(QuoteInput("abcdef", 3), "abc...");
}

TEST(MessageText, AWholeMessageKeepsItsLineBreaks) {
  // The length 17 is needed because the zero byte would otherwise end the string early.
  EXPECT_EQ(EscapeControlBytes(std::string("line one\nline\0two", 17)), "line one\nline\\0two");
}

}  // namespace
