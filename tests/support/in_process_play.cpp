/*
 * Plays a file through RunProgram inside the test and checks how the run ended. PlayInProcess
 * hands the headless backend the arguments and PlaybackNotOver as its test for going on. The
 * game's memory stays for the test to inspect until ReleaseRunMemory, and RecordedEvents cuts a
 * record down to lines that can be compared.
 */
#include "support/in_process_play.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "champions/end_screen.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "dungeon/active_groups.h"
#include "dungeon/game_memory.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/window.h"
#include "game/timer_queue.h"
#include "platform/headless.h"
#include "startup.h"
#include "support/frame_fixture.h"

namespace vyrtest {

namespace {

namespace hl = platform::headless;

// A run that never plays, or never ends, stops all the same.
int32_t eventsLeft = 0;
// Until playback has been seen active the answer is true, so start-up is not taken for the end.
// After that it turns false once playback stops or the end screen awaits the player.
bool PlaybackNotOver() {
  if (--eventsLeft < 0) {
    ADD_FAILURE() << "the play file did not end the run";
    return false;
  }
  bool& seen = hl::Get().playbackSeen;
  if (IsPlaybackActive()) seen = true;
  if (seen && EndScreenAwaitsPlayer()) return false;  // as the program's own headless run
  return !seen || IsPlaybackActive();
}

}  // namespace

void PlayInProcess(const std::string& play, const std::string& directory) {
  hl::Get().arguments = {"PLAY=" + play, "RECORD", "DIRECTORY=" + directory};
  hl::Get().endlessTimers = true;
  hl::Get().keepRunning = PlaybackNotOver;
  // The budget is set anew for each run, since PlaybackNotOver counts it down on every call.
  eventsLeft = 1000000;
  EXPECT_EQ(RunProgram(&hl::GetApi()), 0);
  EXPECT_FALSE(FatalErrorPending());
  // The only box: the playback's end.
  for (const std::string& box : BoxTexts())
    if (box != "End Of PlaybackFile") ADD_FAILURE() << box;
}

void ReleaseRunMemory() {
  FreeGameMemory();
  FreeActiveGroups();
  FreeTimerQueue(&timerQueue);
  ReleaseAllGraphics();
  FreeMemoryPool();
}

// The codes are matched with a space on both sides, so 15555 does not count as 5555.
std::vector<std::string> RecordedEvents(const std::string& text, bool withoutLoadSignatures) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#' && line.find(" 5555 ") == std::string::npos &&
        (!withoutLoadSignatures || line.find(" 6669 ") == std::string::npos))
      out.push_back(line);
  return out;
}

}  // namespace vyrtest
