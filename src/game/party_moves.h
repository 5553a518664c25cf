// The party's turns, steps and stairs: the movement commands carried out.
#pragma once

#include <cstdint>
#include <optional>

#include "common/geometry.h"
#include "common/rn.h"
#include "dungeon/levels.h"
#include "game/command_queue.h"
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

// The services of other parts of the game that moves use. Start-up fills
// them; each default reports the missing service and does nothing (the
// answers are 0, and no filter cancels).
struct PartyMoveSeams {
  // Runs the party-move filter on the event (words changed in place).
  void (*FilterPartyMove)(int32_t event[kPartyMoveWords]);
  // Moves a thing (RNparty for the party) between squares; fromX = -1
  // enters the map, toX = -1 leaves it. The party is moved with no forced
  // teleporter and no AI state.
  int32_t (*MoveObject)(RN thing, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                        TeleporterRecord* forcedTeleporter, MonsterAIState* ai);
  // The floor sensors of the party's square, for the party leaving or arriving.
  void (*UpdateFloorSensors)(bool arriving);
  void (*TurnPartyTo)(int32_t facing);
  int32_t (*GetMaxLoad)(int32_t champion);
  void (*DecrementStamina)(int32_t champion, int32_t amount);
  int32_t (*FindChampionNearestCell)(int32_t x, int32_t y, int32_t direction);
  // The damage actually taken.
  int32_t (*DamageCharacter)(int32_t champion, int32_t amount, int32_t woundMask, int32_t damageType);
  void (*RequestSound)(int32_t sound, int32_t x, int32_t y, int32_t mode);
  void (*MonsterAI)(int32_t x, int32_t y, int32_t a, int32_t b);
  int32_t (*GetChampionMoveTime)(int32_t champion);
};
extern PartyMoveSeams partyMoveSeams;
void ResetPartyMoveSeams();

// The party, as the mover names it.
constexpr RN RNparty = RNnul;

// The turn arrows flash at fixed rectangles. The steps and the arrows of the
// four moves come from the loaded click-zone tables (d.clickZoneData).
inline constexpr ScreenRect kTurnLeftArrow = {234, 261, 125, 145};
inline constexpr ScreenRect kTurnRightArrow = {291, 318, 125, 145};

// The steps of TurnParty (routine 12).
enum class TurnPartyStep : int16_t { kStart = 0, kFlashingLeft = 2, kFlashingRight = 3 };

// One step of the party: codes 3 to 6, CMD_LEVEL_DOWN and CMD_LEVEL_UP. The
// arrow to flash, when there is one.
std::optional<ScreenRect> MoveParty(CommandCode code);
// Runs the dungeon designer's party-move filter (keyed by KEY_MOVE_FILTER) on
// the event, words changed in place; without a filter the event is unchanged.
void FilterPartyMove(int32_t event[kPartyMoveWords]);
// Routine 12: a quarter turn (1 left, 2 right).
void TurnParty(const RoutineFrame& frame, const EngineEvent& event);
void ResetTurnParty();
// Up or down the stairs (or a pit); with turn the party then faces the first
// open direction at the arrival.
void TraverseStairway(int32_t up, bool turn);
