#include "game/cell_messages.h"
#include "game/registration.h"

#include "champions/champion_service.h"
#include "display/dialog_box.h"
#include "display/view_service.h"
#include "dsa/script_service.h"
#include "dungeon/game_memory.h"
#include "game/actuator_messages.h"
#include "game/cell_timers.h"
#include "game/champion_position.h"
#include "game/command_queue.h"
#include "game/explosions.h"
#include "game/missiles.h"
#include "game/monster_damage.h"
#include "game/filters.h"
#include "game/game_loop.h"
#include "game/monster_ai.h"
#include "game/monster_groups.h"
#include "game/moving_things.h"
#include "game/object_events.h"
#include "game/objects_in_hand.h"
#include "game/other_timers.h"
#include "game/party_helpers.h"
#include "game/party_moves.h"
#include "game/process_commands.h"
#include "game/sensors.h"
#include "game/stand_ins.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"
#include "game/simulation_service.h"
#include "game/view_actions.h"

namespace {

void ReleaseTimerQueue() { FreeTimerQueue(&timerQueue); }
void QueueGameTimer(const TimerRecord& r) { AddTimer(&timerQueue, r); }
void GrowGameTimers(int32_t n) { GrowTimerQueue(&timerQueue, static_cast<uint16_t>(n > 0xffff ? 0xffff : n)); }
void QueueGameClick(int32_t x, int32_t y, int32_t buttons) {
  QueueClick(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(buttons));
}
bool IsGameFrozenNow() { return gameFrozen != 0; }
bool IsSaveRequested() { return saveRequested; }
int32_t GameTimerCapacity() { return timerQueue.capacity; }
void ResetGameTimers() { ResetTimerQueue(&timerQueue); }
// Bits 10-11 of word 4 of the missile's flight timer; 0 for a timer the
// queue does not hold.
int32_t MissileDirection(int32_t timer) {
  if (timer < 0 || timer >= timerQueue.capacity || !timerQueue.timers) return 0;
  return (TimerParam(timerQueue.timers[timer]) >> 10) & 3;
}

}  // namespace

void RegisterGameSubsystem() {
  SetGameMemoryRelease(RELEASE_TIMER_QUEUE, ReleaseTimerQueue);
  // The dungeon's monster groups queue their timers in the game's queue.
  simulation.QueueTimer = QueueGameTimer;
  simulation.QueueCellMessage = [](int32_t delay, int32_t action, int32_t level, int32_t x, int32_t y,
                                   int32_t position, int32_t) { QueueCellMessage(delay, action, level, x, y, position); };
  // The dungeon reader sizes and resets the queue for a new game.
  simulation.GrowTimerQueue = GrowGameTimers;
  simulation.TimerQueueCapacity = GameTimerCapacity;
  simulation.ResetTimerQueue = ResetGameTimers;
  // The view turns a missile's picture by the direction its timer holds.
  simulation.MissileDirection = MissileDirection;
  // Taps and releases of the stylus become commands.
  simulation.QueueClick = QueueGameClick;
  simulation.FlushCommandQueue = FlushCommandQueue;
  simulation.QueueMouseButtonUp = QueueMouseButtonUp;
  simulation.IsGameFrozen = IsGameFrozenNow;
  // What the screen's pointer, blank task and dialogs read of the game: the
  // dialogs' click-zone lists, the champion at a marching place, the command
  // queue and a save asked for by a command.
  simulation.SetClickZoneListPointers = SetDialogZoneLists;
  simulation.GetChampionAtPosition = GetChampionAtPosition;
  simulation.IsCommandQueueEmpty = IsCommandQueueEmpty;
  simulation.IsSaveRequested = IsSaveRequested;
  RegisterRoutine(RID_ProcessCommands, ProcessCommands);
  RegisterRoutine(RID_TurnParty, TurnParty);
  // The designer's party-move filter runs through the game's filter runner.
  scripts.FilterPartyMove = FilterPartyMove;
  simulation.DeleteMonsterTimersAt = DeleteMonsterTimersAt;
  // The game loop and its timers; the redraw of the game screen, which the
  // saves ask for through the view's slot.
  ResetTimerHandlers();
  // The monster groups act on their timers and on what happens to them.
  RegisterMonsterAI();
  simulation.MonsterAI = MonsterAI;
  simulation.GenerateMonsterGroup = GenerateMonsterGroupSlot;
  RegisterCellTimers();
  RegisterActuatorMessages();
  RegisterOtherTimers();
  // Every move of a thing or the party, its floor sensors and its turns.
  simulation.MoveObject = MoveObject;
  simulation.MoveObjectOffMap = MoveObjectOffMap;
  simulation.UpdateFloorSensors = UpdatePartyFloorSensors;
  simulation.TurnPartyTo = [](int32_t facing) { TurnPartyTo(facing); };
  champions.GetMaxLoad = GetMaxLoad;
  champions.DecrementStamina = DecrementStamina;
  champions.EndChampionAction = EndChampionAction;
  champions.HideDamageNumber = HideDamageNumber;
  RegisterRoutine(RID_RunGameLoop, RunGameLoop);
  view.RedrawGameScreen = RedrawGameScreen;
  // Monster damage and death, explosions and clouds, missile flight.
  RegisterTimerHandler(TT_CLOUD, ProcessCloud);
  RegisterTimerHandler(TT_MISSILE_START, ProcessMissile);
  RegisterTimerHandler(TT_MISSILE, ProcessMissile);
  simulation.DamageAllMembers = DamageAllMembers;
  simulation.DiscardMonsterGroup = DiscardMonsterGroup;
  simulation.DeleteMissileTimer = DeleteMissileTimer;
  simulation.EndMissile = EndMissile;
  simulation.DamageMonster = DamageMonster;
  simulation.ScaleDamageByResistance = ScaleDamageByResistance;
  simulation.GetMemberAtPosition = GetMemberAtPosition;
  simulation.InitKillInfo = InitKillInfo;
  simulation.ReportMonsterKill = ReportMonsterKill;
  simulation.DeleteMonsterGroup = DeleteMonsterGroup;
  simulation.CreateMonsterDrop = CreateMonsterDrop;
  simulation.DropCollectedItems = DropCollectedItems;
  simulation.DropGroupPossessions = DropGroupPossessions;
  simulation.ResetGroupTimers = ResetGroupTimers;
  simulation.CreateExplosion = CreateExplosion;
  simulation.CreateCage = CreateCage;
  simulation.MissileImpact = MissileImpact;
  RegisterGameStandIns();
  // The party's actions in the view; the weights of objects; the object
  // event after a load.
  simulation.ClickInViewport = ClickInViewport;
  champions.GetObjectWeight = GetObjectWeight;
  scripts.AnnounceLoadedObject = AnnounceLoadedObject;
}
