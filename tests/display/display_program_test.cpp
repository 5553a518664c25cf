// The display-program interpreter on small programs, its opcode tables, and
// every entry of the built-in program table run with a trace of its drawing
// operations against the sequences the programs must draw.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/display_program.h"
#include "display/level_graphics.h"
#include "display/view_drawing_service.h"
#include "display/viewport.h"
#include "display_fixture.h"
#include "support/level_builder.h"

namespace {

using vyrtest::DisplayTest;

// Collect has no access to a test object, so the lines it receives are kept at namespace level,
// where the fixture and the tests can read them.
std::vector<std::string> trace;
void Collect(const char* line) { trace.push_back(line); }

// Gives each test empty interpreter stacks, a trace of the drawing operations and the default
// drawing hooks. The stacks, the trace hook and viewDrawing are global, so whatever a test changes
// there would otherwise reach the next one.
class ProgramTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    displayStacks = DisplayStacks();
    trace.clear();
    displayProgramTrace = Collect;
    viewDrawing = kViewDrawingDefaults;
  }
  void TearDown() override {
    displayProgramTrace = nullptr;
    // Tests put their own lambdas into viewDrawing; some of these count through pointers to locals
    // and must not be called after the test.
    viewDrawing = kViewDrawingDefaults;
    DisplayTest::TearDown();
  }
  // Runs the words as one program of cell 17; returns the operand stack's top
  // values, top first.
  std::vector<int16_t> Run(std::vector<uint16_t> words, int count = 1) {
    RunDisplayProgram(words.data(), static_cast<int32_t>(words.size()), 0, cells, 17, 0);
    std::vector<int16_t> top;
    // The results can be popped after the run because the operand stack belongs to displayStacks,
    // not to the run. A count of 0 suits programs that are run only for their effects.
    for (int i = 0; i < count; ++i) top.push_back(PopOperand());
    return top;
  }
  ViewCell cells[kViewCellCount];
};

constexpr uint16_t RET = DOP_RETURN, PUSH = DOP_PUSH, BZ = DOP_BRANCH_ZERO, JMP = DOP_JUMP;

// 60009, 60008, 60007 and 60089 push 0, 1, 2 and 7. A small word such as 5 is a call to the word
// at that offset.
TEST_F(ProgramTest, CallsReturnsAndBranches) {
  // Word 0 calls word 5, which pushes 7 and returns to word 1.
  EXPECT_EQ(Run({5, RET, 0, 0, 0, 60089, RET}), std::vector<int16_t>{7});
  // A branch offset counts from the word after it: offset 0 goes on in both cases.
  EXPECT_EQ(Run({60009, BZ, 0, 60008, RET}), std::vector<int16_t>{1});
  // The value 1 is not zero, so the branch is not taken and control passes its offset word to
  // reach the push of 2.
  EXPECT_EQ(Run({60008, BZ, 0, 60007, RET}), std::vector<int16_t>{2});
  // A taken branch skips; a jump over a push.
  EXPECT_EQ(Run({PUSH, 9, 60009, BZ, 2, PUSH, 5, RET}), std::vector<int16_t>{9});
  // The offset counts from word 4, the one after it, so 2 lands on the RET at word 6 and the push
  // of 5 is skipped.
  EXPECT_EQ(Run({PUSH, 9, JMP, 2, PUSH, 5, RET}), std::vector<int16_t>{9});
  EXPECT_TRUE(LastBox().empty());
}

// The results are listed from the top down, the reverse of the order in which they were pushed.
// For example, roll 3 on 3, 4, 5 lifts the 3 to the top and leaves 4, 5, 3, which is written {3,
// 5, 4}.
TEST_F(ProgramTest, ArithmeticAndStackOpcodes) {
  struct Case {
    std::vector<uint16_t> words;
    std::vector<int16_t> top;  // top first
  };
  const Case cases[] = {
      {{PUSH, 0xFFFF, PUSH, 0, 60342, RET}, {1}},          // -1 < 0 signed
      {{PUSH, 0xFFFF, PUSH, 0, 60343, RET}, {1}},          // 65535 > 0 unsigned
      {{PUSH, 7, PUSH, 0, 60339, RET}, {0}},               // a zero divisor gives 0
      {{PUSH, 0x8000, PUSH, 0xFFFF, 60339, RET}, {-32768}},  // wraps, never traps
      {{PUSH, 7, PUSH, 2, 60339, RET}, {3}},
      {{PUSH, 0xFFF9, PUSH, 2, 60339, RET}, {-3}},         // truncates toward zero
      {{PUSH, 1, PUSH, 40, 60362, RET}, {0}},              // shift of 32 or more
      {{PUSH, 1, PUSH, 3, 60362, RET}, {8}},
      {{PUSH, 1, PUSH, 2, PUSH, 3, 60321, RET, }, {1, 3, 2}},   // rotate: b, c, a
      {{PUSH, 1, PUSH, 2, 60320, RET}, {1, 2, 1}},         // over
      {{PUSH, 1, PUSH, 2, 60353, RET}, {2, 1, 2, 1}},
      {{PUSH, 0, 60323, PUSH, 5, RET}, {5, 0}},            // ?dup of 0 leaves one
      {{PUSH, 4, PUSH, 5, PUSH, 1, 60324, RET}, {5, 5, 4}},   // pick 1: the entry beneath
      {{PUSH, 4, PUSH, 5, PUSH, 2, 60324, RET}, {4, 5, 4}},
      {{PUSH, 4, PUSH, 5, PUSH, 2, 60325, RET}, {4, 5}},   // roll 2 swaps
      {{PUSH, 3, PUSH, 4, PUSH, 5, PUSH, 3, 60325, RET}, {3, 5, 4}},  // roll 3 rotates
      {{PUSH, 6, PUSH, 0, 60325, RET}, {6}},               // roll 0 does nothing
      {{PUSH, 12, PUSH, 10, 60348, PUSH, 1, 60349, RET}, {9}},
      {{PUSH, 3, 60357, 60358, RET}, {3}},                 // through the return stack
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    // Only as many values are popped as the case lists, so anything deeper in the stack is not
    // examined.
    EXPECT_EQ(Run(c.words, static_cast<int>(c.top.size())), c.top);
  }
}

// The table is keyed by value because several opcodes push the same number. Each opcode runs
// alone, followed by a return, and none of them may open a box.
TEST_F(ProgramTest, ConstantOpcodesPushTheirValues) {
  // value: opcodes
  const std::map<int, std::vector<uint16_t>> table = {
      {-1, {60296}}, {0, {60009, 60082, 60169, 60225, 60271, 60298}}, {1, {60008, 60083, 60171, 60224, 60287}},
      {2, {60007, 60084, 60168, 60223, 60288}}, {3, {60085, 60170}}, {4, {60086, 60131, 60172}},
      {5, {60087, 60133, 60174}}, {6, {60088, 60132, 60176}}, {7, {60089, 60135, 60173}},
      {8, {60090, 60137, 60175}}, {9, {60091, 60136, 60177}}, {10, {60092, 60178}}, {11, {60093, 60180}},
      {12, {60094, 60139, 60179}}, {13, {60095, 60141}}, {14, {60058, 60140}}, {15, {60059, 60142}},
      {16, {60060, 60144}}, {17, {60061, 60143}}, {18, {60062, 60145}}, {19, {60063, 60147}},
      {20, {60064, 60146}}, {21, {60065}}, {23, {60067}}, {24, {60068, 60276}}, {25, {60069}}, {26, {60032}},
      {32, {60038}}, {33, {60039, 60289}}, {36, {60042}}, {37, {60021}}, {40, {60024, 60273}}, {47, {60031}},
      {50, {60072, 60272}}, {57, {60079, 60274}}, {59, {60081}}, {60, {60186}}, {65, {60191, 60275}},
      {67, {60193}}, {73, {60245, 60277}}, {74, {60239}}, {75, {60226}}, {84, {60235}}, {85, {60250}},
      {88, {60257}}, {89, {60254}}, {92, {60253}}, {93, {60293}}, {94, {60301}}, {1000, {60258}},
      {1012, {60270}}, {1013, {60200}}, {1014, {60198}}, {1016, {60195}}, {1019, {60194}}, {1020, {60202}},
      {1021, {60201}}, {1022, {60291}}, {1023, {60297}}, {296, {60283}}, {536, {60279}}, {801, {60285}},
      {834, {60363}}, {841, {60280}}, {1042, {60286}}, {1073, {60282}}, {1081, {60284}}, {13345, {60278}},
      {17170, {60281}},
  };
  for (const auto& [value, ops] : table)
    for (uint16_t op : ops) {
      SCOPED_TRACE(op);
      EXPECT_EQ(Run({op, RET}), std::vector<int16_t>{static_cast<int16_t>(value)});
    }
  EXPECT_TRUE(LastBox().empty());
}

TEST_F(ProgramTest, UnassignedOpcodesEndTheRunWithTheirBox) {
  for (uint16_t op : {60100, 60104, 60117, 60121, 60134, 60138, 60222, 60246, 60309, 60328, 60337, 60354,
                      60355, 60364, 65535}) {
    SCOPED_TRACE(op);
    // The 4 on top proves two things: the run stopped before the push of 5, and the operands
    // pushed earlier were kept.
    EXPECT_EQ(Run({PUSH, 4, op, PUSH, 5, RET}), std::vector<int16_t>{4});
    EXPECT_EQ(LastBox(), "Unknown display opcode\nCode = " + std::to_string(op) + ".");
  }
}

TEST_F(ProgramTest, RunawayProgramsEndInTheirBox) {
  // A loop without end, and a call and a branch outside the program's words.
  Run({JMP, 0xFFFE}, 0);
  // 0xFFFE is -2 and counts from word 2, so the jump returns to itself; only the step limit ends
  // the run.
  EXPECT_EQ(LastBox(), "Display program does not end\nSteps = " + std::to_string(kDisplayProgramStepLimit));
  // The program has two words, so the call to word 40 leaves it.
  Run({40, RET}, 0);
  EXPECT_EQ(LastBox(), "Display program outside its words\nOffset = 40");
  Run({JMP, 0x7000}, 0);
  // The box names the absolute target: the offset word is word 1, so 2 is added to 0x7000, giving
  // 28674.
  EXPECT_EQ(LastBox(), "Display program outside its words\nOffset = " + std::to_string(2 + 0x7000));
}

// An operand out of range must not reach a drawing hook. The first part counts hook calls over
// four bad programs; the later parts cover door states, missing doors, door sizes and rectangle
// numbers.
TEST_F(ProgramTest, BadOperandsDrawNothing) {
  int calls = 0;
  // The lambdas capture nothing, so they reach the local count through this static pointer. It is
  // assigned separately because a static initialiser would run only once and keep the address of
  // an earlier run's local.
  static int* counter;
  counter = &calls;
  viewDrawing.DrawFloorDecoration = [](int32_t, int32_t) { ++*counter; };
  viewDrawing.DrawCellThings = [](RN, int32_t, int32_t, int32_t, int32_t, uint16_t) { ++*counter; };
  Run({PUSH, 21, PUSH, 3, 60004, RET}, 0);                         // cell 21
  Run({PUSH, 0xFFFF, PUSH, 3, 60004, RET}, 0);                     // cell -1
  Run({PUSH, 0xFFFE, 60009, 60009, PUSH, 99, 60009, 60006, RET}, 0);  // things of cell 99
  Run({PUSH, 7, PUSH, 3, PUSH, 0, 60003, RET}, 0);                 // face 3
  EXPECT_EQ(calls, 0);
  // An opcode that owes the stack a result still pushes one for a bad operand, here 0 for 30, so
  // the operands beneath keep their places.
  EXPECT_EQ(Run({PUSH, 30, 60015, RET}), std::vector<int16_t>{0});
  // Door states 6 and 7 draw as closed; a door that is not in the
  // database is not drawn.
  static int doors;
  // Reset by assignment because the static keeps its value when the test is run again in one
  // process.
  doors = 0;
  viewDrawing.DrawDoor = [](int32_t, int32_t state, const uint16_t*, int32_t, int32_t, const uint8_t*) {
    doors += state == 4;
  };
  // The dungeon holds a single door, so door 0 exists and door 40 does not.
  vyrtest::DungeonBuilder b;
  b.AddLevel(2, 2);
  b.Door(0, 0, 0);
  b.Build();
  Run({PUSH, 0, PUSH, 7, PUSH, 0, PUSH, 81, 60096, 60319, RET}, 0);
  // The trace gives the door, the state as drawn, the size and the rectangle: the pushed state 7
  // has become 4.
  EXPECT_EQ(trace.back(), "D 0 4 0 81");
  Run({PUSH, 40, PUSH, 4, PUSH, 0, PUSH, 81, 60096, 60319, RET}, 0);
  // The count is still 1 after both runs: door 0 was drawn with state 4, and door 40 never reached
  // the hook.
  EXPECT_EQ(doors, 1);
  // A door size outside 0-2 ends the run with its box.
  EXPECT_EQ(Run({PUSH, 8, PUSH, 0, PUSH, 4, PUSH, 3, PUSH, 75, 60096, PUSH, 5, RET}), std::vector<int16_t>{8});
  // The 8 found on top shows that the four door operands had been taken and that the push of 5 was
  // not reached.
  EXPECT_EQ(LastBox(), "Illegal door graphic index");
  Run({PUSH, 1000, PUSH, 84, 60001, RET}, 0);
  EXPECT_EQ(LastBox(), "Unknown Standard Rectangle Pointer\nValue = 84");
  // 84 is a gap rather than the end of the range, since the expected sequences below use
  // rectangles 85 to 92. The offsets do not rise with the numbers either: 47 lies behind 83.
  EXPECT_EQ(StandardRectangleOffset(84), -1);
  EXPECT_EQ(StandardRectangleOffset(83), 3332);
  EXPECT_EQ(StandardRectangleOffset(47), 4612);
}

// ---- the built-in programs -------------------------------------------------

// What each entry must draw, in the notation of the program tables:
// F floor decoration, P ceiling pit, T(w) things, B/B'(n,r) bitmaps,
// G/G'(g,r) graphics, E/E'(e,r) stairs picture e, W(k,p) wall face,
// L the things of a listed decoration, D(s,r) the door, K(p) its button,
// Q(d,r) the teleporter field. "a|b": a while info1 is 0, b otherwise.
struct Expected {
  // The pair selects the start in kBuiltinDisplayPrograms: the cell's place in the view first,
  // then the kind of square, 0 to 7.
  int cell, kind;
  // Items are separated by semicolons and a bar divides only its own item. For cell 12, kind 2,
  // "G(51,17)|G(57,17);F;P;T(13345)" draws graphic 51 or 57 first and then the same floor, pit and
  // things in both variants.
  const char* draws;
};
// A pair that is not listed must draw nothing, apart from cells 4 to 6, which the test treats
// separately.
const Expected kExpected[] = {
    {2, 0, "B(1000,0)"}, {3, 0, "B(1004,4)"},
    {7, 0, "B(1001,1);W(0,0);W(1,2);L"}, {9, 0, "B(1002,2);W(1,3);L"}, {8, 0, "B(1003,3);W(2,1);W(1,4);L"},
    {12, 0, "B(1005,5);W(0,5);W(1,7);L"}, {14, 0, "B(1006,6);W(1,8);L"}, {13, 0, "B(1007,7);W(2,6);W(1,9);L"},
    {15, 0, "B(1008,8);W(0,10)"}, {16, 0, "B(1010,10);W(2,11)"}, {18, 0, "B(1011,11)"}, {19, 0, "B(1012,13)"},
    {20, 0, "P;T(33)"}, {17, 0, "WALL17"},
    {7, 1, "F;T(13345)"}, {9, 1, "F;T(13345)"}, {8, 1, "F;T(17170)"}, {12, 1, "F;P;T(13345)"},
    {14, 1, "F;P;T(13345)"}, {13, 1, "F;P;T(17170)"}, {15, 1, "F;P;T(50)"}, {17, 1, "F;P;T(13345)"},
    {16, 1, "F;P;T(65)"}, {18, 1, "T(2);P"}, {19, 1, "P;T(1)"}, {20, 1, "P;T(33)"},
    {7, 2, "G(49,14)|;F;T(13345)"}, {9, 2, "G(50,15)|;F;T(13345)"}, {8, 2, "G'(49,16)|;F;T(17170)"},
    {12, 2, "G(51,17)|G(57,17);F;P;T(13345)"}, {14, 2, "G(52,18)|G(58,18);F;P;T(13345)"},
    {13, 2, "G'(51,19)|G'(57,19);F;P;T(17170)"}, {15, 2, "G(53,20)|G(59,20);F;P;T(50)"},
    {17, 2, "G(54,21)|G(60,21);F;P;T(13345)"}, {16, 2, "G'(53,22)|G'(59,22);F;P;T(65)"},
    {18, 2, "G(55,23)|G(61,23);T(2);P"}, {20, 2, "G(56,24)|G(62,24);P;T(33)"}, {19, 2, "G'(55,25)|G'(61,25);P;T(1)"},
    {7, 3, "F;T(13345);|Q(48,1)"}, {9, 3, "F;T(13345);|Q(49,2)"}, {8, 3, "F;T(17170);|Q(50,3)"},
    {12, 3, "F;P;T(13345);|Q(51,5)"}, {14, 3, "F;P;T(13345);|Q(52,6)"}, {13, 3, "F;P;T(17170);|Q(53,7)"},
    {15, 3, "F;P;T(50);|Q(54,8)"}, {17, 3, "F;P;T(13345);|Q(55,9)"}, {16, 3, "F;P;T(65);|Q(56,10)"},
    {18, 3, "T(2);P;|Q(57,11)"}, {20, 3, "P;T(33);|Q(58,12)"}, {19, 3, "P;T(1);|Q(59,13)"},
    {7, 4, "F;T(801)"}, {8, 4, "F;T(1042)"}, {12, 4, "F;P;T(834)"}, {13, 4, "F;P;T(1073)"}, {15, 4, "F;P;T(50)"},
    {16, 4, "F;P;T(65)"}, {18, 4, "P;P"}, {19, 4, "P;P"}, {20, 4, "SIDE20"},
    {7, 5, "F;T(536);B(1013,85);D(2,75);T(841)"}, {9, 5, "F;T(536);B(1014,92);B'(1014,91);K(1);D(2,76);T(841)"},
    {8, 5, "F;T(296);B'(1015,86);K(0);D(2,77);T(1081)"}, {12, 5, "F;T(536);B(1020,68);D(1,78);P;T(841)"},
    {14, 5, "F;T(536);B(1020,69);B(1016,90);B'(1016,89);K(2);D(1,79);T(841)"},
    {13, 5, "F;T(296);B(1020,70);D(1,80);T(1081)"}, {15, 5, "F;T(40);B(1021,71);D(0,81);T(57)"},
    {17, 5, "F;T(536);B(1021,72);B(1017,88);B(1018,87);K(3);D(0,82);T(841)"},
    {16, 5, "F;T(24);B(1021,73);D(0,83);T(73)"}, {20, 5, "P;T(33)"},
    {7, 6, "F;T(801)"}, {8, 6, "F;T(1042)"}, {12, 6, "E(3,60);F;P;T(834)"}, {13, 6, "E'(3,61);F;P;T(1073)"},
    {15, 6, "E(1,64)|E(2,62);F;P;T(50)"}, {16, 6, "E'(1,65)|E'(2,63);F;P;T(65)"}, {18, 6, "E(0,66)"},
    {19, 6, "E'(0,67)"}, {20, 6, "P;T(33)"},
    {7, 7, "E(10,26)|E(17,37);F;T(13345)"}, {9, 7, "E(9,27)|E(16,38);F;T(13345)"},
    {8, 7, "E'(10,28)|E'(17,39);F;T(17170)"}, {12, 7, "E(8,29)|E(15,40);F;P;T(13345)"},
    {14, 7, "E(7,30)|E(14,41);F;P;T(13345)"}, {13, 7, "E'(8,31)|E'(15,42);F;P;T(17170)"},
    {15, 7, "E(6,32)|E(13,43);F;P;T(50)"}, {17, 7, "E(5,33)|E(12,44);F;P;T(13345)"},
    {16, 7, "E'(6,34)|E'(13,45);F;P;T(65)"}, {20, 7, "E(4,35)|E(11,46);E'(4,36)|E'(11,47);P;T(33)"},
};

struct Variant {
  bool on;  // info1 not 0, the door has a button, decorations are listed, effect 73 lasts
};

// Maps a stairs picture to the item number the test stores for it: 0 gives 107 and 17 gives 90.
// The falling order makes a picture number used directly as an item, or added to a base, show up
// as a wrong number.
uint16_t ExtraItem(int e) { return static_cast<uint16_t>(90 + 17 - e); }

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) out.push_back(part);
  // getline reports no empty part after a final separator, so it is added here: "a;" gives "a" and
  // "". An empty string gives no parts at all.
  if (!s.empty() && s.back() == by) out.push_back("");
  return out;
}

// Turns one table entry into the trace lines expected for a cell. Here "on" stands for nonzero
// info1, a door with a button, listed decorations and a lasting effect 73, all at once.
std::vector<std::string> Expand(int cell, const std::string& draws, bool on) {
  std::vector<std::string> out;
  const std::string c = std::to_string(cell);
  // WALL17 and SIDE20 name two entries whose sequences depend on more than one item's bar can
  // express, so their lines are built by hand.
  if (draws == "WALL17") {
    if (on) {
      out = {"A 1", "X 1 1 1022 93", "X 1 1 1023 93"};
    }
    out.push_back("B 1009 9");
    out.push_back("deco 17 1 12");
    // The last number of the text line is 0 in the on variant and 1 otherwise, unlike the W items,
    // which expect 1 in both.
    out.push_back(std::string("text 17 1 12 ") + (on ? "0" : "1"));
    if (on) {
      out.push_back("T 17 0");
      out.push_back("X 0 1 1022 94");
      out.push_back("R 1");
    }
    return out;
  }
  if (draws == "SIDE20") {
    // In the on variant the first operation replaces the bitmap; the pit and the things follow in
    // either case.
    out.push_back(on ? "M" : "B 1019 74");
    out.push_back("P 20");
    out.push_back("T 20 33");
    return out;
  }
  for (const std::string& item : Split(draws, ';')) {
    std::string t = item;
    // A bar picks its left side for off and its right side for on. An empty side leaves no
    // operation, so "G(49,14)|" draws its graphic only when off.
    if (const size_t bar = t.find('|'); bar != std::string::npos) t = on ? t.substr(bar + 1) : t.substr(0, bar);
    for (const std::string& u : Split(t, ';')) {
      if (u.empty()) continue;
      int a = 0, b = 0;
      const size_t open = u.find('(');
      const std::string name = u.substr(0, open);
      // Items with one number, such as T(33), stop the scan after a, and b keeps its 0. Items
      // without brackets keep both zeros.
      if (open != std::string::npos) std::sscanf(u.c_str() + open, "(%d,%d)", &a, &b);
      // The 5 is the info3 value that the test stores in each cell.
      if (name == "F") out.push_back("F " + c + " 5");
      else if (name == "P") out.push_back("P " + c);
      else if (name == "T") out.push_back("T " + c + " " + std::to_string(a));
      else if (name == "B" || name == "B'" || name == "G" || name == "G'")
        out.push_back(name + " " + std::to_string(a) + " " + std::to_string(b));
      else if (name == "E" || name == "E'")
        out.push_back((name == "E" ? "G " : "G' ") + std::to_string(ExtraItem(a)) + " " + std::to_string(b));
      else if (name == "W") {
        // The text of a wall face is expected before its decoration; swapping the two would fail
        // the comparison even with equal operations.
        out.push_back("text " + c + " " + std::to_string(a) + " " + std::to_string(b) + " 1");
        out.push_back("deco " + c + " " + std::to_string(a) + " " + std::to_string(b));
      } else if (name == "L") {
        // The things of a decoration are drawn only when the DrawWallDecoration hook answers that
        // some are listed, which it does in the on variant.
        if (on) out.push_back("T " + c + " 0");
      } else if (name == "K") {
        // Only door 1 has a button, and only the on variant uses that door.
        if (on) out.push_back("K 1 " + std::to_string(a));
      } else if (name == "D") {
        // The door and its state come from info2 and info1: 1 and 4 when on, 0 and 0 when off.
        out.push_back(std::string("D ") + (on ? "1 4 " : "0 0 ") + std::to_string(a) + " " + std::to_string(b));
      } else if (name == "Q") {
        out.push_back("field " + std::to_string(a) + " " + std::to_string(b));
      } else {
        // A misspelt item must fail the test; if it were skipped, a sequence could lose an
        // operation unnoticed.
        ADD_FAILURE() << "bad table item " << u;
      }
    }
  }
  return out;
}

// Runs each cell and kind twice, once with all the conditions off and once with all on, and
// compares the whole trace, so a wrong order fails just as a missing or extra operation does.
TEST_F(ProgramTest, EveryBuiltInEntryDrawsItsSequence) {
  vyrtest::DungeonBuilder b;
  b.AddLevel(3, 3);
  b.Door(0, 0, 0);
  // The second door added, index 1, gets the button, so that info2 = 1 selects it in the on
  // variant.
  const RN withButton = b.Door(0, 1, 0);
  b.Record<DoorRecord>(withButton)->SetHasButton(true);
  b.Build();
  for (int e = 0; e < 18; ++e) {
    const uint16_t item = ExtraItem(e);
    // The numbers go straight into the table image, two bytes each in the machine's order, where
    // the stairs operations look them up.
    std::memcpy(ImageBytes(d.tablesItem558) + kWallSetExtraItems + 2 * e, &item, 2);
  }
  // Static, so that the lambda without captures can read it; the loop below sets it for each
  // variant.
  static bool listed;
  viewDrawing.DrawWallDecoration = [](int32_t, int32_t, RN, int32_t, int32_t) -> int32_t { return listed; };
  std::map<std::pair<int, int>, std::string> table;
  for (const Expected& x : kExpected) table[{x.cell, x.kind}] = x.draws;
  for (bool on : {false, true}) {
    listed = on;
    d.party.effect73Count = on ? 3 : 0;
    // All cells get the same values, so the expected lines do not depend on which cell a program
    // reads them from.
    for (ViewCell& c : cells) {
      c.info1 = on ? 4 : 0;
      c.info2 = on ? 1 : 0;
      c.info3 = 5;
    }
    for (int cell = 0; cell < kViewCellCount; ++cell)
      for (int kind = 0; kind < kViewCellKinds; ++kind) {
        SCOPED_TRACE("cell " + std::to_string(cell) + " kind " + std::to_string(kind) + (on ? " on" : " off"));
        // Each program is compared alone; lines left from the previous pair would shift the
        // sequence.
        trace.clear();
        RunDisplayProgram(kBuiltinProgramWords, kBuiltinProgramWordCount, kBuiltinDisplayPrograms[cell][kind], cells,
                          cell, 0);
        std::vector<std::string> want;
        // Cells 4 to 6 draw just their things, with the value 1, whatever the kind.
        if (cell >= 4 && cell <= 6) want = {"T " + std::to_string(cell) + " 1"};
        else if (const auto it = table.find({cell, kind}); it != table.end()) want = Expand(cell, it->second, on);
        EXPECT_EQ(trace, want);
      }
  }
  // The interpreter reports unknown opcodes and bad offsets in a box, so an empty box text means
  // that every program ended normally.
  EXPECT_TRUE(LastBox().empty()) << LastBox();
}

// A custom program set has the built-in block's layout (word 0 the offset of
// the start table); a start table or a start outside the set draws nothing.
TEST_F(ProgramTest, CustomSetsRunFromTheirStartTableWithinTheirWords) {
  for (ViewCell& c : cells) {
    c.kind = 1;
    c.info3 = 5;
  }
  RunCustomProgram(kBuiltinProgramWords, kBuiltinProgramWordCount, cells, 17, 0);
  const std::vector<std::string> whole = trace;
  // This is the sequence listed for cell 17, kind 1, so the custom route reaches the same program
  // as the built-in start table.
  EXPECT_EQ(whole, (std::vector<std::string>{"F 17 5", "P 17", "T 17 13345"}));
  const int32_t table = kBuiltinProgramWords[0];
  // 21 cells of 8 kinds need 168 start words, so table + 167 is one word short. With 0 words not
  // even the offset of the table may be read.
  for (const int32_t words : {table + 167, 0}) {
    trace.clear();
    RunCustomProgram(kBuiltinProgramWords, words, cells, 17, 0);
    EXPECT_TRUE(trace.empty()) << words;
  }
  // A start table whose entry points past the set's end.
  std::vector<uint16_t> set(kBuiltinProgramWords, kBuiltinProgramWords + kBuiltinProgramWordCount);
  // The entry of cell 17, kind 1 is word 137 of the table. It gets the set's size, which is the
  // first offset outside.
  set[static_cast<size_t>(table + 8 * 17 + 1)] = static_cast<uint16_t>(set.size());
  trace.clear();
  RunCustomProgram(set.data(), static_cast<int32_t>(set.size()), cells, 17, 0);
  EXPECT_TRUE(trace.empty());
  // Each cell has only 8 starts; kind 255 would be read 391 words into a table of 168.
  cells[17].kind = 255;  // a square of room type 7
  RunCustomProgram(kBuiltinProgramWords, kBuiltinProgramWordCount, cells, 17, 0);
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(LastBox().empty());
}

}  // namespace
