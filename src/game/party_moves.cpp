/*
 * Carries out the party's turns, steps and level changes. Turns and steps first describe
 * themselves in an event array, which the script filter may change or cancel before anything
 * moves. TurnParty runs twice, before and after its arrow flashes, with its state kept in globals
 * between the passes; MoveParty does its work in one call and hands the arrow back to its caller.
 * Both reach other levels through TraverseStairwayFrom, which sends a stairs event of its own, so
 * such a move passes the filter twice.
 */
#include "game/party_moves.h"

#include <cstdio>

#include "common/game_codes.h"
#include "common/game_record.h"
#include "dungeon/script_data.h"
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "frame/settings.h"
#include "frame/trace.h"
#include "game/command_queue.h"
#include "game/simulation_state.h"
#include "champions/champion_service.h"
#include "dsa/script_service.h"
#include "game/simulation_service.h"
#include "display/sound_service.h"

namespace {

void TracePlace(bool t) {
  if (t) WriteTraceF("%02x(%02x,%02x)\n", d.partyLevel & 0xff, d.partyX & 0xff, d.partyY & 0xff);
}

// The mask lets callers pass a facing with a turn already added, such as partyFacing + 3.
int32_t PartyPlace(int32_t facing) { return PackLocation(d.partyLevel, d.partyX, d.partyY, facing & 3); }

Square PartySquare() { return {d.partyX, d.partyY}; }

// The arrow of move b (0 forward, 1 right, 2 back, 3 left), read once from
// the click-zone table's word form.
ScreenRect MoveArrow(int32_t b) {
  const WordRect& w = d.clickZoneData.arrowRects[b];
  return {w.x1, w.x2, w.y1, w.y2};
}

// Up or down the stairs at `stairs` (the party's square, or the stairs square
// ahead that it steps onto): the filter first, then the party leaves its own
// square once. A cancelled event leaves the party where it stands.
void TraverseStairwayFrom(Square stairs, int32_t up, bool turn) {
  int32_t x = stairs.x, y = stairs.y;
  // x and y go in as the stairs square and are used from here on as the arrival square on the
  // other level.
  const int32_t level = LocateAdjacentLevel(d.partyLevel, up ? -1 : 1, &x, &y);
  if (level < 0) return;  // no level there: the stairs lead nowhere
  const int32_t dir = FindOpenDirection(x, y, level);
  int32_t e[kPartyMoveWords] = {};
  e[PM_KIND] = PMK_STAIRS;
  e[PM_CODE] = e[PM_DIRECTION] = 2 + up;
  e[PM_FROM] = PackLocation(d.partyLevel, stairs.x, stairs.y, d.partyFacing & 3);
  e[PM_TO] = PackLocation(level, x, y, d.partyFacing & 3);
  e[PM_FROM_ROOM] = RoomTypeOf(GetCellFlags(stairs.x, stairs.y));
  e[PM_TO_ROOM] = ROOM_STAIRS;
  scripts.FilterPartyMove(e);
  if (e[PM_FLAGS] & PMF_CANCEL) return;
  // The party leaves the map here, and its new coordinates are then written directly, with no
  // MoveObject onto the arrival square. MoveParty relies on this when the party later steps off
  // the stairs.
  simulation.MoveObject(RNparty, d.partyX, d.partyY, -1, 0, nullptr, nullptr);
  d.pendingPartyLevel = static_cast<int16_t>(level);
  d.partyX = static_cast<int16_t>(x);
  d.partyY = static_cast<int16_t>(y);
  const int32_t old = d.partyLevel;
  // The new level is only noted in pendingPartyLevel. It is made current just for the turn, so
  // that the turn is carried out against the arrival level, and then the old one is put back.
  SetCurrentLevel(level);
  if (turn) simulation.TurnPartyTo(dir);
  SetCurrentLevel(old);
}

}  // namespace

void TraverseStairway(int32_t up, bool turn) { TraverseStairwayFrom(PartySquare(), up, turn); }

void TurnParty(const RoutineFrame& frame, const EngineEvent&) {
  const int32_t code = frame.Int(0);
  // The first pass filters the turn and starts the flash; the turn itself waits for the second
  // pass, when the flash has returned.
  if (turnPartyState == TurnPartyStep::kStart) {
    if (extraTicks) d.tickDue = 1;
    // Kept in a global because the second pass needs the same flags to choose between a plain turn
    // and the stairs.
    turnPartyFlags = GetCellFlags(d.partyX, d.partyY);
    const int32_t room = RoomTypeOf(turnPartyFlags);
    int32_t e[kPartyMoveWords] = {};
    e[PM_KIND] = PMK_TURN;
    // On stairs the turn is told as the way the stairs lead.
    e[PM_CODE] = e[PM_DIRECTION] = room == ROOM_STAIRS ? ((turnPartyFlags & CF_STAIRS_UP) ? 3 : 2) : code;
    e[PM_FROM] = PartyPlace(d.partyFacing);
    e[PM_TO] = PartyPlace(d.partyFacing + 3);
    e[PM_FROM_ROOM] = e[PM_TO_ROOM] = room;
    scripts.FilterPartyMove(e);
    // The state is still kStart here, so a cancelled turn leaves nothing behind for the next call.
    if (e[PM_FLAGS] & PMF_CANCEL) {
      ReturnFromRoutine();
      return;
    }
    const ScreenRect r = code == 1 ? kTurnLeftArrow : kTurnRightArrow;
    // The state must be set before the flash is called: it is what tells the second pass which way
    // to turn.
    turnPartyState = code == 1 ? TurnPartyStep::kFlashingLeft : TurnPartyStep::kFlashingRight;
    CallRoutine4(RID_FlashButton, r.x1, r.x2, r.y1, r.y2);
    return;
  }
  // Back from the flash.
  const bool right = turnPartyState == TurnPartyStep::kFlashingRight;
  turnPartyState = TurnPartyStep::kStart;
  if (RoomTypeOf(turnPartyFlags) == ROOM_STAIRS) {
    TraverseStairway(turnPartyFlags & CF_STAIRS_UP, true);
  } else {
    // The floor sensors are updated on both sides of the turn, first with the old facing and then
    // with the new one. A left turn adds 3, which is one quarter back modulo 4: facing 0 becomes
    // 3.
    simulation.UpdateFloorSensors(false);
    simulation.TurnPartyTo((d.partyFacing + (right ? 1 : 3)) & 3);
    simulation.UpdateFloorSensors(true);
  }
  ReturnFromRoutine();
}

std::optional<ScreenRect> MoveParty(CommandCode code) {
  static const char* const kNames[] = {"forward", "right", "backward", "left", "????", "????"};
  // Codes 3 to 6 become moves 0 to 3, the index of the step and arrow tables; 4 and 5 are the
  // level changes, which have neither. Any other code is refused before those tables are read.
  const int32_t b = code == CMD_LEVEL_DOWN ? 4 : code == CMD_LEVEL_UP ? 5 : code - 3;
  if (b < 0 || b > 5) return std::nullopt;
  const bool t = IsTimerTraceOn();
  if (t) {
    WriteTraceF("MoveParty %s from ", kNames[b]);
    TracePlace(t);
  }
  const CellFlags here = GetCellFlags(d.partyX, d.partyY);
  const bool onStairs = RoomTypeOf(here) == ROOM_STAIRS;
  int32_t tx = d.partyX, ty = d.partyY;
  CellFlags target = 0;
  // Stepping back on stairs means taking them, so the target stays the party's own square.
  if (onStairs && b == 2) {
    target = here;
  } else if (b <= 3) {
    StepPosition(d.partyFacing, d.clickZoneData.moveStepForward[b], d.clickZoneData.moveStepRight[b], &tx, &ty);
    target = GetCellFlags(tx, ty);
  }
  const int32_t targetType = b <= 3 ? RoomTypeOf(target) : 0;
  if (extraTicks) d.tickDue = 1;

  int32_t e[kPartyMoveWords] = {};
  e[PM_KIND] = PMK_MOVE;
  for (int32_t c = 0; c < 4; ++c) {
    if (c >= d.characterCount) {
      // -1 marks an empty place in the party; the loop that spends the stamina skips negative
      // costs.
      e[PM_STAMINA0 + c] = -1;
      continue;
    }
    // The cost grows with the share of the limit carried: nothing costs 1, a load of 250 out of
    // 500 costs 3 * 250 / 500 + 1 = 2, and a full load 4.
    const int32_t maxLoad = champions.GetMaxLoad(c);
    // A champion who can carry nothing pays the most a step can cost.
    e[PM_STAMINA0 + c] = maxLoad > 0 ? 3 * d.characters[c].load / maxLoad + 1 : 4;
  }
  e[PM_CODE] = code;
  e[PM_DIRECTION] = b <= 3 ? (b + d.partyFacing) & 3 : b;
  e[PM_FROM] = e[PM_TO] = PartyPlace(d.partyFacing);
  e[PM_FROM_ROOM] = RoomTypeOf(here);
  e[PM_TO_ROOM] = targetType;
  scripts.FilterPartyMove(e);
  const int32_t flags = e[PM_FLAGS];
  // A cancelled step ends before any stamina is spent, and without an arrow to flash.
  if (flags & PMF_CANCEL) return std::nullopt;
  // A delay that is set takes effect at once, even if the step then proves blocked. An added one
  // waits until the party has moved, and wins when both flags are present.
  if ((flags & PMF_SET_DELAY) && !(flags & PMF_ADD_DELAY)) {
    d.moveDelay = static_cast<int16_t>(e[PM_DELAY]);
    d.throwTicks = 0;
  }
  for (int32_t c = 0; c < 4; ++c) {
    // The costs are read back from the event, so the filter can change them or spare a champion
    // with a negative value. They are paid before the way is checked, so walking into a wall tires
    // the party too.
    if (e[PM_STAMINA0 + c] >= 0 && c < d.characterCount) champions.DecrementStamina(c, e[PM_STAMINA0 + c]);
  }
  std::optional<ScreenRect> flash;
  if (b <= 3) flash = MoveArrow(b);

  if (onStairs && b == 2) {
    if (t) WriteTrace("Before TraverseStairway party is at ");
    TracePlace(t);
    TraverseStairway(here & CF_STAIRS_UP, true);
    if (t) WriteTrace("After TraverseStairway party is at ");
    TracePlace(t);
    return flash;
  }

  bool blocked = false;
  if (b > 3) {
    int32_t level = -1, lx = 0, ly = 0;
    LocateLevelBeyondStairs(b, &level, &lx, &ly);
    bool pit = false;
    if (level >= 0 && level < LevelCount()) {
      // Going down needs a pit under the party, going up a pit in the square above it.
      const CellFlags f = b == 4 ? here : GetCellFlagsOnLevel(level, lx, ly);
      pit = RoomTypeOf(f) == ROOM_PIT;
    }
    if (pit) {
      // A monster group at the far end keeps the party where it is. No arrow flashes in either
      // case, and the queued commands stay.
      if (FindMonsterGroupOnLevel(level, lx, ly) == RNeof) TraverseStairway(b - 4, false);
      return std::nullopt;
    }
    blocked = true;  // no level, or no pit: a wall
  } else if (targetType == ROOM_STAIRS) {
    // The filter sees the stairs square as the place left; the party leaves
    // its own square once, and only when the filter lets it go.
    TraverseStairwayFrom({static_cast<int16_t>(tx), static_cast<int16_t>(ty)}, target & CF_STAIRS_UP, true);
    return flash;
  } else {
    switch (targetType) {
      case ROOM_STONE:
        blocked = true;
        break;
      case ROOM_DOOR: {
        const int32_t state = target & CF_DOOR_STATE;
        // Door states 0, 1 and 5 let the party through; any other blocks it.
        blocked = !(state == 0 || state == 1 || state == 5);
        break;
      }
      case ROOM_FALSEWALL:
        blocked = !IsFalseWallPassable(target);
        break;
      default:
        break;
    }
  }

  // With no champions nobody can be hurt and monsters do not stop the step, but walls still do.
  if (d.characterCount > 0) {
    if (blocked) {
      constexpr WoundMask kBump = WoundMask::kTorso | WoundMask::kLegs;
      constexpr DamageKind kBumpKind = DamageKind::kHalfArmour;
      const int32_t c1 = champions.FindChampionNearestCell(tx, ty, (b + d.partyFacing + 2) & 3);
      bool hurt = champions.DamageCharacter(c1, 1, kBump, kBumpKind) != 0;
      const int32_t c2 = champions.FindChampionNearestCell(tx, ty, (b + d.partyFacing + 3) & 3);
      // Both lookups may find the same champion, who must not be hurt twice for one bump.
      if (c2 != c1 && champions.DamageCharacter(c2, 1, kBump, kBumpKind) != 0) hurt = true;
      if (hurt) sound.RequestSound(SoundId::kPartyBump, PartySquare(), SoundMode::kAnyLevel);
    } else if (b <= 3 && FindMonsterGroup(tx, ty) != RNeof) {
      // The group in the way gets to act, and the party stays where it is.
      simulation.MonsterAI(tx, ty, -1, 0);
      blocked = true;
    }
  }
  if (blocked) {
    // Moves queued behind this one would otherwise start from a square the party never left.
    // Clearing tickDue also takes back the tick that extraTicks asked for above.
    FlushCommandQueue();
    d.tickDue = 0;
    return flash;
  }

  // Arriving by stairs never placed the party on their square, so a step off them names no square
  // left: -1, 0 stands for off the map.
  if (onStairs) {
    simulation.MoveObject(RNparty, -1, 0, tx, ty, nullptr, nullptr);
  } else {
    simulation.MoveObject(RNparty, d.partyX, d.partyY, tx, ty, nullptr, nullptr);
  }
  // The slowest living champion sets the pace, with at least 1 tick. The result is used only when
  // the filter gave no delay of its own; one it set was stored earlier and stays.
  int32_t m = 1;
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c) {
    if (d.characters[c].health == 0) continue;
    const int32_t time = champions.GetChampionMoveTime(c);
    if (time > m) m = time;
  }
  if (flags & PMF_ADD_DELAY) {
    d.moveDelay = static_cast<int16_t>(d.moveDelay + e[PM_DELAY]);
  } else if (!(flags & PMF_SET_DELAY)) {
    d.moveDelay = static_cast<int16_t>(m);
  }
  d.throwTicks = 0;
  return flash;
}
