/*
 * Launches missiles and keeps the delay during which a champion cannot act. A spell is paid for in
 * CastProjectileSpell, gets the party's square and direction in LaunchFromChampion, and becomes a
 * missile with a timer in LaunchProjectile. Missile and timer point at each other, so the index is
 * stored once the timer is queued. Both kinds of timer share timerQueue, and a failure is reported
 * as -1.
 */
#include "champions/projectiles.h"

#include <algorithm>

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/timer_record.h"
#include "game/timer_queue.h"

namespace {

bool IsPartyChampion(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

}  // namespace

int32_t LaunchProjectile(RN thing, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t energy,
                         int32_t damage, int32_t step, LaunchKind kind) {
  if (x < 0 || y < 0 || x >= LevelWidth(d.currentLevel) || y >= LevelHeight(d.currentLevel)) return -1;
  RN missile = RNnul;
  NewMissile(missile);
  MissileRecord* m = missile == RNnul ? nullptr : GetMissileRecord(missile);
  if (m == nullptr) return -1;
  SetObjectPosition(missile, position & 3);
  m->SetObject(thing);
  m->SetEnergy(std::clamp(energy, 0, 255));
  m->SetAttack(std::clamp(damage, 0, 255));
  AddObjectToCell(missile, RNeof, x, y, nullptr);
  TimerRecord t{};
  SetTimerTimeAndLevel(&t, d.gameTime + 1, static_cast<uint8_t>(d.currentLevel));
  t.type = kind == LaunchKind::kFromParty ? TT_MISSILE_START : TT_MISSILE;
  t.priority = 0;
  SetTimerWord6(&t, missile);
  // Packed as x in bits 0-4, y in 5-9, direction in 10-11 and step in 12-15: x 5, y 3, direction
  // 2, step 9 give 5 + 96 + 2048 + 36864 = 39013.
  SetTimerParam(&t, static_cast<uint16_t>((x & 0x1f) | (y & 0x1f) << 5 | (direction & 3) << 10 |
                                          std::clamp(step, 0, 15) << 12));
  const uint16_t index = AddTimer(&timerQueue, t);
  m = GetMissileRecord(missile);
  if (m != nullptr) m->SetTimerIndex(index);
  return index;
}

int32_t LaunchPosition(int32_t position, int32_t facing) {
  // With facing 0, positions 1 and 2 launch from 1, positions 0 and 3 from 0.
  return ((position - facing - 1) & 2) == 0 ? (facing + 1) & 3 : facing & 3;
}

int32_t LaunchFromChampion(int32_t champion, RN thing, int32_t energy, int32_t damage, int32_t step) {
  if (!IsPartyChampion(champion)) return -1;
  const Character& c = d.characters[champion];
  // LaunchProjectile works on d.currentLevel, which must therefore be the party's level here.
  return LaunchProjectile(thing, d.partyX, d.partyY, LaunchPosition(c.position, c.facing), c.facing, energy, damage,
                          step, LaunchKind::kFromParty);
}

int32_t CastProjectileSpell(int32_t champion, RN spell, int32_t energy, int32_t manaCost) {
  if (!IsPartyChampion(champion)) return -1;
  Character& c = d.characters[champion];
  if (c.mana < manaCost) return -1;
  c.mana = static_cast<int16_t>(c.mana - manaCost);
  c.flags |= CF_REDRAW_BARS;
  // With maxMana 40, h is 5, l is 5 and step is 4. Energy 20 reaches 4 * l and raises step to 5;
  // energy 19 becomes 22 and step stays 4.
  const int32_t h = std::min(8, std::max(0, static_cast<int32_t>(c.maxMana)) / 8);
  const int32_t l = 10 - h;
  int32_t step = 9 - h;
  if (energy >= 4 * l) {
    ++step;
  } else {
    energy += 3;
  }
  return LaunchFromChampion(champion, spell, energy, 90, step);
}

int32_t DisableChampionAction(int32_t champion, int32_t ticks) {
  if (!IsPartyChampion(champion)) return -1;
  Character& c = d.characters[champion];
  ticks = std::max(0, ticks);
  const uint32_t now = d.gameTime;
  uint32_t end = now + static_cast<uint32_t>(ticks);
  const TimerRecord* running = c.actionTimer < timerQueue.capacity ? &timerQueue.timers[c.actionTimer] : nullptr;
  // The stored index may since belong to another timer, so type and champion must match too.
  if (running != nullptr && (running->type != TT_CHAMPION_ACTION_END || running->priority != champion)) running = nullptr;
  if (running == nullptr) {
    c.flags |= CF_CANNOT_ACT | CF_REDRAW_ACTION_HAND;
    champions.DrawChampionState(static_cast<int16_t>(champion));
  } else {
    // The running delay's end (a timer keeps 24 bits of it; one already due ends now).
    uint32_t ahead = (TimerTime(*running) - now) & 0xFFFFFF;
    if (ahead >= 0x800000) ahead = 0;
    const uint32_t m = now + ahead;
    DeleteTimer(&timerQueue, c.actionTimer);
    // The longer delay counts in full and the shorter by half. At time 1000 with a delay running
    // to 1010, 6 ticks give 1013 and 20 ticks give 1025.
    end = end < m ? m + static_cast<uint32_t>(ticks) / 2 : end + (m - now) / 2;
  }
  TimerRecord t{};
  SetTimerTimeAndLevel(&t, end, static_cast<uint8_t>(d.partyLevel));
  t.type = TT_CHAMPION_ACTION_END;
  t.priority = static_cast<uint8_t>(champion);
  SetTimerWord6(&t, 0);
  SetTimerParam(&t, 0);
  c.actionTimer = AddTimer(&timerQueue, t);
  return c.actionTimer;
}
