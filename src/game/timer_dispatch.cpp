/*
 * Runs the timers that have come due and holds the table from timer type to handler. ProcessTimers
 * takes timers from the shared timerQueue one at a time, makes the timer's level current, lets
 * Dispatch check the type and champion and call the handler, then returns to the party's level. A
 * handler that returns true ends the run as a victory. ResetTimerHandlers clears the whole table
 * before installing the handlers defined here, so registrations from elsewhere have to come after
 * it.
 */
#include "game/timer_dispatch.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/trace.h"

namespace {


// The first string of a pair is the timer type as a single character, which TimerHandlerName
// compares as an unsigned byte; types 0x30 and 0x31 share one name.
const char* const kHandlerNames[][2] = {
    {"\x01", "StepDoor"},           {"\x02", "BreakDoorNow"},       {"\x05", "ProcessCellMessage"},
    {"\x06", "ProcessWallMessage"}, {"\x07", "SetCellFlag4"},       {"\x08", "SetCellFlag8"},
    {"\x09", "SetCellFlag8Once"},   {"\x0a", "SendDoorMessage"},    {"\x0b", "EndChampionAction"},
    {"\x0c", "HideDamageNumber"},   {"\x0d", "ReviveFromBones"},    {"\x19", "ProcessCloud"},
    {"\x30", "ProcessMissile"},     {"\x31", "ProcessMissile"},     {"\x3c", "MoveGroupOnTimer"},
    {"\x3d", "MoveGroupOnTimer"},   {"\x41", "EnableGenerator"},    {"\x46", "FadeLightStep"},
    {"\x65", "ProcessWallMessage"},
};

// A timer that names a champion: only one of the party's champions.
bool IsPartyChampion(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

bool Sound(const TimerRecord& r, uint16_t) {
  sound.RequestSound(static_cast<SoundId>(TimerParam(r)), Square{r.x, r.y}, SoundMode::kPartyLevel);
  return false;
}

// Keeps its type registered, so that Dispatch does not report a missing service for a timer that
// needs no work.
bool Nothing(const TimerRecord&, uint16_t) { return false; }

// The cage goes away unless the game is won. Only a cage cloud lying on the
// timer's square is taken away and freed: a name that now means something
// else (the record was reclaimed, or a script moved it) drops the timer.
bool RemoveCage(const TimerRecord& r, uint16_t) {
  if (d.gameWon != 0) return false;
  const RN cage = TimerParam(r);
  if (GetDBNumber(cage) != DB_CLOUD) return false;
  const CloudRecord* cloud = GetCloudRecord(cage);
  if (cloud == nullptr || cloud->Type() != 50) return false;
  bool onSquare = false;
  // Bounds the walk, so a chain that loops back on itself still ends.
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(r.x, r.y);
  for (int32_t steps = 0; o != RNeof && o != RNnul && steps < limit; ++steps, o = NextObject(o)) {
    if (o == cage) {
      onSquare = true;
      break;
    }
  }
  if (!onSquare) return false;
  // The cage leaves the square's chain before its record is freed; the other order would leave the
  // chain naming a free record.
  RemoveObjectFromCell(cage, r.x, r.y, nullptr);
  FreeRecord(GetRecordAddress(cage));
  return false;
}

bool Watchdog(const TimerRecord&, uint16_t) {
  // The timer that fired is already out of the queue, so each watchdog queues its successor, 300
  // ticks on.
  QueueWatchdog();
  return false;
}

bool Invisibility(const TimerRecord&, uint16_t) {
  // Each timer takes back one count, so with several running the effect lasts until the last of
  // them has fired.
  d.party.effect71Count = static_cast<uint8_t>(d.party.effect71Count - 1);
  return false;
}

bool ChampionShield(const TimerRecord& r, uint16_t) {
  const int32_t c = r.priority;
  if (!IsPartyChampion(c)) return false;
  Character& ch = d.characters[c];
  // Subtracts only this timer's own amount, so the strength that other shield timers still hold
  // stays: 50 with an expiring amount of 20 leaves 30.
  ch.shieldStrength = static_cast<int16_t>(ch.shieldStrength - static_cast<uint16_t>(TimerAmount(r)));
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_STATUS_BOX);
  champions.DrawChampionState(static_cast<int16_t>(c));
  return false;
}

bool Effect73(const TimerRecord&, uint16_t) {
  d.party.effect73Count = static_cast<uint8_t>(d.party.effect73Count - 1);
  return false;
}

bool PartyShield(const TimerRecord& r, uint16_t) {
  d.party.partyShield = static_cast<int16_t>(d.party.partyShield - TimerAmount(r));
  champions.RedrawAllChampions();
  return false;
}

bool Poison(const TimerRecord& r, uint16_t) {
  const int32_t c = r.priority;
  if (!IsPartyChampion(c)) return false;
  // This dose is taken off the count before PoisonCharacter runs, so that call sees the count
  // without it.
  d.characters[c].poisonCount = static_cast<uint8_t>(d.characters[c].poisonCount - 1);
  champions.PoisonCharacter(static_cast<int16_t>(c), TimerAmount(r));
  return false;
}

bool SpellShield(const TimerRecord& r, uint16_t) {
  d.party.spellShield = static_cast<int16_t>(d.party.spellShield - TimerAmount(r));
  champions.RedrawAllChampions();
  return false;
}

bool FireShield(const TimerRecord& r, uint16_t) {
  d.party.fireShield = static_cast<int16_t>(d.party.fireShield - TimerAmount(r));
  champions.RedrawAllChampions();
  return false;
}

bool Footprints(const TimerRecord&, uint16_t) {
  d.party.effect79Count = static_cast<uint8_t>(d.party.effect79Count - 1);
  return false;
}

// The types whose record names a champion in its priority byte.
bool NamesChampion(uint8_t type) {
  return type == TT_CHAMPION_ACTION_END || type == TT_HIDE_DAMAGE || type == TT_CHAMPION_SHIELD ||
         type == TT_POISON;
}

// Checks the type first, then the champion, then the handler. An unknown type is a system error,
// while a known type without a handler is reported by its handler's name. Victory is only ever set
// here, so the caller must start it as false.
void Dispatch(const TimerRecord& r, uint16_t index, bool* victory) {
  const uint8_t type = r.type;
  if (!IsKnownTimerType(type)) {
    SystemError(0, "Illegal Timer Entry");
    return;
  }
  // A champion that is not in the party (a damaged save) drops the timer.
  if (NamesChampion(type) && !IsPartyChampion(r.priority)) return;
  TimerHandler h = timerHandlers[type];
  if (h == nullptr) {
    ReportMissingService(TimerHandlerName(type));
    return;
  }
  if (h(r, index)) *victory = true;
}

}  // namespace

void RegisterTimerHandler(uint8_t type, TimerHandler handler) { timerHandlers[type] = handler; }
TimerHandler GetTimerHandler(uint8_t type) { return timerHandlers[type]; }

const char* TimerHandlerName(uint8_t type) {
  // The monster range has one name for all its types and is not in the table, so it is answered
  // first.
  if (type >= TT_29 && type <= TT_MONSTER_B3) return "MonsterAI";
  for (const auto& entry : kHandlerNames)
    if (static_cast<uint8_t>(entry[0][0]) == type) return entry[1];
  return IsKnownTimerType(type) ? "the timer handler" : nullptr;
}

void ResetTimerHandlers() {
  for (TimerHandler& h : timerHandlers) h = nullptr;
  RegisterTimerHandler(TT_SOUND, Sound);
  RegisterTimerHandler(TT_22, Nothing);
  RegisterTimerHandler(TT_REMOVE_CAGE, RemoveCage);
  RegisterTimerHandler(TT_WATCHDOG, Watchdog);
  RegisterTimerHandler(TT_INVISIBILITY, Invisibility);
  RegisterTimerHandler(TT_CHAMPION_SHIELD, ChampionShield);
  RegisterTimerHandler(TT_73, Effect73);
  RegisterTimerHandler(TT_PARTY_SHIELD, PartyShield);
  RegisterTimerHandler(TT_POISON, Poison);
  RegisterTimerHandler(TT_SPELL_SHIELD, SpellShield);
  RegisterTimerHandler(TT_FIRE_SHIELD, FireShield);
  RegisterTimerHandler(TT_FOOTPRINTS, Footprints);
}

void DeleteMonsterTimersAt(int32_t x, int32_t y) {
  if (aiTrace) WriteTraceF("      MAI Delete all Monster Timers at (%d,%d)\n", x, y);
  // Fails when another search is open; nothing is deleted then, and the other search stays open.
  // Deleting inside the loop is possible because the walk follows a copy of the heap.
  if (BeginTimerSearch(&timerQueue) < 0) return;
  TimerSearchCursor c;
  while (NextTimerSearch(&timerQueue, &c)) {
    const TimerRecord& r = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
    if (r.type >= TT_29 && r.type <= TT_MONSTER_B3 && TimerLevel(r) == d.currentLevel && r.x == x && r.y == y)
      DeleteSearchedTimer(&timerQueue, c);
  }
  EndTimerSearch(&timerQueue);
}

// Timers that a handler queues for the present moment or earlier are run in this same call,
// because the loop looks at the head of the queue afresh each time.
int32_t ProcessTimers() {
  int32_t count = 0;
  bool victory = false;
  while (IsTimerDue(&timerQueue)) {
    // Stops handlers that keep queueing due timers from looping forever. Timer 50001 is not taken,
    // so it stays queued.
    if (++count > kMaxTimersPerCall) {
      SystemError(0,
                  "50000 timer events in 1/6 second.\nThat seems excessive.\nPlease contact your friendly "
                  "dungeon designer");
      return 0;
    }
    // A local copy, because the queue's record is already free when the handler runs and a handler
    // that adds timers may reuse it or move the whole array.
    TimerRecord r;
    InitTimerRecord(&r);
    uint16_t index = 0;
    if (!TakeNextTimer(&timerQueue, &r, &index)) break;
    SetCurrentLevel(TimerLevel(r));
    // Each timer is dispatched by its own type.
    Dispatch(r, index, &victory);
    // Read after the handler has run, so a party level changed by the handler is the one made
    // current. It also comes before the victory return, which therefore leaves the party's level
    // current too.
    SetCurrentLevel(d.partyLevel);
    if (victory) return 1;
  }
  return 0;
}
