// The whole program in this process, registered as at start-up, playing
// the party's actions headless. tests/game/replay/party_actions.play runs on
// the demo dungeon: the leader picks up the flask in the hall's north
// corridor, throws it at the door, presses the door's button, takes the
// flask up again and puts it into the alcove of the hall's south-east wall,
// whose sensor opens the false wall beside it.
// tests/game/replay/party_actions_saved.play resumes a saved game that the
// data builder writes from tests/game/replay/party_actions.dungeon, with two
// champions in its champion block, the second dead: the same pick-up, throw
// and button, a refill at a fountain, a drop into an alcove, the dead
// champion's bones laid on a rebirth altar and a chest taken up. The
// recording of each game is played back by a second run, which must end in
// the same state with the same record.
//
// In a new game the champions are not part of this program yet: two are
// seated when its first view is drawn. The champions' services the actions
// call that are not built are doubles (the launch of a missile lays the
// thrown object at the party's feet), and so is the action area. The view's
// facts about objects and decorations are a double too, drawn from the
// dungeon the way the view will draw them.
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
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "display/view_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/game_memory.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/routines.h"
#include "frame/window.h"
#include "game/moving_things.h"
#include "game/objects_in_hand.h"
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

// The folder the test program started in (the fixture's temporary folder
// becomes the current one).
const std::string startFolder = std::filesystem::current_path().string();

struct Launch {
  uint32_t time;
  RN thing;
  int32_t position, direction;
};
std::vector<Launch> launches;
std::vector<std::pair<uint32_t, int>> revivals;  // when, whom
std::vector<std::string> doorStates;  // the door of level 0 the game watches, at every change
void (*drawViewport)(int16_t facing, Square at) = nullptr;

int kDoorX = 7, kDoorY = 2;

void SeatTwoChampions() {
  d.characterCount = 2;
  for (int c = 0; c < 2; ++c) {
    Character& ch = d.characters[c];
    ch = Character{};
    std::snprintf(ch.name, sizeof ch.name, "%s", c == 0 ? "ARAN" : "BETH");
    ch.position = static_cast<uint8_t>((d.partyFacing + c) & 3);
    ch.facing = static_cast<uint8_t>(d.partyFacing);
    ch.health = ch.maxHealth = 100;
    ch.stamina = ch.maxStamina = 1000;
    ch.food = ch.water = 1500;
    for (int s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);
  }
  d.leader = 0;
}

RN FirstItemAt(int32_t x, int32_t y, int32_t position) {
  if (x < 0 || y < 0 || x >= d.levelWidth || y >= d.levelHeight) return RNnul;
  int32_t steps = 0;
  for (RN r = GetFirstObject(x, y); r != RNeof && r != RNnul && steps < 1000; r = NextObject(r), ++steps) {
    const DatabaseNumber db = GetDBNumber(r);
    if (db >= DB_WEAPON && db <= DB_MISC && GetObjectPosition(r) == position) return r;
  }
  return RNnul;
}

// The decoration on the side of the wall ahead that faces the party: the
// demo's list 1 has the alcove first and the fountain second.
int32_t DecorationAhead(int32_t x, int32_t y) {
  const int32_t side = (d.partyFacing + 2) & 3;
  int32_t steps = 0;
  for (RN r = GetFirstObject(x, y); r != RNeof && r != RNnul && steps < 1000; r = NextObject(r), ++steps)
    if (GetDBNumber(r) == DB_ACTUATOR && GetObjectPosition(r) == side)
      if (const int32_t decoration = GetActuatorRecord(r)->WallDecoration(); decoration != 0) return decoration;
  return 0;
}

ByteRect InViewport(ByteRect screen) {
  return {screen.x1, screen.x2, static_cast<uint8_t>(screen.y1 - 33), static_cast<uint8_t>(screen.y2 - 33)};
}

// The view facts the drawing of objects and decorations leaves.
void DrawViewportWithFacts(int16_t facing, Square at) {
  if (d.characterCount == 0 && d.gameRunning != 0) SeatTwoChampions();
  drawViewport(facing, at);
  const ByteRect none{255, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    d.viewObjectRNs[i] = RNnul;
    d.viewObjectRects[i] = none;
  }
  d.frontDecorationRect = none;
  d.facingAlcove = d.facingFountain = d.facingRebirthAltar = 0;
  int32_t fx = d.partyX, fy = d.partyY;
  StepPosition(d.partyFacing, 1, 0, &fx, &fy);
  const int32_t room = RoomTypeOf(GetCellFlags(fx, fy));
  // A door ahead keeps the kind the view found: face-on (17), or seen from
  // its side (16), where no button can be reached.
  if (room != 4) d.frontCellKind = static_cast<int16_t>(room == 0 ? 0 : 1);
  for (int c = 0; c < 4; ++c) {
    if (c >= 2 && room == 0) break;
    const RN r = c < 2 ? FirstItemAt(d.partyX, d.partyY, (d.partyFacing + c) & 3)
                       : FirstItemAt(fx, fy, (d.partyFacing + c) & 3);
    if (r == RNnul) continue;
    d.viewObjectRNs[c] = r;
    d.viewObjectRects[c] = InViewport(d.clickZoneData.dropZones[c]);
  }
  if (room == 0) {
    const int32_t decoration = DecorationAhead(fx, fy);
    if (decoration != 0) d.frontDecorationRect = ByteRect{80, 143, 30, 80};
    d.facingAlcove = decoration == 1 || decoration == 3;  // an altar takes objects as an alcove does
    d.facingFountain = decoration == 2;
    d.facingRebirthAltar = decoration == 3;
    if (d.facingAlcove != 0) {
      const RN r = FirstItemAt(fx, fy, (d.partyFacing + 2) & 3);
      if (r != RNnul) {
        d.viewObjectRNs[4] = r;
        d.viewObjectRects[4] = ByteRect{88, 135, 50, 75};
      }
    }
  } else if (room == 4 && d.frontCellKind == 17) {
    const DoorRecord* door = GetDoorRecordAtCell(fx, fy);
    if (door != nullptr && door->HasButton()) d.frontDecorationRect = ByteRect{150, 160, 50, 60};
  }
  if (d.partyLevel == 0 && d.currentLevel == 0) {
    const std::string state = std::to_string(d.gameTime) + ":" + std::to_string(GetCellFlags(kDoorX, kDoorY) & 7);
    if (doorStates.empty() || doorStates.back().substr(doorStates.back().find(':')) != state.substr(state.find(':')))
      doorStates.push_back(state);
  }
}

int32_t (*gameTypeOf)(RN) = nullptr;
constexpr int32_t kEmptyFlaskInfo = 20;  // "EMPTY FLASK", potion type 18

// The champions' services this game asks for that are not built yet, as
// doubles.
void InstallChampionDoubles() {
  champions.ObjectToCursor = [](RN r, bool) {
    d.objectInHand = r;
    d.objectInHandIcon = 0;
    d.EmptyHanded = 0;
    if (d.leader >= 0) d.characters[d.leader].load = static_cast<uint16_t>(d.characters[d.leader].load + GetObjectWeight(r));
  };
  champions.DisableChampionAction = [](int32_t, int32_t) { return 0; };
  champions.LaunchProjectile = [](RN thing, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t,
                                  int32_t, int32_t, int32_t) {
    launches.push_back({d.gameTime, thing, position, direction});
    SetObjectPosition(thing, position);
    MoveObject(thing, -1, 0, x, y, nullptr, nullptr);
    return 0;
  };
  // The demo's tables number object types by their names; the fountain
  // knows the empty flask by the type the game's rules give it.
  gameTypeOf = gameTables.GetObjectType;
  gameTables.GetObjectType = [](RN r) { return GetObjectInfoIndex(r) == kEmptyFlaskInfo ? 195 : gameTypeOf(r); };
  champions.ReviveChampion = [](int16_t champion) {
    revivals.push_back({d.gameTime, champion});
    d.characters[champion].health = static_cast<int16_t>(d.characters[champion].maxHealth / 2);
  };
  champions.ReleaseEye = [] {};
  champions.ReleaseMouth = [] {};
  RegisterRoutine(RID_UpdateActionArea, [](const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); });
}


// The event lines of a record file (no '#' lines), without the end mark of
// the playback it was made in.
std::vector<std::string> Events(const std::string& text) { return vyrtest::RecordedEvents(text, false); }

// Where every object of this game is at the end, and the party.
std::string EndState() {
  std::ostringstream s;
  s << "party " << d.partyLevel << " " << d.partyX << "," << d.partyY << " facing " << d.partyFacing << "\n";
  s << "time " << d.gameTime << " random " << std::hex << d.RandomNumber << std::dec << "\n";
  s << "hand " << d.objectInHand << " load " << d.characters[0].load << "\n";
  s << "door " << (GetCellFlagsOnLevel(0, kDoorX, kDoorY) & 7) << "\n";
  for (int x = 0; x < LevelWidth(0); ++x)
    for (int y = 0; y < LevelHeight(0); ++y)
      for (RN r : std::vector<RN>{GetFirstObjectOnLevel(0, x, y)}) {
        for (int steps = 0; r != RNeof && r != RNnul && steps < 100; r = NextObject(r), ++steps)
          if (GetDBNumber(r) >= DB_WEAPON)
            s << "(" << x << "," << y << ") " << r << " db " << GetDBNumber(r) << " pos " << GetObjectPosition(r)
              << "\n";
      }
  return s.str();
}

class PartyActionsGameTest : public vyrtest::InProcessGameTest {
 protected:
  // Plays the file to its end, recording; the end state. With a saved
  // game's source (a path from the source folder), the data builder writes
  // that game to the first slot first.
  std::string Play(const std::string& play, const std::string& savedGame = "") {
    launches.clear();
    revivals.clear();
    doorStates.clear();
    PrepareRun(savedGame);
    InstallChampionDoubles();
    drawViewport = view.DrawViewport;
    view.DrawViewport = DrawViewportWithFacts;
    vyrtest::PlayInProcess(play, dir.path() + "/");
    return EndState();
  }
};

TEST_F(PartyActionsGameTest, ThePartysActionsArePlayedRecordedAndReplayed) {
  kDoorX = 7, kDoorY = 2;
  const std::string first = Play(source + "/tests/game/replay/party_actions.play");
  ASSERT_TRUE(dir.Exists("Record000.log"));
  const std::string recorded = dir.Read("Record000.log");
  // For a person to look at, and to take checks from when the play file grows.
  std::ofstream(startFolder + "/party_actions_record.log", std::ios::binary) << recorded;

  // The flask was thrown once, to the left of a party facing south, at the door.
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].position, 2);
  EXPECT_EQ(launches[0].direction, 2);
  // The button opened the door a step a tick from closed (4) to open (0).
  std::vector<int> states;
  for (const std::string& s : doorStates) states.push_back(std::stoi(s.substr(s.find(':') + 1)));
  EXPECT_EQ(states, (std::vector<int>{4, 3, 2, 1, 0}));
  // The flask lies in the alcove of the wall (11, 10), on its west side,
  // and the alcove's sensor opened the false wall beside it.
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(d.characters[0].load, 0);
  const RN flask = FirstItemAt(11, 10, 3);
  ASSERT_NE(flask, RNnul) << first;
  EXPECT_EQ(GetDBNumber(flask), DB_POTION);
  EXPECT_EQ(RoomTypeOf(GetCellFlagsOnLevel(0, 11, 9)), 6);
  EXPECT_TRUE(IsFalseWallPassable(GetCellFlagsOnLevel(0, 11, 9)));
  EXPECT_NE(first.find("party 0 10,10 facing 1\n"), std::string::npos) << first;
  // The throw is recorded at the right edge of its zone.
  EXPECT_NE(recorded.find(" 006f 002f 0050 "), std::string::npos);

  // The recording without the end mark of the playback it was made in (a
  // game played by hand has none) is played back.
  const std::string replay = vyrtest::WithoutPlaybackEndMarks(recorded);
  dir.Write("replay.log", replay);
  const std::string second = Play(dir.path() + "/replay.log");
  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  EXPECT_EQ(Events(dir.Read("Record001.log")), Events(recorded));
}

// The same actions in a saved game the data builder writes, with its two
// champions in the champion block: a pick-up, a throw, the door's button, a
// refill at the fountain, a drop into the alcove (whose sensor opens a false
// wall), a rebirth at the altar and a chest with its contents taken up. A
// resumed game writes its own load signature, so the recording's playback
// holds it once more.
TEST_F(PartyActionsGameTest, ThePartysActionsInASavedGameAreRecordedAndReplayed) {
  kDoorX = 3, kDoorY = 2;
  const std::string saved = "tests/game/replay/party_actions.dungeon";
  const std::string first = Play(source + "/tests/game/replay/party_actions_saved.play", saved);
  ASSERT_TRUE(dir.Exists("Record000.log"));
  const std::string recorded = dir.Read("Record000.log");
  std::ofstream(startFolder + "/party_actions_saved_record.log", std::ios::binary) << recorded;

  EXPECT_EQ(d.characterCount, 2);
  EXPECT_EQ(d.leader, 0);
  EXPECT_NE(first.find("party 0 3,3 facing 0\n"), std::string::npos) << first;
  // Thrown once, from the left of a party facing north, straight ahead.
  ASSERT_EQ(launches.size(), 1u) << first;
  EXPECT_EQ(launches[0].position, 0);
  EXPECT_EQ(launches[0].direction, 0);
  std::vector<int> states;
  for (const std::string& s : doorStates) states.push_back(std::stoi(s.substr(s.find(':') + 1)));
  EXPECT_EQ(states, (std::vector<int>{4, 3, 2, 1, 0}));
  // The fountain made the empty flask a flask of water, which lies in the
  // alcove of the wall (2, 2) on its south side; the false wall is open.
  const RN flask = FirstItemAt(2, 2, 2);
  ASSERT_NE(flask, RNnul) << first;
  ASSERT_EQ(GetDBNumber(flask), DB_POTION);
  EXPECT_EQ(GetPotionRecord(flask)->Type(), 15);
  EXPECT_TRUE(IsFalseWallPassable(GetCellFlagsOnLevel(0, 1, 2)));
  // The bones laid on the altar at 142 brought the second champion back
  // six ticks on, and are gone.
  EXPECT_EQ(revivals, (std::vector<std::pair<uint32_t, int>>{{148, 1}}));
  EXPECT_EQ(FirstItemAt(5, 2, 2), RNnul);
  EXPECT_EQ(FirstItemAt(5, 3, 0), RNnul);
  // The chest is in the hand and the leader carries it with its note.
  ASSERT_NE(d.objectInHand, RNnul);
  EXPECT_EQ(GetDBNumber(d.objectInHand), DB_CHEST);
  EXPECT_EQ(d.characters[0].load, GetObjectWeight(d.objectInHand));
  EXPECT_GT(GetObjectWeight(d.objectInHand), GetObjectWeight(GetChestRecord(d.objectInHand)->Contents()));

  const std::string replay = vyrtest::WithoutPlaybackEndMarks(recorded);
  dir.Write("replay.log", replay);
  const std::string second = Play(dir.path() + "/replay.log", saved);
  EXPECT_EQ(second, first);
  ASSERT_TRUE(dir.Exists("Record001.log"));
  // The load's signature line is there once in each, as the load wrote it.
  EXPECT_EQ(Events(dir.Read("Record001.log")), Events(recorded));
}

}  // namespace
