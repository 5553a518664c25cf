// The message area: four lines of text at the bottom of the game screen
// (rows 172 to 199). A text is wrapped into pieces (words and spaces) at 25
// columns; pieces are drawn as the area allows, lines are erased about 70
// game ticks after they were written (700 while the party rests, never before
// the line above), and a fifth line scrolls the area up by one line over 7
// vertical blanks, done by the vertical-blank task.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

constexpr int kMessageLines = 4;
constexpr int kMessageColumns = 25;
constexpr int kMessageTop = 172;
constexpr int kMessageStripRows = 7;
constexpr int kMessageStripBytes = kMessageStripRows * 160;
constexpr int32_t kMessageLifetime = 70;
constexpr int32_t kRestingMessageLifetime = 700;

// One word or space to draw; line -1 is a scroll request.
struct MessagePiece {
  int32_t line = 0;
  int32_t column = 0;
  int32_t colour = 0;
  int32_t sequence = 0;
  std::string text;
};

// The area's own state; the expiry times of the lines are d.messageLineTimes
// (-1: the line is empty), which saved games carry.
struct MessageAreaState {
  std::deque<MessagePiece> pieces;
  int32_t lineMessage[kMessageLines] = {-1, -1, -1, -1};  // the text shown on each line
  int32_t sequence = 0;  // one more for every text printed
  int16_t column = 0;    // the next column
  int16_t line = 0;      // the current line, -1 after a clear
  int16_t scrollStep = -1;  // -1 no scroll, else the blank 0 to 6 of the scroll
  int16_t scrollPending = 0;
  uint8_t strip[kMessageStripBytes] = {};  // the line that scrolls in
};
extern MessageAreaState messageArea;  // display_state.cpp

// For a new game: column and line 0, the lines empty, the font read; false
// when the font could not be read.
bool InitMessageArea();

// Hands a text to the area through the Printline list (one a tick).
void QueuePrintline(int32_t colour, const char* text);
void QueueNewLine();
// Wraps a text into pieces and draws what it can.
void PrintMessage(int32_t colour, const char* text);
// Erases lines whose time has come and draws waiting pieces; every tick.
void UpdateMessageArea();
void ClearMessageArea();
// Before the game time jumps to `time`: the expiry times move with it.
void RebaseMessageTimes(uint32_t time);
// The remaining lifetimes rescaled from one tick rate to another.
void ScaleMessageTimes(int32_t oldVblsPerTick, int32_t newVblsPerTick);
// Text on the drawing screen (cut at the right edge of the screen).
void DrawScreenText(int16_t x, int16_t y, int16_t foreground, int16_t background, const char* text,
                    int16_t translate);
// A message from a template: "@N" a line break, "@p" the acting champion's
// name, each followed by a space and preceded by one unless at a line start.
void PrintExpandedText(const char* text, int32_t colour, bool translate);
// The expansion alone (what PrintExpandedText queues; "" when nothing).
std::string ExpandMessageTemplate(const char* text);

// A scroll runs or waits for its last copy (the pointer keeps off the area).
bool MessageScrollRunning();
// The vertical-blank task's step of the scroll on screen.
void StepMessageScroll(uint8_t* screen);
