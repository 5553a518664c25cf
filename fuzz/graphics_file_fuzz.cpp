// The main graphics file from outside: any bytes must load or end with a
// box, never read or write outside the buffers involved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "display/registration.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"
#include "fuzz_input.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ScratchFolder();
  vyrtest::ResetHeadlessFrame();  // the program's reset: the graphics files' state too
  RegisterDisplaySubsystem();
  fuzzinput::WriteInput(kGraphicsFileName, data, size);
  // One pool for the whole run, set up afresh for each input.
  static std::vector<uint8_t> poolBytes(kPoolBytes);
  SetUpMemoryPool(poolBytes.data(), kPoolBytes, 0);
  if (LoadGraphicsIndex()) {
    const int32_t count = d.graphicsItemCount;
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < std::min(count, 48) && !FatalErrorPending(); ++i) {
      out.assign(GetUnpackedGraphicSize(i) + 1u, 0);
      LoadGraphic(static_cast<uint16_t>(kRawGraphic | i), out.data(), 0, 0, static_cast<int32_t>(out.size()));
      if (!FatalErrorPending()) GetBasicGraphic(static_cast<uint16_t>(i), 0, 0);
      if (!FatalErrorPending()) ReleaseGraphic(static_cast<uint16_t>(i));
    }
    if (count > kTablesItem562) {
      ClearFatalError();
      if (LoadGameTables()) {
        LoadFont();
        LoadObjectNames();
      }
    }
  }
  ClearFatalError();
  ReleaseAllGraphics();
  FreeMemoryPool();
  FreeMemory(d.font);
  d.font = nullptr;
  return 0;
}
