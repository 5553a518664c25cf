/*
 * Builds the demo graphics, loads them with the game's own loaders, and then steps the routine
 * stack without a window. Call LoadDemoGraphics before driving routines that draw; DriveRoutines
 * hands over queued events one by one and fills idle turns with blanks.
 */
#include "support/demo_graphics_start.h"

#include <cstdint>
#include <vector>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/ui_message.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"

namespace vyrtest {

std::string LoadDemoGraphics(const TempDir& dir) {
  std::vector<uint8_t> file;
  std::string error;
  if (!builder::BuildDemoGraphicsFile(builder::ContainerOptions(), file, error)) return error;
  dir.Write("graphics.dat", std::string(file.begin(), file.end()));
  InitMemoryPool(0);
  if (!LoadGraphicsIndex()) return "the graphics index does not load";
  if (!LoadGameTables()) return "the game tables do not load";
  return "";
}

void DriveRoutines(int turns, const std::function<void()>& step) {
  EngineEvent e;
  // Events and blanks both count against `turns`, so a routine that never finishes cannot hang a
  // test.
  for (int guard = 0; guard < turns && RoutineStackDepth() > 0 && !FatalErrorPending(); ++guard) {
    if (PopEvent(&e)) {
      if (e.kind == UIM_QUIT) break;
      ResumeRoutine(e);
    } else {
      // The clock moves first, so that the blank already sees the new time.
      Headless().clock += 17;
      EmulateVBL();
    }
    if (step) step();
  }
}

}  // namespace vyrtest
