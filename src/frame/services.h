// Services that the frame calls and that other Parts provide. Each slot is
// filled by an explicit call at start-up by the code that builds the service
// (never by a static initialiser), and tests put doubles in them. Until a
// slot is filled its default stands: the defaults are the behaviour of a game
// without that feature (no key maps, no recording, no tools running), except
// where a missing service would silently change the game: those report a
// diagnostic failure and end the program.
#pragma once

#include <cstdint>

struct FrameServices {
  // Screen, graphics and sound.
  void (*RunVBLTask)();  // default: diagnostic failure (the task was enabled, so it must exist)
  void (*ShowGraphicsDebugMessage)(const char* text, int32_t value);  // default: "Debug Graphics" box
  void (*SetPalette)(const uint16_t* colours);                        // default: nothing

  // Key maps, key queue and stylus input.
  int32_t (*LookupKeyMapping)(int32_t key, int32_t context, int32_t mode);  // default: no mapping (0)
  void (*PutKey)(int32_t code);                                             // default: dropped
  void (*OnMouseSwitchAction)(int32_t buttons, int32_t x, int32_t y);       // default: d.MouseSwitches only

  // Screen areas and painting.
  // Maps a window point to the game screen; false when it hits no area.
  bool (*WindowToGamePoint)(int32_t wx, int32_t wy, int32_t* gx, int32_t* gy);  // default: divide by displaySize
  bool (*IsInPortraitHandStrip)(int32_t gx, int32_t gy);                       // default: false
  bool (*IsOverScrollingText)(int32_t gx, int32_t gy);                         // default: false
  void (*PaintWindow)();                                                       // default: nothing
  void (*ForceFullRepaint)();                                                  // default: nothing
  void (*GetTimeAreaWindowPosition)(int32_t* x, int32_t* y);                   // default: (0, 0)

  // Game simulation.
  void (*QueueMouseButtonUp)();  // default: nothing
  bool (*IsGameFrozen)();        // default: false

  // Companion tools (they ignore clicks while they do not run).
  void (*PostUtilityClick)(int32_t x, int32_t y, int32_t buttons);  // default: nothing
  void (*PostHintClick)(int32_t x, int32_t y, int32_t buttons);     // default: nothing
  void (*ShowItemsRemaining)(int32_t mode);                         // default: "not available" box

  // Recording, playback and the game-information dialog.
  void (*StartStopRecording)(bool start);  // default: nothing (no recording)
  void (*RecordLine)(const char* line);    // default: nothing
  void (*StartStopPlayback)(bool start);   // default: nothing (no playback)
  bool (*IsPlaybackActive)();              // default: false
  void (*EditGameInformation)();           // default: nothing

  // Steps of ResetGameRecord that belong to the graphics, the command queue
  // and the painter.
  uint8_t* (*GetLogicalScreen)();       // default: null (no screen yet)
  void (*SetClickZoneListPointers)();   // default: nothing
  void (*HideMousePointer)(int32_t reason);  // default: nothing
  void (*BuildColourChannelTables)();   // default: nothing
};

extern FrameServices services;

// Every slot back to its default.
void ResetServices();

// The diagnostic failure for a service or routine that this program lacks.
void ReportMissingService(const char* what);
