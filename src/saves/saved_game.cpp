/*
 * Writes the running game into its slot file and leads the player through the dialogs around it;
 * the header check and the global-values conversion also work in the reading direction. SaveGame
 * is entered again for each step, and its write step calls WriteGameToSlot, which fills a
 * temporary file through WriteSaveContents and renames it into place only once it is complete. The
 * contents have a fixed order: extended features, header, five scrambled blocks, dungeon part. The
 * weight of the object in hand is off the leader's load during the write and must be given back
 * exactly once.
 */
#include "saves/saved_game.h"
#include "game/process_commands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/champion_fields.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/checks.h"
#include "dungeon/extended_features.h"
#include "saves/game_files.h"
#include "dungeon/keyed_store.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "game/timer_queue.h"
#include "champions/champion_service.h"
#include "dungeon/smart_discard.h"
#include "display/view_service.h"
#include "dungeon/dungeon_file.h"
#include "frame/file_signature.h"
#include "frame/trace.h"
#include "saves/saves_state_internal.h"

using namespace saves_internal;  // this module's variables (defined in saves_state.cpp)

namespace {

// Sums n big-endian words modulo 65536, so the result is the same on any host byte order.
uint16_t SumOfWords(const uint8_t* p, int32_t n) {
  uint16_t s = 0;
  for (int32_t i = 0; i < n; ++i) s = static_cast<uint16_t>(s + LoadBE16(p + 2 * i));
  return s;
}

}  // namespace

// ---- the format -------------------------------------------------------------------------

uint16_t ScrambleWords(void* words, uint16_t key, int32_t n) {
  // The key stream depends only on key and n, never on the data, so a second call with the same
  // arguments restores the words. With key 10 and n 3 the words are xored with 10, 13 and 15.
  auto* p = static_cast<uint8_t*>(words);
  uint16_t k = key;
  uint16_t check = key;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t w = LoadBE16(p + 2 * i);
    const uint16_t x = static_cast<uint16_t>(w ^ k);
    StoreBE16(p + 2 * i, x);
    // Both the old and the new word are added, so scrambling and unscrambling return the same
    // check. Words 1, 2, 3 under key 10 become 11, 15, 12, and either direction gives 54.
    check = static_cast<uint16_t>(check + w + x);
    k = static_cast<uint16_t>(k + (n - i));
  }
  return check;
}

// Folds the first 128 words four at a time by add, xor, subtract and xor, and compares the result
// with the plain sum of the next 128. WriteSaveHeader takes that sum before scrambling, so the
// second half must be unscrambled before this is called.
bool SaveHeaderCheckHolds(const uint8_t header[kSaveHeaderSize]) {
  uint16_t h = 0;
  for (int32_t i = 0; i < 128; i += 4) {
    const uint8_t* w = header + 2 * i;
    h = static_cast<uint16_t>(((static_cast<uint16_t>(h + LoadBE16(w)) ^ LoadBE16(w + 2)) - LoadBE16(w + 4)) ^
                              LoadBE16(w + 6));
  }
  return h == SumOfWords(header + 256, 128);
}

// Gathers the scalar values from the game record and the timer queue into one snapshot. The two
// capacities matter to a reader, since BuildBlocks sizes the group and timer blocks by them and
// not by the counts.
SavedGlobals CurrentGlobals() {
  SavedGlobals g{};
  g.gameTime = d.gameTime;
  g.randomNumber = d.RandomNumber;
  g.objectInHand = d.objectInHand;
  g.characterCount = d.characterCount;
  g.partyX = d.partyX;
  g.partyY = d.partyY;
  g.partyFacing = d.partyFacing;
  g.partyLevel = d.partyLevel;
  g.leader = d.leader;
  g.spellCaster = d.spellCaster;
  g.timerCount = timerQueue.count;
  g.timerFreeHint = timerQueue.freeHint;
  g.timerCapacity = timerQueue.capacity;
  g.activeMonsterCount = d.activeMonsterCount;
  g.lastMonsterAttackTime = d.lastMonsterAttackTime;
  g.partyMoveTime = d.partyMoveTime;
  g.moveDelay = d.moveDelay;
  g.throwTicks = d.throwTicks;
  g.throwFacing = d.throwFacing;
  g.activeMonsterCapacity = d.activeMonsterCapacity;
  g.timerNextSequence = timerQueue.nextSequence;
  return g;
}

namespace {

// The global-values block, one line a field in file order; run with a writer
// to save and with a reader to load, so the two cannot drift apart.
template <class Io>
void GlobalsLayout(Io& io, SavedGlobals& g) {
  io.Word32(0, g.gameTime);
  io.Word32(4, g.randomNumber);
  io.Word16(8, g.objectInHand);
  io.Word16(10, g.characterCount);
  io.Word16(12, g.partyX);
  io.Word16(14, g.partyY);
  io.Word16(16, g.partyFacing);
  io.Word16(18, g.partyLevel);
  io.Word16(20, g.leader);
  io.Word16(22, g.spellCaster);
  io.Word16(24, g.timerCount);
  io.Word16(26, g.timerFreeHint);
  io.Word16(28, g.timerCapacity);
  io.Word16(30, g.activeMonsterCount);
  io.Word32(32, g.lastMonsterAttackTime);
  io.Word32(36, g.partyMoveTime);
  io.Word16(40, g.moveDelay);
  io.Word16(42, g.throwTicks);
  io.Word16(44, g.throwFacing);
  io.Word16(46, g.activeMonsterCapacity);
  io.Word16(48, g.timerNextSequence);
}

// Big-endian words of the block, signed fields stored as their bit patterns.
struct GlobalsWriter {
  // The caller's buffer, not owned; the layout writes up to offset 49, so it must hold at least 50
  // bytes.
  uint8_t* b;
  template <class T>
  void Word16(int at, const T& v) { StoreBE16(b + at, static_cast<uint16_t>(v)); }
  template <class T>
  void Word32(int at, const T& v) { StoreBE32(b + at, static_cast<uint32_t>(v)); }
};
// The cast to the field's own type brings the sign back: -1 in a signed 16-bit field is stored as
// 0xFFFF and read as -1 again. A wider field would read 65535 instead.
struct GlobalsReader {
  const uint8_t* b;
  template <class T>
  void Word16(int at, T& v) { v = static_cast<T>(LoadBE16(b + at)); }
  template <class T>
  void Word32(int at, T& v) { v = static_cast<T>(LoadBE32(b + at)); }
};

}  // namespace

void PutGlobals(const SavedGlobals& g, uint8_t b[kGlobalValuesSize]) {
  // Bytes that the layout does not name are written as zeros, so equal globals always give an
  // equal block.
  std::memset(b, 0, kGlobalValuesSize);
  GlobalsWriter writer{b};
  // GlobalsLayout takes a mutable reference because the reader fills the fields through it; the
  // copy lets the writer share it while g stays const.
  SavedGlobals copy = g;
  GlobalsLayout(writer, copy);
}

SavedGlobals GetGlobals(const uint8_t b[kGlobalValuesSize]) {
  SavedGlobals g{};
  GlobalsReader reader{b};
  GlobalsLayout(reader, g);
  return g;
}

// ---- writing ---------------------------------------------------------------------------

namespace {

// The five blocks of the current game in file order.
struct SaveBlocks {
  // 0 holds the global values, 1 the active groups, 2 the champions, 3 the timer records and 4 the
  // timer index.
  std::vector<uint8_t> block[kSaveBlockCount];
};

// Fills all blocks in plain, unscrambled form from copies, so the game in memory keeps its own
// byte order. Returns false when there are no active groups or no timers.
bool BuildBlocks(SaveBlocks* out) {
  const int32_t groups = d.activeMonsters ? d.activeMonsterCapacity : 0;
  if (groups < 1 || !timerQueue.timers) return false;  // no game to save
  out->block[0].assign(kGlobalValuesSize, 0);
  PutGlobals(CurrentGlobals(), out->block[0].data());

  out->block[1].assign(16 * static_cast<size_t>(groups), 0);
  std::memcpy(out->block[1].data(), d.activeMonsters, out->block[1].size());
  // Only the first two bytes of each 16-byte entry change order: the record index is low byte
  // first in memory and high byte first in the file, so 34 12 becomes 12 34. The index is read out
  // before the store overwrites it.
  for (int32_t i = 0; i < groups; ++i) {
    uint8_t* e = out->block[1].data() + 16 * i;
    const uint16_t record = static_cast<uint16_t>(e[0] | e[1] << 8);
    StoreBE16(e, record);
  }

  out->block[2].assign(ChampionBlock(), ChampionBlock() + kChampionBlockSize);
  ConvertChampionBlockByteOrder(out->block[2].data());

  // Room for every timer the queue can hold, used or not: 12 bytes a record and 2 bytes an index
  // entry. A capacity of 100 gives blocks of 1200 and 200 bytes.
  out->block[3].assign(12 * static_cast<size_t>(timerQueue.capacity), 0);
  out->block[4].assign(2 * static_cast<size_t>(timerQueue.capacity), 0);
  StoreTimerBlocks(&timerQueue, out->block[3].data(), out->block[4].data());
  return true;
}

// The second half of the header, every byte defined: fields, zeros elsewhere.
void BuildHeader(uint8_t header[kSaveHeaderSize], bool saveAndPlay, const SaveBlocks& blocks) {
  std::memset(header, 0, kSaveHeaderSize);
  header[SH_SAVE_KIND] = static_cast<uint8_t>(d.saveKind);
  header[SH_SAVE_LAYOUT] = static_cast<uint8_t>(d.saveLayout);
  header[SH_SAVE_AND_PLAY] = saveAndPlay ? 1 : 0;
  header[SH_SAVE_AND_PLAY + 1] = 0;
  StoreBE32(header + SH_GAME_ID, d.gameId);
  const uint32_t commands = static_cast<uint32_t>(recordedCommandCount);
  // The command count is stored low byte first, unlike the big-endian fields around it: 258
  // becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) header[SH_COMMAND_COUNT + i] = static_cast<uint8_t>(commands >> (8 * i));
  for (int32_t i = 0; i < kSaveBlockCount; ++i) {
    const auto& b = blocks.block[i];
    // The checks cover the plain blocks, so they must be taken before WriteScrambledBlock runs,
    // and a reader can compare them only after unscrambling.
    StoreBE16(header + SH_BLOCK_CHECKS + 2 * i,
            ChecksumWords(b.data(), 0, static_cast<int32_t>(b.size() / 2)));
  }
  StoreBE16(header + SH_SAVE_VARIANT, static_cast<uint16_t>(d.saveVariant));
  StoreBE16(header + SH_DUNGEON_IDENTITY, static_cast<uint16_t>(d.dungeonIdentity));
  std::memcpy(header + SH_SAVED_BLOCK, d.savedBlock, sizeof d.savedBlock);
}

bool WriteSaveHeader(uint8_t header[kSaveHeaderSize]) {
  // Summed while the second half is still plain, as SaveHeaderCheckHolds expects.
  const uint16_t s = SumOfWords(header + 256, 128);
  // Zero words keep the fold in SaveHeaderCheckHolds at 0, so a check value in the last word of
  // the first half comes out of it unchanged.
  std::memset(header, 0, 254);
  StoreBE16(header + SH_CHECK, s);
  ScrambleWords(header + 256, LoadBE16(header + SH_KEY), 128);
  const bool ok = WriteSaveBytes(header, kSaveHeaderSize) == 1;
  // Puts the caller's header back into plain form, even after a failed write. The key is read from
  // the header again, so it must lie outside the scrambled half.
  ScrambleWords(header + 256, LoadBE16(header + SH_KEY), 128);
  return ok;
}

// Scrambles in place to spare a second buffer, then undoes it with the same key whether or not the
// write succeeded.
bool WriteScrambledBlock(std::vector<uint8_t>& b, uint16_t key) {
  ScrambleWords(b.data(), key, static_cast<int32_t>(b.size() / 2));
  const bool ok = WriteSaveBytes(b.data(), static_cast<int32_t>(b.size())) == 1;
  ScrambleWords(b.data(), key, static_cast<int32_t>(b.size() / 2));
  return ok;
}

// The state the save keeps in the store, put there before the dungeon part
// is written, so that it travels inside DB_STORE.
void StoreSavedRecords() {
  if (!KeyedRecordStoreExists()) OpenKeyedRecordStore();
  // Each record takes 16 consecutive variables under its own key. With 48 variables there are
  // three records, and the last holds variables 32 to 47.
  for (int32_t i = 0; i < DSAGlobalVariables.count / 16; ++i) {
    const uint32_t key = KEY_DSA_GLOBALS + static_cast<uint32_t>(i);
    const int32_t* values = DSAGlobalVariables.values + 16 * i;
    int32_t* data = nullptr;
    const int32_t n = FindKeyedRecord(key, &data);
    // A record that is long enough is overwritten where it lies: 64 bytes are 16 values of four
    // bytes. A shorter one is taken out and stored anew below.
    if (n >= 16) {
      std::memcpy(data, values, 64);
      continue;
    }
    // A group the store lacks (the variables grew since the load) gets its
    // record now, so that no variable is lost from the save.
    if (n >= 0) TakeKeyedRecord(key, nullptr, 0);
    // A record that cannot be stored brings a warning but does not stop the save; the loop goes on
    // with the next group.
    if (!StoreKeyedRecord(key, values, 16))
      ShowCountedWarning(&globalsWarnings, 0, "Error saving global variables", "Warning");
  }
  // The colour maps are cut into 24 pieces of 64 bytes, 1536 in all. Any record already under the
  // key is taken out first, so the new piece replaces it.
  for (int32_t i = 0; i < 24; ++i) {
    const uint32_t key = KEY_COLOUR_MAPS + static_cast<uint32_t>(i);
    TakeKeyedRecord(key, nullptr, 0);
    int32_t words[16];
    std::memcpy(words, &savedGameState.colourMaps[0][0] + 64 * i, 64);
    StoreKeyedRecord(key, words, 16);
  }
  // The record has no data; its presence alone is the marker.
  if (savedGameState.savesDisabled) StoreKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0);
}

// Writes to d.gameFile, which must already be open, and stops at the first part that fails. The
// blocks are built before the header because the header carries their checks.
bool WriteSaveContents(bool saveAndPlay) {
  if (!WriteExtendedFeatures(d.gameFile)) return false;
  SaveBlocks blocks;
  if (!BuildBlocks(&blocks)) return false;
  if (IsTimerTraceOn()) {
    char line[64];
    std::snprintf(line, sizeof line, "Saving d.RandomNumber to savefile = %08x\n", d.RandomNumber);
    WriteTrace(line);
  }
  uint8_t header[kSaveHeaderSize];
  BuildHeader(header, saveAndPlay, blocks);
  if (!WriteSaveHeader(header)) return false;
  for (int32_t i = 0; i < kSaveBlockCount; ++i)
    if (!WriteScrambledBlock(blocks.block[i], 0)) return false;
  StoreSavedRecords();
  // The result is kept instead of returned at once, so that the marker is taken out of the store
  // after a failed write too.
  const bool written = WriteDungeonPart();
  // The marker lives in the file only: the game in memory goes on without it.
  if (savedGameState.savesDisabled)
    while (TakeKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0) >= 0) {
    }
  // A fatal error raised on the way fails the save even if the dungeon part reported success.
  return written && !FatalErrorPending();
}

}  // namespace

namespace {
// Null when no champion leads, that is when the index is outside 0 to 3, so callers must test the
// result.
Character* Leader() { return d.leader >= 0 && d.leader < 4 ? &d.characters[d.leader] : nullptr; }
}  // namespace

// Does nothing without a leader, and a weight of 0 changes nothing.
void GiveHandWeightBack(int32_t weight) {
  if (Character* leader = Leader()) leader->load = static_cast<uint16_t>(leader->load + weight);
}

// On success with handWeight given, the leader's load is still short by that weight and the caller
// must return it with GiveHandWeightBack. In every other case the load is restored before this
// returns.
bool WriteGameToSlot(bool saveAndPlay, uint32_t* first, uint32_t* second, int32_t* handWeight) {
  *first = *second = 0;
  const char* slot = reinterpret_cast<const char*>(d.saveFileName);
  const char* backup = reinterpret_cast<const char*>(d.backupFileName);
  if (!slot || !backup) return false;
  char temp[kGameFileNameSize];
  char aside[kGameFileNameSize];
  MakeSiblingName(slot, "TMP", temp);
  MakeSiblingName(slot, "OBK", aside);
  // A temporary file left by an earlier save must not stay in the way of the new one.
  if (GameFileExists(temp)) DeleteFile(temp);

  const int h = CreateFile(temp, "w+b", false);
  if (h < 0) return false;
  // Set before the first byte is written, so the whole file goes out enciphered when the loaded
  // game was.
  if (fileSettings.loadedEnciphered) EncipherFile(h, fileCipherKey, kFileCipherKeyLength);
  d.gameFile = static_cast<int16_t>(h);

  // The leader's load leaves out the object in hand, which the save keeps
  // apart.
  Character* leader = Leader();
  int32_t weight = 0;
  // With a load of 500 and an object of 12 in hand, the file records 488 for the leader, and the
  // object itself is in the globals.
  if (!d.EmptyHanded && d.objectInHand != RNnul && leader) {
    weight = champions.GetObjectWeight(d.objectInHand);
    leader->load = static_cast<uint16_t>(leader->load - weight);
  }
  // Whatever happens below, the weight goes back unless the caller takes it.
  struct WeightBack {
    // The destructor covers each return below, so a new early exit needs no restoring code of its
    // own.
    int32_t weight;
    bool keep = false;
    ~WeightBack() {
      if (!keep) GiveHandWeightBack(weight);
    }
  } back{weight};
  // Flushed before the file is read back through the same handle for its signature; the mode "w+b"
  // allows both.
  bool ok = WriteSaveContents(saveAndPlay) && FlushFile(h) == 0;
  if (ok) {
    ok = SeekFile(0, h, FILE_SEEK_SET) == 0;
    // The signature of the file as it lies on disk, enciphered or not: the
    // one a load of this file records.
    const bool ciphered = SetFileCipherOn(h, false);
    if (ok) ComputeFileSignature(h, first, second);
    SetFileCipherOn(h, ciphered);
    ok = ok && !FatalErrorPending();
  }
  // Closed on success and failure alike, and a failed close counts as a failed save. Up to here
  // the slot and its backup are untouched, so deleting the temporary file is all the cleanup
  // needed.
  const bool closed = CloseFile(h) == 0;
  d.gameFile = -1;
  if (!ok || !closed) {
    DeleteFile(temp);
    return false;
  }

  // The rotation: the old backup aside, the slot's file to the backup, the
  // new file to the slot. Each step that fails puts back what the earlier
  // ones moved.
  const bool hadSlot = GameFileExists(slot);
  // A backup is moved only when a slot file is about to take its name; without a slot file it
  // stays where it is.
  const bool hadBackup = hadSlot && GameFileExists(backup);
  if (hadBackup && RenameFile(backup, aside) != 0) {
    DeleteFile(temp);
    return false;
  }
  if (hadSlot && RenameFile(slot, backup) != 0) {
    if (hadBackup) RenameFile(aside, backup);
    DeleteFile(temp);
    return false;
  }
  // The undo runs in reverse: the slot's file must leave the backup name before the older backup
  // can return to it.
  if (RenameFile(temp, slot) != 0) {
    if (hadSlot) RenameFile(backup, slot);
    if (hadBackup) RenameFile(aside, backup);
    DeleteFile(temp);
    return false;
  }
  if (hadBackup) DeleteFile(aside);
  if (handWeight) {
    *handWeight = weight;
    // From here the caller owes the weight, so the destructor must not add it a second time.
    back.keep = true;
  }
  return true;
}

// ---- SaveGame ------------------------------------------------------------------------------

namespace {

// A null text or button label means that part is not used. Callers set saveState first and return
// right afterwards, so the next entry carries on at the following step.
void ShowDialog(const char* title, const char* text, const char* c1, const char* c2, const char* c3,
                int32_t flags = 0) {
  CallRoutine9(RID_ShowDialogBox, PointerArg(const_cast<char*>(title)), PointerArg(const_cast<char*>(text)),
               PointerArg(const_cast<char*>(c1)), PointerArg(const_cast<char*>(c2)),
               PointerArg(const_cast<char*>(c3)), PointerArg(nullptr), flags, flags, flags);
}

// The step is reset before returning, so that the next save begins with the first dialog again.
void FinishSave() {
  view.RedrawGameScreen();
  view.ShowMousePointer();
  saveState = SaveStep::kStart;
  ReturnFromRoutine();
}

// After a good save: the weight in hand back on the leader, and the end
// screen may offer a restart from this save.
void CompleteSave() {
  GiveHandWeightBack(handWeight);
  // Cleared once paid back, so the same weight cannot be added twice.
  handWeight = 0;
  d.restartAvailable = 1;
}

}  // namespace

// A state machine: each case does its part, names the next step, starts another routine and
// returns. A normal save and play runs from kStart through kAskWhatToDo, kActOnChoice, kSlotChosen
// and kWrite, and ends in FinishSave.
void SaveGame(const RoutineFrame&, const EngineEvent&) {
  for (;;) {
    switch (saveState) {
      case SaveStep::kStart:
        saveRequested = false;
        view.HideMousePointer(0);
        if (savedGameState.savesDisabled) {
          saveState = SaveStep::kDisabledDialog;
          ShowDialog(nullptr, "SAVES ARE DISABLED", "OK", nullptr, nullptr);
          return;
        }
        view.TAG02076e();
        saveState = SaveStep::kAskWhatToDo;
        ShowDialog(nullptr, "READY TO SAVE GAME", "SAVE AND PLAY", "SAVE AND QUIT", "CANCEL");
        return;
      case SaveStep::kAskWhatToDo:
        view.ShowMousePointer();
        saveState = SaveStep::kActOnChoice;
        CallRoutine4(RID_GetDialogChoice, 3, 0, 0, 0);
        return;
      case SaveStep::kActOnChoice: {
        view.HideMousePointer(0);
        const int32_t choice = RoutineResults.shortResult;
        // The results follow the button order: 1 is save and play, 2 is save and quit, and
        // anything else cancels before a slot is chosen.
        if (choice != 1 && choice != 2) {
          hideMenu = false;
          FinishSave();
          return;
        }
        saveAndPlayChosen = choice == 1;
        saveState = SaveStep::kSlotChosen;
        CallRoutine3(RID_SelectGameFile, 0, 0, 1);
        return;
      }
      case SaveStep::kSlotChosen:
        // The writing waits for the next entry, so the message is put up before the work starts.
        saveState = SaveStep::kWrite;
        ShowDialog(nullptr, "SAVING GAME . . .", nullptr, nullptr, nullptr);
        return;
      case SaveStep::kWrite: {
        uint32_t first = 0, second = 0;
        // A failed write restores the load itself and leaves this at 0, so nothing is owed on that
        // path.
        handWeight = 0;
        if (!WriteGameToSlot(saveAndPlayChosen, &first, &second, &handWeight)) {
          // With a fatal error pending no further dialog is opened; the step is only set back to
          // the start.
          if (FatalErrorPending()) {
            saveState = SaveStep::kStart;
            return;
          }
          saveState = SaveStep::kFailureDialog;
          ShowDialog("UNABLE TO SAVE GAME!", nullptr, "OK", nullptr, nullptr);
          return;
        }
        // The signature line names the file that is now in the slot.
        RecordEventValues(static_cast<uint16_t>(first >> 16), static_cast<uint16_t>(first), RC_SAVEGAME_SIGNATURE);
        // These change the groups and objects in memory only after the file is complete, so the
        // save holds the state from before them.
        DeactivateAllMonsterGroups();
        ActivateLevelMonsterGroups();
        SmartDiscard(true);
        if (!saveAndPlayChosen) {
          // The weight and the restart wait for the end screen to return.
          saveState = SaveStep::kEndScreenDone;
          // The weight stays in handWeight across this call, since local variables do not outlive
          // the return.
          CallRoutine1(RID_ShowEndOfGame, 0);
          return;
        }
        CompleteSave();
        FinishSave();
        return;
      }
      case SaveStep::kEndScreenDone:
        CompleteSave();
        FinishSave();
        return;
      case SaveStep::kFailureDialog:
        view.ShowMousePointer();
        saveState = SaveStep::kFailureChoice;
        // There is one button, so the next step finishes without looking at the result.
        CallRoutine4(RID_GetDialogChoice, 1, 0, 0, 0);
        return;
      case SaveStep::kFailureChoice:
        FinishSave();
        return;
      case SaveStep::kDisabledDialog:
        view.ShowMousePointer();
        saveState = SaveStep::kDisabledChoice;
        CallRoutine4(RID_GetDialogChoice, 1, 0, 0, 0);
        return;
      case SaveStep::kDisabledChoice:
        FinishSave();
        return;
      default:
        // An unknown step ends the routine and resets it, so the next call starts cleanly.
        saveState = SaveStep::kStart;
        ReturnFromRoutine();
        return;
    }
  }
}
