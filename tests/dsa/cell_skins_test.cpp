// The squares' skins: the store's blocks behind the one-level cache.
#include "dsa/cell_skins.h"

#include <tuple>
#include <vector>

#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

class CellSkinsTest : public vyrtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    b.AddLevel(8, 6);
    b.AddLevel(8, 6);
    b.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
  }
  void TearDown() override {
    ClearKeyedRecordStore();
    b.Release();
    FrameTest::TearDown();
  }
  static std::vector<int32_t> Record(uint32_t key) {
    int32_t* data = nullptr;
    const int32_t n = FindKeyedRecord(key, &data);
    if (n < 0) return {};
    return std::vector<int32_t>(data, data + n);
  }
  vyrtest::DungeonBuilder b;
};

TEST_F(CellSkinsTest, ASkinIsStoredInItsColumnsBlockAndGoesWithItsLastByte) {
  EXPECT_EQ(GetCellSkin(1, 3, 2), 0);
  SetCellSkin(1, 3, 2, 5);
  // Columns 2 and 3 of level 1: byte 2 * 2 + 1 = 5, two words.
  EXPECT_EQ(Record(KEY_CELL_SKINS + 16 + 1), (std::vector<int32_t>{0, 5 << 8}));
  EXPECT_EQ(GetCellSkin(1, 3, 2), 5);
  EXPECT_EQ(GetCellSkin(1, 2, 2), 0);
  SetCellSkin(1, 3, 2, 5 + 256);  // the same skin (low 8 bits): nothing changes
  EXPECT_EQ(Record(KEY_CELL_SKINS + 16 + 1).size(), 2u);
  // Another level empties the cache; the first level's blocks come back from the store.
  EXPECT_EQ(GetCellSkin(0, 3, 2), 0);
  EXPECT_EQ(GetCellSkin(1, 3, 2), 5);
  SetCellSkin(1, 3, 2, 0);
  EXPECT_TRUE(Record(KEY_CELL_SKINS + 16 + 1).empty());
  EXPECT_EQ(GetCellSkin(1, 3, 2), 0);
}

TEST_F(CellSkinsTest, SquaresOffTheMapHaveNoSkin) {
  for (const auto& [level, x, y] : {std::tuple{-1, 0, 0}, {2, 0, 0}, {0, -1, 0}, {0, 8, 0}, {0, 0, 6}, {0, 0, -1}}) {
    SetCellSkin(level, x, y, 7);
    EXPECT_EQ(GetCellSkin(level, x, y), 0) << level << " " << x << "," << y;
  }
}

TEST_F(CellSkinsTest, LevelSkinsComeFromTheDungeonsRecord) {
  EXPECT_EQ(GetLevelSkin(1), 0);  // no record
  ForgetCellSkins();
  const int32_t words[] = {0x00000300};  // level 1: skin 3
  ASSERT_TRUE(StoreKeyedRecord(KEY_LEVEL_SKINS, words, 1));
  EXPECT_EQ(GetLevelSkin(0), 0);
  EXPECT_EQ(GetLevelSkin(1), 3);
  EXPECT_EQ(GetLevelSkin(63), 0);
  EXPECT_EQ(GetLevelSkin(64), 0);
  ClearKeyedRecordStore();
  EXPECT_EQ(GetLevelSkin(1), 0);  // no store
}

}  // namespace
