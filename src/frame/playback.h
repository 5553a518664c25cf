// Play files: a record file (or a hand-made file in the same line language)
// fed back to the game in place of the command queue. Each event is taken
// when the game time reaches it, and its check tells whether the generator is
// where it was when the line was recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/recording.h"

struct PlaybackTupleTable {
  int32_t width = 0;
  std::vector<int32_t> rows;  // width * capacity numbers
  int32_t count = 0;
  int32_t capacity = 0;
};

struct Playback {
  uint32_t eventTime = 0xffffffffu;  // 0xffffffff: no event pending
  int32_t x = 0, y = 0, code = 0;
  uint32_t previousEventTime = 0;
  int32_t drawCountAtPrevious = 0;
  int32_t check = 0;
  bool checkIsState = false;  // the check came from an absolute or plus line
  uint8_t atEnd = 0;
  uint8_t stopRequested = 0;
  int16_t handle = -1;
  int32_t lineNumber = 0;
  bool pointerHidden = false;
};
extern Playback playback;
extern PlaybackTupleTable playTriples, playPairs, playChecks;

extern bool checkDungeonSignature;
extern bool playbackEyePress;
extern bool noSleep;

// Draw counts a line may ask for; more is a format error.
constexpr int32_t kMaxPlaybackDraws = 65536;

void StartStopPlayback(bool on);
void OpenPlayback();
void ClosePlayback();
bool IsPlaybackActive();
inline bool IsPlayingBack() { return IsPlaybackActive(); }
void RequestPlaybackStop();
void RetimePlayback();
// True when command has been filled with an event to carry out now.
bool NextPlaybackEvent(RecordedEvent* command);
// The code of the play file's next event once it is due, its line read if
// need be but the event not taken; -1 when none is due now or the file is
// done (NextPlaybackEvent then ends the playback).
int32_t PeekPlaybackEventCode();

// The reference tables.
void InitTupleTable(PlaybackTupleTable* table, int32_t width);
void ResetTupleTable(PlaybackTupleTable* table);
void FreeTupleTable(PlaybackTupleTable* table);
bool AppendTriple(PlaybackTupleTable* table, int32_t a, int32_t b, int32_t c);
bool AppendPair(PlaybackTupleTable* table, int32_t a, int32_t b);
