/*
 * Supplies the small services that other code builds on: random draws, copying and comparing,
 * allocation, growable text, text records and thin calls to the host. Blocks come from
 * AllocateMemory and ReallocateMemory, which report a failure as fatal and, should that report
 * return, hand back null; the text functions here check for it. The main random state lives in the
 * game record and the secondary seed in the frame's variables, so draws from one do not shift the
 * other. The dialog and sound calls do nothing while there is no platform.
 */
#include "frame/helpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/game_record.h"
#include "frame/dispatcher.h"
#include "frame/host.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "platform/platform.h"
#include "display/view_service.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {
// Both generators step with these, modulo 2^32. As both numbers are odd, the lowest bit of the
// state merely alternates from draw to draw, which is why the functions below shift the low bits
// away.
constexpr uint32_t kMultiplier = 0xBB40E62Du;
constexpr uint32_t kIncrement = 11u;

uint32_t Draw() {
  d.RandomNumber = d.RandomNumber * kMultiplier + kIncrement;
  ++randomDrawCount;
  return d.RandomNumber;
}

}  // namespace

// ---- random numbers ------------------------------------------------------

int32_t NextRandom() { return static_cast<int32_t>(Draw() >> 8); }

// Uses bits 8 to 23 of the new state: 0x12345678 gives 0x3456, or 13398, and with n = 10 the
// result is 8. For n = 0 nothing is drawn, so the sequence does not move.
int32_t RandomBelow(int32_t n) {
  if (n == 0) return 0;
  return (NextRandom() & 0xFFFF) % n;
}

int32_t RandomBool() { return static_cast<int32_t>((Draw() >> 8) & 1); }

int32_t Random() { return static_cast<int32_t>((Draw() >> 8) & 3); }

// Steps the seed even for n = 0, unlike RandomBelow, and leaves randomDrawCount alone. From the
// seed 12345 the next is 3701190672; shifted by 7 that is 28915552, so n = 10 gives 2.
uint32_t SecondaryRandom(uint32_t n) {
  secondarySeed = secondarySeed * kMultiplier + kIncrement;
  if (n == 0) return 0;
  return (secondarySeed >> 7) % n;
}

// ---- limits ------------------------------------------------------------------

int16_t LimitValue(int32_t lo, int32_t v, int32_t hi) {
  // The lower limit is tested first, so it wins for a v at or below it even when lo exceeds hi.
  if (v <= lo) return static_cast<int16_t>(lo);
  if (v > hi) return static_cast<int16_t>(hi);
  return static_cast<int16_t>(v);
}

// ---- memory and strings ----------------------------------------------------

void MoveMemory(const void* source, void* destination, size_t n) {
  // The source comes first here, the reverse of memmove. The areas may overlap.
  if (n) std::memmove(destination, source, n);
}

void ClearMemory(void* buffer, size_t n) {
  if (n) std::memset(buffer, 0, n);
}

// A count of 0 stores nothing.
void FillBytesStrided(void* buffer, uint16_t n, uint8_t value, int16_t stride) {
  auto* p = static_cast<uint8_t*>(buffer);
  for (uint16_t i = 0; i < n; ++i, p += stride) *p = value;
}

void FillWordsStrided(void* buffer, uint16_t n, uint16_t value, int16_t stride) {
  auto* p = static_cast<uint8_t*>(buffer);
  // The stride counts bytes, not words, so p may be odd; memcpy stores the word at any alignment.
  for (uint16_t i = 0; i < n; ++i, p += stride) std::memcpy(p, &value, 2);
}

// The count is one less than the words copied: 3 copies four words and moves the cursor by four, 0
// copies one, and a negative count copies none.
void CopyWordsAdvance(uint16_t** cursor, const uint16_t* source, int32_t count) {
  if (count < 0) return;
  const size_t words = static_cast<size_t>(count) + 1;
  std::memmove(*cursor, source, words * 2);
  *cursor += words;
}

char* AppendString(char* destination, const char* source) { return std::strcat(destination, source); }

// Compares as unsigned bytes, so characters from 0x80 up sort after ASCII.
int32_t CompareStrings(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *x == *y) ++x, ++y;
  return static_cast<int32_t>(*x) - static_cast<int32_t>(*y);
}

// Stops after the terminator without padding the rest. A source of n or more characters leaves the
// destination without one; CopyStringSafe ends it for any size but 0.
char* CopyStringBounded(char* destination, const char* source, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    destination[i] = source[i];
    if (!source[i]) break;
  }
  return destination;
}

char* CopyStringSafe(char* destination, size_t size, const char* source) {
  if (size == 0) return destination;
  size_t i = 0;
  for (; i + 1 < size && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}

int16_t StringLength(const char* s) { return static_cast<int16_t>(std::strlen(s)); }

const char* FindCharacter(const char* s, char c) {
  for (; *s; ++s)
    if (*s == c) return s;
  return nullptr;
}

uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t ByteSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// Swaps the six words of each 12-byte entry, up to and including the first whose leading word is
// 0. A tail shorter than an entry is left alone: with a limit of 30, only the entries at 0 and 12
// are touched.
void SwapClickZoneList(void* list, size_t limitBytes) {
  auto* p = static_cast<uint8_t*>(list);
  for (size_t at = 0; at + 12 <= limitBytes; at += 12) {
    for (size_t w = 0; w < 12; w += 2) std::swap(p[at + w], p[at + w + 1]);
    if (p[at] == 0 && p[at + 1] == 0) break;
  }
}

// ---- allocation ------------------------------------------------------------

void ShowFatalMemoryError() {
  ShowMessageBox("Cannot allocate memory", "Fatal error", MBF_OK);
  SystemError(55990, nullptr);
}

void FailNextAllocations(int n) { failAllocations = n; }

// A size of 0 asks for one byte, because malloc(0) may return null and would be taken for a
// failure.
void* AllocateMemory(size_t size) {
  void* p = nullptr;
  if (failAllocations > 0)
    --failAllocations;
  else
    p = std::malloc(size ? size : 1);
  if (!p) ShowFatalMemoryError();
  return p;
}

void* ReallocateMemory(void* p, size_t size) {
  void* q = nullptr;
  if (failAllocations > 0)
    --failAllocations;
  else
    q = std::realloc(p, size ? size : 1);
  if (!q) ShowFatalMemoryError();
  return q;
}

void FreeMemory(void* p) { std::free(p); }

// ---- growable text -----------------------------------------------------------

void NewTextList(char** text) {
  *text = static_cast<char*>(AllocateMemory(1));
  if (*text) **text = 0;
}

void AppendTextLine(char** text, const char* line) {
  if (!*text) NewTextList(text);
  if (!*text) return;
  const size_t old = std::strlen(*text);
  const size_t add = std::strlen(line);
  // Two bytes for the line break and one for the terminator are needed; 5 leaves two spare.
  // Joining "ab" and "cd" asks for 9 and uses 7.
  auto* grown = static_cast<char*>(ReallocateMemory(*text, old + add + 5));
  if (!grown) return;  // the old text stays as it was
  *text = grown;
  // The third byte is the terminator, from which strcat goes on. An empty text gets no break
  // before its first line.
  if (old) std::memcpy(grown + old, "\r\n", 3);
  std::strcat(grown, line);
}

void ShowTextList(char** text, const char* caption) {
  if (*text) ShowTextDialog(*text, caption);
}

void ShowTextDialog(const char* text, const char* caption) {
  if (!HasPlatform()) return;
  std::string shown = text ? text : "";
  const int saved = SuspendUIDispatch();
  Host().TextDialog(caption ? caption : "", shown, false);
  ResumeUIDispatch(saved);
}

void FreeTextList(char** text) {
  FreeMemory(*text);
  *text = nullptr;
}

// ---- text records ------------------------------------------------------------

WideString::~WideString() { FreeWideString(this); }
NarrowString::~NarrowString() { FreeNarrowString(this); }

void SetWideString(WideString* record, const char* s) {
  FreeWideString(record);
  if (!s) return;
  const size_t n = std::strlen(s) + 1;
  record->p = static_cast<uint16_t*>(AllocateMemory(n * 2));
  if (!record->p) return;
  // The cast to unsigned char keeps 0xE9 as 0x00E9 instead of sign-extending it.
  for (size_t i = 0; i < n; ++i) record->p[i] = static_cast<unsigned char>(s[i]);
}
const uint16_t* WideStringPointer(const WideString* record) { return record->p; }
void ClearWideString(WideString* record) {
  if (record->p) record->p[0] = 0;
}
void FreeWideString(WideString* record) {
  FreeMemory(record->p);
  record->p = nullptr;
}

void SetNarrowString(NarrowString* record, const uint16_t* w) {
  FreeNarrowString(record);
  if (!w) return;
  size_t n = 0;
  while (w[n]) ++n;
  record->p = static_cast<char*>(AllocateMemory(n + 1));
  if (!record->p) return;
  for (size_t i = 0; i <= n; ++i) record->p[i] = static_cast<char>(w[i] & 0xFF);
}
const char* NarrowStringPointer(const NarrowString* record) { return record->p; }
void ClearNarrowString(NarrowString* record) {
  if (record->p) record->p[0] = 0;
}
void FreeNarrowString(NarrowString* record) {
  FreeMemory(record->p);
  record->p = nullptr;
}

// ---- record words ------------------------------------------------------------

void SetRNnul(uint16_t* r) { *r = 0xFFFF; }

// Accepts 0 and 0xff80 to 0xffff, which includes the 0xFFFF of SetRNnul. Any other value, such as
// 0xff7f, is reported and leaves r unchanged.
void AssignRNVAL(uint16_t& r, uint32_t value) {
  if (value != 0 && (value < 0xff80 || value > 0xffff)) {
    ShowMessageBox("Illegal RNVAL", "Sys Error", MBF_OK);
    SystemError(11330337, nullptr);
    return;
  }
  r = static_cast<uint16_t>(value);
}

bool TestRecordWord4Bit8(const void* record) {
  uint16_t w;
  std::memcpy(&w, static_cast<const uint8_t*>(record) + 4, 2);
  return (w >> 8) & 1;
}

void SetImportantBit(void* record, bool on) {
  uint16_t w;
  auto* p = static_cast<uint8_t*>(record) + 2;
  std::memcpy(&w, p, 2);
  w = on ? static_cast<uint16_t>(w | 0x80) : static_cast<uint16_t>(w & ~0x80);
  std::memcpy(p, &w, 2);
}

// ---- the older computer's system calls ---------------------------------------

void* GetScreenBase() { return screenBase; }
void SetScreenBase(void* p) { screenBase = p; }
void SetPalette(const uint16_t* table) { view.SetPalette(table); }

void RequestRedraw() {
  ++redrawRequestCount;
  InvalidateWindow(false);
}

void HangIfZero(int16_t v) {
  if (v == 0) SystemError(0, "HangIfZero");
}

void DieWithCode(int32_t code) { SystemError(code, ""); }

uint32_t GetTickCountMs() { return GetTickCount(); }

// ---- host sound ------------------------------------------------------------

void StopSound() {
  if (HasPlatform()) Host().StopSound();
}

bool PlaySoundBuffer(const void* wave, uint32_t flags) {
  if (!HasPlatform() || !wave || !(flags & 4)) return false;
  const auto* p = static_cast<const uint8_t*>(wave);
  if (std::memcmp(p, "RIFF", 4) != 0) return false;
  // The RIFF size is little-endian and omits the 8 bytes before it ends, hence the + 8: a stored
  // 1036 means 1044 bytes. No length is passed in, so this field alone sets how much is played.
  const uint32_t chunk = static_cast<uint32_t>(p[4]) | static_cast<uint32_t>(p[5]) << 8 |
                         static_cast<uint32_t>(p[6]) << 16 | static_cast<uint32_t>(p[7]) << 24;
  return Host().PlayWave(p, static_cast<size_t>(chunk) + 8, (flags & 2) != 0);
}
