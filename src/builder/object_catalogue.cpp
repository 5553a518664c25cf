/*
 * Turns the text of the object catalogue into the tables that are indexed by object information
 * entry and by ObjectType. Each line is split into words and a quoted name, its columns are
 * checked from left to right, and the result goes into a catalogue local to the parser. The first
 * fault ends the parse with its line number. The caller's catalogue is replaced only after the
 * last line, once every entry and every type has been accounted for.
 */
#include "builder/object_catalogue.h"
#include "builder/built_in_source.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "builder/demo_layout.h"
#include "common/table_images.h"

namespace builder {

namespace {

// The included file has to expand to string literals, since it stands as the initialiser here.
constexpr const char* kBuiltInText =
#include "object_catalogue.inc"
    ;

struct DatabaseRow {
  const char* word;
  CatalogueDatabase db;
  int first, count;
};
// The ranges follow each other without gaps: 0, 1, 2, 2 + 21 = 23, 23 + 46 = 69, 69 + 58 = 127,
// and 127 + 53 = 180, which is kCatalogueObjects. A changed count moves every later first entry.
constexpr DatabaseRow kDatabases[] = {
    {"scroll", CatalogueDatabase::kScroll, 0, 1},     {"chest", CatalogueDatabase::kChest, 1, 1},
    {"potion", CatalogueDatabase::kPotion, 2, 21},    {"weapon", CatalogueDatabase::kWeapon, 23, 46},
    {"clothing", CatalogueDatabase::kClothing, 69, 58}, {"misc", CatalogueDatabase::kMisc, 127, 53},
};

// The allowed-slot bits, as the slot masks of item 562 test them.
struct SlotWord {
  const char* word;
  uint16_t bit;
};
constexpr SlotWord kSlots[] = {{"mouth", 0x0001}, {"head", 0x0002},  {"neck", 0x0004},   {"torso", 0x0008},
                               {"legs", 0x0010},  {"feet", 0x0020},  {"pouch", 0x0040},  {"quiver", 0x0080},
                               {"pack", 0x0400}};

// Accepts a decimal number only when it fills the whole word, so "12x" and an empty value fail. A
// number too large for long comes back from strtol as the limit of long, which the range test then
// refuses. On failure *out keeps its value.
bool Number(const std::string& s, long low, long high, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == nullptr || *end != 0 || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// The words of a line and its quoted name (the rest of the line after the
// first '"', up to the next).
bool SplitLine(const std::string& raw, std::vector<std::string>* words, std::string* name, bool* quoted) {
  std::string head = raw;
  *quoted = false;
  // A '#' begins a comment only when it comes before the first quote, so one inside the name is
  // part of the name.
  const size_t hash = raw.find('#'), q = raw.find('"');
  if (hash != std::string::npos && (q == std::string::npos || hash < q)) {
    head.resize(hash);  // a comment line, or a comment before any name
  } else if (q != std::string::npos) {
    const size_t end = raw.find('"', q + 1);
    if (end == std::string::npos) return false;
    *name = raw.substr(q + 1, end - q - 1);
    *quoted = true;
    head = raw.substr(0, q);
    std::string tail = raw.substr(end + 1);
    if (const size_t h = tail.find('#'); h != std::string::npos) tail.resize(h);
    // After the closing quote only blanks or a comment may follow. The '\r' is allowed so that
    // lines ending in CR LF parse too.
    if (tail.find_first_not_of(" \t\r") != std::string::npos) return false;
  }
  std::istringstream in(head);
  for (std::string s; in >> s;) words->push_back(s);
  return true;
}

}  // namespace

int FirstCatalogueEntry(CatalogueDatabase db) {
  for (const DatabaseRow& r : kDatabases)
    if (r.db == db) return r.first;
  return 0;
}

bool ParseObjectCatalogue(const std::string& text, ObjectCatalogue* out, std::string* error) {
  ObjectCatalogue c;
  // These two arrays keep one type from being claimed twice, whichever line comes first: named
  // marks a type that has its name from either kind of line, owner holds the entry of the object
  // that uses it, or -1.
  std::array<bool, kCatalogueTypes> named{};
  std::array<int, kCatalogueTypes> owner;
  owner.fill(-1);
  std::istringstream in(text);
  int line = 0;
  auto fail = [&](const std::string& why) {
    *error = std::to_string(line) + ": " + why;
    return false;
  };
  // Both kinds of line store their name through here. The range from ' ' to 'Z' shuts out small
  // letters, and bytes above 127 fail whether char is signed or not.
  auto setName = [&](int type, const std::string& name) {
    if (name.empty() || name.size() > 15) return fail("a name of 1 to 15 characters");
    for (char ch : name)
      if (ch < ' ' || ch > 'Z') return fail("a name in capitals, digits and punctuation");
    if (named[type]) return fail("type " + std::to_string(type) + " is named twice");
    named[type] = true;
    c.names[type] = name;
    return true;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    std::vector<std::string> w;
    std::string name;
    bool quoted = false;
    if (!SplitLine(raw, &w, &name, &quoted)) return fail("the name goes in double quotes at the end of the line");
    if (w.empty() && !quoted) continue;
    if (w.empty()) return fail("a name needs its line");
    // A name line serves a type that no object has; its art keeps the empty shape.
    if (w[0] == "name") {
      int type = 0;
      if (w.size() != 2 || !quoted || !Number(w[1], 0, kCatalogueTypes - 1, &type))
        return fail("name: give TYPE (0-198) \"NAME\"");
      if (owner[type] >= 0) return fail("name: type " + w[1] + " is an object's; name it on its line");
      if (!setName(type, name)) return false;
      continue;
    }
    const DatabaseRow* db = nullptr;
    for (const DatabaseRow& r : kDatabases)
      if (w[0] == r.word) db = &r;
    if (db == nullptr) return fail("unknown line '" + w[0].substr(0, 20) + "' (a database or name)");
    // Nine words are the database, the six columns up to WEIGHT, at least one value and the art.
    // An object without values therefore still needs a "-" in that place.
    if (w.size() < 9 || !quoted)
      return fail(w[0] + ": give SUB TYPE PIC SET SLOTS WEIGHT VALUES ART \"NAME\"");
    CatalogueObject o;
    o.database = db->db;
    if (!Number(w[1], 0, db->count - 1, &o.subtype)) return fail(w[0] + ": no such type of " + w[0]);
    // The subtype counts within its database: weapon 5 is entry 23 + 5 = 28.
    const int entry = db->first + o.subtype;
    if (c.objects[static_cast<size_t>(entry)].given) return fail(w[0] + " " + w[1] + " is given twice");
    if (!Number(w[2], 0, kCatalogueTypes - 1, &o.type)) return fail("TYPE: an ObjectType from 0 to 198");
    if (owner[o.type] >= 0) return fail("TYPE: " + w[2] + " is another object's type");
    if (named[o.type]) return fail("TYPE: " + w[2] + " is named on a name line");
    if (!Number(w[3], 0, kObjectGraphics - 1, &o.picture))
      return fail("PIC: a floor picture from 0 to " + std::to_string(kObjectGraphics - 1));
    if (!Number(w[4], 0, kActionSetCount - 1, &o.actionSet))
      return fail("SET: an action set from 0 to " + std::to_string(kActionSetCount - 1));
    // A "-" leaves no bits set. Otherwise the words are joined by '+', and "head+neck" gives
    // 0x0002 | 0x0004 = 0x0006.
    if (w[5] != "-") {
      std::istringstream parts(w[5]);
      for (std::string part; std::getline(parts, part, '+');) {
        bool found = false;
        for (const SlotWord& s : kSlots)
          if (part == s.word) {
            o.slots |= s.bit;
            found = true;
          }
        if (!found) return fail("SLOTS: no slot is called '" + part.substr(0, 20) + "'");
      }
    }
    const bool weighed = db->db == CatalogueDatabase::kWeapon || db->db == CatalogueDatabase::kClothing ||
                         db->db == CatalogueDatabase::kMisc;
    if (weighed ? !Number(w[6], 0, 255, &o.weight) : w[6] != "-")
      return fail(weighed ? "WEIGHT: a number from 0 to 255" : "WEIGHT: - (the game weighs these itself)");
    // The values, then the art: the art is the last word.
    const size_t last = w.size() - 1;
    for (size_t k = 7; k < last; ++k) {
      const std::string& v = w[k];
      // The "-" counts only as the sole value word; beside other values it falls through and is
      // refused as unknown.
      if (v == "-" && last == 8) continue;
      if (db->db == CatalogueDatabase::kClothing && v == "shield") {
        o.shield = true;
        continue;
      }
      // "strength=12" becomes a key and a value. A known key without '=' gets an empty value,
      // which Number refuses.
      const size_t eq = v.find('=');
      const std::string key = v.substr(0, eq == std::string::npos ? v.size() : eq);
      const std::string value = eq == std::string::npos ? "" : v.substr(eq + 1);
      struct Field {
        CatalogueDatabase db;
        const char* key;
        int* to;
        long low, high;
      };
      // The pointers lead into this line's object, so a match stores its number directly. A key
      // counts only in its own database: "armour=5" on a weapon line is an unknown value.
      const Field fields[] = {
          {CatalogueDatabase::kWeapon, "class", &o.weaponClass, 0, 255},
          {CatalogueDatabase::kWeapon, "strength", &o.strength, 0, 255},
          {CatalogueDatabase::kWeapon, "energy", &o.energy, 0, 255},
          {CatalogueDatabase::kWeapon, "missile", &o.missile, 0, 255},
          {CatalogueDatabase::kWeapon, "damage", &o.damage, 0, 255},
          {CatalogueDatabase::kClothing, "armour", &o.armour, 0, 255},
          {CatalogueDatabase::kClothing, "sharp", &o.sharp, 0, 127},
          {CatalogueDatabase::kMisc, "food", &o.food, 0, 32767},
      };
      bool found = false;
      for (const Field& f : fields)
        if (f.db == db->db && key == f.key) {
          if (!Number(value, f.low, f.high, f.to))
            return fail(key + ": a number from " + std::to_string(f.low) + " to " + std::to_string(f.high));
          found = true;
        }
      if (!found) return fail(w[0] + ": no value '" + v.substr(0, 20) + "'");
      // This relies on TYPE having been read before the values. It also keeps the index type - 168
      // below within the eight food values.
      if (key == "food" && (o.type < 168 || o.type > 175)) return fail("food: only types 168-175 are foods");
    }
    const std::string& art = w[last];
    // The colour is optional: "flask:green" gives shape "flask" and colour "green", while a word
    // without a colon is all shape. Neither word is checked against a list here.
    const size_t colon = art.find(':');
    o.art.shape = art.substr(0, colon);
    if (colon != std::string::npos) o.art.colour = art.substr(colon + 1);
    o.name = name;
    o.given = true;
    // The name is the last thing that can fail, so nothing of this object is recorded before it is
    // accepted.
    if (!setName(o.type, name)) return false;
    owner[o.type] = entry;
    c.arts[static_cast<size_t>(o.type)] = o.art;
    if (o.food != 0) c.foodValues[static_cast<size_t>(o.type - 168)] = o.food;
    c.objects[static_cast<size_t>(entry)] = o;
  }
  line = 0;
  for (int e = 0; e < kCatalogueObjects; ++e)
    if (!c.objects[static_cast<size_t>(e)].given) return fail("object information entry " + std::to_string(e) + " is missing");
  for (int t = 0; t < kCatalogueTypes; ++t)
    if (!named[t]) return fail("type " + std::to_string(t) + " has no name");
  *out = std::move(c);
  return true;
}

const char* BuiltInObjectCatalogueText() { return kBuiltInText; }

const ObjectCatalogue& BuiltInObjectCatalogue() {
  return ParsedBuiltInSource<ObjectCatalogue>(kBuiltInText, "data/objects.catalogue", ParseObjectCatalogue);
}

}  // namespace builder
