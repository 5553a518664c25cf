// Champions joining and leaving: the mirror text that describes a champion
// behind a mirror, the candidate built from it, the store of champions kept
// in the keyed record store, and the roster changes the scripts ask for.
#pragma once

#include <cstdint>

#include "common/champion_block.h"

// The reincarnation values of the last mirror text read.
struct ReincarnationFactors {
  int32_t attribute = 2;  // 0-16: the share of each attribute a reincarnation loses, in sixteenths
  int32_t health = 8;     // 0-16: the share of health, stamina and mana it loses
  int32_t third = 3;      // read, used by no rule
};

// Up to `count` letters "A" to "P" read as hexadecimal digits, the first the
// highest. A character that is not such a letter before `count` letters: with
// allowShort and the end of the text, the value so far times 16; else -1.
// The cursor moves past the letters read.
int64_t ParseLetterHex(const char*& text, int32_t count, bool allowShort);
// One letter "A" to "Z" as 0-25 (the cursor moves on), else 255 (it stays).
int32_t ParseLetter(const char*& text);

// Fills name, title, sex, health, stamina, mana, attributes, skills and
// script flags of ch from a mirror text; false (ch then partly written) when
// the text is not a valid one.
bool ParseMirrorText(const char* text, Character& ch, ReincarnationFactors& factors);
// The text a mirror without a valid text of its own stands for.
extern const char kBuiltInMirrorText[];
// Reads text into ch, or the built-in text when it is null or not valid.
void ReadMirrorText(const char* text, Character& ch, ReincarnationFactors& factors);

// The party touches a mirror showing `portrait`: the champion behind it
// becomes the candidate, shown in its inventory with what lies behind it.
void AddChampionFromMirror(int32_t portrait);
// A dead champion brought back at a rebirth place.
void ReviveChampion(int32_t champion);
bool IsChampionIdUsed(int32_t id);

// The store of champions: eight records of 25 words under
// ((part OR 0x800) << 16) OR id. Storing replaces what was there (false, and
// nothing stored, when the store has no room). A fetch needs all eight parts
// of 25 words and the right id before it takes any (keep: it takes none);
// false leaves out and the store unchanged.
bool StoreCharacterRecord(const Character& ch);
bool FetchCharacterRecord(Character* out, int32_t id, bool keep);
// The 25 words of a stored champion's first part (its name first), or null.
const int32_t* FindStoredCharacter(int32_t id);
// A copy of the party champion with the id, else of the stored one.
bool GetCharacterById(Character* out, int32_t id);

// Roster changes. A champion leaving gives up its inventory panel, spell and
// timers; the leader and caster pass to another living champion, or are
// none when no other lives.
void DetachChampion(int32_t champion);
bool RemovePartyMember(int32_t champion);
bool AddPartyMember(int32_t id);
bool ReplacePartyMember(int32_t champion, int32_t id);
void RedrawRoster();

// The scripts' word: id below 0 removes party member p; otherwise the stored
// champion joins (p not a party index) or replaces p. 0 done; 2 the last
// champion cannot leave, or a candidate is being shown at a mirror; 3 the
// party is full; 4 no such stored champion; 5 the store has no room for the
// champion who would leave.
int32_t SwapCharacter(int32_t partyIndex, int32_t id);
