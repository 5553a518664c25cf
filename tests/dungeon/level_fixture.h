// A fresh frame and an empty dungeon builder for every test; the dungeon's
// services back at their defaults.
#pragma once

#include <memory>

#include "common/game_record.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace vyrtest {

class LevelTest : public FrameTest {
 protected:
  std::unique_ptr<DungeonBuilder> builder;
  DungeonBuilder& b() { return *builder; }

  void SetUp() override {
    FrameTest::SetUp();
    builder = std::make_unique<DungeonBuilder>();
  }
  void TearDown() override {
    builder.reset();
    FrameTest::TearDown();
  }
  static int HeaderWord(int i) { return LoadWord(d.dungeonHeader + 2 * i); }
};

}  // namespace vyrtest
