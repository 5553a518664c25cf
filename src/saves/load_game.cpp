/*
 * Brings a game into memory from a save slot, its backup or a dungeon file. LoadGame is a routine
 * written as a state machine: loadState names the next step, continue goes on with it at once, and
 * return waits for the dialog or routine just called. ReadSavedGame checks the blocks of a save
 * before it copies them into the game record, then reads the dungeon part and tests whatever
 * refers to it. Saved and new games both pass through TakeCommonPartFromStore, which takes
 * settings from the keyed store and runs the repairs, so the dungeon must have been read before
 * it. The routine's result is 1 for a loaded game and -1 for none.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/champion_fields.h"
#include "champions/champion_load_checks.h"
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
#include "saves/old_saved_games.h"
#include "saves/saved_game.h"
#include "game/process_commands.h"
#include "frame/config.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "game/timer_queue.h"
#include "display/game_tables_service.h"
#include "dsa/script_service.h"
#include "display/view_service.h"
#include "dungeon/dungeon_file.h"
#include "frame/trace.h"
#include "saves/saves_state_internal.h"

using namespace saves_internal;  // this module's variables (defined in saves_state.cpp)

namespace {

constexpr int32_t kProcessCommandsReset = -999887;
constexpr SystemErrorCode kDamagedCode = 2989;
constexpr SystemErrorCode kNoDungeonCode = 50;
constexpr SystemErrorCode kReplayStartCode = 31677;
// Bounds the walk over the stored script globals: 999 records of 16 values are at most 15984
// variables.
constexpr int32_t kMaxGlobalRecords = 999;
constexpr const char* kDamagedText = "SAVED GAME DAMAGED!";
constexpr const char* kCannotFindText = "CAN'T FIND SAVED GAME!";
constexpr const char* kNotSameGameText = "THAT'S NOT THE SAME GAME";


// One block of the save: read whole through the dungeon byte source, its
// check computed while it is unscrambled.
bool ReadScrambledBlock(std::vector<uint8_t>* b, size_t bytes, uint16_t key, uint16_t check) {
  // The size test comes before the read because ReadDungeonBytes takes a signed 32-bit count.
  // Scrambling works on 16-bit words, so a 16-byte group entry counts as 8. When this returns
  // false the block may be partly filled or wrongly unscrambled and must not be used.
  b->assign(bytes, 0);
  if (bytes > 0x7fffffff || !ReadDungeonBytes(b->data(), static_cast<int32_t>(bytes))) return false;
  return ScrambleWords(b->data(), key, static_cast<int32_t>(bytes / 2)) == check;
}

// The limits a saved queue meets before the dungeon is there: only the
// bytes' own ranges. The dungeon's levels are checked once it is read.
const TimerQueueLimits& LooseTimerLimits() {
  // Both are static because limits keeps a pointer to sizes; a null levelSizes marks the first
  // call, which fills them. A timer on level 200 passes these limits, and ValidateTimerQueue
  // refuses it later if the dungeon has 14 levels.
  static TimerLevelSize sizes[256];
  static TimerQueueLimits limits{};
  if (!limits.levelSizes) {
    for (TimerLevelSize& s : sizes) s = {255, 255};
    limits = {256, sizes, 4};
  }
  return limits;
}

int32_t FirstStoredValue(uint32_t key, int32_t absent) {
  // The store gives a record's length in 32-bit values, so at least 1 means that data[0] exists. A
  // missing or an empty record gives the default.
  int32_t* data = nullptr;
  return FindKeyedRecord(key, &data) >= 1 ? data[0] : absent;
}

// The database of a name from a file, tested silently: a damaged name is
// refused by the caller, with no box about it first.
DatabaseNumber SilentDatabaseOf(RN r) { return IsValidRN(r) ? GetDBNumber(r) : DB_NONE; }

// A name of a record in use: a valid name of an entry in use whose record is
// not free (a free record's first word is RNnul).
bool NamesRecordInUse(RN r) {
  // The name is tested first, so GetRecordAddress is asked only about valid ones.
  if (SilentDatabaseOf(r) == DB_NONE) return false;
  const uint8_t* p = GetRecordAddress(r);
  return p && CopyRN(p) != RNnul;
}

// Each entry of the active-group table in use must name a group record in use
// that lies on the party's level and names that entry in its byte 5. An empty
// text when all do.
const char* CheckActiveGroupTable(int32_t entries) {
  // The record numbers of the groups on the party's level, with their names.
  std::vector<RN> groupOfRecord(static_cast<size_t>(GetDatabaseCount(DatabaseTable, DB_MONSTER)), RNnul);
  // The table holds record numbers while GetMonsterRecord wants a name, so this walk over the
  // party's level notes the name for each record number it meets. Records it does not meet keep
  // RNnul, which the second loop reads as not on this level.
  const int32_t level = d.partyLevel;
  for (int32_t x = 0; x < LevelWidth(level); ++x)
    for (int32_t y = 0; y < LevelHeight(level); ++y) {
      const RN g = FindMonsterGroupOnLevel(level, x, y);
      if (g == RNeof || SilentDatabaseOf(g) != DB_MONSTER) continue;
      const uint16_t n = ObjectIndirectIndex.objectIndexRecord[g];
      // A record number beyond the database's count is passed over here instead of being written
      // past the vector.
      if (n < groupOfRecord.size()) groupOfRecord[n] = g;
    }
  for (int32_t i = 0; i < entries; ++i) {
    const ActiveGroup& e = ActiveGroups()[i];
    // The top bit marks an entry that is not in use.
    if (e.record & 0x8000) continue;
    if (e.record >= groupOfRecord.size()) return "An active group names no monster";
    const uint8_t* record = DatabaseTable.base[DB_MONSTER] + static_cast<size_t>(e.record) * kRecordSize[DB_MONSTER];
    if (CopyRN(record) == RNnul) return "An active group names a free monster record";
    const RN g = groupOfRecord[e.record];
    if (g == RNnul) return "An active group is not on the party's level";
    // The link must hold both ways: if entry 3 names record 12, the group index in record 12 must
    // be 3. This also catches two entries naming one record, since the record can name only one of
    // them.
    const MonsterRecord* m = GetMonsterRecord(g);
    if (!m || m->GroupIndex() != i) return "An active group's record names another entry";
  }
  return "";
}

// Declared ahead because the two functions call each other: a group may carry things, and among
// them further groups.
void RepairGroupChain(RN first, int32_t level, int32_t depth);

// Whether the group's cells and facings are in the active-group table: only
// when it is on the party's level and its entry names it.
bool InActiveTable(RN group, const MonsterRecord* m, int32_t level) {
  if (level != d.partyLevel) return false;
  // For a group outside the table the same byte holds something other than an entry number and may
  // still look like a valid one. The entry's record number is therefore compared with the group's
  // own.
  const ActiveGroup* e = GetActiveGroup(m->GroupIndex());
  return e && !(e->record & 0x8000) && e->record == ObjectIndirectIndex.objectIndexRecord[group];
}

// Makes a group's member count and cells fit the size of its monsters, then goes on to what the
// group carries. A group that already fits is left as it is.
void RepairGroup(RN group, int32_t level, int32_t depth) {
  MonsterRecord* m = GetMonsterRecord(group);
  if (!m) return;
  // Through the table for an active group: the record's byte 5 is its entry.
  const bool fromRecord = !InActiveTable(group, m, level);
  // The low two flag bits give the size class: 2 allows one monster in the group, 1 allows two,
  // and other values are not touched here.
  const int32_t size = gameTables.MonsterTypeFlags(m->MonsterType()) & 3;
  // The record stores the index of the last member, so a stored 1 means two monsters.
  const int32_t members = m->IndexOfLastMonster() + 1;
  if (size == 2) {
    if (members > 1) {
      ShowCountedWarning(&repairWarned4, 0, "Too many monsters of size 4", "Fixing...");
      m->SetIndexOfLastMonster(0);
      SetMonsterPositions(m, 255, level, fromRecord);
      SetMonsterFacings(m, 0, level, fromRecord);
    }
    // Also reached by a group that always had one member: the cell value 255 is the only one
    // accepted for this size. After the repair above it already holds, and nothing is written
    // twice.
    if (GetMonsterPositions(m, level, fromRecord) != 255) {
      SetMonsterPositions(m, 255, level, fromRecord);
      SetMonsterFacings(m, 0, level, fromRecord);
    }
  } else if (size == 1) {
    if (members > 2) {
      ShowCountedWarning(&repairWarned2, 0, "Too many monsters of size 2", "Fixing...");
      m->SetIndexOfLastMonster(1);
      SetMonsterPositions(m, 2, level, fromRecord);
      SetMonsterFacings(m, 0, level, fromRecord);
    } else if (members == 2) {
      const int32_t cells = GetMonsterPositions(m, level, fromRecord);
      // Each member has two bits, the first one the lowest. The two cells must differ in exactly
      // the upper bit: the value 2 gives cells 2 and 0, and 2 ^ 0 = 2 passes, while cells 1 and 2
      // give 3 and are reset to that value.
      if (((cells & 3) ^ ((cells >> 2) & 3)) != 2) {
        SetMonsterPositions(m, 2, level, fromRecord);
        SetMonsterFacings(m, 0, level, fromRecord);
      }
    }
  }
  // Done for groups that needed no repair too, since what they carry may need one.
  RepairGroupChain(m->Possessions(), level, depth + 1);
}

// Every monster group of a chain; the depth keeps groups carried by groups
// from leading the walk round for ever.
void RepairGroupChain(RN first, int32_t level, int32_t depth) {
  // Groups directly in a cell have depth 0, so nine levels of nesting are visited, 0 to 8.
  if (depth > 8) return;
  RN r = first;
  // Two values end a chain, RNeof and RNnul. The step limit ends one that leads back into itself.
  for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
    const DatabaseNumber db = SilentDatabaseOf(r);
    // NextObject is not asked about an invalid name, so the walk stops there and the rest of the
    // chain stays unrepaired.
    if (db == DB_NONE) return;
    if (db == DB_MONSTER) RepairGroup(r, level, depth);
    r = NextObject(r);
  }
}

}  // namespace

// ---- repairs ---------------------------------------------------------------------------------

void RepairRoomTypes() {
  // A cell keeps its type in the upper three bits and other data in the lower five. Type 7 becomes
  // ROOM_OPEN and the lower bits stay: in a cell of 0xE5 the 0x05 is kept.
  for (int32_t level = 0; level < LevelCount(); ++level)
    for (int32_t x = 0; x < LevelWidth(level); ++x)
      for (int32_t y = 0; y < LevelHeight(level); ++y)
        if (uint8_t* cell = GetCellAddress(level, x, y); cell && RoomTypeOf(*cell) == 7)
          *cell = static_cast<uint8_t>(ROOM_OPEN << 5 | (*cell & 0x1f));
}

void RepairMonsterGroup(RN group, int32_t level) { RepairGroup(group, level, 0); }

// Looks for a first object only in cells flagged as having one. For a saved game the active-group
// table is already loaded by then, so groups on the party's level are repaired through it.
void RepairAllMonsterGroups() {
  for (int32_t level = 0; level < LevelCount(); ++level)
    for (int32_t x = 0; x < LevelWidth(level); ++x)
      for (int32_t y = 0; y < LevelHeight(level); ++y)
        if (GetCellFlagsOnLevel(level, x, y) & CF_OBJECTS)
          RepairGroupChain(GetFirstObjectOnLevel(level, x, y), level, 0);
}

void RepairActuators() {
  // The flag lives in the file settings and is set after the first pass, so a later call with the
  // same settings changes nothing.
  if (fileSettings.actuatorRepairDone) return;
  for (int32_t i = 0; i < GetDatabaseCount(DatabaseTable, DB_ACTUATOR); ++i) {
    uint8_t* a = RecordAddress(DatabaseTable, DB_ACTUATOR, i);
    // Leaves out records without an address, free records (first word RNnul) and actuators whose
    // type, the low seven bits of the second word, is not 127.
    if (!a || LoadWord(a) == RNnul || (LoadWord(a + 2) & 0x7f) != 127) continue;
    // The top four bits of the word survive: 0x3ABC becomes 0x3000.
    StoreWord(a + 4, static_cast<uint16_t>(LoadWord(a + 4) & 0xf000));
    StoreWord(a + 6, 0);
  }
  fileSettings.actuatorRepairDone = true;
}

// ---- the common part -------------------------------------------------------------------------

void TakeCommonPartFromStore() {
  // The old variables go first; otherwise a store with fewer records, or none, would leave values
  // of the game before.
  FreeDSAGlobalVariables();
  for (int32_t i = 0; i < kMaxGlobalRecords; ++i) {
    int32_t* data = nullptr;
    // The records are numbered without gaps, so the first one that is missing or shorter than 16
    // values ends the list.
    if (FindKeyedRecord(KEY_DSA_GLOBALS + static_cast<uint32_t>(i), &data) < 16) break;
    int32_t values[16];
    // Copied out before the resize, so that the pointer into the store is not used after it.
    // Record 2, for example, then fills variables 32 to 47.
    std::memcpy(values, data, sizeof values);
    if (!ResizeDSAGlobalVariables(16 * (i + 1))) break;
    std::memcpy(DSAGlobalVariables.values + 16 * i, values, sizeof values);
  }
  RestoreDSAFlags(DSATable);

  // The 24 maps are taken all together or not at all: one missing or short record leaves the
  // present maps as they are. The first loop therefore only tests, and the second copies 16
  // values, 64 bytes, for each map.
  bool allMaps = true;
  for (int32_t i = 0; i < 24 && allMaps; ++i) {
    int32_t* data = nullptr;
    allMaps = FindKeyedRecord(KEY_COLOUR_MAPS + static_cast<uint32_t>(i), &data) >= 16;
  }
  if (allMaps) {
    for (int32_t i = 0; i < 24; ++i) {
      int32_t* data = nullptr;
      FindKeyedRecord(KEY_COLOUR_MAPS + static_cast<uint32_t>(i), &data);
      std::memcpy(&savedGameState.colourMaps[0][0] + 64 * i, data, 64);
    }
  }

  // The loop takes the marker out of the store until none is found, so several copies leave
  // nothing behind. The length does not matter: a result of 0 still counts as found.
  savedGameState.savesDisabled = false;
  while (TakeKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0) >= 0) savedGameState.savesDisabled = true;

  timerMergeSwitch = FirstStoredValue(0x05010000, 1);

  savedGameState.graphicsCheckSuppression = static_cast<uint32_t>(FirstStoredValue(0x05030000, 0));
  // The three expected checks start at 0 and are read only when the file does not suppress them.
  // All of them are set before CheckGraphicsFile is called below.
  expectedVyrGraphicsCheck = expectedGraphicsCheck = savedGameState.expectedThirdGraphicsCheck = 0;
  if (!savedGameState.graphicsCheckSuppression) {
    expectedVyrGraphicsCheck = static_cast<uint32_t>(FirstStoredValue(0x05020000, 0));
    expectedGraphicsCheck = static_cast<uint32_t>(FirstStoredValue(0x05020001, 0));
    savedGameState.expectedThirdGraphicsCheck = static_cast<uint32_t>(FirstStoredValue(0x05020002, 0));
  }
  view.CheckGraphicsFile();

  // The repairs need the dungeon in memory, which both callers have read by now.
  RepairRoomTypes();
  RepairAllMonsterGroups();
  RepairActuators();
  savedGameState.advancedMenuItems = LevelCount() > 2;
}

// ---- reading a saved game --------------------------------------------------------------------

SavedGameResult ReadSavedGame(const char** problem) {
  // A caller may pass null for the problem; the text then goes to this local, so the code below
  // need not test for it.
  const char* local = nullptr;
  const char** what = problem ? problem : &local;
  *what = nullptr;
  // A fatal error that is already pending outranks the damage. LoadGame then stops at once instead
  // of offering the backup.
  auto damaged = [what](const char* text) {
    *what = text;
    return FatalErrorPending() ? SAVED_GAME_FATAL : SAVED_GAME_DAMAGED;
  };
  // The file's signature was computed from this same open file, so reading must start again at the
  // beginning.
  if (SeekFile(0, d.gameFile, FILE_SEEK_SET) != 0) return damaged("The file cannot be read");
  // A negative size reports a failure. LoadGame sets the size back to 0 before it returns to the
  // slot chooser for another try.
  fileSettings.extendedFeaturesSize = ReadExtendedFeatures(d.gameFile, false);
  if (fileSettings.extendedFeaturesSize < 0) return damaged("The extended features are damaged");

  // The header.
  uint8_t header[kSaveHeaderSize];
  if (!ReadDungeonBytes(header, kSaveHeaderSize)) return damaged("The header is cut short");
  // Only the 128 words from byte 256 on are scrambled. They must be restored before the header
  // check, the game's id and the block keys are read.
  ScrambleWords(header + 256, LoadBE16(header + SH_KEY), 128);
  if (!SaveHeaderCheckHolds(header)) return damaged("The header check fails");
  const uint32_t gameId = LoadBE32(header + SH_GAME_ID);
  // When reloading, the save must belong to the game being played. This is tested before the
  // record takes over any of the save's values.
  if (d.reloading && gameId != d.gameId) {
    *what = "Another game";
    return SAVED_GAME_NOT_SAME_GAME;
  }
  // Keys and checks are tables of big-endian words, one for each block: 0 the global values, 1 the
  // active groups, 2 the champions, 3 the timers, 4 the timer heap. The key of block 3 is at
  // SH_BLOCK_KEYS + 6.
  auto key = [&header](int32_t i) { return LoadBE16(header + SH_BLOCK_KEYS + 2 * i); };
  auto check = [&header](int32_t i) { return LoadBE16(header + SH_BLOCK_CHECKS + 2 * i); };

  // The global values, and every count and capacity in them.
  std::vector<uint8_t> block;
  if (!ReadScrambledBlock(&block, kGlobalValuesSize, key(0), check(0))) return damaged("The global values are damaged");
  const SavedGlobals g = GetGlobals(block.data());
  // The capacities decide how many bytes the next blocks take, so they are checked before anything
  // is read with them.
  const int32_t groups = g.activeMonsterCapacity;
  if (groups < 1 || groups > kActiveGroupLimit || g.activeMonsterCount < 0 || g.activeMonsterCount > groups)
    return damaged("The active monster groups do not fit their table");
  // The free hint may equal the capacity, one past the last entry.
  if (g.timerCapacity < 1 || g.timerCount > g.timerCapacity || g.timerFreeHint > g.timerCapacity)
    return damaged("The timers do not fit their table");
  // A leader of -1 is accepted, as is a spell caster of -1. The level and the coordinates are only
  // tested for negative values here, as their upper limits are known once the dungeon is read.
  if (g.characterCount < 0 || g.characterCount > 4 || g.leader < -1 || g.leader >= g.characterCount ||
      g.spellCaster < -1 || g.spellCaster >= 4 || g.partyFacing < 0 || g.partyFacing > 3 || g.partyLevel < 0 ||
      g.partyX < 0 || g.partyY < 0 || g.throwFacing < 0 || g.throwFacing > 3)
    return damaged("The party's values are out of range");

  std::vector<uint8_t> groupBlock, championBlock, timerBlock, heapBlock;
  if (!ReadScrambledBlock(&groupBlock, 16 * static_cast<size_t>(groups), key(1), check(1)))
    return damaged("The active monster groups are damaged");
  if (!ReadScrambledBlock(&championBlock, kChampionBlockSize, key(2), check(2)))
    return damaged("The champions are damaged");
  // The file stores the whole table, used or not, so the sizes follow the capacity and not the
  // count: 100 timers take 1000 or 1200 bytes, and their heap 200.
  const size_t recordSize = fileSettings.wideTimers ? 12 : 10;
  if (!ReadScrambledBlock(&timerBlock, recordSize * g.timerCapacity, key(3), check(3)))
    return damaged("The timers are damaged");
  if (!ReadScrambledBlock(&heapBlock, 2 * static_cast<size_t>(g.timerCapacity), key(4), check(4)))
    return damaged("The timer heap is damaged");

  {
    // The test runs on a converted copy. The block itself keeps the file's byte order until it is
    // converted and copied into the game further down, after every block has been read.
    std::vector<uint8_t> champions = championBlock;
    ConvertChampionBlockByteOrder(champions.data());
    if (const char* wrong = CheckLoadedChampions(champions.data(), g.characterCount, g.spellCaster); *wrong)
      return damaged(wrong);
  }

  // Into the game. The timers and the object in hand are in place before the
  // dungeon part, whose older forms convert the names they hold.
  recordedCommandCount = static_cast<int32_t>(static_cast<uint32_t>(header[SH_COMMAND_COUNT]) |
                                              static_cast<uint32_t>(header[SH_COMMAND_COUNT + 1]) << 8 |
                                              static_cast<uint32_t>(header[SH_COMMAND_COUNT + 2]) << 16 |
                                              static_cast<uint32_t>(header[SH_COMMAND_COUNT + 3]) << 24);
  d.gameId = gameId;
  std::memcpy(d.savedBlock, header + SH_SAVED_BLOCK, sizeof d.savedBlock);
  // Called while d.gameTime still holds the time before the load; the next line overwrites it.
  view.RebaseMessageTimes(g.gameTime);
  d.loadTime = d.gameTime = g.gameTime;
  dsaTickCount = 0;
  d.RandomNumber = g.randomNumber;
  if (IsTimerTraceOn()) {
    char line[64];
    std::snprintf(line, sizeof line, "Setting d.RandomNumber from savefile = %08x\n", d.RandomNumber);
    WriteTrace(line);
  }
  d.objectInHand = g.objectInHand;
  d.characterCount = g.characterCount;
  d.partyX = g.partyX;
  d.partyY = g.partyY;
  d.partyFacing = g.partyFacing;
  d.partyLevel = g.partyLevel;
  d.leader = g.leader;
  d.spellCaster = g.spellCaster;
  d.lastMonsterAttackTime = g.lastMonsterAttackTime;
  d.partyMoveTime = g.partyMoveTime;
  d.moveDelay = g.moveDelay;
  d.throwTicks = g.throwTicks;
  d.throwFacing = g.throwFacing;

  ConvertChampionBlockByteOrder(championBlock.data());
  std::memcpy(ChampionBlock(), championBlock.data(), kChampionBlockSize);

  // The capacity is set before the table is allocated, because the copy below writes 16 bytes for
  // each of these groups.
  d.activeMonsterCapacity = static_cast<int16_t>(groups);
  if (!AllocateActiveGroups()) return damaged("No room for the active monster groups");
  for (int32_t i = 0; i < groups; ++i) {
    uint8_t* e = groupBlock.data() + 16 * i;
    // Only the first word of each 16-byte entry, the record number, changes its byte order: 01 02
    // becomes 02 01. The other 14 bytes are copied as they are.
    const uint16_t record = LoadBE16(e);
    e[0] = static_cast<uint8_t>(record);
    e[1] = static_cast<uint8_t>(record >> 8);
  }
  std::memcpy(d.activeMonsters, groupBlock.data(), groupBlock.size());
  d.activeMonsterCount = g.activeMonsterCount;

  TimerQueueCheck timerCheck;
  const SavedTimerFields fields{g.timerCount, g.timerFreeHint, g.timerCapacity, g.timerNextSequence};
  if (!LoadTimerQueue(&timerQueue, fields, timerBlock.data(), timerBlock.size(), heapBlock.data(), heapBlock.size(),
                      fileSettings.wideTimers, LooseTimerLimits(), &timerCheck)) {
    // The check's text lies in a local variable, so it is copied to static storage for the caller
    // to read after the return.
    static char text[sizeof timerCheck.text];
    std::memcpy(text, timerCheck.text, sizeof text);
    return damaged(text);
  }

  // The dungeon part, then everything that names a part of it.
  if (!ReadDungeon()) return damaged("The dungeon part is damaged");
  // Runs before the tests below, so that these see the converted names.
  if (!ConvertOldSavedGameObjects())
    return FatalErrorPending() ? SAVED_GAME_FATAL : damaged("The saved game's objects cannot be named");
  const int32_t levels = LevelCount();
  // The upper limits that could not be tested with the global values.
  if (levels < 1 || d.partyLevel >= levels || d.partyX >= LevelWidth(d.partyLevel) ||
      d.partyY >= LevelHeight(d.partyLevel))
    return damaged("The party is outside the dungeon");
  // An empty hand, RNnul, is fine; anything else must name an existing record that is not free.
  if (d.objectInHand != RNnul && !NamesRecordInUse(d.objectInHand))
    return damaged("The object in hand does not exist");
  for (int32_t c = 0; c < d.characterCount; ++c)
    for (int32_t slot = 0; slot < kPossessionCount; ++slot) {
      const RN r = GetPossession(d.characters[c], slot);
      if (r != RNnul && SilentDatabaseOf(r) == DB_NONE)
        return damaged("A champion holds an object that does not exist");
    }
  // The entries in use are counted anew and must agree with the stored count. Each record number
  // is held against the database first.
  int32_t used = 0;
  for (int32_t i = 0; i < groups; ++i) {
    const ActiveGroup& e = ActiveGroups()[i];
    if (e.record & 0x8000) continue;
    if (e.record >= GetDatabaseCount(DatabaseTable, DB_MONSTER)) return damaged("An active group names no monster");
    ++used;
  }
  if (used != d.activeMonsterCount) return damaged("The active monster groups are miscounted");
  if (const char* wrong = CheckActiveGroupTable(groups); *wrong) return damaged(wrong);
  // The queue was accepted with loose limits; now it is tested against the real number of levels,
  // their sizes and the number of champions.
  std::vector<TimerLevelSize> sizes(static_cast<size_t>(levels));
  for (int32_t l = 0; l < levels; ++l)
    sizes[static_cast<size_t>(l)] = {static_cast<uint8_t>(LevelWidth(l)), static_cast<uint8_t>(LevelHeight(l))};
  const TimerQueueLimits limits{static_cast<uint16_t>(levels), sizes.data(), static_cast<uint16_t>(d.characterCount)};
  if (!ValidateTimerQueue(&timerQueue, limits, &timerCheck)) {
    static char text[sizeof timerCheck.text];
    std::memcpy(text, timerCheck.text, sizeof text);
    return damaged(text);
  }
  // Placed after the last test of the queue, when its timers are known to fit this dungeon.
  RepairChampionTimerIndexes();

  // What the header says of the game's identity.
  d.saveKind = header[SH_SAVE_KIND];
  // For layout 1 the identity is derived from the dungeon: 14 levels with 99 in the header's first
  // word give 10, 10 levels with 76 give 13, and everything else gives 0. The layout and variant
  // then keep the values LoadGame set at its start.
  if (header[SH_SAVE_LAYOUT] == 1) {
    const uint16_t word0 = d.dungeonHeader ? LoadWord(d.dungeonHeader) : 0;
    d.dungeonIdentity = static_cast<int16_t>(levels == 14 && word0 == 99 ? 10 : levels == 10 && word0 == 76 ? 13 : 0);
  } else {
    d.saveLayout = header[SH_SAVE_LAYOUT];
    d.saveVariant = static_cast<int16_t>(LoadBE16(header + SH_SAVE_VARIANT));
    d.dungeonIdentity = static_cast<int16_t>(LoadBE16(header + SH_DUNGEON_IDENTITY));
  }

  TakeCommonPartFromStore();
  // The common part returns nothing, so a failure inside it shows only as a pending fatal error.
  if (FatalErrorPending()) return SAVED_GAME_FATAL;
  // The loaded-game event comes once the filters that may take it exist.
  scripts.AnnounceLoadedObject(d.objectInHand);
  return FatalErrorPending() ? SAVED_GAME_FATAL : SAVED_GAME_READ;
}

// ---- LoadGame --------------------------------------------------------------------------------

namespace {

void ShowDialog(const char* title, const char* text, const char* c1, const char* c2, const char* c3) {
  // This only starts the drawing. The caller must have set loadState to the step that follows and
  // must return right after the call.
  CallRoutine9(RID_ShowDialogBox, PointerArg(const_cast<char*>(title)), PointerArg(const_cast<char*>(text)),
               PointerArg(const_cast<char*>(c1)), PointerArg(const_cast<char*>(c2)),
               PointerArg(const_cast<char*>(c3)), PointerArg(nullptr), 1, 1, 1);
}

void Finish(int16_t value) {
  // The state is reset before the return, so the next load begins at the first step.
  loadState = LoadStep::kStart;
  ReturnShortFromRoutine(value);
}

void CloseGameFile() {
  // Sets the handle to -1 whether or not a file was open, so a second call does nothing. A damaged
  // save passes through here twice on its way to the error dialog.
  if (d.gameFile > 0 && IsFileOpen(d.gameFile)) CloseFile(d.gameFile);
  d.gameFile = -1;
}

// The signature of the file just opened, into the record file.
void RecordLoadSignature() {
  uint32_t first = 0, second = 0;
  ComputeFileSignature(d.gameFile, &first, &second);
  dungeonSignature = first;
  // The event has room for 16-bit values, so the signature is split: 0x12345678 is recorded as
  // 0x1234 and 0x5678.
  RecordEventValues(static_cast<uint16_t>(first >> 16), static_cast<uint16_t>(first), RC_LOADGAME_SIGNATURE);
}

// The first line of a new game in the record or play file: the generator's
// state, then the game's id from two draws.
void StartNewGameRecord() {
  // A playback must begin with the event that set the generator. If it does not, YES ends the
  // replay with an error and any other answer plays on.
  if (IsPlaybackActive()) {
    RecordedEvent e{0, 0, 0};
    NextPlaybackEvent(&e);
    if (e.code != RC_SET_RANDOM &&
        ShowMessageBox("Replay Starting Random Error", "Error", MBF_YESNO) == MBR_YES) {
      SystemError(kReplayStartCode, nullptr);
      return;
    }
  } else {
    // Recorded before the two draws below, so it is the state from which the game's id is made.
    RecordEvent({static_cast<uint16_t>(d.RandomNumber >> 16), static_cast<uint16_t>(d.RandomNumber), RC_SET_RANDOM});
  }
  // Each draw is cut to 16 bits, so the product fits an unsigned 32-bit value: 65535 * 65535 =
  // 4294836225.
  const uint32_t a = static_cast<uint32_t>(NextRandom()) & 0xffff;
  const uint32_t b = static_cast<uint32_t>(NextRandom()) & 0xffff;
  d.gameId = a * b;
}

}  // namespace

void LoadGame(const RoutineFrame&, const EngineEvent&) {
  // Each turn of the loop runs one step. A step sets loadState before it continues or calls a
  // routine; without that the same step would run again.
  for (;;) {
    switch (loadState) {
      case LoadStep::kStart:  // start
        // Retries come through here as well, so nothing of a failed attempt remains in these
        // values. The four save values apply to a new game, and a saved game replaces them from
        // its header.
        fileSettings.newTextFormat = false;
        usedBackup = startedFromDungeon = false;
        errorMessage = nullptr;
        d.saveKind = 1;
        d.saveLayout = 2;
        d.saveVariant = 1;
        d.dungeonIdentity = 13;
        view.FreeViewportOverlay();
        if (!d.newGame) {
          // Built now although it is shown only if the load fails: the error dialog uses it as its
          // text.
          BuildDiskMessage(diskPrompt, sizeof diskPrompt, d.diskMessages[13], 0);
          loadState = LoadStep::kSlotChosen;
          CallRoutine3(RID_SelectGameFile, 1, 1, 1);
          return;
        }
        d.gameFile = static_cast<int16_t>(OpenFile(dungeonPath.c_str(), "rb"));
        if (d.gameFile < 0) {
          // A dungeon file that is there but is a folder, a device or too
          // large is named as what it is.
          SystemError(kNoDungeonCode, LastOpenRefusal().empty() ? "Cannot find DUNGEON.DAT" : LastOpenRefusal().c_str());
          loadState = LoadStep::kStart;
          return;
        }
        loadState = LoadStep::kNewGame;
        continue;

      case LoadStep::kSlotChosen: {  // the slot is chosen
        d.loadSource = 1;
        const char* slot = reinterpret_cast<const char*>(d.saveFileName);
        const char* backup = reinterpret_cast<const char*>(d.backupFileName);
        d.gameFile = static_cast<int16_t>(slot ? OpenFile(slot, "rb") : -1);
        // The backup is tried without asking when the slot's own file cannot be opened. usedBackup
        // remembers this for the renaming at the end and keeps the same backup from being offered
        // again.
        if (d.gameFile < 0 && backup) {
          d.gameFile = static_cast<int16_t>(OpenFile(backup, "rb"));
          usedBackup = d.gameFile >= 0;
        }
        if (d.gameFile < 0) {
          errorMessage = kCannotFindText;
          d.loadSource = 3;
          // An empty slot: the player is told before the second dungeon
          // file starts a new game.
          if (!d.reloading && GameFileExists("DUNGEON.JOV")) {
            loadState = LoadStep::kNewGameQuestion;
            ShowDialog(kCannotFindText, "START A NEW GAME?", "NEW GAME", "LOAD SAVED GAME", "CANCEL");
            return;
          }
          loadState = LoadStep::kErrorDialog;
          continue;
        }
        loadState = LoadStep::kSavedGameOpen;
        continue;
      }

      case LoadStep::kSavedGameOpen: {  // a saved game is open
        RecordLoadSignature();
        if (FatalErrorPending()) return;
        const char* problem = nullptr;
        const SavedGameResult r = ReadSavedGame(&problem);
        // The error is already pending, so no dialog follows and no result is returned.
        if (r == SAVED_GAME_FATAL) {
          CloseGameFile();
          loadState = LoadStep::kStart;
          return;
        }
        // The file is still open here; the error dialog's step closes it.
        if (r == SAVED_GAME_NOT_SAME_GAME) {
          errorMessage = kNotSameGameText;
          loadState = LoadStep::kErrorDialog;
          continue;
        }
        if (r == SAVED_GAME_DAMAGED) {
          loadState = LoadStep::kDamaged;
          continue;
        }
        // Closed before the next step, which may rename this very file.
        CloseGameFile();
        loadState = LoadStep::kResumed;
        // Where the command routine is not registered, the load goes on without it.
        if (IsRoutineRegistered(RID_ProcessCommands)) {
          CallRoutine1(RID_ProcessCommands, kProcessCommandsReset);
          return;
        }
        continue;
      }

      case LoadStep::kResumed:  // a resumed game ends
        d.restartAvailable = 1;
        // The game came from the backup, so that file now takes the slot's name.
        if (usedBackup) RenameFile(reinterpret_cast<const char*>(d.backupFileName),
                                   reinterpret_cast<const char*>(d.saveFileName));
        loadState = LoadStep::kLoadingDialogShown;
        // This box has no buttons, so the next step finishes without asking for a choice.
        ShowDialog(nullptr, "LOADING GAME . . .", nullptr, nullptr, nullptr);
        return;
      case LoadStep::kLoadingDialogShown:
        d.dialogChoice = 0;
        Finish(1);
        return;

      case LoadStep::kNewGameQuestion:  // "START A NEW GAME?" is drawn
        view.ShowMousePointer();
        loadState = LoadStep::kNewGameChoice;
        CallRoutine4(RID_GetDialogChoice, 3, 1, 0, 0);
        return;
      case LoadStep::kNewGameChoice: {
        const int16_t choice = RoutineResults.shortResult;
        // The answers follow the order of the buttons: 1 starts the new game, 2 goes back to the
        // chooser, and 3 gives up with -1.
        if (choice == 1) {
          d.gameFile = static_cast<int16_t>(OpenFile("DUNGEON.JOV", "rb"));
          if (d.gameFile >= 0) {
            startedFromDungeon = true;
            // StartGame and EnterDungeon read this flag after the load, so they treat the game as
            // a new one although a saved one was asked for.
            d.newGame = 1;
            loadState = LoadStep::kNewGame;
            continue;
          }
          // The message is still the one set when no slot file was found.
          loadState = LoadStep::kErrorDialog;
          continue;
        }
        if (choice == 2) {
          fileSettings.extendedFeaturesSize = 0;
          loadState = LoadStep::kStart;
          continue;
        }
        Finish(-1);
        return;
      }

      case LoadStep::kNewGame: {  // a new game from the open dungeon file
        uint32_t first = 0, second = 0;
        ComputeFileSignature(d.gameFile, &first, &second);
        dungeonSignature = first;
        if (FatalErrorPending()) return;
        d.restartAvailable = 0;
        // No save supplies these values, so the party starts without champions and with an empty
        // hand.
        d.characterCount = 0;
        d.objectInHand = RNnul;
        // The generator's state is recorded and the id drawn before the dungeon is read.
        StartNewGameRecord();
        if (FatalErrorPending()) return;
        if (!ReadDungeon()) {
          if (FatalErrorPending()) return;
          CloseGameFile();
          PRINTLINE(kDamagedText);
          SystemError(kDamagedCode, kDamagedText);
          loadState = LoadStep::kStart;
          return;
        }
        TakeCommonPartFromStore();
        CloseGameFile();
        if (FatalErrorPending()) return;
        scripts.AnnounceLoadedObject(RNnul);
        // A new game has no saved timers or active groups, so the queue is emptied and the table
        // only allocated.
        ResetTimerQueue(&timerQueue);
        AllocateActiveGroups();
        loadState = LoadStep::kNewGameStarted;
        if (IsRoutineRegistered(RID_ProcessCommands)) {
          CallRoutine1(RID_ProcessCommands, kProcessCommandsReset);
          return;
        }
        continue;
      }
      case LoadStep::kNewGameStarted:  // a new game ends
        // Only a new game begun from the chooser's question fades out and in again, since dialogs
        // have been on the screen. One started directly goes straight to the end.
        if (startedFromDungeon && IsRoutineRegistered(RID_FadePalette)) {
          loadState = LoadStep::kFadedOut;
          CallRoutine1(RID_FadePalette, PointerArg(d.palettes[2]));
          return;
        }
        loadState = LoadStep::kNoFade;
        continue;
      case LoadStep::kFadedOut:
        loadState = LoadStep::kBlankWaited;
        CallRoutine0(RID_WaitForVBL);
        return;
      case LoadStep::kBlankWaited:
        // Cleared between the two fades, so the dialog does not come back when palette 0 returns.
        if (d.screen) std::memset(d.screen, 0, 32000);
        loadState = LoadStep::kFadedIn;
        CallRoutine1(RID_FadePalette, PointerArg(d.palettes[0]));
        return;
      case LoadStep::kFadedIn:
      case LoadStep::kNoFade:
        d.dialogChoice = 0;
        Finish(1);
        return;

      case LoadStep::kDamaged: {  // the open file is damaged
        CloseGameFile();
        if (d.reloading) {
          // Static because the dialog routine reads the text after this function has returned.
          static char prompt[50];
          BuildDiskMessage(prompt, sizeof prompt, "PUT THE MORVALE DISK IN ~", 0);
          loadState = LoadStep::kReloadDamagedDialog;
          ShowDialog(kDamagedText, prompt, "OK", nullptr, nullptr);
          return;
        }
        // The slot's previous game is in its backup: offer it.
        const char* backup = reinterpret_cast<const char*>(d.backupFileName);
        // A backup that is itself the damaged file is not offered again, which would lead back
        // here without end.
        if (!usedBackup && backup && GameFileExists(backup)) {
          loadState = LoadStep::kBackupQuestion;
          ShowDialog(kDamagedText, "THE BACKUP MAY BE LOADED", "LOAD BACKUP", "CANCEL", nullptr);
          return;
        }
        errorMessage = kDamagedText;
        loadState = LoadStep::kErrorDialog;
        continue;
      }
      case LoadStep::kBackupQuestion:
        view.ShowMousePointer();
        loadState = LoadStep::kBackupChoice;
        CallRoutine4(RID_GetDialogChoice, 2, 1, 0, 0);
        return;
      case LoadStep::kBackupChoice:
        if (RoutineResults.shortResult == 1) {
          d.gameFile = static_cast<int16_t>(OpenFile(reinterpret_cast<const char*>(d.backupFileName), "rb"));
          if (d.gameFile >= 0) {
            // The backup goes through the same step as a slot's file and so meets all the same
            // tests.
            usedBackup = true;
            loadState = LoadStep::kSavedGameOpen;
            continue;
          }
          errorMessage = kCannotFindText;
          loadState = LoadStep::kErrorDialog;
          continue;
        }
        Finish(-1);
        return;
      case LoadStep::kReloadDamagedDialog:
        view.ShowMousePointer();
        loadState = LoadStep::kReloadDamagedChoice;
        CallRoutine4(RID_GetDialogChoice, 1, 1, 0, 0);
        return;
      case LoadStep::kReloadDamagedChoice:
        // The dialog has a single button, so the answer is not looked at.
        Finish(-1);
        return;

      case LoadStep::kErrorDialog:  // the error dialog
        // The file is still open when the save belonged to another game; on the other ways here
        // this changes nothing.
        CloseGameFile();
        loadState = LoadStep::kErrorDialogShown;
        ShowDialog(errorMessage, diskPrompt, "LOAD SAVED GAME", "CANCEL", nullptr);
        return;
      case LoadStep::kErrorDialogShown:
        view.ShowMousePointer();
        loadState = LoadStep::kErrorChoice;
        CallRoutine4(RID_GetDialogChoice, 2, 1, 0, 0);
        return;
      case LoadStep::kErrorChoice:
        if (RoutineResults.shortResult == 1) {
          // Clears the size the failed file left, and the next round starts again at the slot
          // chooser.
          fileSettings.extendedFeaturesSize = 0;
          errorMessage = nullptr;
          loadState = LoadStep::kStart;
          continue;
        }
        Finish(-1);
        return;

      default:
        // A state without a step of its own ends the load as not done, and Finish puts the state
        // back to the start.
        Finish(-1);
        return;
    }
  }
}
