/*
 * Keeps keyed records in linked lists of words inside DB_STORE and, further down, reads and
 * changes three-byte attribute triples. Storing takes an entry from the free list of its size,
 * adding a block when that list is empty, and links it at the front of its key's bucket; finding
 * walks the bucket; taking unlinks the entry and returns it to its free list. A loaded store must
 * be opened before these work. They fetch a new view at their start, since DB_STORE's array can
 * move when it grows.
 */
#include "dungeon/keyed_store.h"

#include <cstring>
#include <vector>

#include "dungeon/database.h"
#include "frame/helpers.h"

namespace {

constexpr uint32_t kHashMultiplier = 0xBB40E62Du;
constexpr uint32_t kBucketBase = 32;
constexpr uint32_t kOverflowBit = 0x80000000u;
// A link, a key and 29 data words make 31. The size is also the index of its free-list head in
// block 0, so it must stay below kBucketBase.
constexpr int32_t kMaxEntrySize = kMaxKeyedRecordWords + 2;

uint32_t BlockHeader(uint32_t size) { return RNeof | size << 16; }

// The words of the store as DB_STORE holds them now.
struct StoreView {
  uint32_t* w = nullptr;
  uint32_t total = 0;  // words

  uint32_t Get(uint32_t i) const { return i < total ? w[i] : 0; }
  void Set(uint32_t i, uint32_t v) {
    if (i < total) w[i] = v;
  }
  uint32_t Blocks() const { return total / kStoreBlockWords; }

  // The entry size when e is the start of an entry of an in-use block, else 0.
  uint32_t EntrySize(uint32_t e) const {
    // A word counts as an entry only when it lies on a step of its block's entry size. With size 4
    // a block holds 63 / 4 = 15 entries at offsets 1, 5 .. 57; offset 61 is on a step too, but 60
    // / 4 = 15 is one past the last, so it gives 0.
    const uint32_t block = e / kStoreBlockWords, offset = e % kStoreBlockWords;
    if (block == 0 || block >= Blocks() || offset == 0) return 0;
    const uint32_t header = w[block * kStoreBlockWords];
    const uint32_t s = header >> 16;
    if ((header & 0xffff) != RNeof || s < 2 || s > kMaxEntrySize) return 0;
    if ((offset - 1) % s != 0 || (offset - 1) / s >= 63 / s) return 0;
    return s;
  }

  // The bucket word of a key; total (no bucket) when an overflow reference
  // leads outside the array.
  uint32_t Bucket(uint32_t key) const {
    // The product wraps at 32 bits and its top five bits pick one of the 32 buckets: key 1 gives
    // 0xBB40E62D, whose top five bits are 23, so its bucket is word 55.
    const uint32_t p = key * kHashMultiplier;
    const uint32_t primary = kBucketBase + (p >> 27);
    const uint32_t v = Get(primary);
    if (!(v & kOverflowBit)) return primary;
    const uint64_t second = static_cast<uint64_t>(v & ~kOverflowBit) + ((p >> 21) & 63);
    return second < total ? static_cast<uint32_t>(second) : total;
  }

  // Walks never take more steps than there can be entries.
  uint32_t StepLimit() const { return total / 2 + 1; }
};

StoreView View() {
  StoreView v;
  uint8_t* base = DatabaseTable.base[DB_STORE];
  const int32_t count = DatabaseTable.count[DB_STORE];
  // The store and DB_STORE's base move together; a freed database ends the store.
  KeyedRecordStore.words = KeyedRecordStore.words && base && count > 0 ? reinterpret_cast<uint32_t*>(base) : nullptr;
  if (!KeyedRecordStore.words) return v;
  v.w = KeyedRecordStore.words;
  v.total = static_cast<uint32_t>(count) * kStoreBlockWords;
  return v;
}

// One more block of entries of size s, chained in front of the size's free list.
bool AddBlock(StoreView& v, uint32_t s) {
  const int32_t blocks = DatabaseTable.count[DB_STORE];
  if (blocks >= kDatabaseLimit[DB_STORE]) return false;
  auto* p = static_cast<uint8_t*>(
      ReallocateMemory(DatabaseTable.base[DB_STORE], static_cast<size_t>(blocks + 1) * kRecordSize[DB_STORE]));
  if (!p) return false;
  DatabaseTable.base[DB_STORE] = p;
  SetDatabaseCount(DatabaseTable, DB_STORE, blocks + 1);
  KeyedRecordStore.words = reinterpret_cast<uint32_t*>(p);
  // The caller's view is renewed as well, because the array may have moved and total has grown by
  // 64.
  v = View();
  const uint32_t first = static_cast<uint32_t>(blocks) * kStoreBlockWords;
  std::memset(v.w + first, 0, kRecordSize[DB_STORE]);
  v.w[first] = BlockHeader(s);
  const uint32_t entries = 63 / s;
  for (uint32_t k = 0; k < entries; ++k) {
    const uint32_t e = first + 1 + k * s;
    // Entries are chained in rising order and the last one links to the old head. For size 3 in
    // block 1 the header is word 64, the 21 entries start at 65, 68 .. 125, and 65 becomes the
    // head.
    v.w[e] = k + 1 < entries ? e + s : v.w[s];
  }
  v.w[s] = first + 1;
  return true;
}

// The word that links to the entry with the key (a bucket word or the
// predecessor's link) and the entry itself; false when absent.
bool Locate(const StoreView& v, uint32_t key, uint32_t* linkWord, uint32_t* entry) {
  uint32_t link = v.Bucket(key);
  if (link >= v.total) return false;
  uint32_t e = v.Get(link);
  for (uint32_t steps = 0; e != 0 && steps < v.StepLimit(); ++steps) {
    if (v.EntrySize(e) == 0) return false;  // a damaged chain ends here
    if (v.Get(e + 1) == key) {
      *linkWord = link;
      *entry = e;
      return true;
    }
    link = e;
    e = v.Get(e);
  }
  return false;
}

}  // namespace

void ConstructKeyedRecordStore() { KeyedRecordStore.words = nullptr; }

bool OpenKeyedRecordStore() {
  if (DatabaseTable.count[DB_STORE] <= 0 || !DatabaseTable.base[DB_STORE]) {
    if (!AllocateDatabase(DatabaseTable, DB_STORE, 1)) return false;
    SetDatabaseCount(DatabaseTable, DB_STORE, 1);
    std::memset(DatabaseTable.base[DB_STORE], 0, kRecordSize[DB_STORE]);
  }
  // In a store that was loaded only word 0 is rewritten; its free lists and buckets stay. In a
  // fresh block the zeroes already mean empty lists.
  KeyedRecordStore.words = reinterpret_cast<uint32_t*>(DatabaseTable.base[DB_STORE]);
  // Block 0 is always a record in use with entry size 0 (a spare record added
  // for a new game starts free).
  KeyedRecordStore.words[0] = BlockHeader(0);
  return true;
}

void ClearKeyedRecordStore() { KeyedRecordStore.words = nullptr; }

bool KeyedRecordStoreExists() { return View().w != nullptr; }

bool ValidateKeyedRecordStore(const char** problem) {
  const char* what = nullptr;
  const int32_t count = DatabaseTable.count[DB_STORE];
  const auto* base = reinterpret_cast<const uint32_t*>(DatabaseTable.base[DB_STORE]);
  if (count < 0 || (count > 0 && !base)) what = "no blocks";
  if (!what && count > 0) {
    StoreView v;
    v.w = const_cast<uint32_t*>(base);
    v.total = static_cast<uint32_t>(count) * kStoreBlockWords;
    const uint32_t header0 = v.w[0];
    if ((header0 >> 16) != 0 || ((header0 & 0xffff) != RNeof && (header0 & 0xffff) != RNnul))
      what = "bad first block";
    for (uint32_t b = 1; !what && b < v.Blocks(); ++b) {
      const uint32_t header = v.w[b * kStoreBlockWords];
      const uint32_t s = header >> 16;
      if ((header & 0xffff) == RNnul && s == 0) continue;  // a spare record, holding nothing
      if ((header & 0xffff) != RNeof || s < 2 || s > kMaxEntrySize) what = "bad block header";
    }
    // One mark for each word index, shared by free lists and buckets. It catches an entry that is
    // both free and in use, and it also ends the walk of a list that loops.
    std::vector<uint8_t> seen(what ? 0 : v.total, 0);
    for (uint32_t s = 1; !what && s < kBucketBase; ++s) {
      for (uint32_t e = v.w[s]; e != 0; e = v.w[e]) {
        // The test comes before e is used as an index, since EntrySize gives 0 for a block outside
        // the array. List 1 must be empty, because no entry has size 1.
        if (v.EntrySize(e) != s) {
          what = "bad free list";
          break;
        }
        if (seen[e]) {
          what = "entry reached twice";
          break;
        }
        seen[e] = 1;
      }
    }
    for (uint32_t bucket = kBucketBase; !what && bucket < kStoreBlockWords; ++bucket) {
      if (v.w[bucket] & kOverflowBit) {
        what = "overflow bucket";
        break;
      }
      for (uint32_t e = v.w[bucket]; e != 0; e = v.w[e]) {
        if (v.EntrySize(e) == 0) {
          what = "bad chain link";
          break;
        }
        if (seen[e]) {
          what = "entry reached twice";
          break;
        }
        seen[e] = 1;
        if (v.Bucket(v.w[e + 1]) != bucket) {
          what = "key in the wrong bucket";
          break;
        }
      }
    }
  }
  if (problem) *problem = what;
  return what == nullptr;
}

bool StoreKeyedRecord(uint32_t key, const int32_t* words, int32_t n) {
  if (n < 0 || n > kMaxKeyedRecordWords || (n > 0 && !words)) return false;
  StoreView v = View();
  if (!v.w) return false;
  const uint32_t s = static_cast<uint32_t>(n) + 2;
  if (v.Get(s) == 0 && !AddBlock(v, s)) return false;
  const uint32_t bucket = v.Bucket(key);
  const uint32_t e = v.Get(s);
  // Both are checked before the first of these writes, so a refusal here leaves lists and buckets
  // unchanged.
  if (bucket >= v.total || v.EntrySize(e) != s) return false;
  // The free list must move on before the entry's link is overwritten. With free entry 65 followed
  // by 68, the head becomes 68, 65 links to the bucket's former first entry and the bucket holds
  // 65.
  v.Set(s, v.Get(e));
  v.Set(e, v.Get(bucket));
  v.Set(bucket, e);
  v.Set(e + 1, key);
  if (n > 0) std::memcpy(v.w + e + 2, words, sizeof(int32_t) * static_cast<size_t>(n));
  return true;
}

int32_t FindKeyedRecord(uint32_t key, int32_t** data) {
  const StoreView v = View();
  uint32_t link = 0, e = 0;
  if (!v.w || !Locate(v, key, &link, &e)) {
    if (data) *data = nullptr;
    return -1;
  }
  if (data) *data = reinterpret_cast<int32_t*>(v.w + e + 2);
  return static_cast<int32_t>(v.EntrySize(e)) - 2;
}

int32_t TakeKeyedRecord(uint32_t key, int32_t* buffer, int32_t limit) {
  StoreView v = View();
  uint32_t link = 0, e = 0;
  if (!v.w || !Locate(v, key, &link, &e)) return -1;
  const uint32_t s = v.EntrySize(e);
  const int32_t n = static_cast<int32_t>(s) - 2;
  const int32_t copy = limit < n ? (limit > 0 ? limit : 0) : n;
  if (copy > 0 && buffer) std::memcpy(buffer, v.w + e + 2, sizeof(int32_t) * static_cast<size_t>(copy));
  // The entry's link is read before the free list overwrites it. An older entry with the same key,
  // if there is one, is found from now on.
  v.Set(link, v.Get(e));
  v.Set(e, v.Get(s));
  v.Set(s, e);
  return n;
}

void SetObjectOwner(RN r, int32_t champion) { StoreKeyedRecord(KEY_OBJECT_OWNER + r, &champion, 1); }

bool GetObjectOwner(RN r, int32_t* champion) {
  int32_t* data = nullptr;
  if (FindKeyedRecord(KEY_OBJECT_OWNER + r, &data) != 1) return false;
  *champion = data[0];
  return true;
}

bool TakeObjectOwner(RN r, int32_t* champion) {
  int32_t* data = nullptr;
  // Looked at first, because TakeKeyedRecord would also delete a record of another size.
  if (FindKeyedRecord(KEY_OBJECT_OWNER + r, &data) != 1) return false;
  return TakeKeyedRecord(KEY_OBJECT_OWNER + r, champion, 1) == 1;
}

bool TestStoredLevelBit(int32_t level, int32_t x, int32_t bit, int32_t word) {
  if (word < 0 || word > 7 || bit < 0 || bit > 31) return false;
  int32_t* data = nullptr;
  // Level 2, x 5 gives 0x02000045. x must stay below 32, or the key is one of the next level's.
  const uint32_t key = KEY_EXTENDED_CELL_FLAGS + static_cast<uint32_t>(level) * 32 + static_cast<uint32_t>(x);
  if (FindKeyedRecord(key, &data) < 8) return false;
  return (static_cast<uint32_t>(data[word]) >> bit) & 1;
}

// ---- attribute triples -----------------------------------------------------------------

namespace {
int32_t ReadAttribute(uint8_t v) { return v > 240 ? 0 : v; }
// The sum is made on the raw byte, so a value below 0 is remembered: 3 - 5 is stored as 254 and
// reads as 0, and adding 5 then gives 3.
void AddAttribute(uint8_t* b, int32_t v) { *b = static_cast<uint8_t>(*b + v); }
}  // namespace

int32_t GetAttributeMaximum(const uint8_t* t) { return ReadAttribute(t[0]); }
int32_t GetAttributeCurrent(const uint8_t* t) { return ReadAttribute(t[1]); }
int32_t GetAttributeMinimum(const uint8_t* t) { return ReadAttribute(t[2]); }
void SetAttributeMaximum(uint8_t* t, int32_t v) { t[0] = static_cast<uint8_t>(v); }
void SetAttributeCurrent(uint8_t* t, int32_t v) { t[1] = static_cast<uint8_t>(v); }
void SetAttributeMinimum(uint8_t* t, int32_t v) { t[2] = static_cast<uint8_t>(v); }
void AddToAttributeMaximum(uint8_t* t, int32_t v) { AddAttribute(t + 0, v); }
void AddToAttributeCurrent(uint8_t* t, int32_t v) { AddAttribute(t + 1, v); }
void AddToAttributeMinimum(uint8_t* t, int32_t v) { AddAttribute(t + 2, v); }
