// The readable table of the champions' actions (data/actions.table, built
// into vyrdata): the 44 action types' names and values, the action sets and
// the action set of each object type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace builder {

struct ActionTypeRow {
  std::string name;
  int experience = 0, skill = 0, defence = 0, stamina = 0, hit = 0, damage = 0, ticks = 0;
};

struct ActionSetRow {
  std::array<int, 3> types{255, 255, 255};
  std::array<int, 3> levels{0, 0, 0};  // bit 7: needs charges
};

struct ActionTable {
  std::array<ActionTypeRow, 44> types;
  std::vector<ActionSetRow> sets;                  // 37 entries, 0 unused
  std::vector<std::pair<int, int>> objectSets;     // object-information index, set
  std::vector<std::pair<int, int>> weaponClasses;  // weapon type, class
};

// False with "LINE: reason" in error for a table that does not parse or does
// not fit item 560 (names beyond 300 bytes, a skill beyond 19, a set beyond
// the table).
bool ParseActionTable(const std::string& text, ActionTable* out, std::string* error);
// The table built into vyrdata (parsed once; a broken one ends vyrdata with
// its reason).
const ActionTable& BuiltInActionTable();

}  // namespace builder
