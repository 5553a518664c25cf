// The game flow: the chain of routines from the start menu to the game loop
// and back. RunMainMenu stands at the bottom of the routine stack, PlayGame
// runs one play-through, StartGame (with InitializeGame and EnterDungeon)
// starts a game. It sits with the saved games since it starts and loads
// games; the game loop and the redraw of the game screen are the game's
// (game/game_loop.h).
#pragma once

#include <cstdint>

#include "frame/routines.h"

enum MainMenuState : int16_t {
  MM_START = 0,
  MM_DIALOG_DRAWN = 1,
  MM_TITLE_DONE = 2,
  MM_CHOSEN = 3,
  MM_QUIT = 4,
  MM_PLAYED = 5,
  MM_PLAYED_QUIT = 6,
  MM_UTILITY = 7,
  MM_UTILITY_QUIT = 8,
  MM_HINT = 9,
  MM_HINT_QUIT = 10,
};

// The choices of the start menu (the dialog's choice minus one).
enum MainMenuChoice : int32_t {
  MENU_QUIT = 0,
  MENU_DUNGEON = 1,
  MENU_UTILITY = 2,
  MENU_HINT = 3,
};

enum PlayGameState : int16_t {
  PG_START = 0,
  PG_STARTED = 1,
  PG_LOOP_RETURNED = 2,
  PG_END_SCREEN = 3,
};

enum StartGameState : int16_t {
  SG_START = 0,
  SG_LOADED = 1,
  SG_ENTERED = 6,
};

enum InitializeGameState : int16_t {
  IG_START = 0,
  IG_ENTRANCE_AGAIN = 1,
  IG_BLANK = 2,
  IG_ENTRANCE = 3,
  IG_LOADED = 4,
};

enum EnterDungeonState : int16_t {
  ED_START = 0,
  ED_CHOSEN = 2,
  ED_RESUMED_BLANK = 4,
  ED_NEW_BLANK = 5,
  ED_DIALOG_DRAWN = 6,
};

extern int16_t mainMenuState;
extern int16_t playGameState;
extern int16_t startGameState;
extern int16_t initializeGameState;
extern int16_t enterDungeonState;

void RunMainMenu(const RoutineFrame& frame, const EngineEvent& event);       // routine 1
void PlayGame(const RoutineFrame& frame, const EngineEvent& event);          // routine 2
void StartGame(const RoutineFrame& frame, const EngineEvent& event);         // routine 77
void InitializeGame(const RoutineFrame& frame, const EngineEvent& event);    // routine 78
void EnterDungeon(const RoutineFrame& frame, const EngineEvent& event);      // routine 56

