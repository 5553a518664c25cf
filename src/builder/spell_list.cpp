/*
 * Turns the text of a spell list into rune, power factor and spell tables, one line at a time, and
 * stops at the first error with its line number. Each line is cut at a comment, split by Words and
 * handled by its first word, with Number checking each value's range. Spell lines look their runes
 * up in the names read so far, so all four rune rows must come first. The power factors may stand
 * anywhere, but must be there by the end.
 */
#include "builder/spell_list.h"

#include <sstream>
#include <vector>

namespace builder {

namespace {

// Runes are numbered row by row, 96 + 6 * row + button, so the codes run from 96 to 119 and each
// fits one byte.
constexpr int kFirstRune = 96;

// Takes plain digits only, without sign or spaces. The limit of six digits keeps v at 999999 or
// less, so it cannot overflow. `out` changes only on success.
bool Number(const std::string& text, int lo, int hi, int& out) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// Splits a line into words; a quoted title is one word (without its quotes).
std::vector<std::string> Words(const std::string& line, bool& quoteOpen) {
  std::vector<std::string> out;
  quoteOpen = false;
  size_t i = 0;
  while (i < line.size()) {
    // The carriage return counts as a blank, so lines ending in CR LF read the same.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        quoteOpen = true;
        return out;
      }
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

}  // namespace

// `out` is cleared first and filled as lines are read, so after a failure it holds a partial list.
bool ParseSpellList(const std::string& text, SpellList& out, std::string& error) {
  out = SpellList{};
  bool rowSeen[4] = {}, factorsSeen = false;
  int spells = 0;
  std::istringstream in(text);
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = "spell list line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const size_t hash = line.find('#');
    // Cuts only at a # with no quote before it, which lets a quoted title contain one. After a
    // quoted title a # is therefore not a comment.
    if (hash != std::string::npos && line.find('"') > hash) line.resize(hash);
    bool open = false;
    std::vector<std::string> w = Words(line, open);
    if (open) return fail("a title without its closing quote");
    if (w.empty()) continue;
    if (w[0] == "runes") {
      int row = 0;
      if (w.size() != 8 || !Number(w[1], 0, 3, row)) return fail("runes takes a row 0-3 and six NAME=COST");
      if (rowSeen[row]) return fail("row " + w[1] + " is given twice");
      rowSeen[row] = true;
      for (int i = 0; i < 6; ++i) {
        const size_t eq = w[2 + i].find('=');
        int cost = 0;
        if (eq == std::string::npos || eq == 0 || !Number(w[2 + i].substr(eq + 1), 0, 255, cost))
          return fail("'" + w[2 + i] + "' is not NAME=COST (a cost 0-255)");
        const std::string name = w[2 + i].substr(0, eq);
        // Slots not yet filled are empty and never match, because an empty name was refused above.
        for (const std::string& other : out.runeNames)
          if (other == name) return fail("the rune name '" + name + "' is used twice");
        out.runeNames[6 * row + i] = name;
        out.runeCosts[6 * row + i] = static_cast<uint8_t>(cost);
      }
    } else if (w[0] == "power-factors") {
      if (w.size() != 7) return fail("power-factors takes six numbers");
      for (int i = 0; i < 6; ++i) {
        int f = 0;
        if (!Number(w[1 + i], 0, 255, f)) return fail("a power factor is 0-255");
        out.powerFactors[i] = static_cast<uint8_t>(f);
      }
      factorsSeen = true;
    } else if (w[0] == "spell") {
      if (spells == 25) return fail("more than 25 spells");
      for (bool seen : rowSeen)
        if (!seen) return fail("the runes of all four rows come before the spells");
      if (w.size() < 4) return fail("spell takes a title, runes, difficulty, skill, a kind and ticks");
      SpellListSpell s;
      s.title = w[1];
      size_t k = 2;
      int row = 0;
      // The runes end at the first word with an =, which no rune name can contain.
      for (; k < w.size() && w[k].find('=') == std::string::npos; ++k, ++row) {
        // Must come before the lookup and the shift: a fifth rune would index past the 24 names
        // and shift by -8.
        if (row > 3) return fail("a spell has at most four runes");
        if (row == 0 && w[k] == "*") continue;
        int found = -1;
        for (int i = 0; i < 6; ++i)
          if (out.runeNames[6 * row + i] == w[k]) found = i;
        if (found < 0) return fail("'" + w[k] + "' is not a rune of row " + std::to_string(row));
        // Row 0 goes to the top byte. For example, * followed by button 2 of row 1 gives 96 + 6 +
        // 2 = 104 in bits 16-23, with the top byte left 0.
        s.symbols |= static_cast<uint32_t>(kFirstRune + 6 * row + found) << (24 - 8 * row);
      }
      if (row < 2) return fail("a spell has a power rune (or *) and at least one more rune");
      bool has[4] = {};
      // Fields may come in any order. The three kinds share has[2], so one of them is enough, and
      // a later one replaces an earlier.
      for (; k < w.size(); ++k) {
        const size_t eq = w[k].find('=');
        const std::string key = w[k].substr(0, eq), value = eq == std::string::npos ? "" : w[k].substr(eq + 1);
        bool ok = false;
        if (key == "difficulty") ok = has[0] = Number(value, 0, 15, s.difficulty);
        else if (key == "skill") ok = has[1] = Number(value, 0, 19, s.skill);
        else if (key == "ticks") ok = has[3] = Number(value, 0, 63, s.ticks);
        else if (key == "potion" || key == "projectile" || key == "effect") {
          s.kind = key == "potion" ? 1 : key == "projectile" ? 2 : 3;
          ok = has[2] = Number(value, 0, key == "effect" ? 8 : key == "potion" ? 15 : 63, s.subKind);
        } else {
          return fail("unknown field '" + key + "'");
        }
        if (!ok) return fail("'" + w[k] + "' is out of range");
      }
      for (bool h : has)
        if (!h) return fail("a spell needs difficulty, skill, a kind and ticks");
      for (int i = 0; i < spells; ++i)
        if (out.spells[i].symbols == s.symbols) return fail("the runes of '" + s.title + "' are taken");
      out.spells[spells++] = s;
    } else {
      return fail("unknown line '" + w[0] + "'");
    }
  }
  lineNumber = 0;
  if (!factorsSeen) return fail("no power-factors line");
  // The rune rows need no check here, since no spell is accepted before all four are read.
  if (spells != 25) return fail("25 spells are needed, not " + std::to_string(spells));
  return true;
}

}  // namespace builder
