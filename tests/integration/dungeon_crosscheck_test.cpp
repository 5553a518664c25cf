// Dungeon files written by the data builder from readable sources, loaded by
// the game's own reader: the two are written apart, so each checks the other.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_image.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace {

std::string Source(const char* relative) {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  return std::string(root ? root : ".") + "/" + relative;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the game holds once a dungeon is loaded.
struct Loaded {
  std::vector<std::vector<uint8_t>> databases;
  std::vector<uint8_t> map;
  std::vector<uint16_t> objectList;
};

class DungeonCrossCheck : public vyrtest::FrameTest {
 protected:
  vyrtest::TempDir dir;

  void SetUp() override {
    FrameTest::SetUp();
    ResetExtendedFeatures();
    ConstructKeyedRecordStore();
    std::memset(d.tablesItem559.spareRecordCounts, 0, sizeof d.tablesItem559.spareRecordCounts);
    builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  }
  void TearDown() override {
    ReleaseLoadedDungeon();
    ResetExtendedFeatures();
    FrameTest::TearDown();
  }

  // The builder writes the source in a form; the game loads it as a new game.
  bool BuildAndLoad(const std::string& source, const std::vector<const char*>& options, Loaded* out,
                    builder::DungeonFileImage* image) {
    std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(source.c_str()),
                               const_cast<char*>("dungeon.dat")};
    for (const char* o : options) args.push_back(const_cast<char*>(o));
    if (builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()) != 0) return false;
    std::string error;
    if (!builder::ReadReferenceDungeon(ReadBytes(dir.path() + "/dungeon.dat"), *image, error)) {
      ADD_FAILURE() << "the builder's own reader: " << error;
      return false;
    }
    ReleaseLoadedDungeon();
    const int h = OpenFile("dungeon.dat", "rb");
    if (h < 0) return false;
    d.gameFile = static_cast<int16_t>(h);
    d.newGame = 1;
    const int32_t result = ReadDungeon();
    CloseFile(h);
    d.gameFile = -1;
    if (result != 1) {
      ADD_FAILURE() << "the game's reader: " << DungeonReadError();
      return false;
    }
    out->databases.clear();
    for (int db = 0; db < kDatabaseCount; ++db) {
      const uint8_t* base = DatabaseTable.base[db];
      const size_t bytes = static_cast<size_t>(DatabaseTable.count[db]) * kRecordSize[db];
      out->databases.emplace_back(base, base + (base ? bytes : 0));
    }
    out->map.assign(d.mapData, d.mapData + image->map.size());
    out->objectList.assign(reinterpret_cast<const uint16_t*>(d.objectList),
                           reinterpret_cast<const uint16_t*>(d.objectList) + image->objectList.size());
    return true;
  }
};

TEST_F(DungeonCrossCheck, BuilderDungeonsLoadInEveryFormAsTheBuilderWroteThem) {
  const std::vector<std::vector<const char*>> forms = {
      {}, {"--compressed"}, {"--enciphered"}, {"--compressed", "--enciphered"}};
  for (const char* file : {"tests/builder/fixtures/every_record.dungeon", "data/demo.dungeon"}) {
    SCOPED_TRACE(file);
    Loaded first;
    for (size_t f = 0; f < forms.size(); ++f) {
      SCOPED_TRACE("form " + std::to_string(f));
      Loaded loaded;
      builder::DungeonFileImage image;
      ASSERT_TRUE(BuildAndLoad(Source(file), forms[f], &loaded, &image));
      EXPECT_FALSE(FatalErrorPending());
      // The records as the builder's reader sees them in the file.
      int compared = 0;
      for (int db = 0; db < kDatabaseCount; ++db) {
        if (image.recordSize[db] != kRecordSize[db]) continue;  // widened on load
        compared += !image.records[db].empty();
        ASSERT_EQ(loaded.databases[static_cast<size_t>(db)].size(), image.records[db].size()) << "database " << db;
        EXPECT_EQ(loaded.databases[static_cast<size_t>(db)], image.records[db]) << "database " << db;
      }
      EXPECT_GE(compared, 8);
      EXPECT_FALSE(image.map.empty());
      EXPECT_EQ(loaded.map, image.map);
      EXPECT_EQ(loaded.objectList, image.objectList);
      if (f == 0) {
        first = loaded;
      } else {
        EXPECT_EQ(loaded.databases, first.databases);
        EXPECT_EQ(loaded.map, first.map);
      }
    }
  }
}

}  // namespace
