/*
 * Advances each flying missile by one cell per timer and settles what happens when it meets
 * something. ProcessMissile decodes the timer, asks MissileImpact about each obstacle and, if the
 * missile survives, moves it and queues the next timer, storing its index in the missile so that
 * DeleteMissileTimer can find it. MissileImpact takes its force from MissileHitStrength, which
 * also leaves damage type and extra damage in d for the code that follows. Script filters run in
 * the middle of this, so the missile is looked up again by name after every step that may have
 * changed it.
 */
#include "game/missiles.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "display/view_cells.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "game/champion_position.h"
#include "game/explosions.h"
#include "game/filters.h"
#include "game/monster_damage.h"
#include "game/moving_things.h"
#include "game/party_helpers.h"
#include "game/sensors.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"

namespace {

Square At(int32_t x, int32_t y) { return Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// Checks the name's database before fetching, so a name that now belongs to something else gives
// null. The other functions call it again after scripts, damage and explosions instead of keeping
// an old pointer.
MissileRecord* Missile(RN r) { return GetDBNumber(r) == DB_MISSILE ? GetMissileRecord(r) : nullptr; }

bool IsObject(RN thing) {
  if (IsSpellRN(thing) || thing == RNeof || thing == RNnul) return false;
  const DatabaseNumber db = GetDBNumber(thing);
  // The range test relies on the object databases standing together in the enumeration, from
  // weapon to misc. Spells, the end mark and the null name are excluded above because they are no
  // records.
  return db >= DB_WEAPON && db <= DB_MISC;
}

// The place word of a missile timer: x, y, direction and the energy a tick costs.
struct Place {
  int32_t x, y, direction, step;
};
// Bits 0-4 hold x, 5-9 y, 10-11 the direction and 12-15 the energy per tick. For example x 5, y 3,
// direction 3 and step 2 pack to 0x2C65. WritePlace must keep the same layout, and a step above 15
// would lose its high bits.
Place ReadPlace(uint16_t w) { return Place{w & 0x1f, (w >> 5) & 0x1f, (w >> 10) & 3, (w >> 12) & 0x0f}; }
uint16_t WritePlace(const Place& p) {
  return static_cast<uint16_t>((p.x & 0x1f) | (p.y & 0x1f) << 5 | (p.direction & 3) << 10 | (p.step & 0x0f) << 12);
}

// The carried object, or the group's possessions, take the missile's load.
void EndMissileInto(RN missile, MonsterRecord* keeper, RN keeperName, int32_t x, int32_t y) {
  MissileRecord* m = Missile(missile);
  if (m == nullptr) return;
  // Read before the missile record is freed at the end, since the record is the only link to what
  // it carries. A spell is no object, so for it only the record goes.
  const RN thing = m->Object();
  if (IsObject(thing)) {
    if (keeper != nullptr) {
      const RN chain = keeper->Possessions();
      if (chain == RNeof || chain == RNnul) {
        // The object becomes the whole possession list, so its own link has to be ended first;
        // otherwise the list would run on into whatever the object was linked to before.
        StoreRN(GetRecordAddress(thing), RNeof);
        keeper->SetPossessions(thing);
      } else {
        AddObjectToCell(thing, chain, -1, 0, nullptr);
      }
      (void)keeperName;
    } else {
      // The object inherits the missile's cell within the square, then enters the map from -2, the
      // coordinate used here for something that lies on no square.
      SetObjectPosition(thing, GetObjectPosition(missile));
      MoveObject(thing, -2, 0, x, y, nullptr, nullptr);
    }
  }
  FreeRecord(GetRecordAddress(missile));
}

// Weapon type numbers that a group with kMonsterKeepsWeapons takes into its possessions instead of
// letting them fall.
bool IsKeptWeaponType(int32_t type) { return type == 8 || type == 27 || type == 28 || type == 31 || type == 32; }

}  // namespace

// Only an object can join the chain; a spell falls through to EndMissileInto, which just frees the
// record. Neither path unlinks the missile from its square or deletes its timer, so a caller has
// to deal with both.
void EndMissile(RN missile, RN chain, int32_t x, int32_t y) {
  MissileRecord* m = Missile(missile);
  if (m == nullptr) return;
  const RN thing = m->Object();
  if (IsObject(thing) && chain != RNeof && chain != RNnul) {
    AddObjectToCell(thing, chain, -1, 0, nullptr);
    FreeRecord(GetRecordAddress(missile));
    return;
  }
  EndMissileInto(missile, nullptr, RNnul, x, y);
}

void DeleteMissileTimer(RN missile) {
  const MissileRecord* m = Missile(missile);
  if (m == nullptr) return;
  const int32_t index = m->TimerIndex();
  // The stored index is checked against the queue before use, because it is only as good as the
  // last SetTimerIndex.
  if (index < 0 || index >= timerQueue.capacity || timerQueue.timers == nullptr) return;
  const TimerRecord& t = timerQueue.timers[index];
  // A stale index (a damaged save) must not delete another timer.
  if ((t.type != TT_MISSILE_START && t.type != TT_MISSILE) || TimerWord6(t) != missile) return;
  DeleteTimer(&timerQueue, static_cast<uint16_t>(index));
}

bool FilterMissileImpact(int32_t kind, const Location& where, RN missile, RN thing) {
  int32_t* stored = nullptr;
  // Without a filter record nothing can cancel, and no script is run.
  if (FindKeyedRecord(KEY_MISSILE_FILTER, &stored) < 0) return false;
  int32_t words[4] = {kind, static_cast<int32_t>(PackLocation(where)), missile, thing};
  RunScriptFilter(KEY_MISSILE_FILTER, words, 4, 0, true);
  // The script cancels by setting the first word to 0. The impact kinds start at 1, so an
  // untouched word lets the impact go on. Callers fetch their records again afterwards, as the
  // script may have changed them.
  return words[0] == 0;
}

// Each branch picks a base value a and a damage type; the end mixes a with the missile's energy
// and attack. MissileImpact passes the bursting spell rather than the carried thing, so a potion
// counts as its explosion. The results left in d are valid only until the next call.
int32_t MissileHitStrength(MissileRecord* missile, RN thing) {
  d.missileExtraDamage = 0;
  d.missileDamageType = static_cast<int16_t>(DamageKind::kNormal);
  const int32_t e = missile->Energy();
  int32_t a = 0;
  if (!IsSpellRN(thing) && GetDBNumber(thing) != DB_CLOUD) {
    if (GetDBNumber(thing) == DB_WEAPON) {
      const WeaponInfo* info = GetWeaponInfo(thing);
      // A weapon adds its shot energy, any other object a small random number; half the weight is
      // added to both.
      a = info != nullptr ? info->shotEnergy : 0;
      d.missileDamageType = static_cast<int16_t>(DamageKind::kNormal);
    } else {
      a = Random();
    }
    a += champions.GetObjectWeight(thing) / 2;
  } else if (thing == SpellRN(1)) {
    // One roll serves twice: its low four bits give extra damage of 10 to 25 and also go into the
    // base value.
    const int32_t n = NextRandom();
    d.missileExtraDamage = static_cast<int16_t>((n & 15) + 10);
    a = (n & 15) + RandomBelow(32);
  } else if (IsSpellRN(thing) && SpellNumber(thing) > 2) {
    d.missileDamageType = static_cast<int16_t>(DamageKind::kMagic);
    if (thing == SpellRN(6)) {
      // This spell does its harm through the extra damage, which is the full remaining energy, so
      // the blow itself is fixed at 1.
      d.missileExtraDamage = static_cast<int16_t>(e);
      return 1;
    }
    return 0;
  } else {
    d.missileDamageType = static_cast<int16_t>(DamageKind::kFire);
    a = RandomBelow(16);
    a += RandomBelow(16) + 10;
    if (thing == SpellRN(kCloudLightning)) {
      a *= 5;
      d.missileDamageType = 7;
    }
  }
  const int32_t t = (a + e) / 16 + 1;
  int32_t v = Random() + t;
  v += RandomBelow(t / 2 + 1);
  // The attack value lowers a penalty of 32, and half of v is the least that counts. With a 30 and
  // energy 50, t is 80 / 16 + 1 = 6; random parts of 1 and 2 make v 9. Attack 80 gives 9 - 22, so
  // 4 is returned; attack 240 gives 9 - 2 = 7.
  const int32_t other = v - (32 - missile->Attack() / 8);
  return v / 2 > other ? v / 2 : other;
}

int32_t MissileImpact(int32_t target, int32_t x, int32_t y, int32_t cell, RN missile, MonsterAIState* ai) {
  // Cleared first, so that code reading it after the call sees the result of this impact and not
  // of an earlier one.
  d.lastGroupDamageResult = 0;
  int32_t hitX = x, hitY = y, endX = x, endY = y;
  if (x >= 256) {
    hitX = x & 0xff;
    hitY = y & 0xff;
    // The end column is stored plus one, so that x reaches 256 even for column 0. Hit square (5,
    // 7) and end square (6, 7) arrive as x 1797 and y 1799.
    endX = (x >> 8) - 1;
    endY = y >> 8;
  }
  MissileRecord* m = Missile(missile);
  if (m == nullptr) return 0;
  const RN thing = m->Object();
  const Location here{d.currentLevel, hitX, hitY, cell & 3};

  // What bursts: spells other than 1 and 6, clouds, and two kinds of potion.
  RN spell = thing;
  bool bursts = false;
  // A value of -1 means no potion bursts. Otherwise it replaces the missile's energy as explosion
  // strength and later tells that the potion record has to be freed.
  int32_t potionStrength = -1;
  if (!IsSpellRN(thing) && GetDBNumber(thing) == DB_POTION) {
    const PotionRecord* p = GetPotionRecord(thing);
    if (p != nullptr && (p->Type() == 3 || p->Type() == 19)) {
      spell = SpellRN(p->Type() == 3 ? kCloudPoison : kCloudFireball);
      potionStrength = p->Power();
      bursts = true;
    }
  } else if (IsSpellRN(thing)) {
    bursts = thing != SpellRN(1) && thing != SpellRN(6);
  } else if (GetDBNumber(thing) == DB_CLOUD) {
    const CloudRecord* c = GetCloudRecord(thing);
    spell = SpellRN(c != nullptr ? c->Type() : 0);
    bursts = true;
  }

  int32_t champion = -1;
  int32_t strength = 0;
  MonsterRecord* keeper = nullptr;
  RN keeperName = RNnul;
  bool healed = false;
  switch (target) {
    case kHitParty:
      champion = GetChampionAtPosition(static_cast<int16_t>(cell & 3));
      // An empty place in the party lets the missile fly on.
      if (champion < 0) return 0;
      strength = MissileHitStrength(m, spell);
      break;
    case kHitGroup: {
      const RN group = FindMonsterGroup(hitX, hitY);
      MonsterRecord* g = group == RNeof ? nullptr : GetMonsterRecord(group);
      if (g == nullptr) return 0;
      int32_t member = GetMemberAtPosition(group, cell & 3);
      // GetMemberAtPosition counts from 1, with 0 for an empty cell. A group that passes
      // TestGroupFlag10 is hit even then, through its first member.
      if (member == 0) {
        if (!TestGroupFlag10(*g)) return 0;
        member = 1;
      }
      --member;
      if (FilterMissileImpact(kFilterGroup, here, missile, thing)) return 0;
      // The filter's script has run, so both pointers are fetched anew and the group's name is
      // tested again.
      m = Missile(missile);
      g = GetMonsterRecord(group);
      if (m == nullptr || g == nullptr || GetDBNumber(group) != DB_MONSTER) return 0;
      const int32_t type = g->MonsterType();
      const MonsterType& mt = GetMonsterType(type);
      if (spell == SpellRN(kCloudFireball) && type == 11) {
        // Here the fireball heals: the strength is added to the hit points, up to 1000. The healed
        // mark then suppresses explosion and sound, but the missile still ends.
        int32_t hp = g->HitPoints(member) + MissileHitStrength(m, spell);
        if (hp > 1000) hp = 1000;
        g->SetHitPoints(member, hp);
        healed = true;
        break;
      }
      // Everything except the one spell made for it passes through a non-material monster.
      if ((MonsterFlags(mt) & kMonsterNonMaterial) && spell != SpellRN(kCloudHarmNonMaterial)) return 0;
      strength = MissileHitStrength(m, spell);
      // A defence of 0 in the tables reads as 1.
      const int32_t damage = ((strength & 0x3ff) * 64) / MonsterDefence(mt);
      int32_t result = 0;
      if (damage != 0) {
        const int32_t extra = ScaleDamageByResistance(type, d.missileExtraDamage);
        result = DamageMonster(group, member, hitX, hitY, damage + extra, true, false, ai);
        // Result 2 means that the group is gone, so nothing is left to react. Otherwise the
        // reaction is only queued as a timer, and the result is stored after it.
        if (result != 2) simulation.MonsterAI(hitX, hitY, -2, 0);
        d.lastGroupDamageResult = static_cast<int16_t>(result);
      }
      if (!bursts && result == 0 && GetDBNumber(thing) == DB_WEAPON && (MonsterFlags(mt) & kMonsterKeepsWeapons)) {
        const WeaponRecord* w = GetWeaponRecord(thing);
        if (w != nullptr && IsKeptWeaponType(w->Type()) && GetDBNumber(group) == DB_MONSTER) {
          keeper = GetMonsterRecord(group);
          // The name is kept beside the pointer because the explosion or sound code runs before
          // the weapon is handed over, and the name is tested again there.
          keeperName = group;
        }
      }
      break;
    }
    case kHitWall:
      // The answer is ignored: a script can watch a wall hit, but the missile ends regardless.
      FilterMissileImpact(kFilterWall, here, missile, thing);
      break;
    case kHitDoor: {
      const CellFlags f = GetCellFlags(hitX, hitY);
      const int32_t state = f & CF_DOOR_STATE;
      if (state == 5) return 0;
      const DoorRecord* door = GetDoorRecordAtCell(hitX, hitY);
      // The opening spell is tested before the open states, so it also acts on a door that other
      // missiles would pass. The toggle is queued for the next tick and needs a button on the
      // door.
      if (spell == SpellRN(kCloudOpenDoor)) {
        if (door != nullptr && door->HasButton())
          QueueCellTimer(TT_DOOR_MESSAGE, hitX, hitY, 0, MSG_TOGGLE, d.gameTime + 1);
      } else if (state <= 1) {
        return 0;
      }
      const int32_t doorType = door == nullptr ? 0 : door->DoorType() ? d.levelDoorType1 : d.levelDoorType0;
      // A door type with this bit can let things through. Spells from number 3 up pass; an object
      // passes if a draw below 128 is under its energy, so 64 succeeds about half the time, and
      // its slot bits and type allow it.
      if (doorType & 0x200) {
        if (IsSpellRN(spell) && SpellNumber(spell) >= 3 && GetDBNumber(thing) != DB_CLOUD) return 0;
        if (IsObject(thing) && RandomBelow(128) < m->Energy()) {
          const int32_t info = GetObjectInfoIndex(thing);
          if (info >= 0 && (d.tablesItem559.objectInfo[info].allowedSlots & 0x100) && !IsMiscType176To191(thing))
            return 0;
        }
      }
      if (FilterMissileImpact(kFilterDoor, here, missile, thing)) return 0;
      m = Missile(missile);
      if (m == nullptr) return 0;
      const int32_t s = MissileHitStrength(m, spell);
      // Adding one keeps the divisor above zero when the strength is 0. With s 9 and a remainder
      // of 4 the door takes 10 + 4 = 14.
      const int32_t force = (s + 1) + NextRandom() % (s + 1);
      TryDestroyDoor(hitX, hitY, force, false, 0);
      break;
    }
    case kHitFalseWall:
      if (FilterMissileImpact(kFilterFalseWall, here, missile, thing)) return 0;
      break;
    default:
      break;
  }
  m = Missile(missile);
  // The missile has already gone, so the caller must treat it as ended and queue no further step.
  if (m == nullptr) return 1;

  if (target == kHitParty) {
    const int32_t done = champions.DamageCharacter(champion, strength, WoundMask::kHead | WoundMask::kTorso,
                                                   static_cast<DamageKind>(d.missileDamageType));
    // Poison needs a blow that did damage, some extra damage and a coin toss.
    if (done != 0 && d.missileExtraDamage != 0 && RandomBool())
      champions.PoisonCharacter(static_cast<int16_t>(champion), d.missileExtraDamage);
  }
  if (!healed) {
    if (bursts) {
      int32_t s = potionStrength >= 0 ? potionStrength : m->Energy();
      if (spell == SpellRN(kCloudLightning)) s /= 2;
      // For the party the cell is the hit champion's place.
      if (s != 0) CreateExplosion(spell, s, x, y, spell == SpellRN(kCloudPoison) ? 255 : cell, ai);
    } else {
      const SoundId id = !IsSpellRN(thing) && GetDBNumber(thing) == DB_WEAPON ? SoundId::kWeaponFall
                         : thing == SpellRN(6)           ? SoundId::kSpellImpact
                                                         : SoundId::kObjectFall;
      sound.RequestSound(id, At(endX, endY), SoundMode::kPartyLevel);
    }
  }
  m = Missile(missile);
  if (m == nullptr) return 1;
  if (bursts && potionStrength >= 0) {
    // The potion is used up, so its record is freed and the spell takes its place in the missile.
    // Without the swap EndMissileInto would lay the freed potion on the floor.
    FreeRecord(GetRecordAddress(thing));
    m->SetObject(spell);
  }
  // Unlinking comes before the record is freed, or the square's chain would still lead to it.
  RemoveObjectFromCell(missile, endX, endY, nullptr);
  if (keeper != nullptr && GetDBNumber(keeperName) == DB_MONSTER) {
    EndMissileInto(missile, GetMonsterRecord(keeperName), keeperName, endX, endY);
  } else {
    EndMissileInto(missile, nullptr, RNnul, endX, endY);
  }
  return 1;
}

bool ProcessMissile(const TimerRecord& timer, uint16_t) {
  const RN missile = TimerWord6(timer);
  Place place = ReadPlace(TimerParam(timer));
  const int32_t x = place.x;
  const int32_t y = place.y;
  // A name that is no missile of this square (reclaimed, or moved by a
  // script) drops the timer.
  MissileRecord* m = Missile(missile);
  if (m == nullptr || !LiesOnSquare(missile, x, y)) return false;
  const int32_t d0 = place.direction;
  const int32_t h = GetObjectPosition(missile);
  TimerRecord next = timer;
  if (timer.type == TT_MISSILE_START) {
    // The first step only changes the timer type: it skips the party and group tests and costs no
    // energy, so a missile does not hit whoever stands where it starts.
    next.type = TT_MISSILE;
  } else {
    if (d.currentLevel == d.partyLevel && x == d.partyX && y == d.partyY &&
        MissileImpact(kHitParty, x, y, h, missile, nullptr))
      return false;
    if (FindMonsterGroup(x, y) != RNeof && MissileImpact(kHitGroup, x, y, h, missile, nullptr)) return false;
    m = Missile(missile);
    if (m == nullptr) return false;
    // Energy 10 with a step of 4 goes to 6, then 2, and ends on the third tick. The filter cannot
    // prevent this, but a script that moved or removed the missile makes the handler stop.
    if (place.step >= m->Energy()) {
      FilterMissileImpact(kFilterDiedOut, Location{d.currentLevel, x, y, h}, missile, m->Object());
      if (Missile(missile) == nullptr || !LiesOnSquare(missile, x, y)) return false;
      RemoveObjectFromCell(missile, x, y, nullptr);
      EndMissileInto(missile, nullptr, RNnul, x, y);
      return false;
    }
    m->SetEnergy(m->Energy() - place.step);
    m->SetAttack(m->Attack() > place.step ? m->Attack() - place.step : 0);
  }
  // Front cells are the two on the side the missile flies to, for direction 1 the cells 1 and 2.
  // From there the step leaves the square; from a back cell it stays inside.
  const bool front = h == d0 || h == ((d0 + 1) & 3);
  int32_t nx = x, ny = y;
  StepPosition(d0, 1, 0, &nx, &ny);
  if (front) {
    const CellFlags ahead = GetCellFlagsOnLevel(d.currentLevel, nx, ny);
    const int32_t room = RoomTypeOf(ahead);
    const bool blocked = room == ROOM_STONE || (room == ROOM_FALSEWALL && !IsFalseWallPassable(ahead)) ||
                         (room == ROOM_STAIRS && RoomTypeOf(GetCellFlags(x, y)) == ROOM_STAIRS);
    // The room type is passed as the target, so the values of MissileTarget must stay equal to the
    // room types.
    if (blocked && MissileImpact(room, x, y, h, missile, nullptr)) return false;
  }
  // The missile keeps to its side of the corridor. Flying in direction 0, cell 3 leads to 0 and
  // cell 2 to 1; from front cell 0 it enters cell 3 of the next square.
  const int32_t h2 = ((d0 ^ h) & 1) ? (h + 1) & 3 : (h - 1) & 3;
  if (front) {
    SetObjectPosition(missile, h2);
    MoveObject(missile, x, y, nx, ny, nullptr, nullptr);
    // The landing place is read from d.moveResult, since the move may have changed square,
    // direction, cell and level. The next timer must name the real square, or the test at the top
    // would drop it.
    place.x = d.moveResult.x;
    place.y = d.moveResult.y;
    place.direction = d.moveResult.direction;
    SetObjectPosition(missile, d.moveResult.position);
    SetTimerTimeAndLevel(&next, TimerTime(next), static_cast<uint8_t>(d.moveResult.level));
  } else {
    // A door is met in the middle of its square, on the way from the back to the front cells.
    if (RoomTypeOf(GetCellFlags(x, y)) == ROOM_DOOR && MissileImpact(kHitDoor, x, y, h2, missile, nullptr))
      return false;
    SetObjectPosition(missile, h2);
    RemoveObjectFromCell(missile, x, y, nullptr);
    AddObjectToCell(missile, RNeof, x, y, nullptr);
  }
  SetTimerTimeAndLevel(&next, TimerTime(next) + 1, TimerLevel(next));
  SetTimerWord6(&next, missile);
  SetTimerParam(&next, WritePlace(place));
  const uint16_t index = AddTimer(&timerQueue, next);
  m = Missile(missile);
  // Each step queues a new timer, so the stored index has to be renewed. A missile lost during the
  // move leaves a timer that is dropped when it runs.
  if (m != nullptr) m->SetTimerIndex(index);
  return false;
}
