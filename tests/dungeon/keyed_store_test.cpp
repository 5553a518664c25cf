/*
 * Checks the store of records found by a 32-bit key, which lives inside the DB_STORE database.
 * Each database record is a block of 64 words; block 0 holds the free lists and hash buckets, and
 * a later block in use is cut into entries of one size, made of a link, the key and the data.
 * Links are word indexes into the whole array, so they stay good when it moves. Finding, taking
 * and storing need an open store, while validation works on the database alone and can come before
 * opening.
 */
#include "dungeon/keyed_store.h"

#include <functional>
#include <string>
#include <vector>

#include "dungeon_fixture.h"

namespace {

using vyrtest::DungeonTest;

class KeyedStoreTest : public DungeonTest {
 protected:
  void SetUp() override {
    DungeonTest::SetUp();
    ASSERT_TRUE(OpenKeyedRecordStore());
  }
  // Shows the database as one array of 32-bit words, with block n at word 64 * n. It is fetched
  // anew for each use because storing can enlarge the array and move it.
  static uint32_t* Words() { return reinterpret_cast<uint32_t*>(DatabaseTable.base[DB_STORE]); }
  // Returns a copy of the data, or a single -1 when no record is found. A record of zero words
  // gives an empty list instead.
  static std::vector<int32_t> Find(uint32_t key) {
    int32_t* data = nullptr;
    const int32_t n = FindKeyedRecord(key, &data);
    if (n < 0) return {-1};
    return std::vector<int32_t>(data, data + n);
  }
};

TEST_F(KeyedStoreTest, OpeningAnEmptyDatabaseMakesBlockZero) {
  EXPECT_TRUE(KeyedRecordStoreExists());
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_STORE), 1);
  EXPECT_EQ(HeaderCount(DB_STORE), 1);
  // The high half is the block's entry size, 0 for block 0, and the low half is the link word of a
  // database record in use.
  EXPECT_EQ(Words()[0], 0x0000fffeu);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(Words()[i], 0u);
  EXPECT_EQ(Find(5), std::vector<int32_t>{-1});
  ClearKeyedRecordStore();
  EXPECT_FALSE(KeyedRecordStoreExists());
  EXPECT_EQ(Find(5), std::vector<int32_t>{-1});
  const int32_t one = 1;
  EXPECT_FALSE(StoreKeyedRecord(5, &one, 1));
}

TEST_F(KeyedStoreTest, KeysHashToTheirBuckets) {
  const struct {
    uint32_t key;
    int bucket;
  } cases[] = {{0x03000000, 48}, {0x03000001, 40}, {0x05000000, 60},
               {0x05050000, 43}, {0x05070000, 37}, {0x07000000, 39}};
  for (const auto& c : cases) {
    ASSERT_TRUE(StoreKeyedRecord(c.key, nullptr, 0));
    EXPECT_NE(Words()[c.bucket], 0u) << std::hex << c.key;
    // A bucket holds the word index of its first entry, and the key is the entry's second word,
    // after the link.
    EXPECT_EQ(Words()[Words()[c.bucket] + 1], c.key);
  }
}

TEST_F(KeyedStoreTest, CollidingKeysAndDuplicates) {
  // 0x03000000 and 0x03000029 share bucket 48.
  const int32_t a[] = {11}, b[] = {22}, c[] = {33};
  // New entries go to the head of the chain, so after both stores it runs from 0x03000029 to
  // 0x03000000.
  ASSERT_TRUE(StoreKeyedRecord(0x03000000, a, 1));
  ASSERT_TRUE(StoreKeyedRecord(0x03000029, b, 1));
  EXPECT_EQ(Find(0x03000000), std::vector<int32_t>{11});
  int32_t out = 0;
  EXPECT_EQ(TakeKeyedRecord(0x03000000, &out, 1), 1);  // the older, at the end of the chain
  EXPECT_EQ(out, 11);
  EXPECT_EQ(Find(0x03000000), std::vector<int32_t>{-1});
  EXPECT_EQ(Find(0x03000029), std::vector<int32_t>{22});
  // The same key twice: the newer is found first, the older after it is taken.
  ASSERT_TRUE(StoreKeyedRecord(0x03000029, c, 1));
  EXPECT_EQ(Find(0x03000029), std::vector<int32_t>{33});
  EXPECT_EQ(TakeKeyedRecord(0x03000029, &out, 1), 1);
  EXPECT_EQ(Find(0x03000029), std::vector<int32_t>{22});
  EXPECT_TRUE(ValidateKeyedRecordStore());
}

TEST_F(KeyedStoreTest, BlocksGrowAndTakenEntriesAreReused) {
  // 21 one-word records fill one block of size 3; the 22nd adds a second.
  for (int32_t i = 0; i < 22; ++i) ASSERT_TRUE(StoreKeyedRecord(KEY_OBJECT_OWNER + i, &i, 1));
  // An entry is its data plus 2 words, so one word of data makes size 3, and the 63 words after a
  // block's first hold 63 / 3 = 21 entries. Two such blocks and block 0 make 3.
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_STORE), 3);
  EXPECT_EQ(HeaderCount(DB_STORE), 3);
  EXPECT_EQ(Words()[64], 0x0003fffeu);
  EXPECT_EQ(Words()[128], 0x0003fffeu);
  for (int32_t i = 0; i < 22; ++i) EXPECT_EQ(Find(KEY_OBJECT_OWNER + i), std::vector<int32_t>{i});
  // Taken and stored again (20 more): the freed entries come back first.
  for (int32_t i = 0; i < 22; ++i) EXPECT_EQ(TakeKeyedRecord(KEY_OBJECT_OWNER + i, nullptr, 0), 1);
  // 42 is exactly 2 * 21, so both blocks fill up again without a third.
  for (int32_t i = 0; i < 42; ++i) ASSERT_TRUE(StoreKeyedRecord(KEY_TEXT + i, &i, 1));
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_STORE), 3);
  // Another size gets its own block.
  const std::vector<int32_t> big(29, 7);
  ASSERT_TRUE(StoreKeyedRecord(KEY_CHAMPION_RECORD, big.data(), 29));
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_STORE), 4);
  EXPECT_EQ(Words()[192], 0x001ffffeu);
  EXPECT_EQ(Find(KEY_CHAMPION_RECORD), big);
  EXPECT_TRUE(ValidateKeyedRecordStore());
}

TEST_F(KeyedStoreTest, SizesAndLimits) {
  // The saving-disabled marker has no words.
  ASSERT_TRUE(StoreKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0));
  EXPECT_EQ(Find(KEY_SAVES_DISABLED), std::vector<int32_t>{});
  EXPECT_EQ(TakeKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0), 0);
  EXPECT_EQ(TakeKeyedRecord(KEY_SAVES_DISABLED, nullptr, 0), -1);
  // Take copies at most `limit` words.
  const int32_t words[] = {1, 2, 3, 4};
  ASSERT_TRUE(StoreKeyedRecord(KEY_KILL_COUNT, words, 4));
  int32_t out[4] = {0, 0, 0, 0};
  // The result is the record's full length, 4, even when fewer words are copied, so a caller can
  // tell that it got only part.
  EXPECT_EQ(TakeKeyedRecord(KEY_KILL_COUNT, out, 2), 4);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 0);
  // Records the layout cannot hold are refused.
  const std::vector<int32_t> many(30, 1);
  // 30 words of data would need an entry of 32 words, one more than the largest size of 31.
  EXPECT_FALSE(StoreKeyedRecord(KEY_TEXT, many.data(), 30));
  EXPECT_FALSE(StoreKeyedRecord(KEY_TEXT, many.data(), -1));
  EXPECT_EQ(Find(KEY_TEXT), std::vector<int32_t>{-1});
}

TEST_F(KeyedStoreTest, TheStoreTravelsInsideItsDatabase) {
  for (int32_t i = 0; i < 30; ++i) {
    std::vector<int32_t> w(static_cast<size_t>(i % 10), -i);
    ASSERT_TRUE(StoreKeyedRecord(KEY_DSA_GLOBALS + i, w.data(), i % 10));
  }
  // Written and read back as a file would (big-endian) into fresh memory.
  const int32_t blocks = GetDatabaseCount(DatabaseTable, DB_STORE);
  SwapDatabase(DatabaseTable, DB_STORE);
  std::vector<uint8_t> file(DatabaseTable.base[DB_STORE], DatabaseTable.base[DB_STORE] + 256 * blocks);
  ClearKeyedRecordStore();
  FreeDatabase(DatabaseTable, DB_STORE);
  ASSERT_TRUE(AllocateDatabase(DatabaseTable, DB_STORE, blocks));
  std::memcpy(DatabaseTable.base[DB_STORE], file.data(), file.size());
  SwapDatabase(DatabaseTable, DB_STORE);
  ASSERT_TRUE(ValidateKeyedRecordStore());
  ASSERT_TRUE(OpenKeyedRecordStore());
  for (int32_t i = 0; i < 30; ++i)
    EXPECT_EQ(Find(KEY_DSA_GLOBALS + i), std::vector<int32_t>(static_cast<size_t>(i % 10), -i));
}

TEST_F(KeyedStoreTest, HostileStoresAreRejected) {
  // A good store to damage: two colliding keys in a size-3 block, a 2-word
  // record in a size-4 block, and a spare (free) record at the end.
  auto build = [&] {
    Release();
    ASSERT_TRUE(OpenKeyedRecordStore());
    const int32_t one = 1, two[] = {2, 3};
    ASSERT_TRUE(StoreKeyedRecord(0x03000000, &one, 1));
    ASSERT_TRUE(StoreKeyedRecord(0x03000029, &one, 1));
    ASSERT_TRUE(StoreKeyedRecord(0x05000000, two, 2));
    const int32_t blocks = GetDatabaseCount(DatabaseTable, DB_STORE);
    // The array may move when it grows, so base takes the new address.
    DatabaseTable.base[DB_STORE] = static_cast<uint8_t*>(ReallocateMemory(DatabaseTable.base[DB_STORE], 256 * (blocks + 1)));
    std::memset(DatabaseTable.base[DB_STORE] + 256 * blocks, 0, 256);
    StoreWord(DatabaseTable.base[DB_STORE] + 256 * blocks, RNnul);
    SetDatabaseCount(DatabaseTable, DB_STORE, blocks + 1);
    // This closes the store but keeps the database, so a case can damage the words directly before
    // the store is opened again.
    ClearKeyedRecordStore();
  };
  build();
  ASSERT_EQ(Words()[48], 65u + 3);  // bucket 48: 0x03000029 (second entry) then 0x03000000 (first)
  ASSERT_EQ(Words()[65 + 3], 65u);
  const char* problem = nullptr;
  ASSERT_TRUE(ValidateKeyedRecordStore(&problem)) << problem;

  // Word 64 heads the size-3 block with entries at 65, 68 and 71, and word 128 the size-4 block
  // with its first entry at 129. So 66 falls between entries, and 71 has the wrong size for the
  // list at word 4. A size-4 block holds 63 / 4 = 15 entries; one more, at word 189, would run
  // past the block's end.
  const struct {
    const char* what;
    std::function<void(uint32_t*)> damage;
  } cases[] = {
      {"block 0 with a size", [](uint32_t* w) { w[0] = 0x0003fffe; }},
      {"block of size 0", [](uint32_t* w) { w[64] = 0x0000fffe; }},
      {"block of size 32", [](uint32_t* w) { w[64] = 0x0020fffe; }},
      {"block neither in use nor free", [](uint32_t* w) { w[128] = 0x00041234; }},
      {"bucket beyond the store", [](uint32_t* w) { w[48] = 100000; }},
      {"bucket inside block 0", [](uint32_t* w) { w[48] = 40; }},
      {"bucket off an entry boundary", [](uint32_t* w) { w[48] = 66; }},
      {"bucket into the spare record", [](uint32_t* w) { w[48] = 193; }},
      {"overflow bucket", [](uint32_t* w) { w[48] = 0x80000040u; }},
      {"chain cycle", [](uint32_t* w) { w[65] = 68; }},
      {"key in the wrong bucket", [](uint32_t* w) { w[66] = 0x05000000; }},
      {"free list of the wrong size", [](uint32_t* w) { w[4] = 71; }},
      {"free entry also in a chain", [](uint32_t* w) { w[3] = 65; }},
      {"free list at size 1", [](uint32_t* w) { w[1] = 65; }},
      {"free list cycle", [](uint32_t* w) { w[71] = 71; }},
      {"entry past the block's last", [](uint32_t* w) { w[48] = 128 + 1 + 15 * 4; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    c.damage(Words());
    EXPECT_FALSE(ValidateKeyedRecordStore(&problem));
    EXPECT_NE(problem, nullptr);
    // Opened anyway, the store is never read or written outside its array.
    ASSERT_TRUE(OpenKeyedRecordStore());
    int32_t* data = nullptr;
    int32_t buffer[40];
    for (uint32_t key : {0x03000000u, 0x03000029u, 0x05000000u, 0x12345678u}) {
      FindKeyedRecord(key, &data);
      TakeKeyedRecord(key, buffer, 40);
      // Storing after taking makes the code follow the free lists as well as the chains. Data of 1
      // and 2 words use the lists for sizes 3 and 4, both damaged in cases above.
      StoreKeyedRecord(key, buffer, 1);
      StoreKeyedRecord(key, buffer, 2);
    }
  }
  // A store whose count says blocks but has no memory.
  Release();
  DatabaseTable.count[DB_STORE] = 2;
  EXPECT_FALSE(ValidateKeyedRecordStore());
  DatabaseTable.count[DB_STORE] = 0;
  EXPECT_TRUE(ValidateKeyedRecordStore());  // no store at all: the loader makes one
}

TEST_F(KeyedStoreTest, OwnersAndStoredLevelBits) {
  SetObjectOwner(77, 3);
  int32_t champion = -1;
  EXPECT_TRUE(GetObjectOwner(77, &champion));
  EXPECT_EQ(champion, 3);
  EXPECT_FALSE(GetObjectOwner(78, &champion));
  EXPECT_TRUE(TakeObjectOwner(77, &champion));
  EXPECT_FALSE(GetObjectOwner(77, &champion));
  const int32_t two[] = {1, 2};
  ASSERT_TRUE(StoreKeyedRecord(KEY_OBJECT_OWNER + 80, two, 2));
  EXPECT_FALSE(GetObjectOwner(80, &champion));  // only a one-word record names an owner

  int32_t flags[8] = {};
  flags[5] = 1 << 31 | 1 << 4;
  // The key is the base plus 32 times the first argument plus the second. The third argument is
  // the bit, 0 to 31, and the fourth the word, 0 to 7.
  ASSERT_TRUE(StoreKeyedRecord(KEY_EXTENDED_CELL_FLAGS + 2 * 32 + 7, flags, 8));
  EXPECT_TRUE(TestStoredLevelBit(2, 7, 4, 5));
  EXPECT_TRUE(TestStoredLevelBit(2, 7, 31, 5));
  EXPECT_FALSE(TestStoredLevelBit(2, 7, 3, 5));
  EXPECT_FALSE(TestStoredLevelBit(2, 7, 4, 8));   // no ninth word
  EXPECT_FALSE(TestStoredLevelBit(2, 7, 32, 5));
  EXPECT_FALSE(TestStoredLevelBit(2, 8, 4, 5));
  // Word 5 exists in this record too, but a record shorter than 8 words reads as having no bits
  // set.
  ASSERT_TRUE(StoreKeyedRecord(KEY_EXTENDED_CELL_FLAGS + 9, flags, 7));
  EXPECT_FALSE(TestStoredLevelBit(0, 9, 4, 5));   // fewer than 8 words
}

TEST_F(KeyedStoreTest, AttributeTriples) {
  // The bytes are maximum, current and minimum. A current value of 245 stands for -11 and reads as
  // 0, while 240 still reads as 240.
  uint8_t t[3] = {60, 245, 5};
  EXPECT_EQ(GetAttributeMaximum(t), 60);
  EXPECT_EQ(GetAttributeCurrent(t), 0);
  t[1] = 240;
  EXPECT_EQ(GetAttributeCurrent(t), 240);
  t[1] = 5;
  AddToAttributeCurrent(t, -10);
  // 5 - 10 = -5 is kept as 251, and the debt counts: adding 15 afterwards gives 10, not 15.
  EXPECT_EQ(t[1], 251);
  EXPECT_EQ(GetAttributeCurrent(t), 0);
  AddToAttributeCurrent(t, 15);
  EXPECT_EQ(GetAttributeCurrent(t), 10);
  AddToAttributeMaximum(t, 200);
  EXPECT_EQ(GetAttributeMaximum(t), 4);  // wraps in 8 bits
  SetAttributeMinimum(t, 30);
  EXPECT_EQ(GetAttributeMinimum(t), 30);
}

}  // namespace
