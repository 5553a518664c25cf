// The services that the game flow and the game loop use from parts of the
// program that are built later, one table for each provider: the champions,
// the screen with its sounds, the companion tools and the discarding of old
// objects. Each provider's registration fills its table at start-up; tests
// put doubles in them.
//
// Defaults: drawing and sound do nothing; the champions' services do nothing
// while the party has no champions, and otherwise report the missing
// service (a game with champions would silently lose their upkeep); the tools
// say that they are not built.
#pragma once

#include <cstdint>

#include "common/game_codes.h"
#include "common/geometry.h"

struct ChampionServices {
  void (*UpdateCharacters)();
  void (*ApplyPendingDamage)();
  void (*BurnTorches)();
  void (*ReleaseEye)();
  void (*ReleaseMouth)();
  void (*UpdateLightLevel)();
  void (*LoadSpellAreaGraphic)();
  void (*SelectSpellCaster)(int16_t champion);
  void (*DrawActionArea)();
  void (*DrawMovementArrows)();
  // The object in hand drawn on the pointer at a game's start.
  void (*TAG0138ec)();
  void (*DrawChampionState)(int16_t champion);
  void (*RedrawAllChampions)();
  // Timer handlers of the champions.
  void (*EndChampionAction)(int16_t champion);
  void (*RefillHandFromQuiver)(int16_t champion, int16_t slot);
  void (*HideDamageNumber)(int16_t champion);
  void (*PoisonCharacter)(int16_t champion, int16_t amount);
};
extern ChampionServices championServices;

struct ScreenServices {
  void (*EnableVBLTask)();  // default: sets vblTaskEnabled
  void (*LoadFloorSet)(int16_t set);
  void (*LoadWallSet)(int16_t set);
  void (*InitMessageArea)();
  void (*AllocatePointerBuffers)();
  void (*PrepareLevelGraphics)();
  // The view of the party's square. The default writes the party's level,
  // square, facing and the game time into the viewport, so that a game can
  // be watched before the view is built.
  void (*DrawViewport)(int16_t facing, Square at);
  void (*DrawFloorAndCeiling)();
  void (*UpdateMessageArea)();
  void (*PrintMessage)(int16_t colour, const char* text);
  void (*ShowObjectPointer)(const Bitmap& icon);  // the 16 by 16 icon of the object in hand
  void (*RefreshPointerShape)();
  void (*UnflashButton)();
  void (*PlayPendingSound)();
  // Mode 0 plays whatever the level, 1 only on the party's level, n > 1 on
  // the party's level n - 1 ticks later.
  void (*RequestSound)(SoundId sound, Square at, int16_t mode);
};
extern ScreenServices screenServices;

struct ToolServices {
  void (*WriteAsciiDump)();  // default: a "not built" box
};
extern ToolServices toolServices;

struct DiscardServices {
  void (*SmartDiscard)(int32_t mode);  // default: nothing (no discarding)
};
extern DiscardServices discardServices;

// Every slot of the four tables back to its default.
void ResetFlowServices();

// The default DrawViewport: the party's place and the time as text.
void DrawViewportStandIn(int16_t facing, Square at);
