// The picture expander on arbitrary bytes: into a buffer of the picture's
// own size (capped) and into the logical screen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/expand.h"
#include "display/planar.h"
#include "frame/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t bytes = ExpandedPictureBytes(data, size);
  // The largest picture of the game is a screen of 32000 bytes: a buffer of
  // up to twice that covers every real size, and a claim of more is cut there
  // (the expander must then stop at the buffer's end).
  if (bytes > 1 << 16) bytes = 1 << 16;
  std::vector<uint8_t> out(static_cast<size_t>(bytes));
  const int32_t maximum = static_cast<int32_t>(out.size());
  ExpandGraphic(data, size, out.empty() ? nullptr : out.data(), 0, 0, maximum);
  ExpandGraphic(data, size, out.empty() ? nullptr : out.data(), 0, 0, maximum / 3);
  ExpandGraphic(data, size, nullptr, 0, 0, 999999);
  ClearFatalError();
  return 0;
}
