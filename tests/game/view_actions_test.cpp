// The party's actions in the view: the zones a tap hits and what the record
// file gets, throws, pick-ups, puts, the door button, the fountain, the
// rebirth altar, weights and the experience the actuators give. The view's
// facts and the champions' services are doubles.
#include "game/view_actions.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_defence.h"
#include "champions/skills.h"
#include "champions/champion_service.h"
#include "champions/champion_damage.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dsa/script_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/recording.h"
#include "game/object_events.h"
#include "game/objects_in_hand.h"
#include "game/sensors.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"
#include "game/wall_actuators.h"
#include "game_test.h"

namespace {

std::vector<std::string> calls;
std::map<RN, int32_t> objectTypes;  // the object types the tables would give
Character byId{};                   // GetCharacterById's answer
bool byIdFound = false;
int32_t filterKind = -1;            // the kind the event filter writes, -1 none

void Note(const std::string& s) { calls.push_back(s); }
std::string Words(std::initializer_list<int32_t> v) {
  std::string s;
  for (int32_t x : v) s += " " + std::to_string(x);
  return s;
}
bool Called(const std::string& prefix) {
  for (const std::string& c : calls)
    if (c.rfind(prefix, 0) == 0) return true;
  return false;
}

// The events of the armed record queue as "x y code" (decimal).
std::vector<std::string> RecordedTaps() {
  std::vector<std::string> out;
  for (const std::string& line : recordFile.lines) {
    unsigned t, x, y, code, state;
    if (std::sscanf(line.c_str(), "%x %x %x %x %x", &t, &x, &y, &code, &state) == 5)
      out.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(code));
  }
  return out;
}

// Map: the party's row is y 2; ahead (north) of x 2 an open square, of x 3
// stone, of x 4 a door.
//   x 0123456
//     #######  y 0
//     ##.#D##  y 1
//     #.....#  y 2
//     #.....#  y 3
//     #######  y 4
class ViewActionsTest : public vyrtest::GameTest {
 protected:
  RN door = RNnul;

  void SetUp() override {
    GameTest::SetUp();
    calls.clear();
    objectTypes.clear();
    byId = Character{};
    byIdFound = false;
    filterKind = -1;
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 40);
    // The champions' own rules, which the game reaches through their table.
    champions.SetPossessionSlot = SetPossessionSlot;
    champions.ThrowingDistance = ThrowingDistance;
    champions.AdjustSkills = AdjustSkills;
    champions.DetermineMastery = DetermineMastery;
    gameTables.GetObjectType = [](RN r) -> int32_t {
      const auto it = objectTypes.find(r);
      return it != objectTypes.end() ? it->second : 255;
    };
    gameTables.MonsterTypeFlags = [](int32_t) -> uint16_t { return 0; };
    sound.RequestSound = [](SoundId id, Square at, SoundMode mode) { Note(vyrtest::SoundLine(id, at, mode)); };
    champions.ObjectToCursor = [](RN r, bool) {
      d.objectInHand = r;
      Note("cursor" + Words({r}));
    };
    champions.LaunchProjectile = [](RN r, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t energy,
                                    int32_t damage, int32_t step, int32_t kind) {
      Note("launch" + Words({r, x, y, position, direction, energy, damage, step, kind}));
      return 0;
    };
    champions.DisableChampionAction = [](int32_t c, int32_t ticks) {
      Note("disable" + Words({c, ticks}));
      return 0;
    };
    champions.GetCharacterById = [](Character* out, int32_t id) {
      Note("by id" + Words({id}));
      *out = byId;
      return byIdFound;
    };
    champions.RefreshChangedIcons = [] { Note("icons"); };

    b().AddLevel({"#######", "##.#D##", "#.....#", "#.....#", "#######"});
    door = b().Door(0, 4, 1);
    b().Party(0, 2, 2, 0);
  }
  void TearDown() override {
    ClearKeyedRecordStore();
    GameTest::TearDown();
  }

  // Two champions, the leader 0, and the view facts of an empty view.
  void Start() {
    b().Build();
    d.characterCount = 2;
    for (int c = 0; c < 2; ++c) {
      d.characters[c] = Character{};
      d.characters[c].position = static_cast<uint8_t>(c);
      d.characters[c].health = 50;
      d.characters[c].stamina = d.characters[c].maxStamina = 100;
      for (int s = 0; s < kPossessionCount; ++s) SetPossession(d.characters[c], s, RNnul);
    }
    d.leader = 0;
    d.objectInHand = RNnul;
    d.gameTime = 100;
    d.chainRotateKind = -1;
    for (int i = 0; i < 5; ++i) {
      d.viewObjectRNs[i] = RNnul;
      d.viewObjectRects[i] = ByteRect{255, 0, 0, 0};
    }
    d.frontDecorationRect = ByteRect{255, 0, 0, 0};
    d.facingAlcove = d.facingFountain = d.facingRebirthAltar = 0;
    static const ByteRect zones[4] = {{16, 111, 141, 168}, {112, 207, 141, 168}, {112, 175, 113, 140},
                                      {48, 111, 113, 140}};
    for (int i = 0; i < 4; ++i) d.clickZoneData.dropZones[i] = zones[i];
    d.tablesItem559.weaponTable[2] = WeaponInfo{20, 3, 0, 8, 0};   // a class-3 weapon of shot energy 8
    d.tablesItem559.weaponTable[9] = WeaponInfo{65, 20, 0, 40, 0}; // a class-20 one
    d.tablesItem559.miscWeights[1] = 5;
    d.tablesItem559.miscWeights[5] = 8;
    d.tablesItem562.roomTypeTimerTypes[0] = 6;
    ArmRecordLineQueue();
  }
  // The party on (x, 2) facing north with the front cell as drawn.
  void Face(int x, int16_t frontCellKind) {
    d.partyX = static_cast<int16_t>(x);
    d.partyY = 2;
    d.partyFacing = 0;
    d.frontCellKind = frontCellKind;
  }
  RN Hold(RN r) {
    d.objectInHand = r;
    d.characters[0].load = static_cast<uint16_t>(d.characters[0].load + GetObjectWeight(r));
    return r;
  }
  RN NewInHand(int32_t db, int32_t type) {
    RN r = RNnul;
    EXPECT_NE(NewRecord(DatabaseTable, r, db, false), RNnul);
    StoreWord(GetRecordAddress(r) + 2, static_cast<uint16_t>(type));
    return Hold(r);
  }
  // An object-event filter on (5, 3) whose script writes filterKind into
  // the kind word.
  void PlaceEventFilter() {
    ASSERT_TRUE(OpenKeyedRecordStore());
    const int32_t where = PackLocation(0, 5, 3, 0);
    ASSERT_TRUE(StoreKeyedRecord(KEY_OBJECT_EVENT_FILTER, &where, 1));
    scripts.RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
      Note("event" + Words({GetFilterParameter(1), GetFilterParameter(2), GetFilterParameter(6)}));
      if (filterKind >= 0) SetFilterParameter(2, filterKind);
    };
  }
  std::vector<RN> Cell(int x, int y) { return vyrtest::CellChain(0, x, y); }
};

// The throw zones by x with and without a door ahead: the side thrown to
// and the point the record file gets (the zone's right edge, y 47); a tap
// that throws nothing is recorded as it is.
TEST_F(ViewActionsTest, ThrowZonesDependOnTheDoorAheadAndRecordTheZonesEdge) {
  struct Case {
    int16_t x, y, frontKind;
    int position;  // -1: no throw
    const char* recorded;
  } cases[] = {
      {40, 60, 17, -1, "40 60 80"}, {70, 60, 17, 0, "111 47 80"}, {40, 60, 1, 0, "63 47 80"},
      {120, 60, 17, 1, "163 47 80"}, {170, 60, 17, -1, "170 60 80"}, {170, 60, 1, 1, "191 47 80"},
      {70, 46, 1, -1, "70 46 80"},  {70, 103, 1, -1, "70 103 80"},
  };
  const RN rock = b().Misc(0, 5, 3, 5);
  Start();
  RemoveObjectFromCell(rock, 5, 3, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " ahead " + std::to_string(c.frontKind));
    calls.clear();
    ArmRecordLineQueue();
    Face(c.frontKind == 17 ? 4 : 2, c.frontKind);
    d.objectInHand = rock;
    ClickInViewport(c.x, c.y);
    EXPECT_EQ(RecordedTaps(), std::vector<std::string>{c.recorded});
    const std::string launch = "launch" + Words({rock, d.partyX, 2, c.position, 0});
    EXPECT_EQ(Called(launch), c.position >= 0) << launch;
    EXPECT_EQ(d.objectInHand == RNnul, c.position >= 0);
  }
}

TEST_F(ViewActionsTest, ThrowStaminaCostGrowsByHalfOfEachTenAboveTheFirst) {
  Start();
  const struct {
    int weight, cost;
  } cases[] = {{1, 1}, {0, 1}, {20, 10}, {21, 10}, {32, 13}, {65, 28}};
  for (const auto& c : cases) {
    d.tablesItem559.weaponTable[7].weight = static_cast<uint8_t>(c.weight);
    RN r = RNnul;
    ASSERT_NE(NewRecord(DatabaseTable, r, DB_WEAPON, false), RNnul);
    GetWeaponRecord(r)->SetType(7);
    EXPECT_EQ(ThrowStaminaCost(r), c.cost) << "weight " << c.weight;
  }
}

TEST_F(ViewActionsTest, WeightsComeFromTheTablesAndAChestCarriesItsContents) {
  const RN sword = b().Weapon(0, 5, 3, 2);
  const RN cloak = b().Clothing(0, 5, 3, 4);
  const RN scroll = b().Place(DB_SCROLL, 0, 5, 3);
  const RN water = b().Potion(0, 5, 3, 20);
  const RN poison = b().Potion(0, 5, 3, 6);
  const RN skin = b().Misc(0, 5, 3, 1);
  const RN chest = b().Chest(0, 1, 3);
  const RN inner = b().Carry(chest, DB_CHEST);
  const RN inside = b().Carry(inner, DB_WEAPON);
  const RN group = b().Group(0, 1, 2, 3);
  Start();
  d.tablesItem559.clothingTable[4][0] = 7;
  GetWeaponRecord(inside)->SetType(2);
  GetMiscRecord(skin)->SetCharges(2);
  EXPECT_EQ(GetObjectWeight(sword), 20);
  EXPECT_EQ(GetObjectWeight(cloak), 7);
  EXPECT_EQ(GetObjectWeight(scroll), 1);
  EXPECT_EQ(GetObjectWeight(water), 1);
  EXPECT_EQ(GetObjectWeight(poison), 3);
  EXPECT_EQ(GetObjectWeight(skin), 5 + 2 * 2);  // misc type 1 weighs 2 more for each charge
  EXPECT_EQ(GetObjectWeight(group), 0);
  EXPECT_EQ(GetObjectWeight(RNnul), 0);
  EXPECT_EQ(GetObjectWeight(chest), 50 + 50 + 20);
  // The designer's empty-chest weight.
  ASSERT_TRUE(OpenKeyedRecordStore());
  const int32_t empty = 30;
  ASSERT_TRUE(StoreKeyedRecord(KEY_EMPTY_CHEST_WEIGHT, &empty, 1));
  EXPECT_EQ(GetObjectWeight(chest), 30 + 30 + 20);
  // A weapon type beyond the table weighs nothing rather than reading past it.
  GetWeaponRecord(sword)->SetType(120);
  EXPECT_EQ(GetObjectWeight(sword), 0);
}

// The throw from the hand: the object is measured in the action hand, which
// gets its own object back; then stamina, the action delay, experience and
// exactly two draws for the missile's energy and damage.
TEST_F(ViewActionsTest, AThrowMeasuresTheObjectInTheActionHandAndDrawsTwice) {
  const RN dagger = b().Weapon(0, 5, 3, 2);
  const RN torch = b().Weapon(0, 5, 3, 9);
  Start();
  RemoveObjectFromCell(dagger, 5, 3, nullptr);
  RemoveObjectFromCell(torch, 5, 3, nullptr);
  Character& ch = d.characters[0];
  SetPossession(ch, 1, torch);
  const uint16_t loadBefore = ch.load;
  Hold(dagger);
  Face(2, 1);
  // What the throw will measure and draw: the distance with the dagger in
  // the action hand (the champions' own formula, which draws too), the
  // mastery after the throw's experience, then the throw's two draws.
  d.RandomNumber = 0x1234567;
  const uint32_t seed = d.RandomNumber;
  const Character saved = ch;
  SetPossession(ch, 1, dagger);
  const int32_t distance = ThrowingDistance(0, 1);
  AdjustSkills(0, 10, 14, 9);
  const int32_t mastery = DetermineMastery(0, 10, nullptr);
  const int32_t r16 = RandomBelow(16);
  const int32_t r = NextRandom();
  const uint32_t after = d.RandomNumber;
  ch = saved;
  d.RandomNumber = seed;

  ASSERT_EQ(ThrowObjectInHand(1, false, 0, 0, 0), 1);
  EXPECT_EQ(d.RandomNumber, after);  // the throw's own two draws, no more
  const int32_t reach = 8 + distance;  // the weapon's shot energy and the distance
  const int32_t energy = r16 + reach / 2 + reach + mastery;
  const int32_t damage = LimitValue(40, (r & 31) + 8 * mastery, 200);
  const int32_t step = mastery < 6 ? 11 - mastery : 5;
  EXPECT_EQ(calls, (std::vector<std::string>{
                       vyrtest::SoundLine(SoundId::kAttack, {2, 2}, SoundMode::kPartyLevel), "disable 0 4",
                       "launch" + Words({dagger, 2, 2, 1, 0, energy, damage, step, 0})}));
  EXPECT_EQ(GetSkillExperience(ch, 10), GetSkillExperience(saved, 10) + 14);  // 12 + the shot energy / 4
  EXPECT_EQ(ch.stamina, 100 - 10);
  EXPECT_EQ(d.throwTicks, 4);
  EXPECT_EQ(d.throwFacing, 0);
  // The load is what it would be with the dagger simply taken away, and the
  // action hand holds its own object again.
  EXPECT_EQ(ch.load, loadBefore);
  EXPECT_EQ(GetPossession(ch, 1), torch);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(ThrowObjectInHand(0, false, 0, 0, 0), 0);  // nothing left in hand
}

TEST_F(ViewActionsTest, AHeavyWeaponOfAHighClassGainsTheWeaponsExperienceWithoutItsBonus) {
  const RN club = b().Weapon(0, 5, 3, 9);
  Start();
  RemoveObjectFromCell(club, 5, 3, nullptr);
  Hold(club);
  Face(2, 1);
  d.lastMonsterAttackTime = d.gameTime;  // in a fight: experience counts double
  ASSERT_EQ(ThrowObject(0, -1, 0, 7, 30, 50, 6, false, 0, 0, 0), 1);
  EXPECT_EQ(GetSkillExperience(d.characters[0], 10), 2u * 12);
  EXPECT_TRUE(Called("disable 0 7"));
  EXPECT_TRUE(Called("launch" + Words({club, 2, 2, 0, 0, 30, 50, 6, 0})));
  EXPECT_EQ(d.characters[0].stamina, 100 - 28);
  d.leader = -1;
  Hold(club);
  EXPECT_EQ(ThrowObjectInHand(0, false, 0, 0, 0), 0);  // no leader, no throw
}

// An object seen on the floor goes into the hand; on the square ahead a
// creature standing on that cell keeps it, unless it floats.
TEST_F(ViewActionsTest, PickUpTakesTheObjectUnlessACreatureStandsOnItsCell) {
  const RN near = b().Weapon(0, 2, 2, 2, 1);
  const RN far = b().Weapon(0, 2, 1, 2, 3);
  const RN group = b().Group(0, 2, 1, 4);
  b().Record<MonsterRecord>(group)->b[5] = 3;  // its one member stands at place 3
  Start();
  ActivateMonsterGroup(group, 2, 1);  // as every group on the party's level
  Face(2, 1);
  d.viewObjectRNs[1] = near;
  d.viewObjectRNs[3] = far;
  d.viewObjectRects[1] = ByteRect{120, 160, 100, 130};
  d.viewObjectRects[3] = ByteRect{60, 90, 70, 90};
  d.tickDue = 0;
  ClickInViewport(70, 80 + 33);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(d.tickDue, 0);
  EXPECT_EQ(RecordedTaps(), std::vector<std::string>{"75 113 80"});
  // A levitating group leaves the cell free.
  gameTables.MonsterTypeFlags = [](int32_t) -> uint16_t { return 0x20; };
  ClickInViewport(70, 80 + 33);
  EXPECT_EQ(d.objectInHand, far);
  EXPECT_EQ(d.tickDue, 1);
  EXPECT_EQ(Cell(2, 1), (std::vector<RN>{group}));
  // The near cell, on the party's own square.
  d.objectInHand = RNnul;
  ClickInViewport(130, 110 + 33);
  EXPECT_EQ(d.objectInHand, near);
  EXPECT_TRUE(Cell(2, 2).empty());
}

// A tap in an object's rectangle is recorded at its centre, unless that
// centre lies in an earlier rectangle (the replayed tap would pick that
// one): then the tap itself is recorded.
TEST_F(ViewActionsTest, ACentreInsideAnEarlierRectangleRecordsTheTapItself) {
  const RN a = b().Weapon(0, 2, 2, 2, 0);
  const RN c = b().Weapon(0, 2, 1, 2, 2);
  Start();
  Face(2, 1);
  d.viewObjectRNs[0] = a;
  d.viewObjectRNs[2] = c;
  d.viewObjectRects[0] = ByteRect{10, 50, 10, 50};
  d.viewObjectRects[2] = ByteRect{20, 60, 20, 60};  // its centre (40, 40) lies in rectangle 0
  ClickInViewport(55, 55 + 33);
  EXPECT_EQ(d.objectInHand, c);
  d.objectInHand = RNnul;
  ClickInViewport(12, 12 + 33);
  EXPECT_EQ(d.objectInHand, a);
  EXPECT_EQ(RecordedTaps(), (std::vector<std::string>{"55 88 80", "30 63 80"}));
}

// Putting down: before a wall only the near cells and the decoration; before
// an open square all four cells. Each goes to its position turned by the
// facing, and is recorded at the zone's centre on the screen.
TEST_F(ViewActionsTest, PutDownGoesToTheTappedCellOrIntoTheAlcove) {
  const RN rock = b().Misc(0, 5, 3, 5);
  Start();
  RemoveObjectFromCell(rock, 5, 3, nullptr);
  struct Case {
    int16_t x, y, frontKind;
    int16_t facing;
    bool alcove;
    int cellX, cellY, position;
    const char* recorded;
  } cases[] = {
      {20, 150, 0, 0, false, 3, 2, 0, "63 154 80"},  // near left before a wall
      {150, 150, 0, 0, false, 3, 2, 1, "159 154 80"},
      {150, 120, 0, 0, false, -1, -1, 0, "150 120 80"},  // far cells before a wall: nothing
      {150, 120, 1, 0, false, 2, 1, 2, "143 126 80"},    // far right before an open square
      {60, 120, 1, 0, false, 2, 1, 3, "79 126 80"},
      {100, 80, 0, 0, true, 3, 1, 2, "100 83 80"},  // into the alcove ahead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    ArmRecordLineQueue();
    Face(c.frontKind == 0 ? 3 : 2, c.frontKind);
    d.facingAlcove = c.alcove;
    d.frontDecorationRect = ByteRect{80, 120, 40, 60};
    Hold(rock);
    ClickInViewport(c.x, c.y);
    EXPECT_EQ(RecordedTaps(), std::vector<std::string>{c.recorded});
    if (c.cellX < 0) {
      EXPECT_EQ(d.objectInHand, rock);
      d.objectInHand = RNnul;
      continue;
    }
    EXPECT_EQ(d.objectInHand, RNnul);
    EXPECT_EQ(Cell(c.cellX, c.cellY), std::vector<RN>{rock});
    EXPECT_EQ(GetObjectPosition(rock), c.position);
    RemoveObjectFromCell(rock, c.cellX, c.cellY, nullptr);
  }
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
}

// The door's button: sound 1 and a toggle message to the door next tick. A
// door without a button takes no message from the same tap.
TEST_F(ViewActionsTest, TheDoorButtonTogglesTheDoorNextTick) {
  Start();
  Face(4, 17);
  d.frontDecorationRect = ByteRect{100, 110, 40, 50};
  ClickInViewport(105, 45 + 33);
  ASSERT_EQ(timerQueue.count, 0);  // no button yet
  GetDoorRecord(door)->SetHasButton(true);
  calls.clear();
  ArmRecordLineQueue();
  ClickInViewport(101, 41 + 33);
  ASSERT_EQ(timerQueue.count, 1);
  const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[0]];
  EXPECT_EQ(t.type, TT_DOOR_MESSAGE);
  EXPECT_EQ(TimerTime(t), 101u);
  EXPECT_EQ(t.x, 4);
  EXPECT_EQ(t.y, 1);
  EXPECT_EQ(t.action, MSG_TOGGLE);
  EXPECT_EQ(calls, std::vector<std::string>{vyrtest::SoundLine(SoundId::kActuator, {4, 2}, SoundMode::kPartyLevel)});
  EXPECT_EQ(RecordedTaps(), std::vector<std::string>{"105 78 80"});
  EXPECT_EQ(d.tickDue, 1);
  // Without a leader the tap is only recorded.
  d.leader = -1;
  ClickInViewport(101, 41 + 33);
  EXPECT_EQ(timerQueue.count, 1);
  EXPECT_EQ(RecordedTaps().back(), "101 74 80");
}

// At the fountain a waterskin is filled (its weight, and the leader's load,
// grow by 2 a charge) and a flask becomes water; anything else stays.
TEST_F(ViewActionsTest, TheFountainFillsWaterskinsAndFlasks) {
  Start();
  Face(3, 0);
  d.facingFountain = 1;
  d.frontDecorationRect = ByteRect{80, 120, 40, 60};
  const RN skin = NewInHand(DB_MISC, 1);
  objectTypes[skin] = 8;
  const uint16_t load = d.characters[0].load;
  ClickInViewport(100, 50 + 33);
  EXPECT_EQ(GetMiscRecord(skin)->Charges(), 3);
  EXPECT_EQ(GetDisplayedObjectType(skin), 9);
  EXPECT_EQ(d.characters[0].load, load + 6);
  EXPECT_TRUE(Called("icons"));
  EXPECT_EQ(d.objectInHand, skin);

  d.objectInHand = RNnul;
  const RN flask = NewInHand(DB_POTION, 20 << 8);
  objectTypes[flask] = 195;
  ClickInViewport(100, 50 + 33);
  EXPECT_EQ(GetPotionRecord(flask)->Type(), 15);

  d.objectInHand = RNnul;
  calls.clear();
  const RN sword = NewInHand(DB_WEAPON, 2);
  objectTypes[sword] = 40;
  ClickInViewport(100, 50 + 33);
  EXPECT_FALSE(Called("icons"));
  EXPECT_EQ(GetWeaponRecord(sword)->Type(), 2);
}

// Bones on the rebirth altar start a rebirth when their champion is dead:
// found by its owner record (marker 2) or by the marker as the index.
TEST_F(ViewActionsTest, BonesOfADeadChampionOnTheAltarStartTheRebirth) {
  Start();
  ASSERT_TRUE(OpenKeyedRecordStore());
  Face(3, 0);
  d.facingAlcove = 1;
  d.facingRebirthAltar = 1;
  d.partyLevel = 0;
  d.frontDecorationRect = ByteRect{80, 120, 40, 60};
  struct Case {
    int marker, owner;  // owner -1: no owner record
    bool found;
    int16_t health;     // of champion 1, or of the one found by id
    bool rebirth;
  } cases[] = {
      {1, -1, false, 0, true}, {1, -1, false, 30, false}, {3, -1, false, 0, false},
      {2, 7, true, 0, true},   {1, 7, true, 0, false},    {2, 7, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("marker " + std::to_string(c.marker) + " owner " + std::to_string(c.owner));
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 40);
    const RN bones = NewInHand(DB_MISC, 5);
    objectTypes[bones] = 147;
    GetMiscRecord(bones)->SetCharges(c.marker);
    if (c.owner >= 0) SetObjectOwner(bones, c.owner);
    d.characters[1].health = c.health;
    byId.health = c.health;
    byIdFound = c.found;
    ClickInViewport(100, 50 + 33);
    EXPECT_EQ(vyrtest::CellChain(0, 3, 1).back(), bones);
    ASSERT_EQ(timerQueue.count, c.rebirth ? 1 : 0);
    if (c.rebirth) {
      const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[0]];
      EXPECT_EQ(t.type, TT_REBIRTH);
      EXPECT_EQ(t.priority, 2 * 4 + 2);  // the alcove's cell faces the party: position 2
      EXPECT_EQ(TimerParam(t), bones);
      EXPECT_EQ(TimerTime(t), 100u);
      EXPECT_EQ(t.x, 3);
      EXPECT_EQ(t.y, 1);
    }
  }
}

TEST_F(ViewActionsTest, ATapOnTheBareWallAheadBumpsButNotAtAnAlcove) {
  Start();
  Face(3, 0);
  ClickInViewport(100, 100);
  EXPECT_EQ(calls, std::vector<std::string>{vyrtest::SoundLine(SoundId::kObjectFall, {3, 2}, SoundMode::kAnyLevel)});
  EXPECT_EQ(RecordedTaps(), std::vector<std::string>{"100 100 80"});
  calls.clear();
  ClickInViewport(200, 100);  // outside the wall's face
  d.facingAlcove = 1;
  ClickInViewport(100, 100);
  EXPECT_TRUE(calls.empty());
}

// A cancelled event leaves the object where it was and sets no tick; the
// filter sees the pick-up's words.
TEST_F(ViewActionsTest, ACancelledEventChangesNothing) {
  const RN coin = b().Weapon(0, 2, 2, 2, 0);
  b().Actuator(0, 5, 3, ACTUATOR_DSA);
  Start();
  PlaceEventFilter();
  Face(2, 1);
  d.viewObjectRNs[0] = coin;
  d.viewObjectRects[0] = ByteRect{10, 50, 100, 130};
  d.tickDue = 0;
  filterKind = OE_CANCELLED;
  ClickInViewport(20, 110 + 33);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(d.tickDue, 0);
  EXPECT_EQ(Cell(2, 2), std::vector<RN>{coin});
  EXPECT_TRUE(Called("event" + Words({coin, OE_PICKED_UP, 0})));
  // Put down, cancelled, stays in hand.
  Hold(coin);
  RemoveObjectFromCell(coin, 2, 2, nullptr);
  ClickInViewport(20, 150);
  EXPECT_EQ(d.objectInHand, coin);
  EXPECT_EQ(d.tickDue, 0);
  EXPECT_TRUE(Cell(2, 2).empty());
  filterKind = -1;
  ClickInViewport(20, 150);
  EXPECT_EQ(Cell(2, 2), std::vector<RN>{coin});
  EXPECT_EQ(d.tickDue, 1);
}

// Two filter scripts on the square run in chain order over one event: the
// second sees what the first wrote.
TEST_F(ViewActionsTest, TheEventFilterRunsEachScriptInChainOrderOnTheWordsTheLastLeft) {
  const RN first = b().Actuator(0, 5, 3, ACTUATOR_DSA);
  const RN second = b().Actuator(0, 5, 3, ACTUATOR_DSA);
  Start();
  ASSERT_TRUE(OpenKeyedRecordStore());
  const int32_t where = PackLocation(0, 5, 3, 0);
  ASSERT_TRUE(StoreKeyedRecord(KEY_OBJECT_EVENT_FILTER, &where, 1));
  scripts.RunDSA = [](RN a, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
    Note("run" + Words({a, currentFilterParameters->word[0], GetFilterParameter(6)}));
    SetFilterParameter(6, GetFilterParameter(6) * 10 + 1);
  };
  ObjectEvent e = MakeObjectEvent(OE_PUT_DOWN, 9, 0, 1, 2, 3);
  FilterObjectEvent(&e);
  EXPECT_EQ(calls, (std::vector<std::string>{"run" + Words({first, 6, 3}), "run" + Words({second, 6, 31})}));
  EXPECT_EQ(e.position, 311);
  EXPECT_EQ(e.kind, OE_PUT_DOWN);
}

TEST_F(ViewActionsTest, ActuatorExperienceIsSharedAmongTheLivingOrGivenToTheLeader) {
  Start();
  d.characterCount = 3;
  d.characters[2] = d.characters[1];
  d.lastMonsterAttackTime = d.gameTime - 100;  // neither halved nor doubled
  auto experience = [] {
    std::vector<uint32_t> v;
    for (int c = 0; c < 3; ++c) v.push_back(GetSkillExperience(d.characters[c], 8));
    return v;
  };
  AwardPartyExperience(8, 300, false);
  EXPECT_EQ(experience(), (std::vector<uint32_t>{100, 100, 100}));
  d.characters[1].health = 0;
  AwardPartyExperience(8, 300, false);
  EXPECT_EQ(experience(), (std::vector<uint32_t>{200, 100, 200}));
  d.leader = 2;
  RunActuatorSpecial(10, 1, 1, 0);
  EXPECT_EQ(experience(), (std::vector<uint32_t>{200, 100, 500}));
}

TEST_F(ViewActionsTest, ActuatorKindsMakeTheirObjects) {
  Start();
  const struct {
    int kind, db, type;
  } cases[] = {{4, DB_WEAPON, 2}, {7, DB_WEAPON, 2}, {32, DB_WEAPON, 8}, {51, DB_WEAPON, 27}, {56, DB_WEAPON, 32},
               {128, DB_MISC, 25}, {3, -1, 0}, {53, -1, 0}};
  for (const auto& c : cases) {
    const RN r = CreateObjectOfKind(c.kind);
    if (c.db < 0) {
      EXPECT_EQ(r, RNnul) << c.kind;
      continue;
    }
    ASSERT_NE(r, RNnul) << c.kind;
    EXPECT_EQ(GetDBNumber(r), c.db);
    EXPECT_EQ(GetRecordAddress(r)[2] & 0x7f, c.type);
    EXPECT_EQ(LoadWord(GetRecordAddress(r)), RNeof);
  }
}

// What the wall's actuators do with the object in hand: keyholes use the
// key up (the second of two sees an empty hand), a receptacle takes one
// object of its type and gives it back, a dispenser fills an empty hand,
// an exchanger swaps the hand's object for the one in the wall.
TEST_F(ViewActionsTest, WallActuatorsTakeGiveAndUseUpTheObjectInHand) {
  auto wall = [this](int type, int value) {
    const RN a = b().Actuator(0, 3, 1, type, 2);
    b().Record<ActuatorRecord>(a)->SetValue(value);
    b().Record<ActuatorRecord>(a)->SetTargetX(2);
    b().Record<ActuatorRecord>(a)->SetTargetY(2);
    return a;
  };
  wall(4, 40);
  wall(4, 40);
  Start();
  d.tablesItem562.roomTypeTimerTypes[1] = 5;
  Face(3, 0);
  const RN key = NewInHand(DB_MISC, 5);
  objectTypes[key] = 40;
  EXPECT_EQ(OperateWallActuators(3, 1, 2), 1);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(GetDBNumber(key), DB_NONE);  // its record is free again
  EXPECT_EQ(timerQueue.count, 1);        // only the first keyhole sent its message
  EXPECT_EQ(d.characters[0].load, 0);
}

TEST_F(ViewActionsTest, AReceptacleHoldsOneObjectOfItsTypeAndGivesItBack) {
  const RN a = b().Actuator(0, 3, 1, 13, 2);
  b().Record<ActuatorRecord>(a)->SetValue(40);
  b().Record<ActuatorRecord>(a)->SetTargetX(2);
  b().Record<ActuatorRecord>(a)->SetTargetY(2);
  Start();
  d.tablesItem562.roomTypeTimerTypes[1] = 5;
  Face(3, 0);
  const RN gem = NewInHand(DB_MISC, 6);
  objectTypes[gem] = 40;
  EXPECT_EQ(OperateWallActuators(3, 1, 2), 1);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(Cell(3, 1), (std::vector<RN>{a, gem}));
  EXPECT_EQ(GetObjectPosition(gem), 2);
  const RN second = NewInHand(DB_MISC, 6);
  objectTypes[second] = 40;
  EXPECT_EQ(OperateWallActuators(3, 1, 2), 0);  // one is there already
  EXPECT_EQ(d.objectInHand, second);
  d.objectInHand = RNnul;
  EXPECT_EQ(OperateWallActuators(3, 1, 2), 1);
  EXPECT_EQ(d.objectInHand, gem);
  EXPECT_EQ(Cell(3, 1), std::vector<RN>{a});
}

TEST_F(ViewActionsTest, DispensersFillAnEmptyHandAndExchangersSwap) {
  const RN dispenser = b().Actuator(0, 3, 1, 12, 2);
  b().Record<ActuatorRecord>(dispenser)->SetValue(32);
  const RN exchanger = b().Actuator(0, 3, 1, 16, 1);
  b().Record<ActuatorRecord>(exchanger)->SetValue(40);
  const RN prize = b().Weapon(0, 3, 1, 2, 1);
  Start();
  d.tablesItem562.roomTypeTimerTypes[0] = 6;
  Face(3, 0);
  EXPECT_EQ(OperateWallActuators(3, 1, 2), 1);
  ASSERT_NE(d.objectInHand, RNnul);
  EXPECT_EQ(GetDBNumber(d.objectInHand), DB_WEAPON);
  EXPECT_EQ(GetWeaponRecord(d.objectInHand)->Type(), 8);

  const RN coin = NewInHand(DB_MISC, 7);
  objectTypes[coin] = 40;
  EXPECT_EQ(OperateWallActuators(3, 1, 1), 1);
  EXPECT_EQ(d.objectInHand, prize);
  EXPECT_EQ(Cell(3, 1), (std::vector<RN>{dispenser, exchanger, coin}));
  EXPECT_EQ(GetObjectPosition(coin), 1);
}

// After a load the filter hears of the object in hand.
TEST_F(ViewActionsTest, ALoadedGameAnnouncesTheObjectInHand) {
  b().Actuator(0, 5, 3, ACTUATOR_DSA);
  Start();
  PlaceEventFilter();
  AnnounceLoadedObject(RNnul);
  EXPECT_EQ(calls, std::vector<std::string>{"event" + Words({RNnul, OE_LOADED, 0})});
}

}  // namespace
