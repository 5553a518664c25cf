// Key translation for hosts whose keyboards are not the handheld's: the game's
// key maps (config.txt's SCAN and MSCAN lines) speak of Windows virtual-key
// codes and PC set-1 scancodes, so every host key is translated to those.
#pragma once

#include <cstdint>
#include <string>

namespace platform::keys {

// A host key, named by the USB HID usage of its position (what SDL calls a
// scancode) and by the character it would type without modifiers.
struct HostKey {
  int usage;      // USB HID keyboard usage (4 = A ... 0x52 = up arrow)
  int character;  // the unmodified character, or 0
};

// The Windows virtual-key code of a key; 0 for keys that have none.
int VirtualKey(const HostKey& key);
// The PC set-1 scancode of a key (extended keys with 0x100 set); 0 for none.
int Scancode(const HostKey& key);
// The control character a key typed with Ctrl (1 to 26), Esc (27), Enter (13),
// Backspace (8) or Tab (9) gives, which hosts do not deliver as text; 0 for none.
int ControlCharacter(const HostKey& key, bool ctrl);

// UTF-8 text to the game's 8-bit characters (Latin-1); characters outside
// Latin-1 are dropped.
std::string Utf8ToLatin1(const std::string& text);
// The game's 8-bit text to UTF-8 for the host's calls.
std::string Latin1ToUtf8(const std::string& text);

}  // namespace platform::keys
