// config.txt and command lines from outside: any bytes must end in good or
// bad lines, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/config.h"
#include "support/frame_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vyrtest::ResetHeadlessFrame();
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadConfigText(text.c_str());
  ParseCommandLineText(text.c_str());
  vyrtest::ResetHeadlessFrame();  // the key map freed
  return 0;
}
