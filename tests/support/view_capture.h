// The headless view for tests: the builder's demo graphics and a dungeon
// source started as a new game, the party put on a named level, square and
// facing, the level entered as the game enters it, the view drawn and the
// viewport written as a PNG for a person to look at.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace vyrtest {

class ViewCaptureTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the demo graphics.dat and the dungeon of `source` (a path below
  // the source tree's data/, or an absolute path) into the current
  // directory, then starts it as a new game. "" on success,
  // else what failed.
  std::string StartDungeon(const std::string& source);
  // Draws the view from the square; "" on success, else a clear failure
  // (a level or square off the map). The viewport is then in pixels.
  std::string Capture(int level, Square at, int facing, const std::string& pngName);
  // The colour index of a viewport pixel of the last capture.
  int ColourAt(int x, int y) const;
  // Writes a file beside the graphics and the dungeon.
  void WriteBeside(const std::string& name, const std::vector<uint8_t>& bytes);
  // Where the PNGs go (build/tests/.../view-captures).
  std::string captureDirectory;
  std::vector<uint8_t> pixels;

 private:
  std::unique_ptr<TempDir> dir_;
};

}  // namespace vyrtest
