/*
 * Computes running checks over data as it is read or written, and gives the save and dungeon code
 * its summed block I/O, byte swaps and trace indentation. The checked stream has one shared handle
 * and check, so a stream must be finished before another begins, or the two checks mix. A Begin
 * call resets the state, the read and write calls fold their bytes into it, and a second Begin
 * call hands back the result. The summed blocks instead keep a 16-bit sum owned by the caller.
 */
#include "dungeon/checks.h"

#include "common/game_record.h"
#include "frame/files.h"
#include "dungeon/dungeon_file.h"

namespace {

void Fold(const void* data, int32_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t c = checkedStream.check;
  for (int32_t i = 0; i < n; ++i) c = FoldCheckByte(c, p[i]);
  checkedStream.check = c;
}

// Returns the check before resetting it, which is how the closing call collects the result. That
// call also replaces the handle.
uint32_t Begin(int handle) {
  const uint32_t previous = checkedStream.check;
  checkedStream.handle = static_cast<int16_t>(handle);
  checkedStream.check = kStreamCheckStart;
  return previous;
}

// n values of the given size, guarding the product against overflow.
bool WriteSized(const void* values, int32_t n, int32_t size) {
  // For four-byte values the largest n accepted is 536870911. A count of 0 succeeds without
  // touching the stream.
  if (n < 0 || n > INT32_MAX / size) return false;
  const int32_t bytes = n * size;
  return bytes == 0 || WriteChecked(values, bytes) == bytes;
}

bool ReadSized(void* values, int32_t n, int32_t size) {
  if (n < 0 || n > INT32_MAX / size) return false;
  const int32_t bytes = n * size;
  return bytes == 0 || ReadChecked(values, bytes) == bytes;
}

constexpr char kTraceSpaces[kTraceIndentLength + 1] = "                                      ";
static_assert(sizeof kTraceSpaces == kTraceIndentLength + 1);

}  // namespace

uint32_t BeginCheckedWrite(int handle) { return Begin(handle); }
uint32_t BeginCheckedRead(int handle) { return Begin(handle); }

int32_t WriteChecked(const void* data, int32_t n) {
  if (n <= 0) return 0;
  // The check covers all n bytes, whatever number WriteFile then reports.
  Fold(data, n);
  return WriteFile(checkedStream.handle, n, data);
}

int32_t ReadChecked(void* buffer, int32_t n) {
  if (n <= 0) return 0;
  const int32_t got = ReadFile(checkedStream.handle, n, buffer);
  // Folds only the bytes that arrived, so a short read gives a different check from the full data.
  if (got > 0) Fold(buffer, got);
  return got;
}

bool WriteCheckedLongs(const void* values, int32_t n) { return WriteSized(values, n, 4); }
bool WriteCheckedInts(const void* values, int32_t n) { return WriteSized(values, n, 4); }
bool WriteCheckedWords(const void* values, int32_t n) { return WriteSized(values, n, 2); }
bool WriteCheckedBytes(const void* values, int32_t n) { return WriteSized(values, n, 1); }
bool ReadCheckedLongs(void* values, int32_t n) { return ReadSized(values, n, 4); }
bool ReadCheckedInts(void* values, int32_t n) { return ReadSized(values, n, 4); }
bool ReadCheckedWords(void* values, int32_t n) { return ReadSized(values, n, 2); }
bool ReadCheckedBytes(void* values, int32_t n) { return ReadSized(values, n, 1); }

uint32_t ChecksumBytes(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t h = 0;
  // The addend makes zero bytes count: no bytes give 0, while a single zero byte gives 11.
  for (size_t i = 0; i < n; ++i) h = FoldCheckByte(h, p[i]);
  return h;
}

uint16_t ChecksumWords(const void* words, uint16_t key, int32_t n) {
  const auto* p = static_cast<const uint8_t*>(words);
  uint16_t k = key, c = key;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t w = static_cast<uint16_t>(p[2 * i] << 8 | p[2 * i + 1]);
    // With key 1 and words 2 and 3, c becomes 1+2+3 = 6 and k becomes 3. The second word then adds
    // 3+0, for a result of 9. The changing k makes the check depend on word order.
    c = static_cast<uint16_t>(c + w + (w ^ k));
    k = static_cast<uint16_t>(k + (n - i));
  }
  return c;
}

int32_t ReadSummedBlock(void* buffer, uint16_t* sum, int32_t n) {
  // On failure the caller's sum stays as it was, though the buffer may have been partly filled.
  if (n < 0 || !ReadDungeonBytes(buffer, n)) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint16_t s = *sum;
  for (int32_t i = 0; i < n; ++i) s = static_cast<uint16_t>(s + p[i]);
  *sum = s;
  return 1;
}

int32_t WriteSummedBlock(const void* buffer, uint16_t* sum, int32_t n) {
  if (!WriteSaveBytes(buffer, n)) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint16_t s = *sum;
  for (int32_t i = 0; i < n; ++i) s = static_cast<uint16_t>(s + p[i]);
  *sum = s;
  return 1;
}

int32_t WriteSaveBytes(const void* data, int32_t n) {
  if (n == 0) return 1;
  return n > 0 && WriteFile(d.gameFile, n, data) == n ? 1 : 0;
}

void SwapLongInPlace(void* value) {
  auto* p = static_cast<uint8_t*>(value);
  uint8_t t = p[0];
  p[0] = p[3];
  p[3] = t;
  t = p[1];
  p[1] = p[2];
  p[2] = t;
}

void SwapWordInPlace(void* value) {
  auto* p = static_cast<uint8_t*>(value);
  const uint8_t t = p[0];
  p[0] = p[1];
  p[1] = t;
}

// Points at offset 36 of the shared text, and each deeper level starts two characters earlier with
// the same terminator.
const char* TraceIndentStart(bool tracing) { return tracing ? kTraceSpaces + kTraceIndentLength - 2 : nullptr; }

const char* TraceIndentDeeper(const char* indent) {
  if (!indent) return nullptr;
  // The pointer must lie in kTraceSpaces, as the subtraction means nothing for any other string.
  if (indent - kTraceSpaces < 2) return kTraceSpaces;
  return indent - 2;
}
