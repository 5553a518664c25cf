/*
 * Lets the game's own save and load routines run inside a test. Simple doubles stand in for some
 * services, and routines are driven by the event loop until their stack is empty. A test can build
 * the small dungeon, fill the game with recognisable values, save, take a snapshot, forget the
 * game, load it and compare a second snapshot with the first. The game's state is the global one,
 * so each step works on what the step before left there, and the dungeon's builder has to stay
 * alive throughout.
 */
#include "support/save_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/champion_fields.h"
#include "common/byte_order.h"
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
#include "saves/saved_game.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "game/registration.h"
#include "game/timer_queue.h"
#include "champions/champion_service.h"
#include "display/game_tables_service.h"
#include "game/simulation_service.h"
#include "display/view_service.h"
#include "dungeon/dungeon_file.h"
#include "frame/file_signature.h"

namespace vyrtest {

void (*onDialogShown)(const DialogShown& shown) = nullptr;
// While this is null, DrainRoutines gives up as soon as no event is waiting.
void (*idleStep)() = nullptr;
void (*onForgetGame)() = nullptr;
int32_t monsterTypeSizes[32] = {};
std::vector<DialogShown> dialogsShown;
std::deque<int16_t> dialogChoices;
int32_t endOfGameShown = 0;
int32_t endOfGameRestartAvailable = -1, endOfGameLeaderLoad = -1;

namespace {

int32_t WeightDouble(RN) { return 7; }
// The first mask keeps the index inside the 32 entries, the second leaves the two size bits: type
// 37 reads entry 5.
uint16_t MonsterFlagsDouble(int32_t type) { return static_cast<uint16_t>(monsterTypeSizes[type & 31] & 3); }
void NoMonsterTimers(int32_t, int32_t) {}

// The values are copied at the moment the routine runs, because d may change before the test
// looks. Without a leader the load is -1. It returns at once, so the stack can empty without an
// answer from a player.
void EndOfGameDouble(const RoutineFrame&, const EngineEvent&) {
  ++endOfGameShown;
  endOfGameRestartAvailable = d.restartAvailable;
  endOfGameLeaderLoad = d.leader >= 0 ? d.characters[d.leader].load : -1;
  ReturnFromRoutine();
}

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Null gives an empty vector, so a table that is absent in both snapshots compares equal.
  return p ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>();
}

}  // namespace

void InstallSaveDoubles() {
  RegisterGameSubsystem();  // the timer queue is the game's own
  champions.GetObjectWeight = WeightDouble;
  gameTables.MonsterTypeFlags = MonsterFlagsDouble;
  simulation.DeleteMonsterTimersAt = NoMonsterTimers;
  view.TAG02076e = [] {};
  // Sizes go back to zero here, so a test sets its own after this call.
  std::memset(monsterTypeSizes, 0, sizeof monsterTypeSizes);
}

// The end of the game is a double, the other three routines are the game's own. The noted dialogs
// and queued choices are cleared, so choices must be queued after this call.
void RegisterSaveRoutines() {
  dialogsShown.clear();
  dialogChoices.clear();
  endOfGameShown = 0;
  RegisterRoutine(RID_ShowEndOfGame, EndOfGameDouble);
  RegisterRoutine(RID_SelectGameFile, SelectGameFile);
  RegisterRoutine(RID_SaveGame, SaveGame);
  RegisterRoutine(RID_LoadGame, LoadGame);
}

// Starting only puts the routine in place; draining feeds it events until it has returned.
void RunRoutine(int32_t id) {
  StartRoutine(static_cast<RoutineId>(id));
  DrainRoutines();
}

void DrainRoutines() {
  EngineEvent e;
  // The guard counts events and idle steps alike, so a routine that never returns ends the loop
  // after 20000 rounds instead of hanging the test.
  for (int guard = 0; guard < 20000 && RoutineStackDepth() > 0; ++guard) {
    if (!PopEvent(&e)) {
      // The idle step is the chance to supply an event or let time pass; the queue is then asked
      // again.
      if (!idleStep) break;
      idleStep();
      continue;
    }
    if (e.kind == UIM_QUIT) break;
    ResumeRoutine(e);
  }
  // Leftover events are thrown away so that they do not reach the next routine.
  while (PopEvent(&e)) {
  }
}

bool DialogWasShown(const std::string& text) {
  // The whole text or the whole title must match; a part of one is not enough.
  for (const DialogShown& s : dialogsShown)
    if (s.text == text || s.title == text) return true;
  return false;
}

// The two levels hold loose objects, a chest with two things in it, a text, an actuator and two
// groups, so chains, contents and several databases all have something to save. The caller must
// keep the returned builder, since destroying it frees the dungeon.
std::unique_ptr<DungeonBuilder> BuildSmallDungeon() {
  auto b = std::make_unique<DungeonBuilder>();
  const int32_t top = b->AddLevel({"######",
                                   "#....#",
                                   "#..>.#",
                                   "#....#",
                                   "######"});
  const int32_t down = b->AddLevel({"####",
                                    "#<.#",
                                    "####"});
  b->Weapon(top, 1, 1, 3);
  const RN chest = b->Chest(top, 2, 1);
  b->Carry(chest, DB_WEAPON);
  b->Carry(chest, DB_MISC);
  b->Text(top, 4, 3);
  const RN a = b->Actuator(top, 4, 1, 127);
  // Both words get values with four different digits, so swapped bytes or words would show.
  b->Record<ActuatorRecord>(a)->SetWord(2, 0x1234);
  b->Record<ActuatorRecord>(a)->SetWord(3, 0x5678);
  b->Group(top, 3, 3, 5, 2);
  b->Group(down, 2, 1, 6, 1);
  b->Party(top, 1, 2, 1);
  b->newGame = true;
  b->Build();
  d.partyLevel = static_cast<int16_t>(top);
  return b;
}

bool WriteDungeonFile(const std::string& name) {
  // The map data's size, which a real load would have taken from the file.
  fileSettings.mapDataSize = 0;
  // Counts the same bytes that the builder put in the map: a level's cells, then its lists at one
  // byte an entry. The small dungeon, with no lists, comes to 30 + 12 = 42.
  for (int32_t level = 0; level < LevelCount(); ++level)
    fileSettings.mapDataSize += static_cast<uint32_t>(LevelWidth(level) * LevelHeight(level) + LevelMonsterTypeCount(level) +
                                         LevelGraphicListLength(level, 0) + LevelGraphicListLength(level, 1) +
                                         LevelGraphicListLength(level, 2));
  // One text, a single word that ends it, for the level's text record (the
  // game's own texts are put back afterwards).
  uint8_t* const offsets = d.textOffsets;
  uint8_t* const texts = d.packedTexts;
  const auto words = d.packedTextWordCount;
  const uint16_t textCount = LoadWord(d.dungeonHeader + 2 * DH_TEXT_COUNT);
  uint32_t textOffset = 0;
  uint8_t textWord[2] = {0x7f, 0xff};
  // These now point at local variables, so they have to be put back before the function returns;
  // the result is therefore held in ok instead of being returned at once.
  d.textOffsets = reinterpret_cast<uint8_t*>(&textOffset);
  d.packedTexts = textWord;
  d.packedTextWordCount = 1;
  StoreWord(d.dungeonHeader + 2 * DH_TEXT_COUNT, 1);
  const int h = CreateFile(name.c_str(), "w+b", false);
  d.gameFile = static_cast<int16_t>(h);
  // The tests run in order, so nothing is written without a file, and the dungeon part follows the
  // extended features only if those succeeded.
  const bool ok = h >= 0 && WriteExtendedFeatures(h) && WriteDungeonPart();
  if (h >= 0) CloseFile(h);
  d.gameFile = -1;
  d.textOffsets = offsets;
  d.packedTexts = texts;
  d.packedTextWordCount = words;
  StoreWord(d.dungeonHeader + 2 * DH_TEXT_COUNT, textCount);
  return ok;
}

// Needs a built dungeon with free records, because the new objects come out of its databases.
void PopulateGame() {
  d.gameTime = 1234;
  d.RandomNumber = 0x2468ace1u;
  d.characterCount = 2;
  d.leader = 0;
  d.spellCaster = 1;
  uint8_t* block = ChampionBlock();
  // The pattern starts 3, 10, 17 and wraps after byte 36 (255) to 6, so neighbouring bytes differ
  // and a shifted or cut block shows.
  for (size_t i = 0; i < kChampionBlockSize; ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  for (Character& ch : d.characters)
    for (int s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);
  // What a game can produce: ended names and titles, runes of their rows,
  // one champion a place, a trail the party block holds.
  for (int c = 0; c < 4; ++c) {
    Character& ch = d.characters[c];
    ch.name[sizeof ch.name - 1] = 0;
    ch.title[sizeof ch.title - 1] = 0;
    ch.symbolCount = 1;
    ch.symbols[0] = 97;
    ch.symbols[1] = 0;
    ch.position = static_cast<uint8_t>(c);
    // The pattern is removed here too, since it would pass for timer indexes; champion 1 gets a
    // real one below.
    ch.actionTimer = ch.damageTimer = 0xFFFF;
  }
  d.party.scentCount = 5;
  RN sword = RNnul, flask = RNnul, held = RNnul;
  NewWeapon(sword);
  NewPotion(flask);
  NewMisc(held);
  SetPossession(d.characters[0], 0, sword);
  SetPossession(d.characters[1], 1, flask);
  d.characters[0].load = 250;
  d.objectInHand = held;
  d.EmptyHanded = 0;

  // The five timers are added out of time order (1300, 1250, 1400, 1240, 1600), so the heap has to
  // sort them. All fall due after the game time of 1234.
  GrowTimerQueue(&timerQueue, 20);
  TimerRecord r;
  InitTimerRecord(&r);
  r.type = TT_DOOR_STEP;
  SetTimerTimeAndLevel(&r, 1300, 0);
  r.x = 2;
  r.y = 3;
  r.action = MSG_CLEAR;
  AddTimer(&timerQueue, r);
  // The same record is reused, so it is reset each time to keep fields of the previous timer out.
  InitTimerRecord(&r);
  r.type = TT_CHAMPION_ACTION_END;
  SetTimerTimeAndLevel(&r, 1250, 0);
  r.priority = 1;
  r.x = 1;
  // The index is stored with the champion, so a load must bring timer and champion back in step.
  d.characters[1].actionTimer = AddTimer(&timerQueue, r);
  InitTimerRecord(&r);
  r.type = TT_LIGHT;
  SetTimerTimeAndLevel(&r, 1400, 0);
  // A negative amount shows whether the sign survives.
  SetTimerAmount(&r, -6);
  AddTimer(&timerQueue, r);
  InitTimerRecord(&r);
  r.type = TT_POISON;
  SetTimerTimeAndLevel(&r, 1240, 0);
  r.priority = 0;
  SetTimerAmount(&r, 9);
  AddTimer(&timerQueue, r);
  InitTimerRecord(&r);
  r.type = TT_CELL_MESSAGE;
  SetTimerTimeAndLevel(&r, 1600, 1);
  r.x = 1;
  r.y = 1;
  AddTimer(&timerQueue, r);

  const int32_t words[3] = {11, 22, 33};
  StoreKeyedRecord(KEY_TEXT + 4, words, 3);
  StoreKeyedRecord(KEY_EMPTY_CHEST_WEIGHT, words, 1);
  ResizeDSAGlobalVariables(32);
  // Values run from -7 to 30993, so a negative one is included.
  for (int32_t i = 0; i < 32; ++i) DSAGlobalVariables.values[i] = i * 1000 - 7;
  for (int32_t i = 0; i < 3 * 512; ++i) (&savedGameState.colourMaps[0][0])[i] = static_cast<uint8_t>(i * 13);
  d.gameId = 0x01020304;
  d.partyMoveTime = 1200;
  d.lastMonsterAttackTime = 1100;
}

// Everything is copied, so a snapshot stays whole when the game is forgotten or loaded over.
GameSnapshot TakeSnapshot() {
  GameSnapshot s;
  s.champions = Bytes(ChampionBlock(), kChampionBlockSize);
  // Records up to the capacity are taken, free ones included, while the heap below covers only the
  // timers in use.
  s.timers = Bytes(timerQueue.timers, sizeof(TimerRecord) * timerQueue.capacity);
  s.heap = Bytes(timerQueue.timerIndex, 2 * static_cast<size_t>(timerQueue.count));
  s.timerCount = timerQueue.count;
  s.timerFreeHint = timerQueue.freeHint;
  s.timerCapacity = timerQueue.capacity;
  s.timerSequence = timerQueue.nextSequence;
  s.groups = Bytes(d.activeMonsters, 16 * static_cast<size_t>(d.activeMonsterCapacity));
  s.groupCount = d.activeMonsterCount;
  s.groupCapacity = d.activeMonsterCapacity;
  const int32_t n = ObjectIndirectIndex.objectIndexCount;
  s.index = Bytes(ObjectIndirectIndex.objectIndexDB, static_cast<size_t>(n));
  const auto records = Bytes(ObjectIndirectIndex.objectIndexRecord, 2 * static_cast<size_t>(n));
  // The database bytes come first and the record words after them, so one comparison covers both
  // halves of the index.
  s.index.insert(s.index.end(), records.begin(), records.end());
  for (int32_t db = 0; db < kDatabaseCount; ++db)
    s.databases.push_back(Bytes(DatabaseTable.base[db],
                                static_cast<size_t>(GetDatabaseCount(DatabaseTable, db)) * kRecordSize[db]));
  for (int32_t level = 0; level < LevelCount(); ++level)
    for (int32_t x = 0; x < LevelWidth(level); ++x)
      for (int32_t y = 0; y < LevelHeight(level); ++y) s.cells.push_back(GetCellFlagsOnLevel(level, x, y));
  s.globals.assign(DSAGlobalVariables.values, DSAGlobalVariables.values + DSAGlobalVariables.count);
  s.colours = Bytes(&savedGameState.colourMaps[0][0], sizeof savedGameState.colourMaps);
  s.gameTime = d.gameTime;
  s.random = d.RandomNumber;
  s.gameId = d.gameId;
  s.partyX = d.partyX;
  s.partyY = d.partyY;
  s.partyFacing = d.partyFacing;
  s.partyLevel = d.partyLevel;
  s.leader = d.leader;
  s.characters = d.characterCount;
  s.objectInHand = d.objectInHand;
  return s;
}

// Returns the name of the first part that differs, or an empty string. A field added to the
// snapshot has to be compared here too, or its loss goes unnoticed.
std::string CompareSnapshots(const GameSnapshot& a, const GameSnapshot& b) {
  if (a.champions != b.champions) return "champions";
  if (a.timers != b.timers) return "timer records";
  if (a.heap != b.heap) return "timer heap";
  if (a.timerCount != b.timerCount || a.timerFreeHint != b.timerFreeHint || a.timerCapacity != b.timerCapacity ||
      a.timerSequence != b.timerSequence)
    return "timer fields";
  if (a.groups != b.groups || a.groupCount != b.groupCount || a.groupCapacity != b.groupCapacity)
    return "active groups";
  if (a.index != b.index) return "object index";
  for (int32_t db = 0; db < kDatabaseCount; ++db)
    if (a.databases[db] != b.databases[db]) return "database " + std::to_string(db);
  if (a.cells != b.cells) return "cells";
  if (a.globals != b.globals) return "script variables";
  if (a.colours != b.colours) return "colour maps";
  if (a.gameTime != b.gameTime || a.random != b.random || a.gameId != b.gameId) return "time, generator or id";
  if (a.partyX != b.partyX || a.partyY != b.partyY || a.partyFacing != b.partyFacing ||
      a.partyLevel != b.partyLevel || a.leader != b.leader || a.characters != b.characters)
    return "party";
  if (a.objectInHand != b.objectInHand) return "object in hand";
  return "";
}

void ForgetGame() {
  // The hook runs first, while the game is still whole.
  if (onForgetGame) onForgetGame();
  std::memset(ChampionBlock(), 0, kChampionBlockSize);
  FreeTimerQueue(&timerQueue);
  FreeActiveGroups();
  DestroyDatabaseTable();
  FreeObjectIndex();
  ClearKeyedRecordStore();
  FreeDSAGlobalVariables();
  std::memset(savedGameState.colourMaps, 0, sizeof savedGameState.colourMaps);
  d.gameTime = 0;
  d.RandomNumber = 0;
  d.gameId = 0;
  d.partyX = d.partyY = d.partyFacing = 0;
  d.characterCount = 0;
  d.leader = -1;
  d.objectInHand = RNnul;
  // Only the cells' contents go; descriptors and column pointers stay, as these loops and
  // GetCellAddress need the levels' sizes and places.
  for (int32_t level = 0; level < LevelCount(); ++level)
    for (int32_t x = 0; x < LevelWidth(level); ++x)
      for (int32_t y = 0; y < LevelHeight(level); ++y) *GetCellAddress(level, x, y) = 0;
}

std::string ReadWholeFile(const std::string& name) {
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWholeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int32_t ReadSavedGameFile(const std::string& name, const char** problem) {
  // Cleared before reading, so that the game counts as a resumed one.
  d.newGame = 0;
  const int h = OpenFile(name.c_str(), "rb");
  if (h < 0) return -1;
  d.gameFile = static_cast<int16_t>(h);
  const int32_t r = ReadSavedGame(problem);
  // The reader may have closed the file itself, so it is closed here only if it is still open.
  if (IsFileOpen(h)) CloseFile(h);
  d.gameFile = -1;
  return r;
}

}  // namespace vyrtest
