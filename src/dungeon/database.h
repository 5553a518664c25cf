// The object index and the sixteen record databases: every dungeon object is a
// fixed-size record in one database, named by an RN that indexes the
// ObjectIndirectIndex (database, record number, position in its square).
//
// Names and index entries may come from files: every operation here checks an
// RN, an entry, a database number and a record number before it touches a
// record, and gives null, DB_NONE or RNnul (with the "Illegal object Indirect
// Index" box where an RN is out of range) instead of reading or writing outside
// an array.
#pragma once

#include "frame/settings.h"

#include <cstddef>
#include <cstdint>

#include "common/rn.h"

enum DatabaseNumber : int32_t {
  DB_DOOR = 0,
  DB_TELEPORTER = 1,
  DB_TEXT = 2,
  DB_ACTUATOR = 3,
  DB_MONSTER = 4,
  DB_WEAPON = 5,
  DB_CLOTHING = 6,
  DB_SCROLL = 7,
  DB_POTION = 8,
  DB_CHEST = 9,
  DB_MISC = 10,
  DB_STORE = 11,
  DB_SPARE12 = 12,
  DB_SPARE13 = 13,
  DB_MISSILE = 14,
  DB_CLOUD = 15,
  DB_NONE = 16,
};
constexpr int32_t kDatabaseCount = 16;

// Record size in memory, by database.
constexpr int32_t kRecordSize[kDatabaseCount] = {4, 6, 4, 10, 16, 4, 4, 6, 4, 8, 4, 256, 2, 2, 8, 4};
// A database grows by kGrowthStep records while its count is below its limit
// (the test comes first, so it may end up to 99 records above it).
constexpr int32_t kDatabaseLimit[kDatabaseCount] = {8000, 8000, 8000, 16000, 8000, 8000, 8000, 8000,
                                                    8000, 8000, 8000, 8000, 8000, 8000, 8000, 1000};
constexpr int32_t kGrowthStep = 100;
constexpr int32_t kIndexGrowthStep = 32;

// The object index never reaches the special values: entry numbers stay below
// RNspell. Creations that are not forced stop earlier, so that the scripts'
// creating words and a dead champion's bones keep some room.
constexpr int32_t kObjectIndexLimit = RNspell;      // entries 0 .. 0xff7f
constexpr int32_t kUnforcedIndexLimit = 65180;      // above this count only forced creations append

// Bits of an objectIndexDB byte.
constexpr uint8_t kIndexDatabaseMask = 0x0f;
constexpr uint8_t kIndexPositionMask = 0x30;
constexpr uint8_t kIndexKeepBit = 0x80;
constexpr uint8_t kIndexFreeByte = 0xff;
constexpr uint16_t kIndexFreeRecord = 0xffff;

struct ObjectIndexArrays {
  uint8_t* objectIndexDB = nullptr;         // database | position << 4 | keep << 7; 0xff free
  uint16_t* objectIndexRecord = nullptr;    // record number; 0xffff free
  int32_t objectIndexCount = 0;             // entries (entry 0 is never a valid RN)
};
extern ObjectIndexArrays ObjectIndirectIndex;

struct RecordDatabaseTable {
  uint8_t* base[kDatabaseCount] = {};   // the record array of each database, null when empty
  int32_t count[kDatabaseCount] = {};   // records allocated (free ones included)
};
extern RecordDatabaseTable DatabaseTable;

// Set when any database has grown (and by the play file's "#AutoEnlarge").
// autoEnlarge: a setting of the frame (src/frame/settings.h).

// ---- start-up and release ----------------------------------------------------
void ConstructDatabaseTable();                           // all pointers and counts 0
void DestroyDatabaseTable();                             // frees all sixteen arrays
void FreeObjectIndex();                                  // no entries
// The loaders' index of `count` entries, all free. false (nothing changed) for
// a count outside 1 .. kObjectIndexLimit or when memory runs out.
bool AllocateObjectIndex(int32_t count);

// ---- record names --------------------------------------------------------------
// 1 when 1 <= r < objectIndexCount; else the "Illegal object Indirect Index" box and 0.
int32_t CheckRN(RN r);
bool IsValidRN(RN r);                                    // the same test, silently
// The DSA words' form: true and out = value when value is a valid RN, else
// false and out = RNnul.
bool IsValidRN(RN& out, int32_t value);
DatabaseNumber GetDBNumber(RN r);                        // DB_NONE for a bad RN or a free entry
void MakeSpellRN(RN& r, int32_t n);
int32_t GetSpellNumber(RN r);                            // SystemError 13162915 below RNspell
RN CopyRN(const void* from);                             // any byte address, memory order
void StoreRN(void* to, RN r);
// The position (0-3) of an object in its square, from its index entry; 0 for a bad RN.
int32_t GetObjectPosition(RN r);
void SetObjectPosition(RN r, int32_t position);

// An index entry naming record `recordNumber` of database db: the existing one,
// the lowest reusable one, or a new one. RNnul (after "Object Indirect Index
// Overflow" and SystemError 2285029) when the index is full.
RN FindOrAddIndexEntry(RN& r, int32_t db, int32_t recordNumber);
// One more free entry at the end of the index (an empty index gets entry 0
// first). false at the limit or when memory runs out (after its message).
bool AppendObjectIndexEntry();

// Every in-use entry names a record inside its database and every free entry
// is wholly free; entry 0 exists. The loaders refuse a file that fails it.
// On failure *entry is the first bad entry.
bool ValidateObjectIndex(int32_t* entry = nullptr);

// ---- record addressing -----------------------------------------------------------
uint8_t* RecordAddress(RecordDatabaseTable& table, int32_t db, int32_t n);  // null outside
uint8_t* RecordAddressOfRN(RecordDatabaseTable& table, RN r);               // null when bad or free
uint8_t* GetRecordAddress(RN r);                         // null for RNnul, RNeof and bad names
DatabaseNumber DatabaseOfAddress(RecordDatabaseTable& table, const void* address);
int32_t RecordNumberOfAddress(RecordDatabaseTable& table, const void* address, int32_t db);
bool IsRecordInDatabase(const void* address, int32_t db);

// ---- databases ---------------------------------------------------------------------
int32_t GetDatabaseCount(RecordDatabaseTable& table, int32_t db);
void SetDatabaseCount(RecordDatabaseTable& table, int32_t db, int32_t n);
// Frees the database and allocates n records, each zero with RNnul first. false
// (after "Cannot allocate memory" and SystemError 2989) when memory runs out.
bool AllocateDatabase(RecordDatabaseTable& table, int32_t db, int32_t n);
void FreeDatabase(RecordDatabaseTable& table, int32_t db);
// Grows the database by 100 records; the number of the first new record
// (marked in use), or -1 at the limit or when memory runs out.
int32_t EnlargeDatabase(RecordDatabaseTable& table, int32_t db);
// A new record of database db, zeroed with RNeof first: its RN, or RNnul.
RN NewRecord(RecordDatabaseTable& table, RN& r, int32_t db, bool force);
// Frees the record at the address and its index entry, unless two entries name
// it or its entry has the keep bit.
void FreeRecord(void* address);

// ---- new objects ---------------------------------------------------------------------
// NewRecord, else the reclaim of an old object; the record is initialised for
// its type. RNnul when the database can give none.
RN NewActuator(RN& r, bool force = false);
RN NewMonsterGroup(RN& r, bool force = false);
RN NewWeapon(RN& r, bool force = false);
RN NewClothing(RN& r, bool force = false);
RN NewPotion(RN& r, bool force = false);
RN NewMisc(RN& r, bool force = false);
RN NewMissile(RN& r, bool force = false);
RN NewCloud(RN& r, bool force = false);

// ---- small routines of the companion tools -------------------------------------------
// A 32-bit value kept as two 16-bit halves, low half first.
void StoreLong(uint16_t* slot, int32_t value);
int32_t LoadLong(const uint16_t* slot);
int32_t LoadLongField(const void* field);  // the same at any byte address
// A pointer kept in such a slot. A pointer of this host does not fit 32 bits,
// so the slot holds a handle instead: the pointer is entered in a table of the
// tools' pointers and the slot gets its number (1 up; 0 is null). The same
// pointer always gets the same handle; loading a handle the table does not
// hold gives null, so a damaged slot can never become a wild pointer. The
// table lives until ResetPointerHandles (the tools' memory released).
void StoreLongPointer(uint16_t* slot, const void* pointer);
void StoreRecordPointer(uint16_t* slot, const uint8_t* record);
void StoreWordPointer(uint16_t* slot, const uint16_t* words);
void* LoadLongPointer(const uint16_t* slot);
uint8_t* LoadBufferPointer(const uint16_t* slot);
void ResetPointerHandles();
inline int32_t PassModeThrough(int32_t mode) { return mode; }
// 1000000 for a size of -1 (the free memory the tools may assume), else a block.
void* AllocateOrQueryMemory(int32_t size, int32_t* answer = nullptr);
void ReleaseMemoryBlock(void* block);
