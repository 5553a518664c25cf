// The headless backend: no window, a virtual clock that the caller advances,
// a script of host events, scripted answers to boxes and dialogs, and a log of
// everything the game showed or played. Tests and batch runs use it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

const Api& GetApi();

struct BoxRecord {
  std::string text;
  std::string caption;
  uint32_t style = 0;
  int answer = 0;
};

struct DialogRecord {
  std::string caption;
  std::string textShown;
  bool editable = false;
  bool accepted = false;
};

struct SoundRecord {
  size_t size = 0;
  bool noStop = false;
  bool accepted = false;
  std::vector<uint8_t> image;
};

struct Frame {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;  // RGB555, width * height
};

struct StatusText {
  int x = 0, y = 0;
  std::string text;
  uint16_t colour = 0;
};

// Everything the backend holds. Reset() puts it back to a fresh start.
struct State {
  uint32_t clock = 0;         // virtual milliseconds
  uint32_t timerStepMs = 50;  // the clock moves this much before each timer event
  std::deque<HostEvent> script;
  std::deque<int> boxAnswers;            // answers to message boxes, in order
  int defaultYesNoAnswer = BOX_ANSWER_NO;
  std::deque<std::pair<bool, std::string>> dialogAnswers;  // (OK?, text)
  std::vector<BoxRecord> boxes;
  std::vector<DialogRecord> dialogs;
  std::vector<std::string> aboutBoxes;
  std::vector<SoundRecord> sounds;
  int soundStops = 0;
  bool soundPlaying = false;
  std::deque<StatusText> statusTexts;  // the last 64
  Frame lastFrame;
  // Whether the run keeps the pictures it is shown (lastFrame); a run that
  // looks at none turns it off, and the painter then converts none.
  bool picturesWanted = true;
  uint64_t framesPresented = 0;
  uint64_t invalidations = 0;
  bool windowOpen = false;
  WindowSpec window;
  std::vector<MenuPopup> menu;
  bool menuHidden = false;
  bool otherInstanceRunning = false;
  bool cursorShown = true;
  bool quitPosted = false;
  int exitCode = 0;
  std::string programDirectory = "./";
  std::vector<std::string> arguments;
  // Called before a message box returns its answer (tests use it to look at
  // the game while the box is up).
  void (*onBox)(const BoxRecord&) = nullptr;
  // Once the script is used up, timer events keep coming while this is set
  // (a run bounded only by the game's own end).
  bool endlessTimers = false;
  // Asked before each event; false ends the run as an empty script does.
  bool (*keepRunning)() = nullptr;
  // A run's own record that a playback has been seen (see keepRunning).
  bool playbackSeen = false;
  // Set, an invalidated window is painted before the next event, as a
  // window's host does; lastFrame then always holds what a window would show.
  bool paintWhenInvalidated = false;
  uint64_t invalidationsPainted = 0;
  // Pictures to write as the run goes (the program's --frame-at): each at
  // the first event once the game time has reached its time.
  struct PictureAt {
    uint32_t gameTime = 0;
    std::string path;
    bool written = false;
  };
  std::vector<PictureAt> picturesAt;
};

State& Get();
void Reset();

// Script helpers.
void QueueEvent(HostEventKind kind, int32_t a = 0, int32_t b = 0);
void QueueTimers(int count);
void AdvanceClock(uint32_t ms);

}  // namespace platform::headless
