// Dungeon files written by the data builder from readable sources, loaded by
// the game's own reader: the two are written apart, so each checks the other.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_image.h"
#include "builder/dungeon_reference_reader.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_source.h"
#include "builder/dungeon_writer.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "common/game_file_settings.h"
#include "common/champion_fields.h"
#include "game/timer_queue.h"
#include "saves/old_saved_games.h"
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

// The loaded dungeon told without its record names, which differ between
// the forms (the oldest form's index is made while loading): every cell's
// chain in order, each object by database, record number, position and its
// words, a container's contents in place of its head, a text by its codes.
std::string TextCodes(int32_t index) {
  if (index < 0 || index >= LoadWord(d.dungeonHeader + 6)) return std::string("<no text ") + std::to_string(index) + ">";
  uint32_t at;
  std::memcpy(&at, d.textOffsets + 4 * index, 4);
  std::string codes;
  for (; at < d.packedTextWordCount; ++at) {
    const uint16_t w = static_cast<uint16_t>(d.packedTexts[2 * at] << 8 | d.packedTexts[2 * at + 1]);
    codes += std::to_string(w) + ".";
    if ((w & 31) == 31 || (w >> 5 & 31) == 31 || (w >> 10 & 31) == 31) break;
  }
  return codes;
}

std::string Chain(RN r, int depth = 0);

std::string Object(RN r, int depth) {
  const int32_t db = GetDBNumber(r);
  const uint8_t* p = GetRecordAddress(r);
  if (db == DB_NONE || !p) return std::string("<bad ") + std::to_string(r) + ">";
  std::string s = std::to_string(db) + std::string("#") + std::to_string(ObjectIndirectIndex.objectIndexRecord[r]) + "@" +
                  std::to_string(GetObjectPosition(r)) + "{";
  for (int32_t w = 1; w < kRecordSize[db] / 2; ++w) {
    const uint16_t v = LoadWord(p + 2 * w);
    if (w == 1 && (db == DB_MONSTER || db == DB_CHEST || (db == DB_MISSILE && v < RNspell))) {
      s += std::string("[") + Chain(v, depth + 1) + "]";
    } else if (w == 1 && db == DB_SCROLL) {
      const uint8_t* text = v < RNeof ? GetRecordAddress(v) : nullptr;
      s += text ? std::string("scroll:") + TextCodes(LoadWord(text + 2) >> 3) : "<no text record>";
    } else if (w == 1 && db == DB_TEXT) {
      s += std::string("text:") + TextCodes(v >> 3) + std::string("/") + std::to_string(v & 7);
    } else {
      s += std::to_string(v);
    }
    s += ",";
  }
  if (kRecordSize[db] % 2) s += std::to_string(p[kRecordSize[db] - 1]);
  return s + "}";
}

std::string Chain(RN r, int depth) {
  std::string s;
  for (int steps = 0; r != RNeof && r != RNnul && steps < 10000 && depth < 20; ++steps) {
    s += Object(r, depth) + " ";
    r = LoadWord(GetRecordAddress(r));
  }
  return s;
}

std::string DescribeLoaded() {
  std::string s;
  for (int32_t level = 0; level < LevelCount(); ++level)
    for (int32_t x = 0; x < LevelWidth(level); ++x)
      for (int32_t y = 0; y < LevelHeight(level); ++y) {
        const RN first = GetFirstObjectOnLevel(level, x, y);
        if (first != RNeof) s += std::to_string(level) + std::string(":") + std::to_string(x) + std::string(",") + std::to_string(y) + std::string(" ") + Chain(first) + "\n";
      }
  // Which records are free, database by database (the spares among them).
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    if (db == DB_STORE || db == DB_SPARE12 || db == DB_SPARE13) continue;
    s += std::string("free ") + std::to_string(db) + ":";
    for (int32_t n = 0; n < DatabaseTable.count[db]; ++n)
      if (LoadWord(RecordAddress(DatabaseTable, db, n)) == RNnul) s += std::string(" ") + std::to_string(n);
    s += "\n";
  }
  return s;
}

std::string Line(const std::string& text, const std::string& start) {
  const size_t at = text.find("\n" + start);
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Every older form of the fixture and the demo loads into the state of the
// current form, spare records left free, and afterwards the dungeon is in the
// current form (a save writes it so and needs no conversion when read again).
TEST_F(DungeonCrossCheck, OlderFormsLoadIntoTheCurrentFormsState) {
  for (int db = 0; db < kDatabaseCount; ++db) d.tablesItem559.spareRecordCounts[db] = static_cast<uint8_t>(3 + db % 4);
  const std::vector<std::vector<const char*>> forms = {
      {"--form=@"}, {"--form=@", "--compressed"}, {"--form=A"}, {"--narrow-actuators"}, {"--old-texts"},
      {"--form=A", "--narrow-actuators", "--old-texts"}};
  for (const char* file : {"tests/builder/fixtures/old_forms.dungeon", "data/demo.dungeon"}) {
    SCOPED_TRACE(file);
    Loaded loaded;
    builder::DungeonFileImage current;
    ASSERT_TRUE(BuildAndLoad(Source(file), {}, &loaded, &current));
    const std::string want = DescribeLoaded();
    const std::string described = builder::DescribeReferenceDungeon(current);
    EXPECT_NE(want.find("scroll:"), std::string::npos);
    EXPECT_NE(want.find("text:"), std::string::npos);
    for (const auto& options : forms) {
      std::string name;
      for (const char* o : options) name += std::string(o) + " ";
      SCOPED_TRACE(name);
      builder::DungeonFileImage image;
      vyrtest::Headless().boxes.clear();
      ASSERT_TRUE(BuildAndLoad(Source(file), options, &loaded, &image));
      EXPECT_EQ(DescribeLoaded(), want);
      EXPECT_EQ(fileSettings.dungeonVersion, 'B');
      EXPECT_TRUE(fileSettings.newTextFormat && fileSettings.wideActuators);
      EXPECT_TRUE(vyrtest::BoxTexts().empty());
      // Scrolls that share a text still name it through entries of their own.
      std::vector<RN> scrollTexts;
      for (int32_t n = 0; n < DatabaseTable.count[DB_SCROLL]; ++n) {
        const uint8_t* scroll = RecordAddress(DatabaseTable, DB_SCROLL, n);
        if (LoadWord(scroll) != RNnul) scrollTexts.push_back(LoadWord(scroll + 2));
      }
      for (size_t i = 0; i < scrollTexts.size(); ++i) {
        EXPECT_EQ(GetDBNumber(scrollTexts[i]), DB_TEXT);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(scrollTexts[i], scrollTexts[j]);
      }
      const std::string olderDescribed = builder::DescribeReferenceDungeon(image);
      EXPECT_EQ(Line(olderDescribed, "records:"), Line(described, "records:"));
      EXPECT_EQ(Line(olderDescribed, "start:"), Line(described, "start:"));
    }
  }
}

// Damaged files of the oldest form: a reference to a record beyond its
// database cuts its chain with a message and the dungeon loads; a reference
// met twice or a null one ends the load with a message; a text record whose
// text lies outside the block (or does not end in it) is reported and shows
// text 0.
constexpr const char* kSmallSource =
    "dungeon \"D\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n...\n...\nend\n"
    "text 0 0 1 \"FIRST\"\nactuator 0 0 1 type=47 a=0x10002 b=0x20003\n"
    "weapon 0 1 1 type=1\nweapon 0 1 1 type=2\n"
    "chest 0 2 1 id=box\nmisc in=box type=3\n"
    "text 0 2 2 \"SECOND\"\nscroll 0 2 2 \"FIRST\"\n";

int32_t LoadDungeonBytes(const std::string& dir, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir + "/dungeon.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The last load's blocks go before the frame's reset forgets where they are.
  ReleaseLoadedDungeon();
  vyrtest::ResetHeadlessFrame();
  ResetExtendedFeatures();
  const int h = OpenFile("dungeon.dat", "rb");
  if (h < 0) return -1;
  d.gameFile = static_cast<int16_t>(h);
  d.newGame = 1;
  const int32_t result = ReadDungeon();
  CloseFile(h);
  d.gameFile = -1;
  return result;
}

// Every older form cut short at every length is refused, and leaves no
// dungeon behind.
TEST_F(DungeonCrossCheck, EveryTruncationOfAnOlderFormIsRefused) {
  builder::DungeonSource source;
  std::string error;
  ASSERT_TRUE(builder::ParseDungeonSource(kSmallSource, "small.dungeon", source, error)) << error;
  struct Form {
    builder::DungeonForm form;
    bool narrow, oldTexts, compressed;
  };
  const Form forms[] = {{builder::DungeonForm::OLD, false, false, false},
                        {builder::DungeonForm::OLD, false, false, true},
                        {builder::DungeonForm::A, false, false, false},
                        {builder::DungeonForm::CURRENT, true, true, false}};
  for (const Form& f : forms) {
    builder::DungeonWriteOptions o;
    o.form = f.form;
    o.narrowActuators = f.narrow;
    o.oldTexts = f.oldTexts;
    o.compressed = f.compressed;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(builder::WriteDungeonFile(source, o, bytes, error)) << error;
    ASSERT_EQ(LoadDungeonBytes(dir.path(), bytes), 1) << DungeonReadError();
    // The packed stream's last word may carry bits no code uses.
    const size_t padding = f.compressed ? 4 : 0;
    for (size_t n = 0; n + padding < bytes.size(); ++n) {
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
      EXPECT_EQ(LoadDungeonBytes(dir.path(), cut), 0) << n;
      EXPECT_EQ(d.dungeonHeader, nullptr) << n;
    }
  }
}

TEST_F(DungeonCrossCheck, DamagedOldestFormsKeepTheirMessages) {
  builder::DungeonSource source;
  std::string error;
  ASSERT_TRUE(builder::ParseDungeonSource(kSmallSource, "damaged.dungeon", source, error)) << error;
  struct Case {
    const char* name;
    std::function<void(builder::DungeonFileImage&)> damage;
    bool loads;
    const char* box;
    std::function<void()> check;
  };
  auto word = [](builder::DungeonFileImage& img, int db, int n, int w, uint16_t v) {
    uint8_t* p = img.records[db].data() + static_cast<size_t>(n * img.recordSize[db] + 2 * w);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  const Case cases[] = {
      {"a record beyond its database", [&](builder::DungeonFileImage& img) { word(img, 5, 0, 0, 5 << 10 | 900); },
       true, "Illegal object at 0(01,01)",
       [] { EXPECT_EQ(LoadWord(GetRecordAddress(GetFirstObjectOnLevel(0, 1, 1))), RNeof); }},
      {"a chest's contents beyond their database", [&](builder::DungeonFileImage& img) { word(img, 9, 0, 1, 10 << 10 | 7); },
       true, "Illegal object at 0(02,01)",
       [] { EXPECT_EQ(LoadWord(GetRecordAddress(GetFirstObjectOnLevel(0, 2, 1)) + 2), RNeof); }},
      {"an object reached twice", [&](builder::DungeonFileImage& img) { img.objectList[2] = img.objectList[1]; }, false,
       "Duplicated Object", {}},
      {"a spell where an object belongs", [&](builder::DungeonFileImage& img) { word(img, 5, 1, 0, 0xff85); }, false,
       "Illegal object", {}},
      {"a text offset past the texts",
       [&](builder::DungeonFileImage& img) { word(img, 2, 1, 1, static_cast<uint16_t>((img.textWords.size() + 4) << 3)); },
       true, "A Text Record has an illegal text index",
       [] { EXPECT_EQ(LoadWord(GetRecordAddress(GetFirstObjectOnLevel(0, 2, 2)) + 2) >> 3, 0); }},
      {"a text that does not end in the block",
       [&](builder::DungeonFileImage& img) { img.textWords.back() = 0; }, true,
       "A Text Record has an illegal text index",
       [] { EXPECT_EQ(LoadWord(GetRecordAddress(GetFirstObjectOnLevel(0, 2, 2)) + 2) >> 3, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    builder::DungeonFileImage img;
    ASSERT_TRUE(builder::BuildDungeonImage(source, builder::kOldestLayout, img, error)) << error;
    ASSERT_EQ(img.objectList.size(), 4u);
    c.damage(img);
    const int32_t result = LoadDungeonBytes(dir.path(), builder::SerializeDungeonData(img));
    EXPECT_EQ(result, c.loads ? 1 : 0) << DungeonReadError();
    ASSERT_FALSE(vyrtest::BoxTexts().empty());
    EXPECT_EQ(vyrtest::BoxTexts()[0], c.box);
    EXPECT_EQ(vyrtest::Headless().boxes[0].caption, c.loads && std::string(c.box).find("Text") != std::string::npos
                                                        ? "Warning"
                                                        : "Sorry");
    EXPECT_EQ(FatalErrorPending(), !c.loads);
    if (c.loads && c.check) c.check();
  }
}

// The dungeon part of a saved game in the oldest form: the timers, the
// possessions and the object in hand hold old references too. A missile is
// met from its cell and again from its flight timer, a cloud and a group on
// the move from their cells and their timers; after the load every one of
// them names the same object as its cell, and the carried objects (a chest
// with its contents among them) have names of their own.
TEST_F(DungeonCrossCheck, AnOldestFormSavedGameNamesTheSameObjects) {
  builder::DungeonSource source;
  std::string error;
  ASSERT_TRUE(builder::ParseDungeonSource(
      "dungeon \"S\"\nstart 1 1 north\nlevel 0 size 4x4\nmap\n....\n....\n....\n....\nend\n"
      "weapon loose type=5 id=arrow\nmissile 0 1 2 object=arrow energy=9\nweapon 0 1 2 type=9\n"
      "cloud 0 2 2 type=3\nmonster 0 3 3 type=1 id=g\nweapon in=g type=2\n"
      "weapon loose type=7\nchest loose id=box\nmisc in=box type=3\nclothing loose type=4\n",
      "saved.dungeon", source, error))
      << error;
  builder::DungeonFileImage img;
  ASSERT_TRUE(builder::BuildDungeonImage(source, builder::kOldestLayout, img, error)) << error;
  auto old = [](int db, int record) { return static_cast<uint16_t>(db << 10 | record); };
  const std::vector<uint8_t> bytes = builder::SerializeDungeonData(img);
  std::ofstream(dir.path() + "/part.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  ResetExtendedFeatures();  // a saved game without the section: the oldest form
  ResetTimerQueue(&timerQueue);
  GrowTimerQueue(&timerQueue, 8);
  struct Timed {
    uint8_t type;
    uint16_t object;
    bool word6;
  };
  const Timed timed[] = {{TT_MISSILE, old(DB_MISSILE, 0), true},
                         {TT_CLOUD, old(DB_CLOUD, 0), false},
                         {TT_MOVE_GROUP, old(DB_MONSTER, 0), false}};
  for (const Timed& t : timed) {
    TimerRecord r{};
    SetTimerTimeAndLevel(&r, 100, 0);
    r.type = t.type;
    if (t.word6) {
      SetTimerWord6(&r, t.object);
    } else {
      r.x = 2;
      r.y = 2;
      SetTimerParam(&r, t.object);
    }
    AddTimer(&timerQueue, r);
  }
  d.characterCount = 1;
  for (int slot = 0; slot < kPossessionCount; ++slot) SetPossession(d.characters[0], slot, RNnul);
  SetPossession(d.characters[0], 3, old(DB_WEAPON, 3));  // the loose weapon of type 7
  SetPossession(d.characters[0], 10, old(DB_CHEST, 0));
  d.objectInHand = old(DB_CLOTHING, 0);

  const int h = OpenFile("part.dat", "rb");
  ASSERT_GE(h, 0);
  d.gameFile = static_cast<int16_t>(h);
  d.newGame = 0;
  const int32_t result = ReadDungeon();
  CloseFile(h);
  d.gameFile = -1;
  ASSERT_EQ(result, 1) << DungeonReadError();
  ASSERT_TRUE(ConvertOldSavedGameObjects());  // what the loader does next
  EXPECT_TRUE(vyrtest::BoxTexts().empty());

  const RN missile = GetFirstObjectOnLevel(0, 1, 2);
  const RN cloud = GetFirstObjectOnLevel(0, 2, 2);
  const RN group = GetFirstObjectOnLevel(0, 3, 3);
  EXPECT_EQ(GetDBNumber(missile), DB_MISSILE);
  EXPECT_EQ(GetDBNumber(cloud), DB_CLOUD);
  EXPECT_EQ(GetDBNumber(group), DB_MONSTER);
  // The missile's chain is kept when it is met again from its timer.
  const RN after = LoadWord(GetRecordAddress(missile));
  ASSERT_EQ(GetDBNumber(after), DB_WEAPON);
  EXPECT_EQ(GetWeaponRecord(after)->Type(), 9);
  EXPECT_EQ(LoadWord(GetRecordAddress(after)), RNeof);
  const RN arrow = LoadWord(GetRecordAddress(missile) + 2);
  EXPECT_EQ(GetDBNumber(arrow), DB_WEAPON);
  std::vector<RN> named;
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[i]];
    named.push_back(t.type == TT_MISSILE ? TimerWord6(t) : TimerParam(t));
  }
  std::sort(named.begin(), named.end());
  std::vector<RN> want = {missile, cloud, group};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(named, want);
  const RN sword = GetPossession(d.characters[0], 3);
  const RN box = GetPossession(d.characters[0], 10);
  EXPECT_EQ(GetDBNumber(sword), DB_WEAPON);
  EXPECT_EQ(GetWeaponRecord(sword)->Type(), 7);
  EXPECT_EQ(GetDBNumber(box), DB_CHEST);
  const RN inside = GetChestRecord(box)->Contents();
  EXPECT_EQ(GetDBNumber(inside), DB_MISC);
  EXPECT_EQ(GetMiscRecord(inside)->Type(), 3);
  EXPECT_EQ(GetDBNumber(d.objectInHand), DB_CLOTHING);
  EXPECT_EQ(GetClothingRecord(d.objectInHand)->Type(), 4);
  FreeTimerQueue(&timerQueue);
  d.characterCount = 0;
  d.objectInHand = RNnul;
}

}  // namespace
