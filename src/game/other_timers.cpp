#include "game/other_timers.h"

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "display/view_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "game/explosions.h"
#include "game/moving_things.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kWanderingType = 23;
constexpr uint8_t kNoAction = 255;
constexpr uint8_t kShootAction = 32;  // the attack type of shooting with a launcher
constexpr int32_t kActionHand = 1;
constexpr int32_t kReadyHand = 0;
// Where the ready hand is refilled from after a shot, in this order.
constexpr int32_t kAmmunitionSlots[] = {12, 7, 8, 9};
constexpr uint16_t kCannotAct = 0x0008;
constexpr uint16_t kRedrawName = 0x0080;
constexpr uint16_t kRedrawActionHand = 0x8000;
constexpr int32_t kDamageNumberPointerReason = 46;
constexpr int32_t kRebirthSpell = 100;  // the explosion over the bones
constexpr int32_t kBonesType = 147;     // the object type of a champion's bones

// Whether the thing lies in any square's chain of any level.
bool IsOnMap(RN r) {
  const int32_t limit = ChainStepLimit();
  const int32_t size = ObjectListSize();
  for (int32_t i = 0; i < size; ++i) {
    RN o = ObjectListEntry(i);
    for (int32_t steps = 0; steps < limit && o != RNeof && o != RNnul; ++steps, o = NextObject(o))
      if (o == r) return true;
  }
  return false;
}

bool IsFree(int32_t x, int32_t y) {
  const bool party = d.currentLevel == d.partyLevel && d.partyX == x && d.partyY == y;
  return !party && FindMonsterGroup(x, y) == RNeof;
}

// The timer's x, when not 0, names the hand (plus 1) to refill from the
// quiver once the action is over.
bool EndAction(const TimerRecord& r, uint16_t) {
  EndChampionAction(r.priority);
  if (FatalErrorPending()) return false;
  if (r.x != 0) champions.RefillHandFromQuiver(r.priority, static_cast<int16_t>(r.x - 1));
  champions.DrawChampionState(r.priority);
  return false;
}

bool HideDamage(const TimerRecord& r, uint16_t) {
  HideDamageNumber(r.priority);
  return false;
}

}  // namespace

void EndChampionAction(int16_t champion) {
  if (champion < 0 || champion >= d.characterCount || champion >= 4) {
    SystemError(26060, nullptr);
    return;
  }
  Character& ch = d.characters[champion];
  ch.actionTimer = 0xFFFF;
  ch.flags = static_cast<uint16_t>(ch.flags & ~kCannotAct);
  if (ch.currentAction != kNoAction) ch.word64 = 0;
  if (ch.health != 0) {
    // After a shot the empty ready hand takes the next ammunition for the
    // launcher in the action hand.
    if (ch.currentAction == kShootAction && GetPossession(ch, kReadyHand) == RNnul) {
      for (int32_t slot : kAmmunitionSlots) {
        if (!champions.HasAmmoForLauncher(champion, kActionHand, slot)) continue;
        const RN ammunition = champions.RemoveCharacterPossession(champion, static_cast<int16_t>(slot));
        champions.PlaceCharacterPossession(champion, ammunition, kReadyHand);
        break;
      }
    }
    ch.flags = static_cast<uint16_t>(ch.flags | kRedrawActionHand);
    champions.DrawChampionState(champion);
  }
  ch.currentAction = kNoAction;
}

void HideDamageNumber(int16_t champion) {
  if (champion < 0 || champion >= d.characterCount || champion >= 4) return;
  Character& ch = d.characters[champion];
  ch.damageTimer = 0xFFFF;
  if (ch.health == 0) return;
  if (d.inventoryChampion == champion + 1) {
    view.HideMousePointer(kDamageNumberPointerReason);
    champions.DrawChampionPortrait(champion);
    view.ShowMousePointer();
  } else {
    ch.flags = static_cast<uint16_t>(ch.flags | kRedrawName);
    champions.DrawChampionState(champion);
  }
}

bool ReviveFromBones(const TimerRecord& r, uint16_t) {
  const int32_t stage = r.priority & 3;
  const int32_t c = (r.priority >> 2) & 3;
  const RN bones = TimerParam(r);
  const auto again = [&r](int32_t newStage, int32_t newC, uint32_t delay) {
    TimerRecord t = r;
    t.priority = static_cast<uint8_t>(newC << 2 | newStage);
    SetTimerTimeAndLevel(&t, TimerTime(r) + delay, TimerLevel(r));
    AddTimer(&timerQueue, t);
  };
  if (stage == 2) {
    CreateExplosion(SpellRN(kRebirthSpell), 0, r.x, r.y, c, nullptr);
    again(1, c, 5);
    return false;
  }
  if (stage == 0) {
    champions.ReviveChampion(static_cast<int16_t>(c));
    return false;
  }
  // Stage 1: the bones at cell c, and the champion they belong to.
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(r.x, r.y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (o != bones || GetDBNumber(o) != DB_MISC || GetObjectPosition(o) != c ||
        gameTables.GetObjectType(o) != kBonesType)
      continue;
    const auto takeBones = [&] {
      RemoveObjectFromCell(o, r.x, r.y, nullptr);
      FreeRecord(GetRecordAddress(o));
    };
    int32_t id = 0;
    if (TakeObjectOwner(o, &id)) {
      for (int32_t k = 0; k < d.characterCount && k < 4; ++k) {
        if (d.characters[k].id != id) continue;
        if (d.characters[k].health != 0) return false;  // he lives
        takeBones();
        again(0, k, 1);
        return false;
      }
      // A champion of the store: a dead one comes back with half his health
      // there. The fetch takes the record out of the store, so a living one
      // is put back as he was, not lost.
      Character stored{};
      if (champions.FetchCharacterRecord(&stored, id, false)) {
        if (stored.health < 1) stored.health = static_cast<int16_t>(stored.maxHealth / 2);
        champions.StoreCharacterRecord(stored);
      }
      takeBones();
      return false;
    }
    const MiscRecord* m = GetMiscRecord(o);
    const int32_t k = m != nullptr ? (m->Word(1) >> 14) & 3 : 4;
    if (k >= d.characterCount) continue;
    if (d.characters[k].health != 0) return false;
    takeBones();
    again(0, k, 1);
    return false;
  }
  return false;  // the bones are gone
}

bool IsCellEnterable(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= LevelWidth(d.currentLevel) || y >= LevelHeight(d.currentLevel)) return false;
  const int32_t room = RoomTypeOf(GetCellFlags(x, y));
  return room != ROOM_STONE && room != ROOM_STAIRS && room != ROOM_FALSEWALL && room != 7;
}

// The waiting group must still be a group record that lies nowhere on the
// map: a name the reclaim or a script has given to something else, or a
// group placed meanwhile, drops the timer.
bool MoveGroupOnTimer(const TimerRecord& r, uint16_t) {
  const RN group = TimerParam(r);
  if (GetDBNumber(group) != DB_MONSTER || GetMonsterRecord(group) == nullptr || IsOnMap(group)) return false;
  int32_t x = r.x;
  int32_t y = r.y;
  bool placed = false;
  if (IsFree(x, y)) {
    placed = true;
  } else if (GetMonsterRecord(group)->MonsterType() == kWanderingType && Random() == 0) {
    const int32_t dir = Random();
    static const int32_t kDx[4] = {-1, 1, 0, 0};
    static const int32_t kDy[4] = {0, 0, -1, 1};
    x += kDx[dir];
    y += kDy[dir];
    placed = IsCellEnterable(x, y) && IsFree(x, y);
  }
  if (placed) {
    if (r.type == TT_MOVE_GROUP_AUDIBLE) sound.RequestSound(SoundId::kTeleport, Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, SoundMode::kPartyLevel);
    MoveObject(group, -1, 0, x, y, nullptr, nullptr);
    return false;
  }
  TimerRecord again = r;
  SetTimerTimeAndLevel(&again, TimerTime(r) + 5, TimerLevel(r));
  AddTimer(&timerQueue, again);
  return false;
}

bool FadeLightStep(const TimerRecord& r, uint16_t) {
  const int32_t a = TimerAmount(r);
  if (a == 0) return false;
  const int32_t n = a < 0 ? -a : a;
  if (n > 15) return false;  // beyond the light table
  const int32_t step = d.tablesItem562.lightAmounts[n] - d.tablesItem562.lightAmounts[n - 1];
  d.party.magicalLight = static_cast<int16_t>(d.party.magicalLight + (a > 0 ? step : -step));
  if (n - 1 != 0) {
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime + 4, static_cast<uint8_t>(d.partyLevel));
    t.type = TT_LIGHT;
    t.priority = 0;
    SetTimerAmount(&t, static_cast<int16_t>(a > 0 ? a - 1 : a + 1));
    AddTimer(&timerQueue, t);
  }
  champions.UpdateLightLevel();
  return false;
}

void RegisterOtherTimers() {
  RegisterTimerHandler(TT_CHAMPION_ACTION_END, EndAction);
  RegisterTimerHandler(TT_HIDE_DAMAGE, HideDamage);
  RegisterTimerHandler(TT_MOVE_GROUP, MoveGroupOnTimer);
  RegisterTimerHandler(TT_MOVE_GROUP_AUDIBLE, MoveGroupOnTimer);
  RegisterTimerHandler(TT_LIGHT, FadeLightStep);
  RegisterTimerHandler(TT_REBIRTH, ReviveFromBones);
}
