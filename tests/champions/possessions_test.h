// The possessions' tests share the champion fixture with doubles for the
// hand and the object events (the party's actions provide them), objects of
// every kind with the ObjectTypes the rules name, and weights by RN.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "champions/champion_state.h"
#include "champions/possessions.h"
#include "champions/status_boxes.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "champion_test.h"

namespace vyrtest {

class PossessionsTest : public ChampionTest {
 protected:
  static inline std::vector<std::vector<int32_t>>* events = nullptr;
  static inline int32_t cancelKind = -1;  // the event kind the filter cancels
  std::vector<std::vector<int32_t>> seen;

  void SetUp() override {
    ChampionTest::SetUp();
    events = &seen;
    cancelKind = -1;
    // The object-event filter's script: what it saw, and a cancel of one kind.
    script = [] {
      std::vector<int32_t> e;
      for (int i = 1; i <= 6; ++i) e.push_back(GetFilterParameter(i));
      if (filterRuns->back().words.size() == 6) events->push_back(e);
      if (e[1] == cancelKind) SetFilterParameter(2, kObjectEventCancelled);
    };
    champions.GetMaxLoad = [](int32_t) { return 400; };
    for (uint16_t& m : d.tablesItem562.slotMasks) m = 0;
    for (int slot = 0; slot < 38; ++slot) d.tablesItem562.slotMasks[slot] = static_cast<uint16_t>(1 << (slot % 16));
    d.tablesItem562.slotMasks[0] = d.tablesItem562.slotMasks[1] = 0xFFFF;
    for (int i = 0; i < kObjectInfoCount; ++i) d.tablesItem559.objectInfo[i].allowedSlots = 0xFFFF;
    d.tablesItem562.lightAmounts[2] = 30;
    for (int i = 0; i < 7; ++i) d.tablesItem562.iconSheetStarts[i] = static_cast<int16_t>(32 * i);
  }
  void TearDown() override {
    ReleaseAllGraphics();  // the cache slots the pool's set-up made
    FreeMemoryPool();
    events = nullptr;
    ChampionTest::TearDown();
  }
  void BuildWithEvents(int32_t count = 2) {
    Build(count);
    PlaceFilter(KEY_OBJECT_EVENT_FILTER);
    InitMemoryPool(0);
    d.objectInHand = RNnul;
    d.objectInHandIcon = -1;
    d.EmptyHanded = 1;
    d.objOpenChest = RNnul;
  }
  // An object of a database and subtype shown as `objectType`.
  RN Make(DatabaseNumber db, int32_t subtype, int32_t objectType, int32_t weight = 10) {
    RN r = RNnul;
    switch (db) {
      case DB_WEAPON: r = Weapon(subtype); break;
      case DB_CLOTHING: r = Clothing(subtype); break;
      case DB_MISC: NewMisc(r); GetMiscRecord(r)->SetType(subtype); break;
      case DB_POTION: NewPotion(r); GetPotionRecord(r)->SetType(subtype); break;
      default: NewRecord(DatabaseTable, r, db, true); break;
    }
    const int32_t index = GetObjectInfoIndex(r);
    if (index >= 0) d.tablesItem559.objectInfo[index].type = static_cast<int16_t>(objectType);
    // Its weight, in the tables the weights are read from.
    if (db == DB_WEAPON) d.tablesItem559.weaponTable[subtype].weight = static_cast<uint8_t>(weight);
    if (db == DB_CLOTHING) d.tablesItem559.clothingTable[subtype][0] = static_cast<uint8_t>(weight);
    if (db == DB_MISC) d.tablesItem559.miscWeights[subtype] = static_cast<uint8_t>(weight);
    return r;
  }
  static bool SameRecord(const Character& a, const Character& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

}  // namespace vyrtest
