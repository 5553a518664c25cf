// Casting a spell: the caster's runes (or a script's request) are looked up
// in the spell table of the game tables, the caster's mastery is tested
// against the spell's level, and the spell makes a potion, launches a
// projectile or has one of the party effects. Mana was paid rune by rune.
#pragma once

#include <cstdint>

// The 14 words of a cast, as built for the caster, rewritten by the
// dungeon's spell filter, or handed over by a script.
enum SpellRequestWord : int {
  SR_ERROR = 0,       // 0 cast; 1 the custom text; 2-7 a fixed message instead
  SR_RUNES = 1,       // four decimal digits (button + 1 of each row, 0 ends); -1 the caster's own
  SR_CASTER = 2,      // -1 the champion given to ExecuteSpell
  SR_TICKS = 3,       // the caster's delay; -1 the spell's own after success, none after failure
  SR_SUBKIND = 4,     // overrides, -1 none
  SR_LOCATION = 5,    // the party's packed location
  SR_DIRECTION = 6,   // -1 the party's facing; else 0-3
  SR_DIFFICULTY = 7,  // overrides, -1 none
  SR_SKILL = 8,
  SR_KIND = 9,
};
constexpr int kSpellRequestWords = 14;
struct SpellRequest {
  int32_t word[kSpellRequestWords];
};

// What a cast gave.
enum SpellResult : int32_t {
  SPELL_NOTHING = 0,   // a message or a failure
  SPELL_CAST = 1,
  SPELL_NO_FLASK = 3,  // a potion spell without an empty flask: the runes stay chosen
};

// The spell kinds of the table.
enum SpellKind : int32_t { SK_POTION = 1, SK_PROJECTILE = 2, SK_EFFECT = 3 };

constexpr int kSpellCount = 25;
constexpr int kFirstRune = 96;  // 96 + 6 x row + button: the rune symbols, 96-119

// The index in the spell table of the first spell whose runes match (an
// entry whose first rune is 0 takes any power rune), -1 none; fewer than
// two runes never match.
int32_t FindSpell(const uint8_t* runes, int32_t count);
// Whether every rune lies in its own row (the spell table's check).
bool RunesInTheirRows(uint32_t packed);

void BuildSpellRequest(int32_t champion, SpellRequest& request);
void FilterSpellRequest(SpellRequest& request);
int32_t ExecuteSpell(int32_t champion, SpellRequest& request);
// The caster's chosen runes cast (the cast button); the runes are cleared
// unless a flask was missing. ExecuteSpell's result, 0 for a missing flask.
int32_t CastSpell();
// The script words CAST and FILTEREDCAST: words 1-14 of the current
// parameter block are the request.
int32_t CastSpellFromScript(bool filtered);

// A light change for `ticks` ticks: the timer that walks `amount` steps of
// the light amounts back; the light level recomputed. The caller changed
// the party's magical light.
void AddTimedLight(int32_t amount, int32_t ticks);
// A new message line, the text in the champions' colour with its first '%'
// replaced by the champion's name.
void PrintChampionMessage(const char* text, int32_t champion);
