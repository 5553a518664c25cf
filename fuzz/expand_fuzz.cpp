// The picture expander on arbitrary bytes: into a buffer of the picture's
// own size (capped), under two limits, beside its first, slow form (the same
// status and bytes, or the run stops), and into the logical screen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/expand.h"
#include "display/planar.h"
#include "display/slow_forms.h"
#include "frame/messages.h"
#include "program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program's own reset, once, as at start-up: no table is used before
  // it is set up. (Each input then sets up only the part it tests.)
  static const bool started = (ResetProgramState(), true);
  (void)started;
  int64_t bytes = ExpandedPictureBytes(data, size);
  // The largest picture of the game is a screen of 32000 bytes: a buffer of
  // up to twice that covers every real size, and a claim of more is cut there
  // (the expander must then stop at the buffer's end).
  if (bytes > 1 << 16) bytes = 1 << 16;
  if (bytes > 0) {
    const int32_t whole = static_cast<int32_t>(bytes);
    for (const int32_t maximum : {whole, whole / 3}) {
      std::vector<uint8_t> out(static_cast<size_t>(bytes), 0xA5), want = out;
      const ExpandStatus a = ExpandGraphic(data, size, out.data(), 0, 0, maximum);
      const ExpandStatus b = slow::ExpandGraphic(data, size, want.data(), 0, 0, maximum);
      if (a != b || out != want) __builtin_trap();
    }
  }
  ExpandGraphic(data, size, nullptr, 0, 0, 999999);
  ClearFatalError();
  return 0;
}
