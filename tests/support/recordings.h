// Record files as the tests replay them.
#pragma once

#include <sstream>
#include <string>

namespace vyrtest {

// A record file's text without the end marks (5555) of the playback it was
// made in: a game played by hand has none, and a replay of the recording
// must not stop where the playback did.
inline std::string WithoutPlaybackEndMarks(const std::string& recorded) {
  std::string replay;
  std::istringstream in(recorded);
  for (std::string line; std::getline(in, line);)
    if (line.find(" 5555 ") == std::string::npos) replay += line + "\n";
  return replay;
}

}  // namespace vyrtest
