// Custom display program sets from the second graphics file: arbitrary words
// run for every view cell, with the view's buffers in place. Nothing may
// read or write outside them, and every run ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/view_service.h"
#include "display/viewport.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vyrtest::ResetHeadlessFrame();
  static std::vector<uint8_t> buffers[13], floor(kFloorBytes), ceiling(kCeilingBytes), viewport(kViewportBytes);
  for (int k = 0; k < 13; ++k) {
    buffers[k].assign(static_cast<size_t>(kWallElementBytes[k]), 0);
    viewBuffers.wallSetBitmaps[k] = buffers[k].data();
  }
  viewBuffers.floorBuffer = floor.data();
  viewBuffers.ceilingBuffer = ceiling.data();
  d.viewportBuffer = viewport.data();
  // Rectangles from the input's first bytes, so that blits happen.
  std::memset(ImageBytes(d.tablesItem558), 0, sizeof d.tablesItem558);
  const size_t head = size < 512 ? size : 512;
  for (size_t i = 0; i < head; ++i) ImageBytes(d.tablesItem558)[4052 + i % 660] = data[i];
  view.PresentViewport = [](int16_t) {};
  std::vector<uint16_t> words(size / 2);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
  ViewCell cells[kViewCellCount];
  for (int i = 0; i < kViewCellCount; ++i) {
    cells[i].kind = (i + static_cast<int>(size)) % kViewCellKinds;
    cells[i].info1 = i & 5;
    cells[i].info2 = i;
    cells[i].info3 = i * 3;
  }
  for (int i = 0; i < kViewCellCount; ++i)
    RunCustomProgram(words.data(), static_cast<int32_t>(words.size()), cells, i, i & 3);
  viewBuffers = ViewBuffers();
  d.viewportBuffer = nullptr;
  ClearFatalError();
  return 0;
}
