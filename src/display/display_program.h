// The display programs: a small stack machine of 16-bit words that draws one
// view cell. The built-in programs (data/display_programs.vasm, assembled at
// build time) draw every square without a custom design; a skin of the second
// graphics file may bring its own program set.
#pragma once

#include <cstdint>

#include "display/view_cell.h"

// Opcodes that the interpreter names; the rest are listed in the table of
// display_program.cpp and in the assembler's mnemonics.
enum DisplayOpcode : uint16_t {
  DOP_RETURN = 60000,
  DOP_PUSH = 60016,
  DOP_BRANCH_ZERO = 60247,
  DOP_BRANCH_NONZERO = 60248,
  DOP_JUMP = 60249,
  DOP_LAST = 60363,
};

// Words below this call the subroutine at that offset.
constexpr uint16_t kFirstDisplayOpcode = 60000;
// A run that takes more steps than this is ended with its box (a custom set
// that loops); the built-in programs take a few dozen.
constexpr int32_t kDisplayProgramStepLimit = 100000;

// The two global stacks: 256 entries with a wrapping 8-bit index. Values left
// by one run stay for the next.
struct DisplayStacks {
  uint16_t operand[256];
  uint16_t ret[256];
  uint8_t operandTop = 0;
  uint8_t returnTop = 0;
};
extern DisplayStacks displayStacks;

void PushOperand(int32_t v);
int16_t PopOperand();
void PushReturn(int32_t v);
uint16_t PopReturn();
// 0xFFFE: RNeof, 0xFFFF and every value the object index refuses: RNnul.
RN PopOperandRN();

// One picture that the programs name by number 1000 to 1023.
struct StandardBitmap {
  uint8_t* bytes = nullptr;
  int32_t size = 0;  // bytes the picture holds (0 unknown)
};
// Unknown numbers show their box and give the mirrored element 1.
StandardBitmap GetStandardBitmap(int32_t number);
// The 8-byte place record of a number 0 to 94 in the item-558 table block;
// unknown numbers show their box and give rectangle 2.
const uint8_t* GetStandardRectangle(int32_t number);
// The offset of a number's record in the item-558 block, -1 unknown.
int32_t StandardRectangleOffset(int32_t number);

// "Viewport Display Error" boxes.
void ShowViewportError(const char* text);
void ShowViewportErrorValue(const char* format, int32_t value);

// Runs one program: `words` words from `base`, starting at `start`.
void RunDisplayProgram(const uint16_t* base, int32_t words, int32_t start, ViewCell* cells,
                       int32_t cellNumber, int32_t facing);

// The built-in programs, assembled at build time.
extern const uint16_t kBuiltinProgramWords[];
extern const int32_t kBuiltinProgramWordCount;
// Start offset of each entry: row = view cell, column = ViewCellKind.
extern const uint16_t kBuiltinDisplayPrograms[kViewCellCount][kViewCellKinds];

// A line of text for every drawing operation when set (tests and the graphic
// trace): "B 1001 1", "W 0 0", ... see display_program.cpp.
extern void (*displayProgramTrace)(const char* line);
