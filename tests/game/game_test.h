// The common ground of the game-logic tests: the game subsystem registered
// over a fresh headless frame, and an empty dungeon builder to lay levels in.
#pragma once

#include <memory>
#include <string>

#include "common/game_codes.h"
#include "common/geometry.h"
#include "game/registration.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace vyrtest {

class GameTest : public FrameTest {
 protected:
  std::unique_ptr<DungeonBuilder> builder;
  DungeonBuilder& b() { return *builder; }

  void SetUp() override {
    FrameTest::SetUp();
    RegisterGameSubsystem();
    builder = std::make_unique<DungeonBuilder>();
  }
  void TearDown() override {
    builder.reset();
    FrameTest::TearDown();
  }
};

// A sound request as the tests note it: "sound id x,y mode".
inline std::string SoundLine(SoundId id, Square at, SoundMode mode) {
  return "sound " + std::to_string(static_cast<int>(id)) + " " + std::to_string(at.x) + "," +
         std::to_string(at.y) + " " + std::to_string(static_cast<int>(mode));
}

}  // namespace vyrtest
