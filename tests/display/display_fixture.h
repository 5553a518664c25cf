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
