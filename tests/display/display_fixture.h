// A fresh headless frame with the display subsystem registered; the pool,
// the cache and the owned screens are given back after each test.
#pragma once

#include <string>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/registration.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"

namespace vyrtest {

// The straddling-cell masks a graphics file gives: for a cell from pixel
// 12 + j the second group keeps all but its first j + 1 pixels, the first
// group the pixels left of the cell.
inline void LoadStandardTextMasks() {
  static const uint16_t kSecond[4] = {0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF};
  static const uint16_t kFirst[4] = {0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE};
  for (int j = 0; j < 4; ++j)
    for (int plane = 0; plane < 2; ++plane) {
      StorePlane(d.tablesItem562.textMasks + 4 * j + 2 * plane, kSecond[j]);
      StorePlane(d.tablesItem562.textMasks + 16 + 4 * j + 2 * plane, kFirst[j]);
    }
}

class DisplayTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    RegisterDisplaySubsystem();
  }
  void TearDown() override {
    ReleaseAllGraphics();
    ResetDisplayState();  // the custom graphics file closed, the graphics file forgotten
    FreeMemoryPool();
    DestroyScreenBuffers();
    FreeMemory(d.font);
    d.font = nullptr;
    FrameTest::TearDown();
  }
  // The text of the last box, "" when none was shown.
  std::string LastBox() const {
    const auto& boxes = Headless().boxes;
    return boxes.empty() ? std::string() : boxes.back().text;
  }
};

}  // namespace vyrtest
