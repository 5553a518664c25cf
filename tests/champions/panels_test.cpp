// The status boxes' numbers, the inventory panel, chests, the text routines
// and the descriptions.
#include <string>

#include "champions/descriptions.h"
#include "champions/inventory_panel.h"
#include "possessions_test.h"

namespace vyrtest {
namespace {

TEST(StatusBoxNumbers, BarsRoundUpAndStayInsideTheirBox) {
  // A full bar is 25 high and fractions round up: 50 of 100 is 12.5, drawn as 13, and 1 of 900
  // still shows 1. A maximum of 0 or less gives 0, and a value over its maximum stays at 25.
  struct Case {
    int value, max, height;
  } const cases[] = {
      {0, 100, 0},  {-5, 100, 0}, {1, 900, 1},   {900, 900, 25}, {901, 900, 25}, {50, 100, 13},
      {4, 100, 1},  {96, 100, 24}, {10, 0, 0},   {10, -3, 0},    {1024, 1024, 25},
  };
  for (const Case& c : cases) EXPECT_EQ(BarHeight(c.value, c.max), c.height) << c.value << "/" << c.max;
}

TEST(StatusBoxNumbers, TheLoadTurnsYellowAboveFiveEighthsAndRedAboveTheMaximum) {
  // Each limit still belongs to the lower colour: 250 is exactly 5/8 of 400 and gives 13, and 400
  // is the maximum itself and gives 11. With a maximum of 0, a load of 0 is not yet over it.
  struct Case {
    int load, max, colour;
  } const cases[] = {{250, 400, 13}, {251, 400, 11}, {400, 400, 11}, {401, 400, 8}, {0, 0, 13}, {1, 0, 8}};
  for (const Case& c : cases) EXPECT_EQ(LoadColour(c.load, c.max), c.colour) << c.load << "/" << c.max;
}

TEST(StatusBoxNumbers, NumbersAreCutToFourDigitsAndPadded) {
  // The value is first held within 0 to 9999, then padding cuts or fills it to the width: 12345
  // becomes 9999 and then 999, and 1234 keeps its last three digits. Without padding the width
  // does not cut the number.
  struct Case {
    int value;
    bool padded;
    int width;
    const char* text;
  } const cases[] = {{12345, true, 3, "999"}, {12345, false, 3, "9999"}, {7, false, 3, "7"}, {42, true, 3, " 42"},
                     {-5, true, 3, "  0"},    {1234, true, 3, "234"},    {0, false, 1, "0"}, {56, true, 4, "  56"}};
  for (const Case& c : cases) {
    char out[5];
    EXPECT_STREQ(NumberToText(c.value, c.padded, c.width, out), c.text) << c.value;
  }
}

TEST(DescriptionWords, WordsAreJoinedWithCommasAndAFinalAnd) {
  const char* words[16] = {"CONSUMABLE", "POISONED", "BROKEN", "CURSED"};
  const int16_t colours[16] = {1, 2, 3, 4};
  // Bit n picks word n, so 0xA joins words 1 and 3. The colour returned is that of the last word
  // joined; with no bit set it is -1, and the text stays empty without brackets.
  struct Case {
    uint32_t bits;
    const char* text;
    int colour;
  } const cases[] = {{0x0, "", -1},
                     {0x8, "(CURSED)", 4},
                     {0xA, "(POISONED AND CURSED)", 4},
                     {0xB, "(CONSUMABLE, POISONED AND CURSED)", 4},
                     {0xF, "(CONSUMABLE, POISONED, BROKEN AND CURSED)", 4}};
  for (const Case& c : cases) {
    char out[128];
    EXPECT_EQ(JoinDescriptionWords(c.bits, 0xF, words, colours, out, sizeof out, "(", ")"), c.colour);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(ScrollLayout, LinesAreCountedAndCentred) {
  // A single line counts as 2, line breaks at the end add none, and eleven lines are held at 9.
  struct Case {
    const char* text;
    int lines;
  } const cases[] = {{"ONE", 2}, {"ONE\nTWO\nTHREE", 3}, {"ONE\nTWO\n", 2}, {"ONE\nTWO\n\n", 2},
                     {"A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK", 9}};
  for (const Case& c : cases) EXPECT_EQ(ScrollLineCount(c.text), c.lines) << c.text;
  EXPECT_EQ(ScrollFirstY(3), 82);
}

class PanelTest : public PossessionsTest {};

TEST_F(PanelTest, LongDescriptionLinesWrapAtEighteen) {
  BuildWithEvents();
  struct Case {
    const char* text;
    int lines;
  } const cases[] = {{"\fSHORT", 1},
                     {"\fABCDEFGHIJKLMNOPQRST", 2},  // 17 and 3
                     {"\fTHE QUICK BROWN FOX JUMPS", 2},
                     {"\f", 0}};
  for (const Case& c : cases) {
    // The leading form feed puts the text position back to 59, so a case does not start where the
    // one before it ended. The third text breaks before FOX, because THE QUICK BROWN FOX is
    // already 19 characters long.
    PrintDescriptionLine(c.text, 13);
    EXPECT_EQ(description.textY, 59 + 7 * c.lines) << c.text;
  }
}

TEST_F(PanelTest, AChestOpensIntoItsSlotsAndRepacksInOrderWithoutGaps) {
  BuildWithEvents();
  const RN chest = Make(DB_CHEST, 0, 144);
  RN items[3];
  for (RN& r : items) r = Make(DB_WEAPON, 8, 28);
  ChestRecord* record = GetChestRecord(chest);
  record->SetContents(items[0]);
  GetWeaponRecord(items[0])->SetNext(items[1]);
  GetWeaponRecord(items[1])->SetNext(items[2]);
  GetWeaponRecord(items[2])->SetNext(RNeof);
  OpenChest(chest, record, false);
  EXPECT_EQ(d.objOpenChest, chest);
  // Opening empties the chest's own chain: until RepackChest runs, the open slots hold these
  // items. An empty slot is RNnul, while the end of a chain is RNeof.
  EXPECT_EQ(record->Contents(), RNeof);
  EXPECT_EQ(d.openChestSlots[2], items[2]);
  EXPECT_EQ(d.openChestSlots[3], RNnul);
  // Moved into boxes 0, 3 and 5: the chain closes up in that order.
  d.openChestSlots[3] = items[1];
  d.openChestSlots[5] = items[2];
  // The old slots are cleared because an item left in two of them would stand in the chest twice.
  d.openChestSlots[1] = d.openChestSlots[2] = RNnul;
  RepackChest();
  EXPECT_EQ(d.objOpenChest, RNnul);
  EXPECT_EQ(record->Contents(), items[0]);
  EXPECT_EQ(GetWeaponRecord(items[0])->Next(), items[1]);
  EXPECT_EQ(GetWeaponRecord(items[1])->Next(), items[2]);
  EXPECT_EQ(GetWeaponRecord(items[2])->Next(), RNeof);
}

TEST_F(PanelTest, AChestOfMoreThanEightKeepsTheRestBehindTheEight) {
  BuildWithEvents();
  const RN chest = Make(DB_CHEST, 0, 144);
  RN items[10];
  for (RN& r : items) r = Make(DB_MISC, 20, 168);
  for (int i = 0; i < 10; ++i) GetMiscRecord(items[i])->SetNext(i + 1 < 10 ? items[i + 1] : RNeof);
  ChestRecord* record = GetChestRecord(chest);
  record->SetContents(items[0]);
  OpenChest(chest, record, false);
  // Slots run from 0 to 7, so items 8 and 9 have no slot and must still follow item 7 after the
  // repacking.
  EXPECT_EQ(d.openChestSlots[7], items[7]);
  RepackChest();
  RN r = record->Contents();
  for (int i = 0; i < 10; ++i) {
    // A wrong reference has to end the test here, since r is used next to look up a record.
    ASSERT_EQ(r, items[i]) << i;
    r = GetMiscRecord(r)->Next();
  }
  EXPECT_EQ(r, RNeof);
}

TEST_F(PanelTest, ACyclicChestChainEndsItsWalk) {
  BuildWithEvents();
  const RN chest = Make(DB_CHEST, 0, 144);
  const RN a = Make(DB_MISC, 20, 168), b = Make(DB_MISC, 20, 168);
  GetMiscRecord(a)->SetNext(b);
  GetMiscRecord(b)->SetNext(a);
  GetChestRecord(chest)->SetContents(a);
  OpenChest(chest, GetChestRecord(chest), false);  // stops; no hang
  EXPECT_EQ(d.openChestSlots[0], a);
  EXPECT_EQ(d.openChestSlots[1], b);
}

TEST_F(PanelTest, TheInventoryOpensClosesAndRefuses) {
  BuildWithEvents();
  // The argument counts champions from 0, but inventoryChampion counts them from 1 and is 0 while
  // no panel is open.
  ShowHideInventory(0);
  EXPECT_EQ(d.inventoryChampion, 1);
  EXPECT_EQ(d.mouseZones2, d.clickZoneData.inventoryZones);
  EXPECT_EQ(d.keyTable2, nullptr);
  ShowHideInventory(1);  // another champion: his panel
  EXPECT_EQ(d.inventoryChampion, 2);
  ShowHideInventory(1);  // the shown one again closes it
  EXPECT_EQ(d.inventoryChampion, 0);
  EXPECT_EQ(d.mouseZones2, d.clickZoneData.gameScreenZones2);
  ShowHideInventory(0);
  // An argument of 4 closes the open panel without showing another champion's.
  ShowHideInventory(4);
  EXPECT_EQ(d.inventoryChampion, 0);
  d.characters[1].health = 0;
  ShowHideInventory(1);
  EXPECT_EQ(d.inventoryChampion, 0);
  // Champion 0 opened without trouble before, so the refusal here comes from PressingMouth and not
  // from the champion.
  d.PressingMouth = 1;
  ShowHideInventory(0);
  EXPECT_EQ(d.inventoryChampion, 0);
}

TEST_F(PanelTest, ClosingThePanelRepacksItsChest) {
  BuildWithEvents();
  const RN chest = Make(DB_CHEST, 0, 144), apple = Make(DB_MISC, 20, 168);
  GetChestRecord(chest)->SetContents(apple);
  GetMiscRecord(apple)->SetNext(RNeof);
  ShowHideInventory(0);
  // The info panel opens the chest held in the action hand, so it is placed there before the panel
  // is shown.
  PlaceCharacterPossession(0, chest, SLOT_ACTION_HAND);
  ShowInventoryInfoPanel();
  EXPECT_EQ(d.inventoryPanel, 4);
  EXPECT_EQ(d.objOpenChest, chest);
  EXPECT_EQ(d.openChestSlots[0], apple);
  ShowHideInventory(4);
  EXPECT_EQ(d.objOpenChest, RNnul);
  EXPECT_EQ(GetChestRecord(chest)->Contents(), apple);
}

// The describe filter's double: it records the flags it saw and may act.
TEST_F(PanelTest, TheDescribeFilterSeesTheFlagsAndMayHideTheWeight) {
  BuildWithEvents();
  PlaceFilter(KEY_DESCRIBE_FILTER);
  d.inventoryChampion = 1;
  const RN sword = Make(DB_WEAPON, 22, 45, 35);
  GetWeaponRecord(sword)->SetCursed(true);
  GetWeaponRecord(sword)->SetPoisoned(true);
  // Location -2 clears the flag of word 6, the weight's 0x40. The weight text is still built, as
  // custom[8] shows; the weight of 35 is in tenths of a kilogram.
  script = [] { SetCustomDescription(-2, 6, 13); };
  DescribeObject(sword, true);
  ASSERT_FALSE(runs.empty());
  const FilterRun& run = runs.back();
  ASSERT_EQ(run.words.size(), 3u);
  EXPECT_EQ(run.words[0], 0x40 | 2 | 8);  // poisoned, cursed, the weight line
  EXPECT_EQ(run.words[1], sword);
  EXPECT_EQ(run.words[2], 0);
  EXPECT_EQ(description.flags, 2u | 8u);
  EXPECT_STREQ(description.custom[8], "WEIGHS 3.5 KG.");
  // A cursed potion is not marked cursed: potions show only "consumable".
  const RN potion = Make(DB_POTION, 6, 150);
  d.tablesItem559.objectInfo[GetObjectInfoIndex(potion)].allowedSlots = 0x0401;
  // Without a script the filter only records, so the weight's flag is not taken away again.
  script = nullptr;
  DescribeObject(potion, true);
  EXPECT_EQ(runs.back().words[0], 0x41);
  // Switching a word on keeps its text, another location gives it one.
  SetCustomDescription(-1, 7, 9);
  EXPECT_EQ(description.flags & 0x80, 0x80u);
  EXPECT_EQ(description.colours[7], 9);
  SetCustomDescription(-1, 8, 9);  // no such word
}

TEST_F(PanelTest, TheStatisticsViewAsksTheFilterWithoutAnObject) {
  BuildWithEvents();
  PlaceFilter(KEY_DESCRIBE_FILTER);
  d.inventoryChampion = 2;
  static const char* kNames[15] = {"NEOPHYTE", "NOVICE", "APPRENTICE"};
  static const char* kClasses[4] = {"FIGHTER", "NINJA", "PRIEST", "WIZARD"};
  // Only three of the fifteen names are filled in, and i % 3 keeps the null ones out of the table.
  for (int i = 0; i < 15; ++i) d.masteryNames[i] = kNames[i % 3];
  for (int i = 0; i < 4; ++i) d.classNames[i] = kClasses[i];
  TAG019036();
  ASSERT_FALSE(runs.empty());
  // The filter gets no flags, -1 in place of an object, and the champion counted from 0, so
  // inventoryChampion 2 arrives as 1.
  EXPECT_EQ(runs.back().words, (std::vector<int32_t>{0, -1, 1}));
}

}  // namespace
}  // namespace vyrtest
