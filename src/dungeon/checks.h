// Checks that only detect damage in the game files, the byte I/O of the
// dungeon and save writers, and the indentation of nested trace lines.
//
// The 32-bit checks take the step of the game's random generator: a value is
// multiplied by 0xBB40E62D and the byte plus 11 is added (modulo 2^32).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCheckMultiplier = 0xBB40E62Du;
constexpr uint32_t kCheckAddend = 11;
constexpr uint32_t kStreamCheckStart = 0xffff;

inline uint32_t FoldCheckByte(uint32_t check, uint8_t byte) { return check * kCheckMultiplier + byte + kCheckAddend; }

// ---- the checked stream ------------------------------------------------------------
// One stream exists; reading and writing share it. Every value goes to or
// comes from the file in memory order (little-endian) and is not converted.
struct CheckedStream {
  uint32_t check;  // the running check
  int16_t handle;  // the file of the stream
};
extern CheckedStream checkedStream;

// Set the stream's handle and start the check again at 0xffff; the result is
// the check as it stood. A writer or reader calls it once before its data and
// once after, taking the check from the second call.
uint32_t BeginCheckedWrite(int handle);
uint32_t BeginCheckedRead(int handle);
// Folds the n bytes into the check and writes them: what WriteFile returns
// (0 for n <= 0).
int32_t WriteChecked(const void* data, int32_t n);
// Reads up to n bytes and folds those read into the check: the number read,
// -1 when the handle has no file. A short read is a failure of the caller's
// data, never padding.
int32_t ReadChecked(void* buffer, int32_t n);
// Sized forms: true when every byte of the n values was written or read.
bool WriteCheckedLongs(const void* values, int32_t n);
bool WriteCheckedInts(const void* values, int32_t n);
bool WriteCheckedWords(const void* values, int32_t n);
bool WriteCheckedBytes(const void* values, int32_t n);
bool ReadCheckedLongs(void* values, int32_t n);
bool ReadCheckedInts(void* values, int32_t n);
bool ReadCheckedWords(void* values, int32_t n);
bool ReadCheckedBytes(void* values, int32_t n);

// ---- checks --------------------------------------------------------------------------
// h = 0; for each byte: h = h * 0xBB40E62D + byte + 11.
uint32_t ChecksumBytes(const void* bytes, size_t n);
// The keyed check of n big-endian words: k = c = key; for each word W (i = 0
// up): c += W + (W xor k); k += n - i; all in 16 bits.
uint16_t ChecksumWords(const void* words, uint16_t key, int32_t n);
// n bytes of the dungeon data into the buffer, each added (unsigned) to the
// 16-bit sum on success. 1, or 0 when the bytes did not all come.
int32_t ReadSummedBlock(void* buffer, uint16_t* sum, int32_t n);
// WriteSaveBytes, then the same sum. 1, or 0 when the write failed.
int32_t WriteSummedBlock(const void* buffer, uint16_t* sum, int32_t n);
// 1 when n is 0 or all n bytes went to the game file (d.gameFile).
int32_t WriteSaveBytes(const void* data, int32_t n);

// ---- byte order --------------------------------------------------------------------
void SwapLongInPlace(void* value);  // reverses the four bytes
void SwapWordInPlace(void* value);  // exchanges the two bytes

// ---- trace indentation ---------------------------------------------------------------
// An indentation points into a text of 38 spaces, two a level (19 levels);
// null when tracing is off.
constexpr int kTraceIndentLength = 38;
// The last two spaces of the text when tracing is on, else null.
const char* TraceIndentStart(bool tracing);
// Two spaces deeper; null stays null, and the deepest indentation (the whole
// text) stays where it is.
const char* TraceIndentDeeper(const char* indent);
