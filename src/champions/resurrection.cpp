/*
 * Settles what becomes of the candidate, who is always the last champion of the party.
 * ResurrectOrReincarnate takes the choice: sending back drops the candidate, while the other two
 * empty the mirror's cell and shut off its actuators. A reincarnation passes through the routine
 * twice, before and after the name is entered, and `rebirthState` tells the passes apart. The
 * losses applied on the second pass come from `mirrorFactors`, which were read from the mirror's
 * text when the candidate was made.
 */
#include "champions/resurrection.h"

#include <cstdio>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/empty_places.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/joining_state.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/message_area.h"
#include "display/pointer.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/timer_record.h"
#include "frame/helpers.h"
#include "frame/settings.h"
#include "game/cell_messages.h"
#include "game/game_loop.h"

namespace {

// Walks the square's object chain. The step limit ends the walk even when the chain never reaches
// an end mark.
bool InChain(RN object, int32_t x, int32_t y) {
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o))
    if (o == object) return true;
  return false;
}

// The mirror's portrait actuators in the cell facing the party send their
// messages and stop working.
void DisableMirror(int32_t x, int32_t y, int32_t cell) {
  // Two passes: the first looks for one portrait actuator (type 127 with word 2 bit 9 clear),
  // fires it and sets its type to 0. The second clears the cell's other actuators, unless the
  // first one found carries word 2 bit 8.
  const int32_t limit = ChainStepLimit();
  bool stop = false;
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (GetDBNumber(o) != DB_ACTUATOR || GetObjectPosition(o) != cell) continue;
    ActuatorRecord* a = GetActuatorRecord(o);
    if (a == nullptr || a->Type() != 127 || a->Bit(2, 9)) continue;
    SendActuatorMessage(*a, d.currentLevel, x, y, cell);
    a->SetType(0);
    stop = a->Bit(2, 8);
    break;
  }
  if (stop) return;
  o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (GetDBNumber(o) != DB_ACTUATOR) continue;
    ActuatorRecord* a = GetActuatorRecord(o);
    if (a == nullptr) continue;
    // Bit 8 ends the pass after this actuator, and it counts on any cell of the square, not just
    // the mirror's.
    const bool last = a->Bit(2, 8);
    if (GetObjectPosition(o) == cell) {
      // An actuator with bit 9 set can get here, since this pass does not test it;
      // SendActuatorMessage then stays silent, but the type is still cleared.
      if (a->Type() == 127) SendActuatorMessage(*a, d.currentLevel, x, y, cell);
      a->SetType(0);
    }
    if (last) break;
  }
}

void ClearStatusBox(int32_t index) {
  if (d.screen == nullptr) return;
  HideMousePointer(0);
  // Status boxes lie 69 pixels apart and 67 are filled: index 2 clears columns 138 to 204.
  const int16_t x = static_cast<int16_t>(69 * index);
  FillRectangle(d.screen, ScreenRect{x, static_cast<int16_t>(x + 66), 0, 28}, 0, 160);
  ShowMousePointer();
}

}  // namespace

void SendActuatorMessage(const ActuatorRecord& a, int32_t level, int32_t x, int32_t y, int32_t cell) {
  if (a.Bit(2, 9)) return;
  // 0 sends nothing, 1 sets, 2 clears and the remaining value 3 toggles.
  const int32_t kind = a.Bits(2, 6, 2);
  if (kind == 0) return;
  const int32_t action = kind == 1 ? MSG_SET : kind == 2 ? MSG_CLEAR : MSG_TOGGLE;
  // Word 3 bits 12-13 ride along as the message's last value, which no
  // receiver of a cell message reads.
  QueueCellMessage(0, action, level, x, y, cell);
}

void ReincarnateCharacter(Character& ch, const ReincarnationFactors& factors, bool siblingRules) {
  for (int32_t s = 0; s < kSkillCount; ++s) {
    SetSkillExperience(ch, s, 0);
    SetSkillTemporaryExperience(ch, s, 0);
  }
  if (!siblingRules) {
    // Starts at 1: attribute 0 takes no loss, though it can still win points in the draw below.
    for (int32_t a = 1; a < kAttributeCount; ++a) {
      const int32_t current = GetAttributeCurrent(ch, a);
      // The factor counts sixteenths lost. A current value of 50 with factor 2 gives 50 - 100 / 16
      // = 44; 32 would give 28 and is held at a minimum of 30. The maximum then drops to the same
      // number, whatever it was.
      int32_t c = current - current * factors.attribute / 16;
      if (c < GetAttributeMinimum(ch, a)) c = GetAttributeMinimum(ch, a);
      SetAttributeCurrent(ch, a, static_cast<uint8_t>(c));
      SetAttributeMaximum(ch, a, static_cast<uint8_t>(c));
    }
    // Here the factor is again the sixteenths lost: 75 with factor 8 becomes 75 * 8 / 16 = 37.
    // ParseMirrorText keeps the factor within 0-16, so the result cannot turn negative.
    auto shrink = [&](int16_t v) { return static_cast<int16_t>(v * (16 - factors.health) / 16); };
    ch.health = shrink(ch.health);
    ch.maxHealth = shrink(ch.maxHealth);
    ch.stamina = shrink(ch.stamina);
    ch.maxStamina = shrink(ch.maxStamina);
    ch.mana = shrink(ch.mana);
    ch.maxMana = shrink(ch.maxMana);
  }
  // Both rule sets get these points. An attribute can be drawn repeatedly, and the mask keeps the
  // remainder from being negative.
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t a = (NextRandom() & 0xFFFF) % kAttributeCount;
    AddToAttributeCurrent(ch, a, 1);
    AddToAttributeMaximum(ch, a, 1);
  }
}

void ResurrectOrReincarnate(const RoutineFrame& frame, const EngineEvent&) {
  const int32_t zone = frame.Int(0);
  const int32_t index = d.characterCount - 1;
  if (index < 0 || index > 3) {
    rebirthState = RebirthStep::kStart;
    ReturnFromRoutine();
    return;
  }
  Character& ch = d.characters[index];
  // On the second pass the zone is not looked at again; control goes straight to the losses below.
  if (rebirthState != RebirthStep::kNamed) {
    if (zone == kSendBack) {
      champions.ShowHideInventory(4);
      d.candidateChampion = 0;
      // A lone candidate was made leader on arrival, so the leader has to be cleared with it.
      if (index == 0) SetPartyLeader(-1);
      d.characterCount = static_cast<int16_t>(index);
      ClearStatusBox(index);
      DrawEmptyChampionPlaces();
      RedrawGameScreen();
      rebirthState = RebirthStep::kStart;
      ReturnFromRoutine();
      return;
    }
    // Any other zone code leaves the candidate waiting for a choice.
    if (zone != kResurrect && zone != kReincarnate) {
      ReturnFromRoutine();
      return;
    }
    d.candidateChampion = 0;
    int32_t x = d.partyX, y = d.partyY;
    StepPosition(d.partyFacing, 1, 0, &x, &y);
    // The cell on the far side of the wall that faces the party: facing 3 gives (3 + 2) & 3 = 1.
    // AddChampionFromMirror uses the same sum, so both look at the same objects.
    const int32_t cell = (d.partyFacing + 2) & 3;
    if (x >= 0 && y >= 0 && x < LevelWidth(d.currentLevel) && y < LevelHeight(d.currentLevel)) {
      // What the mirror held is the champion's alone now; an object something
      // else took away meanwhile is no longer in the chain and stays where it is.
      for (int32_t s = 0; s < kPossessionCount; ++s) {
        const RN o = GetPossession(ch, s);
        if (o != RNnul && o != RNeof && InChain(o, x, y)) RemoveObjectFromCell(o, x, y, nullptr);
      }
      DisableMirror(x, y, cell);
    }
    if (zone == kReincarnate) {
      // Set before the call, because this routine is entered again once the name is done and must
      // then take the other branch. It leaves without ReturnFromRoutine for the same reason.
      rebirthState = RebirthStep::kNamed;
      CallRoutine1(RID_EnterChampionName, PointerArg(&ch));
      return;
    }
  } else {
    ReincarnateCharacter(ch, mirrorFactors, qkRules);
  }
  if (index == 0) {
    d.partyMoveTime = static_cast<int32_t>(d.gameTime);
    SetPartyLeader(0);
    champions.SelectSpellCaster(0);
  } else {
    champions.DrawSpellCasterTabs();
  }
  char line[48];
  std::snprintf(line, sizeof line, "%.7s%s", ch.name, rebirthState == RebirthStep::kNamed ? " REINCARNATED" : " RESURRECTED");
  QueueNewLine();
  QueuePrintline(d.tablesItem562.championColours[index], line);
  champions.ShowHideInventory(4);
  RedrawGameScreen();
  ShowArrowOrHandPointer(d.leader >= 0);
  // Reset only now, since the message above still reads the state to pick its wording.
  rebirthState = RebirthStep::kStart;
  ReturnFromRoutine();
}
