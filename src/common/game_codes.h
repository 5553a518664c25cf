// Names for the numbers the game passes between its subsystems: the sounds of
// the sound table, the body parts a wound may hit and the kinds of damage a
// champion takes.
#pragma once

#include <cstdint>

// An index of the sound table (0-21, the table of the main graphics file). The
// named ones are those the game asks for itself; the others are reached through
// the creature types' attack sounds.
enum class SoundId : int16_t {
  kNone = -1,  // the empty pending-sound slot
  kWeaponFall = 0,
  kActuator = 1,
  kDoorStep = 2,
  kObjectFall = 4,
  kExplosion = 5,
  kPartyFall = 6,
  kGameOver = 6,  // the same sound, when the party is dead
  kChampionHit = 9,  // champion 0; champions 1-3 are 10-12 (ChampionHitSound)
  kSpellImpact = 13,
  kAttack = 16,
  kTeleport = 17,
  kPartyBump = 18,
  kSmallExplosion = 20,
};
constexpr int kSoundCount = 22;

// The sound of champion `champion` (0-3) being hit by a creature.
constexpr SoundId ChampionHitSound(int champion) {
  return static_cast<SoundId>(static_cast<int16_t>(SoundId::kChampionHit) + champion);
}

// How a requested sound is heard: kAnyLevel plays it whichever level is
// current; kPartyLevel only when the current level is the party's; a mode of
// 2 or more (DelayedSound) makes the same test and plays it that many ticks
// less one later.
enum class SoundMode : int16_t { kAnyLevel = 0, kPartyLevel = 1 };
constexpr SoundMode DelayedSound(int ticks) { return static_cast<SoundMode>(ticks + 1); }

// Bit flags of the body parts a wound may hit: bit n is possession slot n.
enum class WoundMask : uint16_t {
  kNone = 0,
  kReadyHand = 1 << 0,
  kActionHand = 1 << 1,
  kHead = 1 << 2,
  kTorso = 1 << 3,
  kLegs = 1 << 4,
  kFeet = 1 << 5,
  kAll = 0x3F,
};
constexpr WoundMask operator|(WoundMask a, WoundMask b) {
  return static_cast<WoundMask>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}
constexpr WoundMask operator&(WoundMask a, WoundMask b) {
  return static_cast<WoundMask>(static_cast<uint16_t>(a) & static_cast<uint16_t>(b));
}
constexpr uint16_t Bits(WoundMask m) { return static_cast<uint16_t>(m); }

// The kinds of damage DamageCharacter takes: how armour, resistances and the
// party's shields reduce it.
enum class DamageKind : int16_t {
  kDirect = 0,      // no reduction
  kFire = 1,        // anti-fire and the fire shield, then armour
  kHalfArmour = 2,  // armour counts half
  kNormal = 3,      // armour (7 acts the same)
  kAltArmour = 4,   // armour with the alternate armour factor
  kMagic = 5,       // anti-magic and the spell shield, no armour
  kPsychic = 6,     // wisdom
};
