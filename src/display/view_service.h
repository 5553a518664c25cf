// The view: what the screen, graphics and sound subsystem draws for the
// layers below it (the frame's painter and blank task, the dungeon's
// extended features) and what it has not built yet for the layers above.
// Each slot names its default: silence only where a game without it plays
// the same, the missing-service failure otherwise.
#pragma once

#include <cstdint>

#include "common/geometry.h"

struct ViewService {
  // The blank task: one step of the screen work each blank. Default: the
  // missing-service failure (the task was switched on, so it must exist).
  void (*RunVBLTask)();
  // A graphics debug message with a value. Default: a "Debug Graphics" box.
  void (*ShowGraphicsDebugMessage)(const char* text, int32_t value);
  // The 16 colours shown from now on. Default: nothing.
  void (*SetPalette)(const uint16_t* colours);
  // The logical screen the painter shows (null before there is one).
  // Default: null.
  uint8_t* (*GetLogicalScreen)();
  // The standard palette of the graphics. Default: grey levels.
  const uint16_t* (*StandardPalette)();
  // The mouse pointer hidden for a reason, and shown again. Default: nothing.
  void (*HideMousePointer)(int32_t reason);
  void (*ShowMousePointer)();
  // When a viewport overlay is shown: its 224 by 136 map, its table of 256
  // palettes of 16 RGB555 colours built from `palette`, and whether it
  // changed. Default: none (false).
  bool (*GetViewportOverlay)(const uint16_t* palette, const uint8_t** map, const uint16_t** table,
                             bool* changed);
  // Loads overlay `id` (0 up) of the custom graphics file with its four
  // drawing parameters and sets fileSettings.overlayActive when it was loaded. Default: no
  // overlays (fileSettings.overlayActive cleared).
  void (*SelectViewportOverlay)(int32_t id, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
  // The overlay in use and its parameters; false when none. Default: none.
  bool (*GetViewportOverlayParameters)(int32_t* id, int32_t parameters[4]);
  // Stops showing the overlay; frees its buffers before a load. Default: nothing.
  void (*HideViewportOverlay)();
  void (*FreeViewportOverlay)();
  // Opens and closes the main graphics file once, so that it is compared
  // with the signatures a loaded game names. Default: nothing.
  void (*CheckGraphicsFile)();
  // Puts the side panels to rest (before resting, freezing or a save): an
  // open chest repacked, the movement, action and spell areas shaded.
  // Default: nothing while the party has no champions (no chest can be
  // open), else the missing-service failure.
  void (*TAG02076e)();
  // The rest only draws, so the defaults do nothing: a game without them
  // plays the same. The whole game screen drawn again; the resting screen's
  // "WAKE UP"; the viewport shown. (The redraw is the game's own; its
  // registration fills the slot for the saves.)
  void (*RedrawGameScreen)();
  void (*DrawWakeUp)();
  void (*PresentViewport)(int16_t mode);
  // The message area's expiry times: rescaled from one tick rate to another;
  // moved with a jump of the game time.
  void (*ScaleMessageTimes)(int32_t fromVblsPerTick, int32_t toVblsPerTick);
  void (*RebaseMessageTimes)(uint32_t time);

  // What a game's start and the game loop ask of the screen. From now on
  // every blank runs the blank task; default: vblTaskEnabled set.
  void (*EnableVBLTask)();
  // The rest only draws (defaults: nothing): the floor and wall graphics of
  // a set, the message area made ready (its font included), the pointer's
  // buffers, the graphics of the party's level, the view of the party's
  // square (facing, square), floor and ceiling for the next view, the
  // message area's step of a tick and a text written into it, the object in
  // hand (its 16 by 16 icon) on the pointer, the pointer's shape, the end of
  // a button flash, the sound of the tick.
  void (*LoadFloorSet)(int16_t set);
  void (*LoadWallSet)(int16_t set);
  void (*InitMessageArea)();
  void (*AllocatePointerBuffers)();
  void (*PrepareLevelGraphics)();
  void (*DrawViewport)(int16_t facing, Square at);
  void (*DrawFloorAndCeiling)();
  void (*UpdateMessageArea)();
  void (*PrintMessage)(int16_t colour, const char* text);
  void (*ShowObjectPointer)(const Bitmap& icon);
  void (*RefreshPointerShape)();
  void (*UnflashButton)();
  void (*PlayPendingSound)();
};

extern const ViewService kViewDefaults;
extern ViewService view;  // the display's registration fills what it builds
