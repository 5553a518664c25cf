/*
 * Runs the save and load routines from end to end on a small built dungeon, with scripted dialog
 * answers in place of a player. A typical test writes the dungeon file, starts a new game from it,
 * populates and saves it, then forgets the game in memory and resumes from the slot. Others damage
 * the files or the live tables between those steps, or inject file faults, and check what is
 * refused and what stays on disk. The game lives in globals such as d, so the order of the steps
 * matters, and dialogs and message boxes are logged for the checks.
 */
#include "saves/saved_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "common/champion_fields.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/checks.h"
#include "dungeon/database.h"
#include "dungeon/extended_features.h"
#include "saves/game_files.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "support/save_fixture.h"
#include "support/save_test.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "game/timer_queue.h"
#include "dungeon/dungeon_file.h"
#include "support/dialog_driver.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"
#include "frame/playback.h"

namespace {

using namespace vyrtest;

class SavedGameTest : public SaveTest {
 protected:
  // Owned from SetUp until WriteDungeon, which empties it once the dungeon is on disk.
  std::unique_ptr<DungeonBuilder> builder;

  void SetUp() override {
    SaveTest::SetUp();
    builder = BuildSmallDungeon();
  }
  void TearDown() override {
    // Released before the base class takes down what SetUp built first.
    builder.reset();
    SaveTest::TearDown();
  }

  // Writes the builder's dungeon as a dungeon file, which then replaces it.
  void WriteDungeon(const char* name) {
    // An ASSERT in a helper returns from the helper alone; the calling test goes on.
    ASSERT_TRUE(WriteDungeonFile(name));
    builder.reset();
    // Nothing of the dungeon stays in memory, so a later load has to get it from the file.
    ReleaseLoadedDungeon();
  }

  // A new game from "dungeon.dat", entered and populated.
  void StartPopulatedGame() {
    WriteDungeon("dungeon.dat");
    d.newGame = 1;
    // Cleared first, so that a 1 afterwards can only have been set by the routine.
    RoutineResults.shortResult = 0;
    RunRoutine(RID_LoadGame);
    ASSERT_EQ(RoutineResults.shortResult, 1);
    ASSERT_FALSE(FatalErrorPending());
    d.newGame = 0;
    SetPartyLevel(d.partyLevel);  // as entering the dungeon does
    ActivateLevelMonsterGroups();
    PopulateGame();
  }
  // Answers the save menu (1 saves and plays on, 2 saves and quits), then the slot chooser. Slots
  // count from 1 here: slot 1 is VYRGAME.DAT and slot 2 is VYRGAME2.DAT. SetChosenSlot and
  // SlotFileName count from 0 instead.
  void Save(int16_t choice, int16_t slot) {
    RunSave({choice, slot, 1});
  }
  // Loads a saved game with the given answers, the slot first and then any follow-up dialogs.
  // Gives 1 when a game was loaded or a new one started, and -1 when the player backed out.
  int16_t Resume(std::initializer_list<int16_t> choices) {
    d.newGame = 0;
    dialogChoices = choices;
    RoutineResults.shortResult = 0;
    RunRoutine(RID_LoadGame);
    return RoutineResults.shortResult;
  }
};

// ---- the format ----------------------------------------------------------------------------

TEST(SaveFormatTest, ScrambleIsItsOwnInverseAndItsCheckIsTheWordCheck) {
  uint8_t block[64];
  // Bytes that differ from their neighbours, so a swapped or skipped word would show in the
  // comparison.
  for (int i = 0; i < 64; ++i) block[i] = static_cast<uint8_t>(i * 37 + 1);
  uint8_t copy[64];
  std::memcpy(copy, block, sizeof copy);
  for (uint16_t key : {0, 0x1234, 0xffff}) {
    // Taken while the block is still plain. ScrambleWords must return this same value both when it
    // scrambles and when it restores.
    const uint16_t plainCheck = ChecksumWords(block, key, 32);
    EXPECT_EQ(ScrambleWords(block, key, 32), plainCheck);
    // Words are read high byte first. Under key 0, word 0 stays 0x0126, while word 1 goes from
    // 0x4b70 to 0x4b50, a change of exactly 32.
    if (key == 0) {
      EXPECT_EQ(block[0] << 8 | block[1], copy[0] << 8 | copy[1]);  // word 0 under key 0
      // Word 1 is combined with n = 32.
      EXPECT_EQ((block[2] << 8 | block[3]) ^ (copy[2] << 8 | copy[3]), 32);
    }
    // The second pass restores the block and still reports the check of the plain bytes, so a
    // reader can verify a block while unscrambling it.
    EXPECT_EQ(ScrambleWords(block, key, 32), plainCheck);
    EXPECT_EQ(std::memcmp(block, copy, sizeof copy), 0);
  }
}

// ---- a save and its resume ---------------------------------------------------------------------

TEST_F(SavedGameTest, ASaveToSlotTwoResumesIntoTheSameGame) {
  StartPopulatedGame();
  // Taken before the save, which lifts the weight of the object in hand off the leader while it
  // writes and puts it back afterwards. That object weighs 7 here.
  const uint16_t loadBefore = d.characters[0].load;
  Save(1, 2);
  ASSERT_FALSE(FatalErrorPending());
  ASSERT_TRUE(dir->Exists("VYRGAME2.DAT"));
  EXPECT_FALSE(dir->Exists("VYRGAME2.BAK"));  // no previous game to keep
  EXPECT_FALSE(dir->Exists("VYRGAME2.TMP"));
  EXPECT_TRUE(DialogWasShown("SAVING GAME . . ."));
  EXPECT_FALSE(DialogWasShown("UNABLE TO SAVE GAME!"));
  EXPECT_EQ(d.characters[0].load, loadBefore);  // the weight in hand is back
  EXPECT_EQ(d.restartAvailable, 1);
  // The file holds the leader's load without the object in hand.
  EXPECT_EQ(LoadWord(writtenGame.champions.data() + 272), loadBefore - 7);

  // Without this the comparison below could pass on values left over in memory instead of values
  // read from the file.
  ForgetGame();
  ASSERT_EQ(Resume({2}), 1);
  ASSERT_FALSE(FatalErrorPending());
  EXPECT_TRUE(DialogWasShown("LOADING GAME . . ."));
  EXPECT_EQ(CompareSnapshots(writtenGame, TakeSnapshot()), "");
  EXPECT_EQ(DSAGlobalVariables.count, 32);
  int32_t* data = nullptr;
  // The result is the record's length, and it is asserted because data[2] is valid only for a
  // record of at least three values.
  ASSERT_EQ(FindKeyedRecord(KEY_TEXT + 4, &data), 3);
  EXPECT_EQ(data[2], 33);
}

// SAVE AND QUIT: the end screen comes first, with the weight in hand still
// off the leader and no restart offered; both follow when it returns.
TEST_F(SavedGameTest, SaveAndQuitCompletesTheSaveWhenTheEndScreenReturns) {
  StartPopulatedGame();
  // Starts at 0 so that the 1 seen at the end must come from this save.
  d.restartAvailable = 0;
  const uint16_t loadBefore = d.characters[d.leader].load;
  Save(2, 2);
  ASSERT_EQ(endOfGameShown, 1);
  // The endOfGame values were captured while the end screen was up, so they show the state in the
  // middle of the save; the d fields below show it after the return.
  EXPECT_EQ(endOfGameRestartAvailable, 0);
  EXPECT_EQ(endOfGameLeaderLoad, loadBefore - 7);
  EXPECT_EQ(d.restartAvailable, 1);
  EXPECT_EQ(d.characters[d.leader].load, loadBefore);
}

TEST_F(SavedGameTest, TheHeaderHoldsDefinedBytesAndItsChecksVerify) {
  StartPopulatedGame();
  Save(2, 2);  // SAVE AND QUIT
  EXPECT_EQ(endOfGameShown, 1);
  const std::string file = dir->Read("VYRGAME2.DAT");
  ASSERT_GT(fileSettings.extendedFeaturesSize, -1);
  // Find the header behind the section: the section's own size.
  const int h = OpenFile(reinterpret_cast<const char*>(d.saveFileName), "rb");
  ASSERT_GE(h, 0);
  // The extended features section comes first in the file, and its size is therefore the offset of
  // the save header.
  const int32_t section = ReadExtendedFeatures(h);
  CloseFile(h);
  ASSERT_GT(section, 0);
  std::string header = file.substr(static_cast<size_t>(section), kSaveHeaderSize);
  for (int i = 0; i < 254; ++i) ASSERT_EQ(header[static_cast<size_t>(i)], 0) << i;
  uint8_t bytes[kSaveHeaderSize];
  std::memcpy(bytes, header.data(), sizeof bytes);
  // Only the second half of the header is scrambled: 128 words from byte 256, under key 0. The
  // first half is read as it stands.
  ScrambleWords(bytes + 256, 0, 128);
  EXPECT_TRUE(SaveHeaderCheckHolds(bytes));
  EXPECT_EQ(bytes[SH_SAVE_AND_PLAY], 0);
  // All five block keys are zero, which is why the global block can be unscrambled with key 0 in
  // the validation test further down.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[SH_BLOCK_KEYS + 2 * i] | bytes[SH_BLOCK_KEYS + 2 * i + 1], 0);
  // No allocator fill anywhere in the unused bytes.
  for (int i : {256, 299, 302, 305, 354, 375}) EXPECT_EQ(bytes[i], 0) << i;
  // The timers at their full capacity: 14 bytes a record, after the groups.
  EXPECT_GE(file.size(), static_cast<size_t>(section) + 512 + 128 + 16 * 60 + 3328 + 14 * 100);
}

TEST_F(SavedGameTest, AnotherSaveKeepsThePreviousGameAsTheBackup) {
  StartPopulatedGame();
  Save(1, 2);
  const std::string first = dir->Read("VYRGAME2.DAT");
  // Moves the game on so that the two files differ; with equal contents the backup checks would
  // prove nothing.
  d.gameTime += 100;
  Save(1, 2);
  const std::string second = dir->Read("VYRGAME2.DAT");
  EXPECT_NE(first, second);
  EXPECT_EQ(dir->Read("VYRGAME2.BAK"), first);
  d.gameTime += 100;
  Save(1, 2);
  // One generation is kept: the third save pushes out the first game and leaves the second as the
  // backup.
  EXPECT_EQ(dir->Read("VYRGAME2.BAK"), second);
  EXPECT_FALSE(dir->Exists("VYRGAME2.TMP"));
  EXPECT_FALSE(dir->Exists("VYRGAME2.OBK"));
  EXPECT_FALSE(dir->Exists("VYRGAME.DAT"));
}

// Every write, flush, close and rename of a save, failed in turn: the save
// says so, and the slot and its backup are as they were and load.
TEST_F(SavedGameTest, AFaultAnywhereInASaveLeavesTheSlotAndBackupAsTheyWere) {
  StartPopulatedGame();
  // Two saves at different times, so the slot and its backup both exist and can be told apart.
  Save(1, 3);
  d.gameTime += 50;
  Save(1, 3);
  const std::string slot = dir->Read("VYRGAME3.DAT");
  const std::string backup = dir->Read("VYRGAME3.BAK");
  d.gameTime += 50;
  // Zero-based, so this is VYRGAME3.DAT, the same file Save(1, 3) wrote.
  SetChosenSlot(2);
  // One kind of file operation with its two fault counters: pass is how many calls go through
  // first, fail how many fail after that.
  struct Kind {
    const char* name;
    int* fail;
    int* pass;
  } kinds[] = {{"write", &fileFaults.failWrites, &fileFaults.passWrites},
               {"flush", &fileFaults.failFlushes, &fileFaults.passFlushes},
               {"close", &fileFaults.failCloses, &fileFaults.passCloses},
               {"rename", &fileFaults.failRenames, &fileFaults.passRenames}};
  for (const Kind& k : kinds) {
    int faults = 0;
    // Moves the fault one operation later on each round. If a save made 5 writes, n = 0 to 4 would
    // each hit one, and n = 5 would find nothing left to fail and end the loop. A failed save
    // leaves the slot unchanged, so each round starts from the same files.
    for (int n = 0; n < 1000; ++n) {
      *k.fail = 1;
      *k.pass = n;
      uint32_t a, b;
      const bool saved = WriteGameToSlot(true, &a, &b);
      // The counter drops to 0 when the fault is used up. It has to be read before the next line
      // clears both counters.
      const bool injected = *k.fail == 0;
      *k.fail = *k.pass = 0;
      ASSERT_FALSE(FatalErrorPending()) << k.name << " " << n;
      if (!injected) {
        ASSERT_TRUE(saved) << k.name << " " << n;
        break;
      }
      ++faults;
      if (saved) {
        // A fault that came after the new game was in place (removing the
        // old backup) still leaves a whole game and a whole backup.
        EXPECT_EQ(dir->Read("VYRGAME3.BAK"), slot) << k.name << " " << n;
      } else {
        ASSERT_EQ(dir->Read("VYRGAME3.DAT"), slot) << k.name << " " << n;
        ASSERT_EQ(dir->Read("VYRGAME3.BAK"), backup) << k.name << " " << n;
      }
      EXPECT_FALSE(dir->Exists("VYRGAME3.TMP")) << k.name << " " << n;
      // The slot now holds the new game, so the stored contents no longer describe it and further
      // rounds could not be compared.
      if (saved) break;
    }
    // Guards against a loop that ends at once because the fault never reached the save code.
    EXPECT_GT(faults, 0) << k.name;
    // Put the slot back as it was for the next kind.
    WriteWholeFile("VYRGAME3.DAT", slot);
    WriteWholeFile("VYRGAME3.BAK", backup);
  }
  // The slot still loads.
  ForgetGame();
  EXPECT_EQ(ReadSavedGameFile("VYRGAME3.DAT"), SAVED_GAME_READ);
}

// An enciphered save records the signature of the file as written, the same
// one its load records.
TEST_F(SavedGameTest, AnEncipheredSaveRecordsTheSignatureOfTheBytesOnDisk) {
  StartPopulatedGame();
  // Makes the save enciphered, as if the current game had been loaded from an enciphered file.
  fileSettings.loadedEnciphered = true;
  SetChosenSlot(2);
  uint32_t first = 0, second = 0;
  ASSERT_TRUE(WriteGameToSlot(true, &first, &second));
  const int h = OpenFile(reinterpret_cast<const char*>(d.saveFileName), "rb");
  ASSERT_GT(h, 0);
  uint32_t onDisk = 0, onDiskSecond = 0;
  // Computed from the raw bytes on disk. A signature taken over the data before enciphering would
  // not match it.
  ComputeFileSignature(h, &onDisk, &onDiskSecond);
  CloseFile(h);
  EXPECT_EQ(first, onDisk);
  EXPECT_EQ(second, onDiskSecond);
  fileSettings.loadedEnciphered = false;
}

TEST_F(SavedGameTest, AFailedSaveSaysSo) {
  StartPopulatedGame();
  fileFaults.failWrites = 1;
  // Three writes succeed and the fourth fails, so the temporary file is already begun and has to
  // be removed again.
  fileFaults.passWrites = 3;
  Save(1, 1);
  EXPECT_TRUE(DialogWasShown("UNABLE TO SAVE GAME!"));
  EXPECT_FALSE(dir->Exists("VYRGAME.DAT"));
  EXPECT_FALSE(dir->Exists("VYRGAME.TMP"));
  EXPECT_EQ(d.restartAvailable, 0);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(SavedGameTest, CancelAndDisabledSavesWriteNothing) {
  StartPopulatedGame();
  // Set beforehand to show that cancelling, choice 3, clears it.
  hideMenu = true;
  dialogChoices = {3};
  RunRoutine(RID_SaveGame);
  EXPECT_FALSE(hideMenu);
  savedGameState.savesDisabled = true;
  dialogChoices = {1};
  RunRoutine(RID_SaveGame);
  EXPECT_TRUE(DialogWasShown("SAVES ARE DISABLED"));
  for (int s = 0; s < 4; ++s) EXPECT_FALSE(dir->Exists(SlotFileName(s)));
  // Both routines have run to their end; neither is still waiting on the stack for an answer.
  EXPECT_EQ(RoutineStackDepth(), 0);
}

// ---- damaged and missing files ---------------------------------------------------------------

TEST_F(SavedGameTest, EveryTruncationOfASaveIsRefusedAsDamaged) {
  StartPopulatedGame();
  Save(1, 1);
  const std::string file = dir->Read("VYRGAME.DAT");
  // Tries each length below 1500, then each 17th, since every step is a whole read. A file of
  // 10000 bytes would take 1500 + 500 = 2000 reads.
  for (size_t n = 0; n < file.size(); n += (n < 1500 ? 1 : 17)) {
    WriteWholeFile("CUT.DAT", file.substr(0, n));
    const char* problem = nullptr;
    ASSERT_EQ(ReadSavedGameFile("CUT.DAT", &problem), SAVED_GAME_DAMAGED) << n;
    ASSERT_NE(problem, nullptr);
    ASSERT_FALSE(FatalErrorPending()) << n;
  }
  // The whole file still loads after all the refusals, so it was the missing bytes that were
  // refused and no failed read left state behind that blocks a good one.
  EXPECT_EQ(ReadSavedGameFile("VYRGAME.DAT"), SAVED_GAME_READ);
}

TEST_F(SavedGameTest, ADamagedSlotOffersItsBackup) {
  StartPopulatedGame();
  Save(1, 2);
  d.gameTime += 10;
  Save(1, 2);
  std::string file = dir->Read("VYRGAME2.DAT");
  // XOR with a nonzero value is certain to change the byte, whatever it held. The spot lies near
  // the end, well behind the header.
  file[file.size() - 40] ^= 0x5a;
  WriteWholeFile("VYRGAME2.DAT", file);
  const std::string backup = dir->Read("VYRGAME2.BAK");
  ForgetGame();
  ASSERT_EQ(Resume({2, 1}), 1);  // slot 2, then LOAD BACKUP
  EXPECT_TRUE(DialogWasShown("SAVED GAME DAMAGED!"));
  EXPECT_FALSE(FatalErrorPending());
  // 1234 is the time at the first save. The damaged second save was made at 1244, so this value
  // proves that the backup was loaded.
  EXPECT_EQ(d.gameTime, 1234u);
  // The backup is the slot's game again.
  EXPECT_EQ(dir->Read("VYRGAME2.DAT"), backup);
  // Declined, the player is back where he chose.
  file = dir->Read("VYRGAME2.DAT");
  file[file.size() - 40] ^= 0x5a;
  WriteWholeFile("VYRGAME2.DAT", file);
  // Puts a backup next to the damaged slot again, so that the offer is made once more and can be
  // declined.
  WriteWholeFile("VYRGAME2.BAK", backup);
  EXPECT_EQ(Resume({2, 2}), -1);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(SavedGameTest, AnEmptySlotTellsThePlayerBeforeANewGame) {
  StartPopulatedGame();
  WriteDungeon("DUNGEON.JOV");
  ForgetGame();
  EXPECT_EQ(Resume({1, 3}), -1);  // slot 1 is empty; CANCEL
  EXPECT_TRUE(DialogWasShown("CAN'T FIND SAVED GAME!"));
  // Drops the dialogs of the first attempt, so the next checks see the second one alone.
  dialogsShown.clear();
  EXPECT_EQ(Resume({1, 1}), 1);  // NEW GAME
  EXPECT_TRUE(DialogWasShown("START A NEW GAME?"));
  // Resume cleared this flag, so the routine itself has turned the load into a new game.
  EXPECT_EQ(d.newGame, 1);
  EXPECT_EQ(timerQueue.count, 1);  // the watchdog of a new game
  // Without the second dungeon file: the error dialog, then CANCEL.
  std::remove("DUNGEON.JOV");
  dialogsShown.clear();
  // With no new game on offer, CANCEL moves up from choice 3 to choice 2.
  EXPECT_EQ(Resume({1, 2}), -1);
  EXPECT_TRUE(DialogWasShown("CAN'T FIND SAVED GAME!"));
  EXPECT_FALSE(DialogWasShown("START A NEW GAME?"));
}

TEST_F(SavedGameTest, AMissingSlotLoadsFromItsBackup) {
  StartPopulatedGame();
  Save(1, 4);
  d.gameTime += 10;
  Save(1, 4);
  const std::string backup = dir->Read("VYRGAME4.BAK");
  std::remove("VYRGAME4.DAT");
  ForgetGame();
  // One answer is enough: a missing slot takes its backup without asking, unlike a damaged one.
  ASSERT_EQ(Resume({4}), 1);
  EXPECT_EQ(d.gameTime, 1234u);
  EXPECT_EQ(dir->Read("VYRGAME4.DAT"), backup);
  // The backup was moved into the slot, not copied.
  EXPECT_FALSE(dir->Exists("VYRGAME4.BAK"));
}

TEST_F(SavedGameTest, AReloadOfAnotherGameIsRefused) {
  StartPopulatedGame();
  Save(1, 1);
  d.reloading = 1;
  // Changed after the save, so the file still holds the old id and no longer matches the game in
  // memory.
  d.gameId = 77;
  EXPECT_EQ(Resume({1, 2}), -1);
  EXPECT_TRUE(DialogWasShown("THAT'S NOT THE SAME GAME"));
}

// Values of the global block that do not fit their tables or the dungeon.
TEST_F(SavedGameTest, CountsAndCapacitiesFromASaveAreValidated) {
  StartPopulatedGame();
  Save(1, 1);
  const std::string file = dir->Read("VYRGAME.DAT");
  const int h = OpenFile("VYRGAME.DAT", "rb");
  const int32_t section = ReadExtendedFeatures(h);
  CloseFile(h);
  // The global block follows the header directly.
  const size_t globals = static_cast<size_t>(section) + kSaveHeaderSize;
  struct Case {
    const char* what;
    // Byte offset of a 16-bit value in the unscrambled block, high byte first.
    int offset;
    uint16_t value;
  } cases[] = {
      {"groups capacity 0", 46, 0},       {"groups capacity 300", 46, 300},  {"groups count", 30, 61},
      {"timer count", 24, 0xffff},        {"timer capacity 0", 28, 0},        {"champions", 10, 5},
      {"leader", 20, 3},                  {"facing", 16, 4},                  {"party level", 18, 2},
      {"party x", 12, 40},                {"object in hand", 8, 0x7000},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that bad values do not add up.
    std::string bad = file;
    // Unscramble the block, change the value, put its check right, scramble again.
    uint8_t header[kSaveHeaderSize];
    std::memcpy(header, bad.data() + section, sizeof header);
    ScrambleWords(header + 256, 0, 128);
    uint8_t block[kGlobalValuesSize];
    std::memcpy(block, bad.data() + globals, sizeof block);
    ScrambleWords(block, 0, 64);
    block[c.offset] = static_cast<uint8_t>(c.value >> 8);
    block[c.offset + 1] = static_cast<uint8_t>(c.value);
    // Computed over the plain block, because that is the value a reader gets back when it
    // unscrambles.
    const uint16_t check = ChecksumWords(block, 0, 64);
    header[SH_BLOCK_CHECKS] = static_cast<uint8_t>(check >> 8);
    header[SH_BLOCK_CHECKS + 1] = static_cast<uint8_t>(check);
    uint16_t sum = 0;
    // The header's own check is a 16-bit sum that wraps. It is taken over the plain words, after
    // the new block check is stored and before the header is scrambled again.
    for (int i = 0; i < 128; ++i) sum = static_cast<uint16_t>(sum + (header[256 + 2 * i] << 8 | header[257 + 2 * i]));
    header[SH_CHECK] = static_cast<uint8_t>(sum >> 8);
    header[SH_CHECK + 1] = static_cast<uint8_t>(sum);
    ScrambleWords(header + 256, 0, 128);
    ScrambleWords(block, 0, 64);
    std::memcpy(bad.data() + section, header, sizeof header);
    std::memcpy(bad.data() + globals, block, sizeof block);
    WriteWholeFile("BAD.DAT", bad);
    const char* problem = nullptr;
    EXPECT_EQ(ReadSavedGameFile("BAD.DAT", &problem), SAVED_GAME_DAMAGED) << c.what;
    EXPECT_FALSE(FatalErrorPending()) << c.what;
    // A damaged name is refused, with no box about the name before it.
    for (const std::string& box : BoxTexts()) EXPECT_EQ(box.find("Illegal object"), std::string::npos) << c.what;
  }
  // The file itself is good.
  EXPECT_EQ(ReadSavedGameFile("VYRGAME.DAT"), SAVED_GAME_READ);
}

// ---- a new game --------------------------------------------------------------------------------

TEST_F(SavedGameTest, ANewGameRecordsItsStartAndDrawsItsIdFromTheGenerator) {
  WriteDungeon("dungeon.dat");
  d.newGame = 1;
  d.RandomNumber = 0x12345678u;
  const uint32_t saved = d.RandomNumber;
  // Draws the two numbers the routine is expected to draw, then puts the generator back so that it
  // draws the same ones. Each is below 65536, so the product fits in 32 bits.
  const uint32_t a = static_cast<uint32_t>(NextRandom()) & 0xffff;
  const uint32_t b = static_cast<uint32_t>(NextRandom()) & 0xffff;
  d.RandomNumber = saved;
  RunRoutine(RID_LoadGame);
  ASSERT_EQ(RoutineResults.shortResult, 1);
  EXPECT_EQ(d.gameId, a * b);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(d.restartAvailable, 0);
  EXPECT_EQ(d.activeMonsterCapacity, kNewGameActiveGroups);
}

TEST_F(SavedGameTest, ADungeonFileThatIsAFolderIsNamedAsOne) {
  // A folder can stand under the dungeon's name; the load has to fail and say why, not just report
  // a missing file.
  ASSERT_EQ(::mkdir("dungeon.dat", 0755), 0);
  d.newGame = 1;
  RoutineResults.shortResult = 0;
  RunRoutine(RID_LoadGame);
  EXPECT_NE(RoutineResults.shortResult, 1);
  EXPECT_TRUE(FatalErrorPending());
  bool named = false;
  for (const std::string& box : BoxTexts()) named = named || box.find("dungeon.dat is a directory") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(SavedGameTest, APlaybackThatDoesNotStartWithTheStartEventAsksWhetherToStop) {
  WriteDungeon("dungeon.dat");
  dir->Write("Playfile.log", "#\n00ffffff 0 0 3 0\n");  // no start event comes first
  StartStopPlayback(true);
  ASSERT_TRUE(IsPlaybackActive());
  d.newGame = 1;
  // NO means do not stop: the load goes on and succeeds in spite of the warning. YES, further
  // down, ends the run with a system error.
  Headless().boxAnswers = {platform::BOX_ANSWER_NO};
  RunRoutine(RID_LoadGame);
  EXPECT_EQ(RoutineResults.shortResult, 1);
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_EQ(BoxTexts()[0], "Replay Starting Random Error");
  Headless().boxAnswers = {platform::BOX_ANSWER_YES};
  d.newGame = 1;
  RunRoutine(RID_LoadGame);
  EXPECT_EQ(LastSystemErrorCode(), 31677);
}

// ---- repairs -----------------------------------------------------------------------------------

void ClearRepairFlag(const std::string& name) {
  std::string f = ReadWholeFile(name);
  f[37] = static_cast<char>(f[37] & ~EFA_ACTUATORS_REPAIRED);
  uint8_t copy[kExtendedFeaturesHeaderSize];
  std::memcpy(copy, f.data(), sizeof copy);
  // The check is computed with its own four bytes at zero.
  std::memset(copy + 32, 0, 4);
  const uint32_t c = ChecksumBytes(copy, sizeof copy);
  // Stored low byte first: 0x11223344 becomes 44 33 22 11 at bytes 32 to 35.
  for (int i = 0; i < 4; ++i) f[static_cast<size_t>(32 + i)] = static_cast<char>(c >> (8 * i));
  WriteWholeFile(name, f);
}

TEST_F(SavedGameTest, OldDataIsRepairedOnLoad) {
  // A cell of room type 7, a size-4 group of three, a type-127 actuator.
  *GetCellAddress(0, 1, 3) = static_cast<uint8_t>(7 << 5 | 0x03);
  RN groups[2] = {RNnul, RNnul};
  int found = 0;
  for (int32_t i = 0; i < GetDatabaseCount(DatabaseTable, DB_MONSTER) && found < 2; ++i) {
    const RN r = FindOrAddIndexEntry(groups[found], DB_MONSTER, i);
    // A record whose first word is RNnul is free and is passed over.
    if (GetMonsterRecord(r) && LoadWord(RecordAddress(DatabaseTable, DB_MONSTER, i)) != RNnul) groups[found++] = r;
  }
  ASSERT_EQ(found, 2);
  MonsterRecord* big = GetMonsterRecord(groups[0]);
  // The index counts from 0, so 2 means three monsters. With size code 2 the repair below leaves
  // one, index 0.
  big->SetIndexOfLastMonster(2);
  monsterTypeSizes[big->MonsterType()] = 2;
  WriteDungeon("dungeon.dat");
  ClearRepairFlag("dungeon.dat");
  d.newGame = 1;
  RunRoutine(RID_LoadGame);
  ASSERT_EQ(RoutineResults.shortResult, 1);
  // The room type sits in the top three bits. The repair replaces it and keeps the low five, here
  // 0x03.
  EXPECT_EQ(*GetCellAddress(0, 1, 3), ROOM_OPEN << 5 | 0x03);
  // Fetched again, since the dungeon was released and loaded anew after the first pointer was
  // taken.
  big = GetMonsterRecord(groups[0]);
  EXPECT_EQ(big->IndexOfLastMonster(), 0);
  EXPECT_EQ(big->GroupIndex(), 255);
  EXPECT_TRUE(fileSettings.actuatorRepairDone);
  bool sawActuator = false;
  for (int32_t i = 0; i < GetDatabaseCount(DatabaseTable, DB_ACTUATOR); ++i) {
    const uint8_t* a = RecordAddress(DatabaseTable, DB_ACTUATOR, i);
    // The low seven bits of the second word are the actuator type.
    if (LoadWord(a) == RNnul || (LoadWord(a + 2) & 0x7f) != 127) continue;
    sawActuator = true;
    EXPECT_EQ(LoadWord(a + 4), 0x1000);
    EXPECT_EQ(LoadWord(a + 6), 0);
  }
  // Without this the loop would also pass on a dungeon that holds no such actuator.
  EXPECT_TRUE(sawActuator);
  // The same file again: the message comes once a run.
  d.newGame = 1;
  RunRoutine(RID_LoadGame);
  int shown = 0;
  // Counts the boxes of both loads together.
  for (const std::string& t : BoxTexts()) shown += t == "Too many monsters of size 4";
  EXPECT_EQ(shown, 1);
}

// A group active on the party's level keeps its entry number in the record:
// the repair goes through the table, so the next deactivation keeps it.
TEST_F(SavedGameTest, AnActiveGroupIsRepairedThroughItsTableEntry) {
  StartPopulatedGame();
  const RN group = FindMonsterGroupOnLevel(0, 3, 3);
  MonsterRecord* m = GetMonsterRecord(group);
  ASSERT_NE(m, nullptr);
  // While a group is active this field holds its entry in the active table. After deactivation it
  // holds the cells instead, as the last check of this test shows.
  const int32_t entry = m->GroupIndex();
  ASSERT_NE(GetActiveGroup(entry), nullptr);
  GetActiveGroup(entry)->cells = 0x05;  // members 0 and 1 both in cell 1
  m->SetIndexOfLastMonster(2);
  monsterTypeSizes[m->MonsterType()] = 1;
  Save(1, 1);
  ForgetGame();
  ASSERT_EQ(Resume({1}), 1);
  m = GetMonsterRecord(group);
  // For this size the repair goes from three monsters to two.
  EXPECT_EQ(m->IndexOfLastMonster(), 1);
  EXPECT_EQ(m->GroupIndex(), entry);
  // Two bits a member: 2 is binary 0010, so member 0 is now in cell 2 and member 1 in cell 0, no
  // longer sharing one.
  EXPECT_EQ(GetActiveGroup(entry)->cells, 2);
  DeactivateAllMonsterGroups();
  // The repaired cells have moved from the table into the record. A repair made to the record
  // alone would have lost the entry number or been overwritten here.
  EXPECT_EQ(GetMonsterRecord(group)->GroupIndex(), 2);
}

TEST_F(SavedGameTest, AnActiveGroupTableOrHandThatNamesTheWrongRecordIsDamage) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture and reach the game through the
    // globals.
    void (*damage)();
  };
  static const Case cases[] = {
      {"an entry names a free record",
       [] {
         const int32_t entry = GetMonsterRecord(FindMonsterGroupOnLevel(0, 3, 3))->GroupIndex();
         int32_t free = -1;
         // Searches down from the last record and stops before record 0, so a result above 0 means
         // that a free one was found.
         for (int32_t n = GetDatabaseCount(DatabaseTable, DB_MONSTER) - 1; n > 0 && free < 0; --n)
           if (CopyRN(DatabaseTable.base[DB_MONSTER] + n * kRecordSize[DB_MONSTER]) == RNnul) free = n;
         ASSERT_GT(free, 0);
         GetActiveGroup(entry)->record = static_cast<uint16_t>(free);
       }},
      {"an entry names a group on another level",
       [] {
         const int32_t entry = GetMonsterRecord(FindMonsterGroupOnLevel(0, 3, 3))->GroupIndex();
         const RN below = FindMonsterGroupOnLevel(1, 2, 1);
         // The record and the entry are made to agree with each other, so that the level is the
         // one thing wrong.
         SetGroupIndex(GetMonsterRecord(below), entry);
         GetActiveGroup(entry)->record = ObjectIndirectIndex.objectIndexRecord[below];
       }},
      {"the group record names another entry",
       [] {
         MonsterRecord* m = GetMonsterRecord(FindMonsterGroupOnLevel(0, 3, 3));
         // The entry still names this record, but the record now points to the next entry.
         SetGroupIndex(m, m->GroupIndex() + 1);
       }},
      {"the object in hand has a free record", [] { StoreRN(GetRecordAddress(d.objectInHand), RNnul); }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already set up the first case and will take down the last, so the
    // calls in between are made by hand.
    if (!first) {
      TearDown();  // a fresh game for each case
      SetUp();
    }
    first = false;
    StartPopulatedGame();
    c.damage();
    // The save writes the damaged tables out as they are; it is the load that must notice.
    Save(1, 1);
    ForgetGame();
    const char* problem = nullptr;
    EXPECT_EQ(ReadSavedGameFile("VYRGAME.DAT", &problem), SAVED_GAME_DAMAGED);
    EXPECT_FALSE(FatalErrorPending());
    for (const std::string& box : BoxTexts()) EXPECT_EQ(box.find("Illegal object"), std::string::npos) << box;
  }
}

// ---- the slot chooser --------------------------------------------------------------------------

void SetTime(const char* name, time_t t) {
  struct utimbuf times {t, t};
  utime(name, &times);
}

TEST_F(SavedGameTest, TheChooserLettersSlotsByAgeAndBlanksMissingOnesWhenLoading) {
  // One byte will do: the chooser goes by a file's presence and time, not by its contents.
  WriteWholeFile("VYRGAME2.DAT", "x");
  WriteWholeFile("VYRGAME4.DAT", "y");
  SetTime("VYRGAME2.DAT", 1000000);
  SetTime("VYRGAME4.DAT", 2000000);
  // The letters run from the oldest file: slot 2 is older and gets A, slot 4 gets B. The blank
  // argument changes which slots are blanked, not the letters.
  struct Case {
    int16_t blank;
    char labels[4];
    bool blanked[4];
  } cases[] = {{0, {' ', 'A', ' ', 'B'}, {false, false, false, false}},
               {1, {' ', 'A', ' ', 'B'}, {true, false, true, false}}};
  for (const Case& c : cases) {
    dialogsShown.clear();
    dialogChoices = {3};
    // The routine is only started here; its dialog and results are complete after DrainRoutines.
    CallRoutine3(RID_SelectGameFile, 0, c.blank, 1);
    DrainRoutines();
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(SlotLabel(s), c.labels[s]) << s;
      EXPECT_EQ(SlotBlanked(s), c.blanked[s]) << s;
    }
    ASSERT_EQ(dialogsShown.size(), 1u);
    EXPECT_EQ(dialogsShown[0].text, "SELECT GAME FILE");
    EXPECT_EQ(dialogsShown[0].choices[1], "A VYRGAME2.DAT");
    // Choice 3 sets both names, although that slot has no file.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.saveFileName)), "VYRGAME3.DAT");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.backupFileName)), "VYRGAME3.BAK");
  }
  // Equal times: the lower slot gets the earlier letter.
  SetTime("VYRGAME4.DAT", 1000000);
  CallRoutine3(RID_SelectGameFile, 0, 0, 1);
  DrainRoutines();
  EXPECT_EQ(SlotLabel(1), 'A');
  EXPECT_EQ(SlotLabel(3), 'B');
}

TEST(GameFileNamesTest, BackupNamesAndDiskPromptsStayInsideTheirBuffers) {
  char out[kGameFileNameSize];
  MakeSiblingName("VYRGAME3.DAT", "BAK", out);
  EXPECT_STREQ(out, "VYRGAME3.BAK");
  // Blanks count as a name, and a name without a dot has the extension appended.
  MakeSiblingName("   ", "BAK", out);
  EXPECT_STREQ(out, "   .BAK");
  MakeSiblingName("AVERYLONGNAMEWITHOUTADOT", "BAK", out);
  // An overlong name is cut to leave room for the terminating zero.
  EXPECT_EQ(std::strlen(out), static_cast<size_t>(kGameFileNameSize - 1));
  char prompt[50];
  BuildDiskMessage(prompt, sizeof prompt, "PUT THE GAME SAVE DISK IN ~", 0);
  // The tilde gives way to the drive's name, and the message ends in a full stop that the template
  // lacks. A template without a tilde gives an empty message.
  EXPECT_STREQ(prompt, "PUT THE GAME SAVE DISK IN DRIVE.");
  BuildDiskMessage(prompt, sizeof prompt, "NO TILDE HERE", 0);
  EXPECT_STREQ(prompt, "");
  char tiny[8];
  BuildDiskMessage(tiny, sizeof tiny, "PUT ~ NOW", 1);
  // Eight bytes hold seven characters and the terminating zero, so the text stops in the middle of
  // the inserted word.
  EXPECT_STREQ(tiny, "PUT DRI");
}

}  // namespace
