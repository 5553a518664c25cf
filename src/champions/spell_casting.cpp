/*
 * Casts spells, from the runes a champion has chosen or from a script's words. Both ways fill a
 * SpellRequest, in which -1 mostly means "use the default", may let the dungeon's filter rewrite
 * it, and hand it to ExecuteSpell. That finds the spell, tests the caster's mastery, makes the
 * potion, projectile or party effect, then gives experience and disables the caster for a while.
 * Party effects change d.party at once and queue a timer on the party's level. Only CastSpell
 * clears the runes afterwards, so its callers and the script path differ in what remains on the
 * panel.
 */
#include "champions/spell_casting.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/projectiles.h"
#include "champions/skills.h"
#include "champions/spell_panel.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/message_area.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "dungeon/database.h"
#include "dungeon/game_memory.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/filters.h"
#include "game/moving_things.h"
#include "game/objects_in_hand.h"
#include "game/timer_queue.h"

namespace {

constexpr int16_t kChampionColour = 4;
constexpr int32_t kEmptyFlaskType = 195;
constexpr int32_t kSpellMadeMiscType = 51;
// Handed to AdjustSkills as the source, which the skill filter sees as its fourth word.
constexpr int32_t kFailedSpellSource = 4, kCastSpellSource = 5;

// Indexed by the request's error word, 0-7. A "%" stands for the champion's name, put in by
// PrintChampionMessage.
const char* const kErrorTexts[8] = {
    "",  // 0 casts
    "",  // 1 the custom spell text: nothing fills it
    "THAT IS A DIFFICULT SPELL.  STUDY IT.",
    "THE SPELL FIZZLES.",
    "THE SPELL FIZZLES AND DIES.",
    "THIS SPELL IS TOO DIFFICULT.",
    "% NEEDS MORE PRACTICE WITH THIS SPELL.",
    "THIS SPELL REQUIRES A COMPONENT.",
};

// The failure kinds of PrintSpellFailure.
enum SpellFailure : int32_t { SF_PRACTICE = 0, SF_MEANINGLESS = 1, SF_NO_FLASK = 10 };

const char* const kSkillClassNames[4] = {"FIGHTER", "NINJA", "PRIEST", "WIZARD"};

// The range tests come first, so health is never read through a bad index.
bool IsLivingChampion(int32_t c) {
  return c >= 0 && c < 4 && c < d.characterCount && d.characters[c].health != 0;
}

std::string ChampionName(int32_t c) {
  // A name that fills its field has no terminating zero, so the length is bounded by the field.
  const char* n = d.characters[c].name;
  return std::string(n, strnlen(n, sizeof d.characters[c].name));
}

void NewChampionLine(const std::string& text) {
  QueueNewLine();
  QueuePrintline(kChampionColour, text.c_str());
}

void PrintSpellFailure(int32_t c, SpellFailure kind, int32_t skill) {
  std::string text = ChampionName(c);
  switch (kind) {
    case SF_MEANINGLESS: text += " MUMBLES A MEANINGLESS SPELL."; break;
    case SF_NO_FLASK: text += " NEEDS AN EMPTY FLASK IN HAND FOR POTION."; break;
    case SF_PRACTICE: {
      // Gives the same class as ClassOfSkill: skill 13 is 13 / 4 - 1 = 2, a priest spell.
      const int32_t cls = skill < 4 ? skill : skill / 4 - 1;
      text += " NEEDS MORE PRACTICE WITH THIS ";
      text += kSkillClassNames[std::clamp(cls, 0, 3)];
      text += " SPELL.";
      break;
    }
  }
  NewChampionLine(text);
}

// A script or a filter asked for something no spell can be: refused.
int32_t Refuse(const char* why, int32_t value) {
  // The refusal appears only in the trace. The player sees no message, and the caster is neither
  // disabled nor given experience.
  WriteTraceF("Spell request refused: %s %d\n", why, static_cast<int>(value));
  return SPELL_NOTHING;
}

void Disable(int32_t c, int32_t ticks) { DisableChampionAction(c, std::clamp(ticks, 0, 255)); }

// Queues a party effect's timer on the party's level.
void QueuePartyTimer(TimerType type, uint32_t ticks, int16_t amount) {
  TimerRecord t{};
  // The delay is kept to 16 bits; the longest one RunEffect asks for, 20240 ticks at power 6,
  // fits.
  SetTimerTimeAndLevel(&t, d.gameTime + (ticks & 0xFFFF), static_cast<uint8_t>(d.partyLevel));
  t.type = type;
  t.priority = 0;
  SetTimerAmount(&t, amount);
  SetTimerParam(&t, 0);
  AddTimer(&timerQueue, t);
}

int16_t LightAmount(int32_t i) { return d.tablesItem562.lightAmounts[std::clamp(i, 0, 15)]; }

// Runs the effect of sub-kind `sub`; false for a sub-kind no effect has.
bool RunEffect(int32_t c, int32_t sub, int32_t power) {
  // ExecuteSpell admits powers 1-6, so q is 2-7 and the largest light index below is 13.
  const int32_t q = power + 1;
  Party& p = d.party;
  switch (sub) {
    case 0:
      // The light changes before AddTimedLight, which ends by updating the light level. The timer
      // carries the table index, not the amount, negative for light gained and positive for light
      // taken. Power 3 gives q = 4: index 7 and 14096 ticks.
      p.magicalLight = static_cast<int16_t>(p.magicalLight + LightAmount(2 * q - 1));
      AddTimedLight(-(2 * q - 1), 2048 * q + 5904);
      return true;
    case 1:
      p.magicalLight = static_cast<int16_t>(p.magicalLight - LightAmount(q));
      AddTimedLight(q, 98);
      return true;
    case 2:
      // Counted rather than set, as each cast queues a timer of its own and several may run at
      // once.
      ++p.effect73Count;
      QueuePartyTimer(TT_73, 4 * q * q, 0);
      return true;
    case 3:
      ++p.effect71Count;
      QueuePartyTimer(TT_INVISIBILITY, 4 * q, 0);
      return true;
    case 4: {
      // Above 50 a cast adds only a quarter as much: at power 2 it adds 3 instead of 12. The timer
      // carries the amount really added, which could not be worked out later from the power alone.
      const int32_t a = p.partyShield > 50 ? q : 4 * q;
      p.partyShield = static_cast<int16_t>(p.partyShield + a);
      champions.RedrawAllChampions();
      QueuePartyTimer(TT_PARTY_SHIELD, 16 * q * q, static_cast<int16_t>(a));
      return true;
    }
    case 5:
      p.magicalLight = static_cast<int16_t>(p.magicalLight + LightAmount(q + 1));
      AddTimedLight(-(q + 1), 512 * q + 3616);
      return true;
    case 6:
      ++p.effect79Count;
      p.footprintsStart = p.footprintsEnd = p.scentCount;
      if (power > 2) p.footprintsEnd = 0;
      QueuePartyTimer(TT_FOOTPRINTS, 16 * q * q, 0);
      return true;
    case 7: {
      RN made = RNnul;
      NewMisc(made);
      MiscRecord* m = made == RNnul ? nullptr : GetMiscRecord(made);
      if (m == nullptr) return true;  // no record free: nothing is made
      m->SetType(kSpellMadeMiscType);
      Character& ch = d.characters[c];
      // The new object goes to the ready hand, else the action hand, else the party's square. For
      // the square the party's level is made current during the move, and the earlier level is put
      // back.
      if (ch.possessions[SLOT_READY_HAND] == RNnul) {
        champions.PlaceCharacterPossession(c, made, SLOT_READY_HAND);
      } else if (ch.possessions[SLOT_ACTION_HAND] == RNnul) {
        champions.PlaceCharacterPossession(c, made, SLOT_ACTION_HAND);
      } else {
        const int32_t level = d.currentLevel;
        SetCurrentLevel(d.partyLevel);
        MoveObject(made, -1, 0, d.partyX, d.partyY, nullptr, nullptr);
        SetCurrentLevel(level);
      }
      champions.DrawChampionState(static_cast<int16_t>(c));
      return true;
    }
    case 8:
      champions.AddPartyShield(c, ShieldKind::kFire, (16 * q * q + 100) & 0xFFFF, false);
      return true;
    default:
      return false;
  }
}

// The potion record of an empty flask in the action hand, then the ready
// hand; RNnul none.
RN FindEmptyFlaskInHand(const Character& ch) {
  for (int slot : {SLOT_ACTION_HAND, SLOT_READY_HAND}) {
    const RN r = ch.possessions[slot];
    if (r != RNnul && GetDBNumber(r) == DB_POTION && GetObjectType(r) == kEmptyFlaskType) return r;
  }
  return RNnul;
}

// The runes of a request: the caster's own, or word 1's digits. False for a
// request whose digits cannot be runes.
bool RequestRunes(const SpellRequest& request, const Character& ch, uint8_t runes[4], int32_t* count) {
  *count = 0;
  // A word of -1 takes the caster's own runes. Otherwise each decimal digit, thousands first,
  // picks one of the six runes of its row, and a 0 ends the spell: 1234 gives four runes, 1204
  // only the first two. A 7, 8 or 9 before any 0 refuses the request.
  const int32_t w = request.word[SR_RUNES];
  if (w == -1) {
    for (int r = 0; r < 4; ++r) {
      const int s = static_cast<uint8_t>(ch.symbols[r]);
      if (s < kFirstRune + 6 * r || s > kFirstRune + 6 * r + 5) break;  // a damaged save stops here
      runes[(*count)++] = static_cast<uint8_t>(s);
    }
    return true;
  }
  if (w < 0 || w > 9999) return false;
  for (int r = 0, scale = 1000; r < 4; ++r, scale /= 10) {
    const int32_t digit = w / scale % 10;
    if (digit == 0) break;
    if (digit > 6) return false;
    runes[(*count)++] = static_cast<uint8_t>(kFirstRune + 6 * r + digit - 1);
  }
  return true;
}

}  // namespace

// Each of the four rows has six consecutive rune values, row 0 in the highest byte. Zero bytes
// mean no rune and pass wherever they stand.
bool RunesInTheirRows(uint32_t packed) {
  for (int r = 0; r < 4; ++r) {
    const uint32_t s = packed >> (24 - 8 * r) & 0xff;
    if (s == 0) continue;
    if (s < static_cast<uint32_t>(kFirstRune + 6 * r) || s > static_cast<uint32_t>(kFirstRune + 6 * r + 5))
      return false;
  }
  return true;
}

// Packs the runes as the spell table does, first rune highest and absent ones 0, so a short spell
// does not match a longer one. A single rune is only a power and never a spell.
int32_t FindSpell(const uint8_t* runes, int32_t count) {
  if (count < 2) return -1;
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) packed |= static_cast<uint32_t>(i < count ? runes[i] : 0) << (24 - 8 * i);
  for (int i = 0; i < kSpellCount; ++i) {
    const uint32_t s = d.tablesItem560.spellDefinitions[i].symbols;
    // A definition with an empty top byte fits every power rune, as only the lower three runes are
    // compared; one with a top byte needs that exact power. The first match wins, so the table's
    // order matters.
    if (s == packed || (s >> 24 == 0 && (s & 0xFFFFFF) == (packed & 0xFFFFFF))) return i;
  }
  return -1;
}

void BuildSpellRequest(int32_t champion, SpellRequest& request) {
  for (int32_t& w : request.word) w = -1;
  // Here 0 means no error; left at -1 the request would be refused.
  request.word[SR_ERROR] = 0;
  int32_t digits = 0;
  if (champion >= 0 && champion < 4) {
    const Character& ch = d.characters[champion];
    for (int r = 0, scale = 1000; r < 4; ++r, scale /= 10) {
      const int s = static_cast<uint8_t>(ch.symbols[r]);
      if (s < kFirstRune + 6 * r || s > kFirstRune + 6 * r + 5) break;
      // The reverse of RequestRunes: the third rune of the second row adds 300. Without runes the
      // word is 0, not -1, and ExecuteSpell then finds no spell.
      digits += (s - kFirstRune - 6 * r + 1) * scale;
    }
  }
  request.word[SR_RUNES] = digits;
  request.word[SR_CASTER] = champion;
  request.word[SR_LOCATION] = static_cast<int32_t>(PackLocation(d.partyLevel, d.partyX, d.partyY, 0));
  request.word[SR_DIRECTION] = d.partyFacing;
}

void FilterSpellRequest(SpellRequest& request) {
  const uint32_t where = static_cast<uint32_t>(fileSettings.spellFilterLocation);
  // The top bit says that a filter place is set, and the low 18 bits are its location. The filter
  // writes into the request's own words, which is how it changes the spell.
  if ((where & 0x80000000u) == 0) return;
  RunScriptFilterAt(UnpackLocation(where & 0x3FFFF), request.word, kSpellRequestWords);
}

// The order of checks matters: the error word comes before the test for a living caster, so a
// filter can stop a cast with its message whoever casts. The words are all checked before the
// first random draw, so a refused request changes nothing in the game.
int32_t ExecuteSpell(int32_t champion, SpellRequest& request) {
  const int32_t* w = request.word;
  const int32_t c = w[SR_CASTER] != -1 ? w[SR_CASTER] : champion;
  if (w[SR_ERROR] != 0) {
    if (w[SR_ERROR] < 0 || w[SR_ERROR] > 7) return Refuse("error code", w[SR_ERROR]);
    const std::string text = kErrorTexts[w[SR_ERROR]];
    if (!text.empty()) PrintChampionMessage(text.c_str(), c);
    if (w[SR_TICKS] != -1) Disable(c, w[SR_TICKS]);  // only a champion of the party
    return SPELL_NOTHING;
  }
  if (!IsLivingChampion(c)) return SPELL_NOTHING;
  const int32_t direction = w[SR_DIRECTION] == -1 ? d.partyFacing : w[SR_DIRECTION];
  if (direction < 0 || direction > 3) return Refuse("direction", direction);
  Character& ch = d.characters[c];
  uint8_t runes[4] = {};
  int32_t count = 0;
  if (!RequestRunes(request, ch, runes, &count)) return Refuse("runes", w[SR_RUNES]);
  const int32_t index = FindSpell(runes, count);
  if (index < 0) {
    if (w[SR_TICKS] != -1) Disable(c, w[SR_TICKS]);
    PrintSpellFailure(c, SF_MEANINGLESS, 0);
    return SPELL_NOTHING;
  }
  const SpellDefinition& spell = d.tablesItem560.spellDefinitions[index];
  const int32_t power = runes[0] - 95;
  if (power < 1 || power > 6) return Refuse("power rune", runes[0]);
  // The spell word packs the kind in bits 0-3, the sub-kind in bits 4-9 and the disabled ticks in
  // bits 10-15: 0x1442 is kind 2, sub-kind 4, 5 ticks.
  const int32_t ownSub = spell.word >> 4 & 0x3f;
  const int32_t difficulty = w[SR_DIFFICULTY] != -1 ? std::clamp(w[SR_DIFFICULTY], 0, 255) : spell.difficulty;
  const int32_t sub = w[SR_SUBKIND] != -1 ? w[SR_SUBKIND] : ownSub;
  const int32_t kind = w[SR_KIND] != -1 ? w[SR_KIND] : spell.word & 0x0f;
  const int32_t skill = w[SR_SKILL] != -1 ? w[SR_SKILL] : spell.skill;
  if (skill < 0 || skill >= kSkillCount) return Refuse("skill", skill);
  // Effects have only the nine sub-kinds RunEffect knows; other kinds may use all six bits.
  if (sub < 0 || sub > 63 || (kind == SK_EFFECT && sub > 8)) return Refuse("sub-kind", sub);
  const int32_t level = power + spell.difficulty;
  const int32_t r = NextRandom() & 7;
  // Power 3 with difficulty 4 is level 7: (2 * 4 + 14) * 8 + 49 = 225, plus 0-7 at random.
  const int32_t experience = ((power - 1) * difficulty + 2 * level) * 8 + level * level + r;
  int32_t mastery = DetermineMastery(c, skill, nullptr);
  if (mastery < level) {
    // Each missing level costs one draw of 0-127, which must not exceed wisdom plus 15. The cap of
    // 115 leaves 12 of 128 draws failing even for the wisest champion.
    const int32_t wisdom = std::min(GetAttributeCurrent(ch, ATTR_WISDOM) + 15, 115);
    for (int32_t missing = level - mastery; missing > 0; --missing) {
      if (wisdom < (NextRandom() & 127)) {
        // A failure still teaches, halved once per missing level: 228 with two missing gives 57.
        // The shift is held to 31, as a shift by the full width of the type is undefined.
        AdjustSkills(c, skill, experience >> std::min(level - mastery, 31), kFailedSpellSource);
        PrintSpellFailure(c, SF_PRACTICE, skill);
        return SPELL_NOTHING;
      }
    }
  }
  switch (kind) {
    case SK_POTION: {
      const RN flask = FindEmptyFlaskInHand(ch);
      PotionRecord* potion = flask == RNnul ? nullptr : GetPotionRecord(flask);
      if (potion == nullptr) {
        PrintSpellFailure(c, SF_NO_FLASK, 0);
        // Returns ahead of the experience and the disabling, so a try without a flask costs
        // nothing; CastSpell also leaves the runes standing.
        return SPELL_NO_FLASK;
      }
      // The flask becomes the potion in place, so the weight is taken before the type changes and
      // the load moves by the difference.
      const int32_t before = GetObjectWeight(flask);
      potion->SetType(ownSub & 0x7f);
      // Runs from 40-55 at power 1 to 240-255 at power 6.
      potion->SetPower(40 * power + RandomBelow(16));
      ch.load = static_cast<uint16_t>(ch.load + GetObjectWeight(flask) - before);
      champions.RefreshChangedIcons();
      if (d.inventoryChampion == c + 1) {
        ch.flags |= CF_REDRAW_LOAD;
        champions.DrawChampionState(static_cast<int16_t>(c));
      }
      break;
    }
    case SK_PROJECTILE:
      if (ch.facing != d.partyFacing) {
        ch.facing = static_cast<uint8_t>(d.partyFacing);
        ch.flags |= CF_REDRAW_FACING;
        champions.DrawChampionState(static_cast<int16_t>(c));
      }
      // Mastery is used only for the projectile from here on, so the doubling does not touch the
      // experience.
      if (sub == 4) mastery *= 2;
      // Mastery 3 at power 2 gives 5 * 4 * 2 = 40. The lowest case, 3 * 3 * 2 = 18, is raised to
      // 21, and high values stop at 255.
      CastProjectileSpell(c, SpellRN(sub), LimitValue(21, (mastery + 2) * (power + 2) * 2, 255), 0);
      break;
    case SK_EFFECT:
      RunEffect(c, sub, power);
      break;
    default:
      break;
  }
  AdjustSkills(c, skill, experience, kCastSpellSource);
  Disable(c, w[SR_TICKS] != -1 ? w[SR_TICKS] : spell.word >> 10 & 0x3f);
  return SPELL_CAST;
}

int32_t CastSpell() {
  const int32_t caster = d.spellCaster;
  if (caster < 0 || caster >= d.characterCount || caster >= 4) return SPELL_NOTHING;
  // Paired with ShowMousePointer below; a return added between the two would leave the pointer
  // hidden.
  HideMousePointer(0);
  UnflashButton();
  SpellRequest request;
  BuildSpellRequest(caster, request);
  FilterSpellRequest(request);
  const int32_t result = ExecuteSpell(caster, request);
  // The runes go after success and failure alike, except when only the flask was missing, so the
  // same spell can be tried again. They are the panel caster's, even if the filter named another
  // champion. The caller is told SPELL_NOTHING in the flask case.
  if (result != SPELL_NO_FLASK) {
    Character& ch = d.characters[caster];
    std::memset(ch.symbols, 0, sizeof ch.symbols);
    ch.symbolCount = 0;
    DrawRuneRow(0);
    DrawSpellSymbols(ch);
  }
  ShowMousePointer();
  return result == SPELL_NO_FLASK ? SPELL_NOTHING : result;
}

int32_t CastSpellFromScript(bool filtered) {
  SpellRequest request;
  // Filter parameters count from 1, request words from 0.
  for (int i = 0; i < kSpellRequestWords; ++i) request.word[i] = GetFilterParameter(i + 1);
  const int32_t level = d.currentLevel;
  // The filter and the spell work with the party's level current; the script's own level is
  // restored afterwards.
  SetCurrentLevel(d.partyLevel);
  if (filtered) FilterSpellRequest(request);
  // Champion 0 casts when the script leaves the caster word at -1. A missing flask is reported to
  // the script as it is.
  const int32_t result = ExecuteSpell(0, request);
  SetCurrentLevel(level);
  return result;
}

// Callers change magicalLight first, or the update here would work from the old value.
void AddTimedLight(int32_t amount, int32_t ticks) {
  QueuePartyTimer(TT_LIGHT, static_cast<uint32_t>(ticks), static_cast<int16_t>(amount));
  UpdateLightLevel();
}

void PrintChampionMessage(const char* text, int32_t champion) {
  std::string s = text;
  const size_t at = s.find('%');
  // Only the first "%" is replaced, and it stays as it is when the champion is not in the party.
  // Health is not tested, so a dead champion is still named.
  if (at != std::string::npos && champion >= 0 && champion < 4 && champion < d.characterCount)
    s.replace(at, 1, ChampionName(champion));
  NewChampionLine(s);
}
