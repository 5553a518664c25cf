// A keyed record store from a file: the bytes are DB_STORE as a dungeon or
// saved game holds it (big-endian, 256 bytes a block). Whatever the bytes,
// validation and every operation stay inside the array; a store that passes
// validation stays valid through stores and takes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "program_state.h"

namespace {

uint32_t KeyAt(const uint8_t* data, size_t size, size_t i) {
  uint32_t k = 0;
  for (size_t j = 0; j < 4 && size > 0; ++j) k = k << 8 | data[(i * 4 + j) % size];
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program's own reset, once, as at start-up: no table is used before
  // it is set up. (Each input then sets up only the part it tests.)
  static const bool started = (ResetProgramState(), true);
  (void)started;
  constexpr size_t kBlock = 256;
  const size_t blocks = size / kBlock > 64 ? 64 : size / kBlock;
  ClearKeyedRecordStore();
  FreeDatabase(DatabaseTable, DB_STORE);
  if (!AllocateDatabase(DatabaseTable, DB_STORE, static_cast<int32_t>(blocks))) return 0;
  if (blocks) std::memcpy(DatabaseTable.base[DB_STORE], data, blocks * kBlock);
  SwapDatabase(DatabaseTable, DB_STORE);
  const bool valid = ValidateKeyedRecordStore();
  if (!OpenKeyedRecordStore()) return 0;

  // Keys from the input, and the keys of the stored entries (found through the buckets).
  int32_t words[kMaxKeyedRecordWords] = {};
  int32_t* found = nullptr;
  for (size_t i = 0; i < 24; ++i) {
    uint32_t key = KeyAt(data, size, i);
    if (i % 3 == 1) {
      const uint32_t bucket = KeyedRecordStore.words[32 + i % 32];
      const uint32_t total = static_cast<uint32_t>(GetDatabaseCount(DatabaseTable, DB_STORE)) * 64;
      if (bucket != 0 && bucket + 1 < total) key = KeyedRecordStore.words[bucket + 1];
    }
    const int32_t n = FindKeyedRecord(key, &found);
    if (n > 0) std::memcpy(words, found, sizeof(int32_t) * static_cast<size_t>(n < 29 ? n : 29));
    switch (i % 4) {
      case 0:
        TakeKeyedRecord(key, words, kMaxKeyedRecordWords);
        break;
      case 1:
        StoreKeyedRecord(key, words, static_cast<int32_t>(key % 30));
        break;
      case 2:
        StoreKeyedRecord(key ^ 0x5a5a5a5au, words, static_cast<int32_t>(i));
        break;
      default:
        TakeKeyedRecord(key, words, static_cast<int32_t>(i % 5));
        break;
    }
  }
  if (valid && !ValidateKeyedRecordStore()) __builtin_trap();
  ClearKeyedRecordStore();
  FreeDatabase(DatabaseTable, DB_STORE);
  return 0;
}
