// The readable action table: the built-in one parses into what item 560
// holds, and a table that would not fit the item is refused with its line.
#include "builder/action_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Rows(int count, const std::string& name = "A") {
  std::string text;
  for (int t = 0; t < count; ++t) text += "action " + std::to_string(t) + " " + name + " 1 2 3 4 5 6 7\n";
  return text;
}

TEST(ActionTable, TheBuiltInTableHasEveryActionAndTheSetsTheObjectsUse) {
  const builder::ActionTable& t = builder::BuiltInActionTable();
  size_t bytes = 0;
  for (const builder::ActionTypeRow& r : t.types) {
    EXPECT_FALSE(r.name.empty());
    EXPECT_LT(r.skill, 20);
    // Each name costs one byte more than its letters. The refusal test below counts the same way:
    // 11 letters and one byte, 44 times, make 528.
    bytes += r.name.size() + 1;
  }
  EXPECT_LE(bytes, 300u);
  // The bare hand's set: three lines, the later two by mastery.
  EXPECT_NE(t.sets[2].types[0], 255);
  EXPECT_EQ(t.sets[2].levels[1] & 0x80, 0);
  // A charged weapon's second line needs charges.
  EXPECT_NE(t.sets[4].levels[1] & 0x80, 0);
  for (const auto& [info, set] : t.objectSets) {
    EXPECT_GT(set, 0);
    EXPECT_NE(t.sets[static_cast<size_t>(set)].types[0], 255) << info;
  }
}

TEST(ActionTable, ATableThatDoesNotFitIsRefusedWithItsLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {Rows(43), "0: action 43 is missing"},
      {Rows(44, "ABCDEFGHIJK"), "0: the names take 528 bytes, more than 300"},
      {Rows(44) + "action 3 B 1 2 3 4 5 6 7\n", "45: action 3 is given twice"},
      {"action 0 A 1 20 3 4 5 6 7\n", "1: action: value 2 is not a number from 0 to 19"},
      {"action 0 A 1 2 300 4 5 6 7\n", "1: action: value 3 is not a number from -128 to 127"},
      {Rows(44) + "set 37 A\n", "45: set: give N (1-36) FIRST [SECOND LEVEL [THIRD LEVEL]]"},
      {Rows(44) + "set 3 A NONE 1\n", "45: set: no action is named NONE"},
      {Rows(44) + "set 3 A A x\n", "45: set: a LEVEL 0-127, * for charges"},
      {Rows(44) + "object misc 53 1\n", "45: object: no such type of misc"},
      {Rows(44) + "object weapon 1 37\n", "45: object: a set from 0 to 36"},
      {Rows(44) + "class 46 16\n", "45: class: a weapon type 0-45 and a class 0-255"},
      {Rows(44) + "spell 1\n", "45: unknown line 'spell' (action, set, object, class)"},
  };
  for (const auto& c : cases) {
    builder::ActionTable t;
    std::string error;
    EXPECT_FALSE(builder::ParseActionTable(c.text, &t, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  builder::ActionTable t;
  std::string error;
  ASSERT_TRUE(builder::ParseActionTable(Rows(44) + "set 5 A A *3 A 2  # a comment\n", &t, &error)) << error;
  // The star sets bit 0x80 and the level stays in the low seven bits: *3 gives 0x80 + 3 = 0x83,
  // while a plain 2 stays 2.
  EXPECT_EQ(t.sets[5].levels[1], 0x83);
  EXPECT_EQ(t.sets[5].levels[2], 2);
}

}  // namespace
