/*
 * Turns hits into pending damage and pending wounds, and carries out what a death brings with it.
 * DamageCharacter leaves health alone: it scales the hit by attribute, shield and armour, then
 * adds it to d.pendingDamage and d.pendingWounds. KillChampion empties the slots through
 * DropAllPossessions, leaves bones, stops the poison through CancelPoison and hands on the roles
 * of leader and caster. The functions work on the shared game record d, where several fields hold
 * a champion as index plus one while the parameters here are plain indexes.
 */
#include "champions/champion_damage.h"

#include <cstring>

#include "common/champion_fields.h"
#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/filters.h"
#include "game/moving_things.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kDamageLimit = 32767;
constexpr uint8_t kFilterSet = 0;    // the object arrives
constexpr uint8_t kFilterClear = 1;  // the object leaves

// The fixed 4 bounds the index even when characterCount holds a larger number.
bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

// Holds only for a reference into d.characters; the address of a copy would give a meaningless
// index.
int32_t IndexOf(const Character& ch) { return static_cast<int32_t>(&ch - d.characters); }

// The defence of the body parts of the mask, averaged.
int32_t DefenceOf(int32_t champion, WoundMask wounds, bool alternate) {
  // Slots outside the mask are not asked, so they neither dilute the average nor draw random
  // numbers. An empty mask gives 0, which the caller treats as no armour.
  int32_t sum = 0, parts = 0;
  for (int32_t slot = 0; slot <= SLOT_FEET; ++slot) {
    if ((Bits(wounds) & (1 << slot)) == 0) continue;
    sum += Tag01680a(champion, slot | (alternate ? 0x8000 : 0));
    ++parts;
  }
  return parts == 0 ? 0 : sum / parts;
}

void PutOnPartySquare(RN object, int32_t position) {
  SetObjectPosition(object, position);
  MoveObject(object, -1, 0, d.partyX, d.partyY, nullptr, nullptr);
}

}  // namespace

int32_t DamageCharacter(int32_t champion, int32_t damage, WoundMask wounds, DamageKind kind) {
  // candidateChampion is an index plus one, so champion 2 is spared while it holds 3.
  if (!IsPartyIndex(champion) || champion + 1 == d.candidateChampion || d.gameWon != 0 || damage <= 0) return 0;
  Character& ch = d.characters[champion];
  if (IsTimerTraceOn())
    WriteTraceF("Damage character %d.  HP=%d, Basic damage = %d\n", champion, ch.health, static_cast<int>(damage));
  if (IsChampionDead(ch)) return 0;
  // MultiplyShift keeps only the low 16 bits of its value, so without this cap a hit of 70000
  // would count as 4464.
  if (damage > kDamageLimit) damage = kDamageLimit;
  if (kind != DamageKind::kDirect) {
    // Worked out for psychic and magic hits too, although they do not use it. Tag01680a draws
    // random numbers, so moving this call into the armour branch would change every later draw.
    int32_t defence = DefenceOf(champion, wounds, kind == DamageKind::kAltArmour);
    bool armour = true;
    switch (kind) {
      case DamageKind::kPsychic: {
        // Wisdom 51 gives 64/64 and leaves the damage as it is, 83 halves it, and 115 or more
        // stops it entirely.
        const int32_t f = 115 - GetAttributeCurrent(ch, ATTR_WISDOM);
        damage = f <= 0 ? 0 : MultiplyShift(damage, 6, f);
        armour = false;
        break;
      }
      case DamageKind::kMagic:
        // The scaling comes first and the shield is then taken off as a flat amount, so the result
        // can fall below 0; the test after the armour step catches that.
        damage = Tag016426(ch, ATTR_ANTI_MAGIC, damage) - d.party.spellShield;
        armour = false;
        break;
      case DamageKind::kFire:
        damage = Tag016426(ch, ATTR_ANTI_FIRE, damage) - d.party.fireShield;
        break;
      case DamageKind::kHalfArmour:
        defence >>= 1;
        break;
      default:
        break;
    }
    if (armour) {
      // The fire shield may have pushed the damage below 0. This must be caught before
      // MultiplyShift, which would read -1 as 65535.
      if (damage <= 0) return 0;
      // Defence 66 leaves the hit unchanged and less makes it larger: 40 damage against defence 34
      // becomes 40 x 96 / 64 = 60. Defence never exceeds 100, so the factor stays at 30 or more.
      damage = MultiplyShift(damage, 6, 130 - defence);
    }
    if (damage <= 0) return 0;
    // Wounds: each pass may hit one more part of the mask. The threshold
    // doubles in 16 bits, and a hit can never take more than 16 passes.
    int16_t v = Tag016426(ch, ATTR_VITALITY, RandomBelow(128) + 10);
    // With a threshold of 40, damage 100 passes at 40 and at 80 and stops at 160, so it gets two
    // tries. A try draws one of eight bits and wounds only if the mask has that bit; drawing the
    // same part twice adds nothing.
    for (int pass = 0; pass < 16 && damage > v; ++pass) {
      d.pendingWounds[champion] =
          static_cast<uint16_t>(d.pendingWounds[champion] | (Bits(wounds) & (1 << RandomBelow(8))));
      // Doubled as unsigned because the value may run through the sign bit; once all its bits are
      // shifted out it is 0 and the loop ends.
      v = static_cast<int16_t>(static_cast<uint16_t>(v) * 2);
      if (v == 0) break;
    }
    if (d.partyResting != 0) WakeUpParty();
  }
  // A negative pending value counts as nothing, and the sum is capped so that it fits the signed
  // 16-bit field. The return value is this hit alone, even when the cap cut the total.
  const int32_t pending = d.pendingDamage[champion] < 0 ? 0 : d.pendingDamage[champion];
  const int32_t total = pending + damage > kDamageLimit ? kDamageLimit : pending + damage;
  if (IsTimerTraceOn()) WriteTraceF("Damage character %d incremented by %d = %d\n", champion, static_cast<int>(damage), total);
  d.pendingDamage[champion] = static_cast<int16_t>(total);
  return damage;
}

void KillChampion(int32_t champion) {
  if (!IsPartyIndex(champion)) return;
  Character& ch = d.characters[champion];
  int32_t words[1] = {champion};
  // The script filter runs before anything about the champion is changed, so it still finds his
  // health and possessions in place.
  RunScriptFilter(KEY_CHAMPION_DEATH_FILTER, words, 1);
  ch.health = 0;
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_STATUS_BOX);
  if (d.inventoryChampion == champion + 1) {
    // A press on the eye or mouth is ended before the inventory closes; otherwise ignoreMouseMoves
    // would stay set after the panel has gone.
    if (d.PressingEye != 0) {
      d.PressingEye = 0;
      d.ignoreMouseMoves = 0;
      if (d.objectInHand != RNnul) champions.DrawHandObjectName();
      d.pointerHideCount = 1;
      ShowMousePointer();
    } else if (d.PressingMouth != 0) {
      d.PressingMouth = 0;
      d.ignoreMouseMoves = 0;
      d.pointerHideCount = 1;
      ShowMousePointer();
    }
    champions.ShowHideInventory(4);
  }
  DropAllPossessions(champion);
  RN bones = RNnul;
  // When no record can be had, the death goes on without bones.
  if (NewMisc(bones) != RNnul && bones != RNnul) {
    MiscRecord* m = GetMiscRecord(bones);
    m->SetType(5);
    m->SetImportant(true);
    m->SetCharges(2);
    PutOnPartySquare(bones, ch.position);
    SetObjectOwner(bones, ch.id);
  }
  ch.symbolCount = 0;
  std::memset(ch.symbols, 0, sizeof ch.symbols);
  ch.facing = static_cast<uint8_t>(d.partyFacing);
  ch.turnPending = 0;
  // The place as seen from the party's facing, wrapped to 0-3: position 1 with facing 3 gives 2.
  // It selects the marching order rectangle to blank, and marchingOrderPick holds the same number
  // plus one.
  const int32_t relative = (ch.position - d.partyFacing) & 3;
  if (d.marchingOrderPick == relative + 1) {
    d.pointerImageChanged = 1;
    d.pointerShown2 = 1;
  }
  if (ch.poisonCount != 0) CancelPoison(champion);
  d.byteRects = 0;
  if (d.screen != nullptr)
    FillRectangle(d.screen, ReadScreenRect(&d.tablesItem562.marchingOrderRects[relative]), 0, kScreenStride);
  champions.DrawChampionState(static_cast<int16_t>(champion));
  int32_t next = -1;
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    if (!IsChampionDead(d.characters[c]) && c + 1 != d.candidateChampion) {
      next = c;
      break;
    }
  // With nobody left to take over, leader and spellCaster keep their old values and the tabs are
  // not redrawn.
  if (next < 0) {
    d.partyDead = 1;
    return;
  }
  if (champion == d.leader) SetPartyLeader(next);
  if (champion == d.spellCaster)
    champions.SelectSpellCaster(static_cast<int16_t>(next));
  else
    champions.DrawSpellCasterTabs();
}

void DropAllPossessions(int32_t champion) {
  if (!IsPartyIndex(champion)) return;
  const int32_t position = d.characters[champion].position;
  for (int32_t i = 0; i < kPossessionCount; ++i) {
    const int32_t slot = d.tablesItem562.dropOrder[i];
    // The order comes from a data table, so an entry that names no slot is passed over instead of
    // being used as an index.
    if (slot < 0 || slot >= kPossessionCount) continue;
    const RN object = champions.RemoveCharacterPossession(static_cast<int16_t>(champion), static_cast<int16_t>(slot));
    if (object != RNnul) PutOnPartySquare(object, position);
  }
}

// Overwrites the slots without running the possession filter or putting the objects anywhere,
// unlike SetPossessionSlot and DropAllPossessions.
void ClearPossessionSlots(Character& ch) {
  for (int32_t slot = 0; slot < kPossessionCount; ++slot) SetPossession(ch, slot, RNnul);
}

// Both filter calls come before the write, so a script still finds the old object in the slot.
// Writing RNnul runs only the leaving call, and a slot out of range runs neither. The words are
// local copies: what a filter does to them does not alter what is written.
RN SetPossessionSlot(Character& ch, int32_t slot, RN object) {
  if (slot < 0 || slot >= kPossessionCount) return RNnul;
  const RN leaving = GetPossession(ch, slot);
  if (leaving != RNnul) {
    int32_t words[4] = {IndexOf(ch), slot, leaving, 0};
    RunScriptFilter(KEY_POSSESSION_FILTER, words, 4, kFilterClear);
  }
  if (object != RNnul) {
    int32_t words[4] = {IndexOf(ch), slot, object, 0};
    RunScriptFilter(KEY_POSSESSION_FILTER, words, 4, kFilterSet);
  }
  SetPossession(ch, slot, object);
  return object;
}

void CancelPoison(int32_t champion) {
  if (!IsPartyIndex(champion)) return;
  if (timerQueue.timers != nullptr && timerQueue.count > 0) {
    // Timers are deleted through the search cursor while the search is open, so the loop must run
    // to its end and reach EndTimerSearch.
    BeginTimerSearch(&timerQueue);
    TimerSearchCursor cursor;
    while (NextTimerSearch(&timerQueue, &cursor)) {
      const uint16_t index = SearchedTimerIndex(&timerQueue, cursor);
      const TimerRecord& t = timerQueue.timers[index];
      // For a poison timer the priority field carries the champion's index.
      if (t.type == TT_POISON && t.priority == champion) DeleteSearchedTimer(&timerQueue, cursor);
    }
    EndTimerSearch(&timerQueue);
  }
  // Cleared even when there is no queue to search, so count and timers agree afterwards.
  d.characters[champion].poisonCount = 0;
}
