/*
 * Turns a monster type number into printable text from a fixed table.
 */
#include "game/monster_names.h"

namespace {

constexpr const char* kNames[27] = {
    "Scorpion", "Slime_Devil", "Giggler", "Flying_Eye", "Hellhound", nullptr, "Screamer", "Rock_Pile", "Rive",
    "Stone_Golem", "Mummy", "Black_Flame", "Skeleton", "Couatl", "Vexirk", "Worm", "Ant_Man", "Muncher",
    "Deth_Knight", "Zytaz", "Water_Elemental", "Oitu", "Demon", "Lord_Xandor", "Dragon", nullptr, "Grey_Lord",
};

}  // namespace

const char* MonsterTypeName(int32_t type) {
  // Entries 5 and 25 are null, so those types get the fallback just as -1 and 27 do.
  const char* name = type >= 0 && type < 27 ? kNames[type] : nullptr;
  return name != nullptr ? name : "Unrecognized_Type";
}
