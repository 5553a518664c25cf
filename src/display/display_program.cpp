/*
 * Runs display programs, streams of 16-bit words in a stack language that draw the view from an
 * array of view cells. RunDisplayProgram fetches words and handles calls, returns, pushes and
 * branches itself; other opcodes go to Run::Step, which reads cells, computes on the operand stack
 * and calls the drawing code. Pictures and places travel on the stack as small numbers, which
 * GetStandardBitmap and GetStandardRectangle turn into pointers just before use. Operands come off
 * in the reverse order of their pushing, and a drawing case pops its full set before it checks
 * them, so a skipped drawing leaves the stack as balanced as a finished one. The two stacks are
 * global and shared with the code outside the interpreter.
 */
#include "display/display_program.h"

#include <cstdio>
#include <cstring>

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/records.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/level_graphics.h"
#include "display/pool.h"
#include "display/view_drawing_service.h"
#include "display/viewport.h"
#include "frame/messages.h"
#include "frame/trace.h"


namespace {

// Arguments beyond those the format names are ignored by snprintf, so one signature serves formats
// with up to five numbers; a line longer than 95 characters is cut.
void Trace(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t e = 0,
           int32_t f = 0) {
  if (!displayProgramTrace) return;
  char line[96];
  std::snprintf(line, sizeof line, format, a, b, c, e, f);
  displayProgramTrace(line);
}

uint8_t* Block558() { return ImageBytes(d.tablesItem558); }

}  // namespace

// ---- stacks -----------------------------------------------------------------

void PushOperand(int32_t v) {
  // The stack grows downwards and operandTop is the index of the newest entry. Just the low 16
  // bits of a value are kept: 40000 comes back from PopOperand as -25536.
  --displayStacks.operandTop;
  displayStacks.operand[displayStacks.operandTop] = static_cast<uint16_t>(v);
}

int16_t PopOperand() {
  return static_cast<int16_t>(displayStacks.operand[displayStacks.operandTop++]);
}

void PushReturn(int32_t v) {
  --displayStacks.returnTop;
  displayStacks.ret[displayStacks.returnTop] = static_cast<uint16_t>(v);
}

// Unsigned, unlike PopOperand, because these are word offsets and 0xFFFF is the mark that ends a
// run.
uint16_t PopReturn() { return displayStacks.ret[displayStacks.returnTop++]; }

// Takes a thing reference off the stack. The two special values pass before the validity test, and
// a number that is not a valid reference becomes RNnul, so the drawing code is not handed a
// made-up one.
RN PopOperandRN() {
  const uint16_t v = static_cast<uint16_t>(PopOperand());
  if (v == RNeof) return RNeof;
  if (v == RNnul) return RNnul;
  return IsValidRN(static_cast<RN>(v)) ? static_cast<RN>(v) : RNnul;
}

// ---- boxes ------------------------------------------------------------------

void ShowViewportError(const char* text) { ShowMessageBox(text, "Viewport Display Error", 1); }

// The format must hold exactly one %d.
void ShowViewportErrorValue(const char* format, int32_t value) {
  char text[1001];
  std::snprintf(text, sizeof text, format, value);
  ShowViewportError(text);
}

// ---- the numbered pictures and places ---------------------------------------

StandardBitmap GetStandardBitmap(int32_t number) {
  // Several numbers share one wall element, as 1001 to 1003 do, and the two mirrored bitmaps have
  // the size of the element they mirror. The size goes with the pointer so that blits can be
  // checked against it.
  const ViewBuffers& v = viewBuffers;
  auto element = [&](int k) { return StandardBitmap{v.wallSetBitmaps[k], kWallElementBytes[k]}; };
  switch (number) {
    case 1000: return element(12);
    case 1001: case 1002: case 1003: return element(11);
    case 1004: return {v.mirroredWallBitmap12, kWallElementBytes[12]};
    case 1005: case 1006: case 1007: return element(10);
    case 1008: case 1009: case 1010: return element(9);
    case 1011: return element(8);
    case 1012: return element(7);
    case 1013: case 1015: return element(4);
    case 1014: return element(3);
    case 1016: return element(2);
    case 1017: return element(1);
    case 1018: return {v.mirroredWallBitmap1, kWallElementBytes[1]};
    case 1019: return element(0);
    case 1020: return element(6);
    case 1021: return element(5);
    case 1022: return {d.viewportBuffer, kViewportBytes};
    case 1023: {
      uint8_t* g = GetBasicGraphic(41, 0, 0);
      // A graphic that could not be had gives null and size 0, so callers that touch the bytes
      // themselves test the pointer first.
      return {g, g ? BasicGraphicBytes(41) : 0};
    }
    default: break;
  }
  // An unknown number is reported and then answered with a real bitmap, so the program goes on
  // with a wrong picture instead of a null pointer.
  ShowViewportErrorValue("Unknown Standard Bitmap Pointer\nIndex = %d", number);
  return {v.mirroredWallBitmap1, kWallElementBytes[1]};
}

int32_t StandardRectangleOffset(int32_t n) {
  // Offsets are bytes into the item 558 block. Places are mostly 8 bytes apart, with runs that
  // count downwards: 14 is at 4452, 15 at 4444 and 25 at 4364. The tables cover the runs whose
  // order is irregular.
  static const int16_t kFirst[14] = {4276, 4180, 4172, 4188, 4268, 4204, 4196,
                                     4212, 4228, 4220, 4236, 4252, 4244, 4260};
  static const int16_t k48[12] = {3244, 3236, 3252, 3268, 3260, 3276, 3292, 3284, 3300, 3316, 3308, 3324};
  static const int16_t k85[8] = {4164, 4156, 4108, 4116, 4124, 4132, 4140, 4148};
  if (n >= 0 && n <= 13) return kFirst[n];
  if (n >= 14 && n <= 25) return 4452 - 8 * (n - 14);
  if (n >= 26 && n <= 36) return 4604 - 8 * (n - 26);
  if (n >= 37 && n <= 47) return 4692 - 8 * (n - 37);
  if (n >= 48 && n <= 59) return k48[n - 48];
  if (n >= 60 && n <= 67) return 4516 - 8 * (n - 60);
  if (n >= 68 && n <= 73) return 4092 - 8 * (n - 68);
  if (n == 74) return 4100;
  // These nine places are 80 bytes apart: 75 is at 3972 and 83 at 3332. Number 84 has no place and
  // falls through to -1.
  if (n >= 75 && n <= 83) return 3972 - 80 * (n - 75);
  if (n >= 85 && n <= 92) return k85[n - 85];
  if (n == 93) return 4708;
  if (n == 94) return 4712;
  return -1;
}

const uint8_t* GetStandardRectangle(int32_t number) {
  int32_t at = StandardRectangleOffset(number);
  if (at < 0) {
    ShowViewportErrorValue("Unknown Standard Rectangle Pointer\nValue = %d", number);
    // Rectangle 2, at offset 4172, stands in for an unknown one, so the result points into the
    // block for whatever number a program pushes.
    at = StandardRectangleOffset(2);
  }
  return Block558() + at;
}

// ---- the interpreter --------------------------------------------------------

namespace {

// The value each constant opcode pushes; kNotConstant for the others.
constexpr int32_t kNotConstant = -100000;

// Built at compile time, one slot for each opcode from kFirstDisplayOpcode to DOP_LAST. The filler
// -100000 cannot be mistaken for a constant, as it does not fit in 16 bits. An opcode set here is
// taken in Step before anything else, so it must not also have a case there.
struct ConstantTable {
  int32_t value[DOP_LAST - kFirstDisplayOpcode + 1];
  constexpr ConstantTable() : value() {
    for (int32_t& v : value) v = kNotConstant;
    auto set = [&](int32_t op, int32_t v) { value[op - kFirstDisplayOpcode] = v; };
    // Gives n opcodes in a row n values in a row: run(60058, 14, 7) makes 60058 push 14 and 60064
    // push 20.
    auto run = [&](int32_t op, int32_t v, int32_t n) {
      for (int32_t i = 0; i < n; ++i) set(op + i, v + i);
    };
    set(60296, -1);
    for (int32_t op : {60009, 60082, 60169, 60225, 60271, 60298}) set(op, 0);
    for (int32_t op : {60008, 60083, 60171, 60224, 60287}) set(op, 1);
    for (int32_t op : {60007, 60084, 60168, 60223, 60288}) set(op, 2);
    for (int32_t op : {60085, 60170}) set(op, 3);
    for (int32_t op : {60086, 60131, 60172}) set(op, 4);
    for (int32_t op : {60087, 60133, 60174}) set(op, 5);
    for (int32_t op : {60088, 60132, 60176}) set(op, 6);
    for (int32_t op : {60089, 60135, 60173}) set(op, 7);
    for (int32_t op : {60090, 60137, 60175}) set(op, 8);
    for (int32_t op : {60091, 60136, 60177}) set(op, 9);
    for (int32_t op : {60092, 60178}) set(op, 10);
    for (int32_t op : {60093, 60180}) set(op, 11);
    for (int32_t op : {60094, 60139, 60179}) set(op, 12);
    for (int32_t op : {60095, 60141}) set(op, 13);
    run(60058, 14, 7);
    // A second set of opcodes for 14 to 20, listed in the order of their values because the
    // opcodes themselves are not in order.
    const int32_t second14[7] = {60140, 60142, 60144, 60143, 60145, 60147, 60146};
    for (int32_t i = 0; i < 7; ++i) set(second14[i], 14 + i);
    run(60065, 21, 3);
    set(60068, 24); set(60276, 24);
    set(60069, 25);
    run(60032, 26, 7);
    set(60039, 33); set(60289, 33);
    run(60040, 34, 3);
    run(60021, 37, 3);
    set(60024, 40); set(60273, 40);
    run(60025, 41, 7);
    run(60070, 48, 2);
    set(60072, 50); set(60272, 50);
    run(60073, 51, 6);
    set(60079, 57); set(60274, 57);
    run(60080, 58, 2);
    run(60186, 60, 5);
    set(60191, 65); set(60275, 65);
    run(60192, 66, 2);
    run(60240, 68, 5);
    set(60245, 73); set(60277, 73);
    set(60239, 74);
    run(60226, 75, 10);
    run(60250, 85, 2);
    run(60256, 87, 2);
    run(60254, 89, 2);
    run(60252, 91, 2);
    set(60293, 93);
    set(60301, 94);
    // From here come the numbers GetStandardBitmap knows: 60258 to 60270 push 1000 to 1012, and
    // the scattered opcodes after them push 1013 to 1023.
    run(60258, 1000, 13);
    set(60200, 1013); set(60198, 1014); set(60199, 1015);
    set(60195, 1016); set(60196, 1017); set(60197, 1018); set(60194, 1019);
    set(60202, 1020); set(60201, 1021);
    set(60291, 1022);
    set(60297, 1023);
    set(60283, 296); set(60279, 536); set(60285, 801); set(60363, 834); set(60280, 841);
    set(60286, 1042); set(60282, 1073); set(60284, 1081);
    set(60278, 13345); set(60281, 17170);
  }
};
constexpr ConstantTable kConstants;

// The cells of the view-reading opcode runs (-1: unassigned).
constexpr int8_t kInfo3Cells[15] = {4, 6, 5, 7, 9, 8, 12, 14, 13, 15, 17, 16, 18, 20, 19};
// Shared by two runs, 60097 to 60113 and 60114 to 60130. The gaps at index 3 and 7 are opcodes
// 60100, 60104, 60117 and 60121, which end up as unknown opcodes.
constexpr int8_t kPlaceCells[17] = {4, 6, 5, -1, 7, 9, 8, -1, 12, 14, 13, 15, 17, 16, 18, 20, 19};
constexpr int8_t kInfo2Cells[10] = {7, 9, 8, 12, 14, 13, 15, 17, 16, 20};
constexpr int8_t kInfo1Cells[9] = {7, 9, 8, 12, 14, 13, 15, 17, 16};

// WallSetExtraItems entry by opcode 60148 to 60185 (-1 other opcodes).
struct ExtraTable {
  // The -1 entries left inside this range are 60168 to 60180, which are constants and so are
  // handled before this table is looked at.
  int8_t entry[38];
  constexpr ExtraTable() : entry() {
    for (int8_t& e : entry) e = -1;
    auto set = [&](int32_t op, int8_t e) { entry[op - 60148] = e; };
    set(60158, 17); set(60160, 17); set(60159, 16); set(60161, 15); set(60163, 15); set(60162, 14);
    set(60164, 13); set(60166, 13); set(60165, 12); set(60167, 11); set(60148, 10); set(60150, 10);
    set(60149, 9); set(60151, 8); set(60153, 8); set(60152, 7); set(60154, 6); set(60156, 6);
    set(60155, 5); set(60157, 4); set(60181, 3); set(60182, 2); set(60183, 1); set(60184, 0);
    set(60185, 0);
  }
};
constexpr ExtraTable kExtras;

// Translates a cell index into the square number the drawing services use. Cells 0 to 3, 10 and
// 11, which the fixed-cell opcodes above do not read, give 0, the same as cell 9. This table and
// the next have 21 entries, so kViewCellCount must not grow beyond that without them.
constexpr int8_t kViewSquareOfCell[21] = {0, 0, 0, 0, -2, -1, -3, 1, 2, 0, 0, 0, 4, 5, 3, 7, 8, 6, 10, 11, 9};
constexpr int8_t kFloorPositionOfCell[21] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 3, 5, 4, 6, 8, 7, 0, 0, 9};

bool ValidCell(int32_t c) { return c >= 0 && c < kViewCellCount; }

// A k other than 0 or 1 reads info3, so callers check that k is 0 to 2 first.
int32_t InfoField(const ViewCell& c, int32_t k) { return k == 0 ? c.info1 : k == 1 ? c.info2 : c.info3; }

// Whether `rows` rows of `bytesPerRow` picture bytes from (sx, sy) at stride
// `stride` lie inside a picture of `size` bytes.
bool SourceFits(int32_t size, int32_t sx, int32_t sy, int32_t widthPixels, int32_t rows, int32_t stride) {
  if (sx < 0 || sy < 0 || stride <= 0 || widthPixels <= 0 || rows <= 0) return false;
  // Pixels are stored in groups of 16 taking 8 bytes, so the width is rounded up to whole groups:
  // from sx = 10, 32 pixels reach (10 + 32 + 15) / 16 = 3 groups, or 24 bytes.
  if ((sx + widthPixels + 15) / 16 * 8 > stride) return false;
  // Computed in 64 bits so that large values from a program cannot overflow and pass the test.
  return static_cast<int64_t>(sy + rows) * stride <= size;
}

// The same test for the destination, from the four corner bytes of a rectangle: x1, x2, y1, y2,
// both ends included. An x2 of 31 needs (31 / 16 + 1) * 8 = 16 bytes a row, an x2 of 32 needs 24.
bool RectFits(const uint8_t* r, int32_t stride, int32_t size) {
  const int32_t x1 = r[0], x2 = r[1], y1 = r[2], y2 = r[3];
  if (x2 < x1 || y2 < y1 || stride <= 0) return false;
  if ((x2 / 16 + 1) * 8 > stride) return false;
  return static_cast<int64_t>(y2 + 1) * stride <= size;
}

// The state of one program run. ip is a word index from base, not a byte offset; cells is the
// caller's array and cell the index of the one the program is run for. Operands and return offsets
// are not here but in displayStacks.
struct Run {
  const uint16_t* base;
  int32_t words;
  int32_t ip;
  ViewCell* cells;
  int32_t cell;
  int32_t facing;
  // The result of the newest wall decoration drawn by 60003, which 60236 pushes; 0 until there is
  // one.
  int16_t lastDecorationResult = 0;
  // Normally 1; opcode 60238 clears it for the next wall text, and drawing that text sets it back.
  int16_t wallTextFlag = 1;
  bool ended = false;

  // The single place where the instruction offset is checked. Calls, returns and branches may set
  // ip to anything, even below zero, because the next fetch catches it, reports it and ends the
  // run.
  bool Fetch(uint16_t* w) {
    if (ip < 0 || ip >= words) {
      ShowViewportErrorValue("Display program outside its words\nOffset = %d", ip);
      ended = true;
      return false;
    }
    *w = base[ip++];
    return true;
  }

  void Branch(bool taken) {
    uint16_t w;
    // The displacement is fetched whether or not the branch is taken, since that is what steps
    // over it. It counts from the word after itself: with the opcode at 9 and the displacement at
    // 10, a value of 3 leads to 14 and -2 leads back to 9.
    if (!Fetch(&w)) return;
    if (taken) ip += static_cast<int16_t>(w);
  }

  // 60292 and 60300: checked blits between a standard bitmap and an expanded
  // graphic; a custom program may name anything.
  void ExpandedBlit(bool intoExpanded) {
    const int16_t transparent = PopOperand();
    const int16_t dstStride = PopOperand();
    const int16_t srcStride = PopOperand();
    const int16_t sy = PopOperand();
    const int16_t sx = PopOperand();
    const int16_t rect = PopOperand();
    // The destination was pushed last and comes off first, so the meaning of a and b depends on
    // the direction: the source number is b in both cases.
    int16_t a = PopOperand(), b = PopOperand();
    const int32_t n = intoExpanded ? a : b;
    const int32_t bitmapNumber = intoExpanded ? b : a;
    Trace("X %d %d %d %d", intoExpanded ? 1 : 0, n, bitmapNumber, rect);
    if (n < 0 || n > 729) return;
    uint8_t* expanded = GetExpandedGraphic(n);
    if (!expanded) return;
    const int32_t expandedSize = GetExpandedGraphicSize(n);
    const StandardBitmap bitmap = GetStandardBitmap(bitmapNumber);
    if (!bitmap.bytes) return;
    const uint8_t* r = GetStandardRectangle(rect);
    uint8_t* dst = intoExpanded ? expanded : bitmap.bytes;
    const uint8_t* src = intoExpanded ? bitmap.bytes : expanded;
    const int32_t dstSize = intoExpanded ? expandedSize : bitmap.size;
    const int32_t srcSize = intoExpanded ? bitmap.size : expandedSize;
    // This check comes first because it also rejects rectangles with their corners swapped, so the
    // width and height worked out for the source check are at least 1.
    if (!RectFits(r, dstStride, dstSize)) return;
    if (!SourceFits(srcSize, sx, sy, r[1] - r[0] + 1, r[3] - r[2] + 1, srcStride)) return;
    BlitBitmap(src, dst, ReadScreenRect(r), sx, sy, srcStride, dstStride, transparent);
  }

  void Step(uint16_t op);
};

void Run::Step(uint16_t op) {
  // The index cannot be negative: words below kFirstDisplayOpcode are calls and do not reach this
  // method.
  const int32_t constant = op <= DOP_LAST ? kConstants.value[op - kFirstDisplayOpcode] : kNotConstant;
  if (constant != kNotConstant) {
    PushOperand(constant);
    return;
  }
  // Valid because RunDisplayProgram refuses a cell number outside the array.
  ViewCell* here = &cells[cell];
  if (op >= 60043 && op <= 60057) {
    PushOperand(cells[kInfo3Cells[op - 60043]].info3);
    return;
  }
  // x is pushed first and y ends on top, the order in which the pit and things opcodes take their
  // coordinates. A gap in the table fails the condition and goes on to the switch.
  if (op >= 60097 && op <= 60113 && kPlaceCells[op - 60097] >= 0) {
    const ViewCell& c = cells[kPlaceCells[op - 60097]];
    PushOperand(c.x);
    PushOperand(c.y);
    return;
  }
  if (op >= 60114 && op <= 60130 && kPlaceCells[op - 60114] >= 0) {
    PushOperand(cells[kPlaceCells[op - 60114]].firstThing);
    return;
  }
  if (op >= 60203 && op <= 60212) {
    PushOperand(cells[kInfo2Cells[op - 60203]].info2);
    return;
  }
  if (op >= 60213 && op <= 60221) {
    PushOperand(cells[kInfo1Cells[op - 60213]].info1);
    return;
  }
  if (op >= 60148 && op <= 60185 && kExtras.entry[op - 60148] >= 0) {
    PushOperand(WallSetExtraItem(kExtras.entry[op - 60148]));
    return;
  }
  switch (op) {
    // This and the next opcode move a value to the return stack and back, as temporary storage. A
    // program must take it back before its next return, or DOP_RETURN would use the value as an
    // offset.
    case 60357: PushReturn(PopOperand()); return;
    case 60358: PushOperand(PopReturn()); return;
    case 60318: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(b); PushOperand(a); return; }
    case 60319: PopOperand(); return;
    case 60359: PopOperand(); PopOperand(); return;
    // Copies the second entry to the top: a b becomes a b a.
    case 60320: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(a); PushOperand(b); PushOperand(a); return; }
    // Brings the third entry to the top: a b c becomes b c a.
    case 60321: {
      const int16_t c = PopOperand(), b = PopOperand(), a = PopOperand();
      PushOperand(b); PushOperand(c); PushOperand(a);
      return;
    }
    case 60322: { const int16_t a = PopOperand(); PushOperand(a); PushOperand(a); return; }
    case 60353: {
      const int16_t b = PopOperand(), a = PopOperand();
      PushOperand(a); PushOperand(b); PushOperand(a); PushOperand(b);
      return;
    }
    // Doubles the top entry unless it is 0, so that a branch can use up one copy and leave the
    // other just when there is something to work on.
    case 60323: { const int16_t a = PopOperand(); PushOperand(a); if (a) PushOperand(a); return; }
    case 60324: {
      // The entry holding n is replaced by a copy of the entry n places below
      // it (1: the one directly beneath); the index wraps.
      const int16_t n = PopOperand();
      PushOperand(displayStacks.operand[static_cast<uint8_t>(displayStacks.operandTop + (n & 0xFF) - 1)]);
      return;
    }
    case 60325: {
      // The entry at depth n comes to the top; n below 1 does nothing.
      const int16_t n = PopOperand();
      if (n < 1) return;
      const uint8_t top = displayStacks.operandTop;
      // The stack index has 256 values, so a greater depth would go round more than once.
      const int32_t depth = n > 256 ? 256 : n;
      const uint16_t v = displayStacks.operand[static_cast<uint8_t>(top + depth - 1)];
      // Moves the entries above the chosen one down by a place, starting from the deepest so that
      // none is overwritten before it is copied. With n = 3, 7 8 9 becomes 8 9 7.
      for (int32_t i = depth - 1; i > 0; --i)
        displayStacks.operand[static_cast<uint8_t>(top + i)] = displayStacks.operand[static_cast<uint8_t>(top + i - 1)];
      displayStacks.operand[top] = v;
      return;
    }
    // Sums, differences and products are worked out in 32 bits and cut to 16 when pushed, so 32767
    // + 1 gives -32768.
    case 60326: { const int32_t b = PopOperand(), a = PopOperand(); PushOperand(a + b); return; }
    case 60327: { const int32_t b = PopOperand(), a = PopOperand(); PushOperand(a - b); return; }
    case 60338: { const int32_t b = PopOperand(), a = PopOperand(); PushOperand(a * b); return; }
    case 60339: {
      // A zero divisor gives 0; -32768 / -1 wraps to -32768.
      const int32_t b = PopOperand(), a = PopOperand();
      PushOperand(b == 0 ? 0 : a / b);
      return;
    }
    // Comparisons push 1 for true and 0 for false.
    case 60340: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(a == b); return; }
    case 60341: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(a > b); return; }
    case 60342: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(a < b); return; }
    // The unsigned comparison: here -1 is 65535 and so is greater than 1, where 60341 would say it
    // is less.
    case 60343: {
      const uint16_t b = static_cast<uint16_t>(PopOperand()), a = static_cast<uint16_t>(PopOperand());
      PushOperand(a > b);
      return;
    }
    case 60344: case 60347: PushOperand(PopOperand() == 0); return;
    case 60345: PushOperand(PopOperand() < 0); return;
    case 60346: PushOperand(PopOperand() > 0); return;
    case 60348: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(a & b); return; }
    case 60349: { const int16_t b = PopOperand(), a = PopOperand(); PushOperand(a | b); return; }
    case 60362: {
      const int32_t n = PopOperand() & 255;
      const uint32_t a = static_cast<uint16_t>(PopOperand());
      // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. Counts from 16
      // to 31 also give 0, as the push keeps the low 16 bits: 1 << 16 is pushed as 0.
      PushOperand(n >= 32 ? 0 : static_cast<int32_t>(a << n));
      return;
    }

    // ---- reading the view
    case 60015: { const int16_t c = PopOperand(); PushOperand(ValidCell(c) ? cells[c].info1 : 0); return; }
    // Pushes whether field k of cell c is not 0; a cell or field out of range counts as 0.
    case 60237: {
      const int16_t k = PopOperand(), c = PopOperand();
      PushOperand(ValidCell(c) && k >= 0 && k <= 2 && InfoField(cells[c], k) != 0);
      return;
    }
    case 60302: PushOperand(here->skin); return;
    case 60316: { const int16_t c = PopOperand(); PushOperand(ValidCell(c) ? cells[c].skin : 0); return; }
    case 60305: PushOperand(here->cellNumber); return;
    // The cell's info2 is used as a door number here. An invalid cell or a missing record gives 0.
    case 60011: {
      const int16_t c = PopOperand();
      const DoorRecord* door = ValidCell(c) ? GetDoorRecordByNumber(cells[c].info2) : nullptr;
      PushOperand(door && door->HasButton());
      return;
    }
    case 60013: PushOperand(d.party.effect73Count != 0); return;
    // The parity of the party's place: a step of one square changes the sum by 1 and so flips the
    // result. Level 2, facing 1, y 5 and x 7 make 15, which gives 1; one square further in x makes
    // 16 and gives 0.
    case 60350: PushOperand((d.partyLevel + d.partyFacing + d.partyY + d.partyX) & 1); return;
    case 60236: PushOperand(lastDecorationResult); return;
    case 60294: PushOperand(Block558()[4712]); return;
    case 60295: PushOperand(Block558()[4714]); return;

    // ---- drawing
    case 60001: case 60010: {
      const int16_t rect = PopOperand(), bitmap = PopOperand();
      Trace("B %d %d", bitmap, rect);
      DrawViewBitmap(GetStandardBitmap(bitmap), GetStandardRectangle(rect));
      return;
    }
    case 60017: {
      const int16_t rect = PopOperand(), bitmap = PopOperand();
      Trace("B' %d %d", bitmap, rect);
      const uint8_t* r = GetStandardRectangle(rect);
      const StandardBitmap b = GetStandardBitmap(bitmap);
      // Bytes 4 and 5 of a rectangle multiply to the size of its picture, so 16 and 40 mean 640
      // bytes. A bitmap size of 0 means the size is not known, and then the comparison is left
      // out.
      const int32_t bytes = r[4] * r[5];
      if (!b.bytes || bytes == 0 || (b.size && bytes > b.size)) return;
      // The buffer has to be grown before scratchBuffer is read, as it may move. The copy keeps
      // the shared wall bitmap out of the mirrored drawing.
      GrowScratchBuffer(bytes);
      std::memcpy(scratchBuffer, b.bytes, static_cast<size_t>(bytes));
      DrawViewBitmapMirrored(StandardBitmap{scratchBuffer, bytes}, r);
      return;
    }
    case 60018: {
      const int16_t rect = PopOperand(), g = PopOperand();
      Trace("G' %d %d", g, rect);
      // Back to unsigned, so that a graphic number above 32767, which pops as a negative value, is
      // the number that was pushed. The next case does the same.
      DrawViewGraphicMirrored(static_cast<uint16_t>(g), GetStandardRectangle(rect));
      return;
    }
    case 60019: {
      const int16_t rect = PopOperand(), g = PopOperand();
      Trace("G %d %d", g, rect);
      DrawViewGraphic(static_cast<uint16_t>(g), GetStandardRectangle(rect));
      return;
    }
    case 60002: {
      const int16_t position = PopOperand(), k = PopOperand(), c = PopOperand();
      if (!ValidCell(c) || k < 0 || k > 2) return;
      const RN text = k == 0 ? cells[c].text1 : k == 1 ? cells[c].text2 : cells[c].text3;
      Trace("text %d %d %d %d", c, k, position, wallTextFlag);
      // A wall text is drawn under the number one past the level's decorations, with the text's
      // reference passed along; 60003 passes RNeof in that place instead. A bad cell or k has
      // already returned, which leaves a cleared wallTextFlag waiting for the next text.
      viewDrawing.DrawWallDecoration(d.levelDecorationCount + 1, position, text, 0, wallTextFlag);
      wallTextFlag = 1;
      return;
    }
    case 60003: {
      const int16_t position = PopOperand(), k = PopOperand(), c = PopOperand();
      if (!ValidCell(c) || k < 0 || k > 2) return;
      Trace("deco %d %d %d", c, k, position);
      // Kept for 60236, so a program can ask about the result after the drawing; 60002 does not
      // change it.
      lastDecorationResult = static_cast<int16_t>(
          viewDrawing.DrawWallDecoration(InfoField(cells[c], k), position, RNeof, cells[c].portrait, 1));
      return;
    }
    case 60238: wallTextFlag = 0; return;
    case 60004: {
      const int16_t decoration = PopOperand(), c = PopOperand();
      if (!ValidCell(c)) return;
      Trace("F %d %d", c, static_cast<uint16_t>(decoration));
      viewDrawing.DrawFloorDecoration(static_cast<uint16_t>(decoration), kFloorPositionOfCell[c]);
      return;
    }
    case 60005: {
      const int16_t y = PopOperand(), x = PopOperand(), c = PopOperand();
      if (!ValidCell(c)) return;
      Trace("P %d", c);
      viewDrawing.DrawCeilingPit(kViewSquareOfCell[c], x, y);
      return;
    }
    case 60006: {
      const uint16_t options = static_cast<uint16_t>(PopOperand());
      // The order on the stack is thing, x, y, cell, options, which lets a program push the thing
      // and then use a place opcode for the coordinates.
      const int16_t c = PopOperand(), y = PopOperand(), x = PopOperand();
      const RN thing = PopOperandRN();
      if (!ValidCell(c)) return;
      Trace("T %d %d", c, options);
      viewDrawing.DrawCellThings(thing, facing, x, y, kViewSquareOfCell[c], options);
      return;
    }
    case 60012: {
      const int16_t position = PopOperand(), button = PopOperand();
      Trace("K %d %d", button, position);
      viewDrawing.DrawDoorButton(button, position);
      return;
    }
    case 60020: {
      const int16_t rect = PopOperand(), descriptor = PopOperand();
      Trace("field %d %d", descriptor, rect);
      // The descriptor is found through the same numbered places as the rectangle, so an unknown
      // number falls back in the same way.
      viewDrawing.DrawTeleporterField(GetStandardRectangle(descriptor), GetStandardRectangle(rect));
      return;
    }
    case 60096: {
      const int16_t rect = PopOperand(), size = PopOperand(), state = PopOperand(), door = PopOperand();
      // Checked before kBytes is indexed. A wrong size ends the whole program, so here it does not
      // matter that the 0 of the normal path is not pushed.
      if (size < 0 || size > 2) {
        ShowViewportError("Illegal door graphic index");
        ended = true;
        return;
      }
      static const int32_t kBytes[3] = {4224, 1952, 984};
      // Door states 6 and 7 are not door pictures: they show as closed.
      const int32_t shown = state > 5 || state < 0 ? 4 : state;
      Trace("D %d %d %d %d", door, shown, size, rect);
      // The size index picks the picture pair and its byte count and is passed on reversed: size 0
      // goes with 4224 bytes and a 2, size 2 with 984 bytes and a 0.
      if (GetDoorRecordByNumber(door))
        viewDrawing.DrawDoor(door, shown, DoorPieceItemPair(size), kBytes[size], 2 - size,
                             GetStandardRectangle(rect));
      // Pushed whether or not a door was drawn, so the program finds one entry in both cases.
      PushOperand(0);
      return;
    }
    case 60014: Trace("M"); DrawMarkedFrontWall(); return;

    // ---- expanded graphics and sections
    case 60290: {
      const int16_t n = PopOperand();
      // A graphic without a size gets no memory, and a number out of range is passed over without
      // a message.
      if (n >= 0 && n <= 729 && GetExpandedGraphicSize(n) > 0) AllocateExpandedGraphic(n);
      Trace("A %d", n);
      return;
    }
    case 60299: {
      const int16_t n = PopOperand();
      // The top bit goes into the number given to ReleaseGraphic, so expanded graphic 5 is
      // released as 0x8005. The 1023 pushed below comes even when the number is out of range.
      if (n >= 0 && n <= 729) ReleaseGraphic(static_cast<uint16_t>(n | 0x8000));
      Trace("R %d", n);
      PushOperand(1023);
      return;
    }
    case 60292: ExpandedBlit(true); return;
    case 60300: ExpandedBlit(false); return;
    case 60310: case 60311: case 60312: case 60303: case 60313: case 60314: case 60315: case 60304: {
      static const uint16_t kOrder[8] = {60310, 60311, 60312, 60303, 60313, 60314, 60315, 60304};
      // The position of the opcode in kOrder is the index of the skin word, since the opcodes are
      // not in order: 60303 reads word 3 and 60304 word 7. The search must succeed because the
      // table holds the same eight opcodes as the case labels.
      int32_t i = 0;
      while (kOrder[i] != op) ++i;
      const int16_t skin = PopOperand();
      int32_t v = 0;
      if (!viewDrawing.GetSkinWord(skin, i, &v)) v = 0;
      PushOperand(v);
      return;
    }
    case 60308: {
      const int16_t i = PopOperand(), skin = PopOperand();
      int32_t v = 0;
      if (!viewDrawing.GetSkinListItem(skin, i, &v)) v = 0;
      PushOperand(v);
      return;
    }
    case 60360: {
      const int16_t section = PopOperand();
      int32_t bytes = 0;
      const uint8_t* s = viewDrawing.GetSection(section, &bytes);
      if (!s || bytes < 4) {
        PushOperand(0);
        PushOperand(0);
        return;
      }
      const uint32_t width = static_cast<uint32_t>(s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24);
      const uint32_t words = static_cast<uint32_t>(bytes / 4);
      PushOperand(static_cast<int32_t>(width));
      // The first word of a section is its width and the remaining ones hold 8 pixels each, so the
      // height is 8 * (words - 1) / width: 644 bytes at width 32 are 161 words and give 8 * 160 /
      // 32 = 40. The height ends on top; a width of 0 gives height 0.
      PushOperand(width == 0 ? 0 : static_cast<int32_t>(8u * (words - 1) / width));
      return;
    }
    case 60356: {
      const int16_t i = PopOperand(), section = PopOperand();
      int32_t bytes = 0;
      const uint8_t* item = viewDrawing.GetSectionItem(section, i, &bytes);
      // Nothing is pushed for a missing or short item, so the stack is six entries lower than
      // after a success; a program can ask with 60352 beforehand whether the item is there.
      if (!item || bytes < 12) return;
      for (int k = 0; k < 6; ++k) PushOperand(item[2 * k] | item[2 * k + 1] << 8);
      return;
    }
    case 60352: {
      const int16_t i = PopOperand(), section = PopOperand();
      int32_t bytes = 0;
      // Pushes 1 when the item is missing and 0 when it exists.
      PushOperand(viewDrawing.GetSectionItem(section, i, &bytes) == nullptr);
      return;
    }
    case 60306: {
      const int16_t i = PopOperand(), section = PopOperand(), picture = PopOperand();
      viewDrawing.BlitMaskedPicture(picture, section, i);
      return;
    }
    case 60307: {
      const int16_t j = PopOperand(), i = PopOperand(), section = PopOperand();
      viewDrawing.BlitSpriteToViewport(section, i, j);
      return;
    }
    case 60317: {
      const int16_t i = PopOperand(), section = PopOperand(), made = PopOperand(), source = PopOperand();
      viewDrawing.MakeScaledSection(source, made, section, i);
      return;
    }
    case 60361: {
      const int16_t i = PopOperand(), section = PopOperand();
      int16_t p[12];
      // Filled from the end, so p[0] is the value pushed first. Nothing is made unless p[10] is a
      // positive multiple of 16.
      for (int k = 11; k >= 0; --k) p[k] = PopOperand();
      if (p[10] > 0 && p[10] % 16 == 0) viewDrawing.CreateVirtualAffineMask(p, section, i);
      return;
    }
    case 60351: {
      const int16_t i = PopOperand(), section = PopOperand();
      int16_t p[6], w[6];
      for (int k = 5; k >= 0; --k) p[k] = PopOperand();
      // The mask values were pushed before the six in p, and both sets are read backwards, which
      // restores the order in which 60356 leaves an item's words.
      for (int k = 5; k >= 0; --k) w[k] = PopOperand();
      const int16_t j = PopOperand(), source = PopOperand();
      // The mask has to exist before the picture is made for the same section and item, so a
      // failed mask skips the second step.
      if (w[4] != 0 && w[4] % 16 == 0 && viewDrawing.CreateVirtualMask(w, section, i))
        viewDrawing.MakeAffineSection(source, j, p, section, i);
      return;
    }
    default: break;
  }
  // Reached by opcodes without a constant, table entry or case. The run ends, because an unknown
  // opcode's use of the stack cannot be known and what follows would work on wrong operands.
  ShowViewportErrorValue("Unknown display opcode\nCode = %d.", op);
  ended = true;
}

}  // namespace

void RunDisplayProgram(const uint16_t* base, int32_t words, int32_t start, ViewCell* cells,
                       int32_t cellNumber, int32_t facing) {
  if (!base || !ValidCell(cellNumber)) return;
  Run run{base, words, start, cells, cellNumber, facing};
  // The mark for the outermost level: the return that pops it ends the run, while returns from
  // called routines pop a real offset.
  PushReturn(0xFFFF);
  for (int32_t steps = 0; !run.ended; ++steps) {
    // A program can loop for ever through its branches, and this limit turns that into a message.
    // A step here is one pass of the loop, so a call or a push with its value counts as one.
    if (steps >= kDisplayProgramStepLimit) {
      ShowViewportErrorValue("Display program does not end\nSteps = %d", steps);
      return;
    }
    uint16_t w;
    if (!run.Fetch(&w)) return;
    // A small word is a call to the offset it names. The word 120 at index 7 pushes 8, the index
    // after it, and goes on at 120; the next fetch checks the target.
    if (w < kFirstDisplayOpcode) {
      PushReturn(run.ip);
      run.ip = w;
      continue;
    }
    switch (w) {
      case DOP_RETURN: {
        const uint16_t to = PopReturn();
        if (to == 0xFFFF) return;
        run.ip = to;
        continue;
      }
      case DOP_PUSH: {
        uint16_t v;
        // If the value lies outside the program, Fetch has set ended and the loop stops without a
        // push.
        if (run.Fetch(&v)) PushOperand(v);
        continue;
      }
      case DOP_BRANCH_ZERO: {
        // The condition is popped whether or not the branch is taken, so both paths go on with the
        // same stack depth.
        const int16_t v = PopOperand();
        run.Branch(v == 0);
        continue;
      }
      case DOP_BRANCH_NONZERO: {
        const int16_t v = PopOperand();
        run.Branch(v != 0);
        continue;
      }
      case DOP_JUMP: run.Branch(true); continue;
      default: run.Step(w); break;
    }
  }
}
