// A stand-in for the champions' removal of a possession, until the
// possessions are built: the slot is written down in the vector that
// `removedSlots` points at (when it points anywhere), the slot emptied and
// its object handed back.
#pragma once

#include <cstdint>
#include <vector>

#include "common/champion_fields.h"
#include "common/game_record.h"
#include "common/rn.h"

namespace vyrtest {

inline std::vector<int>* removedSlots = nullptr;

inline RN RemovePossessionNoted(int16_t champion, int16_t slot) {
  if (removedSlots) removedSlots->push_back(slot);
  Character& ch = d.characters[champion];
  const RN r = GetPossession(ch, slot);
  SetPossession(ch, slot, RNnul);
  return r;
}

}  // namespace vyrtest
