/*
 * Puts the frame into a known state and sends it single messages on a virtual clock.
 * ResetHeadlessFrame has to run first, since Dispatch and Timer act on the platform, state and
 * routines it sets up.
 */
#include "support/frame_fixture.h"

#include "frame/dispatcher.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "program_state.h"

namespace vyrtest {

void ResetHeadlessFrame() {
  platform::headless::Reset();
  platform::headless::Get().clock = 100000;  // far from 0, like a real tick count
  UsePlatform(&platform::headless::GetApi());
  ResetProgramState();
  SetProgramDirectory(platform::headless::Get().programDirectory.c_str());  // "./", as at start-up
  // Clearing comes before registering, so routines an earlier test put in do not linger beside the
  // frame's own.
  ClearRoutineRegistry();
  RegisterFrameRoutines();
}

int Dispatch(uint32_t kind, uint32_t p1, int32_t p2) {
  UIMessage m;
  m.kind = kind;
  m.p1 = p1;
  m.p2 = p2;
  return DispatchUIMessage(m);
}

int Timer(uint32_t ms) {
  platform::headless::AdvanceClock(ms);
  return Dispatch(UIM_TIMER);
}

platform::headless::State& Headless() { return platform::headless::Get(); }

std::vector<std::string> BoxTexts() {
  std::vector<std::string> out;
  for (const auto& b : Headless().boxes) out.push_back(b.text);
  return out;
}

void FrameTest::TearDown() {
  FreePrintlineList(&printlineList);
}

}  // namespace vyrtest
