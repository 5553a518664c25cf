/*
 * Runs what happens to the champions as game time passes: regeneration, hunger, pending damage,
 * poison, torches and light, along with walking speed, waking, the scent trail, the leader and
 * clicks on the status boxes. The routines work on the shared game record d and mark what changed
 * in a champion's flags; DrawChampionState, reached through the champions table, then draws from
 * those flags, so flags are set before it is called. Damage is gathered in d.pendingDamage and
 * d.pendingWounds and takes effect in ApplyPendingDamage. Delayed effects, the hiding of a damage
 * number and the next poison step, go through timerQueue. Party indexes run from 0, but
 * d.inventoryChampion and d.candidateChampion hold the index plus 1.
 */
#include "champions/champion_upkeep.h"

#include <cstdio>
#include <cstdlib>

#include "common/champion_fields.h"
#include "champions/champion_damage.h"
#include "champions/champion_service.h"
#include "champions/skills.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/view_service.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/screen_areas.h"
#include "frame/trace.h"
#include "frame/vbl.h"
#include "game/champion_position.h"
#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/moving_things.h"
#include "game/party_helpers.h"
#include "game/timer_queue.h"

namespace {

// The boxes stand side by side, so those of champions 0 to 3 start at x 0, 69, 138 and 207.
constexpr int32_t kStatusBoxWidth = 69;
constexpr uint16_t kDamageNumberItem = 15;       // the splash over a status box
constexpr uint16_t kDamageNumberPanelItem = 16;  // the splash over the shown champion's panel
// In game ticks, like the poison interval: both are added to d.gameTime.
constexpr int32_t kHideDamageDelay = 5;
constexpr int32_t kPoisonInterval = 36;

// Held to 0 to 4 whatever the record says, so loops over the party stay within four champions.
int32_t PartyCount() { return d.characterCount < 0 ? 0 : d.characterCount > 4 ? 4 : d.characterCount; }
// Also turns away -1, which d.leader uses for nobody.
bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < PartyCount(); }
int32_t Clamp(int32_t lo, int32_t v, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void DrawAllChampionStates() {
  for (int32_t c = 0; c < PartyCount(); ++c) champions.DrawChampionState(static_cast<int16_t>(c));
}

// The torch a hand holds, null for anything else.
WeaponRecord* TorchIn(RN object, bool displayed) {
  // The null reference is ruled out before the database number is asked for.
  if (object == RNnul || GetDBNumber(object) != DB_WEAPON) return nullptr;
  // The two ways of asking for a type are kept apart: burning goes by the displayed type, the
  // light by the plain one.
  const int32_t type = displayed ? GetDisplayedObjectType(object) : GetObjectType(object);
  return type >= 4 && type <= 7 ? GetWeaponRecord(object) : nullptr;
}

// Whether a timer index names a queued timer of that type and champion.
bool NamesChampionTimer(uint16_t index, uint8_t type, int32_t champion) {
  // A stored index may be out of date, so it is checked against the queue's bounds before the
  // record is read.
  if (index == TIMER_NONE || timerQueue.timers == nullptr || index >= timerQueue.capacity) return false;
  const TimerRecord& t = timerQueue.timers[index];
  // The record may since have been reused for another timer or have left the queue, so type,
  // champion and presence in the heap all have to agree.
  return t.type == type && t.priority == champion && FindTimerInHeap(&timerQueue, index) >= 0;
}

void ShowDamageNumber(int32_t champion, int32_t damage) {
  if (d.screen == nullptr) return;
  const bool panel = d.inventoryChampion == champion + 1;
  const int32_t boxX = kStatusBoxWidth * champion;
  const uint8_t* splash = GetBasicGraphic(panel ? kDamageNumberPanelItem : kDamageNumberItem, 0, 0);
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(damage));
  // Moves the text 3 pixels left for each digit after the first, up to two, to keep it centred.
  // For champion 2 with the inventory closed, a damage of 42 gives 138 + 19 - 3 = 154.
  const int32_t x = boxX + (panel ? 21 : 19) - (damage < 10 ? 0 : damage < 100 ? 3 : 6);
  // The pointer is hidden while the screen is written and shown again at the end; a return added
  // in between would leave it hidden.
  HideMousePointer(0);
  // Without the splash picture the number is still written.
  if (splash != nullptr) {
    // The bounds are inclusive: 32 pixels by 29 over the panel, 48 by 7 over the status box. At
    // four bits a pixel that makes the 16 or 24 bytes a source row passed to the blit.
    const ScreenRect r = panel ? ScreenRect{static_cast<int16_t>(boxX + 7), static_cast<int16_t>(boxX + 38), 0, 28}
                               : ScreenRect{static_cast<int16_t>(boxX), static_cast<int16_t>(boxX + 47), 0, 6};
    BlitBitmap(splash, d.screen, r, 0, 0, panel ? 16 : 24, kScreenStride, 10);
  }
  DrawText(d.screen, kScreenStride, static_cast<int16_t>(x), static_cast<int16_t>(panel ? 16 : 5), 15, 8, text, 999,
           0);
  ShowMousePointer();
}

// Keeps one hide timer per champion. A second hit while a number is showing moves the waiting
// timer later, so the new number gets its full time and is not wiped by the older timer.
void QueueHideDamage(int32_t champion) {
  Character& ch = d.characters[champion];
  const uint32_t due = d.gameTime + kHideDamageDelay;
  if (NamesChampionTimer(ch.damageTimer, TT_HIDE_DAMAGE, champion)) {
    TimerRecord& t = timerQueue.timers[ch.damageTimer];
    SetTimerTimeAndLevel(&t, due, TimerLevel(t));
    // The queue is a heap ordered by time, so a timer whose time was changed has to be moved to
    // its new place.
    ResiftTimer(&timerQueue, ch.damageTimer);
    return;
  }
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, due, static_cast<uint8_t>(d.partyLevel));
  t.type = TT_HIDE_DAMAGE;
  t.priority = static_cast<uint8_t>(champion);
  // Remembered so that the next hit can find this timer again.
  ch.damageTimer = AddTimer(&timerQueue, t);
}

// The party rests: the cycle value that the regeneration tests are made against.
int32_t CycleValue() {
  // Takes bits 6, 7 and 8 of the time with their weights reversed, giving the multiples of 16 from
  // 0 to 112 in a scattered order. At time 192 bits 6 and 7 are set, which gives 64 + 32 = 96. The
  // value holds for 64 ticks and the pattern repeats after 512.
  const uint32_t t = d.gameTime;
  return 64 * ((t >> 6) & 1) + 32 * ((t >> 7) & 1) + 16 * ((t >> 8) & 1);
}

void RegenerateMana(int32_t j, Character& ch, int32_t e) {
  if (ch.mana < ch.maxMana) {
    const int32_t w = DetermineMastery(j, 3, nullptr);
    const int32_t p = DetermineMastery(j, 2, nullptr);
    // The higher the sum, the more of the eight cycle values pass. Masteries of 3 and 2 with a
    // wisdom of 45 make 50, so 0, 16, 32 and 48 pass, half of them.
    if (e < w + p + GetAttributeCurrent(ch, ATTR_WISDOM)) {
      // With a maximum of 80 and the party resting, a is 80 / 40 = 2, doubled to 4, plus 1 = 5.
      // Masteries adding up to 5 make each point cost 11 stamina, 55 in all.
      int32_t a = ch.maxMana / 40;
      if (d.partyResting != 0) a *= 2;
      ++a;
      const int32_t cost = a * Max(7, 16 - w - p);
      if (IsTimerTraceOn()) {
        // The stored name may fill its whole field without a closing zero, so it is copied into a
        // zeroed buffer one byte longer.
        char name[sizeof ch.name + 1] = {};
        for (size_t i = 0; i < sizeof ch.name && ch.name[i] != 0; ++i) name[i] = ch.name[i];
        WriteTraceF("10sUpdate name=%s, mana=%d, maxMana=%d, manaAdjust=%d, stamina=%d, staminaAdjust=%d\n", name,
                    ch.mana, ch.maxMana, a, ch.stamina, cost);
      }
      // The cost is paid for the full a, even when the gap to the maximum lets less mana in.
      DecrementStamina(j, cost);
      ch.mana = static_cast<int16_t>(ch.mana + Min(a, ch.maxMana - ch.mana));
    }
  } else if (ch.mana > ch.maxMana) {
    // Mana above the maximum drains by one point an update.
    ch.mana = static_cast<int16_t>(ch.mana - 1);
  }
}

// Turns food and water into stamina, in more passes the more tired the champion is. The total u is
// a cost, so a negative one is a gain when it reaches DecrementStamina.
void EatAndDrink(int32_t j, Character& ch) {
  int32_t n = 4;
  // Two more passes for each halving of the maximum that stamina lies below. With 200 of 1000, 500
  // and 250 count and 125 does not, so n is 8.
  for (int32_t level = ch.maxStamina / 2; level > 0 && ch.stamina < level; level /= 2) n += 2;
  int32_t t = Clamp(1, ch.maxStamina / 256 - 1, 6);
  if (d.partyResting != 0) t *= 2;
  // Ticks since the party last moved, cut to 16 bits. Standing still for over 80 ticks adds 1 to
  // the gain of a pass, for over 250 it adds 2.
  const uint16_t still = static_cast<uint16_t>(d.gameTime - static_cast<uint32_t>(d.partyMoveTime));
  if (still > 80) ++t;
  if (still > 250) ++t;
  int32_t u = 0;
  int32_t food = ch.food, water = ch.water;
  // With n at 8 and ample supplies all eight passes run, using 4+3+3+2+2+2+2+2 = 20 food and
  // 4+3+3+2+1+1+1+1 = 16 water. At a t of 2 that makes u -32.
  for (;; --n) {
    if (food >= -512) {
      if (food >= 0) u -= t;
      food -= n < 5 ? 2 : n / 2;
    } else if (n < 5) {
      // Below -512 a supply costs stamina instead of giving it, but only in the last four passes,
      // so extra passes for tiredness do not add to the penalty.
      u += t;
      food -= 2;
    }
    if (water >= -512) {
      if (water >= 0) u -= t;
      water -= n < 5 ? 1 : n / 2;
    } else if (n < 5) {
      u += t;
      water -= 1;
    }
    // Stops early once the gain so far would fill stamina to its maximum, which saves the
    // remaining food and water.
    if (n <= 1 || ch.stamina >= ch.maxStamina + u) break;
  }
  ch.food = static_cast<int16_t>(Max(food, -1024));
  ch.water = static_cast<int16_t>(Max(water, -1024));
  DecrementStamina(j, u);
}

void RegenerateHealth(Character& ch, int32_t e) {
  // No healing below a quarter of the maximum stamina. Otherwise vitality plus 12 decides how many
  // of the cycle values allow it.
  if (ch.health >= ch.maxHealth || ch.stamina < ch.maxStamina / 4 ||
      e >= GetAttributeCurrent(ch, ATTR_VITALITY) + 12)
    return;
  // A maximum of 300 gives 300 / 128 + 1 = 3, doubled to 6 at rest; neck object 121 then adds 6 /
  // 2 + 1, making 10.
  int32_t g = ch.maxHealth / 128 + 1;
  if (d.partyResting != 0) g *= 2;
  if (GetDisplayedObjectType(GetPossession(ch, SLOT_NECK)) == 121) g += g / 2 + 1;
  ch.health = static_cast<int16_t>(ch.health + Min(g, ch.maxHealth - ch.health));
}

void DriftAttributes(Character& ch) {
  for (int32_t a = 0; a < kAttributeCount; ++a) {
    // A lowered attribute climbs by 1. A raised one falls by its ratio to the maximum, so 100 over
    // a base of 40 loses 2; the quotient is at least 1, so it cannot get stuck. A base of 0 would
    // divide by zero and is taken as 1.
    const int32_t base = GetAttributeMaximum(ch, a);
    const int32_t current = GetAttributeCurrent(ch, a);
    if (current < base)
      SetAttributeCurrent(ch, a, static_cast<uint8_t>(current + 1));
    else if (current > base)
      SetAttributeCurrent(ch, a, static_cast<uint8_t>(current - current / (base == 0 ? 1 : base)));
  }
}

}  // namespace

void UpdateCharacters() {
  if (PartyCount() == 0) return;
  Party& party = d.party;
  const int32_t scents = party.scentCount > kScentCapacity ? kScentCapacity : party.scentCount;
  // The last scent in the list is not aged. When entry 0 runs out it is dropped and the pass ends
  // there, because the count was read before the drop; the others keep their strength until the
  // next update.
  for (int32_t i = 0; i + 1 < scents; ++i) {
    if (party.scentStrengths[i] > 0) --party.scentStrengths[i];
    if (i == 0 && party.scentStrengths[0] == 0) {
      DropScent(0);
      break;
    }
  }
  const int32_t e = CycleValue();
  for (int32_t j = 0; j < PartyCount(); ++j) {
    Character& ch = d.characters[j];
    // The dead, and a candidate who has not joined yet, take no part in any of the upkeep below.
    if (IsChampionDead(ch) || j + 1 == d.candidateChampion) continue;
    RegenerateMana(j, ch, e);
    for (int32_t s = kSkillCount - 1; s >= 0; --s) {
      const uint16_t temporary = GetSkillTemporaryExperience(ch, s);
      // Temporary experience fades by 1 an update; 0 and values with the top bit set are left
      // alone.
      if (temporary != 0 && temporary < 0x8000) SetSkillTemporaryExperience(ch, s, static_cast<uint16_t>(temporary - 1));
    }
    EatAndDrink(j, ch);
    RegenerateHealth(ch, e);
    // Attributes drift only when the time is a multiple of 256, or of 64 at rest, so this has to
    // be called on those very ticks.
    if ((d.gameTime & (d.partyResting != 0 ? 63u : 255u)) == 0) DriftAttributes(ch);
    // A champion who turned aside faces forward again once more than 60 ticks have passed since
    // the last monster attack. The signed 64-bit subtraction keeps the first 60 ticks of a game
    // from wrapping round to a huge time.
    if (d.partyResting == 0 && ch.facing != d.partyFacing &&
        static_cast<int64_t>(d.lastMonsterAttackTime) < static_cast<int64_t>(d.gameTime) - 60) {
      ch.facing = static_cast<uint8_t>(d.partyFacing);
      ch.turnPending = 0;
      ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_FACING);
    }
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_BARS);
    if (d.inventoryChampion == j + 1 && (d.PressingMouth != 0 || d.PressingEye != 0 || d.inventoryPanel == 0))
      ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_LOWER_PANEL);
  }
  // Drawn once all champions are updated, from the flags set above.
  DrawAllChampionStates();
}

void ApplyPendingDamage() {
  for (int32_t c = 0; c < PartyCount(); ++c) {
    Character& ch = d.characters[c];
    // Wounds are taken over even when no damage is pending. Both entries are cleared before they
    // can be applied a second time.
    const uint16_t wounds = d.pendingWounds[c];
    ch.wounds = static_cast<uint16_t>(ch.wounds | wounds);
    d.pendingWounds[c] = 0;
    const int32_t damage = d.pendingDamage[c];
    if (damage == 0) continue;
    d.pendingDamage[c] = 0;
    // Only a script can leave an amount below 0; it heals nobody.
    if (damage < 0 || c + 1 == d.candidateChampion || IsChampionDead(ch)) continue;
    const int32_t health = ch.health - damage;
    if (health < 1) {
      // A killed champion gets no damage number and no hide timer; the next champion's damage is
      // still applied.
      KillChampion(c);
      continue;
    }
    if (IsTimerTraceOn()) WriteTraceF(" Character %d HP goes from %d to %d\n", c, ch.health, health);
    ch.health = static_cast<int16_t>(health);
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_BARS | (wounds != 0 ? CF_REDRAW_SLOTS : 0));
    ShowDamageNumber(c, damage);
    QueueHideDamage(c);
    champions.DrawChampionState(static_cast<int16_t>(c));
  }
}

// One step of poison: hurts now and queues the next step with the amount less 1. An amount of 200
// does 200 / 64 = 3 damage and queues 199, and the chain ends with the step at 1.
void PoisonCharacter(int32_t champion, int32_t amount) {
  if (!IsPartyIndex(champion) || champion + 1 == d.candidateChampion) return;
  Character& ch = d.characters[champion];
  DamageCharacter(champion, Max(1, amount / 64), WoundMask::kNone, DamageKind::kDirect);
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_BARS);
  if (d.inventoryChampion == champion + 1 && d.inventoryPanel == 0)
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_LOWER_PANEL);
  // Only a positive amount has steps left (a script's 0 or less would chain
  // for ever).
  if (amount > 1) {
    ch.poisonCount = static_cast<uint8_t>(ch.poisonCount + 1);
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime + kPoisonInterval, static_cast<uint8_t>(d.partyLevel));
    t.type = TT_POISON;
    t.priority = static_cast<uint8_t>(champion);
    // The timer holds a signed 16-bit amount, so a larger one from a script is capped, not wrapped
    // to a negative.
    SetTimerAmount(&t, static_cast<int16_t>(Min(amount - 1, 32767)));
    AddTimer(&timerQueue, t);
  }
  champions.DrawChampionState(static_cast<int16_t>(champion));
}

void UpdateLightLevel() {
  const uint8_t* level = LevelDescriptor(d.currentLevel);
  // Set before the early return, so a level whose light is fixed also gets its palette loaded.
  d.paletteChanged = 1;
  if (level == nullptr || (level[13] >> 4) == 0) {
    d.lightPaletteIndex = 0;
    return;
  }
  // Two places for each champion, one a hand; a hand without a torch stays 0.
  int32_t values[8] = {};
  for (int32_t c = 0; c < PartyCount(); ++c)
    for (int32_t h = 0; h < 2; ++h)
      if (const WeaponRecord* torch = TorchIn(GetPossession(d.characters[c], h == 0 ? SLOT_ACTION_HAND : SLOT_READY_HAND), false))
        values[2 * c + h] = torch->Charges();
  // A partial sort: the four highest charges go to the front in falling order, because the weights
  // below fall with the place.
  for (int32_t p = 0; p < 4; ++p)
    for (int32_t k = p + 1; k < 8; ++k)
      if (values[k] > values[p]) std::swap(values[k], values[p]);
  int32_t sum = 0;
  // The places count in full, then a half, a quarter and so on, through shifts of 6, 5, 4, 3 and 2
  // undone by the shift of 6. Two torches worth 40 each give 40 + 20 = 60.
  for (int32_t i = 0, s = 6; i < 5; ++i, s = Max(0, s - 1)) {
    if (values[i] == 0) continue;
    const uint16_t shifted = static_cast<uint16_t>(d.tablesItem562.lightAmounts[values[i] & 15] << s);
    sum += (shifted >> 6) & 1023;
  }
  const int32_t total = sum + d.party.magicalLight;
  // The palette is the first whose threshold the total reaches, so thresholds are expected in
  // falling order. 5 is the answer when none is reached or there is no light at all.
  int32_t index = 5;
  if (total >= 1) {
    index = 0;
    while (index < 5 && d.tablesItem562.lightThresholds[index] > total) ++index;
  }
  d.lightPaletteIndex = static_cast<int16_t>(index);
}

void BurnTorches() {
  for (int32_t c = 0; c < PartyCount(); ++c) {
    if (c + 1 == d.candidateChampion) continue;
    for (int32_t slot : {SLOT_ACTION_HAND, SLOT_READY_HAND}) {
      WeaponRecord* torch = TorchIn(GetPossession(d.characters[c], slot), true);
      if (torch == nullptr || torch->Charges() == 0) continue;
      // The last charge also takes away the important mark; a torch already at 0 is skipped above,
      // so charges do not go negative.
      torch->SetCharges(torch->Charges() - 1);
      if (torch->Charges() == 0) torch->SetImportant(false);
    }
  }
  // Redone even when nothing burned, which also marks the palette as changed.
  UpdateLightLevel();
}

int32_t GetChampionMoveTime(int32_t champion) {
  if (!IsPartyIndex(champion)) return 0;
  const Character& ch = d.characters[champion];
  const int32_t m = GetMaxLoad(champion);
  const int32_t l = ch.load;
  const bool feet = (ch.wounds & (1 << SLOT_FEET)) != 0;
  int32_t time;
  if (l < m) {
    // Slower from above five eighths of the maximum: with a maximum of 100, a load of 62 takes 2
    // and 63 takes 3.
    time = 8 * l > 5 * m ? 3 : 2;
    if (feet) ++time;
  } else {
    // A maximum of 0 (a damaged record) counts as carrying exactly the maximum.
    time = 4 + (m > 0 ? 4 * (l - m) / m : 0);
    if (feet) time += 2;
  }
  if (GetDisplayedObjectType(GetPossession(ch, SLOT_FEET)) == 194) --time;
  return time;
}

void WakeUpParty() {
  d.tickDue = 1;
  d.partyResting = 0;
  vblPerTimerTick = 10;
  // Has to come before d.vblsPerTick is overwritten, since it needs both the old and the new tick
  // length.
  view.ScaleMessageTimes(d.vblsPerTick, SpeedTable[gameSpeed]);
  d.vblsPerTick = static_cast<int16_t>(SpeedTable[gameSpeed]);
  view.DrawFloorAndCeiling();
  d.mouseZones1 = d.clickZoneData.gameScreenZones1;
  d.mouseZones2 = d.clickZoneData.gameScreenZones2;
  d.keyTable1 = d.clickZoneData.gameKeys1;
  d.keyTable2 = d.clickZoneData.gameKeys2;
  // Clears the commands gathered during the rest, after the game screen's zones and keys are back
  // in place.
  FlushCommandQueue();
  RedrawGameScreen();
  screenType = 4;
}

void CellsByCloseness(uint8_t order[4], int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cell) {
  const int32_t dir = DirectionTowards(x1, y1, x2, y2) & 3;
  // Picks one of two cell orders for the direction, depending on which half the cell lies in.
  // Direction 1 with cell 2 gives b = 1 and row 3; direction 2 with cell 3 gives b = 0 and row 4.
  // Masking with 3 keeps the results valid as cells.
  const int32_t b = (dir & 1) ? (cell / 2) & 1 : ((cell + 1) / 2) & 1;
  for (int32_t i = 0; i < 4; ++i) order[i] = d.tablesItem562.positionOrders[2 * dir + b][i] & 3;
}

int32_t FindChampionNearestCell(int32_t x, int32_t y, int32_t cell) {
  // Only the party's own square and the four beside it count; a diagonal neighbour is a distance
  // of 2.
  if (PartyCount() == 0 || std::abs(x - d.partyX) + std::abs(y - d.partyY) > 1) return -1;
  uint8_t order[4];
  CellsByCloseness(order, d.partyX, d.partyY, x, y, cell);
  for (int32_t i = 0; i < 4; ++i) {
    const int16_t c = GetChampionAtPosition(order[i]);
    if (c >= 0) return c;
  }
  return -1;
}

int32_t FindScentAt(int32_t x, int32_t y) {
  const uint16_t key = MakeScentPosition(x, y, d.currentLevel);
  const int32_t count = d.party.scentCount > kScentCapacity ? kScentCapacity : d.party.scentCount;
  // Searched from the end, so a square that occurs twice answers with its later entry. The result
  // is the index plus 1, which leaves 0 free for none.
  for (int32_t i = count - 1; i >= 0; --i)
    if (d.party.scentPositions[i] == key) return i + 1;
  return 0;
}

void SetPartyLeader(int32_t champion) {
  if (champion == d.leader) return;
  if (champion != -1 && (!IsPartyIndex(champion) || IsChampionDead(d.characters[champion]))) return;
  // The object on the pointer weighs on the leader, so its weight moves from the old leader's load
  // to the new one's.
  const int32_t handWeight = d.objectInHand != RNnul ? champions.GetObjectWeight(d.objectInHand) : 0;
  if (IsPartyIndex(d.leader)) {
    Character& old = d.characters[d.leader];
    old.flags = static_cast<uint16_t>(old.flags | CF_REDRAW_NAME | CF_REDRAW_LOAD);
    old.load = static_cast<uint16_t>(old.load - handWeight);
    const int32_t was = d.leader;
    // Cleared before the old leader is drawn, so that the drawing no longer finds this champion as
    // leader.
    d.leader = -1;
    champions.DrawChampionState(static_cast<int16_t>(was));
  }
  d.leader = -1;
  if (champion == -1) return;
  d.leader = static_cast<int16_t>(champion);
  Character& ch = d.characters[champion];
  ch.facing = static_cast<uint8_t>(d.partyFacing);
  ch.load = static_cast<uint16_t>(ch.load + handWeight);
  // A candidate can lead and carries the weight, but is not redrawn here.
  if (champion + 1 != d.candidateChampion) {
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_NAME | CF_REDRAW_LOAD | CF_REDRAW_FACING);
    champions.DrawChampionState(static_cast<int16_t>(champion));
  }
}

void HandleStatusBoxClick(int32_t champion, int32_t x, int32_t y) {
  // While a champion's inventory is open, a click anywhere on that status box only makes the
  // champion leader.
  if (IsPartyIndex(champion) && d.inventoryChampion == champion + 1) {
    SetPartyLeader(champion);
    return;
  }
  const int32_t zone = FindClickZone(d.clickZoneData.statusBoxZones, static_cast<int16_t>(x), static_cast<int16_t>(y), 2);
  // Zones 16 to 19 are champions 0 to 3, and SetPartyLeader refuses an index beyond the party.
  // Zones 20 to 27 are hand slots 0 to 7, so 23 exchanges with slot 3.
  if (zone >= 16 && zone <= 19) {
    SetPartyLeader(zone - 16);
  } else if (zone >= 20 && zone <= 27) {
    champions.ExchangeCursorWithSlot(static_cast<int16_t>(zone - 20));
  }
}
