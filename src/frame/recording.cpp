/*
 * Turns the commands of a running game into lines of a text log, each stamped with the game time
 * and the generator's state. The shared recordFile decides where a line goes: to the open file, to
 * the in-memory queue when no file is open but the queue is armed, or nowhere. Opening a file
 * writes the header, then the queued lines, and then disarms the queue. During live recording
 * RecordEvent may put a draw line and signature lines before the event; these advance the
 * generator, so their order is part of the log.
 */
#include "frame/recording.h"

#include <cstdio>

#include "common/game_record.h"
#include "frame/file_access.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/vbl.h"
#include "frame/playback.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

// When the generator state has none of a mask's bits set, the matching line
// goes in before the next event line. Any fixed values work: a play file
// carries the lines themselves.
constexpr uint32_t kRandomDrawMask = 0x00ff0000u;
// This mask and the next two test eight bits each, so with evenly spread states a line comes about
// once in 256 events.
constexpr uint32_t kGraphicsMask = 0x0ff00000u;
constexpr uint32_t kVyrGraphicsMask = 0xf00f0000u;
constexpr uint32_t kDungeonMask = 0xff000000u;
// Twelve bits are tested here, so a chance hit comes about once in 4096 events.
constexpr uint32_t kVersionMask = 0x00ff000fu;

struct LegendLine {
  uint16_t code;
  const char* text;
};
constexpr LegendLine kLegend[] = {
    {0x0001, "Turn Left"},
    {0x0002, "Turn Right"},
    {0x0003, "Move Forward"},
    {0x0004, "Slide Right"},
    {0x0005, "Move Backward"},
    {0x0006, "Slide Left"},
    {0x000b, "Leave Inventory Screen"},
    {0x0046, "Click mouth to feed"},
    {0x0047, "Click eye to show skills"},
    {0x0050, "Click in Viewport"},
    {0x0053, "Select Inventory Screen"},
    {0x006f, "Select Attack Character/option"},
    {0x008c, "Select Disk option from inventory"},
    {0x0093, "Freeze Game"},
    {0x0094, "un-Freeze Game"},
    {0x00c9, "Resume (at prison door)"},
    {0x00d2, "First Menu option"},
    {0x00d3, "Second Menu Option"},
    {0x00d4, "Third Menu Option"},
    {0x0add, "Mouse button up"},
    {0x6665, "Version Signiture"},
    {0x6666, "Graphics Signiture"},
    {0x6667, "Dungeon Signiture"},
    {0x6668, "SaveGame Signiture"},
    {0x6669, "LoadGame Signiture"},
    {0x666a, "VYRGraphic Signiture"},
    {0xffff, "Drag out of chartacter order area"},
};

constexpr const char* kOptionHelp[] = {
    "## Parameters you can change\n",
    "##   #[No]QKRules\n",
    "##   #[No]ExtraTicks\n",
    "##   #[No]SpeedLimit //Quick Play\n",
    "##   #[No]Sound\n",
    "##   #[No]Sleep\n",
    "##   #[No]Sleep //Skip over any delays for flashing buttons, etc\n",
    "##   #FastVBLnn // Set VBL multiplier (go fast); If not equal one then\n",
    "##              // Only display every third frame.  99 is a special case\n",
    "##              // that goes fast AND displays every frame\n",
    "##   #TimerTrace<On/Off>\n",
    "##   #AITrace<On/Off>\n",
    "##   #DSATrace<On/Off>\n",
};

// Time 0x10, x 5, y 6, code 3 and state 0xabcdef01 give "00000010 0005 0006 0003 abcdef01". A line
// is 33 characters with its newline, so the buffer holds it whole.
std::string EventLine(uint32_t time, uint16_t x, uint16_t y, uint16_t code, uint32_t state) {
  char line[48];
  std::snprintf(line, sizeof line, "%08x %04x %04x %04x %08x\n", time, x, y, code, state);
  return line;
}

// A failed write stops the recording, once, with a box; the game goes on.
void WriteToRecord(const std::string& text) {
  if (recordFile.handle < 0) return;
  if (textfile::Write(recordFile.handle, text)) return;
  recordFile.writeFailed = true;
  const std::string path = recordFile.path;
  // Closing sets the handle to -1, so later calls leave at the first test and the box is not
  // repeated.
  CloseRecordFile();
  char box[300];
  std::snprintf(box, sizeof box, "Cannot write to the record file %.200s; recording stopped.",
                path.c_str());
  ShowMessageBox(box, nullptr, MBF_OK);
}

void QueueLine(const std::string& text) {
  if (recordFile.lines.size() >= kRecordLineQueueLimit) {
    if (!queueFullWarned) {
      queueFullWarned = true;
      ShowMessageBox("Record Line Queue Full", "Warning", MBF_OK);
    }
    return;
  }
  recordFile.lines.push_back(text);
  // queuedLines doubles as the armed flag, so it must not wrap to a negative number; the clamp
  // keeps it within 16 bits.
  recordFile.queuedLines = static_cast<int16_t>(
      recordFile.lines.size() > 0x7fff ? 0x7fff : recordFile.lines.size());
}

// Directory "logs\" and number 7 give "logs\Record007.log"; an empty directory gives a name
// relative to the current one.
std::string RecordName(const char* directory, int i) {
  char name[64];
  std::snprintf(name, sizeof name, "%sRecord%03d.log", directory, i);
  return name;
}

// Looks for a free number in one directory; creates the file there.
// Returns 1 created, 0 all 100 taken, -1 the creation of *failed failed.
int TryDirectory(const char* directory, std::vector<std::string>* taken, std::string* failed) {
  // The list must hold just this pass's finds, because the caller may delete every path in it.
  taken->clear();
  for (int i = 0; i < 100; ++i) {
    const std::string name = RecordName(directory, i);
    const int16_t existing = textfile::OpenForReading(name);
    if (existing >= 0) {
      taken->push_back(textfile::PathOf(existing));
      textfile::Close(existing);
      continue;
    }
    // The handle goes straight into recordFile, so IsRecording() is true from here on, before the
    // header is written.
    recordFile.handle = textfile::Create(name);
    if (recordFile.handle < 0) {
      *failed = name;
      return -1;
    }
    recordFile.path = textfile::PathOf(recordFile.handle);
    return 1;
  }
  return 0;
}

}  // namespace

std::string RecordFileHeader() {
  std::string header = std::string("#") + versionText + "\n";
  for (const LegendLine& l : kLegend) {
    char line[80];
    std::snprintf(line, sizeof line, "#                  %04x --> %s\n", l.code, l.text);
    header += line;
  }
  for (const char* line : kOptionHelp) header += line;
  return header;
}

void OpenRecordFile() {
  if (recordFile.handle >= 0) return;
  const char* directory = "logs\\";
  std::vector<std::string> taken;
  std::string failed;
  // Only the deletion counts as an attempt. The change of directory needs no count, since an empty
  // name cannot be changed again. If all names are taken after a deletion, the second pass ends
  // with the "Too many" box instead of another offer.
  for (int attempt = 0; attempt < 2;) {
    const int result = TryDirectory(directory, &taken, &failed);
    if (result == 1) break;
    if (result < 0) {
      if (directory[0]) {
        directory = "";  // no logs directory: the current one
        continue;
      }
      char box[300];
      std::snprintf(box, sizeof box, "Cannot open file %.200s for Recording", failed.c_str());
      ShowMessageBox(box, nullptr, MBF_OK);
      return;
    }
    // All 100 names are taken: offer once to delete exactly the files found.
    if (attempt == 0 &&
        ShowMessageBox("Too many logs\nShould we delete the existing logs\nand start a new set of logs",
                       "Log file problem", MBF_YESNO) == MBR_YES) {
      for (const std::string& path : taken) textfile::DeletePath(path);
      ++attempt;
      continue;
    }
    ShowMessageBox("Too many Record files", "", MBF_OK);
    return;
  }
  if (recordFile.handle < 0) return;
  recordFile.writeFailed = false;
  WriteToRecord(RecordFileHeader());
  // A failed header write has already closed the file and emptied the queue.
  if (recordFile.handle < 0) return;
  std::string queued;
  for (const std::string& line : recordFile.lines) queued += line;
  if (!queued.empty()) WriteToRecord(queued);
  recordFile.lines.clear();
  recordFile.queuedLines = -1;
}

// Works with no file open too, and then just discards and disarms the queue. The path and
// writeFailed are left as they are, so a failure can still be seen afterwards.
void CloseRecordFile() {
  if (recordFile.handle >= 0) textfile::Close(recordFile.handle);
  recordFile.handle = -1;
  recordFile.queuedLines = -1;
  recordFile.lines.clear();
}

void StartStopRecording(bool on) {
  if (on)
    OpenRecordFile();
  else
    CloseRecordFile();
}

// Zero means armed and empty, -1 disarmed. Lines from an earlier arming are dropped.
void ArmRecordLineQueue() {
  recordFile.lines.clear();
  recordFile.queuedLines = 0;
}

bool IsRecording() { return recordFile.handle >= 0; }

// The text is stored as given, so the caller supplies the newline.
void RecordLine(const char* text) {
  if (recordFile.handle >= 0) {
    WriteToRecord(text);
  } else if (recordFile.queuedLines >= 0) {
    QueueLine(text);
  }
}

// The line holds the state before the draws and n in its y field. The loop includes n itself: n =
// 3 writes 0003 and draws four times. The draws happen without an open file too; only the line
// depends on it.
void RecordRandomDraws(int32_t n) {
  if (recordFile.handle >= 0) {
    char line[48];
    std::snprintf(line, sizeof line, "%08x 0000 %04x 2221 %08x\n", d.gameTime,
                  static_cast<unsigned>(n) & 0xffffu, d.RandomNumber);
    WriteToRecord(line);
  }
  for (int32_t i = 0; i <= n; ++i) NextRandom();
}

// The value is split over the two coordinate fields: 0x12345678 is written as x 1234 and y 5678.
// One draw follows, recorded or not.
void RecordSignature(uint32_t value, uint16_t code) {
  if (recordFile.handle >= 0)
    WriteToRecord(EventLine(d.gameTime, static_cast<uint16_t>(value >> 16),
                            static_cast<uint16_t>(value), code, d.RandomNumber));
  NextRandom();
}

void RecordEvent(const RecordedEvent& e) {
  // This one event is neither counted nor logged.
  if (e.code == 100 && e.x == 276 && e.y == 47) return;
  if (e.code < 0x2000) ++recordedCommandCount;
  if (recordFile.handle < 0) {
    // A queued event gets its own line only; no draws or signatures are added, so the generator
    // stays untouched.
    if (recordFile.queuedLines >= 0)
      QueueLine(EventLine(d.gameTime, e.x, e.y, e.code, d.RandomNumber));
    return;
  }
  // In playback the extra lines come from the play file, and adding more here would advance the
  // generator a second time.
  if (!IsPlaybackActive() && d.gameRunning != 0) {
    // This changes the state that the signature tests below look at, and each signature written
    // changes it again for the next test. Reordering these steps would yield a different log and a
    // different game.
    if ((d.RandomNumber & kRandomDrawMask) == 0) RecordRandomDraws(gameSpeed);
    struct Signature {
      uint32_t mask;
      uint32_t value;
      uint8_t* written;
      uint16_t code;
    };
    const Signature signatures[] = {
        {kGraphicsMask, graphicsSignature, &recordFile.graphicsSignatureWritten,
         RC_GRAPHICS_SIGNATURE},
        {kVyrGraphicsMask, vyrGraphicsSignature, &recordFile.vyrGraphicsSignatureWritten,
         RC_VYRGRAPHICS_SIGNATURE},
        {kDungeonMask, dungeonSignature, &recordFile.dungeonSignatureWritten,
         RC_DUNGEON_SIGNATURE},
        {kVersionMask, versionSignature, &recordFile.versionSignatureWritten,
         RC_VERSION_SIGNATURE},
    };
    for (const Signature& s : signatures) {
      // A mask hit writes the signature even if it is zero; otherwise a nonzero one is written
      // once, at the first chance. State 0x10045678 has no bit of 0x0ff00000 set, so it triggers
      // the graphics line.
      if ((d.RandomNumber & s.mask) == 0 || (*s.written == 0 && s.value != 0)) {
        RecordSignature(s.value, s.code);
        *s.written = 1;
      }
    }
  }
  // The state is read again here, so the event line shows it after any draws made above.
  WriteToRecord(EventLine(d.gameTime, e.x, e.y, e.code, d.RandomNumber));
}

void RecordEventValues(uint16_t x, uint16_t y, uint16_t code) { RecordEvent({x, y, code}); }
