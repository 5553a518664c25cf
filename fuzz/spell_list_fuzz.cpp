// The data builder's reader of the readable spell list, on any text: it
// reads a list or says which line is wrong, and what it reads is a table
// the game's loader accepts (skills 0-19, kinds 1-3, runes in their rows).
#include <cstddef>
#include <cstdint>
#include <string>

#include "builder/spell_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  builder::SpellList list;
  std::string error;
  if (!builder::ParseSpellList(text, list, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const builder::SpellListSpell& s : list.spells) {
    if (s.skill < 0 || s.skill > 19 || s.kind < 1 || s.kind > 3 || s.ticks < 0 || s.ticks > 63) __builtin_trap();
    for (int r = 0; r < 4; ++r) {
      const uint32_t rune = s.symbols >> (24 - 8 * r) & 0xff;
      if (rune != 0 && (rune < 96u + 6 * r || rune > 101u + 6 * r)) __builtin_trap();
    }
  }
  return 0;
}
