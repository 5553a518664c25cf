/*
 * Turns texts into words and spaces with a fixed line and column, queues them, and draws them as
 * the area becomes free. PrintMessage does the wrapping and advances the writing position at once,
 * while UpdateMessageArea takes pieces from the front of the queue and stops at a scroll that is
 * still running. StepMessageScroll must then be called until the scroll has ended before the queue
 * moves again. The methods share messageArea and the expiry times in d.messageLineTimes.
 */
#include "display/message_area.h"

#include <cstring>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "frame/helpers.h"
#include "frame/messages.h"

namespace {

constexpr int kCharacterWidth = 6;

void EraseLine(int line) {
  if (!d.screen) return;
  const ScreenRect r{0, 319, static_cast<int16_t>(kMessageTop + 7 * line), static_cast<int16_t>(kMessageTop + 6 + 7 * line)};
  HideMousePointer(10);
  FillRectangle(d.screen, r, 0, kScreenStride);
  ShowMousePointer();
}

void Queue(int32_t line, int32_t column, int32_t colour, int32_t sequence, std::string text) {
  MessagePiece p;
  p.line = line;
  p.column = column;
  p.colour = colour;
  p.sequence = sequence;
  p.text = std::move(text);
  messageArea.pieces.push_back(std::move(p));
}

void NewLine(int32_t sequence) {
  if (messageArea.line >= kMessageLines - 1) {
    Queue(-1, 0, 0, sequence, std::string());
    return;
  }
  ++messageArea.line;
}

// Continuation lines start at column 2. With column 20, a word of 8 letters would end at 28, past
// 25, so it moves whole to column 2 of the next line.
void QueueWord(std::string word, int32_t colour, int32_t sequence) {
  auto& a = messageArea;
  if (a.column + static_cast<int>(word.size()) > kMessageColumns) {
    a.column = 2;
    NewLine(sequence);
  }
  // A word longer than a line is broken at the line's end.
  while (a.column + static_cast<int>(word.size()) > kMessageColumns) {
    // The column is 2 here, so 23 letters fit. A word of 30 letters leaves 7 for the next line and
    // ends with column 9.
    const size_t fits = static_cast<size_t>(kMessageColumns - a.column);
    Queue(a.line, a.column, colour, sequence, word.substr(0, fits));
    word.erase(0, fits);
    a.column = 2;
    NewLine(sequence);
  }
  Queue(a.line, a.column, colour, sequence, word);
  a.column = static_cast<int16_t>(a.column + static_cast<int>(word.size()));
}

// Starts a scroll. The times and message numbers move up one line at once, while the pixels follow
// in StepMessageScroll. The strip is blanked before the flags are set, so an empty line scrolls
// in.
void ScrollMessageArea() {
  auto& a = messageArea;
  std::memset(a.strip, 0, sizeof a.strip);
  a.scrollPending = 1;
  a.scrollStep = 0;
  for (int l = 0; l < kMessageLines - 1; ++l) {
    d.messageLineTimes[l] = d.messageLineTimes[l + 1];
    a.lineMessage[l] = a.lineMessage[l + 1];
  }
  d.messageLineTimes[kMessageLines - 1] = -1;
  a.lineMessage[kMessageLines - 1] = -1;
}

bool Due(int32_t time) { return time != -1 && static_cast<int64_t>(d.gameTime) >= time; }

void ClearExpiredMessageLines() {
  for (int l = 0; l < kMessageLines; ++l) {
    // During a scroll the rows on screen do not yet match the line numbers, so erasing would hit
    // the wrong text. A line that is due keeps its time and is erased by a later call.
    if (MessageScrollRunning()) break;
    if (!Due(d.messageLineTimes[l])) continue;
    EraseLine(l);
    d.messageLineTimes[l] = -1;
  }
}

// Takes at most 8 characters, so a name that fills its field needs no terminating zero.
std::string BoundedName(const char* name) {
  size_t n = 0;
  while (n < 8 && name[n]) ++n;
  return std::string(name, n);
}

}  // namespace

bool InitMessageArea() {
  auto& a = messageArea;
  a.pieces.clear();
  a.column = 0;
  a.line = 0;
  a.scrollStep = -1;
  a.scrollPending = 0;
  std::memset(a.strip, 0, sizeof a.strip);
  for (int l = 0; l < kMessageLines; ++l) {
    d.messageLineTimes[l] = -1;
    a.lineMessage[l] = -1;
  }
  return LoadFont();
}

void QueuePrintline(int32_t colour, const char* text) { AddPrintline(&printlineList, colour, 1, text); }

void QueueNewLine() {
  char text[3] = {};
  // Two bytes are copied, and the third stays zero to end the text.
  std::memcpy(text, d.tablesItem562.lineBreakText, 2);
  QueuePrintline(0, text);
}

void PrintMessage(int32_t colour, const char* text) {
  auto& a = messageArea;
  const int32_t s = ++a.sequence;
  if (text) {
    const char* p = text;
    while (*p) {
      if (*p == '\n') {
        if (a.column != 0 || a.line != 0) {
          a.column = 0;
          NewLine(s);
        }
        ++p;
      } else if (*p == ' ') {
        // A space that would fall past column 24 is dropped. The next word then wraps by itself.
        if (a.column != kMessageColumns) {
          Queue(a.line, a.column, colour, s, " ");
          ++a.column;
        }
        ++p;
      } else {
        const char* end = p;
        while (*end && *end != ' ' && *end != '\n') ++end;
        QueueWord(std::string(p, end), colour, s);
        p = end;
      }
    }
  }
  UpdateMessageArea();
}

void UpdateMessageArea() {
  auto& a = messageArea;
  ClearExpiredMessageLines();
  while (!MessageScrollRunning() && !a.pieces.empty()) {
    MessagePiece& p = a.pieces.front();
    // Starting a scroll makes the loop condition false, so the pieces behind the request wait
    // until the scroll is over. A request that has to wait stays at the front and holds back
    // everything after it.
    if (p.line < 0 || p.line >= kMessageLines) {
      // Line 0 still shows the text that asks for the scroll: wait until it
      // has gone or has expired.
      if (d.messageLineTimes[0] != -1 && a.lineMessage[0] >= p.sequence) break;
      ScrollMessageArea();
      a.lineMessage[kMessageLines - 1] = p.sequence;
    } else {
      HideMousePointer(11);
      DrawScreenText(static_cast<int16_t>(kCharacterWidth * p.column), static_cast<int16_t>(177 + 7 * p.line),
                     static_cast<int16_t>(p.colour), 0, p.text.c_str(), 0);
      ShowMousePointer();
      int32_t time = static_cast<int32_t>(d.gameTime + (d.partyResting ? kRestingMessageLifetime : kMessageLifetime));
      if (p.line > 0 && d.messageLineTimes[p.line - 1] != -1 && d.messageLineTimes[p.line - 1] > time)
        time = d.messageLineTimes[p.line - 1];
      d.messageLineTimes[p.line] = time;
      a.lineMessage[p.line] = p.sequence;
    }
    a.pieces.pop_front();
  }
}

void ClearMessageArea() {
  auto& a = messageArea;
  a.pieces.clear();
  // With -1 here, an expiry time left from before the clear cannot hold up a later scroll request.
  for (int32_t& m : a.lineMessage) m = -1;
  a.line = -1;
  a.scrollStep = -1;
  a.scrollPending = 0;
  for (int l = 0; l < kMessageLines; ++l) EraseLine(l);
}

// Must run while d.gameTime still holds the old time. At 1000, a line expiring at 1050 moves to
// 5050 when the time becomes 5000.
void RebaseMessageTimes(uint32_t time) {
  for (int32_t& t : d.messageLineTimes)
    if (t != -1) t = static_cast<int32_t>(t + static_cast<int64_t>(time) - static_cast<int64_t>(d.gameTime));
}

void ScaleMessageTimes(int32_t oldVbls, int32_t newVbls) {
  if (oldVbls == newVbls || newVbls < 0 || oldVbls < 0) return;
  for (int32_t& t : d.messageLineTimes) {
    if (t < 0) continue;
    const int64_t r = static_cast<int64_t>(t) - static_cast<int64_t>(d.gameTime);
    // Only the remaining time is scaled, rounded up for a line not yet due. With 7 ticks left,
    // going from 2 to 5 gives (7 * 3 + 5) / 6 = 4. The added 1 also keeps the divisor above zero.
    t = static_cast<int32_t>(static_cast<int64_t>(d.gameTime) + (r * (oldVbls + 1) + newVbls) / (newVbls + 1));
  }
}

void DrawScreenText(int16_t x, int16_t y, int16_t foreground, int16_t background, const char* text,
                    int16_t translate) {
  // The limit on x leaves room for at least one character below, whose sixth pixel column may fall
  // off the screen.
  if (!d.screen || !text || x < 0 || x > kScreenWidth - kCharacterWidth + 1) return;
  // Nothing is drawn past the right edge of the screen.
  const int16_t room = static_cast<int16_t>((kScreenWidth - x + 1) / kCharacterWidth);
  DrawText(d.screen, kScreenStride, x, y, foreground, background, text, room < 999 ? room : 999, translate);
}

// The acting champion counts from 1, and outside 1 to 4 no name is inserted. "A@NB" becomes a line
// break, "A ", a line break and " B".
std::string ExpandMessageTemplate(const char* text) {
  std::string out = "\n";
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    if (*p != '@' || (p[1] != 'N' && p[1] != 'p')) {
      // An unknown escape is copied as it stands.
      out += *p;
      continue;
    }
    if (out.back() != '\n') out += ' ';
    ++p;
    if (*p == 'N') {
      out += '\n';
    } else if (d.actingChampion > 0 && d.actingChampion <= 4) {
      out += BoundedName(d.characters[d.actingChampion - 1].name);
    }
    out += ' ';
  }
  return out;
}

void PrintExpandedText(const char* text, int32_t colour, bool translate) {
  if (translate && text) text = TranslateText(text);
  const std::string message = ExpandMessageTemplate(text);
  // The expansion always begins with a line break, so a length of 1 means there is no text to
  // queue.
  if (message.size() > 1) QueuePrintline(colour, message.c_str());
}

// scrollPending stays set after step 6, so the scroll counts as running until one more call has
// copied the whole strip.
bool MessageScrollRunning() { return messageArea.scrollStep >= 0 || messageArea.scrollPending != 0; }

// One scroll takes eight calls. Step s moves the 27 - s rows from row 173 up by one and puts the
// first s + 1 strip rows at the bottom: step 0 fills row 199, step 6 fills rows 193 to 199. The
// state advances even when screen is null, so a scroll cannot block the queue.
void StepMessageScroll(uint8_t* screen) {
  auto& a = messageArea;
  int n = 0;
  if (a.scrollStep >= 0 && a.scrollStep <= 6) {
    const int step = a.scrollStep;
    if (screen)
      MoveMemory(screen + (kMessageTop + 1) * kScreenStride, screen + kMessageTop * kScreenStride,
                 static_cast<size_t>(199 - step - kMessageTop) * kScreenStride);
    RequestRedraw();
    n = step + 1;
    a.scrollStep = static_cast<int16_t>(step == 6 ? -1 : n);
  } else if (a.scrollPending) {
    a.scrollPending = 0;
    n = kMessageStripRows;
  } else {
    return;
  }
  if (screen) std::memcpy(screen + (200 - n) * kScreenStride, a.strip, static_cast<size_t>(n) * kScreenStride);
  RequestRedraw();
}
