// A fresh frame with empty databases, no object index, no keyed store and a
// dungeon header of zeros for every test.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "support/frame_fixture.h"

namespace vyrtest {

class DungeonTest : public FrameTest {
 protected:
  uint8_t header[44] = {};

  void SetUp() override {
    FrameTest::SetUp();
    Release();
    d.dungeonHeader = header;
  }
  void TearDown() override {
    Release();
    d.dungeonHeader = nullptr;
    FrameTest::TearDown();
  }
  static void Release() {
    DestroyDatabaseTable();
    FreeObjectIndex();
    ClearKeyedRecordStore();
  }
  int HeaderCount(int db) const { return header[12 + 2 * db] | header[13 + 2 * db] << 8; }

  // n records of database db, all in use except those listed as free.
  static void FillDatabase(int32_t db, int32_t n) {
    ASSERT_TRUE(AllocateDatabase(DatabaseTable, db, n));
    for (int32_t i = 0; i < n; ++i) StoreWord(RecordAddress(DatabaseTable, db, i), RNeof);
  }
  static void FreeRecordWord(int32_t db, int32_t n) { StoreWord(RecordAddress(DatabaseTable, db, n), RNnul); }
  // An index of `count` entries, entry e naming record records[e] of db (or free).
  static void SetEntry(int32_t e, int32_t db, int32_t record, uint8_t extraBits = 0) {
    ObjectIndirectIndex.objectIndexDB[e] = static_cast<uint8_t>(db | extraBits);
    ObjectIndirectIndex.objectIndexRecord[e] = static_cast<uint16_t>(record);
  }
};

}  // namespace vyrtest
