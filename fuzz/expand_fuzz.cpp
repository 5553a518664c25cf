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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t bytes = ExpandedPictureBytes(data, size);
  if (bytes > 1 << 20) bytes = 1 << 20;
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
