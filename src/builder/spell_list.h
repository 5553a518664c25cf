// The readable spell list (data/spells.txt, embedded in the builder at build
// time): the runes and their mana costs, the power factors and the 25 spells
// that vyrdata writes into the game tables.
#pragma once

#include <cstdint>
#include <string>

namespace builder {

struct SpellListSpell {
  std::string title;
  uint32_t symbols = 0;  // first rune in bits 24-31 (0: any power rune)
  int difficulty = 0, skill = 0, kind = 0, subKind = 0, ticks = 0;
};

struct SpellList {
  std::string runeNames[24];  // 6 x row + button
  uint8_t runeCosts[24] = {};
  uint8_t powerFactors[6] = {};
  SpellListSpell spells[25];
};

// Reads a spell list; false with the line and what is wrong.
bool ParseSpellList(const std::string& text, SpellList& out, std::string& error);
// The list the build embedded (data/spells.txt).
const char* BuiltInSpellListText();

}  // namespace builder
