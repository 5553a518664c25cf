/*
 * Checks the pure translations from a host key, given as a usage number and a character, to
 * virtual keys, scancodes and control characters, and the text conversion between UTF-8 and
 * Latin-1.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace {

using platform::keys::HostKey;

// The translations that config.txt lines depend on: virtual keys and set-1
// scancodes of the keys the game's maps name.
TEST(KeysTest, VirtualKeysAndScancodes) {
  struct Case {
    int usage;
    int virtualKey;
    int scancode;
  };
  // The arrow rows carry 0x100 above a one-byte scancode, as in 0x14b. The last row shows that
  // usage 0 maps to 0 in both tables.
  const Case cases[] = {
      {0x04, 'A', 0x1e},  {0x1d, 'Z', 0x2c},   {0x1e, '1', 0x02},   {0x27, '0', 0x0b},
      {0x28, 0x0d, 0x1c}, {0x29, 0x1b, 0x01},  {0x2c, 0x20, 0x39},  {0x50, 0x25, 0x14b},
      {0x52, 0x26, 0x148}, {0x4f, 0x27, 0x14d}, {0x51, 0x28, 0x150}, {0x3a, 0x70, 0x3b},
      {0x45, 0x7b, 0x58}, {0x62, 0x60, 0x52},  {0x59, 0x61, 0x4f},  {0x00, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::keys::VirtualKey(HostKey{c.usage, 0}), c.virtualKey) << c.usage;
    EXPECT_EQ(platform::keys::Scancode(HostKey{c.usage, 0}), c.scancode) << c.usage;
  }
}

TEST(KeysTest, ControlCharacters) {
  // With Ctrl held the letter gives its control code, 'c' (0x63) & 0x1f = 3. Escape, Enter and
  // Backspace below need no Ctrl.
  EXPECT_EQ(platform::keys::ControlCharacter(HostKey{0x06, 'c'}, true), 3);  // Ctrl-C
  EXPECT_EQ(platform::keys::ControlCharacter(HostKey{0x06, 'c'}, false), 0);
  EXPECT_EQ(platform::keys::ControlCharacter(HostKey{0x29, 0}, false), 27);
  EXPECT_EQ(platform::keys::ControlCharacter(HostKey{0x28, 0}, false), 13);
  EXPECT_EQ(platform::keys::ControlCharacter(HostKey{0x2a, 0}, false), 8);
}

TEST(KeysTest, TextBetweenUtf8AndLatin1) {
  EXPECT_EQ(platform::keys::Utf8ToLatin1("a\xc3\xa9z"), "a\xe9z");
  // All three bytes of the character are dropped together and the text after it is kept.
  EXPECT_EQ(platform::keys::Utf8ToLatin1("x\xe2\x82\xacy"), "xy");  // the euro sign is not Latin-1
  EXPECT_EQ(platform::keys::Utf8ToLatin1("\xc3"), "");               // a cut sequence
  EXPECT_EQ(platform::keys::Latin1ToUtf8("a\xe9"), "a\xc3\xa9");
}

}  // namespace
