/*
 * Puts cloud records on squares and drives them with timers. CreateExplosion links a new cloud
 * into its square, queues its timer and, for fireballs and lightning, strikes the party or a
 * monster group at once. When the timer is due, ProcessCloud applies the effect of the cloud's
 * type and either queues the timer again or unlinks and frees the cloud. Both work on
 * d.currentLevel, so that must be the cloud's level when they are called.
 */
#include "game/explosions.h"

#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/monster_damage.h"
#include "game/moving_things.h"
#include "game/party_helpers.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"

namespace {

Square At(int32_t x, int32_t y) { return Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

bool IsOnCurrentLevel(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < LevelWidth(d.currentLevel) && y < LevelHeight(d.currentLevel);
}

bool PartyIsOn(int32_t x, int32_t y) { return d.currentLevel == d.partyLevel && x == d.partyX && y == d.partyY; }

void QueueCloudTimer(uint8_t type, RN cloud, int32_t x, int32_t y, uint32_t time) {
  QueueThingTimer(type, cloud, At(x, y), d.currentLevel, time);
}

}  // namespace

// Takes at most ChainStepLimit() steps, so a damaged chain that loops still ends with false.
bool LiesOnSquare(RN r, int32_t x, int32_t y) {
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(x, y);
  for (int32_t steps = 0; o != RNeof && o != RNnul && steps < limit; ++steps, o = NextObject(o))
    if (o == r) return true;
  return false;
}

void CreateExplosion(RN thing, int32_t strength, int32_t x, int32_t y, int32_t cell, MonsterAIState* ai) {
  if (x < 0) return;
  int32_t cloudX = x, cloudY = y, hitX = x, hitY = y;
  if (x >= 256) {
    // With x = 0x0405 and y = 0x0706 the cloud goes on (3, 7) and the blow on (5, 6). The 1 added
    // to the cloud's column keeps a packed x at 256 or more even for column 0.
    cloudX = (x >> 8) - 1;
    cloudY = y >> 8;
    hitX = x & 0xff;
    hitY = y & 0xff;
  }
  if (!IsOnCurrentLevel(cloudX, cloudY) || !IsOnCurrentLevel(hitX, hitY)) return;
  RN cloud = RNnul;
  NewCloud(cloud);
  CloudRecord* c = GetCloudRecord(cloud);
  if (cloud == RNnul || c == nullptr) return;
  const int32_t type = IsSpellRN(thing) ? SpellNumber(thing) : 0;
  if (cell == 255) {
    c->SetWholeSquare(true);
  } else {
    c->SetWholeSquare(false);
    SetObjectPosition(cloud, cell & 3);
  }
  c->SetType(type);
  c->SetStrength(strength & 0xff);
  if (type <= kCloudLightning) {
    sound.RequestSound(strength <= 80 ? SoundId::kSmallExplosion : SoundId::kExplosion, At(cloudX, cloudY),
                       SoundMode::kPartyLevel);
  } else if (type != kCloudMonsterDeath) {
    sound.RequestSound(SoundId::kSpellImpact, At(cloudX, cloudY), SoundMode::kPartyLevel);
  }
  AddObjectToCell(cloud, RNeof, cloudX, cloudY, ai);
  // The timer names the cloud's square, not the hit square: ProcessCloud drops a timer whose cloud
  // is not in the chain there.
  QueueCloudTimer(TT_CLOUD, cloud, cloudX, cloudY, d.gameTime + (type == kCloudDelayed ? 5 : 1));

  if (type != kCloudFireball && type != kCloudLightning) return;
  // Strength 100 gives h = 51, so the damage is 51 plus a random part below 51; lightning halves
  // the sum.
  const int32_t h = strength / 2 + 1;
  int32_t damage = h + RandomBelow(h);
  if (type == kCloudLightning) {
    damage /= 2;
    if (damage == 0) return;
  }
  if (PartyIsOn(hitX, hitY)) {
    if (IsTimerTraceOn())
      WriteTraceF("Lightning or fireball - damage parameters w8=%d, w10=%d\n", static_cast<int>(x), static_cast<int>(y));
    DamageAllCharacters(damage, WoundMask::kAll, DamageKind::kFire);
    return;
  }
  const RN group = FindMonsterGroup(hitX, hitY);
  const MonsterRecord* m = group == RNeof ? nullptr : GetMonsterRecord(group);
  if (m == nullptr) return;
  const MonsterType& mt = GetMonsterType(m->MonsterType());
  const int32_t fire = MonsterFireResistance(mt);
  // A resistance of 15 is full immunity; below that, a resistance of 5 takes off a random 0 to 10.
  if (fire == 15) return;
  if (MonsterFlags(mt) & kMonsterNonMaterial) damage >>= 2;
  damage -= RandomBelow(2 * fire + 1);
  if (damage > 0)
    d.lastGroupDamageResult = static_cast<int16_t>(DamageAllMembers(group, hitX, hitY, damage, true, false, ai));
}

bool ProcessCloud(const TimerRecord& timer, uint16_t) {
  const RN cloud = TimerParam(timer);
  const int32_t x = timer.x;
  const int32_t y = timer.y;
  // A name that is no cloud of this square (reclaimed, or moved by a script)
  // drops the timer and frees nothing.
  if (GetDBNumber(cloud) != DB_CLOUD || !LiesOnSquare(cloud, x, y)) return false;
  CloudRecord* c = GetCloudRecord(cloud);
  if (c == nullptr) return false;
  const int32_t type = c->Type();
  const int32_t strength = c->Strength();
  int32_t f = 0;
  // Poison works in small doses: strength 96 gives 3 plus RandomBool(), strength 255 is capped at
  // 4 before that is added, and a weak cloud still does 1.
  if (type == kCloudPoison) {
    const int32_t s = strength >> 5;
    f = (s > 4 ? 4 : s) + RandomBool();
    if (f < 1) f = 1;
  } else {
    f = strength / 2 + 1;
    f = f + RandomBelow(f) + 1;
  }
  bool requeue = false;
  switch (type) {
    case kCloudLightning:
      f /= 2;
      if (f == 0) break;
      [[fallthrough]];
    case kCloudFireball:
      // Only a door is hit here; party and monsters took their blow in CreateExplosion.
      if (RoomTypeOf(GetCellFlags(x, y)) == ROOM_DOOR) TryDestroyDoor(x, y, f, true, 0);
      break;
    case kCloudHarmNonMaterial: {
      const RN group = FindMonsterGroup(x, y);
      if (group == RNeof || !IsMonsterNonMaterial(group)) break;
      const MonsterRecord* m = GetMonsterRecord(group);
      if (m == nullptr) break;
      if (m->MonsterType() == 19 && d.currentLevel == d.partyLevel) {
        // Only members whose memberState has bit 0x80 set are hit. The group is looked up again
        // for each one, as the blow before may have changed or freed its record.
        for (int32_t i = m->IndexOfLastMonster(); i >= 0; --i) {
          m = GetMonsterRecord(group);
          if (GetDBNumber(group) != DB_MONSTER || m == nullptr) break;
          const ActiveGroup* entry = GetActiveGroup(m->GroupIndex());
          if (entry == nullptr || !(entry->memberState[i] & 0x80)) continue;
          const int32_t e = f / 8;
          int32_t amount = f - e + RandomBelow(2 * e + 1);
          amount += Random();
          if (DamageMonster(group, i, x, y, amount, true, false, nullptr) == 2) break;
        }
      } else {
        DamageAllMembers(group, x, y, f, true, false, nullptr);
      }
      break;
    }
    case kCloudPoison: {
      if (PartyIsOn(x, y)) {
        DamageAllCharacters(f, WoundMask::kNone, DamageKind::kDirect);
      } else {
        const RN group = FindMonsterGroup(x, y);
        const MonsterRecord* m = group == RNeof ? nullptr : GetMonsterRecord(group);
        if (m != nullptr) {
          const int32_t g = ScaleDamageByResistance(m->MonsterType(), f);
          if (g != 0) {
            const int32_t r = DamageAllMembers(group, x, y, g, true, false, nullptr);
            if (r != 2 && g > 2) simulation.MonsterAI(x, y, -3, 0);
          }
        }
      }
      // The blows may have cost the cloud its record, so it is looked up again. Strength 10 goes
      // to 7, then to 4, and the run that finds 4 removes the cloud.
      c = GetCloudRecord(cloud);
      if (c != nullptr && strength >= 6) {
        c->SetStrength(strength - 3);
        requeue = true;
      }
      break;
    }
    case kCloudMonsterDeath:
      // A puff of strength 100 goes to 60, then to 20, and is removed on its third run.
      if (strength >= 56) {
        c->SetStrength(strength - 40);
        requeue = true;
      }
      break;
    case kCloudDelayed:
      // The type becomes 101, which has no case here, so the next run, one tick later, removes the
      // cloud.
      c->SetType(kCloudDelayed + 1);
      sound.RequestSound(SoundId::kExplosion, At(x, y), SoundMode::kPartyLevel);
      requeue = true;
      break;
    default:
      break;
  }
  if (requeue) {
    TimerRecord next = timer;
    SetTimerTimeAndLevel(&next, TimerTime(timer) + 1, TimerLevel(timer));
    AddTimer(&timerQueue, next);
    return false;
  }
  // The cloud goes, unless the blow already took it (a script, a reclaim).
  if (GetDBNumber(cloud) != DB_CLOUD || !LiesOnSquare(cloud, x, y)) return false;
  // Unlinked first, so that the chain does not name a freed record.
  RemoveObjectFromCell(cloud, x, y, nullptr);
  FreeRecord(GetRecordAddress(cloud));
  return false;
}

RN CreateCage(int32_t x, int32_t y) {
  if (!IsOnCurrentLevel(x, y)) return RNnul;
  RN cage = RNnul;
  NewCloud(cage);
  CloudRecord* c = GetCloudRecord(cage);
  if (cage == RNnul || c == nullptr) return RNnul;
  c->SetType(kCloudCage);
  c->SetWholeSquare(false);
  c->SetStrength(0);
  AddObjectToCell(cage, RNeof, x, y, nullptr);
  // A cage gets 100 ticks, and its timer is not a TT_CLOUD one.
  QueueCloudTimer(TT_REMOVE_CAGE, cage, x, y, d.gameTime + 100);
  return cage;
}
