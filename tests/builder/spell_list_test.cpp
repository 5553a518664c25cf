// The readable spell list the demo graphics take their spells from, and the
// rune glyphs the font draws them with.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "builder/demo_font.h"
#include "builder/spell_list.h"

namespace {

using builder::ParseSpellList;
using builder::SpellList;

// Collects the runes and the sub-kinds over the whole list first, because no single spell has to
// use them all, then compares the sets.
TEST(SpellList, TheBuiltInListHasEveryRuneEffectMissileAndPotion) {
  SpellList list;
  std::string error;
  ASSERT_TRUE(ParseSpellList(builder::BuiltInSpellListText(), list, error)) << error;
  std::set<int> runes, effects, missiles, potions;
  bool anyPower = false;
  for (const auto& s : list.spells) {
    // The four runes are packed one to a byte, the first in the top byte; a zero byte holds no
    // rune and is left out.
    for (int r = 0; r < 4; ++r)
      if (const int rune = static_cast<int>(s.symbols >> (24 - 8 * r) & 0xff)) runes.insert(rune);
    anyPower = anyPower || (s.symbols >> 24) == 0;
    (s.kind == 1 ? potions : s.kind == 2 ? missiles : effects).insert(s.subKind);
    EXPECT_LT(s.skill, 20) << s.title;
  }
  // Every rune of rows 1-3 is in some spell; the power runes through a wildcard.
  EXPECT_TRUE(anyPower);
  // Six runes a row, so rows 1 to 3 are 102 to 119 and the power row is 96 to 101.
  for (int rune = 102; rune < 120; ++rune) EXPECT_TRUE(runes.count(rune)) << rune;
  EXPECT_EQ(effects, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(missiles, (std::set<int>{0, 2, 3, 6, 7}));
  EXPECT_EQ(potions, (std::set<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  for (int f : list.powerFactors) EXPECT_GT(f, 0);
}

TEST(SpellList, AWrongLineIsNamedWithWhatIsWrong) {
  const std::string head =
      "runes 0 a=1 b=1 c=1 d=1 e=1 f=1\nruns 1 g=1 h=1 i=1 j=1 k=1 l=1\n";
  const std::string rows =
      "runes 0 a=1 b=1 c=1 d=1 e=1 f=1\nrunes 1 g=1 h=1 i=1 j=1 k=1 l=1\n"
      "runes 2 m=1 n=1 o=1 p=1 q=1 r=1\nrunes 3 s=1 t=1 u=1 v=1 w=1 x=1\npower-factors 8 8 8 8 8 8\n";
  struct Case {
    std::string text, says;
  } cases[] = {
      {head, "line 2: unknown line 'runs'"},
      {rows + "spell \"A\" * g difficulty=1 skill=20 effect=0 ticks=1\n", "line 6: 'skill=20' is out of range"},
      {rows + "spell \"A\" * m difficulty=1 skill=2 effect=0 ticks=1\n", "line 6: 'm' is not a rune of row 1"},
      {rows + "spell \"A\" * g difficulty=1 skill=2 effect=9 ticks=1\n", "'effect=9' is out of range"},
      {rows + "spell \"A\" * g difficulty=1 skill=2 ticks=1\n", "a spell needs difficulty, skill, a kind and ticks"},
      {rows + "spell \"A\" * g difficulty=1 skill=2 effect=0 ticks=1\nspell \"B\" * g difficulty=1 skill=2 "
              "effect=1 ticks=1\n",
       "line 7: the runes of 'B' are taken"},
      {rows + "spell \"A\" * g difficulty=1 skill=2 effect=0 ticks=1\n", "25 spells are needed, not 1"},
      {rows + "spell \"A * g\n", "a title without its closing quote"},
      {"runes 0 a=1 a=1 c=1 d=1 e=1 f=1\n", "the rune name 'a' is used twice"},
  };
  for (const Case& c : cases) {
    SpellList list;
    std::string error;
    EXPECT_FALSE(ParseSpellList(c.text, list, error)) << c.says;
    // Only a part of the message is compared, so a case may leave out the line number.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DemoFont, TheTwentyFourRunesAreDistinctAndLowerCaseFoldsOnlyAfterThem) {
  std::set<std::vector<uint8_t>> glyphs;
  // Codes 96 to 119 hold the runes, in the place where ASCII has the letters up to 'w'.
  for (int c = 96; c < 120; ++c) {
    std::vector<uint8_t> rows;
    for (int r = 0; r < 6; ++r) rows.push_back(builder::GlyphRow(c, r));
    EXPECT_NE(rows, std::vector<uint8_t>(6, 0)) << c;
    glyphs.insert(rows);
  }
  // A set keeps equal glyphs once, so 24 entries mean that no two runes look alike.
  EXPECT_EQ(glyphs.size(), 24u);
  // 'y' is 121, past the last rune, so it is drawn as its capital.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(builder::GlyphRow('y', r), builder::GlyphRow('Y', r));
}

}  // namespace
