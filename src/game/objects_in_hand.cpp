/*
 * Empties the hand at the pointer, weighs objects and turns a throw from the hand or a possession
 * slot into a projectile. Weights tie these together: the leader's load falls by the weight of
 * what leaves the hand, and the same weight sets the stamina a throw costs. A throw first settles
 * whether there is an object and how far it goes, then charges the champion, and launches last.
 */
#include "game/objects_in_hand.h"

#include <algorithm>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/pointer.h"
#include "display/sound_service.h"
#include "display/viewport.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/recording.h"
#include "frame/trace.h"
#include "game/object_events.h"
#include "game/party_helpers.h"

namespace {

constexpr int32_t kPointerReason = 44;
constexpr int32_t kSkillThrow = 10;
constexpr int32_t kThrowExperienceSource = 9;
constexpr int32_t kDefaultChestWeight = 50;
// Chests inside chests: deeper than this is a damaged dungeon, and its
// weight stops counting there.
constexpr int32_t kChestDepthLimit = 8;

// Also guards the array index: a leader of -1, meaning none, fails here.
bool IsPartyChampion(int32_t c) { return c >= 0 && c < d.characterCount && c < 4; }

int32_t TableByte(const uint8_t* table, int32_t size, int32_t i) { return i >= 0 && i < size ? table[i] : 0; }

// A type beyond the table weighs 0 instead of reading past its end.
int32_t WeaponWeight(int32_t type) {
  constexpr int32_t n = sizeof d.tablesItem559.weaponTable / sizeof d.tablesItem559.weaponTable[0];
  return type < n ? d.tablesItem559.weaponTable[type].weight : 0;
}

int32_t ClothingWeight(int32_t type) {
  constexpr int32_t n = sizeof d.tablesItem559.clothingTable / sizeof d.tablesItem559.clothingTable[0];
  return type < n ? d.tablesItem559.clothingTable[type][0] : 0;
}

// A chest weighs its own weight plus that of everything in it, chests inside included. One reached
// at depth 8 counts without its contents, which also ends the recursion when chests hold each
// other.
int32_t Weight(RN r, int32_t depth) {
  if (r == RNnul || r == RNeof) return 0;
  switch (GetDBNumber(r)) {
    case DB_WEAPON: return WeaponWeight(GetWeaponRecord(r)->Type());
    case DB_CLOTHING: return ClothingWeight(GetClothingRecord(r)->Type());
    case DB_SCROLL: return 1;
    case DB_POTION: return GetPotionRecord(r)->Type() == 20 ? 1 : 3;
    case DB_CHEST: {
      int32_t* stored = nullptr;
      // The dungeon can set one empty weight for all chests. Without it, a chest holding a scroll
      // (1) and a potion of a type other than 20 (3) weighs 50 + 1 + 3 = 54.
      int32_t w = FindKeyedRecord(KEY_EMPTY_CHEST_WEIGHT, &stored) > 0 && stored != nullptr ? stored[0]
                                                                                            : kDefaultChestWeight;
      if (depth >= kChestDepthLimit) return w;
      const int32_t limit = ChainStepLimit();
      RN o = GetChestRecord(r)->Contents();
      for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) w += Weight(o, depth + 1);
      return w;
    }
    case DB_MISC: {
      const MiscRecord* m = GetMiscRecord(r);
      int32_t w = TableByte(d.tablesItem559.miscWeights, sizeof d.tablesItem559.miscWeights, m->Type());
      // For type 1 each charge adds 2 to the table's weight, so three charges add 6.
      if (m->Type() == 1) w += 2 * m->Charges();
      return w;
    }
    default: return 0;
  }
}

}  // namespace

RN RemoveObjectFromHand() {
  // Set before the test for an empty hand, so it is set even when there was nothing to remove.
  d.EmptyHanded = 1;
  if (IsTimerTraceOn()) WriteTrace(" Set EmptyHanded in RemoveObjectFromHand\n");
  const RN former = d.objectInHand;
  if (former == RNnul) return RNnul;
  // The hand is emptied before the pointer is redrawn, and the pointer stays hidden until its new
  // shape is ready.
  d.objectInHand = RNnul;
  d.objectInHandIcon = -1;
  HideMousePointer(kPointerReason);
  ClearViewportOnScreen();
  RefreshPointerShape();
  ShowMousePointer();
  // Only the leader's load includes the object in hand; without a valid leader no load changes.
  if (IsPartyChampion(d.leader)) {
    Character& ch = d.characters[d.leader];
    // A load that a damaged save left below the weight stops at 0.
    ch.load = static_cast<uint16_t>(std::max(0, ch.load - GetObjectWeight(former)));
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_LOAD);
    champions.DrawChampionState(d.leader);
  }
  return former;
}

int32_t GetObjectWeight(RN r) { return Weight(r, 0); }

// Several kinds can share a type, as 4 to 7 do. An unlisted kind returns before any record is
// taken from the database.
RN CreateObjectOfKind(int32_t kind) {
  int32_t db = DB_WEAPON, type;
  switch (kind) {
    case 4: case 5: case 6: case 7: type = 2; break;
    case 32: type = 8; break;
    case 51: type = 27; break;
    case 52: type = 28; break;
    case 54: type = 30; break;
    case 55: type = 31; break;
    case 56: type = 32; break;
    case 128: db = DB_MISC; type = 25; break;
    default: return RNnul;
  }
  RN r = RNnul;
  if (NewRecord(DatabaseTable, r, db, false) == RNnul) return RNnul;
  uint8_t* record = GetRecordAddress(r);
  if (record == nullptr) return RNnul;
  // The type fills the low seven bits of the word; the other bits stay as the new record has them.
  StoreWord(record + 2, static_cast<uint16_t>((LoadWord(record + 2) & ~0x7f) | type));
  return r;
}

int32_t ThrowStaminaCost(RN r) {
  // Half the weight, kept within 1 to 10, is the base, and every ten beyond that adds a shrinking
  // share. Weight 50 gives h 25: base 10, then 15 / 2 = 7 and 5 / 2 = 2, in all 19.
  const int32_t h = GetObjectWeight(r) / 2;
  int32_t cost = std::clamp(h, 1, 10);
  for (int32_t n = h - 10; n > 0; n -= 10) cost += n / 2;
  return cost;
}

// A negative hand throws the object at the pointer, any other value the object in that slot.
// Negative actionTicks, energy, damage or step ask for the value worked out here. Returns 1 only
// when something was launched.
int32_t ThrowObject(int32_t champion, int32_t hand, int32_t side, int32_t actionTicks, int32_t energy,
                    int32_t damage, int32_t step, bool record, int32_t x, int32_t y, int32_t code) {
  if (!IsPartyChampion(champion) || hand >= kPossessionCount) return 0;
  Character& ch = d.characters[champion];
  RN r;
  int32_t distance;
  if (hand < 0) {
    if (d.objectInHand == RNnul) return 0;
    // Asked before the hand is emptied, so a cancelled throw costs nothing and is not recorded.
    if (IsObjectEventCancelled(MakeObjectEvent(OE_THROWN, d.objectInHand, side))) return 0;
    r = RemoveObjectFromHand();
    // The throw is measured with the object in the action hand for a moment.
    const RN former = GetPossession(ch, 1);
    champions.SetPossessionSlot(ch, 1, r);
    if (record) RecordEventValues(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(code));
    distance = champions.ThrowingDistance(champion, 1);
    // The slot's own object must go back at once, or it would be lost to the thrown one.
    champions.SetPossessionSlot(ch, 1, former);
  } else {
    if (GetPossession(ch, hand) != RNnul && record)
      RecordEventValues(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(code));
    // Measured before the removal, while the slot still holds the object.
    distance = champions.ThrowingDistance(champion, hand);
    r = champions.RemoveCharacterPossession(static_cast<int16_t>(champion), static_cast<int16_t>(hand));
    if (r == RNnul) return 0;
  }
  sound.RequestSound(SoundId::kAttack, Square{d.partyX, d.partyY}, SoundMode::kPartyLevel);
  DecrementStamina(champion, ThrowStaminaCost(r));
  champions.DisableChampionAction(champion, actionTicks < 0 ? 4 : actionTicks);

  int32_t points = 8, bonus = 1;
  if (GetDBNumber(r) == DB_WEAPON) {
    points = 12;
    const int32_t type = GetWeaponRecord(r)->Type();
    constexpr int32_t n = sizeof d.tablesItem559.weaponTable / sizeof d.tablesItem559.weaponTable[0];
    // Only weapon classes up to 12 bring their shot energy into the throw: with 20, bonus is 20
    // and points are 12 + 20 / 4 = 17. Other weapons keep 12 points, other objects 8.
    if (type < n && d.tablesItem559.weaponTable[type].weaponClass <= 12) {
      bonus = d.tablesItem559.weaponTable[type].shotEnergy;
      points += bonus / 4;
    }
  }
  champions.AdjustSkills(champion, kSkillThrow, points, kThrowExperienceSource);

  const int32_t reach = bonus + distance;
  // Read after AdjustSkills, so the experience of this very throw can already count.
  const int32_t mastery = champions.DetermineMastery(champion, kSkillThrow, nullptr);
  // Both draws are made even when the caller gives energy and damage, so the random sequence does
  // not depend on the arguments.
  const int32_t r16 = RandomBelow(16);
  const int32_t random = NextRandom();
  // With r16 5, bonus 20, distance 31 and mastery 3, reach is 51 and energy 5 + 25 + 51 + 3 = 84.
  if (energy < 0) energy = r16 + reach / 2 + reach + mastery;
  if (damage < 0) damage = LimitValue(40, (random & 31) + 8 * mastery, 200);
  // Mastery lowers the step to no less than 5: mastery 3 gives 8, mastery 6 and above gives 5.
  if (step < 0) step = std::max(5, 11 - mastery);
  // The sum wraps around the four directions: facing 3 with side 1 gives 0.
  champions.LaunchProjectile(r, d.partyX, d.partyY, (d.partyFacing + side) & 3, d.partyFacing, energy, damage, step,
                             0);
  d.throwTicks = 4;
  d.throwFacing = d.partyFacing;
  champions.DrawChampionState(static_cast<int16_t>(champion));
  return 1;
}

int32_t ThrowObjectInHand(int32_t side, bool record, int32_t x, int32_t y, int32_t code) {
  if (d.leader < 0) return 0;
  // Every -1 after the side leaves that value to ThrowObject; the first one selects the object at
  // the pointer.
  return ThrowObject(d.leader, -1, side, -1, -1, -1, -1, record, x, y, code);
}
