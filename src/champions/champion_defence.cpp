/*
 * Computes the numbers a champion is judged by in a fight, from his attributes, load, wounds and
 * what he holds or wears. ThrowingDistance measures an arm, and Tag01680a uses it to weigh
 * clothing held in the hands before adding worn armour and shields. Most results include random
 * draws, so two calls with the same arguments can differ, and reordering calls changes later
 * results. IsCharacterLucky is the one that writes to the champion; the others only read him.
 */
#include "champions/champion_defence.h"

#include <cstdio>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/skills.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/party_helpers.h"

namespace {

bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

// The arguments run low, value, high, with the value in the middle.
int32_t Clamp(int32_t lo, int32_t v, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t IndexOf(const Character& ch) { return static_cast<int32_t>(&ch - d.characters); }

// The clothing entry of an object, null when it is no clothing of the table.
const uint8_t* ClothingEntry(RN r) {
  if (r == RNnul || GetDBNumber(r) != DB_CLOTHING) return nullptr;
  const ClothingRecord* c = GetClothingRecord(r);
  // The table is indexed by type, so types from 58 up are treated like an object that is no
  // clothing.
  if (c == nullptr || c->Type() >= 58) return nullptr;
  return d.tablesItem559.clothingTable[c->Type()];
}

// Null for an empty hand, another kind of object or a type of 46 and up; ThrowingDistance then
// leaves out weapon strength and mastery.
const WeaponInfo* WeaponEntry(RN r) {
  if (r == RNnul || GetDBNumber(r) != DB_WEAPON) return nullptr;
  const WeaponRecord* w = GetWeaponRecord(r);
  if (w == nullptr || w->Type() >= 46) return nullptr;
  return &d.tablesItem559.weaponTable[w->Type()];
}

// The buffer is one byte longer than the name field, so a name that fills the field without a zero
// still ends.
void TraceName(const char* prefix, const char* format, const Character& ch, int32_t need) {
  char name[sizeof ch.name + 1] = {};
  for (size_t i = 0; i < sizeof ch.name && ch.name[i] != 0; ++i) name[i] = ch.name[i];
  WriteTraceF(format, prefix, name, static_cast<int>(need));
}

}  // namespace

int16_t MultiplyShift(int32_t value, int32_t shift, int32_t factor) {
  // Both factors are cut to 16 bits, so the product always fits 32 bits unsigned. A negative value
  // turns large, -1 into 65535, which is why callers test the sign first. Example: 100 with shift
  // 6 and factor 96 gives 150.
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(value)) * static_cast<uint16_t>(factor);
  return static_cast<int16_t>(static_cast<uint16_t>(product >> (shift < 0 ? 0 : shift > 31 ? 31 : shift)));
}

int16_t Tag009470(const uint8_t* entry, bool alternate) {
  if (!alternate) return entry[1];
  // With byte 1 at 40 and the low bits of byte 2 at 2, this gives 40 x 6 / 8 = 30. Low bits of 4
  // match the plain armour, and 7 exceeds it.
  return MultiplyShift(entry[1], 3, (entry[2] & 7) + 4);
}

int16_t Tag016426(const Character& ch, int32_t attribute, int32_t value) {
  int16_t result = 0;
  if (value > 0) {
    // Attribute 106 leaves 64/128, half the value. At 154 the factor is 16, exactly an eighth, so
    // the floor joins the curve without a jump; it also keeps a factor below 0 out of
    // MultiplyShift.
    const int32_t f = 170 - GetAttributeCurrent(ch, attribute);
    result = f < 16 ? static_cast<int16_t>(value >> 3) : MultiplyShift(value, 7, f);
  }
  if (IsTimerTraceOn())
    WriteTraceF("Tag016426(chIdx=%d,attrNum=%d,P3=%d) = %d\n", IndexOf(ch), static_cast<int>(attribute),
                static_cast<int>(value), result);
  return result;
}

int32_t IsCharacterLucky(Character& ch, int32_t need, const char* prefix) {
  if (prefix != nullptr) TraceName(prefix, "%sEnter IsCharacterLucky (%s , (luckNeeded=%d))\n", ch, need);
  // A first chance that does not depend on luck and leaves it unchanged: with need 40, a draw of
  // 41 to 99 passes. The second draw is made only when RandomBool gives nonzero.
  if (RandomBool() != 0 && RandomBelow(100) > need) {
    if (prefix != nullptr) WriteTraceF("%sReturning 1\n", prefix);
    return 1;
  }
  const int32_t luck = GetAttributeCurrent(ch, ATTR_LUCK);
  // Luck 0 skips the draw and counts as 0, so it fails for any need of 0 or more.
  const int32_t r = luck != 0 ? RandomBelow(luck) : 0;
  const bool lucky = r > need;
  // Success costs 2 points and failure gives 2 back, held between the champion's own minimum and
  // maximum, so streaks work against themselves.
  const int32_t moved = Clamp(GetAttributeMinimum(ch, ATTR_LUCK), luck + (lucky ? -2 : 2),
                              GetAttributeMaximum(ch, ATTR_LUCK));
  SetAttributeCurrent(ch, ATTR_LUCK, static_cast<uint8_t>(moved));
  if (prefix != nullptr) WriteTraceF("%sReturning result=%s\n", prefix, lucky ? "true" : "false");
  return lucky ? 1 : 0;
}

// Dexterity plus 0-7, less a share for the load, then halved and held between random bounds.
// Dexterity 50 with a draw of 4 gives 54; carrying 300 of 600 takes off 27 x 300 / 600 = 13,
// leaving 41, and the result is 20. A full load costs half, and resting halves once more.
int32_t DetermineQuickness(const Character& ch, const char* prefix) {
  auto trace = [prefix](const char* format, int a = 0, int b = 0, int c = 0) {
    if (prefix != nullptr) WriteTraceF(format, prefix, a, b, c);
  };
  trace("%sEntering function to determine character's Quickness\n");
  const int32_t dexterity = GetAttributeCurrent(ch, ATTR_DEXTERITY);
  const int32_t draw = RandomBelow(8);
  int32_t q = dexterity + draw;
  trace("%squickness = (Dexterity=%d) + (random(8)=%d) --> %d\n", dexterity, draw, q);
  trace("%sAbout to compute Maximum load\n");
  const int32_t maxLoad = GetMaxLoad(IndexOf(ch));
  // A maximum of 0 (only a damaged record gives one) counts as fully loaded.
  const int32_t effect = maxLoad > 0 ? (q / 2) * ch.load / maxLoad : q / 2;
  trace("%sLoading effect=(quickness/2)*(load=%d)/(maxload=%d)-->%d\n", ch.load, maxLoad, effect);
  q -= effect;
  trace("%sSubtract loading effect from quickness -->%d\n", q);
  if (d.partyResting != 0) {
    q /= 2;
    trace("%sSleeping.  Divide quickness by 2 --> %d\n", q);
  }
  // The lower bound falls in 1-8 and the upper in 93-100, so even an overloaded champion gets at
  // least 1.
  const int32_t low = RandomBelow(8) + 1;
  trace("%sLow Limit = random(8) + 1 --> %d\n", low);
  const int32_t high = 100 - RandomBelow(8);
  trace("%sHigh Limit = 100-random(8) --> %d\n", high);
  const int32_t result = Clamp(low, q / 2, high);
  trace("%sFinal quickness = %d\n", result);
  return result;
}

int32_t ThrowingDistance(int32_t champion, int32_t hand) {
  if (!IsPartyIndex(champion) || hand < 0 || hand > 1) return 0;
  const Character& ch = d.characters[champion];
  const bool trace = IsTimerTraceOn();
  const int32_t strength = GetAttributeCurrent(ch, ATTR_STRENGTH);
  int32_t s = strength + (NextRandom() & 15);
  const RN object = GetPossession(ch, hand);
  const int32_t w = object == RNnul ? 0 : champions.GetObjectWeight(object);
  const int32_t m = GetMaxLoad(champion) / 16;
  if (trace) WriteTraceF("%d %d %d %d ", strength, s, w, m);
  // Up to a sixteenth of the maximum load, a heavier object adds more; an empty hand weighs 0 and
  // costs 12.
  if (w <= m) {
    s += w - 12;
  } else {
    // With m at 40, h is 54. A weight of 46 then adds 3, while one of 60 takes off 2 x 6 = 12.
    const int32_t h = m + (m - 12) / 2;
    s = w <= h ? s + (w - m) / 2 : s - 2 * (w - h);
  }
  if (const WeaponInfo* weapon = WeaponEntry(object)) {
    s += weapon->strength;
    if (trace) WriteTraceF("%d ", s);
    int32_t t = 0;
    const int32_t weaponClass = weapon->weaponClass;
    if (trace) WriteTraceF("%d ", weaponClass);
    // The class tests overlap on purpose of the sums: class 2 collects masteries 4 and 10, class 0
    // only 4, and classes above 111 none. The total counts double.
    if (weaponClass == 0 || weaponClass == 2) {
      t = DetermineMastery(champion, 4, nullptr);
      if (trace) WriteTraceF("%d ", t);
    }
    if (weaponClass >= 1 && weaponClass <= 15) {
      t += DetermineMastery(champion, 10, nullptr);
      if (trace) WriteTraceF("%d ", t);
    }
    if (weaponClass >= 16 && weaponClass <= 111) {
      t += DetermineMastery(champion, 11, nullptr);
      if (trace) WriteTraceF("%d ", t);
    }
    s += 2 * t;
  }
  s = ScaleByStamina(ch, s);
  if (trace) WriteTraceF("%d %d ", s, ch.wounds);
  // Wound bits are numbered like the slots, so bit 0 or 1 stands for the hand itself.
  if (ch.wounds & (1 << hand)) s /= 2;
  const int32_t result = Clamp(0, s / 2, 100);
  if (trace) {
    WriteTraceF("%d\n", result);
    WriteTraceF("ThrowingDistance char=%d hand=%d value=%d\n", champion, hand, result);
  }
  return result;
}

int32_t Tag01680a(int32_t champion, int32_t slotArgument) {
  const bool alternate = (slotArgument & 0x8000) != 0;
  const int32_t slot = slotArgument & 0x7FFF;
  if (!IsPartyIndex(champion) || slot > SLOT_FEET) return 0;
  const Character& ch = d.characters[champion];
  const bool trace = IsTimerTraceOn();
  int32_t d6 = 0;
  // Both hands are looked at whichever slot is asked about. Only clothing with bit 7 set in byte 2
  // counts while held.
  for (int32_t i = 0; i < 2; ++i) {
    const uint8_t* entry = ClothingEntry(GetPossession(ch, i));
    if (entry == nullptr || (entry[2] & 0x80) == 0) continue;
    const int32_t a = ThrowingDistance(champion, i) + Tag009470(entry, alternate);
    const int16_t product = static_cast<int16_t>(a * d.tablesItem562.slotDefenceFactors[slot]);
    // The hand that is itself the slot asked about gets twice the share: a product of 640 adds 40
    // there and 20 for any other slot.
    d6 += product >> (i == slot ? 4 : 5);
  }
  if (trace) WriteTraceF("  Tag01680a D6W = %d\n", d6);
  // Vitality 50 gives 0-6. The added 1 keeps the divisor above 0 when vitality is under 8.
  int32_t d7 = (NextRandom() & 0xFFFF) % ((GetAttributeCurrent(ch, ATTR_VITALITY) >> 3) + 1);
  if (alternate) d7 >>= 1;
  int32_t defence = ch.word64 + ch.shieldStrength + d.party.partyShield + d7 + d6;
  if (trace) {
    WriteTraceF("  Tag01680a D7W=%d,word64=%d,shieldStrength=%d,PartyShield=%d,D6W=%d\n", d7, ch.word64,
                ch.shieldStrength, d.party.partyShield, d6);
    WriteTraceF("  Tag01680a D7W = %d\n", defence);
  }
  // Slots 0 and 1 are the hands, whose contents the loop above has already counted; adding them
  // here would count them twice.
  if (slot > 1) {
    if (const uint8_t* entry = ClothingEntry(GetPossession(ch, slot))) {
      defence += Tag009470(entry, alternate);
      if (trace) WriteTraceF("  Tag01680a D7W + Tag009470() = %d\n", defence);
    }
  }
  // A wound can drive the defence below 0; the final clamp brings it back to 0.
  if (ch.wounds & (1 << slot)) defence -= Random() + 8;
  if (d.partyResting != 0) defence >>= 1;
  const int32_t result = Clamp(0, defence >> 1, 100);
  if (trace) WriteTraceF("Tag01680a(chIdx=%d,possession=%d) returns %d\n", champion, slotArgument, result);
  return result;
}
