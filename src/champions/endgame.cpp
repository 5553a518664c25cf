/*
 * Runs the fuse and the closing sequence as routines that do a little work, call another routine,
 * and are entered again from the top when it returns. AttemptFuse moves the creature to a free
 * square or, when no move succeeds, stores it in the shared endgame state and calls RunEndgame.
 * RunEndgame is a state machine whose locals do not survive from one state to the next, so
 * anything lasting must sit in endgame. Both step fields must be back at 0 at the end, or a later
 * fuse would not start afresh.
 */
#include "champions/endgame.h"

#include <cstring>

#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "common/game_record.h"
#include "display/dungeon_text.h"
#include "display/sound_service.h"
#include "display/view_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/paint.h"
#include "game/explosions.h"
#include "game/monster_damage.h"
#include "game/moving_things.h"
#include "game/timer_dispatch.h"
#include "tools/tools_service.h"

namespace {

constexpr int16_t kPause = 500 / 16;
constexpr int32_t kCage = 50;
constexpr int32_t kFormFlash = 25, kFormLast = 26;

// The numbers do not give the order of play: a run goes 0, 1, 3, 4, then alternates 2 and 4 while
// the fire grows. Many states that act are followed by one that only pauses.
enum EndgameStep : int16_t {
  kStart = 0, kCreature = 1, kFireGrows = 2, kFirstFire = 3, kFirePause = 4, kFireDone = 5, kFirstMist = 6,
  kMistPause = 7, kFlashPause = 8, kMistGrows = 9, kFlashWait = 10, kLastFire = 11, kLastFirePause = 12,
  kLastPause = 13, kEndFlag = 14, kLastMistPause = 15, kKillPause = 16, kTextPause = 17, kNextLetter = 18,
  kNoRestart = 19, kDone = 20, kLastMist = 24, kLastForm = 25, kEndFlagSet = 26, kKillOthers = 27,
  kCollectTexts = 28, kFlashesDone = 30,
};

// The next state is stored first, because RunEndgame reads it when the clock step returns.
// RunEndgameTick redraws the viewport, which brings a new form or explosion into view.
void Tick(int16_t next) {
  endgame.step = next;
  CallRoutine0(RID_RunEndgameTick);
}
// This does not pass through RunEndgameTick, so a state with something to show calls Tick and
// leaves the wait to the state after it.
void Pause(int16_t next, int32_t blanks) {
  endgame.step = next;
  CallRoutine1(RID_WaitVBLs, blanks);
}

// The record is looked up on each use, since timers run between the states. On null, SetForm does
// nothing.
MonsterRecord* Creature() {
  return endgame.creature == RNnul || GetDBNumber(endgame.creature) != DB_MONSTER ? nullptr
                                                                                   : GetMonsterRecord(endgame.creature);
}
void SetForm(int32_t type) {
  if (MonsterRecord* m = Creature()) m->SetMonsterType(type);
}
void Burst(int32_t kind, int32_t strength) {
  CreateExplosion(static_cast<RN>(RNspell + kind), strength, endgame.tx, endgame.ty, 255, nullptr);
}
void Sound() { sound.RequestSound(SoundId::kTeleport, Square{endgame.tx, endgame.ty}, SoundMode::kPartyLevel); }


// Takes every cage off the square.
void RemoveCages(int32_t x, int32_t y) {
  if (!IsInsideLevel(x, y)) return;
  const int32_t limit = ChainStepLimit();
  // A removal changes the chain being walked, so the search starts again from the first object
  // each time. The square is done when a pass finds no cage.
  for (int32_t rounds = 0; rounds < limit; ++rounds) {
    bool removed = false;
    RN o = FindFirstNonFixture(x, y);
    for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
      if (GetDBNumber(o) != DB_CLOUD || GetCloudRecord(o)->Type() != kCage) continue;
      RemoveObjectFromCell(o, x, y, nullptr);
      removed = true;
      break;
    }
    if (!removed) return;
  }
}

// The flashes: the creature between two forms, in three groups of four.
void Flash() {
  // The count picks the form: 4, 3, 2, 1 gives types 23, 25, 23, 25. The group sets how long a
  // form stays, group - 1 rounds of Tick and Pause: two in group 3, one in group 2. In group 1 the
  // countdown is 0, so its four changes run through this loop with no tick between them.
  for (;;) {
    Sound();
    SetForm(endgame.flashes % 2 ? kFormFlash : kFinalCreatureType);
    endgame.countdown = static_cast<int16_t>(endgame.group - 1);
    if (endgame.countdown != 0) return Tick(kFlashPause);
    if (--endgame.flashes != 0) continue;
    if (--endgame.group == 0) return Tick(kFlashesDone);
    endgame.flashes = 4;
  }
}

// The closing text that begins with the letter, from those on square (0, 0).
void Search() {
  char buffer[201];
  const int32_t limit = ChainStepLimit();
  // The letter does not change inside this loop, so a letter without a text uses up the remaining
  // searches and brings on the closing lines. With texts A, B and C, three searches succeed and
  // the fourth call prints THE END.
  while (endgame.searches > 0) {
    --endgame.searches;
    RN o = GetFirstObject(0, 0);
    for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
      if (GetDBNumber(o) != DB_TEXT) continue;
      const TextRecord* t = GetTextRecord(o);
      if (t == nullptr) continue;
      std::memset(buffer, 0, sizeof buffer);
      DecodeText(buffer, t, TEXT_MESSAGE | TEXT_EVEN_HIDDEN, 200);
      if (buffer[1] != endgame.letter) continue;
      tools.ResetErrorHandlers();
      buffer[1] = '\n';
      view.PrintMessage(15, buffer + 1);
      return Tick(kTextPause);
    }
  }
  char lineBreak[3] = {};
  std::memcpy(lineBreak, d.tablesItem562.lineBreakText, 2);
  view.PrintMessage(0, lineBreak);
  view.PrintMessage(15, "THE END.");
  view.PrintMessage(0, lineBreak);
  Pause(kNoRestart, 600);
}

}  // namespace

void AttemptFuse(const RoutineFrame& frame, const EngineEvent&) {
  // This is the second entry, after RunEndgame has returned. Resetting the step lets the next fuse
  // begin from the start.
  if (endgame.fuseStep == 3) {
    endgame.fuseStep = 0;
    return ReturnFromRoutine();
  }
  const int32_t x = frame.Int(0), y = frame.Int(1);
  endgame.fuseX = static_cast<int16_t>(x);
  endgame.fuseY = static_cast<int16_t>(y);
  if (!IsInsideLevel(x, y)) return ReturnFromRoutine();
  CreateExplosion(static_cast<RN>(RNspell + 3), 255, x, y, 255, nullptr);
  const RN creature = FindLordOnSquare(x, y);
  if (creature == 0) return ReturnFromRoutine();
  int32_t order[4] = {0, 1, 2, 3};
  for (int32_t i = 3; i >= 1; --i) std::swap(order[i], order[RandomBelow(i + 1)]);
  bool blocked[4], nearFree[4], farFree[4];
  int32_t nx[4], ny[4], fx[4], fy[4];
  for (int32_t i = 0; i < 4; ++i) {
    nx[i] = fx[i] = x;
    ny[i] = fy[i] = y;
    StepPosition(order[i], 1, 0, &nx[i], &ny[i]);
    StepPosition(order[i], 2, 0, &fx[i], &fy[i]);
    // A cage or solid square beside the creature closes that direction for both passes, so it
    // cannot leap over a cage. An occupied neighbour rules out only the single step.
    blocked[i] = CageOnSquare(nx[i], ny[i]) || IsSolidSquare(nx[i], ny[i]);
    nearFree[i] = IsOpenOrPitSquare(nx[i], ny[i]) && !IsSquareOccupied(nx[i], ny[i]);
    farFree[i] = IsInsideLevel(fx[i], fy[i]) && IsOpenOrPitSquare(fx[i], fy[i]) && !IsSquareOccupied(fx[i], fy[i]) &&
                 !CageOnSquare(fx[i], fy[i]);
  }
  // Single steps are tried before double ones, in the shuffled order. A nonzero result from
  // MoveObject sends the search on to the next direction.
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < 4; ++i) {
      if (blocked[i] || !(pass == 0 ? nearFree[i] : farFree[i])) continue;
      const int32_t tx = pass == 0 ? nx[i] : fx[i], ty = pass == 0 ? ny[i] : fy[i];
      if (MoveObject(creature, x, y, tx, ty, nullptr, nullptr) != 0) continue;
      QueueMonsterMoveTimer(tx, ty);
      return ReturnFromRoutine();
    }
  }
  endgame.creature = creature;
  endgame.fuseStep = 3;
  CallRoutine0(RID_RunEndgame);
}

void RunEndgameTick(const RoutineFrame&, const EngineEvent&) {
  // When ProcessTimers returns 1, the tick takes two more entries: after the 300 blanks the end
  // screen is shown, then the tick is completed. State 2 skips ProcessTimers so that the timers do
  // not run twice in one tick.
  if (endgame.tickStep == 1) {
    endgame.tickStep = 2;
    CallRoutine1(RID_ShowEndOfGame, 1);
    return;
  }
  if (endgame.tickStep != 2 && ProcessTimers() == 1) {
    endgame.tickStep = 1;
    CallRoutine1(RID_WaitVBLs, 300);
    return;
  }
  view.DrawViewport(static_cast<int16_t>(d.partyFacing), Square{d.partyX, d.partyY});
  PaintWindow();
  view.PlayPendingSound();
  ++d.gameTime;
  dsaTickCount = 0;
  view.UpdateMessageArea();
  endgame.tickStep = 0;
  ReturnFromRoutine();
}

void RunEndgame(const RoutineFrame&, const EngineEvent&) {
  switch (endgame.step) {
    case kCreature: {
      // The creature and square the fuse found: the fuse may not have been
      // aimed at the square ahead of the party.
      endgame.tx = endgame.fuseX;
      endgame.ty = endgame.fuseY;
      MonsterRecord* m = Creature();
      if (m == nullptr) {
        endgame.step = kStart;
        return ReturnFromRoutine();
      }
      m->SetHitPoints(0, 10000);
      SetMonsterPositions(m, 255, d.partyLevel, false);
      // Adding half a turn makes the creature face against the party's direction: party facing 3
      // gives (3 + 2) & 3 = 1.
      SetMonsterFacings(m, (d.partyFacing + 2) & 3, d.partyLevel, false);
      RemoveCages(d.partyX, d.partyY);
      RemoveCages(endgame.tx, endgame.ty);
      return Tick(kFirstFire);
    }
    case kFirstFire:
      endgame.strength = 55;
      Burst(0, endgame.strength);
      return Tick(kFirePause);
    case kFirePause: return Pause(kFireGrows, kPause);
    case kFireGrows:
      // After the first burst at 55 come 95, 135, 175, 215 and 255; the next sum, 295, passes the
      // limit and ends the growth.
      endgame.strength = static_cast<int16_t>(endgame.strength + 40);
      if (endgame.strength <= 255) {
        Burst(0, endgame.strength);
        return Tick(kFirePause);
      }
      Sound();
      SetForm(kFormFlash);
      return Tick(kFireDone);
    case kFireDone: return Pause(kFirstMist, kPause);
    case kFirstMist:
      endgame.strength = 55;
      Burst(3, endgame.strength);
      return Tick(kMistPause);
    case kMistPause: return Pause(kMistGrows, kPause);
    case kMistGrows:
      endgame.strength = static_cast<int16_t>(endgame.strength + 40);
      if (endgame.strength <= 255) {
        Burst(3, endgame.strength);
        return Tick(kMistPause);
      }
      endgame.group = 3;
      endgame.flashes = 4;
      return Flash();
    case kFlashPause: return Pause(kFlashWait, kPause);
    case kFlashWait:
      if (--endgame.countdown != 0) return Tick(kFlashPause);
      if (--endgame.flashes == 0) {
        if (--endgame.group == 0) return Tick(kFlashesDone);
        endgame.flashes = 4;
      }
      return Flash();
    case kFlashesDone: return Pause(kLastFire, 25);
    case kLastFire:
      Burst(0, 255);
      return Tick(kLastFirePause);
    case kLastFirePause: return Pause(kLastMist, 50);
    case kLastMist:
      Burst(3, 255);
      return Tick(kLastMistPause);
    case kLastMistPause: return Pause(kLastForm, 50);
    case kLastForm:
      SetForm(kFormLast);
      return Tick(kLastPause);
    case kLastPause: return Pause(kEndFlagSet, kPause);
    case kEndFlagSet:
      d.endScreenFlag = 1;
      return Tick(kEndFlag);
    case kEndFlag: return Pause(kKillOthers, kPause);
    case kKillOthers:
      for (int32_t x = 0; x < d.levelWidth; ++x)
        for (int32_t y = 0; y < d.levelHeight; ++y) {
          if (FindMonsterGroup(x, y) == RNeof || (x == endgame.tx && y == endgame.ty)) continue;
          KillInfo kill{};
          InitKillInfo(&kill, KillCause::kEndGame, -1);
          ReportMonsterKill(x, y, &kill, -1);
          DeleteMonsterGroup(x, y, nullptr);
        }
      return Tick(kKillPause);
    case kKillPause: return Pause(kCollectTexts, kPause);
    case kCollectTexts: {
      int16_t count = 0;
      const int32_t limit = ChainStepLimit();
      RN o = GetFirstObject(0, 0);
      for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o))
        if (GetDBNumber(o) == DB_TEXT) ++count;
      endgame.textCount = count;
      endgame.letter = 'A';
      endgame.searches = count;
      return Search();
    }
    case kTextPause: return Pause(kNextLetter, 780);
    case kNextLetter:
      ++endgame.letter;
      return Search();
    case kNoRestart:
      d.restartAvailable = 0;
      // The state is set by hand because neither Tick nor Pause makes this call; kDone then resets
      // the machine when the end screen returns.
      endgame.step = kDone;
      CallRoutine1(RID_ShowEndOfGame, 1);
      return;
    case kDone:
      endgame.step = kStart;
      return ReturnFromRoutine();
    default:
      // The creature the fuse found, where it found it; anything else ends
      // the sequence before it begins.
      if (Creature() == nullptr || Creature()->MonsterType() != kFinalCreatureType) {
        endgame.step = kStart;
        return ReturnFromRoutine();
      }
      d.gameWon = 1;
      // The argument 4 closes the inventory. The test is needed because ShowHideInventory reaches
      // its closing branch only when an inventory is open.
      if (d.inventoryChampion != 0) champions.ShowHideInventory(4);
      view.UnflashButton();
      d.party.magicalLight = 200;
      UpdateLightLevel();
      d.party.partyShield = d.party.spellShield = d.party.fireShield = 100;
      champions.RedrawAllChampions();
      return Tick(kCreature);
  }
}
