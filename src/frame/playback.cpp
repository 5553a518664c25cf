/*
 * Turns the lines of an open play file into events and releases each one when the game time
 * reaches it. NextPlaybackEvent holds one pending event in the shared playback state; if there is
 * none it reads lines, applying "#" options on the way, until one yields an event. A due event is
 * checked against the random generator, annotations are shown, and the event is then either
 * handled here or passed to the caller. Short lines refer by row number to tables filled by
 * earlier lines, so lines must be read in order from the start and OpenPlayback must reset the
 * tables first.
 */
#include "frame/playback.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/game_record.h"
#include "common/message_text.h"
#include "frame/config.h"
#include "frame/file_access.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "dungeon/discard_service.h"
#include "display/view_service.h"
#include "frame/input.h"
#include "frame/trace.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

// Compared as a signed number this would be -1 and so look overdue, which is why callers test for
// it before they compare times.
constexpr uint32_t kNoEvent = 0xffffffffu;
// The largest signed 32-bit value: an event given this time stays later than the game time, so
// playback remains open but releases nothing.
constexpr uint32_t kStalled = 0x7fffffffu;
constexpr size_t kMaxPlayLine = 79;
constexpr size_t kMaxAnnotationLine = 197;

// The fields of the game record that a play file may set. Everything else
// (pointers above all) is out of a play file's reach.
struct PokeField {
  size_t offset, size;
};
const PokeField kPokeFields[] = {
    {offsetof(GameRecord, RandomNumber), sizeof d.RandomNumber},
    {offsetof(GameRecord, gameTime), sizeof d.gameTime},
    {offsetof(GameRecord, mouseY), sizeof d.mouseY},
    {offsetof(GameRecord, mouseX), sizeof d.mouseX},
    {offsetof(GameRecord, vblsPerTick), sizeof d.vblsPerTick},
};

// The line number is that of the line read last, so an error found while an event is carried out
// still points at the line that produced it.
std::string LineNote(const char* text) {
  return std::string(text) + "\nline " + std::to_string(playback.lineNumber) + " of " +
         playFilePath;
}

// A play file that cannot go on ends its playback with a box; the game goes on.
void EndWithError(const char* text, const char* caption) {
  // Closing resets the handle, so the next NextPlaybackEvent call returns false at once. The speed
  // settings are put back because options in the play file may have changed them.
  const std::string box = LineNote(text);
  ShowMessageBox(box.c_str(), caption, MBF_OK);
  ClosePlayback();
  SetVBLMultiplier(1);
  quickPlay = 0;
}

// Options take effect when their line is read, which can be well before the next event is due.
// Apart from "#FastVBL" the whole line must match, so "#NoSound " with a trailing space counts as
// a comment. Only the two rules options are copied into the recording.
bool ApplyOption(const std::string& line) {
  if (line == "#QKRules") {
    qkRules = true;
    RecordLine("#QKRules\n");
  } else if (line == "#NoQKRules") {
    qkRules = false;
    RecordLine("#NoQKRules\n");
  } else if (line == "#ExtraTicks") {
    extraTicks = true;
  } else if (line == "#NoExtraTicks") {
    extraTicks = false;
  } else if (line == "#SpeedLimit") {
    quickPlay = 0;
    // The multiplier is reset too, so this also undoes an earlier "#FastVBL"; "#NoSpeedLimit"
    // leaves the multiplier as it is.
    SetVBLMultiplier(1);
  } else if (line == "#NoSpeedLimit") {
    quickPlay = 0x20000000;
  } else if (line == "#AutoEnlarge") {
    autoEnlarge = true;
  } else if (line == "#NoSound") {
    noSound = true;
  } else if (line == "#Sound") {
    noSound = false;
  } else if (line == "#NoSleep") {
    noSleep = true;
  } else if (line == "#Sleep") {
    noSleep = false;
  } else if (line == "#NoRecord") {
    noRecord = true;
    recordOnStart = false;
  } else if (line.compare(0, 8, "#FastVBL") == 0) {
    // Four is the default and stays unless a whole number from 1 to 99 follows: "#FastVBL",
    // "#FastVBL 100" and "#FastVBL 8x" all give 4, while "#FastVBL8" gives 8.
    SetVBLMultiplier(4);
    const std::string rest = line.substr(8);
    char* end = nullptr;
    const long n = std::strtol(rest.c_str(), &end, 10);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;  // "#FastVBL 8 " is 8
    if (end != rest.c_str() && *end == 0 && n > 0 && n < 100) SetVBLMultiplier(n);
  } else if (line == "#TimerTraceOn") {
    SetTraceOption(0, true);
  } else if (line == "#TimerTraceOff") {
    SetTraceOption(0, false);
  } else if (line == "#AITraceOn") {
    SetTraceOption(1, true);
  } else if (line == "#AITraceOff") {
    SetTraceOption(1, false);
  } else if (line == "#DSATraceOn") {
    SetTraceOption(2, true);
  } else if (line == "#DSATraceOff") {
    SetTraceOption(2, false);
  }
  return true;  // any other "#" line is a comment
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The fields of a line without "+": at most 8, 4, 4, 4 and 8 hexadecimal
// digits, separated by white space or by the end of a field's width. The
// count is that of the fields found from the start; whatever follows them (a
// comment) is not read.
int ScanFixedFields(const std::string& line, uint32_t out[5]) {
  // The widths let fields run together: "0000001A00010002" gives 1A, 1 and 2. They also split a
  // number that is too wide: in "0 12345" the second field takes 1234 and the 5 becomes a third
  // field, which changes the kind of line.
  static constexpr int kWidths[5] = {8, 4, 4, 4, 8};
  size_t at = 0;
  int n = 0;
  for (; n < 5; ++n) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    uint32_t v = 0;
    int digits = 0;
    while (at < line.size() && digits < kWidths[n] && IsHexDigit(line[at])) {
      v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(line[at]))
                                             ? line[at] - '0'
                                             : (std::tolower(static_cast<unsigned char>(line[at])) -
                                                'a' + 10));
      ++digits;
      ++at;
    }
    // The first character that is not a hexadecimal digit ends the scan. A trailing comment must
    // therefore not begin with one: "5 add" counts as two fields, 5 and ADD.
    if (!digits) break;
    out[n] = v;
  }
  return n;
}

// "+" then hexadecimal numbers: the count of those found, up to five, or -1
// for one wider than 32 bits. Text after them is not read.
int ScanPlusFields(const std::string& line, uint32_t out[5]) {
  const char* s = line.c_str() + 1;
  int n = 0;
  while (n < 5) {
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    // Testing for a digit first keeps out the signs that strtoull would accept, so "-1" ends the
    // scan instead of wrapping to a huge value.
    if (!IsHexDigit(*s)) break;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 16);
    // A number too large even for 64 bits is returned by strtoull as its maximum, so it is caught
    // here as well.
    if (v > 0xffffffffull) return -1;
    out[n++] = static_cast<uint32_t>(v);
    s = end;
  }
  return n;
}

// Copies one table row to out, which must have room for the table's width. The row number is
// unsigned, so a negative number stored in a table and cast by the caller becomes very large and
// fails the range test.
bool Row(const PlaybackTupleTable& t, uint32_t row, int32_t* out) {
  if (row >= static_cast<uint32_t>(t.count)) return false;
  for (int i = 0; i < t.width; ++i) out[i] = t.rows[static_cast<size_t>(row) * t.width + i];
  return true;
}

// The time is absolute; callers have already added any relative time to previousEventTime. isState
// says whether the check may later be written back into the generator.
void SetPending(uint32_t time, const int32_t triple[3], uint32_t check, bool isState) {
  playback.eventTime = time;
  playback.x = triple[0];
  playback.y = triple[1];
  playback.code = triple[2];
  playback.check = static_cast<int32_t>(check);
  playback.checkIsState = isState;
}

// Bad means the user has already been told, so callers simply stop without another message.
enum class LineResult { Read, EndOfFile, Bad };

// Reads lines until one sets a pending event or the file ends.
LineResult ReadEventLine() {
  // A line with fewer fields leans on earlier ones. "+10 1 2 3 AB" stores triple row 0 (1, 2, 3);
  // "10 0 5" then stores pair row 0 (time 10, triple 0); "0 5" stores check row 0 (pair 0, check
  // 5); and "0" alone repeats all of that. Rows are numbered from 0 in the order they were
  // appended, so an append that is skipped or added would shift every later reference.
  for (;;) {
    std::string line;
    bool tooLong = false;
    if (!textfile::ReadLine(playback.handle, &line, kMaxPlayLine + 1, &tooLong))
      return LineResult::EndOfFile;
    ++playback.lineNumber;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > kMaxPlayLine) {
      EndWithError("Improper playfile format", "Error");
      return LineResult::Bad;
    }
    if (!line.empty() && line[0] == '#') {
      ApplyOption(line);
      continue;
    }
    uint32_t f[5] = {};
    int32_t triple[3], pair[2], checkRow[2];
    if (!line.empty() && line[0] == '+') {
      if (ScanPlusFields(line, f) != 5) {
        EndWithError("Playback Plus line did not have 5 fields", "Error");
        return LineResult::Bad;
      }
      const int32_t t[3] = {static_cast<int32_t>(f[1]), static_cast<int32_t>(f[2]),
                            static_cast<int32_t>(f[3])};
      // The triple is stored before the event is set up, so later three-field lines can name it by
      // row number. The absolute five-field form below stores nothing and uses up no row number.
      if (!AppendTriple(&playTriples, t[0], t[1], t[2])) return LineResult::Bad;
      // Relative times count from the last event taken, not the last line read. This works because
      // a new line is read only when no event is pending.
      SetPending(playback.previousEventTime + f[0], t, f[4], true);
      return LineResult::Read;
    }
    bool good = true;
    switch (ScanFixedFields(line, f)) {
      case 5: {
        const int32_t t[3] = {static_cast<int32_t>(f[1]), static_cast<int32_t>(f[2]),
                              static_cast<int32_t>(f[3])};
        SetPending(f[0], t, f[4], true);
        return LineResult::Read;
      }
      case 3:
        // In this form the fields are the time step, the triple's row and the check. The row and
        // the check are at most four digits wide, so the check is handled as a draw count and not
        // as a generator state.
        good = Row(playTriples, f[1], triple);
        if (good) {
          if (!AppendPair(&playPairs, static_cast<int32_t>(f[0]), static_cast<int32_t>(f[1])))
            return LineResult::Bad;
          SetPending(playback.previousEventTime + f[0], triple, f[2], false);
          return LineResult::Read;
        }
        break;
      case 2:
        // Follows two references: the pair row gives the time step and the triple's row, and that
        // row gives x, y and code. Either one out of range makes the line an error.
        good = Row(playPairs, f[0], pair) && Row(playTriples, static_cast<uint32_t>(pair[1]), triple);
        if (good) {
          if (!AppendPair(&playChecks, static_cast<int32_t>(f[0]), static_cast<int32_t>(f[1])))
            return LineResult::Bad;
          SetPending(playback.previousEventTime + static_cast<uint32_t>(pair[0]), triple, f[1],
                     false);
          return LineResult::Read;
        }
        break;
      case 1:
        good = Row(playChecks, f[0], checkRow) &&
               Row(playPairs, static_cast<uint32_t>(checkRow[0]), pair) &&
               Row(playTriples, static_cast<uint32_t>(pair[1]), triple);
        if (good) {
          SetPending(playback.previousEventTime + static_cast<uint32_t>(pair[0]), triple,
                     static_cast<uint32_t>(checkRow[1]), false);
          return LineResult::Read;
        }
        break;
      default:
        // Four fields, or none, fit no form. A blank line therefore ends the playback with an
        // error too, unlike a "#" line.
        good = false;
        break;
    }
    EndWithError("Improper playfile format", "Error");
    return LineResult::Bad;
  }
}

// Must run before TakeEvent, which moves drawCountAtPrevious on to this event. The check may match
// either the generator's state or the number of draws since the previous event, since different
// line forms carry different ones.
void RunCheck() {
  static constexpr int32_t kUnchecked[] = {0x2222, 215, 0x3333, 0x5555, 0x6668, 0xffff};
  if (playback.eventTime == 0) return;
  const int32_t draws = randomDrawCount - playback.drawCountAtPrevious;
  if (static_cast<uint32_t>(playback.check) == d.RandomNumber || playback.check == draws) return;
  for (int32_t code : kUnchecked)
    if (playback.code == code) return;
  if (ShowMessageBox("Sequence/timing error\nShould we quit?", "Playback error", MBF_YESNO) ==
      MBR_YES) {
    // NextPlaybackEvent tests for the pending fatal error right after this call and leaves the
    // event untaken.
    SystemError(32188, nullptr);
    return;
  }
  // Only a check that is a generator state can put the generator back; a
  // draw count would corrupt it.
  if (playback.checkIsState) d.RandomNumber = static_cast<uint32_t>(playback.check);
}

// The next "#time" line of annotation.txt; false when the file is done.
bool ReadAnnotationTime(const std::string& line) {
  const std::string rest = line.substr(1);
  char* end = nullptr;
  const long v = std::strtol(rest.c_str(), &end, 10);
  // Anything after the number, even a space, counts as malformed: "#120" sets time 120, while
  // "#120 " closes the file and so ends the annotations.
  if (end == rest.c_str() || *end) {
    textfile::Close(annotationHandle);
    annotationHandle = -1;
    return false;
  }
  nextAnnotationTime = static_cast<int32_t>(v);
  return true;
}

bool ReadAnnotationLine(std::string* line) {
  bool tooLong = false;
  if (!textfile::ReadLine(annotationHandle, line, kMaxAnnotationLine, &tooLong)) {
    textfile::Close(annotationHandle);
    annotationHandle = -1;
    return false;
  }
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

// Called only when an event is due, so an annotation appears with the first event at or after its
// time, and at most one is shown per event.
void RunAnnotations() {
  if (!annotationOpened) {
    // Set before the open is tried, so a missing annotation.txt is not looked for again at every
    // event.
    annotationOpened = true;
    annotationHandle = textfile::OpenForReading("annotation.txt");
  }
  std::string line;
  // A negative time means none is known yet. Text ahead of the first "#" line is read and dropped
  // here.
  while (annotationHandle >= 0 && nextAnnotationTime < 0) {
    if (!ReadAnnotationLine(&line)) break;
    if (!line.empty() && line[0] == '#') ReadAnnotationTime(line);
  }
  if (nextAnnotationTime > 0 && static_cast<uint32_t>(nextAnnotationTime) <= d.gameTime) {
    // Cleared first, so that if the file ends before another "#" line no old time is left to fire
    // again. That next "#" line both ends this text and sets the following time.
    nextAnnotationTime = -1;
    std::string text;
    while (annotationHandle >= 0 && ReadAnnotationLine(&line)) {
      if (!line.empty() && line[0] == '#') {
        ReadAnnotationTime(line);
        break;
      }
      text += line + "\r\n";
    }
    ShowTextDialog(text.c_str(), "");
  }
}

bool Poke(uint32_t offset, uint16_t value) {
  for (const PokeField& f : kPokeFields) {
    if (offset >= f.offset && offset + 2 <= f.offset + f.size) {
      std::memcpy(reinterpret_cast<uint8_t*>(&d) + offset, &value, 2);
      return true;
    }
  }
  return false;
}

void CheckSignature(int kind, uint32_t recorded, uint32_t current, uint16_t code) {
  static constexpr const char* kTexts[4] = {
      "Recorded with\nDifferent\nVOZara Version", "Recorded with\nDifferent\nGraphics File",
      "Recorded with\nDifferent\nVYRgraphics File", "Recorded with\nDifferent\ndungeon File"};
  // Kind 3 is compared only while the flag is set; the other kinds are always compared. Each kind
  // warns once, until its flag in signatureWarned is cleared.
  const bool compare = kind != 3 || checkDungeonSignature;
  if (compare && recorded != current && !signatureWarned[kind]) {
    signatureWarned[kind] = true;
    ShowMessageBox(kTexts[kind], "error", MBF_OK);
  }
  // Writes the signature of the running game, not the one read from the play file, so the new
  // recording describes what it was really made with.
  RecordSignature(current, code);
}

// What a due event does here. Returns 1 when the caller carries it out, 0
// when the request ends with no command, -1 to go on to the next event.
int TakeEvent(RecordedEvent* command) {
  const int32_t code = playback.code;
  if (code == 71) playbackEyePress = true;
  if (code == 215) {
    // Returns before the event is consumed, so it stays pending with a time that is not reached.
    playback.eventTime = kStalled;
    return 0;
  }
  *command = {static_cast<uint16_t>(playback.x), static_cast<uint16_t>(playback.y),
              static_cast<uint16_t>(code)};
  // These are updated before the switch, so draws made while this event is carried out count
  // towards the next event's check. The next relative line counts from this event's time.
  playback.previousEventTime = playback.eventTime;
  playback.drawCountAtPrevious = randomDrawCount;
  playback.eventTime = kNoEvent;
  // Joins two 16-bit halves: x 1234 and y 5678 in hexadecimal give 12345678.
  const uint32_t value = static_cast<uint32_t>(playback.x) << 16 | (playback.y & 0xffff);
  switch (code) {
    case RC_SET_RANDOM:
      d.RandomNumber = value;
      RecordEvent(*command);
      return 0;
    case RC_DRAWS_THEN_ZERO:
      // Here the check is itself the number of draws to make, so it is limited before the loop. A
      // negative one makes no draws.
      if (playback.check > kMaxPlaybackDraws) {
        EndWithError("Improper playfile format", "Error");
        return 0;
      }
      for (int32_t i = 0; i < playback.check; ++i) NextRandom();
      return 1;
    case RC_RANDOM_DRAWS:
      if (playback.y < 0 || playback.y > kMaxPlaybackDraws) {
        EndWithError("Improper playfile format", "Error");
        return 0;
      }
      RecordRandomDraws(playback.y);
      return -1;
    case RC_VERSION_SIGNATURE:
      CheckSignature(0, value, versionSignature, RC_VERSION_SIGNATURE);
      return -1;
    case RC_GRAPHICS_SIGNATURE:
      CheckSignature(1, value, graphicsSignature, RC_GRAPHICS_SIGNATURE);
      return -1;
    case RC_VYRGRAPHICS_SIGNATURE:
      CheckSignature(2, value, vyrGraphicsSignature, RC_VYRGRAPHICS_SIGNATURE);
      return -1;
    case RC_DUNGEON_SIGNATURE:
      CheckSignature(3, value, dungeonSignature, RC_DUNGEON_SIGNATURE);
      return -1;
    case RC_POKE:
      // x is the byte offset into the game record and y supplies the 16-bit value.
      if (!Poke(static_cast<uint32_t>(playback.x), static_cast<uint16_t>(playback.y))) {
        EndWithError("The play file sets a part of the game record that it may not change", "Error");
        return 0;
      }
      return -1;
    case RC_SAVEGAME_SIGNATURE:
    case RC_LOADGAME_SIGNATURE:
      // The save or load being replayed writes its own signature line when it
      // happens; recording the played one as well would give the replay's
      // recording the line twice, and so differ from the game it replays.
      return -1;
    case RC_END:
      d.RandomNumber ^= 0xaa00u;
      RecordEvent(*command);
      return -1;
    case RC_DISCARD_PASS:
    case RC_DISCARD_PASS_RESET:
      RecordEvent(*command);
      discard.PlaybackDiscardPass(code == RC_DISCARD_PASS_RESET);
      if (code == RC_DISCARD_PASS_RESET) {
        recordedCommandCount += 3;
        // The flag stays off for later dungeon signatures until StartStopPlayback turns playback
        // on again.
        checkDungeonSignature = false;
      }
      return -1;
    default:
      return 1;
  }
}

}  // namespace

// The flag is set here and not in OpenPlayback, so a direct call to OpenPlayback keeps whatever
// value it had.
void StartStopPlayback(bool on) {
  if (on) {
    OpenPlayback();
    checkDungeonSignature = true;
  } else {
    ClosePlayback();
  }
}

void OpenPlayback() {
  if (playback.handle >= 0) return;  // one playback at a time
  const int16_t h = textfile::OpenForReading(playFilePath);
  char box[300];
  if (h < 0) {
    // A play file that is there but is a folder, a device or too large says
    // so on a second line.
    std::snprintf(box, sizeof box, "Cannot open Playfile \"%s\"%s%s", QuoteInput(playFilePath, 200).c_str(),
                  LastOpenRefusal().empty() ? "" : "\n", LastOpenRefusal().c_str());
    ShowMessageBox(box, "", MBF_OK);
    return;
  }
  std::string first;
  bool tooLong = false;
  if (!textfile::ReadLine(h, &first, 199, &tooLong)) {
    textfile::Close(h);
    std::snprintf(box, sizeof box, "Playfile \"%.200s\" is empty", playFilePath.c_str());
    ShowMessageBox(box, "", MBF_OK);
    return;
  }
  if (!first.empty() && first.back() == '\n') first.pop_back();
  if (!first.empty() && first.back() == '\r') first.pop_back();
  // The version is the line from its second character on, whatever the first is.
  const std::string version = first.size() <= 1 ? std::string() : first.substr(1);
  // An overlong line counts as a mismatch because only part of it may have been read. A mismatch
  // only warns; playback starts all the same.
  if (version != versionText || tooLong) {
    ShowMessageBox("Playback file is not the correct version", "", MBF_OK);
    if (IsTimerTraceOn()) {
      WriteTrace("Wrong playback version\n");
      WriteTrace((std::string("Expected version ") + versionText + "\n").c_str());
      WriteTrace(("File version " + version + "\n").c_str());
    }
  }
  // Only now does playback become active; the failures above return with the handle still
  // negative. The version line has been read, hence line number 1.
  playback.handle = h;
  playback.lineNumber = 1;
  playback.eventTime = kNoEvent;
  playback.previousEventTime = 0;  // relative lines count from this file's events only
  playback.drawCountAtPrevious = randomDrawCount;
  view.HideMousePointer(35);
  playback.pointerHidden = true;
  // A stop requested while nothing was playing would otherwise end this playback at its first
  // call.
  playback.stopRequested = 0;
  playback.atEnd = 0;
  ResetTupleTable(&playTriples);
  ResetTupleTable(&playPairs);
  ResetTupleTable(&playChecks);
  OnMouseSwitchAction(0, -1, -1);
}

// Can be called with nothing open: the pointer is shown again only if OpenPlayback hid it, which
// keeps the hide and show calls paired.
void ClosePlayback() {
  if (playback.handle >= 0) {
    textfile::Close(playback.handle);
    if (playback.pointerHidden) view.ShowMousePointer();
    playback.pointerHidden = false;
  }
  playback.eventTime = kNoEvent;
  playback.handle = -1;
}

bool IsPlaybackActive() { return playback.handle >= 0; }

// Only sets a flag; the next NextPlaybackEvent call does the closing and the recording of the end.
void RequestPlaybackStop() { playback.stopRequested = 1; }

// Makes the pending event due now. TakeEvent then keeps this new time as the previous event's, so
// the relative lines that follow shift along with it.
void RetimePlayback() {
  if (playback.handle >= 0) playback.eventTime = d.gameTime;
}

bool NextPlaybackEvent(RecordedEvent* command) {
  for (;;) {
    if (playback.handle < 0 || FatalErrorPending()) return false;
    if (playback.eventTime != kNoEvent && !playback.stopRequested) {
      // Not due yet: the event stays pending and is looked at again on the next call.
      if (static_cast<int32_t>(playback.eventTime) > static_cast<int32_t>(d.gameTime)) return false;
      RunCheck();
      if (FatalErrorPending()) return false;
      RunAnnotations();
      const int r = TakeEvent(command);
      if (r >= 0) return r == 1;
      continue;
    }
    // A stop request is treated as the end of the file and drops any pending event.
    const LineResult r = playback.stopRequested ? LineResult::EndOfFile : ReadEventLine();
    if (r == LineResult::Bad) return false;
    if (r == LineResult::Read) continue;
    playback.atEnd = 1;
    // The end waits until the game time has passed the last event: after an event at 500, a call
    // at 500 returns false with the file still open, and a call at 501 closes it. A stop request
    // does not wait.
    if (!playback.stopRequested &&
        static_cast<int32_t>(d.gameTime) <= static_cast<int32_t>(playback.previousEventTime))
      return false;
    d.RandomNumber ^= 0xaa00u;
    RecordEventValues(0, 0, RC_END);
    ClosePlayback();
    if (!repeatPlayback) ShowMessageBox("End Of PlaybackFile", "Info", MBF_OK);
    SetVBLMultiplier(1);
    quickPlay = 0;
    return false;
  }
}

// Reading ahead still applies options and reports format errors. The event is left pending,
// unchecked, so NextPlaybackEvent later takes the same one; the code may therefore belong to an
// event that is handled without reaching the caller.
int32_t PeekPlaybackEventCode() {
  for (;;) {
    if (playback.handle < 0 || FatalErrorPending() || playback.stopRequested) return -1;
    if (playback.eventTime != kNoEvent) {
      if (static_cast<int32_t>(playback.eventTime) > static_cast<int32_t>(d.gameTime)) return -1;
      return playback.code;
    }
    if (ReadEventLine() != LineResult::Read) return -1;
  }
}

// ---- reference tables ----------------------------------------------------------

void InitTupleTable(PlaybackTupleTable* table, int32_t width) {
  table->width = width;
  table->rows.assign(static_cast<size_t>(width) * 3, 0);
  table->count = 0;
  table->capacity = 3;
}

void ResetTupleTable(PlaybackTupleTable* table) {
  // A width of 0 marks a table not yet set up: triples are three numbers wide, pairs and checks
  // two. Otherwise the storage is kept, and setting count to 0 is enough to make old rows
  // unreachable through Row.
  if (table->width == 0) InitTupleTable(table, table == &playTriples ? 3 : 2);
  table->count = 0;
  table->capacity = 3;
}

void FreeTupleTable(PlaybackTupleTable* table) {
  table->rows.clear();
  table->rows.shrink_to_fit();
  table->count = table->capacity = 0;
}

namespace {
bool Append(PlaybackTupleTable* table, int32_t width, const int32_t* values) {
  // Catches a table of the wrong kind, or one never initialised, before values are written at the
  // wrong stride.
  if (table->width != width) {
    ShowMessageBox("Decompressing playfile", "Internal Error", MBF_OK);
    SystemError(30570, nullptr);
    return false;
  }
  if (table->count >= table->capacity) {
    // Grows by a quarter, as 3, 4, 6, 8, 11. The added 1 is needed because integer division alone
    // would leave 3 at 3 and 0 at 0.
    table->capacity = table->capacity * 5 / 4 + 1;
    if (table->capacity > (1 << 24)) {  // a play file of more lines than memory can follow
      EndWithError("Cannot allocate memory for playfile expansion", "error");
      return false;
    }
  }
  // Tested apart from capacity because the two can differ: a reset after FreeTupleTable gives
  // capacity 3 with no storage, while a reset after a long file leaves more storage than capacity.
  if (table->rows.size() < static_cast<size_t>(table->capacity) * width)
    table->rows.resize(static_cast<size_t>(table->capacity) * width);
  for (int i = 0; i < width; ++i)
    table->rows[static_cast<size_t>(table->count) * width + i] = values[i];
  ++table->count;
  return true;
}
}  // namespace

bool AppendTriple(PlaybackTupleTable* table, int32_t a, int32_t b, int32_t c) {
  const int32_t v[3] = {a, b, c};
  return Append(table, 3, v);
}

bool AppendPair(PlaybackTupleTable* table, int32_t a, int32_t b) {
  const int32_t v[2] = {a, b};
  return Append(table, 2, v);
}
