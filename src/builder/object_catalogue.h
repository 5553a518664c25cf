// The readable object catalogue (data/objects.catalogue, built into
// vyrdata): per object its database, type within it, ObjectType, floor
// picture, action set, allowed slots, weight, values, icon art and name.
// vyrdata writes item 559's object information, weapon and clothing tables,
// misc weights and food values and the names item from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace builder {

constexpr int kCatalogueObjects = 180;  // object information entries
constexpr int kCatalogueTypes = 199;    // ObjectTypes, one name each

enum class CatalogueDatabase : uint8_t { kScroll, kChest, kPotion, kWeapon, kClothing, kMisc };

// What an icon shows (the art column); the word before a ':' picks the
// drawing, the colour after it a potion's liquid.
struct CatalogueArt {
  std::string shape;   // empty: no object has this type
  std::string colour;  // a potion's, else empty
};

struct CatalogueObject {
  CatalogueDatabase database = CatalogueDatabase::kScroll;
  int subtype = 0;
  int type = 0;
  int picture = 0;
  int actionSet = 0;
  uint16_t slots = 0;
  int weight = 0;
  // weapon
  int weaponClass = 0, strength = 0, energy = 0, missile = 0, damage = 0;
  // clothing
  int armour = 0, sharp = 0;
  bool shield = false;
  // a food's value (misc of types 168-175)
  int food = 0;
  CatalogueArt art;
  std::string name;
  bool given = false;
};

struct ObjectCatalogue {
  std::array<CatalogueObject, kCatalogueObjects> objects;  // by object information entry
  std::array<std::string, kCatalogueTypes> names;           // by ObjectType
  std::array<CatalogueArt, kCatalogueTypes> arts;           // by ObjectType
  std::array<int, 8> foodValues{};                          // ObjectTypes 168-175
};

// The first object information entry of a database.
int FirstCatalogueEntry(CatalogueDatabase db);

// False with "LINE: reason" in error for a catalogue that is not whole or
// would break the tables (an entry given twice or missing, a type two
// objects share, a type without a name, a name beyond 15 letters, values out
// of their bytes, a food value outside a food type).
bool ParseObjectCatalogue(const std::string& text, ObjectCatalogue* out, std::string* error);
// The catalogue built into vyrdata (parsed once; a broken one ends vyrdata
// with its reason).
const ObjectCatalogue& BuiltInObjectCatalogue();
// The text of the built-in catalogue.
const char* BuiltInObjectCatalogueText();

}  // namespace builder
