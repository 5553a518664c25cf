// Record files: a text log of a game, every command with the game time at
// which it was taken and the generator's state, plus the lines that pin down
// the generator and the files in use. Played back, it repeats the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Special event codes (codes below 0x2000 are commands).
enum RecordCode : uint16_t {
  RC_RANDOM_DRAWS = 0x2221,
  RC_DRAWS_THEN_ZERO = 0x2222,
  RC_DISCARD_PASS = 0x2223,
  RC_DISCARD_PASS_RESET = 0x2224,
  RC_SET_RANDOM = 0x3333,
  RC_KEY = 0x4444,
  RC_END = 0x5555,
  RC_VERSION_SIGNATURE = 0x6665,
  RC_GRAPHICS_SIGNATURE = 0x6666,
  RC_DUNGEON_SIGNATURE = 0x6667,
  RC_SAVEGAME_SIGNATURE = 0x6668,
  RC_LOADGAME_SIGNATURE = 0x6669,
  RC_VYRGRAPHICS_SIGNATURE = 0x666a,
  RC_POKE = 0xdddd,
  CMD_DRAG_OUT_OF_ORDER = 0xffff,
};

struct RecordedEvent {
  uint16_t x, y, code;
};

struct RecordFile {
  int16_t handle = -1;       // -1 when not recording
  int16_t queuedLines = -1;  // -1 when the line queue is not armed
  std::vector<std::string> lines;  // the line queue
  uint8_t graphicsSignatureWritten = 0;
  uint8_t vyrGraphicsSignatureWritten = 0;
  uint8_t dungeonSignatureWritten = 0;
  uint8_t versionSignatureWritten = 0;
  bool writeFailed = false;  // a write error stopped the recording
  std::string path;          // where the open record file lies
};
extern RecordFile recordFile;

// How many lines the armed queue keeps; later ones are dropped, with one
// warning, and the game goes on.
constexpr size_t kRecordLineQueueLimit = 1000;

extern int32_t recordedCommandCount;
extern const char* versionText;
extern uint32_t graphicsSignature;
extern uint32_t vyrGraphicsSignature;
extern uint32_t dungeonSignature;
extern uint32_t versionSignature;

void OpenRecordFile();
void CloseRecordFile();
void StartStopRecording(bool on);
void ArmRecordLineQueue();
bool IsRecording();

void RecordEvent(const RecordedEvent& event);
void RecordEventValues(uint16_t x, uint16_t y, uint16_t code);
void RecordLine(const char* text);
void RecordRandomDraws(int32_t n);
void RecordSignature(uint32_t value, uint16_t code);

// The header of a record file (the version line, the legend, the option help).
std::string RecordFileHeader();
