// Services that the frame calls and that other Parts provide. Each slot is
// filled by an explicit call at start-up by the code that builds the service
// (never by a static initialiser), and tests put doubles in them. Until a
// slot is filled its default stands: the defaults are the behaviour of a game
// without that feature (no key maps, no recording, no tools running), except
// where a missing service would silently change the game: those report a
// diagnostic failure and end the program.
#pragma once

#include <cstdint>
#include <string>

struct FrameServices {
  // Screen, graphics and sound.
  void (*RunVBLTask)();  // default: diagnostic failure (the task was enabled, so it must exist)
  void (*ShowGraphicsDebugMessage)(const char* text, int32_t value);  // default: "Debug Graphics" box
  void (*SetPalette)(const uint16_t* colours);                        // default: nothing

  // Key maps, key queue and stylus input.
  // The defaults of this group and the next are the frame's own; tests put doubles here.
  int32_t (*LookupKeyMapping)(int32_t key, int32_t context, int32_t mode);
  void (*PutKey)(int32_t code);
  void (*OnMouseSwitchAction)(int32_t buttons, int32_t x, int32_t y);       // default: the frame's own

  // Screen areas and painting.
  // Maps a window point to the game screen; false when it hits no area.
  bool (*WindowToGamePoint)(int32_t wx, int32_t wy, int32_t* gx, int32_t* gy);
  bool (*IsInPortraitHandStrip)(int32_t gx, int32_t gy);
  bool (*IsOverScrollingText)(int32_t gx, int32_t gy);
  void (*PaintWindow)();  // the frame's own
  void (*ForceFullRepaint)();
  void (*GetTimeAreaWindowPosition)(int32_t* x, int32_t* y);

  // Game simulation.
  void (*QueueClick)(int32_t x, int32_t y, int32_t buttons);  // default: nothing
  void (*QueueMouseButtonUp)();  // default: nothing
  bool (*IsGameFrozen)();        // default: false

  // Companion tools (they ignore clicks while they do not run).
  void (*PostUtilityClick)(int32_t x, int32_t y, int32_t buttons);  // default: nothing
  void (*PostHintClick)(int32_t x, int32_t y, int32_t buttons);     // default: nothing
  void (*ShowItemsRemaining)(int32_t mode);                         // default: "not available" box

  // Recording, playback and the game-information dialog. The defaults of
  // the recording and playback slots are the frame's own.
  void (*StartStopRecording)(bool start);
  void (*RecordLine)(const char* line);
  void (*StartStopPlayback)(bool start);
  bool (*IsPlaybackActive)();
  void (*EditGameInformation)();           // default: the frame's own
  void (*GameInformationChanged)();        // the text was edited; default: nothing
  bool (*AreItemListsAvailable)();         // a full dungeon is loaded, not enciphered; default: false
  void (*ArmRecordLineQueue)();
  // A play file's discard pass: monster groups deactivated and activated
  // again, one SmartDiscard pass; reset also clears the acting champion.
  void (*PlaybackDiscardPass)(bool reset);  // default: nothing

  // Traces.
  void (*TraceMouseSwitches)(int32_t buttons);  // default: nothing (no trace file)
  void (*SetTraceOption)(int32_t kind, bool on);  // 0 timer, 1 AI, 2 DSA; the frame's own
  bool (*IsTimerTraceOn)();                       // the frame's own
  void (*WriteTrace)(const char* text);           // into the trace file; the frame's own
  void (*StopDSATrace)();                         // the scripts' trace; default: nothing
  void (*SetSmartDiscardTrace)(bool on);          // default: nothing

  // The mouse pointer (screen, graphics and sound).
  void (*HideMousePointer)(int32_t reason);  // default: nothing
  void (*ShowMousePointer)();                // default: nothing

  // Files and the discard parameters.
  bool (*ReadTextFile)(const char* name, std::string* text);  // the frame's own (the search directories)
  int32_t (*AddDiscardParameters)(const char* name, int32_t count, double a, double b,
                                  double c);  // default: accepted (0)

  // Steps of ResetGameRecord that belong to the graphics, the command queue
  // and the painter.
  uint8_t* (*GetLogicalScreen)();       // default: null (no screen yet)
  void (*SetClickZoneListPointers)();   // default: nothing
  void (*BuildColourChannelTables)();   // the frame's own

  // The painter's palettes and the viewport overlay.
  const uint16_t* (*StandardPalette)();  // default: the frame's own black-to-white palette
  // When an overlay is active: its 224 by 136 map, its table of 256 palettes
  // of 16 RGB555 colours built from the palette, and whether it changed.
  bool (*GetViewportOverlay)(const uint16_t* palette, const uint8_t** map, const uint16_t** table,
                             bool* changed);  // default: none (false)
};

extern FrameServices services;

// Every slot back to its default.
void ResetServices();

// The diagnostic failure for a service or routine that this program lacks.
void ReportMissingService(const char* what);
