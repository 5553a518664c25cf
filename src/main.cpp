// vyr: the game.
//
// With a display (and the SDL2 backend built) the game opens its window;
// otherwise, or with --headless, it runs on the headless backend on a virtual
// clock for a few seconds of game time and says what it did.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/game_record.h"
#include "frame/messages.h"
#include "game/timer_queue.h"
#include "frame/vbl.h"
#include "frame/window.h"
#include "platform/headless.h"
#include "program_state.h"
#include "startup.h"
#ifdef VYR_HAVE_SDL
#include "platform/sdl.h"
#endif

namespace {

// A fault inside the game cannot be survived on this host: say so with
// async-signal-safe calls and end.
extern "C" void OnFault(int sig) {
  static const char text[] = "vyr: fatal fault inside the game; the program ends.\n";
  (void)!write(2, text, sizeof text - 1);
  _exit(128 + sig);
}

#if defined(__SANITIZE_ADDRESS__)
#define VYR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYR_SANITIZED 1
#endif
#endif

// Sanitizer builds keep their own reports.
void InstallFaultGuard() {
#ifndef VYR_SANITIZED
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFault);
#endif
}

void Usage() {
  std::puts(
      "usage: vyr [--headless] [--seconds N] [--state FILE] [KEY=value ...]\n"
      "  --headless   run without a window on a virtual clock\n"
      "  --seconds N  how many seconds of virtual time the headless run lasts (default 5,\n"
      "               120 with a play file)\n"
      "  --state FILE write the state the headless run ends in (party, time, generator,\n"
      "               timers, boxes) to FILE\n"
      "  KEY=value    DIRECTORY, DUNGEON, PLAY, RECORD, NORECORD, QUICK, VBLMULTIPLIER,\n"
      "               SIZE (FULL, EXTRALARGE, VERYLARGE, LARGE, SMALL), REPEAT, DIRECTX");
}

// The state a headless run ends in, as text: the party, game time, the
// generator, every queued timer and every box shown. Two runs of one game
// give the same text.
void WriteEndState(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::printf("vyr: cannot write %s\n", path.c_str());
    return;
  }
  std::fprintf(f, "party level %d x %d y %d facing %d\n", d.partyLevel, d.partyX, d.partyY, d.partyFacing);
  std::fprintf(f, "game time %u\nrandom %08x\n", static_cast<unsigned>(d.gameTime),
               static_cast<unsigned>(d.RandomNumber));
  std::fprintf(f, "game won %d\n", d.gameWon);
  std::fprintf(f, "timers %d\n", timerQueue.count);
  for (int i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& r = timerQueue.timers[timerQueue.timerIndex[i]];
    std::fprintf(f, "timer %u type %d time %u level %d x %d y %d\n", timerQueue.timerIndex[i], r.type,
                 static_cast<unsigned>(TimerTime(r)), TimerLevel(r), r.x, r.y);
  }
  for (const auto& box : platform::headless::Get().boxes)
    std::fprintf(f, "box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
  std::fclose(f);
}

int RunHeadless(const std::vector<std::string>& arguments, int seconds, bool asked, const std::string& statePath) {
  namespace hl = platform::headless;
  hl::Reset();
  hl::Get().arguments = arguments;
  hl::QueueTimers(seconds * 20);
  int code = RunProgram(&hl::GetApi());
  if (FatalErrorPending() && code == 0) code = 1;  // a fatal error is a failed run
  std::printf("vyr: %s, so the game ran headless on a virtual clock.\n",
              asked ? "--headless was given" : "no window could be opened");
  std::printf("vyr: %u ms of virtual time, %u emulated vertical blanks, %zu message box(es).\n",
              static_cast<unsigned>(hl::Get().clock), static_cast<unsigned>(vblCount),
              hl::Get().boxes.size());
  for (const auto& box : hl::Get().boxes)
    std::printf("vyr: box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
  if (d.gameTime != 0 || d.gameRunning != 0)
    std::printf("vyr: the party's last square: level %d, x %d, y %d, facing %d; game time %u.\n", d.partyLevel,
                d.partyX, d.partyY, d.partyFacing, static_cast<unsigned>(d.gameTime));
  if (!statePath.empty()) WriteEndState(statePath);
  std::printf("vyr: ended with exit code %d.\n", code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultGuard();
  // A write past a file-size limit fails and is reported like any failed
  // write (a save keeps its old file) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  int seconds = -1;
  bool headless = false;
  std::string statePath;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--headless")) {
      headless = true;
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
      if (seconds < 0) seconds = 0;
      if (seconds > 3600) seconds = 3600;
    } else if (!std::strcmp(argv[i], "--state") && i + 1 < argc) {
      statePath = argv[++i];
      headless = true;
    } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage();
      return 0;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (seconds < 0) {
    // A play file gets time enough to be played to its end.
    bool play = false;
    for (const std::string& a : rest) play = play || a.rfind("PLAY=", 0) == 0;
    seconds = play ? 120 : 5;
  }
  // The same reset every test fixture and fuzz target runs: no table is used
  // before it is set up.
  ResetProgramState();
  RegisterSubsystems();
#ifdef VYR_HAVE_SDL
  if (!headless && platform::sdl::DisplayAvailable()) {
    platform::sdl::SetArguments(rest);
    int code = RunProgram(&platform::sdl::GetApi());
    if (FatalErrorPending() && code == 0) code = 1;
    return code;
  }
#endif
  return RunHeadless(rest, seconds, headless, statePath);
}
