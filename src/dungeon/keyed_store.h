// The keyed record store: small records of 32-bit words under 32-bit keys,
// kept inside database 11 (DB_STORE), one 256-byte block a record, so that it
// travels with the dungeon in every file.
//
// The store is one array of 32-bit words: block k is words 64k .. 64k + 63.
// Word 0 of a block: low half RNeof, high half the entry size of the block
// (0 for block 0). Block 0 words 1-31 are the free-list heads by entry size,
// words 32-63 the 32 hash buckets. An entry of size s = n + 2 is {link, key,
// n data words}; links and bucket words are word indexes, 0 ends a chain.
// Entries of other blocks than 0 are all of their block's size, floor(63 / s)
// of them from word 1.
//
// A store read from a file is checked whole by ValidateKeyedRecordStore
// before it is opened; the operations still check every index and bound every
// walk, so that even a damaged store is never read or written outside its
// array.
#pragma once

#include <cstdint>

#include "common/rn.h"

// Key families.
constexpr uint32_t KEY_DEFERRED_PARAMETERS = 0x01000000;  // + timer index: a deferred operation's parameters
constexpr uint32_t KEY_EXTENDED_CELL_FLAGS = 0x02000000;  // + level * 32 + x: 8 words of flag bits
constexpr uint32_t KEY_MONSTER_ATTACK_FILTER = 0x03000000;
constexpr uint32_t KEY_EAT_FILTER = 0x03000001;
constexpr uint32_t KEY_MONSTER_AI_FILTER = 0x03000002;    // a level's own: + (level + 1) * 256
constexpr uint32_t KEY_DESCRIBE_FILTER = 0x03000003;
constexpr uint32_t KEY_PARTY_ATTACK_FILTER = 0x03000004;
constexpr uint32_t KEY_PERCENT_DSA = 0x03000005;          // the square of the DSA that takes '%' posts
constexpr uint32_t KEY_SKILL_FILTER = 0x03000006;
constexpr uint32_t KEY_MONSTER_DEATH_FILTER = 0x03000007;
constexpr uint32_t KEY_SOUND_FILTER = 0x03000008;
constexpr uint32_t KEY_OBJECT_EVENT_FILTER = 0x03000009;
constexpr uint32_t KEY_ACTION_TEXT_FILTER = 0x0300000a;
constexpr uint32_t KEY_CHAMPION_DEATH_FILTER = 0x0300000b;
constexpr uint32_t KEY_POSSESSION_FILTER = 0x0300000c;
constexpr uint32_t KEY_MISSILE_FILTER = 0x0300000d;
constexpr uint32_t KEY_MOVE_FILTER = 0x0300000e;
constexpr uint32_t KEY_CELL_SKINS = 0x04000000;           // + level * 16 + x / 2
constexpr uint32_t KEY_LEVEL_SKINS = 0x04800000;
constexpr uint32_t KEY_EMPTY_CHEST_WEIGHT = 0x05000000;   // absent: 50
constexpr uint32_t KEY_DSA_GLOBALS = 0x05040000;          // + i: 16 global variables a record
constexpr uint32_t KEY_SAVES_DISABLED = 0x05050000;       // 0 words
constexpr uint32_t KEY_DSA_FLAGS = 0x05070000;            // 8 words
constexpr uint32_t KEY_ALTERNATE_MONSTER_GRAPHIC = 0x05080000;  // + level * 256 + type: a section id a variant
constexpr uint32_t KEY_KILL_COUNT = 0x06000000;           // + cause * 256 + monster type: 4 counters
constexpr uint32_t KEY_COLOUR_MAPS = 0x07000000;          // + i, i = 0..23: 64 bytes a record
constexpr uint32_t KEY_CHAMPION_RECORD = 0x08000000;      // + i * 65536 + id: 25 words
constexpr uint32_t KEY_OBJECT_OWNER = 0x09000000;         // + RN: 1 word
constexpr uint32_t KEY_TEXT = 0x0A000000;                 // + n: a text of at most 99 characters

// The largest record the block layout holds.
constexpr int32_t kMaxKeyedRecordWords = 29;
constexpr int32_t kStoreBlockWords = 64;

struct KeyedRecordStoreObject {
  uint32_t* words = nullptr;  // record 0 of DB_STORE; null while there is no store
};
extern KeyedRecordStoreObject KeyedRecordStore;

void ConstructKeyedRecordStore();
// After the databases are read: an empty DB_STORE gets one empty block 0.
// false when memory runs out.
bool OpenKeyedRecordStore();
void ClearKeyedRecordStore();
bool KeyedRecordStoreExists();

// Checks DB_STORE as loaded (memory order) before OpenKeyedRecordStore: block
// headers and sizes, every free list and bucket chain (indexes inside the
// array on an entry boundary of the right size, no entry reached twice, keys
// in their own bucket). false, with *problem naming what is wrong, for a
// damaged store. Overflow buckets are refused: an overflow block's 64 words
// always include a block header, so no store can use one consistently.
bool ValidateKeyedRecordStore(const char** problem = nullptr);

// Adds an entry in front of any older one with the same key. false (nothing
// stored) for n outside 0 .. 29, without a store, when DB_STORE is at its
// limit or memory runs out.
bool StoreKeyedRecord(uint32_t key, const int32_t* words, int32_t n);
// The data size of the newest entry with the key and a pointer to its words
// (valid until the store next grows); -1 when there is none or no store.
int32_t FindKeyedRecord(uint32_t key, int32_t** data);
// Copies min(n, limit) words of the newest entry into buffer, deletes it and
// gives n; -1 when there is none.
int32_t TakeKeyedRecord(uint32_t key, int32_t* buffer, int32_t limit);

void SetObjectOwner(RN r, int32_t champion);
bool GetObjectOwner(RN r, int32_t* champion);
bool TakeObjectOwner(RN r, int32_t* champion);
// Whether the record under KEY_EXTENDED_CELL_FLAGS + level * 32 + x has at
// least 8 words and bit `bit` (0-31) of its data word `word` (0-7) is set.
bool TestStoredLevelBit(int32_t level, int32_t x, int32_t bit, int32_t word);

// ---- attribute triples (maximum, current, minimum bytes) -------------------------
// Values 241-255 read as 0, so a sum that went below 0 reads as 0.
int32_t GetAttributeMaximum(const uint8_t* triple);
int32_t GetAttributeCurrent(const uint8_t* triple);
int32_t GetAttributeMinimum(const uint8_t* triple);
void SetAttributeMaximum(uint8_t* triple, int32_t v);
void SetAttributeCurrent(uint8_t* triple, int32_t v);
void SetAttributeMinimum(uint8_t* triple, int32_t v);
void AddToAttributeMaximum(uint8_t* triple, int32_t v);  // 8-bit wrap-around
void AddToAttributeCurrent(uint8_t* triple, int32_t v);
void AddToAttributeMinimum(uint8_t* triple, int32_t v);
