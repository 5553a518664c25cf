// The readable object catalogue: the built-in one gives the game's fixed
// types to the things they mean, and a catalogue that would break the
// tables is refused with its line.
#include "builder/object_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/action_table.h"

namespace {

using builder::CatalogueDatabase;

// The catalogue's entry of database `db`'s type `sub`.
const builder::CatalogueObject& Entry(CatalogueDatabase db, int sub) {
  return builder::BuiltInObjectCatalogue().objects[static_cast<size_t>(builder::FirstCatalogueEntry(db) + sub)];
}

TEST(ObjectCatalogue, TheFixedTypesBelongToTheThingsTheGameMeansByThem) {
  const builder::ObjectCatalogue& c = builder::BuiltInObjectCatalogue();
  EXPECT_EQ(Entry(CatalogueDatabase::kScroll, 0).type, 30);
  EXPECT_EQ(Entry(CatalogueDatabase::kChest, 0).type, 144);
  EXPECT_EQ(Entry(CatalogueDatabase::kWeapon, 2).type, 4);  // the demo's torch
  EXPECT_EQ(Entry(CatalogueDatabase::kPotion, 20).type, 195);
  EXPECT_EQ(c.names[30], "SCROLL");
  EXPECT_EQ(c.names[31], "SCROLL");
  EXPECT_EQ(c.names[144], "CHEST");
  EXPECT_EQ(c.names[4], "TORCH");
  EXPECT_EQ(c.names[7], "TORCH");
  EXPECT_EQ(c.names[8], "WATERSKIN");
  EXPECT_EQ(c.names[12], "LIGHT NECKLACE");
  EXPECT_EQ(c.names[147], "BONES");
  EXPECT_EQ(c.names[195], "EMPTY FLASK");
  // Every food type has a food value; no two objects share a type; every
  // action set an object names offers an action.
  for (int t = 168; t <= 175; ++t) EXPECT_GT(c.foodValues[static_cast<size_t>(t - 168)], 0) << t;
  std::array<int, builder::kCatalogueTypes> owners{};
  const builder::ActionTable& actions = builder::BuiltInActionTable();
  for (const builder::CatalogueObject& o : c.objects) {
    EXPECT_EQ(++owners[static_cast<size_t>(o.type)], 1) << o.name;
    EXPECT_FALSE(o.art.shape.empty()) << o.name;
    if (o.actionSet) {
      EXPECT_NE(actions.sets[static_cast<size_t>(o.actionSet)].types[0], 255) << o.name;
    }
  }
}

// A whole catalogue with `line` put in place of the line that starts with
// `replaced` (or added when it is empty).
std::string Edited(const std::string& replaced, const std::string& line) {
  std::string text = builder::BuiltInObjectCatalogueText();
  if (replaced.empty()) return text + line + "\n";
  const size_t at = text.find("\n" + replaced);
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at + 1);
  return text.substr(0, at + 1) + line + text.substr(end);
}

TEST(ObjectCatalogue, ACatalogueThatWouldBreakTheTablesIsRefusedWithWhy) {
  const struct {
    std::string replaced, line, error;
  } cases[] = {
      {"", "scroll 0 30 0 0 pack - - scroll \"SCROLL\"", "scroll 0 is given twice"},
      {"weapon   45", "", "object information entry 68 is missing"},
      {"weapon    1", "weapon 1 4 10 3 pack 6 - dagger \"DAGGER\"", "TYPE: 4 is another object's type"},
      {"weapon    1", "weapon 1 24 85 3 pack 6 - dagger \"DAGGER\"", "PIC: a floor picture from 0 to 84"},
      {"weapon    1", "weapon 1 24 10 37 pack 6 - dagger \"DAGGER\"", "SET: an action set from 0 to 36"},
      {"weapon    1", "weapon 1 24 10 3 hand 6 - dagger \"DAGGER\"", "SLOTS: no slot is called 'hand'"},
      {"weapon    1", "weapon 1 24 10 3 pack 256 - dagger \"DAGGER\"", "WEIGHT: a number from 0 to 255"},
      {"weapon    1", "weapon 1 24 10 3 pack 6 armour=3 dagger \"DAGGER\"", "weapon: no value 'armour=3'"},
      {"weapon    1", "weapon 1 24 10 3 pack 6 damage=300 dagger \"DAGGER\"", "damage: a number from 0 to 255"},
      {"weapon    1", "weapon 1 24 10 3 pack 6 - dagger \"A VERY LONG DAGGER\"", "a name of 1 to 15 characters"},
      {"weapon    1", "weapon 1 24 10 3 pack 6 - dagger \"dagger\"", "a name in capitals, digits and punctuation"},
      {"weapon    1", "weapon 1 24 10 3 pack 6 - dagger DAGGER", "weapon: give SUB TYPE PIC SET SLOTS WEIGHT VALUES ART \"NAME\""},
      {"misc      0", "misc 0 0 41 0 pack 1 food=5 compass \"COMPASS\"", "food: only types 168-175 are foods"},
      {"potion    0", "potion 0 14 2 0 pack 3 - potion \"RED POTION\"", "WEIGHT: - (the game weighs these itself)"},
      {"name   1", "name 0 \"COMPASS\"", "name: type 0 is an object's; name it on its line"},
      {"name   1", "", "type 1 has no name"},
      {"", "spell 1", "unknown line 'spell' (a database or name)"},
  };
  for (const auto& c : cases) {
    const std::string text = Edited(c.replaced, c.line);
    ASSERT_FALSE(text.empty()) << c.replaced;
    builder::ObjectCatalogue catalogue;
    std::string error;
    EXPECT_FALSE(builder::ParseObjectCatalogue(text, &catalogue, &error)) << c.error;
    EXPECT_EQ(error.substr(error.find(": ") + 2), c.error);
  }
}

}  // namespace
