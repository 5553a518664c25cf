// The decoder of the main graphics file's packed items: the code stream of
// the Unix compress program in block mode (9 to 12-bit codes, least
// significant bit first, in chunks of `width` bytes, clear code 256, no
// header), followed by a run-length stage in which 0x90 n repeats the last
// byte (n = 0 stands for one 0x90 byte).
//
// The decoder works on a buffer held in memory and can stop when its output
// is full and go on later with a fresh output buffer, so one decoder serves
// both the items of the graphics file (a known unpacked size) and long
// streams. It never writes past the output it is given and never reads past
// its input; a stream that could only come from damage stops it.
#pragma once

#include <cstddef>
#include <cstdint>

enum LzwStatus : int32_t {
  LZW_END = 0,          // the input has ended and everything is written
  LZW_OUTPUT_FULL = 1,  // more output follows than fitted: call again
  LZW_DAMAGED = 2,      // the code stream is impossible; the output so far stands
};

constexpr int32_t kLzwCodeLimit = 4096;   // codes are at most 12 bits wide
constexpr int32_t kLzwClearCode = 256;
constexpr int32_t kLzwFirstFree = 257;
constexpr int32_t kLzwLongestString = 4096;
constexpr size_t kLzwStageBytes = 16384;  // LZW output staged before the run-length stage
constexpr uint8_t kRunLengthMarker = 0x90;

struct LzwRleDecoder {
  // input
  const uint8_t* input;
  size_t inputBytes;
  size_t inputPos;  // where the next chunk starts
  // the current chunk
  const uint8_t* chunk;
  uint8_t chunkCopy[16];
  int32_t chunkBits;
  int32_t bitPos;
  // the code stream
  int32_t width;     // 9 to 12
  int32_t maxCode;   // the largest code of the width (4096 at 12 bits)
  int32_t freeCode;  // the next free code
  bool clearFlag;
  bool started;
  bool inputEnded;
  bool damaged;
  int32_t oldCode;
  uint8_t finChar;
  // the run-length stage
  int32_t rleState;  // 1 after a marker byte
  uint8_t lastByte;
  uint32_t pendingRepeat;
  // decoded bytes not yet through the run-length stage
  size_t stageStart;
  size_t stageEnd;
  uint16_t prefix[kLzwCodeLimit];
  uint8_t suffix[kLzwCodeLimit];
  uint16_t length[kLzwCodeLimit];
  uint8_t stage[kLzwStageBytes + kLzwLongestString + 16];
};

void StartLzwRle(LzwRleDecoder* s, const uint8_t* input, size_t inputBytes);

// Decodes up to `capacity` bytes into `out` and returns how many it wrote.
// LZW_OUTPUT_FULL is reported only when a further byte actually had to be
// written; the next call goes on from there.
size_t DecodeLzwRle(LzwRleDecoder* s, uint8_t* out, size_t capacity, LzwStatus* status);

// True when the stream held no code at all (an empty item).
inline bool LzwStreamWasEmpty(const LzwRleDecoder* s) { return !s->started; }
