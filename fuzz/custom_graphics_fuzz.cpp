// The custom graphics file from outside: every section that its directory
// names, and one it does not, is read or refused with a box.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/custom_graphics.h"
#include "display/registration.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"
#include "fuzz_input.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ScratchFolder();
  vyrtest::ResetHeadlessFrame();  // the program's reset: the custom file's state too
  RegisterDisplaySubsystem();
  fuzzinput::WriteInput(kCustomGraphicsFileName, data, size);
  // The first entries of the directory as the file gives them.
  for (size_t e = 0; e < 6; ++e) {
    const size_t at = 12 + 36 * e;
    int32_t type = static_cast<int32_t>(e), id = 0;
    if (at + 8 <= size) {
      std::memcpy(&type, data + at, 4);
      std::memcpy(&id, data + at + 4, 4);
    }
    customGraphicsReports.errorBoxesAllowed = true;
    int32_t got = 0;
    uint8_t* section = ReadCustomGraphic(type, id, 0, &got, 1);
    FreeMemory(section);
    ClearFatalError();
  }
  CloseCustomGraphicsFile();
  return 0;
}
