#include "game/other_timers.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "game/moving_things.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kWanderingType = 23;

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

bool EndAction(const TimerRecord& r, uint16_t) {
  champions.EndChampionAction(r.priority);
  return false;
}

bool HideDamage(const TimerRecord& r, uint16_t) {
  champions.HideDamageNumber(r.priority);
  return false;
}

}  // namespace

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
}
