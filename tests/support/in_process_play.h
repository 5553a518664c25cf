// The whole program played in the test's own process: headless, with its
// timers never running out, on the files a test has written to a folder.
// The tests that double a service the program calls, or look at the game's
// state afterwards, run it this way rather than as a child process.
#pragma once

#include <string>
#include <vector>

namespace vyrtest {

// Plays `play` with the files of `directory` (ending in '/') and records it
// (Record000.log, then Record001.log, ...). The run ends when the playback is
// over; a run of a million events that has not ended is a failure. The
// program must end with status 0, no fatal error and no box but the
// playback's end.
void PlayInProcess(const std::string& play, const std::string& directory);

// What a run leaves, which the program gives back only at its exit.
void ReleaseRunMemory();

// The event lines of a record file's text (no '#' lines), without the end
// mark of the playback it was made in and, for a resumed game, without the
// load signature each run writes for the game it resumes itself.
std::vector<std::string> RecordedEvents(const std::string& text, bool withoutLoadSignatures);

}  // namespace vyrtest
