// The whole program in this process, registered as at start-up, playing
// tests/game/replay/inventory.play headless on the saved game the data
// builder writes from tests/game/replay/inventory.dungeon: the dagger held
// at the save is on the pointer again; the leader's inventory opens on the
// chest in her action hand; the dagger goes into the chest for the bread,
// which she eats; she takes the strength potion out and drinks it, and puts
// the flask back; the panel closes and the chest is packed in slot order.
// The recording of that game is played back by a second run, which must end
// in the same state with the same record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/save_writer.h"
#include "common/champion_fields.h"
#include "common/game_record.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/game_memory.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/routines.h"
#include "frame/window.h"
#include "game/timer_queue.h"
#include "platform/headless.h"
#include "startup.h"
#include "support/frame_fixture.h"
#include "support/in_process_game.h"
#include "support/in_process_play.h"
#include "support/save_fixture.h"
#include "support/save_test.h"
#include "support/temp_dir.h"
#include "support/recordings.h"

namespace {

namespace hl = platform::headless;

const std::string startFolder = std::filesystem::current_path().string();


std::vector<std::string> Events(const std::string& text) { return vyrtest::RecordedEvents(text, false); }

// The leader, the hand and the chest at the end.
std::string EndState() {
  std::ostringstream s;
  const Character& ch = d.characters[0];
  s << "time " << d.gameTime << " random " << std::hex << d.RandomNumber << std::dec << "\n";
  s << "hand " << d.objectInHand << " panel " << d.inventoryChampion << " eye " << d.PressingEye << "\n";
  s << "food " << ch.food << " water " << ch.water << " load " << ch.load << "\n";
  s << "strength " << GetAttributeCurrent(ch, ATTR_STRENGTH) << "/" << GetAttributeMaximum(ch, ATTR_STRENGTH) << "\n";
  const RN chest = GetPossession(ch, SLOT_ACTION_HAND);
  s << "chest " << chest << ":";
  if (GetDBNumber(chest) == DB_CHEST) {
    RN r = GetChestRecord(chest)->Contents();
    for (int steps = 0; r != RNeof && r != RNnul && steps < 20; ++steps) {
      s << " " << GetDBNumber(r) << "/" << r;
      if (GetDBNumber(r) == DB_POTION) s << " type " << GetPotionRecord(r)->Type();
      r = LoadWord(GetRecordAddress(r));
    }
  }
  s << "\n";
  return s.str();
}

class InventoryGameTest : public vyrtest::InProcessGameTest {
 protected:
  std::string Play(const std::string& play) {
    PrepareRun("tests/game/replay/inventory.dungeon");
    vyrtest::PlayInProcess(play, dir.path() + "/");
    return EndState();
  }
};

TEST_F(InventoryGameTest, TheInventoryIsOpenedEatenFromAndRepackedAndReplayed) {
  const std::string first = Play(source + "/tests/game/replay/inventory.play");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  const std::string recorded = dir.Read("Record000.log");
  std::ofstream(startFolder + "/inventory_record.log", std::ios::binary) << recorded;
  // Bread (the demo's food value 400) and the strength potion (70: +7)
  // taken; the eye let go, the hand empty and the panel closed; the chest packed in slot
  // order: the dagger, the flask the potion left, the arrow.
  EXPECT_NE(first.find("hand 65535 panel 0 eye 0\n"), std::string::npos) << first;
  EXPECT_NE(first.find("food 1898 water 1499"), std::string::npos) << first;  // 400 eaten, upkeep since
  EXPECT_NE(first.find("strength 7/"), std::string::npos) << first;
  EXPECT_NE(first.find("chest 2: 5/6 8/4 type 20 5/5\n"), std::string::npos) << first;

  const std::string replay = vyrtest::WithoutPlaybackEndMarks(recorded);
  dir.Write("replay.log", replay);
  const std::string second = Play(dir.path() + "/replay.log");
  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  EXPECT_EQ(Events(dir.Read("Record001.log")), Events(recorded));
}

}  // namespace
