// The fixture of the tests that play the whole program in their own process
// on the demo graphics, the demo dungeon and, when they give one, a saved
// game the data builder writes from a dungeon source beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace vyrtest {

class InProcessGameTest : public ::testing::Test {
 protected:
  std::string source;  // the source folder (VYR_SOURCE_DIR)
  TempDir dir;         // the run's folder: its data files and records

  void SetUp() override;
  void TearDown() override;

  // Gives back the last run's memory, starts a fresh headless frame with
  // every subsystem registered, and writes the run's files into `dir`:
  // graphics.dat, dungeon.dat, config.txt and, when `savedGameSource` (a path
  // from the source folder) is given, the saved game in the first slot. The
  // test may then put its doubles in and call PlayInProcess.
  void PrepareRun(const std::string& savedGameSource = "");
};

}  // namespace vyrtest
