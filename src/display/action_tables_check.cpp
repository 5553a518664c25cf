/*
 * Looks for values in the two table images that would lead outside the tables, stopping at the
 * first one and describing it in the caller's buffer, which is also the return value.
 */
#include "display/action_tables_check.h"

#include <cstdio>

const char* CheckActionTables(const TablesItem559& t559, const TablesItem560& t560, char* why, size_t size) {
  size_t at = 0;
  const size_t limit = sizeof t560.ActionNames;
  // The names lie end to end, each closed by a zero byte, so `at` carries on from one action to
  // the next: "AB" then "C" take bytes 0-2 and 3-4.
  for (int type = 0; type < kAttackTypeCount; ++type) {
    while (at < limit && t560.ActionNames[at] != 0) ++at;
    if (at >= limit) {
      std::snprintf(why, size, "The action names overrun their %zu bytes at action %d", limit, type);
      return why;
    }
    ++at;
  }
  for (int type = 0; type < kAttackTypeCount; ++type)
    if (t560.AttackSkill[type] >= 20) {
      std::snprintf(why, size, "Action %d exercises skill %d; there are 20", type, t560.AttackSkill[type]);
      return why;
    }
  for (int s = 0; s < kActionSetCount; ++s)
    for (int k = 0; k < 3; ++k) {
      const int type = t560.actionSets[s].types[k];
      // 255 is let through ahead of the range test, as it is not used as an index here.
      if (type != 255 && type >= kAttackTypeCount) {
        std::snprintf(why, size, "Action set %d names action %d; there are %d", s, type, kAttackTypeCount);
        return why;
      }
    }
  for (int i = 0; i < static_cast<int>(sizeof t559.objectInfo / sizeof t559.objectInfo[0]); ++i)
    if (t559.objectInfo[i].actionSet >= kActionSetCount) {
      std::snprintf(why, size, "Object %d has action set %d; there are %d", i, t559.objectInfo[i].actionSet,
                    kActionSetCount);
      return why;
    }
  return nullptr;
}
