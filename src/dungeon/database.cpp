/*
 * Stores the dungeon's objects as fixed-size records in sixteen databases and names them through
 * an index. An RN is an index entry, which gives a database and a record number, and these
 * together give the address. Free records carry RNnul in their first word and free entries carry
 * both free marks, and creation looks for such slots before it enlarges anything. Growth can move
 * the arrays, so record addresses must be fetched again after any creation, while RNs stay good.
 * The end of the file keeps pointers for the tools as 32-bit handles.
 */
#include "dungeon/database.h"

#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "dungeon/levels.h"
#include "dungeon/dungeon_state_internal.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"

namespace {

bool IsDatabase(int32_t db) { return db >= 0 && db < kDatabaseCount; }

// The record counts of the sixteen databases are mirrored in the dungeon
// header, words 6 to 21.
void MirrorCountInHeader(int32_t db, int32_t n) {
  if (d.dungeonHeader) StoreWord(d.dungeonHeader + 12 + 2 * db, static_cast<uint16_t>(n));
}

// This test must come before EntryDatabase, because the database bits of a free entry mean
// nothing.
bool EntryIsFree(int32_t e) { return ObjectIndirectIndex.objectIndexRecord[e] == kIndexFreeRecord; }
int32_t EntryDatabase(int32_t e) { return ObjectIndirectIndex.objectIndexDB[e] & kIndexDatabaseMask; }

// The first word of record n of database db, or RNeof (in use) when there is no such record.
RN FirstWordOf(int32_t db, int32_t n) {
  const uint8_t* p = RecordAddress(DatabaseTable, db, n);
  return p ? LoadWord(p) : RNeof;
}

// The first word becomes RNeof, since RNnul there would mark the record as free again.
void InitNewRecord(uint8_t* p, int32_t db) {
  std::memset(p, 0, static_cast<size_t>(kRecordSize[db]));
  StoreWord(p, RNeof);
}

// One more entry at the end of the index (record number 0xffff, free), made
// room for in steps of 32. false when the index has reached its limit or
// memory runs out. An empty index first gets its entry 0, which is never a
// valid RN.
bool AppendIndexEntry() {
  ObjectIndexArrays& x = ObjectIndirectIndex;
  // An empty index needs two entries: the reserved entry 0 and entry 1, the first that can be a
  // name.
  const int32_t needed = x.objectIndexCount == 0 ? 2 : x.objectIndexCount + 1;
  if (needed > kObjectIndexLimit) return false;
  // Leaves at least one spare place: 32 entries needed give room for 33, and 33 give room for 65.
  const int32_t room = (needed - 1) / kIndexGrowthStep * kIndexGrowthStep + kIndexGrowthStep + 1;
  auto* bytes = static_cast<uint8_t*>(ReallocateMemory(x.objectIndexDB, static_cast<size_t>(room)));
  // Each new address is stored as soon as it is known, because the old block may be gone. If the
  // second reallocation fails, the index still matches its unchanged count.
  if (bytes) x.objectIndexDB = bytes;
  auto* records = bytes ? static_cast<uint16_t*>(
                              ReallocateMemory(x.objectIndexRecord, sizeof(uint16_t) * static_cast<size_t>(room)))
                        : nullptr;
  if (records) x.objectIndexRecord = records;
  if (!bytes || !records) {
    ShowMessageBox("Cannot allocate memory for object index", "Error", 0);
    SystemError(10601541, nullptr);
    return false;
  }
  while (x.objectIndexCount < needed) {
    x.objectIndexDB[x.objectIndexCount] = kIndexFreeByte;
    x.objectIndexRecord[x.objectIndexCount] = kIndexFreeRecord;
    ++x.objectIndexCount;
  }
  return true;
}

void SetEntry(int32_t e, int32_t db, int32_t recordNumber) {
  ObjectIndirectIndex.objectIndexRecord[e] = static_cast<uint16_t>(recordNumber);
  // Writes the whole byte, so the position bits of a reused entry go back to 0.
  ObjectIndirectIndex.objectIndexDB[e] = static_cast<uint8_t>(db);
}

}  // namespace

bool AppendObjectIndexEntry() { return AppendIndexEntry(); }

// ---- start-up and release ---------------------------------------------------------

void ConstructDatabaseTable() { DatabaseTable = RecordDatabaseTable{}; }

void DestroyDatabaseTable() {
  for (int32_t db = 0; db < kDatabaseCount; ++db) FreeDatabase(DatabaseTable, db);
}

void FreeObjectIndex() {
  FreeMemory(ObjectIndirectIndex.objectIndexDB);
  FreeMemory(ObjectIndirectIndex.objectIndexRecord);
  ObjectIndirectIndex = ObjectIndexArrays{};
}

bool AllocateObjectIndex(int32_t count) {
  if (count < 1 || count > kObjectIndexLimit) return false;
  // Divides the count itself, unlike AppendIndexEntry, so 31 entries get room for 33 and 32
  // entries get room for 65.
  const int32_t room = count / kIndexGrowthStep * kIndexGrowthStep + kIndexGrowthStep + 1;
  auto* bytes = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(room)));
  auto* records = bytes ? static_cast<uint16_t*>(AllocateMemory(sizeof(uint16_t) * static_cast<size_t>(room)))
                        : nullptr;
  if (!records) {
    // The current index is still in place at this point, because FreeObjectIndex runs only once
    // both arrays exist.
    FreeMemory(bytes);
    return false;
  }
  FreeObjectIndex();
  // Every entry starts free, the spare ones included. The 0xff bytes below make each record number
  // 0xffff.
  std::memset(bytes, kIndexFreeByte, static_cast<size_t>(room));
  std::memset(records, 0xff, sizeof(uint16_t) * static_cast<size_t>(room));
  ObjectIndirectIndex.objectIndexDB = bytes;
  ObjectIndirectIndex.objectIndexRecord = records;
  ObjectIndirectIndex.objectIndexCount = count;
  return true;
}

// ---- record names -------------------------------------------------------------------

bool IsValidRN(RN r) { return r >= 1 && r < ObjectIndirectIndex.objectIndexCount; }

bool IsValidRN(RN& out, int32_t value) {
  // The value is tested at full width before it is narrowed, so a number too large for an RN
  // cannot wrap round to a valid one.
  if (value >= 1 && value < ObjectIndirectIndex.objectIndexCount) {
    out = static_cast<RN>(value);
    return true;
  }
  out = RNnul;
  return false;
}

// Tells the user about a bad name. IsValidRN is the same test without the box.
int32_t CheckRN(RN r) {
  if (IsValidRN(r)) return 1;
  ShowMessageBox("Illegal object Indirect Index", "error", 0);
  return 0;
}

DatabaseNumber GetDBNumber(RN r) {
  if (!CheckRN(r) || EntryIsFree(r)) return DB_NONE;
  return static_cast<DatabaseNumber>(EntryDatabase(r));
}

void MakeSpellRN(RN& r, int32_t n) { r = SpellRN(n); }

int32_t GetSpellNumber(RN r) {
  // Spell names start at RNspell and carry the spell number in their low seven bits. They do not
  // go through the index.
  if (r < RNspell) {
    ShowMessageBox("Illegal Spell object", "Error", 0);
    SystemError(13162915, nullptr);
    return 0;
  }
  return r & 0x7f;
}

RN CopyRN(const void* from) { return LoadWord(static_cast<const uint8_t*>(from)); }
void StoreRN(void* to, RN r) { StoreWord(static_cast<uint8_t*>(to), r); }

int32_t GetObjectPosition(RN r) {
  // A bad name quietly gives position 0, while SetObjectPosition reports it through CheckRN.
  if (!IsValidRN(r)) return 0;
  return (ObjectIndirectIndex.objectIndexDB[r] & kIndexPositionMask) >> 4;
}

void SetObjectPosition(RN r, int32_t position) {
  if (!CheckRN(r) || EntryIsFree(r)) return;
  uint8_t& b = ObjectIndirectIndex.objectIndexDB[r];
  // The position sits in bits 4-5 beside the database number: position 2 in byte 0x04 gives 0x24.
  b = static_cast<uint8_t>((b & ~kIndexPositionMask) | ((position & 3) << 4));
}

// Returns the entry that already names the record, or gives it one. The walk runs downwards and
// keeps overwriting the candidate, so a new name goes to the lowest reusable entry. Whether the
// record exists is not tested here.
RN FindOrAddIndexEntry(RN& r, int32_t db, int32_t recordNumber) {
  r = RNnul;
  if (!IsDatabase(db) || recordNumber < 0 || recordNumber >= kIndexFreeRecord) return RNnul;
  int32_t candidate = 0;
  for (int32_t e = ObjectIndirectIndex.objectIndexCount - 1; e >= 1; --e) {
    if (EntryIsFree(e)) {
      candidate = e;
      continue;
    }
    if (EntryDatabase(e) != db) continue;
    const int32_t n = ObjectIndirectIndex.objectIndexRecord[e];
    if (n == recordNumber) {
      r = static_cast<RN>(e);
      return r;
    }
    // An entry whose record has been freed can be reused as well. For a missing record FirstWordOf
    // gives RNeof, so its entry is left alone.
    if (FirstWordOf(db, n) == RNnul) candidate = e;
  }
  if (candidate == 0) {
    if (!AppendIndexEntry()) {
      // Running out of memory has already been reported by AppendIndexEntry, so this message is
      // for a full index.
      if (!FatalErrorPending()) {
        ShowMessageBox("Object Indirect Index Overflow", "Error", 0);
        SystemError(2285029, nullptr);
      }
      return RNnul;
    }
    candidate = ObjectIndirectIndex.objectIndexCount - 1;
  }
  SetEntry(candidate, db, recordNumber);
  r = static_cast<RN>(candidate);
  return r;
}

// Reports the first bad entry through the optional pointer. A count out of range is reported as
// entry 0.
bool ValidateObjectIndex(int32_t* entry) {
  const ObjectIndexArrays& x = ObjectIndirectIndex;
  if (x.objectIndexCount < 1 || x.objectIndexCount > kObjectIndexLimit) {
    if (entry) *entry = 0;
    return false;
  }
  for (int32_t e = 0; e < x.objectIndexCount; ++e) {
    const bool freeRecord = x.objectIndexRecord[e] == kIndexFreeRecord;
    const bool freeByte = x.objectIndexDB[e] == kIndexFreeByte;
    // Both free marks must agree, so an entry with only one of them is bad.
    bool good = freeRecord == freeByte;
    // A used entry must name a record below its database's count, so the databases must have their
    // counts before this check.
    if (good && !freeRecord)
      good = x.objectIndexRecord[e] < DatabaseTable.count[EntryDatabase(e)];
    if (!good) {
      if (entry) *entry = e;
      return false;
    }
  }
  return true;
}

// ---- record addressing -----------------------------------------------------------------

uint8_t* RecordAddress(RecordDatabaseTable& table, int32_t db, int32_t n) {
  // The database number is tested first because it indexes the arrays in the tests after it.
  if (!IsDatabase(db) || n < 0 || n >= table.count[db] || !table.base[db]) return nullptr;
  return table.base[db] + static_cast<size_t>(n) * static_cast<size_t>(kRecordSize[db]);
}

// The index is shared by all tables, so the same RN gives the same record number in whichever
// table is passed.
uint8_t* RecordAddressOfRN(RecordDatabaseTable& table, RN r) {
  if (!CheckRN(r) || EntryIsFree(r)) return nullptr;
  uint8_t* p = RecordAddress(table, EntryDatabase(r), ObjectIndirectIndex.objectIndexRecord[r]);
  if (!p) ShowMessageBox("Illegal object Indirect Index", "error", 0);
  return p;
}

uint8_t* GetRecordAddress(RN r) {
  // These two values are turned away before CheckRN, so they give null without its message box.
  if (r == RNnul || r == RNeof) return nullptr;
  return RecordAddressOfRN(DatabaseTable, r);
}

DatabaseNumber DatabaseOfAddress(RecordDatabaseTable& table, const void* address) {
  const auto* p = static_cast<const uint8_t*>(address);
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const uint8_t* base = table.base[db];
    if (!base || !p) continue;
    const size_t bytes = static_cast<size_t>(table.count[db]) * static_cast<size_t>(kRecordSize[db]);
    // An address inside a record counts too, not only its start.
    if (p >= base && p < base + bytes) return static_cast<DatabaseNumber>(db);
  }
  return DB_NONE;
}

int32_t RecordNumberOfAddress(RecordDatabaseTable& table, const void* address, int32_t db) {
  if (!IsDatabase(db) || !table.base[db]) return -1;
  // The division rounds down, so an address inside a record gives that record: offset 40 with
  // 16-byte records is record 2. The number is not checked against the count.
  return static_cast<int32_t>((static_cast<const uint8_t*>(address) - table.base[db]) / kRecordSize[db]);
}

bool IsRecordInDatabase(const void* address, int32_t db) {
  return DatabaseOfAddress(DatabaseTable, address) == db;
}

// ---- databases -------------------------------------------------------------------------------

int32_t GetDatabaseCount(RecordDatabaseTable& table, int32_t db) {
  return IsDatabase(db) ? table.count[db] : 0;
}

void SetDatabaseCount(RecordDatabaseTable& table, int32_t db, int32_t n) {
  if (!IsDatabase(db)) return;
  // Changes only the number and its copy in the header. The caller must already have memory for n
  // records.
  table.count[db] = n;
  MirrorCountInHeader(db, n);
}

void FreeDatabase(RecordDatabaseTable& table, int32_t db) {
  if (!IsDatabase(db)) return;
  FreeMemory(table.base[db]);
  table.base[db] = nullptr;
  // The copy in the dungeon header keeps its old value here.
  table.count[db] = 0;
}

bool AllocateDatabase(RecordDatabaseTable& table, int32_t db, int32_t n) {
  if (!IsDatabase(db)) return false;
  // The old records are released first, so a failed allocation leaves the database empty.
  FreeDatabase(table, db);
  if (n <= 0) return true;
  const size_t size = static_cast<size_t>(kRecordSize[db]);
  auto* p = static_cast<uint8_t*>(AllocateMemory(size * static_cast<size_t>(n)));
  if (!p) {
    ShowMessageBox("Cannot allocate memory", nullptr, 1);
    SystemError(2989, nullptr);
    return false;
  }
  std::memset(p, 0, size * static_cast<size_t>(n));
  // Marks each record free, as the searches compare the first word with RNnul.
  for (int32_t i = 0; i < n; ++i) StoreWord(p + static_cast<size_t>(i) * size, RNnul);
  table.base[db] = p;
  table.count[db] = n;
  return true;
}

// Adds one step of records and returns the number of the first, which equals the old count. The
// block may move, so addresses into this database are stale afterwards.
int32_t EnlargeDatabase(RecordDatabaseTable& table, int32_t db) {
  if (!IsDatabase(db)) return -1;
  const int32_t old = table.count[db];
  if (old >= kDatabaseLimit[db]) return -1;
  autoEnlarge = true;
  const size_t size = static_cast<size_t>(kRecordSize[db]);
  auto* p = static_cast<uint8_t*>(ReallocateMemory(table.base[db], size * static_cast<size_t>(old + kGrowthStep)));
  if (!p) {
    ShowMessageBox("Cannot allocate memory", nullptr, 1);
    SystemError(0, nullptr);
    return -1;
  }
  table.base[db] = p;
  SetDatabaseCount(table, db, old + kGrowthStep);
  uint8_t* fresh = p + static_cast<size_t>(old) * size;
  std::memset(fresh, 0, size * kGrowthStep);
  for (int32_t i = 0; i < kGrowthStep; ++i) StoreWord(fresh + static_cast<size_t>(i) * size, RNnul);
  // The first new record is marked as used because it is handed to the caller, who has to give it
  // a name. The others stay free for later searches.
  StoreWord(fresh, RNeof);
  return old;
}

// Prefers an entry that still names a free record, then a free record without a name, and enlarges
// the database last. On failure r is RNnul.
RN NewRecord(RecordDatabaseTable& table, RN& r, int32_t db, bool force) {
  r = RNnul;
  if (!IsDatabase(db)) return RNnul;
  ObjectIndexArrays& x = ObjectIndirectIndex;
  int32_t freeEntry = 0;
  int32_t entry = 0;
  int32_t record = -1;
  // An entry of the database whose record is free is taken with its record.
  for (int32_t e = 1; e < x.objectIndexCount; ++e) {
    if (EntryIsFree(e)) {
      // Remembers the lowest free entry, for use if the search finds no entry with a free record.
      if (freeEntry == 0) freeEntry = e;
      continue;
    }
    if (EntryDatabase(e) != db) continue;
    const int32_t n = x.objectIndexRecord[e];
    if (RecordAddress(table, db, n) && FirstWordOf(db, n) == RNnul) {
      entry = e;
      record = n;
      break;
    }
  }
  // The index can take one more entry only while it stays below its limit,
  // and an unforced creation only while it holds 65180 entries or fewer.
  const bool canAppend = x.objectIndexCount < kObjectIndexLimit && (force || x.objectIndexCount <= kUnforcedIndexLimit);
  if (entry == 0) {
    // A free record not named by any entry (record 0 is never taken here).
    for (int32_t n = 1; n < table.count[db]; ++n) {
      if (FirstWordOf(db, n) == RNnul) {
        record = n;
        break;
      }
    }
    if (record < 0) {
      // Tested before the database grows, since otherwise the new record would be marked as used
      // with no entry to name it.
      if (freeEntry == 0 && !canAppend) return RNnul;
      const int32_t grown = EnlargeDatabase(table, db);
      if (grown < 0) return RNnul;
      // EnlargeDatabase has already cleared this record and set its first word, so it needs only a
      // name.
      return FindOrAddIndexEntry(r, db, grown);
    }
    if (freeEntry != 0) {
      entry = freeEntry;
    } else {
      if (!canAppend || !AppendIndexEntry()) return RNnul;
      entry = x.objectIndexCount - 1;
    }
  }
  SetEntry(entry, db, record);
  InitNewRecord(RecordAddress(table, db, record), db);
  r = static_cast<RN>(entry);
  return r;
}

// Releases the record at the address together with its name. An address outside the databases is
// ignored.
void FreeRecord(void* address) {
  const DatabaseNumber db = DatabaseOfAddress(DatabaseTable, address);
  if (db == DB_NONE) return;
  const int32_t n = RecordNumberOfAddress(DatabaseTable, address, db);
  int32_t found = 0;
  // Entry 0 is never a name, so the walk starts at 1.
  for (int32_t e = 1; e < ObjectIndirectIndex.objectIndexCount; ++e) {
    if (EntryIsFree(e) || EntryDatabase(e) != db || ObjectIndirectIndex.objectIndexRecord[e] != n) continue;
    if (found != 0) return;  // two names: leave it alone
    // With this bit set, both the entry and its record stay as they are.
    if (ObjectIndirectIndex.objectIndexDB[e] & kIndexKeepBit) return;
    found = e;
  }
  // Only the first word changes; the other bytes stay until the record is set up again. A record
  // without a name is freed too.
  StoreWord(RecordAddress(DatabaseTable, db, n), RNnul);
  if (found != 0) {
    // Both free marks are written, as ValidateObjectIndex requires them to agree.
    ObjectIndirectIndex.objectIndexDB[found] = kIndexFreeByte;
    ObjectIndirectIndex.objectIndexRecord[found] = kIndexFreeRecord;
  }
}

// ---- new objects ---------------------------------------------------------------------------

namespace {

// Tries NewRecord first and falls back on AllocateRecordOrDiscard when that finds no room. On
// failure r is RNnul and the result is null.
uint8_t* NewObject(RN& r, int32_t db, bool force) {
  if (NewRecord(DatabaseTable, r, db, force) == RNnul && AllocateRecordOrDiscard(r, db) == RNnul) {
    r = RNnul;
    return nullptr;
  }
  uint8_t* p = GetRecordAddress(r);
  if (!p) {
    r = RNnul;
    return nullptr;
  }
  // A reclaimed object keeps its entry and record: set it up afresh.
  InitNewRecord(p, db);
  return p;
}

}  // namespace

RN NewActuator(RN& r, bool force) {
  // The returned pointer is not needed, because r already tells success from failure.
  NewObject(r, DB_ACTUATOR, force);
  return r;
}

RN NewMonsterGroup(RN& r, bool force) {
  // InitNewRecord leaves the word at offset 2 zero, but a monster group must start with RNeof
  // there.
  if (uint8_t* p = NewObject(r, DB_MONSTER, force)) StoreWord(p + 2, RNeof);
  return r;
}

RN NewWeapon(RN& r, bool force) {
  NewObject(r, DB_WEAPON, force);
  return r;
}

RN NewClothing(RN& r, bool force) {
  NewObject(r, DB_CLOTHING, force);
  return r;
}

RN NewPotion(RN& r, bool force) {
  NewObject(r, DB_POTION, force);
  return r;
}

RN NewMisc(RN& r, bool force) {
  NewObject(r, DB_MISC, force);
  return r;
}

RN NewMissile(RN& r, bool force) {
  // A missile also starts with RNeof in its second word.
  if (uint8_t* p = NewObject(r, DB_MISSILE, force)) StoreWord(p + 2, RNeof);
  return r;
}

RN NewCloud(RN& r, bool force) {
  NewObject(r, DB_CLOUD, force);
  return r;
}

// ---- small routines of the companion tools ----------------------------------------------------

void StoreLong(uint16_t* slot, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // The low word comes first: 0x12345678 is stored as 0x5678, then 0x1234.
  slot[0] = static_cast<uint16_t>(v);
  slot[1] = static_cast<uint16_t>(v >> 16);
}

int32_t LoadLong(const uint16_t* slot) {
  return static_cast<int32_t>(static_cast<uint32_t>(slot[0]) | static_cast<uint32_t>(slot[1]) << 16);
}

int32_t LoadLongField(const void* field) {
  const auto* p = static_cast<const uint8_t*>(field);
  return static_cast<int32_t>(static_cast<uint32_t>(LoadWord(p)) | static_cast<uint32_t>(LoadWord(p + 2)) << 16);
}

namespace {
using dungeon_internal::pointerHandles;  // defined in dungeon_state.cpp
constexpr size_t kMaxPointerHandles = 1 << 20;

// Gives a pointer a number that fits two 16-bit words whatever the pointer size. The number is the
// list position plus 1, so 0 can stand for null, and the same pointer gets the same number each
// time. The search is linear, so its cost grows with the list.
uint32_t HandleOf(const void* pointer) {
  if (!pointer) return 0;
  for (size_t i = 0; i < pointerHandles.size(); ++i)
    if (pointerHandles[i] == pointer) return static_cast<uint32_t>(i + 1);
  if (pointerHandles.size() >= kMaxPointerHandles) {
    SystemError(0, "Too many pointers kept for the tools");
    return 0;
  }
  pointerHandles.push_back(pointer);
  return static_cast<uint32_t>(pointerHandles.size());
}
}  // namespace

void StoreLongPointer(uint16_t* slot, const void* pointer) {
  StoreLong(slot, static_cast<int32_t>(HandleOf(pointer)));
}
void StoreRecordPointer(uint16_t* slot, const uint8_t* record) { StoreLongPointer(slot, record); }
void StoreWordPointer(uint16_t* slot, const uint16_t* words) { StoreLongPointer(slot, words); }

void* LoadLongPointer(const uint16_t* slot) {
  const auto handle = static_cast<uint32_t>(LoadLong(slot));
  // Null, or a number beyond the list, such as one kept from before a reset, gives a null pointer.
  if (handle == 0 || handle > pointerHandles.size()) return nullptr;
  return const_cast<void*>(pointerHandles[handle - 1]);
}
uint8_t* LoadBufferPointer(const uint16_t* slot) { return static_cast<uint8_t*>(LoadLongPointer(slot)); }

void ResetPointerHandles() {
  // Numbering starts again at 1, so a handle stored earlier may later lead to a different pointer.
  // Slots must be filled again after a reset.
  pointerHandles.clear();
  pointerHandles.shrink_to_fit();
}

void* AllocateOrQueryMemory(int32_t size, int32_t* answer) {
  // A size of -1 asks how much memory there is: the answer is a fixed 1000000 and nothing is
  // allocated, so null is not a failure here.
  if (size == -1) {
    if (answer) *answer = 1000000;
    return nullptr;
  }
  if (answer) *answer = 0;
  // A size of 0 or below still asks for one byte.
  return AllocateMemory(size > 0 ? static_cast<size_t>(size) : 1);
}

void ReleaseMemoryBlock(void* block) { FreeMemory(block); }
