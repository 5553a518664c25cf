// The three choices at a mirror (resurrect, reincarnate, send back), the
// mirror's portrait actuators, the losses of a reincarnation, and the name
// entry it runs: keys, taps on the keyboard, and a play file's keys.
#include "champions/resurrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "champions/name_entry.h"
#include "dungeon/levels.h"
#include "frame/config.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/settings.h"
#include "game/command_queue.h"
#include "joining_test.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::JoiningTest;

class ResurrectionTest : public JoiningTest {
 protected:
  RN mirror = RNnul, sword = RNnul, second = RNnul;

  // The party before a mirror whose portrait actuator sets (action 1) and a
  // second type-127 actuator behind it, with a sword behind the mirror.
  void BuildHall() {
    BuildMirror([&] {
      mirror = dungeon.Actuator(level, kMirrorX, kMirrorY, 127, kMirrorCell);
      second = dungeon.Actuator(level, kMirrorX, kMirrorY, 127, kMirrorCell);
      sword = dungeon.Weapon(level, kMirrorX, kMirrorY, 1, kMirrorCell);
    });
    GetActuatorRecord(mirror)->SetBits(2, 6, 2, 1);
    GetActuatorRecord(second)->SetBits(2, 6, 2, 3);
    for (uint8_t& t : d.tablesItem562.roomTypeTimerTypes) t = 5;  // every square takes messages
  }
  void Join(int32_t choice) {
    AddChampionFromMirror(0);
    ASSERT_EQ(d.candidateChampion, d.characterCount);
    RunCalled(RID_ResurrectOrReincarnate, choice);
  }
  static std::vector<std::string> Printlines() {
    std::vector<std::string> out;
    for (PrintlineNode* n = printlineList.head; n != nullptr; n = n->next) out.push_back(n->text);
    return out;
  }
};

TEST_F(ResurrectionTest, AResurrectedChampionTakesWhatTheMirrorHeldAndTheMirrorGoesDark) {
  BuildHall();
  Join(kResurrect);
  EXPECT_EQ(d.candidateChampion, 0);
  ASSERT_EQ(d.characterCount, 1);
  EXPECT_EQ(Name(d.characters[0]), "BOGUS");
  EXPECT_EQ(GetPossession(d.characters[0], SLOT_ACTION_HAND), sword);
  // The sword left the square; both portraits stopped working and sent their messages.
  const std::vector<RN> chain = vyrtest::CellChain(level, kMirrorX, kMirrorY);
  EXPECT_EQ(chain, (std::vector<RN>{mirror, second}));
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
  EXPECT_EQ(GetActuatorRecord(mirror)->Type(), 0);
  EXPECT_EQ(GetActuatorRecord(second)->Type(), 0);
  // The two messages reach the same wall at the same moment: the later one
  // is the message the queue keeps.
  ASSERT_EQ(timerQueue.count, 1);
  const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[0]];
  EXPECT_EQ(t.type, 5);
  EXPECT_EQ(t.x, kMirrorX);
  EXPECT_EQ(t.y, kMirrorY);
  EXPECT_EQ(t.action, MSG_TOGGLE);
  // The first to join leads and casts.
  EXPECT_EQ(d.leader, 0);
  EXPECT_EQ(d.spellCaster, 0);
  EXPECT_EQ(Printlines().back(), "BOGUS RESURRECTED");
}

// Word 2 bit 9 keeps a portrait out of the first walk; bit 8 ends the
// disabling at that actuator.
TEST_F(ResurrectionTest, PortraitBitsEightAndNine) {
  struct Case {
    bool firstBit9, firstBit8, secondBit8;
    int firstType, secondType, message;  // the message the queue keeps; -1 none
  } const cases[] = {
      {false, false, false, 0, 0, MSG_TOGGLE},
      {false, true, false, 0, 127, MSG_SET},   // the first stops the second walk before it starts
      {true, false, false, 0, 0, MSG_TOGGLE},  // the first is silent in both walks, yet goes dark
      {true, false, true, 127, 0, MSG_TOGGLE}, // the second sends and ends both walks
  };
  for (const Case& c : cases) {
    dungeon.Release();
    BuildHall();
    while (timerQueue.count > 0) DeleteTimer(&timerQueue, timerQueue.timerIndex[0]);
    GetActuatorRecord(mirror)->SetBit(2, 9, c.firstBit9);
    GetActuatorRecord(mirror)->SetBit(2, 8, c.firstBit8);
    GetActuatorRecord(second)->SetBit(2, 8, c.secondBit8);
    Join(kResurrect);
    EXPECT_EQ(GetActuatorRecord(mirror)->Type(), c.firstType);
    EXPECT_EQ(GetActuatorRecord(second)->Type(), c.secondType);
    ASSERT_EQ(timerQueue.count, 1);
    EXPECT_EQ(timerQueue.timers[timerQueue.timerIndex[0]].action, c.message);
  }
}

TEST_F(ResurrectionTest, SendingTheCandidateBackLeavesTheMirrorAsItWas) {
  BuildHall();
  Join(kSendBack);
  EXPECT_EQ(d.characterCount, 0);
  EXPECT_EQ(d.candidateChampion, 0);
  EXPECT_EQ(d.leader, -1);
  EXPECT_EQ(vyrtest::CellChain(level, kMirrorX, kMirrorY).size(), 3u);
  EXPECT_EQ(GetActuatorRecord(mirror)->Type(), 127);
  EXPECT_EQ(timerQueue.count, 0);
  // The same mirror offers the champion again.
  Join(kResurrect);
  EXPECT_EQ(d.characterCount, 1);
}

// A possession moved away while the candidate was shown is not unlinked from
// a chain it no longer lies in.
TEST_F(ResurrectionTest, APossessionTakenAwayMeanwhileStaysWhereItIs) {
  BuildHall();
  AddChampionFromMirror(0);
  RemoveObjectFromCell(sword, kMirrorX, kMirrorY, nullptr);
  AddObjectToCell(sword, RNnul, 0, 0, nullptr);
  RunCalled(RID_ResurrectOrReincarnate, kResurrect);
  EXPECT_EQ(vyrtest::CellChain(level, 0, 0), (std::vector<RN>{sword}));
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
}

TEST_F(ResurrectionTest, ALaterChampionLeavesLeaderAndCasterAlone) {
  BuildHall();
  d.characterCount = 1;
  MakeChampion(0);
  d.leader = 0;
  d.spellCaster = 0;
  Join(kResurrect);
  EXPECT_EQ(d.characterCount, 2);
  EXPECT_EQ(d.leader, 0);
  EXPECT_EQ(d.spellCaster, 0);
  EXPECT_EQ(d.characters[1].position, 1);
}

// ---- the reincarnation's losses ---------------------------------------------------------

TEST(Reincarnation, LossesAndTwelvePoints) {
  struct Case {
    int factor, healthFactor;
    bool siblingRules;
    int current, minimum, expect;  // strength before and after the losses
    int16_t health, expectHealth;
  } const cases[] = {
      {2, 8, false, 50, 30, 44, 100, 50},
      {2, 8, false, 32, 30, 30, 100, 50},  // the loss stops at the minimum
      {16, 16, false, 100, 30, 30, 81, 0},
      {0, 0, false, 50, 30, 50, 100, 100},
      {2, 8, true, 50, 30, 50, 100, 100},  // the sibling game's rules: experience only
  };
  for (const Case& c : cases) {
    Character ch{};
    for (int a = 0; a < kAttributeCount; ++a) {
      SetAttributeMinimum(ch, a, static_cast<uint8_t>(c.minimum));
      SetAttributeCurrent(ch, a, static_cast<uint8_t>(c.current));
      SetAttributeMaximum(ch, a, static_cast<uint8_t>(c.current));
    }
    ch.health = ch.maxHealth = c.health;
    ch.stamina = ch.maxStamina = 400;
    for (int s = 0; s < kSkillCount; ++s) SetSkillExperience(ch, s, 1000);
    SetSkillTemporaryExperience(ch, 5, 20);
    d.RandomNumber = 0x12345678;
    const uint32_t seed = d.RandomNumber;
    ReincarnationFactors f;
    f.attribute = c.factor;
    f.health = c.healthFactor;
    ReincarnateCharacter(ch, f, c.siblingRules);
    // The twelve points the generator gives, worked out apart.
    d.RandomNumber = seed;
    int gained[kAttributeCount] = {};
    for (int i = 0; i < 12; ++i) ++gained[(NextRandom() & 0xFFFF) % 7];
    EXPECT_EQ(GetAttributeCurrent(ch, 0), c.current + gained[0]);  // luck loses nothing
    EXPECT_EQ(GetAttributeCurrent(ch, 1), c.expect + gained[1]);
    EXPECT_EQ(GetAttributeMaximum(ch, 1), c.expect + gained[1]);
    EXPECT_EQ(ch.health, c.expectHealth);
    EXPECT_EQ(ch.maxHealth, c.expectHealth);
    EXPECT_EQ(ch.maxStamina, c.siblingRules ? 400 : 400 * (16 - c.healthFactor) / 16);
    for (int s = 0; s < kSkillCount; ++s) {
      EXPECT_EQ(GetSkillExperience(ch, s), 0u);
      EXPECT_EQ(GetSkillTemporaryExperience(ch, s), 0);
    }
  }
}

// ---- the name entry ---------------------------------------------------------------------

TEST(NameEntryKeys, TapsOnTheKeyGrid) {
  std::memcpy(d.tablesItem562.nameEntryKeyChars, ".,;:_", 5);
  struct Case {
    int x, y;
    bool ok;
    int32_t expect;
  } const cases[] = {
      {107, 116, false, 'A'},      {115, 124, false, 'A'},  {116, 120, false, kTapIgnored},  // gap column
      {117, 120, false, 'B'},      {207, 120, false, 'K'},  {110, 125, false, kTapIgnored},  // gap row
      {110, 128, false, 'L'},      {197, 130, false, 'U'},  {207, 130, false, 13},           // key 21
      {207, 135, false, 13},       {206, 135, false, kTapIgnored},                           // inside Enter
      {110, 140, false, 'V'},      {150, 140, false, 'Z'},  {160, 140, false, '.'},          // 22, 26, 27
      {200, 140, false, '_'},      {210, 140, false, 13},                                    // 31, 32
      {120, 150, false, 8},        {200, 150, true, kTapOk}, {200, 150, false, kTapIgnored},
      {100, 120, false, kTapIgnored}, {216, 120, false, kTapIgnored}, {150, 145, false, kTapIgnored},
  };
  for (const Case& c : cases) EXPECT_EQ(NameEntryTapCharacter(c.x, c.y, c.ok), c.expect) << c.x << "," << c.y;
}

class NameEntryTest : public ResurrectionTest {
 protected:
  static inline std::string* keysToType = nullptr;
  std::string keys;

  void SetUp() override {
    ResurrectionTest::SetUp();
    keysToType = &keys;
    std::memcpy(d.tablesItem562.nameEntryKeyChars, ".,;:_", 5);
  }
  void TearDown() override {
    keysToType = nullptr;
    ResurrectionTest::TearDown();
  }
  // Reincarnates the mirror's champion; each wait of the entry gets the next
  // key of `typed` ('\t' stands for a tap on OK, '~' for backspace).
  void Reincarnate(const std::string& typed) {
    keys = typed;
    AddChampionFromMirror(0);
    CallRoutine1(RID_ResurrectOrReincarnate, kReincarnate);
    Drain([] {
      if (keysToType->empty()) return;
      const char c = keysToType->front();
      keysToType->erase(0, 1);
      if (c == '\t') QueueClick(200, 150, 2);
      else PutKey(c == '~' ? 8 : c);
    });
  }
};

TEST_F(NameEntryTest, TypedNameAndTitle) {
  BuildHall();
  struct Case {
    const char* typed;
    const char* name;
    const char* title;
  } const cases[] = {
      {"zed\rthe wise\t", "ZED", "THE WISE"},         // small letters become capitals
      {"ABCDEFGHIJ\t", "ABCDEFG", "HIJ"},            // the seventh letter moves on
      {" AB  \r ,X\t", "AB", ",X"},                  // first spaces ignored, trailing ones go
      {"AB\rC~~~D\t", "D", ""},                       // backspace back across into the name
      {"\t\tAB\t", "AB", ""},                        // OK with no name does nothing
      {"A1!B\t", "AB", ""},                          // other characters do nothing
      {"TWENTYCHARACTERSTITLEOK\t", "TWENTYC", "HARACTERSTITLEOK"},
      {"AAAAAAABBBBBBBBBBBBBBBBBBBBBB\t", "AAAAAAA", "BBBBBBBBBBBBBBBBBBB"},  // the 20th is refused
  };
  for (const Case& c : cases) {
    d.characterCount = 0;
    d.leader = -1;
    Reincarnate(c.typed);
    ASSERT_EQ(d.characterCount, 1) << c.typed;
    EXPECT_EQ(Name(d.characters[0]), c.name) << c.typed;
    EXPECT_EQ(Title(d.characters[0]), c.title) << c.typed;
    EXPECT_EQ(inputContext, 1);
    EXPECT_EQ(RoutineStackDepth(), 0);
    EXPECT_EQ(Printlines().back(), std::string(c.name) + " REINCARNATED");
    // The mirror works again for the next case.
    GetActuatorRecord(mirror)->SetType(127);
    GetActuatorRecord(second)->SetType(127);
    d.candidateChampion = 0;
  }
}

TEST_F(NameEntryTest, ANameAnotherChampionBearsIsRefused) {
  BuildHall();
  d.characterCount = 1;
  MakeChampion(0);
  std::memcpy(d.characters[0].name, "ZED", 4);
  d.leader = 0;
  Reincarnate("ZED \t~~Y\t");  // "ZED" (trailing space gone) refused; the space and D erased
  ASSERT_EQ(d.characterCount, 2);
  EXPECT_EQ(Name(d.characters[1]), "ZEY");
}

// The entry is written to the record file key by key as received (before the
// change to capitals); played back, the keys alone give the same name, and a
// command in the play file where a key should be is reported and left.
class NameEntryRecordingTest : public NameEntryTest {
 protected:
  vyrtest::TempDir dir;
};

TEST_F(NameEntryRecordingTest, TheRecordedKeysGiveTheSameNameWithoutTaps) {
  BuildHall();
  d.gameRunning = 1;
  StartStopRecording(true);
  ASSERT_TRUE(IsRecording());
  Reincarnate("ka \rbold\t");
  const std::string path = recordFile.path;
  CloseRecordFile();
  ASSERT_EQ(Name(d.characters[0]), "KA");
  ASSERT_EQ(Title(d.characters[0]), "BOLD");
  std::ifstream in(path);
  const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(record.find(" 006b ffff 4444 "), std::string::npos) << record;  // 'k', small
  EXPECT_NE(record.find(" 0000 ffff 4444 "), std::string::npos) << record;  // the end

  // Back before the mirror, without a champion: the play file types.
  dungeon.Release();
  BuildHall();
  playFilePath = path;
  StartStopPlayback(true);
  ASSERT_TRUE(IsPlaybackActive());
  Reincarnate("");
  EXPECT_EQ(Name(d.characters[0]), "KA");
  EXPECT_EQ(Title(d.characters[0]), "BOLD");
  for (const auto& box : vyrtest::Headless().boxes) EXPECT_NE(box.caption, "Playback error") << box.text;
}

TEST_F(NameEntryRecordingTest, ACommandWhereAKeyShouldBeIsAMismatch) {
  BuildHall();
  dir.Write("Playfile.log", std::string("#") + versionText +
                                "\n00000000 0041 ffff 4444 00000000\n00000000 0000 0000 0003 00000000\n");
  playFilePath = dir.path() + "/Playfile.log";
  StartStopPlayback(true);
  ASSERT_TRUE(IsPlaybackActive());
  Reincarnate("");
  EXPECT_EQ(RoutineStackDepth(), 0);
  EXPECT_EQ(inputContext, 1);
  ASSERT_EQ(vyrtest::Headless().boxes.size(), 1u);
  EXPECT_EQ(vyrtest::Headless().boxes[0].caption, "Playback error");
  EXPECT_EQ(Name(d.characters[0]), "A");
  ASSERT_EQ(PeekPlaybackEventCode(), 3);  // the step is left for the game
}

}  // namespace
