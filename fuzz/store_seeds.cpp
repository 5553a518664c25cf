// Writes small keyed stores, in the byte order of the game files, as seeds of
// the keyed-store fuzz target: write_store_seeds DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"

namespace {

bool WriteStore(const std::string& path) {
  SwapDatabase(DatabaseTable, DB_STORE);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const size_t bytes = static_cast<size_t>(GetDatabaseCount(DatabaseTable, DB_STORE)) * 256;
  const bool good = f && std::fwrite(DatabaseTable.base[DB_STORE], 1, bytes, f) == bytes;
  if (f && std::fclose(f) != 0) return false;
  SwapDatabase(DatabaseTable, DB_STORE);
  return good;
}

void Fresh() {
  ClearKeyedRecordStore();
  FreeDatabase(DatabaseTable, DB_STORE);
  OpenKeyedRecordStore();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_store_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool good = true;

  Fresh();  // block 0 only
  good &= WriteStore(dir + "/empty.store");

  Fresh();  // filter locations, two of them colliding, and a saving-disabled marker
  const int32_t location = 0x10864;
  StoreKeyedRecord(KEY_MONSTER_ATTACK_FILTER, &location, 1);
  StoreKeyedRecord(0x03000029, &location, 1);
  StoreKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0);
  good &= WriteStore(dir + "/filters.store");

  Fresh();  // records of several sizes, one taken again
  std::vector<int32_t> words(29);
  for (int32_t i = 0; i < 29; ++i) words[static_cast<size_t>(i)] = i * 0x01010101;
  StoreKeyedRecord(KEY_DSA_FLAGS, words.data(), 8);
  StoreKeyedRecord(KEY_CHAMPION_RECORD + 1, words.data(), 25);
  StoreKeyedRecord(KEY_DSA_GLOBALS, words.data(), 16);
  for (int32_t i = 0; i < 25; ++i) StoreKeyedRecord(KEY_OBJECT_OWNER + static_cast<uint32_t>(i), &i, 1);
  TakeKeyedRecord(KEY_OBJECT_OWNER + 3, nullptr, 0);
  good &= WriteStore(dir + "/mixed.store");

  ClearKeyedRecordStore();
  FreeDatabase(DatabaseTable, DB_STORE);
  return good ? 0 : 1;
}
