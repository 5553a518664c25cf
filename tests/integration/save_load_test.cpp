// Saving and loading through the real dungeon file: the reader and the
// dungeon-part writer of the game, and a dungeon written by the data builder.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "builder/save_writer.h"
#include "builder/dungeon_source.h"
#include "common/champion_fields.h"
#include "dungeon/database.h"
#include "dungeon/timer_record.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/old_forms.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "saves/saved_game.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/settings.h"
#include "game/timer_queue.h"
#include "game/explosions.h"
#include "game/missiles.h"
#include "game/timer_dispatch.h"
#include "dungeon/records.h"
#include "support/dialog_driver.h"
#include "support/frame_fixture.h"
#include "support/save_fixture.h"
#include "support/save_test.h"
#include "support/temp_dir.h"

namespace {

using namespace vyrtest;

class RealDungeonFileTest : public SaveTest {
 protected:
  void StartNewGame() {
    // No champion yet: no leader and no caster, as the game record's reset leaves them.
    d.leader = -1;
    d.spellCaster = -1;
    d.newGame = 1;
    RoutineResults.shortResult = 0;
    RunRoutine(RID_LoadGame);
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    ASSERT_FALSE(FatalErrorPending());
    d.newGame = 0;
    ActivateLevelMonsterGroups();  // as entering the dungeon does
  }
  void SaveAndResume() {
    RunSave({1, 2, 1});
    ASSERT_FALSE(FatalErrorPending());
    ASSERT_TRUE(dir->Exists("VYRGAME2.DAT"));
    ASSERT_FALSE(DialogWasShown("UNABLE TO SAVE GAME!"));
    ForgetGame();
    ReleaseLoadedDungeon();
    d.newGame = 0;  // a resume
    dialogChoices = {2};
    RoutineResults.shortResult = 0;
    RunRoutine(RID_LoadGame);
    ASSERT_FALSE(DialogWasShown("SAVED GAME DAMAGED!")) << DungeonReadError();
    ASSERT_TRUE(DialogWasShown("LOADING GAME . . ."));
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    ASSERT_FALSE(FatalErrorPending());
    const GameSnapshot now = TakeSnapshot();
    EXPECT_EQ(CompareSnapshots(writtenGame, now), "");
    EXPECT_EQ(writtenGame.timerCapacity, now.timerCapacity);
    EXPECT_EQ(writtenGame.timerCount, now.timerCount);
    if (writtenGame.timers != now.timers) {
      for (size_t i = 0; i < writtenGame.timers.size() && i < now.timers.size(); ++i)
        if (writtenGame.timers[i] != now.timers[i]) {
          ADD_FAILURE() << "timer byte " << i << " (record " << i / 12 << "): " << int(writtenGame.timers[i])
                        << " then " << int(now.timers[i]) << "; count " << writtenGame.timerCount << " "
                        << now.timerCount;
          break;
        }
    }
  }
};

// A dungeon file written by the game's own writer from a game in memory,
// played, saved to slot 2 and resumed: everything comes back.
TEST_F(RealDungeonFileTest, APopulatedGameSavesAndResumesThroughTheRealDungeonPart) {
  std::unique_ptr<DungeonBuilder> builder = BuildSmallDungeon();
  ASSERT_TRUE(WriteDungeonFile("dungeon.dat"));
  builder.reset();
  ReleaseLoadedDungeon();
  StartNewGame();
  PopulateGame();
  SaveAndResume();
}

// The demo dungeon as the data builder writes it starts a new game, which
// saves and resumes.
TEST_F(RealDungeonFileTest, TheBuildersDemoDungeonStartsANewGameThatSavesAndResumes) {
  WriteDemoDungeon({});
  StartNewGame();
  EXPECT_EQ(d.partyX, 2);
  EXPECT_EQ(d.partyY, 2);
  SaveAndResume();
}

// A new game from an older form is saved in the current form: resumed, it
// needs no conversion.
TEST_F(RealDungeonFileTest, TheDemoInTheOldestFormSavesInTheCurrentForm) {
  WriteDemoDungeon({"--form=@"});
  StartNewGame();
  EXPECT_EQ(LastConvertedForm().version, '@');
  SaveAndResume();
  EXPECT_EQ(LastConvertedForm().version, 'B');
  EXPECT_FALSE(LastConvertedForm().narrowActuators);
  EXPECT_FALSE(LastConvertedForm().oldTexts);
}

TEST_F(RealDungeonFileTest, TheDemoWithFourByteScrollsNarrowActuatorsAndOldTextsSavesInTheCurrentForm) {
  WriteDemoDungeon({"--form=A", "--narrow-actuators", "--old-texts"});
  StartNewGame();
  EXPECT_EQ(LastConvertedForm().version, 'A');
  EXPECT_TRUE(LastConvertedForm().narrowActuators);
  SaveAndResume();
  EXPECT_EQ(LastConvertedForm().version, 'B');
  EXPECT_FALSE(LastConvertedForm().narrowActuators);
  EXPECT_FALSE(LastConvertedForm().oldTexts);
}

}  // namespace

namespace {

// A saved game the data builder writes from a source's game block, in the
// current form and the oldest, resumed by the game's loader: the party's
// square, what the champions carry, the object in hand and the objects the
// timers name are the builder's.
class BuilderSavedGameTest : public RealDungeonFileTest,
                             public ::testing::WithParamInterface<const char*> {};

std::string FixturePath() {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  return source ? std::string(source) + "/tests/fixtures/saved_game.dungeon" : "";
}

// The first object of a database on a square, RNeof when there is none.
RN OnSquare(int32_t level, int32_t x, int32_t y, DatabaseNumber db) {
  for (RN r = GetFirstObjectOnLevel(level, x, y); r != RNeof && r != RNnul; r = NextObject(r))
    if (GetDBNumber(r) == db) return r;
  return RNeof;
}

TEST_P(BuilderSavedGameTest, ResumesNamingTheSameThings) {
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  builder::DungeonSource source;
  std::string error;
  ASSERT_TRUE(builder::LoadDungeonSource(FixturePath(), source, error)) << error;
  const bool oldest = std::string(GetParam()) == "--form=@";
  const std::string path = FixturePath();
  std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(path.c_str()),
                             const_cast<char*>("VYRGAME2.DAT")};
  if (oldest) args.push_back(const_cast<char*>("--form=@"));
  ASSERT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);

  // Each labelled object's record as the builder writes it (its words after
  // the chain word are the same in every form).
  builder::DungeonFileImage image;
  ASSERT_TRUE(builder::BuildDungeonImage(source, builder::kCurrentLayout, image, error)) << error;
  auto sameRecord = [&image](RN r, const std::string& label) {
    const uint16_t name = image.labelNames.at(label);
    const int db = image.section.indexDB[name] & 15;
    const int number = image.section.indexRecord[name];
    if (!IsValidRN(r) || GetDBNumber(r) != db) return false;
    const uint8_t* record = GetRecordAddress(r);
    const size_t size = static_cast<size_t>(image.recordSize[db]);
    return record && std::memcmp(record + 2, image.records[db].data() + number * size + 2, size - 2) == 0;
  };

  d.newGame = 0;
  dialogChoices = {2};
  RoutineResults.shortResult = 0;
  RunRoutine(RID_LoadGame);
  ASSERT_FALSE(DialogWasShown("SAVED GAME DAMAGED!")) << DungeonReadError();
  ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
  ASSERT_FALSE(FatalErrorPending());
  EXPECT_EQ(LastConvertedForm().version, oldest ? '@' : 'B');

  EXPECT_EQ(d.partyLevel, 1);
  EXPECT_EQ(d.partyX, 1);
  EXPECT_EQ(d.partyY, 1);
  EXPECT_EQ(d.partyFacing, 2);
  EXPECT_EQ(d.gameTime, 500u);
  ASSERT_EQ(d.characterCount, 2);
  EXPECT_EQ(std::string(d.characters[0].name), "ARRA");
  EXPECT_EQ(std::string(d.characters[1].name), "BEK");
  EXPECT_TRUE(sameRecord(GetPossession(d.characters[0], SLOT_READY_HAND), "sword"));
  EXPECT_TRUE(sameRecord(GetPossession(d.characters[0], SLOT_HEAD), "helm"));
  EXPECT_TRUE(sameRecord(GetPossession(d.characters[1], 6), "flask"));
  EXPECT_TRUE(sameRecord(GetPossession(d.characters[1], 13), "apple"));
  EXPECT_EQ(GetPossession(d.characters[0], SLOT_TORSO), RNnul);
  EXPECT_TRUE(sameRecord(d.objectInHand, "torch"));
  // A caster's mana, wisdom and experience as the game block gives them.
  EXPECT_EQ(d.characters[1].mana, 45);
  EXPECT_EQ(d.characters[1].maxMana, 45);
  EXPECT_EQ(GetAttributeCurrent(d.characters[1], ATTR_WISDOM), 70);
  EXPECT_EQ(GetAttributeMaximum(d.characters[1], ATTR_WISDOM), 70);
  EXPECT_EQ(GetSkillExperience(d.characters[1], 17), 3000u);
  EXPECT_EQ(d.characters[0].mana, 0);
  EXPECT_EQ(GetSkillExperience(d.characters[0], 0), 0u);

  // Each timer names the object that lies on its square.
  const RN missile = OnSquare(1, 2, 2, DB_MISSILE);
  const RN cloud = OnSquare(1, 1, 2, DB_CLOUD);
  const RN group = OnSquare(1, 2, 1, DB_MONSTER);
  ASSERT_NE(missile, RNeof);
  ASSERT_NE(cloud, RNeof);
  ASSERT_NE(group, RNeof);
  int found = 0;
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[i]];
    if (t.type == TT_MISSILE) {
      ++found;
      EXPECT_EQ(TimerWord6(t), missile);
      EXPECT_EQ(TimerParam(t), 2 | 2 << 5 | 1 << 10 | 2 << 12);
      EXPECT_EQ(TimerTime(t), 501u);
    } else if (t.type == TT_CLOUD) {
      ++found;
      EXPECT_EQ(TimerParam(t), cloud);
      EXPECT_EQ(TimerTime(t), 502u);
    } else if (t.type == TT_MOVE_GROUP) {
      ++found;
      EXPECT_EQ(TimerParam(t), group);
      EXPECT_EQ(TimerLevel(t), 1);
    }
  }
  EXPECT_EQ(found, 3);
  // The missile still carries its flying object.
  const uint8_t* m = GetRecordAddress(missile);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(sameRecord(LoadWord(m + 2), "dart"));
}

// Cut anywhere, the builder's save is refused as damaged and ends cleanly.
TEST_P(BuilderSavedGameTest, EveryTruncationIsRefusedAsDamaged) {
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  builder::DungeonSource source;
  std::string error;
  ASSERT_TRUE(builder::LoadDungeonSource(FixturePath(), source, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(builder::WriteSavedGame(source, std::string(GetParam()) == "--form=@", bytes, error)) << error;
  const std::string file(bytes.begin(), bytes.end());
  for (size_t n = 0; n < file.size(); n += 7) {
    WriteWholeFile("CUT.DAT", file.substr(0, n));
    const char* problem = nullptr;
    ASSERT_EQ(ReadSavedGameFile("CUT.DAT", &problem), SAVED_GAME_DAMAGED) << n;
    ASSERT_NE(problem, nullptr) << n;
    ASSERT_FALSE(FatalErrorPending()) << n;
  }
  WriteWholeFile("WHOLE.DAT", file);
  EXPECT_EQ(ReadSavedGameFile("WHOLE.DAT"), SAVED_GAME_READ);
}

INSTANTIATE_TEST_SUITE_P(BothForms, BuilderSavedGameTest, ::testing::Values("--form=B", "--form=@"));

}  // namespace

namespace {

// A source without a game block, or one the oldest form cannot hold, gives
// no save.
TEST(BuilderSavedGame, IsRefusedWithoutAGameBlockOrWhereTheFormCannotHoldIt) {
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  const std::string dungeon = "dungeon \"N\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n...\n...\nend\n";
  struct Case {
    std::string tail;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "the source has no game block"},
      {"weapon 0 1 1 type=1 index-keep\ngame\nparty 0 1 1 north\nend\n", "index-keep needs the object index"},
  };
  for (const Case& c : cases) {
    builder::DungeonSource source;
    std::string error;
    ASSERT_TRUE(builder::ParseDungeonSource(dungeon + c.tail, "n.dungeon", source, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(builder::WriteSavedGame(source, true, bytes, error)) << c.tail;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
  }
}

// The saved game of the missiles replay, resumed and run tick by tick with
// the game's own timer handlers: the fireball's place word steps east, the
// burst kills the weak member and the strong one closes the gap, the death
// cloud fades 110, 70, 30, the drops land, the poison cloud fades 12, 9, 6, 3
// and the dagger falls on row 1.
TEST_F(RealDungeonFileTest, TheMissilesOfASavedGameFlyAndBurst) {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::string path = std::string(root) + "/tests/game/replay/missiles.dungeon";
  std::vector<char*> args = {const_cast<char*>("save"), const_cast<char*>(path.c_str()),
                             const_cast<char*>("VYRGAME2.DAT")};
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  ASSERT_EQ(builder::RunSaveCommand(static_cast<int>(args.size()), args.data()), 0);
  d.newGame = 0;
  dialogChoices = {2};
  RoutineResults.shortResult = 0;
  RunRoutine(RID_LoadGame);
  ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
  ResetTimerHandlers();
  RegisterTimerHandler(TT_CLOUD, ProcessCloud);
  RegisterTimerHandler(TT_MISSILE_START, ProcessMissile);
  RegisterTimerHandler(TT_MISSILE, ProcessMissile);

  auto things = [](int x, int y, DatabaseNumber db) {
    std::vector<RN> out;
    for (RN r = GetFirstObjectOnLevel(0, x, y); r != RNeof && r != RNnul; r = NextObject(r))
      if (GetDBNumber(r) == db) out.push_back(r);
    return out;
  };
  auto cloudAt = [&](int x, int y, int type) {
    for (RN c : things(x, y, DB_CLOUD))
      if (GetCloudRecord(c)->Type() == type) return GetCloudRecord(c)->Strength();
    return -1;
  };
  const RN fireball = things(2, 2, DB_MISSILE).at(0);
  std::vector<int> places, poison, death;
  for (uint32_t t = 101; t <= 125; ++t) {
    d.gameTime = t;
    ProcessTimers();
    for (int32_t i = 0; i < timerQueue.count; ++i) {
      const TimerRecord& r = timerQueue.timers[timerQueue.timerIndex[i]];
      if (r.type == TT_MISSILE && TimerWord6(r) == fireball) places.push_back(TimerParam(r) & 0x3ff);
    }
    poison.push_back(cloudAt(5, 4, kCloudPoison));
    if (cloudAt(8, 2, kCloudMonsterDeath) >= 0 || !death.empty()) death.push_back(cloudAt(8, 2, kCloudMonsterDeath));
  }
  // From the front cell of (2, 2) onto (3, 2) at once, then two ticks a
  // square to (8, 2), in row 2.
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.front() & 0x1f, 3);
  EXPECT_EQ(places.back() & 0x1f, 8);
  for (int p : places) EXPECT_EQ(p >> 5, 2);
  EXPECT_EQ(std::vector<int>(poison.begin(), poison.begin() + 5), (std::vector<int>{9, 6, 3, -1, -1}));
  ASSERT_GE(death.size(), 4u);
  EXPECT_EQ(std::vector<int>(death.begin(), death.begin() + 4), (std::vector<int>{110, 70, 30, -1}));
  const std::vector<RN> group = things(8, 2, DB_MONSTER);
  ASSERT_EQ(group.size(), 1u);
  const MonsterRecord* m = GetMonsterRecord(group[0]);
  EXPECT_EQ(m->IndexOfLastMonster(), 0);
  EXPECT_GT(m->HitPoints(0), 100);
  EXPECT_LT(m->HitPoints(0), 300);
  EXPECT_FALSE(things(8, 2, DB_WEAPON).empty());    // the drop list's weapon
  EXPECT_FALSE(things(8, 2, DB_CLOTHING).empty());  // and its clothing
  bool dagger = false;
  for (int x = 1; x < 9; ++x) dagger = dagger || !things(x, 1, DB_WEAPON).empty();
  EXPECT_TRUE(dagger);
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const uint8_t type = timerQueue.timers[timerQueue.timerIndex[i]].type;
    EXPECT_TRUE(type != TT_CLOUD && type != TT_MISSILE && type != TT_MISSILE_START) << int(type);
  }
}

}  // namespace
