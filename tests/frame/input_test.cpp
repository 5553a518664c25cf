/*
 * Drives the key mapping table, the two-slot key queue and the mouse button handler directly. The
 * mouse tests replace simulation.QueueClick, which the handler calls on a press, and then compare
 * the queued clicks with the button state and pointer position kept in d.
 */
#include "frame/input.h"

#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/services.h"
#include "support/frame_fixture.h"
#include "game/simulation_service.h"

namespace {

using vyrtest::FrameTest;

class InputTest : public FrameTest {};

TEST_F(InputTest, TheFirstMappingAddedWinsAndContextsAndModesAreApart) {
  AddKeyMapping(&keyMapTable, 'w', 3, 1, KM_KEY);
  AddKeyMapping(&keyMapTable, 'w', 9, 1, KM_KEY);
  AddKeyMapping(&keyMapTable, 'w', 5, 2, KM_KEY);
  AddKeyMapping(&keyMapTable, 'w', 7, 1, KM_SCAN);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 'w', 1, KM_KEY), 3);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 'w', 2, KM_KEY), 5);  // the name entry's context
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 'w', 1, KM_SCAN), 7);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 'x', 1, KM_KEY), 0);
  KeyMapTable empty;
  EXPECT_EQ(LookupKeyMapping(&empty, 'w', 1, KM_KEY), 0);
}

TEST_F(InputTest, TheKeyQueueHoldsTwoKeys) {
  EXPECT_FALSE(IsKeyAvailable());
  EXPECT_EQ(GetKey(), -1);
  for (int k : {1, 2, 3}) PutKey(k);  // the third is dropped
  EXPECT_EQ(GetKey(), 1);
  // The first GetKey freed a slot, so this key is accepted and comes out after 2, in order of
  // arrival.
  PutKey(4);
  EXPECT_EQ(GetKey(), 2);
  EXPECT_EQ(GetKey(), 4);
  EXPECT_EQ(GetKey(), -1);
}

std::vector<std::string> clicks;

TEST_F(InputTest, APressWhileAButtonIsHeldIsIgnoredAndARightClickUsesThePointer) {
  clicks.clear();
  simulation.QueueClick = [](int32_t x, int32_t y, int32_t b) {
    clicks.push_back(std::to_string(b) + "@" + std::to_string(x) + "," + std::to_string(y));
  };
  OnMouseSwitchAction(2, 100, 50);
  OnMouseSwitchAction(2, 10, 10);  // a second press while held: ignored
  EXPECT_EQ(d.mouseX, 100);
  // The release passes -1, -1 and leaves the stored pointer alone, which is why the right click
  // below lands at 100,50.
  OnMouseSwitchAction(0, -1, -1);
  EXPECT_EQ(d.MouseSwitches, 0);
  OnMouseSwitchAction(1, -1, -1);  // a right click at the pointer, not at a tapped point
  EXPECT_EQ(clicks, (std::vector<std::string>{"2@100,50", "1@100,50"}));
  EXPECT_EQ(d.MouseSwitches, 1);
}

TEST_F(InputTest, ACallFromInsideItselfIsRefused) {
  clicks.clear();
  simulation.QueueClick = [](int32_t x, int32_t y, int32_t b) {
    clicks.push_back(std::to_string(b));
    OnMouseSwitchAction(0, -1, -1);  // re-entry: refused
    (void)x, (void)y;
  };
  OnMouseSwitchAction(2, 5, 5);
  // Had the inner release been accepted, this would be 0. The busy mark must also be back at 0, or
  // later presses would be refused.
  EXPECT_EQ(d.MouseSwitches, 2);
  EXPECT_EQ(d.mouseSwitchBusy, 0);
}

}  // namespace
