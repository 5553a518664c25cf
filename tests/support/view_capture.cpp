/*
 * Builds a dungeon and the demo graphics, starts them as a new game and turns single views into
 * planar pixels and PNG files. StartDungeon must succeed before Capture, which relies on the
 * loaded levels and graphics. Capture places the party, draws through a presentation hook that
 * copies the viewport, and leaves the copy in pixels, where ColourAt reads it. Failures come back
 * as text, with "" for success.
 */
#include "support/view_capture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/png_writer.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/level_graphics.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/registration.h"
#include "display/view_service.h"
#include "display/viewport.h"
#include "dungeon/active_groups.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/script_data.h"
#include "frame/file_signature.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/settings.h"
#include "game/timer_queue.h"
#include "support/save_fixture.h"

namespace vyrtest {

void ViewCaptureTest::SetUp() {
  FrameTest::SetUp();
  // Taken as an absolute path before TempDir changes the working directory, so the PNGs land
  // outside the temporary directory and outlive it.
  captureDirectory = (std::filesystem::current_path() / "view-captures").string();
  std::filesystem::create_directories(captureDirectory);
  dir_ = std::make_unique<TempDir>();
  ResetExtendedFeatures();
  autoEnlarge = false;
  InstallSaveDoubles();
  RegisterSaveRoutines();
  RegisterDisplaySubsystem();
  FreeTimerQueue(&timerQueue);
  GrowTimerQueue(&timerQueue, 20);
}

void ViewCaptureTest::TearDown() {
  FreeTimerQueue(&timerQueue);
  FreeActiveGroups();
  ClearKeyedRecordStore();
  ReleaseLoadedDungeon();
  FreeDSAGlobalVariables();
  ResetExtendedFeatures();
  ReleaseAllGraphics();
  // The view's buffers and the viewport pointer are reset before the pool is freed.
  viewBuffers = ViewBuffers();
  d.viewportBuffer = nullptr;
  FreeMemoryPool();
  d.reloading = 0;
  dir_.reset();
  FrameTest::TearDown();
}

std::string ViewCaptureTest::StartDungeon(const std::string& source) {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  if (!root) return "VYR_SOURCE_DIR is not set";
  // A leading slash marks an absolute path, used as it stands; "demo.dungeon" becomes
  // data/demo.dungeon below the source root.
  const std::string path = source.starts_with('/') ? source : std::string(root) + "/data/" + source;
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(path.c_str()),
                             const_cast<char*>("dungeon.dat")};
  if (builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()) != 0) return "the dungeon does not build";
  std::vector<uint8_t> graphics;
  std::string error;
  if (!builder::BuildDemoGraphicsFile(builder::ContainerOptions{}, graphics, error)) return error;
  // The graphics file has to be on disk before LoadGraphicsIndex below; TempDir has made this the
  // current directory.
  dir_->Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
  // The game's start: the pool, the graphics file's index and tables, the
  // graphics area; then the dungeon as a new game.
  InitMemoryPool(0);
  if (!LoadGraphicsIndex() || !LoadGameTables()) return "the graphics do not load";
  ReserveGraphicsArea();
  d.leader = -1;
  d.spellCaster = -1;
  d.newGame = 1;
  d.currentLevel = -1;  // as the game record's reset leaves it: no level is current yet
  // Zero counts as failure in the check after the run, so a load routine that sets no result is
  // reported too.
  RoutineResults.shortResult = 0;
  RunRoutine(RID_LoadGame);
  if (RoutineResults.shortResult != 1) return "the dungeon does not load: " + DungeonReadError();
  d.newGame = 0;
  ActivateLevelMonsterGroups();
  // Makes the first Capture prepare the level's graphics even when the party already stands on the
  // requested level.
  d.graphicsReloadPending = 1;
  d.currentFloorSet = d.currentWallSet = -1;
  return FatalErrorPending() ? "a fatal error" : "";
}

std::string ViewCaptureTest::Capture(int level, Square at, int facing, const std::string& pngName) {
  if (level < 0 || level >= LevelCount()) return "level " + std::to_string(level) + " is not in the dungeon";
  // Coordinates start at 0, so on a level 6 wide x may be 0 to 5 and 6 is refused.
  if (at.x < 0 || at.y < 0 || at.x >= LevelWidth(level) || at.y >= LevelHeight(level))
    return "square " + std::to_string(at.x) + "," + std::to_string(at.y) + " is off the map of level " +
           std::to_string(level);
  if (facing < 0 || facing > 3) return "facing " + std::to_string(facing) + " is not a direction";
  // Entering the level as the game does: the party's level, then its graphics.
  const bool entering = d.partyLevel != level || d.graphicsReloadPending;
  // The entering flag has to be worked out before this call; afterwards the party's level would
  // match the requested one and a level change would go unnoticed.
  SetPartyLevel(level);
  d.partyX = at.x;
  d.partyY = at.y;
  d.partyFacing = static_cast<int16_t>(facing);
  if (entering) PrepareLevelGraphics();
  if (FatalErrorPending()) return "a fatal error while the level's graphics were prepared";
  // Static storage lets the lambda reach the vector without capturing anything. The bytes are
  // copied during presentation, so pixels does not depend on the viewport buffer later.
  static std::vector<uint8_t> shown;
  view.PresentViewport = [](int16_t) { shown.assign(d.viewportBuffer, d.viewportBuffer + kViewportBytes); };
  DrawViewport(static_cast<int16_t>(facing), at);
  pixels = shown;
  if (pixels.size() != static_cast<size_t>(kViewportBytes)) return "the view was not presented";
  const std::string png = captureDirectory + "/" + pngName;
  // The planar bytes are written with the first light palette. pixels is already set here, so
  // ColourAt works even if the PNG cannot be written.
  if (!builder::WritePlanarPng(png.c_str(), pixels.data(), kViewportWidth, kViewportHeight, kViewportStride,
                               d.tablesItem562.lightPalettes[0]))
    return "cannot write " + png;
  return "";
}

void ViewCaptureTest::WriteBeside(const std::string& name, const std::vector<uint8_t>& bytes) {
  dir_->Write(name, std::string(bytes.begin(), bytes.end()));
}

int ViewCaptureTest::ColourAt(int x, int y) const {
  // The result is -1 before any capture and for points off the viewport, which no real colour
  // index (0 to 15) can equal.
  if (pixels.empty() || x < 0 || y < 0 || x >= kViewportWidth || y >= kViewportHeight) return -1;
  // Each run of 16 pixels takes 8 bytes: four big-endian words, one per bit plane. For x = 35 the
  // group starts 16 bytes into the row.
  const uint8_t* g = pixels.data() + y * kViewportStride + (x / 16) * 8;
  int colour = 0;
  // The leftmost pixel is the top bit of its word, so x = 35 (3 within its group) is shifted down
  // by 12. Plane p supplies bit p of the colour: set bits in planes 0 and 2 give 1 + 4 = 5.
  for (int p = 0; p < 4; ++p) colour |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
  return colour;
}

}  // namespace vyrtest
