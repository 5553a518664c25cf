// config.txt and command lines from outside: any bytes must end in good or
// bad lines, never a crash. Each input starts from the reset the program
// itself starts with, so no table is seen in a state the program never has.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/config.h"
#include "frame/host.h"
#include "frame/screen_areas.h"
#include "platform/headless.h"
#include "program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    UsePlatform(&platform::headless::GetApi());  // boxes go to the headless log
    return true;
  }();
  (void)started;
  platform::headless::Get().boxes.clear();
  ResetProgramState();
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadConfigText(text);
  // Whatever the lines say, every screen area is still in the table.
  for (int id = 0; id <= END; ++id)
    if (ScreenAreaRecord(id) < 0) __builtin_trap();
  ParseCommandLineText(text.c_str());
  return 0;
}
