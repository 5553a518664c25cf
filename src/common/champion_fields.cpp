/*
 * Reads and changes fields of the champion records and the party block held in memory order, and
 * turns whole blocks into the saved byte order and back. Attribute getters filter the stored byte,
 * while the adders and the statistic setters let values wrap. Attribute, skill and slot indexes
 * are used unchecked; RemoveScentEntry alone tests its index. After a conversion for saving, the
 * block must be converted back before the accessors read it again.
 */
#include "common/champion_fields.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

// Convert knows only full reversal or no change, so a host with any other byte order is refused at
// compile time.
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

// This makes a byte that wrapped below zero read as 0: current 3 plus -5 stores 254 and reads as
// 0. The stored 254 remains, so adding 5 later gives 3 again, not 5.
int ReadAttributeByte(uint8_t b) { return b > 240 ? 0 : b; }

// The getters index 0, 1 and 2 from here, so they depend on the member order of AttributeTriple.
const uint8_t* TripleBytes(const Character& ch, int attribute) {
  return &ch.attributes[attribute].maximum;
}

void AddByte(uint8_t& b, int amount) { b = static_cast<uint8_t>(b + amount); }

// Converts a field of width bytes at p between memory order and the stored
// order: reverses it when the two differ.
void Convert(uint8_t* p, int width, bool storedBigEndian) {
  // On a little-endian host, true == false lets big-endian fields go on to the swap, while
  // little-endian fields return here.
  if (storedBigEndian == !kLittleEndianHost) return;
  for (int i = 0, j = width - 1; i < j; ++i, --j) std::swap(p[i], p[j]);
}

// The adders pass a sum computed in 32 bits, and only its low 16 bits are kept: 32767 + 1 becomes
// -32768.
Character& StoreWrapped(Character& ch, int16_t Character::*field, int32_t value) {
  ch.*field = static_cast<int16_t>(static_cast<uint16_t>(value));
  return ch;
}

}  // namespace

int GetAttributeMaximum(const Character& ch, int a) { return ReadAttributeByte(TripleBytes(ch, a)[0]); }
int GetAttributeCurrent(const Character& ch, int a) { return ReadAttributeByte(TripleBytes(ch, a)[1]); }
int GetAttributeMinimum(const Character& ch, int a) { return ReadAttributeByte(TripleBytes(ch, a)[2]); }
void SetAttributeMaximum(Character& ch, int a, uint8_t v) { ch.attributes[a].maximum = v; }
void SetAttributeCurrent(Character& ch, int a, uint8_t v) { ch.attributes[a].current = v; }
void SetAttributeMinimum(Character& ch, int a, uint8_t v) { ch.attributes[a].minimum = v; }
void AddToAttributeMaximum(Character& ch, int a, int n) { AddByte(ch.attributes[a].maximum, n); }
void AddToAttributeCurrent(Character& ch, int a, int n) { AddByte(ch.attributes[a].current, n); }
void AddToAttributeMinimum(Character& ch, int a, int n) { AddByte(ch.attributes[a].minimum, n); }

uint32_t GetSkillExperience(const Character& ch, int s) { return ch.skills[s].experience; }
void SetSkillExperience(Character& ch, int s, uint32_t v) { ch.skills[s].experience = v; }
uint16_t GetSkillTemporaryExperience(const Character& ch, int s) { return ch.skills[s].temporaryExperience; }
void SetSkillTemporaryExperience(Character& ch, int s, uint16_t v) { ch.skills[s].temporaryExperience = v; }

RN GetPossession(const Character& ch, int slot) { return ch.possessions[slot]; }
void SetPossession(Character& ch, int slot, RN object) { ch.possessions[slot] = object; }

Character& SetHealth(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::health, v); }
Character& SetMaxHealth(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::maxHealth, v); }
// IsChampionDead tests for exactly 0, so the floor must come from the caller: 5 plus -8 stores -3,
// which does not count as dead.
Character& AddToHealth(Character& ch, int16_t v) {
  return StoreWrapped(ch, &Character::health, ch.health + v);
}
Character& AddToMaxHealth(Character& ch, int16_t v) {
  return StoreWrapped(ch, &Character::maxHealth, ch.maxHealth + v);
}
Character& SetStamina(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::stamina, v); }
Character& SetMaxStamina(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::maxStamina, v); }
Character& AddToMaxStamina(Character& ch, int16_t v) {
  return StoreWrapped(ch, &Character::maxStamina, ch.maxStamina + v);
}
Character& SetMana(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::mana, v); }
Character& SetMaxMana(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::maxMana, v); }
Character& AddToMana(Character& ch, int16_t v) { return StoreWrapped(ch, &Character::mana, ch.mana + v); }
Character& AddToMaxMana(Character& ch, int16_t v) {
  return StoreWrapped(ch, &Character::maxMana, ch.maxMana + v);
}

void RemoveScentEntry(Party& party, int index) {
  // A count above 24 is treated as 24, which keeps the loop inside the arrays; the removal then
  // stores 23.
  const int count = party.scentCount > kScentCapacity ? kScentCapacity : party.scentCount;
  if (index < 0 || index >= count) return;
  for (int i = index; i + 1 < count; ++i) {
    party.scentPositions[i] = party.scentPositions[i + 1];
    party.scentStrengths[i] = party.scentStrengths[i + 1];
  }
  party.scentCount = static_cast<uint8_t>(count - 1);
  // The comparison is strict: removing entry 2 with bounds 2 and 4 gives 2 and 3, so the start now
  // names the entry that moved down into place 2.
  if (party.footprintsStart > index) --party.footprintsStart;
  if (party.footprintsEnd > index) --party.footprintsEnd;
}

void ConvertCharacterByteOrder(uint8_t* r) {
  // The step of 2 requires every field between actionTimer and attributes to stay a 16-bit word.
  for (size_t o = offsetof(Character, actionTimer); o < offsetof(Character, attributes); o += 2)
    Convert(r + o, 2, true);
  for (int s = 0; s < kSkillCount; ++s) {
    // Both parts are reversed separately, since reversing all six bytes would also exchange them.
    // Skill 1 has its parts at offsets 98 and 100.
    uint8_t* e = r + offsetof(Character, skills) + s * sizeof(SkillEntry);
    Convert(e, 2, true);
    Convert(e + 2, 4, true);
  }
  for (int i = 0; i < kPossessionCount; ++i) Convert(r + offsetof(Character, possessions) + 2 * i, 2, true);
  Convert(r + offsetof(Character, load), 2, true);
  Convert(r + offsetof(Character, shieldStrength), 2, true);
  Convert(r + offsetof(Character, scriptFlags), 4, false);
  Convert(r + offsetof(Character, id), 2, false);
}

void ConvertPartyByteOrder(uint8_t* p) {
  Convert(p + offsetof(Party, magicalLight), 2, true);
  Convert(p + offsetof(Party, partyShield), 2, false);
  Convert(p + offsetof(Party, fireShield), 2, false);
  Convert(p + offsetof(Party, spellShield), 2, false);
  // All 24 places are converted whatever scentCount says, because the block is saved whole.
  for (int i = 0; i < kScentCapacity; ++i) Convert(p + offsetof(Party, scentPositions) + 2 * i, 2, true);
}

// Until the second call, multi-byte fields may read wrongly: on a little-endian host, health 100
// (0x0064) reads as 25600 (0x6400).
void ConvertChampionBlockByteOrder(uint8_t* block) {
  for (int i = 0; i < 4; ++i) ConvertCharacterByteOrder(block + i * kCharacterSize);
  ConvertPartyByteOrder(block + 4 * kCharacterSize);
}
