/*
 * Exercises the DSA script machine from packed square locations up to its tables, flags and
 * globals. The fixture starts each test with a fresh DSATable and afterwards releases what the
 * machine, the store and the dungeon hold. Script runs go through the slots of the global scripts
 * table, so a test puts a recording executor there and reads back what reached it. Descriptors
 * handed to SetDSA belong to the table, while the flags also pass through the keyed record store,
 * which must be open first.
 */
#include "dsa/dsa.h"

#include <cstring>

#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/trace.h"
#include "dsa/registration.h"
#include "dungeon/records.h"
#include "dsa/script_service.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

class DSATest : public FrameTest {
 protected:
  // DSATable is global, so it is initialised again for each test; the table test relies on slot 7
  // starting empty.
  void SetUp() override {
    FrameTest::SetUp();
    InitDSATable(DSATable);
  }
  // Runs after tests that made no descriptors, records, dungeon or globals too, so each of these
  // releases has to accept having nothing to release.
  void TearDown() override {
    ClearDSATable(DSATable);
    ClearKeyedRecordStore();
    DestroyDatabaseTable();
    FreeDSAGlobalVariables();
    FrameTest::TearDown();
  }
};

// The machine's registration fills its own slot: the play file's
// script-trace switch reaches it.
TEST_F(DSATest, RegistrationFillsTheTraceSwitch) {
  RegisterDSASubsystem();
  EXPECT_NE(scripts.StopDSATrace, kScriptDefaults.StopDSATrace);
  SetTraceOption(2, true);
  EXPECT_TRUE(dsaTrace);
  SetTraceOption(2, false);
  EXPECT_FALSE(dsaTrace);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(DSATest, PackedLocations) {
  // The position sits at bit 16, the level at bit 10, x at bit 5 and y at bit 0: 65536 + 2 * 1024
  // + 3 * 32 + 4 = 0x10864.
  EXPECT_EQ(PackLocation(2, 3, 4, 1), 0x10864);
  // Bits 18 and 31 lie above the 18 bits in use and must not leak into a field, even when the word
  // is negative.
  const Location l = UnpackLocation(0x10864 | 0x40000 | static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(l.level, 2);
  EXPECT_EQ(l.x, 3);
  EXPECT_EQ(l.y, 4);
  EXPECT_EQ(l.position, 1);
  EXPECT_EQ(PackLocation(UnpackLocation(PackLocation(63, 31, 31, 3))), 0x3ffff);
}

TEST_F(DSATest, LocationsAreValidOnlyInsideTheirLevel) {
  EXPECT_FALSE(IsLocationValid({0, 0, 0, 0}));  // no dungeon: no level at all
  vyrtest::DungeonBuilder b;
  // The two sizes differ so that bounds are taken from the location's own level: x 31, y 31 is the
  // last square of level 1 but far outside level 0.
  b.AddLevel(10, 6);
  b.AddLevel(32, 32);
  b.Build();
  const struct {
    Location l;
    bool valid;
  } cases[] = {
      {{0, 9, 5, 3}, true},  {{0, 10, 5, 0}, false}, {{0, 9, 6, 0}, false}, {{0, -1, 0, 0}, false},
      {{0, 0, -1, 0}, false}, {{1, 31, 31, 0}, true}, {{2, 0, 0, 0}, false}, {{-1, 0, 0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsLocationValid(c.l), c.valid) << c.l.level << " " << c.l.x << " " << c.l.y;
}

TEST_F(DSATest, FilterParameterBlocksNest) {
  FilterParameterBlock outer, inner;
  // Begin returns the block that was current, here none, and End takes it back, so each caller
  // must keep that pointer to restore the outer block.
  FilterParameterBlock* saved = BeginFilterParameters(&outer, 3);
  EXPECT_EQ(saved, nullptr);
  SetFilterParameter(3, 30);
  SetFilterParameter(4, 40);  // beyond the count: ignored
  FilterParameterBlock* savedInner = BeginFilterParameters(&inner, 99);
  // Word 0 holds the count, cut down from 99 to the capacity.
  EXPECT_EQ(inner.word[0], kFilterParameterCapacity);
  SetFilterParameter(31, 5);
  EXPECT_EQ(GetFilterParameter(31), 5);
  EndFilterParameters(savedInner);
  EXPECT_EQ(GetFilterParameter(3), 30);
  EXPECT_EQ(GetFilterParameter(4), 0);
  EXPECT_EQ(outer.word[4], 0);
  // Index 0 reads as 0 although word 0 holds the count 3: parameters are numbered from 1.
  EXPECT_EQ(GetFilterParameter(0), 0);
  EndFilterParameters(saved);
  EXPECT_EQ(GetFilterParameter(3), 0);
}

struct RunSeen {
  int calls = 0;
  RN actuator = 0;
  // Starts at -1 so that a run that never happened differs from both flag values, 0 and 1.
  int32_t filterFlag = -1;
  uint8_t busyDuringRun = 0;
  bool flagsClear = false;
};
RunSeen seen;

void RecordingRunDSA(RN actuator, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t filterFlag,
                     DSALocalVariables* locals) {
  ++seen.calls;
  seen.actuator = actuator;
  seen.filterFlag = filterFlag;
  // The busy flag is copied during the call because it is already back to 0 when the entry
  // returns.
  seen.busyDuringRun = aiFilterFlag;
  uint8_t zero[100] = {};
  seen.flagsClear = std::memcmp(locals->flags, zero, 100) == 0;
}

TEST_F(DSATest, EntriesRunTheExecutor) {
  seen = RunSeen{};
  scripts.RunDSA = RecordingRunDSA;
  DSALocalVariables locals;
  std::memset(&locals, 0, sizeof locals);
  RunFilterDSA(12, nullptr, 0, 1, 2, 3, &aiFilterFlag, &locals);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.actuator, 12);
  EXPECT_EQ(seen.filterFlag, 1);
  EXPECT_EQ(seen.busyDuringRun, 1);
  EXPECT_EQ(aiFilterFlag, 0);
  // This entry takes no locals from the caller; the ones it supplies must reach the executor with
  // their flags clear.
  RunDSAForCellMessage(13, nullptr, 0, 1, 2, 3);
  EXPECT_EQ(seen.filterFlag, 0);
  EXPECT_TRUE(seen.flagsClear);
  RunDSAForCellFlag(14, nullptr, 0, 1, 2, 3);
  EXPECT_EQ(seen.calls, 3);
  // The monster AI's filters, through the script table, run with its busy
  // flag set (the machine's registration fills the slot).
  RegisterDSASubsystem();
  // Cleared so that the 1 expected below comes from this run. Registration leaves the recording
  // executor in place, or the count would not reach 4.
  seen.busyDuringRun = 0;
  scripts.RunMonsterAIFilter(15, nullptr, 0, 1, 2, 3, &locals);
  EXPECT_EQ(seen.calls, 4);
  EXPECT_EQ(seen.actuator, 15);
  EXPECT_EQ(seen.filterFlag, 1);
  EXPECT_EQ(seen.busyDuringRun, 1);
  EXPECT_EQ(aiFilterFlag, 0);
  EXPECT_TRUE(Headless().boxes.empty());
}

TEST_F(DSATest, WithoutTheExecutorAScriptIsAMissingService) {
  RunDSAForCellMessage(12, nullptr, 0, 1, 2, 3);
  EXPECT_TRUE(FatalErrorPending());
  ASSERT_FALSE(Headless().boxes.empty());
}

TEST_F(DSATest, TheDSATable) {
  EXPECT_EQ(GetDSA(DSATable, 7), nullptr);
  DSADescriptor* first = NewDSADescriptor();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "New DSA");
  EXPECT_EQ(first->stateCount, 0);
  // A descriptor with a state and an action, replaced: the sanitizer build
  // sees any of them leak.
  first->stateCount = 2;
  first->states = static_cast<DSAState**>(AllocateMemory(2 * sizeof(DSAState*)));
  // A null state is allowed within the count, so releasing a descriptor has to skip it.
  first->states[0] = nullptr;
  first->states[1] = static_cast<DSAState*>(AllocateMemory(sizeof(DSAState)));
  first->states[1]->actionCount = 1;
  first->states[1]->actions = static_cast<DSAAction*>(AllocateMemory(sizeof(DSAAction)));
  first->states[1]->actions[0] = {0, 1, static_cast<uint16_t*>(AllocateMemory(2))};
  SetDSA(DSATable, 7, first);
  EXPECT_EQ(GetDSA(DSATable, 7), first);
  DSADescriptor* second = NewDSADescriptor();
  // The table releases the descriptor it replaces, so first must not be used from here on.
  SetDSA(DSATable, 7, second);
  EXPECT_EQ(GetDSA(DSATable, 7), second);
  // A negative index quietly gives null, whereas 256 below raises a fatal error.
  EXPECT_EQ(GetDSA(DSATable, -1), nullptr);
  EXPECT_FALSE(FatalErrorPending());

  DSATable.flags[3] = 5;
  ClearDSATable(DSATable);
  EXPECT_EQ(GetDSA(DSATable, 7), nullptr);
  EXPECT_EQ(DSATable.flags[3], 0u);

  EXPECT_EQ(GetDSA(DSATable, 256), nullptr);
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(LastSystemErrorCode(), 0);
  EXPECT_EQ(Headless().boxes.at(0).text, "System Error  0\nDSA index > 255");
  SetDSA(DSATable, 300, NewDSADescriptor());  // refused, and not leaked
  EXPECT_EQ(GetDSA(DSATable, 255), nullptr);
}

TEST_F(DSATest, FlagsTravelInTheStore) {
  ASSERT_TRUE(OpenKeyedRecordStore());
  for (uint32_t i = 0; i < 8; ++i) DSATable.flags[i] = 0x01010101u * (i + 1);
  StoreDSAFlags(DSATable);
  // Zeroed so that the values checked below can come only from the store.
  std::memset(DSATable.flags, 0, sizeof DSATable.flags);
  // A file's DSAs were read (mode 1): the saved set still comes back.
  DSATable.mode = 1;
  RestoreDSAFlags(DSATable);
  EXPECT_EQ(DSATable.flags[7], 0x08080808u);
  EXPECT_EQ(DSATable.mode, 0);
  // Mode 256 sets the flags instead of reading the record, which stays in the store with its eight
  // words.
  DSATable.mode = 256;
  RestoreDSAFlags(DSATable);
  EXPECT_EQ(DSATable.flags[0], 0xffffffffu);
  // A record of another length than 8 words: every flag clear.
  int32_t buffer[8];
  ASSERT_EQ(TakeKeyedRecord(KEY_DSA_FLAGS, buffer, 8), 8);
  ASSERT_TRUE(StoreKeyedRecord(KEY_DSA_FLAGS, buffer, 7));
  RestoreDSAFlags(DSATable);
  EXPECT_EQ(DSATable.flags[0], 0u);
}

TEST_F(DSATest, LevelIndexAndGlobals) {
  ClearDSALevelIndex();
  EXPECT_EQ(GetDSALevelEntry(3, 4), kNoDSA);
  // Level 63 and slot 31 are the last valid pair; one past either is refused on writing and reads
  // as kNoDSA.
  EXPECT_TRUE(SetDSALevelEntry(63, 31, 9));
  EXPECT_EQ(GetDSALevelEntry(63, 31), 9);
  EXPECT_FALSE(SetDSALevelEntry(64, 0, 9));
  EXPECT_FALSE(SetDSALevelEntry(0, 32, 9));
  EXPECT_EQ(GetDSALevelEntry(0, 32), kNoDSA);
  // The size is rounded up: asking for 17 gives 32 variables, the added ones zero.
  ASSERT_TRUE(ResizeDSAGlobalVariables(17));
  EXPECT_EQ(DSAGlobalVariables.count, 32);
  EXPECT_EQ(DSAGlobalVariables.values[31], 0);
}

}  // namespace
