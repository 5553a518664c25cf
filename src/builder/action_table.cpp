/*
 * Turns the readable action table into an ActionTable, or into an error message that starts with a
 * line number. One pass over the text checks the action, object and class lines and puts the set
 * lines aside; these are resolved afterwards, so a set may name an action given further down. The
 * result is built in a local table and moved to the caller only at the end, so a failed parse
 * leaves the caller's table as it was. The embedded text goes through the same parser.
 */
#include "builder/action_table.h"
#include "builder/built_in_source.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "common/table_images.h"

namespace builder {

namespace {

constexpr const char* kBuiltInText =
#include "action_table.inc"
    ;

// Accepts a decimal number only if it fills the whole string, so "12x" fails. A value too large
// for long is clamped by strtol and then fails the range test. On failure *out is untouched.
bool Number(const std::string& s, long low, long high, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == nullptr || *end != 0 || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool ParseActionTable(const std::string& text, ActionTable* out, std::string* error) {
  ActionTable t;
  // A set that no line gives keeps its default row. Set 0 always does, since set lines start at 1.
  t.sets.assign(kActionSetCount, ActionSetRow{});
  std::array<bool, kAttackTypeCount> seen{};
  std::map<std::string, int> byName;
  std::istringstream in(text);
  int line = 0;
  // Reads `line` at the time of the call, so it must be right before each failure; 0 marks a fault
  // of the whole table.
  auto fail = [&](const std::string& why) {
    *error = std::to_string(line) + ": " + why;
    return false;
  };
  std::vector<std::vector<std::string>> setLines;
  std::vector<int> setLineNumbers;
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    if (w[0] == "action") {
      int type = 0;
      if (w.size() != 10 || !Number(w[1], 0, kAttackTypeCount - 1, &type))
        return fail("action: give TYPE (0-43) NAME and seven numbers");
      if (seen[type]) return fail("action " + w[1] + " is given twice");
      ActionTypeRow& r = t.types[type];
      r.name = w[2];
      if (r.name.size() > 12) return fail("action: a name of at most 12 characters");
      int* values[7] = {&r.experience, &r.skill, &r.defence, &r.stamina, &r.hit, &r.damage, &r.ticks};
      for (int k = 0; k < 7; ++k) {
        // Only the third value, defence, may be negative; skill stops at 19 and the others at 255.
        const long low = k == 2 ? -128 : 0, high = k == 1 ? 19 : k == 2 ? 127 : 255;
        if (!Number(w[3 + k], low, high, values[k]))
          return fail("action: value " + std::to_string(k + 1) + " is not a number from " + std::to_string(low) +
                      " to " + std::to_string(high));
      }
      seen[type] = true;
      byName[r.name] = type;
    } else if (w[0] == "set") {
      setLines.push_back(w);
      setLineNumbers.push_back(line);
    } else if (w[0] == "object" || w[0] == "class") {
      const bool object = w[0] == "object";
      if (w.size() != (object ? 4u : 3u)) return fail(object ? "object: give KIND TYPE SET" : "class: give TYPE CLASS");
      int type = 0, value = 0;
      if (object) {
        // Each kind has its first object index and its number of types. The ranges adjoin: 23-68,
        // 69-126 and 127-179, so clothing 2 becomes index 71.
        static const std::map<std::string, std::pair<int, int>> kKinds = {
            {"weapon", {23, 46}}, {"clothing", {69, 58}}, {"misc", {127, 53}}};
        auto kind = kKinds.find(w[1]);
        if (kind == kKinds.end()) return fail("object: the kind is weapon, clothing or misc");
        if (!Number(w[2], 0, kind->second.second - 1, &type)) return fail("object: no such type of " + w[1]);
        if (!Number(w[3], 0, kActionSetCount - 1, &value))
          return fail("object: a set from 0 to " + std::to_string(kActionSetCount - 1));
        t.objectSets.emplace_back(kind->second.first + type, value);
      } else {
        if (!Number(w[1], 0, 45, &type) || !Number(w[2], 0, 255, &value))
          return fail("class: a weapon type 0-45 and a class 0-255");
        t.weaponClasses.emplace_back(type, value);
      }
    } else {
      return fail("unknown line '" + w[0].substr(0, 20) + "' (action, set, object, class)");
    }
  }
  for (int type = 0; type < kAttackTypeCount; ++type)
    if (!seen[type]) {
      line = 0;
      return fail("action " + std::to_string(type) + " is missing");
    }
  size_t bytes = 0;
  // Each name counts one byte beyond its length.
  for (const ActionTypeRow& r : t.types) bytes += r.name.size() + 1;
  if (bytes > 300) {
    line = 0;
    return fail("the names take " + std::to_string(bytes) + " bytes, more than 300");
  }
  for (size_t i = 0; i < setLines.size(); ++i) {
    const std::vector<std::string>& w = setLines[i];
    line = setLineNumbers[i];
    int n = 0;
    // The word count includes "set" and N, so one, two or three actions make 3, 5 or 7 words.
    if (w.size() < 3 || w.size() > 7 || w.size() % 2 != 1 || !Number(w[1], 1, kActionSetCount - 1, &n))
      return fail("set: give N (1-" + std::to_string(kActionSetCount - 1) + ") FIRST [SECOND LEVEL [THIRD LEVEL]]");
    ActionSetRow row;
    const size_t count = w.size() == 3 ? 1 : (w.size() - 1) / 2;
    for (size_t k = 0; k < count; ++k) {
      const std::string& name = k == 0 ? w[2] : w[1 + 2 * k];
      auto it = byName.find(name);
      if (it == byName.end()) return fail("set: no action is named " + name.substr(0, 20));
      row.types[k] = it->second;
      if (k == 0) continue;
      const std::string& level = w[2 + 2 * k];
      const bool charges = !level.empty() && level[0] == '*';
      int value = 0;
      if (!Number(charges ? level.substr(1) : level, 0, 127, &value)) return fail("set: a LEVEL 0-127, * for charges");
      // Levels stop at 127, which leaves bit 7 free to mark charges: "*2" is stored as 130, "2" as
      // 2.
      row.levels[k] = value | (charges ? 0x80 : 0);
    }
    // A later line for the same set replaces the earlier one.
    t.sets[static_cast<size_t>(n)] = row;
  }
  *out = std::move(t);
  return true;
}

const ActionTable& BuiltInActionTable() {
  return ParsedBuiltInSource<ActionTable>(kBuiltInText, "data/actions.table", ParseActionTable);
}

}  // namespace builder
