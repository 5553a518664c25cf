// Accessors of the champion records and the party block, and the conversion
// of the champion block between memory and the saved-game byte order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/champion_block.h"

// ---- attributes: byte 0 maximum, 1 current, 2 minimum; a stored byte above
// 240 reads as 0. Setters store the byte as given; adders wrap at 8 bits.
int GetAttributeMaximum(const Character& ch, int attribute);
int GetAttributeCurrent(const Character& ch, int attribute);
int GetAttributeMinimum(const Character& ch, int attribute);
void SetAttributeMaximum(Character& ch, int attribute, uint8_t value);
void SetAttributeCurrent(Character& ch, int attribute, uint8_t value);
void SetAttributeMinimum(Character& ch, int attribute, uint8_t value);
void AddToAttributeMaximum(Character& ch, int attribute, int amount);
void AddToAttributeCurrent(Character& ch, int attribute, int amount);
void AddToAttributeMinimum(Character& ch, int attribute, int amount);

// ---- skills (index 0-19)
uint32_t GetSkillExperience(const Character& ch, int skill);
void SetSkillExperience(Character& ch, int skill, uint32_t value);
uint16_t GetSkillTemporaryExperience(const Character& ch, int skill);
void SetSkillTemporaryExperience(Character& ch, int skill, uint16_t value);

// ---- possessions (slot 0-29); RNnul is an empty slot
RN GetPossession(const Character& ch, int slot);
void SetPossession(Character& ch, int slot, RN object);

// ---- statistic setters: no clamping; adders wrap at 16 bits. The callers
// apply the caps and floors.
Character& SetHealth(Character& ch, int16_t value);
Character& SetMaxHealth(Character& ch, int16_t value);
Character& AddToHealth(Character& ch, int16_t value);
Character& AddToMaxHealth(Character& ch, int16_t value);
Character& SetStamina(Character& ch, int16_t value);
Character& SetMaxStamina(Character& ch, int16_t value);
Character& AddToMaxStamina(Character& ch, int16_t value);
Character& SetMana(Character& ch, int16_t value);
Character& SetMaxMana(Character& ch, int16_t value);
Character& AddToMana(Character& ch, int16_t value);
Character& AddToMaxMana(Character& ch, int16_t value);

inline bool IsChampionDead(const Character& ch) { return ch.health == 0; }

// ---- the party's scent list
// Position word of a scent: x bits 0-4, y bits 5-9, level bits 10-15.
constexpr uint16_t MakeScentPosition(int x, int y, int level) {
  return static_cast<uint16_t>((x & 31) | ((y & 31) << 5) | ((level & 63) << 10));
}
// Removes entry index: the later entries move down one place, and the
// footprint bounds above index are each lowered by one. An index outside the
// list does nothing.
void RemoveScentEntry(Party& party, int index);

// ---- byte order of the saved form
//
// The champion block is MIXED byte order in saved games:
//  - big-endian: in each Character the 13 words at offsets 44-69 (actionTimer
//    to water), both parts of every skill entry, the 30 possession words,
//    load and shieldStrength; in the Party magicalLight and the 24 scent
//    positions;
//  - little-endian: Character.scriptFlags and Character.id, and
//    Party.partyShield, fireShield and spellShield;
//  - every byte field and byte array as it is.
// The conversion works in place on the bytes, and running it twice gives the
// bytes back, so the same call prepares a block for writing and repairs one
// after reading.
void ConvertCharacterByteOrder(uint8_t* record);  // 800 bytes
void ConvertPartyByteOrder(uint8_t* block);       // 128 bytes
void ConvertChampionBlockByteOrder(uint8_t* block);  // 3328 bytes: 4 records and the party
