// The party's turns, steps and stairs: the movement commands carried out.
#pragma once

#include <cstdint>
#include <optional>

#include "common/geometry.h"
#include "common/rn.h"
#include "dungeon/levels.h"
#include "game/command_queue.h"
#include "dsa/script_service.h"
#include "frame/routines.h"

// The event exchanged with the dungeon designer's party-move filter.
enum PartyMoveWord : int32_t {
  PM_KIND = 0,
  PM_FLAGS = 1,
  PM_DELAY = 2,
  PM_STAMINA0 = 3,  // to 6
  PM_CODE = 7,
  PM_DIRECTION = 8,
  PM_FROM = 9,
  PM_TO = 10,
  PM_FROM_ROOM = 11,
  PM_TO_ROOM = 12,
  kPartyMoveWords = 13,
};
constexpr int32_t PMK_TURN = 1, PMK_STAIRS = 2, PMK_MOVE = 3;
constexpr int32_t PMF_CANCEL = 1, PMF_SET_DELAY = 2, PMF_ADD_DELAY = 4;

static_assert(kPartyMoveWords == kPartyMoveEventWords, "the filter takes the whole event");

// The party, as the mover names it.
constexpr RN RNparty = RNnul;

// The turn arrows flash at fixed rectangles. The steps and the arrows of the
// four moves come from the loaded click-zone tables (d.clickZoneData).
inline constexpr ScreenRect kTurnLeftArrow = {234, 261, 125, 145};
inline constexpr ScreenRect kTurnRightArrow = {291, 318, 125, 145};

// One step of the party: codes 3 to 6, CMD_LEVEL_DOWN and CMD_LEVEL_UP. The
// arrow to flash, when there is one.
std::optional<ScreenRect> MoveParty(CommandCode code);
// Routine 12: a quarter turn (1 left, 2 right).
void TurnParty(const RoutineFrame& frame, const EngineEvent& event);
// Up or down the stairs (or a pit); with turn the party then faces the first
// open direction at the arrival.
void TraverseStairway(int32_t up, bool turn);
