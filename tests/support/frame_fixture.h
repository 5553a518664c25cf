// A fresh frame on the headless backend for every test: the frame state, the
// game record and the backend are reset, the frame's routines registered and
// the pacing tables filled.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/host.h"
#include "frame/routines.h"
#include "frame/ui_message.h"
#include "platform/headless.h"

namespace vyrtest {

void ResetHeadlessFrame();

// Dispatches one UI message; returns the dispatcher's result.
int Dispatch(uint32_t kind, uint32_t p1 = 0, int32_t p2 = 0);
// One timer message, with the virtual clock moved by ms before it.
int Timer(uint32_t ms = 50);

platform::headless::State& Headless();
// The texts of every box shown so far.
std::vector<std::string> BoxTexts();

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHeadlessFrame(); }
  void TearDown() override;
};

}  // namespace vyrtest
