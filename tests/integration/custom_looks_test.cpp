// Level 2 of data/view_things.dungeon with the builder's custom graphics
// file: the lone spider of variant 1 drawn as the file's wraith through the
// level's keyed record, at three depths, mirrored, from the cache's
// eleven slots; the level's script index slot of 255 showing the custom wall
// and floor decorations; damaged and missing sections drawing the tables'
// pictures or nothing, each reported once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "builder/custom_file.h"
#include "builder/demo_art.h"
#include "common/game_record.h"
#include "display/alternate_creatures.h"
#include "display/graphics_file.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/messages.h"
#include "support/view_capture.h"

namespace {

constexpr int kLevel = 2;
constexpr int kNorth = 0;
constexpr Square kSpider{3, 2};

class CustomLooksTest : public vyrtest::ViewCaptureTest {
 protected:
  std::string Start(const std::vector<builder::CustomSection>& sections = builder::BuildDemoCustomSections()) {
    WriteBeside("VYRgraphics.dat", builder::WriteCustomGraphicsFile(sections));
    std::string error = StartDungeon("view_things.dungeon");
    if (!error.empty()) return error;
    DeactivateAllMonsterGroups();
    SetPartyLevel(kLevel);
    ActivateLevelMonsterGroups();
    return FatalErrorPending() ? "a fatal error" : "";
  }
  MonsterRecord* Spider() {
    for (RN r = GetFirstObject(kSpider.x, kSpider.y); r != RNeof && r != RNnul; r = NextObject(r))
      if (GetDBNumber(r) == DB_MONSTER) return GetMonsterRecord(r);
    return nullptr;
  }
  ActiveGroup* SpiderEntry() { return Spider() ? GetActiveGroup(Spider()->GroupIndex()) : nullptr; }
  // Pixels of a colour in a box of the last capture, and their mean x.
  int Count(int colour, int x1, int x2, int y1, int y2, double* meanX = nullptr) const {
    int n = 0;
    double sum = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (ColourAt(x, y) == colour) {
          ++n;
          sum += x;
        }
    if (meanX) *meanX = n ? sum / n : -1;
    return n;
  }
  int Boxes() const { return static_cast<int>(vyrtest::Headless().boxes.size()); }
};

// The wraith's lantern (olive) shows where the spider stands, ahead at each
// depth; with the variant the keyed record gives none, the tables' spider.
TEST_F(CustomLooksTest, TheLevelsOwnPicturesReplaceTheTablesAtEveryDepth) {
  ASSERT_EQ(Start(), "");
  for (int depth = 1; depth <= 3; ++depth) {
    SCOPED_TRACE(depth);
    const Square from{kSpider.x, static_cast<int16_t>(kSpider.y + depth)};
    const std::string name = "alternate-creature-" + std::to_string(depth);
    Spider()->SetKillCounter(1);
    ASSERT_EQ(Capture(kLevel, from, kNorth, name + ".png"), "");
    EXPECT_GT(Count(builder::kOlive, 60, 163, 20, 135), 0);
    Spider()->SetKillCounter(2);  // -2: the tables' pictures
    ASSERT_EQ(Capture(kLevel, from, kNorth, name + "-tables.png"), "");
    EXPECT_EQ(Count(builder::kOlive, 60, 163, 20, 135), 0);
  }
  Spider()->SetKillCounter(1);
  // Near full size (no slot), at 20/32 and 16/32 slots 1 and 0 of the front.
  const AlternateMonsterGraphic& e = alternateMonsterGraphics[3][1];
  EXPECT_EQ(e.id, 1);
  EXPECT_NE(e.pictures[0], nullptr);
  EXPECT_NE(e.pictures[1], nullptr);
  EXPECT_FALSE(FatalErrorPending());
}

// A mirrored front moves the lantern to the other side; at the middle
// distance its copy is the entry's eleventh slot. A repeat makes nothing.
TEST_F(CustomLooksTest, AMirroredFrontIsKeptInItsOwnSlots) {
  ASSERT_EQ(Start(), "");
  ActiveGroup* g = SpiderEntry();
  ASSERT_NE(g, nullptr);
  double plain = 0, mirrored = 0;
  g->memberState[0] = 0;
  ASSERT_EQ(Capture(kLevel, {3, 3}, kNorth, "alternate-front.png"), "");
  ASSERT_GT(Count(builder::kOlive, 60, 163, 20, 135, &plain), 0);
  g->memberState[0] = 0x40;
  ASSERT_EQ(Capture(kLevel, {3, 3}, kNorth, "alternate-front-mirrored.png"), "");
  ASSERT_GT(Count(builder::kOlive, 60, 163, 20, 135, &mirrored), 0);
  EXPECT_LT(plain, 112);
  EXPECT_GT(mirrored, 112);
  AlternateMonsterGraphic& e = alternateMonsterGraphics[3][1];
  EXPECT_NE(e.pictures[8], nullptr);  // the full-size mirrored copy
  ASSERT_EQ(Capture(kLevel, {3, 4}, kNorth, "alternate-front-mirrored-2.png"), "");
  ASSERT_NE(e.pictures[10], nullptr);
  const std::vector<uint8_t> first = pixels;
  uint8_t* kept = e.pictures[10];
  ASSERT_EQ(Capture(kLevel, {3, 4}, kNorth, "alternate-front-mirrored-2.png"), "");
  EXPECT_EQ(e.pictures[10], kept);
  EXPECT_EQ(pixels, first);
  // The graphics' release empties every entry.
  ReleaseAllGraphics();
  EXPECT_EQ(e.data, nullptr);
  EXPECT_EQ(e.size, -1);
  EXPECT_EQ(e.id, -1);
}

// Which section a group's variant names: the level's keyed record, else the
// default; variants beyond the cache have none.
TEST_F(CustomLooksTest, TheKeyedRecordOrTheDefaultNamesTheSection) {
  ASSERT_EQ(Start(), "");
  MonsterRecord* m = Spider();
  ASSERT_NE(m, nullptr);
  d.currentLevel = kLevel;
  struct Case {
    int type, variant, level;
    bool found;
    int id;  // the entry's id afterwards, -1 untouched
  };
  const Case cases[] = {
      {3, 1, kLevel, true, 1},    // the record: section 1
      {3, 2, kLevel, false, -1},  // the record: -2, none
      {3, 3, kLevel, false, 11},  // the record: -1, the default 3 * 3 + 3 - 1, not in the file
      {3, 0, kLevel, false, -1},  // variant 0 has no default
      {3, 5, kLevel, false, -1},  // beyond the cache
      {0, 2, kLevel, true, 1},    // no record: the default 3 * 0 + 2 - 1
      {3, 1, 1, false, 9},        // another level: the default 3 * 3 + 1 - 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " variant " + std::to_string(c.variant) + " level " + std::to_string(c.level));
    FreeAllAlternateMonsterGraphics();
    d.currentLevel = static_cast<int16_t>(c.level);
    m->SetMonsterType(c.type);
    m->SetKillCounter(c.variant);
    AlternateMonsterGraphic* e = LoadAlternateMonsterGraphic(m);
    EXPECT_EQ(e != nullptr, c.found);
    if (c.variant < kAlternateVariants) {
      EXPECT_EQ(alternateMonsterGraphics[c.type][c.variant].id, c.id);
    }
  }
  d.currentLevel = kLevel;
  m->SetMonsterType(3);
  m->SetKillCounter(1);
  EXPECT_FALSE(FatalErrorPending());
}

// Sections whose pictures lie outside them or have no size are refused.
TEST_F(CustomLooksTest, SectionsAreCheckedAgainstTheirPictures) {
  std::vector<uint8_t> good;
  for (const builder::CustomSection& s : builder::BuildDemoCustomSections())
    if (s.type == builder::kSectionAlternateMonsterGraphic) good = s.bytes;
  ASSERT_TRUE(ValidAlternateSection(good.data(), static_cast<int32_t>(good.size())));
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, int>> edits;  // {byte, value}
    bool keepsValid;
  };
  const Case cases[] = {
      {"a front of no width", {{30, 0}}, false},
      {"an attack of no rows", {{35, 0}}, false},
      {"the last picture's offset past the end", {{148 + 12, 0xF0}}, false},
      {"a negative offset", {{148 + 7, 0x80}}, false},
      {"a wider side than the section holds", {{32, 200}}, false},
      {"no attack view: its size is not read", {{4, 0x1c}, {35, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> s = good;
    for (const auto& [at, value] : c.edits) s[at] = static_cast<uint8_t>(value);
    EXPECT_EQ(ValidAlternateSection(s.data(), static_cast<int32_t>(s.size())), c.keepsValid);
  }
  EXPECT_FALSE(ValidAlternateSection(good.data(), 191));
  EXPECT_FALSE(ValidAlternateSection(good.data(), static_cast<int32_t>(good.size()) - 1));
}

// A damaged section in the file: one box, the tables' spider, and the file
// is not read again for it.
TEST_F(CustomLooksTest, ADamagedSectionDrawsTheTablesPicturesAndIsReportedOnce) {
  std::vector<builder::CustomSection> sections = builder::BuildDemoCustomSections();
  for (builder::CustomSection& s : sections)
    if (s.type == builder::kSectionAlternateMonsterGraphic) s.bytes[30] = 0;  // a front of no width
  ASSERT_EQ(Start(sections), "");
  const int before = Boxes();
  ASSERT_EQ(Capture(kLevel, {3, 3}, kNorth, "alternate-damaged.png"), "");
  EXPECT_EQ(Count(builder::kOlive, 60, 163, 20, 135), 0);
  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_NE(vyrtest::Headless().boxes.back().text.find("Damaged section"), std::string::npos)
      << vyrtest::Headless().boxes.back().text;
  ASSERT_EQ(Capture(kLevel, {3, 4}, kNorth, "alternate-damaged-2.png"), "");
  EXPECT_EQ(Boxes(), before + 1);
  EXPECT_EQ(alternateMonsterGraphics[3][1].size, 0);
  EXPECT_FALSE(FatalErrorPending());
}

// Slot 5 of the level's script index holds 255: the type-47 actuators of
// that slot show the custom wall decoration ahead and the custom floor
// decoration two squares ahead; with another script there, neither.
TEST_F(CustomLooksTest, AScriptSlotOf255ShowsCustomDecorations) {
  ASSERT_EQ(Start(), "");
  EXPECT_EQ(DSALevelIndex[kLevel][5], 255);
  // The section's records: wall position 12 at (40, 30), framed in green;
  // floor position 4 at (80, 100), a forest-green oval.
  ASSERT_EQ(Capture(kLevel, {5, 1}, kNorth, "custom-wall-decoration.png"), "");
  EXPECT_EQ(ColourAt(40, 30), builder::kGreen);
  ASSERT_EQ(Capture(kLevel, {2, 5}, kNorth, "custom-floor-decoration.png"), "");
  EXPECT_EQ(ColourAt(95, 103), builder::kForest);
  DSALevelIndex[kLevel][5] = 7;
  ASSERT_EQ(Capture(kLevel, {5, 1}, kNorth, "no-custom-wall-decoration.png"), "");
  EXPECT_NE(ColourAt(40, 30), builder::kGreen);
  ASSERT_EQ(Capture(kLevel, {2, 5}, kNorth, "no-custom-floor-decoration.png"), "");
  EXPECT_NE(ColourAt(95, 103), builder::kForest);
  EXPECT_FALSE(FatalErrorPending());
}

}  // namespace
