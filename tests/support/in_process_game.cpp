/*
 * Prepares the folder and program state for a whole-program run. SetUp finds the source folder,
 * from which PrepareRun takes the configuration and any saved game. PrepareRun can be called
 * several times in a test, as it first releases the run before; TearDown releases the last one.
 */
#include "support/in_process_game.h"

#include <cstdlib>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/save_writer.h"
#include "startup.h"
#include "support/frame_fixture.h"
#include "support/in_process_play.h"
#include "support/save_fixture.h"
#include "support/save_test.h"

namespace vyrtest {

void InProcessGameTest::SetUp() {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  // A fatal failure in SetUp keeps the test body from running, and a null pointer never reaches
  // the string.
  ASSERT_NE(root, nullptr);
  source = root;
}

void InProcessGameTest::TearDown() { ReleaseRunMemory(); }

void InProcessGameTest::PrepareRun(const std::string& savedGameSource) {
  ReleaseRunMemory();  // the run before
  ResetHeadlessFrame();
  RegisterSubsystems();
  std::vector<uint8_t> graphics;
  std::string error;
  EXPECT_TRUE(builder::BuildDemoGraphicsFile({}, graphics, error)) << error;
  dir.Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
  WriteDemoDungeon();
  dir.Write("config.txt", ReadWholeFile(source + "/data/config.txt"));
  if (savedGameSource.empty()) return;
  const std::string from = source + "/" + savedGameSource;
  const std::string save = dir.path() + "/VYRGAME.DAT";
  // `args` borrows the characters of `from` and `save`, so both strings must outlive the call.
  std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(from.c_str()),
                             const_cast<char*>(save.c_str())};
  EXPECT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);
}

}  // namespace vyrtest
