/*
 * Stands in for a real window host entirely in memory: the caller fills one shared State with
 * events, answers and switches, and the game reaches it through the function table that GetApi
 * returns. GetEvent drives a run by handing out the script and moving the clock with its timer
 * events, while the output calls record what they are given. Reset belongs before the setting up,
 * since it discards the whole State; the records stay readable once the run has ended.
 */
#include "platform/headless.h"

#include <cstring>

namespace platform::headless {
namespace {

State state;

// A new window is created first of all, as a real window's creation message
// comes before any other.
bool OpenWindow(const WindowSpec& spec) {
  state.window = spec;
  state.windowOpen = true;
  state.script.push_front({HostEventKind::Create, 0, 0});
  return true;
}

void CloseWindow() { state.windowOpen = false; }

bool GetEvent(HostEvent* out) {
  // A posted quit ends the run even with events still queued. keepRunning is asked before the
  // script is touched, so a refusal loses no event.
  if (state.quitPosted) return false;
  if (state.keepRunning && !state.keepRunning()) return false;
  if (state.paintWhenInvalidated && state.invalidations != state.invalidationsPainted) {
    // Catching the count up at once merges several invalidations into one Paint. Doing it before
    // the event is handled means that an invalidation made during painting brings another Paint.
    state.invalidationsPainted = state.invalidations;
    *out = {HostEventKind::Paint, 0, 0};
    return true;
  }
  // Only one timer is added, and only to an empty script, so events queued meanwhile are not stuck
  // behind a backlog of timers.
  if (state.script.empty() && state.endlessTimers) state.script.push_back({HostEventKind::Timer, 0, 0});
  if (state.script.empty()) return false;
  *out = state.script.front();
  state.script.pop_front();
  // With the default step of 50 ms, 60 timers make 3000 ms; other events take no virtual time.
  if (out->kind == HostEventKind::Timer) state.clock += state.timerStepMs;
  return true;
}

void PostQuit(int exitCode) {
  // The first exit code stands; later calls cannot replace it.
  if (!state.quitPosted) state.exitCode = exitCode;
  state.quitPosted = true;
}

int ExitCode() { return state.exitCode; }

void InvalidateWindow(bool) { ++state.invalidations; }

void ShowCursor(bool shown) { state.cursorShown = shown; }

void SetMenu(const std::vector<MenuPopup>& popups, bool hidden) {
  state.menu = popups;
  state.menuHidden = hidden;
}

bool ClaimSingleInstance(const std::string&) { return !state.otherInstanceRunning; }

uint32_t TickCount() { return state.clock; }

void PresentPicture(const uint16_t* pixels, int width, int height, int stride) {
  Frame& f = state.lastFrame;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // stride counts pixels, not bytes, and may exceed width. The kept copy has no gaps: with width
  // 320 and stride 324, row 2 is read from pixel 648 and stored at 640.
  for (int y = 0; y < height; ++y)
    std::memcpy(&f.pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * stride,
                static_cast<size_t>(width) * sizeof(uint16_t));
  ++state.framesPresented;
}

bool PicturesWanted() { return state.picturesWanted; }

void DrawStatusText(int x, int y, const std::string& text, uint16_t rgb555) {
  if (state.statusTexts.size() >= 64) state.statusTexts.pop_front();
  state.statusTexts.push_back({x, y, text, rgb555});
}

int MessageBox(const std::string& text, const std::string& caption, uint32_t style) {
  BoxRecord r{text, caption, style, BOX_ANSWER_OTHER};
  // A scripted answer is used up by whichever box comes next, whatever its style; the default
  // serves yes/no boxes only.
  if (!state.boxAnswers.empty()) {
    r.answer = state.boxAnswers.front();
    state.boxAnswers.pop_front();
  } else if (style & BOX_YESNO) {
    r.answer = state.defaultYesNoAnswer;
  }
  // The hook runs before the box is logged, so boxes does not yet hold this one.
  if (state.onBox) state.onBox(r);
  state.boxes.push_back(r);
  return r.answer;
}

bool TextDialog(const std::string& caption, std::string& text, bool editable) {
  DialogRecord r{caption, text, editable, false};
  // Without a scripted answer the dialog counts as cancelled and text stays as it was. The record
  // keeps the text from before any replacement.
  if (!state.dialogAnswers.empty()) {
    r.accepted = state.dialogAnswers.front().first;
    if (r.accepted && editable) text = state.dialogAnswers.front().second;
    state.dialogAnswers.pop_front();
  }
  state.dialogs.push_back(r);
  return r.accepted;
}

void AboutBox(const std::string& text) { state.aboutBoxes.push_back(text); }

bool PlayWave(const uint8_t* image, size_t size, bool noStop) {
  SoundRecord r;
  r.size = size;
  r.noStop = noStop;
  // Nothing here notices a sound finishing, so after one accepted sound, noStop requests are
  // refused until StopSound or Reset. A refused sound is still logged, with its size but no image.
  r.accepted = !(noStop && state.soundPlaying);
  if (r.accepted) {
    r.image.assign(image, image + size);
    state.soundPlaying = true;
  }
  state.sounds.push_back(std::move(r));
  return state.sounds.back().accepted;
}

void StopSound() {
  ++state.soundStops;
  state.soundPlaying = false;
}

std::string ProgramDirectory() { return state.programDirectory; }

std::vector<std::string> Arguments() { return state.arguments; }

const Api api = {
    .name = "headless",
    .OpenWindow = OpenWindow,
    .CloseWindow = CloseWindow,
    .GetEvent = GetEvent,
    .PostQuit = PostQuit,
    .ExitCode = ExitCode,
    .InvalidateWindow = InvalidateWindow,
    .ShowCursor = ShowCursor,
    .SetMenu = SetMenu,
    .ClaimSingleInstance = ClaimSingleInstance,
    .TickCount = TickCount,
    .clockStandsStillBetweenEvents = true,
    .PresentPicture = PresentPicture,
    .PicturesWanted = PicturesWanted,
    .DrawStatusText = DrawStatusText,
    .MessageBox = MessageBox,
    .TextDialog = TextDialog,
    .AboutBox = AboutBox,
    .PlayWave = PlayWave,
    .StopSound = StopSound,
    .ProgramDirectory = ProgramDirectory,
    .Arguments = Arguments,
};

}  // namespace

const Api& GetApi() { return api; }

State& Get() { return state; }

// The assignment reuses the same object, so references from Get stay valid, but hooks such as
// keepRunning are cleared too.
void Reset() { state = State(); }

void QueueEvent(HostEventKind kind, int32_t a, int32_t b) { state.script.push_back({kind, a, b}); }

void QueueTimers(int count) {
  for (int i = 0; i < count; ++i) QueueEvent(HostEventKind::Timer);
}

void AdvanceClock(uint32_t ms) { state.clock += ms; }

}  // namespace platform::headless
