// vyr: the game.
//
// The window of the SDL2 backend is not built yet: the game starts on the
// headless backend, runs its message loop on a virtual clock for a few
// seconds of game time, and says what it did.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/game_record.h"
#include "frame/host.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/vbl.h"
#include "frame/window.h"
#include "platform/headless.h"
#include "startup.h"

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
      "usage: vyr [--headless] [--seconds N] [KEY=value ...]\n"
      "  --headless   run without a window on a virtual clock (the only mode so far)\n"
      "  --seconds N  how many seconds of virtual time the headless run lasts (default 5)");
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultGuard();
  int seconds = 5;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--headless")) continue;
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
      if (seconds < 0) seconds = 0;
      if (seconds > 3600) seconds = 3600;
      continue;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage();
      return 0;
    }
    rest.push_back(argv[i]);
  }

  namespace hl = platform::headless;
  hl::Reset();
  hl::Get().arguments = rest;
  ConstructGameRecord();
  RegisterSubsystems();
  hl::QueueTimers(seconds * 20);
  int code = RunProgram(&hl::GetApi());
  if (FatalErrorPending() && code == 0) code = 1;  // a fatal error is a failed run

  std::printf("vyr: no window yet, so the game ran headless on a virtual clock.\n");
  std::printf("vyr: %u ms of virtual time, %u emulated vertical blanks, %zu message box(es).\n",
              static_cast<unsigned>(hl::Get().clock), static_cast<unsigned>(vblCount),
              hl::Get().boxes.size());
  for (const auto& box : hl::Get().boxes)
    std::printf("vyr: box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
  std::printf("vyr: ended with exit code %d.\n", code);
  return code;
}
