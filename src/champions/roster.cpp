/*
 * Creates champions from mirror texts and moves whole champion records between the party and a
 * keyed store. AddChampionFromMirror fills the first unused place with a candidate, and
 * SwapCharacter checks a request and passes it to the functions that add, remove or replace a
 * member. Party members fill places 0 to characterCount - 1 without gaps, and leader, caster, open
 * inventory and timers refer to a champion by place, so a removal has to move all of them along. A
 * champion is detached from those references before the record is stored.
 */
#include "champions/roster.h"

#include <cstring>

#include "common/champion_fields.h"
#include "champions/empty_places.h"
#include "champions/champion_damage.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/joining_state.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/dungeon_text.h"
#include "display/graphics_file.h"
#include "display/portraits.h"
#include "display/view_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "game/timer_queue.h"

// Used when a mirror has no readable text. It must itself pass ParseMirrorText, because
// ReadMirrorText does not check the second parse. It ends after the skills, so the factors take
// their defaults.
const char kBuiltInMirrorText[] = "BOGUS\nILLEGAL HERO\n\nM\nAABBAABBAABB\nABABABABABABAB\nCCCCCCCCCCCCCCCC";

namespace {

constexpr int32_t kNameLength = 7;
constexpr int32_t kTitleLength = 19;
constexpr int32_t kMirrorTextSize = 990;
// A record is stored as 8 parts of 25 words, 8 * 100 = 800 bytes, which has to agree with
// kCharacterSize. A stored part of any other length is refused when fetched, so changing these
// numbers makes records already stored unreadable.
constexpr int32_t kPartWords = 25;
constexpr int32_t kPartBytes = kPartWords * 4;
constexpr int32_t kParts = 8;
constexpr int32_t kPortraitStride = 16;  // bytes a row of a portrait
constexpr int32_t kPortraitRows = 29;
constexpr int32_t kSheetStride = 128;    // bytes a row of the portrait sheet

// The part goes in the high half and the champion's id in the low half: part 3 of id 0x1234 has
// the key 0x08031234.
uint32_t PartKey(int32_t part, int32_t id) {
  return (static_cast<uint32_t>(part | 0x800) << 16) | (static_cast<uint32_t>(id) & 0xFFFF);
}

// Held to 0-4, so loops over the party stay inside the four places whatever the count says.
int32_t PartyCount() { return d.characterCount < 0 ? 0 : d.characterCount > 4 ? 4 : d.characterCount; }
bool InParty(int32_t c) { return c >= 0 && c < PartyCount(); }

// Reads up to `limit` characters up to a line break, which it passes over;
// false when the line is longer or the text ends first.
bool ReadLine(const char*& t, char* out, int32_t limit, int32_t* length) {
  // `out` needs room for limit + 1 characters because of the closing zero. On failure it may hold
  // an unterminated piece and `length` is not set.
  int32_t n = 0;
  while (*t != 0 && *t != '\n') {
    if (n >= limit) return false;
    out[n++] = *t++;
  }
  if (*t != '\n') return false;
  ++t;
  out[n] = 0;
  *length = n;
  return true;
}

// Steps over one character without looking at it, and stays put at the end of the text.
void Skip(const char*& t) {
  if (*t != 0) ++t;
}

// The first cell 0-3, from `from` on, that no living champion but `except` holds.
int32_t FreeCell(int32_t from, int32_t except) {
  // Wraps round: from 3 the order is 3, 0, 1, 2. The cell of a dead champion counts as free, and
  // with all four held the starting cell comes back.
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t cell = (from + k) & 3;
    bool taken = false;
    for (int32_t c = 0; c < PartyCount(); ++c)
      if (c != except && d.characters[c].health != 0 && d.characters[c].position == cell) taken = true;
    if (!taken) return cell;
  }
  return from & 3;
}

// The same, counting dead champions too (the places of a whole party).
int32_t CellNotHeld(int32_t except, int32_t count) {
  // The count is a parameter because AddPartyMember asks before it has raised d.characterCount.
  for (int32_t cell = 0; cell < 4; ++cell) {
    bool taken = false;
    for (int32_t c = 0; c < count; ++c)
      if (c != except && d.characters[c].position == cell) taken = true;
    if (!taken) return cell;
  }
  return 0;
}

void CopyPortrait(int32_t portrait, Character& ch) {
  if (portrait >= 0 && portrait < 24) {
    const uint8_t* sheet = GetBasicGraphic(26, 0, 0);
    if (sheet == nullptr) return;
    // The sheet holds 128 / 16 = 8 portraits side by side. Portrait 10 is in row 1, column 2, so
    // it starts at 128 * 29 + 16 * 2 = 3744. Its rows lie a full sheet row apart but are packed
    // together in the record.
    const uint8_t* from = sheet + kSheetStride * kPortraitRows * (portrait / 8) + kPortraitStride * (portrait & 7);
    for (int32_t row = 0; row < kPortraitRows; ++row)
      std::memcpy(ch.portrait + kPortraitStride * row, from + kSheetStride * row, kPortraitStride);
    return;
  }
  const uint8_t* p = GetPortraitBitmap(portrait);
  if (p != nullptr) std::memcpy(ch.portrait, p, sizeof ch.portrait);
}

// Where an object behind a mirror goes in the candidate's slots; -1 none.
int32_t SlotFor(const Character& ch, RN o, int32_t* backpack) {
  const DatabaseNumber db = GetDBNumber(o);
  const int32_t info = GetObjectInfoIndex(o);
  // An object without valid info gets no allowed slots, which rules out the clothing and neck
  // slots but not the others.
  const uint16_t allowed = info >= 0 && info < kObjectInfoCount ? d.tablesItem559.objectInfo[info].allowedSlots : 0;
  auto empty = [&](int32_t s) { return GetPossession(ch, s) == RNnul; };
  if (db == DB_WEAPON && empty(SLOT_ACTION_HAND)) return SLOT_ACTION_HAND;
  if (db == DB_CLOTHING) {
    // Only the first of slots 2-5 that allows the object is considered. If it is taken, the search
    // goes on to the neck and the backpack rather than to another of these slots.
    for (int32_t s = 2; s <= 5; ++s) {
      if ((d.tablesItem562.slotMasks[s] & allowed) == 0) continue;
      if (empty(s)) return s;
      break;
    }
  }
  if ((db == DB_SCROLL || db == DB_POTION) && empty(SLOT_POUCH_FIRST)) return SLOT_POUCH_FIRST;
  if (empty(SLOT_NECK) && (d.tablesItem562.slotMasks[SLOT_NECK] & allowed) != 0) return SLOT_NECK;
  while (*backpack <= SLOT_BACKPACK_LAST && !empty(*backpack)) ++*backpack;
  // The position belongs to the caller and moves past the slot given out, so one backpack slot is
  // not offered twice during a mirror's walk.
  return *backpack <= SLOT_BACKPACK_LAST ? (*backpack)++ : -1;
}

// A record's saved timer index can be out of date. It counts only if the timer is still in the
// queue with the expected type and champion; otherwise DetachChampion could delete a timer that
// belongs to something else.
bool NamesChampionTimer(uint16_t index, uint8_t type, int32_t champion) {
  if (index == TIMER_NONE || timerQueue.timers == nullptr || index >= timerQueue.capacity) return false;
  if (FindTimerInHeap(&timerQueue, index) < 0) return false;
  const TimerRecord& t = timerQueue.timers[index];
  return t.type == type && t.priority == champion;
}

// After champion `gone` left, the action, damage-number and poison timers of
// the champions behind it follow them down one index.
void RenumberChampionTimers(int32_t gone) {
  if (timerQueue.timers == nullptr || timerQueue.count == 0) return;
  BeginTimerSearch(&timerQueue);
  TimerSearchCursor cursor;
  while (NextTimerSearch(&timerQueue, &cursor)) {
    TimerRecord& t = timerQueue.timers[SearchedTimerIndex(&timerQueue, cursor)];
    // In these three types `priority` holds the champion's index. With champion 1 gone, 2 becomes
    // 1 and 3 becomes 2; values of 4 and above are left alone.
    if ((t.type == TT_CHAMPION_ACTION_END || t.type == TT_HIDE_DAMAGE || t.type == TT_POISON) && t.priority > gone &&
        t.priority < 4)
      --t.priority;
  }
  EndTimerSearch(&timerQueue);
}

// A champion out of the store starts with no timers, no poison and able to act.
void FreshFromStore(Character& ch) {
  ch.actionTimer = TIMER_NONE;
  ch.damageTimer = TIMER_NONE;
  ch.poisonCount = 0;
  ch.flags = static_cast<uint16_t>(ch.flags & ~CF_CANNOT_ACT);
}

}  // namespace

// Reads hexadecimal digits written as A-P for 0-15: ADOH is 0x03E7, or 999. A wrong letter gives
// -1 with the text left at that letter. With `allowShort`, a text that ends early gives the digits
// so far moved up one place: B alone returns 16, and no letters at all return 0.
int64_t ParseLetterHex(const char*& text, int32_t count, bool allowShort) {
  int64_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char c = *text;
    if (c < 'A' || c > 'P') return allowShort && c == 0 ? value * 16 : -1;
    value = value * 16 + (c - 'A');
    ++text;
  }
  return value;
}

// Returns 255 without moving on for anything but A-Z, a value above each limit the caller tests,
// so a missing letter becomes a default.
int32_t ParseLetter(const char*& text) {
  const char c = *text;
  if (c < 'A' || c > 'Z') return 255;
  ++text;
  return c - 'A';
}

// Writes into the record as it reads, so a false result leaves `ch` half filled; ReadMirrorText
// puts the old record back. The order of the fields is fixed, and `t` moves through them once.
bool ParseMirrorText(const char* text, Character& ch, ReincarnationFactors& factors) {
  const char* t = text;
  int32_t n = 0;
  char title[2 * kTitleLength + 2] = {};
  if (!ReadLine(t, ch.name, kNameLength, &n)) return false;
  std::memset(ch.name + n, 0, sizeof ch.name - static_cast<size_t>(n));
  int32_t first = 0, second = 0;
  if (!ReadLine(t, title, kTitleLength, &first)) return false;
  // Both title lines share 19 characters: after a first line of 12 the second may have 7. They are
  // joined with nothing between them.
  if (!ReadLine(t, title + first, kTitleLength - first, &second)) return false;
  std::memset(ch.title, 0, sizeof ch.title);
  std::memcpy(ch.title, title, static_cast<size_t>(first + second));
  if (*t != 'M' && *t != 'F') return false;
  if (*t == 'M') ch.flags = static_cast<uint16_t>(ch.flags | CF_MALE);
  ++t;
  // Passes the line break after the letter without checking it; the same holds before the
  // attributes and the skills.
  Skip(t);
  const int64_t health = ParseLetterHex(t, 4, false);
  // Numbers out of range reject the whole text, whereas an attribute that is too high is merely
  // cut to 224 below.
  if (health < 0 || health > 999) return false;
  const int64_t stamina = ParseLetterHex(t, 4, false);
  if (stamina < 0 || stamina > 9999) return false;
  const int64_t mana = ParseLetterHex(t, 4, false);
  if (mana < 0 || mana > 900) return false;
  ch.health = ch.maxHealth = static_cast<int16_t>(health);
  ch.stamina = ch.maxStamina = static_cast<int16_t>(stamina);
  ch.mana = ch.maxMana = static_cast<int16_t>(mana);
  Skip(t);
  for (int32_t a = 0; a < kAttributeCount; ++a) {
    const int64_t v = ParseLetterHex(t, 2, false);
    if (v < 0) return false;
    const uint8_t value = static_cast<uint8_t>(v > 224 ? 224 : v);
    SetAttributeMinimum(ch, a, 30);
    SetAttributeMaximum(ch, a, value);
    SetAttributeCurrent(ch, a, value);
  }
  // Overrides the minimum of 30 that the loop has just given attribute 0.
  SetAttributeMinimum(ch, 0, 10);
  Skip(t);
  for (int32_t s = 4; s < kSkillCount; ++s) {
    const char c = *t;
    if (c < 'A' || c > 'R') return false;
    ++t;
    // Each letter doubles the experience: A is 125, B 250, C 500, up to R with 125 * 2^17 =
    // 16384000.
    SetSkillExperience(ch, s, 125u << (c - 'A'));
  }
  // The three letters are read from left to right, each moving the text on. Letters past the
  // limit, or missing ones, give the defaults 2, 8 and 3.
  const int32_t f1 = ParseLetter(t), f2 = ParseLetter(t), f3 = ParseLetter(t);
  factors.attribute = f1 > 16 ? 2 : f1;
  factors.health = f2 > 16 ? 8 : f2;
  factors.third = f3 > 25 ? 3 : f3;
  const int64_t flags = ParseLetterHex(t, 8, true);
  if (flags < 0) return false;
  ch.scriptFlags = static_cast<uint32_t>(flags);
  // Skills 0-3 are not in the text: each is the sum of its group of four, skill 0 from 4-7 and
  // skill 3 from 16-19. Four letters C make 2000.
  for (int32_t c = 0; c < 4; ++c) {
    uint32_t sum = 0;
    for (int32_t s = 4 * c + 4; s < 4 * c + 8; ++s) sum += GetSkillExperience(ch, s);
    SetSkillExperience(ch, c, sum);
  }
  return true;
}

void ReadMirrorText(const char* text, Character& ch, ReincarnationFactors& factors) {
  // The copy undoes what a failed parse wrote, so that the built-in text starts from the same
  // record.
  const Character before = ch;
  if (text != nullptr && ParseMirrorText(text, ch, factors)) return;
  ch = before;
  factors = ReincarnationFactors{};
  ParseMirrorText(kBuiltInMirrorText, ch, factors);
}

// Covers the stored champions as well as the party. The fetch has no output and keeps the record,
// so it is purely a test.
bool IsChampionIdUsed(int32_t id) {
  for (int32_t c = 0; c < PartyCount(); ++c)
    if (d.characters[c].id == id) return true;
  return FetchCharacterRecord(nullptr, id, true);
}

void AddChampionFromMirror(int32_t portrait) {
  // Nothing happens while the hand holds an object or the party is full.
  if ((d.objectInHand != RNnul && d.objectInHand != RNeof) || d.characterCount >= 4 || d.characterCount < 0) return;
  const int32_t index = d.characterCount;
  Character& ch = d.characters[index];
  ch = Character{};
  CopyPortrait(portrait, ch);
  ch.scriptFlags = 0;
  // The first id tried is built from the party's place: level 2, x 5, y 3 gives 2048 + 160 + 3 =
  // 2211. If it is taken, the next ones are tried, going from 0xFFFF to 0. The new place is not
  // yet counted, so it cannot clash with itself.
  int32_t id = ((d.partyLevel << 10) | (d.partyX << 5) | d.partyY) & 0xFFFF;
  for (int32_t tries = 0; tries < 0x10000 && IsChampionIdUsed(id); ++tries) id = (id + 1) & 0xFFFF;
  ch.id = static_cast<uint16_t>(id);
  ch.currentAction = 255;
  ch.byte30 = 1;
  ch.byte31 = 2;
  ch.actionTimer = ch.damageTimer = TIMER_NONE;
  ch.facing = ch.restoreFacing = static_cast<uint8_t>(d.partyFacing & 3);
  ch.position = static_cast<uint8_t>(FreeCell(d.partyFacing, index));
  ch.flags = CF_REDRAW_FACING;
  ch.food = static_cast<int16_t>(1500 + (NextRandom() & 255));
  ch.water = static_cast<int16_t>(1500 + (NextRandom() & 255));
  // SlotFor recognises an empty slot by RNnul, so the slots must be set before objects are handed
  // out.
  for (int32_t s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);

  // The mirror text: the first text on the party's own square.
  char text[kMirrorTextSize + 1] = {};
  bool found = false;
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(d.partyX, d.partyY);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (GetDBNumber(o) != DB_TEXT) continue;
    const TextRecord* r = GetTextRecord(o);
    // Text already written to the buffer counts even if the decoder reports failure. The search
    // ends at the first text object, readable or not.
    if (r != nullptr) found = DecodeText(text, r, TEXT_PLAIN | TEXT_EVEN_HIDDEN, kMirrorTextSize) >= 0 || text[0];
    break;
  }
  ReadMirrorText(found ? text : nullptr, ch, mirrorFactors);
  // A text with zero health gives no candidate. The count has not been raised yet, so the filled
  // place simply stays unused.
  if (ch.health == 0) return;

  // Stored as index + 1, since 0 means that no candidate is waiting. While it is set,
  // SwapCharacter refuses changes.
  d.candidateChampion = static_cast<int16_t>(index + 1);
  d.characterCount = static_cast<int16_t>(index + 1);
  if (index == 0) {
    SetPartyLeader(0);
  }
  champions.DrawActionArea();

  // What lies behind the mirror, in the cell facing the party.
  int32_t x = d.partyX, y = d.partyY;
  StepPosition(d.partyFacing, 1, 0, &x, &y);
  const int32_t cell = (d.partyFacing + 2) & 3;
  int32_t backpack = SLOT_BACKPACK_FIRST;
  if (x >= 0 && y >= 0 && x < LevelWidth(d.currentLevel) && y < LevelHeight(d.currentLevel)) {
    o = GetFirstObject(x, y);
    // The objects are listed in the candidate's slots but not taken off the square here;
    // ResurrectOrReincarnate does that once the champion is accepted, so sending back has nothing
    // to return.
    for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
      const DatabaseNumber db = GetDBNumber(o);
      if (db < DB_WEAPON || db > DB_MISC || GetObjectPosition(o) != cell) continue;
      const int32_t slot = SlotFor(ch, o, &backpack);
      if (slot >= 0) champions.PlaceCharacterPossession(index, o, slot);
    }
  }
  champions.ShowHideInventory(static_cast<int16_t>(index));
  view.TAG02076e();
}

void ReviveChampion(int32_t champion) {
  if (!InParty(champion)) return;
  Character& ch = d.characters[champion];
  // A living champion may have moved into the dead one's cell; the revived one then takes the
  // first cell free of living champions.
  for (int32_t c = 0; c < PartyCount(); ++c) {
    if (c != champion && d.characters[c].health != 0 && d.characters[c].position == ch.position) {
      ch.position = static_cast<uint8_t>(FreeCell(0, champion));
      break;
    }
  }
  // Each revival costs a sixty-fourth of the maximum and one point more, down to 25 at the least:
  // 100 becomes 100 - 1 - 1 = 98, and health starts at 49.
  const int32_t m = ch.maxHealth - ch.maxHealth / 64 - 1;
  ch.maxHealth = static_cast<int16_t>(m < 25 ? 25 : m);
  ch.health = static_cast<int16_t>(ch.maxHealth / 2);
  champions.DrawSpellCasterTabs();
  ch.facing = static_cast<uint8_t>(d.partyFacing & 3);
  ch.flags = static_cast<uint16_t>(ch.flags | 0x9400);
  champions.DrawChampionState(static_cast<int16_t>(champion));
}

// ---- the store of champions ---------------------------------------------------------

bool StoreCharacterRecord(const Character& ch) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&ch);
  // The parts a store that fills halfway had before, put back on failure.
  int32_t old[kParts][kPartWords];
  int32_t oldSize[kParts];
  // Takes any earlier record with this id out of the store first, keeping its parts and their
  // sizes for the way back.
  for (int32_t i = 0; i < kParts; ++i) oldSize[i] = TakeKeyedRecord(PartKey(i, ch.id), old[i], kPartWords);
  for (int32_t i = 0; i < kParts; ++i) {
    int32_t words[kPartWords];
    std::memcpy(words, bytes + kPartBytes * i, kPartBytes);
    if (StoreKeyedRecord(PartKey(i, ch.id), words, kPartWords)) continue;
    // The store could not take part i: the new parts before it are removed and the earlier ones
    // put back, so a half-written record does not remain.
    for (int32_t j = 0; j < i; ++j) TakeKeyedRecord(PartKey(j, ch.id), nullptr, 0);
    for (int32_t j = 0; j < kParts; ++j)
      if (oldSize[j] >= 0) StoreKeyedRecord(PartKey(j, ch.id), old[j], oldSize[j] < kPartWords ? oldSize[j] : kPartWords);
    return false;
  }
  return true;
}

bool FetchCharacterRecord(Character* out, int32_t id, bool keep) {
  if (id < 0 || id > 0xFFFF) return false;
  uint8_t bytes[kCharacterSize];
  for (int32_t i = 0; i < kParts; ++i) {
    int32_t* words = nullptr;
    // All eight parts must be present with exactly 25 words; one missing part makes the champion
    // count as not stored.
    if (FindKeyedRecord(PartKey(i, id), &words) != kPartWords || words == nullptr) return false;
    std::memcpy(bytes + kPartBytes * i, words, kPartBytes);
  }
  Character ch;
  std::memcpy(&ch, bytes, sizeof ch);
  // The id inside the record must match the key it was found under. Parts are deleted after this
  // test, so a failed fetch leaves the store as it was, and `out` is written on success alone.
  if (ch.id != id) return false;
  if (!keep)
    for (int32_t i = 0; i < kParts; ++i) TakeKeyedRecord(PartKey(i, id), nullptr, 0);
  if (out != nullptr) *out = ch;
  return true;
}

// Looks at part 0 alone, so the caller gets the first 100 bytes of the record and no assurance
// about the other seven parts.
const int32_t* FindStoredCharacter(int32_t id) {
  if (id < 0 || id > 0xFFFF) return nullptr;
  int32_t* words = nullptr;
  return FindKeyedRecord(PartKey(0, id), &words) == kPartWords ? words : nullptr;
}

// The party comes before the store, since a member's current values are there. The caller gets a
// copy, and changes to it do not reach the champion.
bool GetCharacterById(Character* out, int32_t id) {
  for (int32_t c = 0; c < PartyCount(); ++c) {
    if (d.characters[c].id != id) continue;
    if (out != nullptr) *out = d.characters[c];
    return true;
  }
  return FetchCharacterRecord(out, id, true);
}

// ---- roster changes ---------------------------------------------------------------------

void DetachChampion(int32_t champion) {
  if (!InParty(champion)) return;
  Character& ch = d.characters[champion];
  // inventoryChampion is an index plus one, so champion 0 is 1 here. A pressed eye or mouth is
  // released before the inventory is switched.
  if (d.inventoryChampion == champion + 1) {
    if (d.PressingEye) champions.ReleaseEye();
    else if (d.PressingMouth) champions.ReleaseMouth();
    view.ShowMousePointer();
    champions.ShowHideInventory(4);
  }
  ch.symbolCount = 0;
  std::memset(ch.symbols, 0, sizeof ch.symbols);
  ch.turnPending = 0;
  ch.facing = static_cast<uint8_t>(d.partyFacing & 3);
  // Poison and timers are found by the champion's index, so they must go while the champion still
  // has this place.
  CancelPoison(champion);
  if (NamesChampionTimer(ch.actionTimer, TT_CHAMPION_ACTION_END, champion)) DeleteTimer(&timerQueue, ch.actionTimer);
  if (NamesChampionTimer(ch.damageTimer, TT_HIDE_DAMAGE, champion)) DeleteTimer(&timerQueue, ch.damageTimer);
  ch.actionTimer = ch.damageTimer = TIMER_NONE;
  // The first living champion other than this one takes over as leader or caster where this one
  // held the role.
  int32_t other = -1;
  for (int32_t c = 0; c < PartyCount() && other < 0; ++c)
    if (c != champion && d.characters[c].health != 0) other = c;
  if (other < 0) {
    // No one else lives: no leader and no caster rather than one who left.
    if (d.leader == champion) d.leader = -1;
    if (d.spellCaster == champion) d.spellCaster = -1;
    champions.DrawSpellCasterTabs();
    return;
  }
  if (d.leader == champion) SetPartyLeader(other);
  if (d.spellCaster == champion) champions.SelectSpellCaster(static_cast<int16_t>(other));
  else champions.DrawSpellCasterTabs();
}

bool RemovePartyMember(int32_t champion) {
  if (!InParty(champion)) return false;
  DetachChampion(champion);
  // If the store has no room the champion stays in the party, but already without timers, poison
  // or prepared symbols.
  if (!StoreCharacterRecord(d.characters[champion])) return false;
  const int32_t count = PartyCount();
  for (int32_t c = champion; c + 1 < count; ++c) d.characters[c] = d.characters[c + 1];
  RenumberChampionTimers(champion);
  // References to places behind the gap move down by one: with champion 1 gone, leader 3 becomes
  // 2. The inventory's number is one higher than the index, hence its different comparison.
  if (d.leader > champion) --d.leader;
  if (d.inventoryChampion > champion + 1) --d.inventoryChampion;
  if (d.spellCaster > champion) {
    const int16_t caster = static_cast<int16_t>(d.spellCaster - 1);
    // The old number now names another champion, so it is cleared before the selection and the new
    // number is stored again after it.
    d.spellCaster = -1;
    champions.SelectSpellCaster(caster);
    d.spellCaster = caster;
  }
  d.characterCount = static_cast<int16_t>(count - 1);
  // The shift leaves a copy of the last champion in the vacated place; zero health keeps it from
  // passing for a living one.
  d.characters[count - 1].health = 0;
  if (d.screen != nullptr) {
    // Clears the areas of the place that fell empty, the last one and not the one removed: for
    // place 3, columns 207-273 at the top and 299-318 further down.
    const int16_t n = static_cast<int16_t>(count - 1);
    FillRectangle(d.screen, ScreenRect{static_cast<int16_t>(69 * n), static_cast<int16_t>(69 * n + 66), 0, 28}, 0, 160);
    FillRectangle(d.screen,
                  ScreenRect{static_cast<int16_t>(22 * n + 233), static_cast<int16_t>(22 * n + 252), 86, 120}, 0, 160);
    DrawEmptyChampionPlaces();
  }
  RedrawRoster();
  champions.DrawSpellCasterTabs();
  return true;
}

bool AddPartyMember(int32_t id) {
  const int32_t index = PartyCount();
  if (index >= 4) return false;
  Character ch;
  // Fetched without keeping, so a champion is either in the store or in the party and the id stays
  // unique.
  if (!FetchCharacterRecord(&ch, id, false)) return false;
  FreshFromStore(ch);
  d.characters[index] = ch;
  d.characters[index].position = static_cast<uint8_t>(CellNotHeld(index, index));
  d.characterCount = static_cast<int16_t>(index + 1);
  RedrawRoster();
  return true;
}

bool ReplacePartyMember(int32_t champion, int32_t id) {
  if (!InParty(champion)) return false;
  Character incoming;
  // A trial fetch that keeps the record: an unknown id ends here, before the present champion has
  // been touched.
  if (!FetchCharacterRecord(&incoming, id, true)) return false;
  DetachChampion(champion);
  if (!StoreCharacterRecord(d.characters[champion])) return false;
  // Taken out for good only after the outgoing champion is stored, so a full store leaves the
  // incoming one where it was.
  if (!FetchCharacterRecord(&incoming, id, false)) return false;
  FreshFromStore(incoming);
  d.characters[champion] = incoming;
  d.characters[champion].position = static_cast<uint8_t>(CellNotHeld(champion, PartyCount()));
  RedrawRoster();
  return true;
}

void RedrawRoster() {
  // The flags come first, so that the redraw finds them set for the whole party.
  for (int32_t c = 0; c < PartyCount(); ++c) d.characters[c].flags = static_cast<uint16_t>(d.characters[c].flags | 0x8400);
  champions.RedrawAllChampions();
}

// A negative id takes the champion out; an index outside the party adds the stored one in the next
// unused place, whatever the index was. Results: 0 done or nothing to do, 2 a candidate is waiting
// or the last member would go, 3 party full, 4 no such champion in the store, 5 the removal or
// replacement failed.
int32_t SwapCharacter(int32_t partyIndex, int32_t id) {
  if (d.candidateChampion != 0) return 2;
  const bool member = InParty(partyIndex);
  if (id < 0) {
    if (!member) return 0;
    if (PartyCount() < 2) return 2;
    return RemovePartyMember(partyIndex) ? 0 : 5;
  }
  if (!member && PartyCount() >= 4) return 3;
  if (!FetchCharacterRecord(nullptr, id, true)) return 4;
  if (!member) return AddPartyMember(id) ? 0 : 4;
  return ReplacePartyMember(partyIndex, id) ? 0 : 5;
}
