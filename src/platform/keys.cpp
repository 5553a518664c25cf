/*
 * Translates a host key, known by its USB HID usage, into a Windows virtual key, a set-1 scancode
 * or a control character, and converts text between UTF-8 and Latin-1. The three key functions
 * work independently from the same usage and return 0 for a key they do not cover. Nothing is
 * stored between calls.
 */
#include "platform/keys.h"

namespace platform::keys {
namespace {

// USB HID usages of the keys the tables name.
enum Usage : int {
  // Letters, digits, function keys and keypad digits each form an unbroken run, so naming the ends
  // is enough for the range arithmetic below. In both digit runs 0 follows 9.
  U_A = 0x04, U_Z = 0x1d, U_1 = 0x1e, U_0 = 0x27, U_ENTER = 0x28, U_ESCAPE = 0x29,
  U_BACKSPACE = 0x2a, U_TAB = 0x2b, U_SPACE = 0x2c, U_MINUS = 0x2d, U_EQUALS = 0x2e,
  U_F1 = 0x3a, U_F12 = 0x45, U_INSERT = 0x49, U_HOME = 0x4a, U_PAGEUP = 0x4b,
  U_DELETE = 0x4c, U_END = 0x4d, U_PAGEDOWN = 0x4e, U_RIGHT = 0x4f, U_LEFT = 0x50,
  U_DOWN = 0x51, U_UP = 0x52, U_KP_1 = 0x59, U_KP_0 = 0x62,
};

// Set-1 scancodes of the letters A to Z.
constexpr int kLetterScancodes[26] = {0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};
// Set-1 scancodes of the keypad digits 1 to 9 and 0.
constexpr int kKeypadScancodes[10] = {0x4f, 0x50, 0x51, 0x4b, 0x4c, 0x4d, 0x47, 0x48, 0x49, 0x52};

}  // namespace

int VirtualKey(const HostKey& k) {
  const int u = k.usage;
  if (u >= U_A && u <= U_Z) return 'A' + (u - U_A);
  // U_0 is left out because '0' comes before '1' in ASCII: its offset of 9 would give ':' instead.
  if (u >= U_1 && u < U_0) return '1' + (u - U_1);
  if (u == U_0) return '0';
  // 0x70 is VK_F1, so F12 gives 0x70 + 11 = 0x7b.
  if (u >= U_F1 && u <= U_F12) return 0x70 + (u - U_F1);
  if (u >= U_KP_1 && u < U_KP_0) return 0x61 + (u - U_KP_1);  // VK_NUMPAD1 ...
  if (u == U_KP_0) return 0x60;
  switch (u) {
    case U_ENTER: return 0x0d;
    case U_ESCAPE: return 0x1b;
    case U_BACKSPACE: return 0x08;
    case U_TAB: return 0x09;
    case U_SPACE: return 0x20;
    case U_PAGEUP: return 0x21;
    case U_PAGEDOWN: return 0x22;
    case U_END: return 0x23;
    case U_HOME: return 0x24;
    case U_LEFT: return 0x25;
    case U_UP: return 0x26;
    case U_RIGHT: return 0x27;
    case U_DOWN: return 0x28;
    case U_INSERT: return 0x2d;
    case U_DELETE: return 0x2e;
    // These are VK_OEM_MINUS and, below, VK_OEM_PLUS, which names the key that carries both = and
    // +.
    case U_MINUS: return 0xbd;
    case U_EQUALS: return 0xbb;
    default: return 0;
  }
}

int Scancode(const HostKey& k) {
  const int u = k.usage;
  if (u >= U_A && u <= U_Z) return kLetterScancodes[u - U_A];
  if (u >= U_1 && u <= U_0) return 0x02 + (u - U_1);  // 1 is 0x02 ... 0 is 0x0b
  // Set 1 breaks the run after F10 (0x44): F11 is 0x57 and F12 is 0x58.
  if (u >= U_F1 && u <= U_F12) return u - U_F1 < 10 ? 0x3b + (u - U_F1) : 0x57 + (u - U_F1 - 10);
  if (u >= U_KP_1 && u <= U_KP_0) return kKeypadScancodes[u - U_KP_1];
  switch (u) {
    case U_ENTER: return 0x1c;
    case U_ESCAPE: return 0x01;
    case U_BACKSPACE: return 0x0e;
    case U_TAB: return 0x0f;
    case U_SPACE: return 0x39;
    case U_MINUS: return 0x0c;
    case U_EQUALS: return 0x0d;
    // The added 0x100 marks an extended key, which keeps Insert (0x152) apart from keypad 0
    // (0x52).
    case U_INSERT: return 0x152;
    case U_HOME: return 0x147;
    case U_PAGEUP: return 0x149;
    case U_DELETE: return 0x153;
    case U_END: return 0x14f;
    case U_PAGEDOWN: return 0x151;
    case U_RIGHT: return 0x14d;
    case U_LEFT: return 0x14b;
    case U_DOWN: return 0x150;
    case U_UP: return 0x148;
    default: return 0;
  }
}

int ControlCharacter(const HostKey& k, bool ctrl) {
  // Ctrl+A gives 1 and Ctrl+Z gives 26, so Ctrl+M yields the same 13 as Enter.
  if (ctrl && k.usage >= U_A && k.usage <= U_Z) return 1 + (k.usage - U_A);
  switch (k.usage) {
    case U_ESCAPE: return 27;
    case U_ENTER: return 13;
    case U_BACKSPACE: return 8;
    case U_TAB: return 9;
    default: return 0;
  }
}

std::string Utf8ToLatin1(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xe0) == 0xc0 && i + 1 < text.size()) {
      // The lead byte gives five bits and the next byte six: c3 a9 becomes 3 << 6 | 0x29 = 0xe9.
      // Codes from 0x100 up have no Latin-1 form and are dropped without a substitute, so the
      // result can lose characters.
      const unsigned code = (c & 0x1fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3fu);
      if (code < 0x100) out += static_cast<char>(code);
      i += 2;
    } else {
      ++i;  // a longer sequence lies outside Latin-1: skip its bytes
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
    }
  }
  return out;
}

std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes suffice for 0x80 to 0xff: 0xe9 becomes c3 a9. The result can thus be up to twice
      // as long as the input.
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace platform::keys
