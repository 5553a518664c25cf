// Small helpers that every subsystem shares: the game's random numbers,
// limits, memory and string moves, allocation with a fatal stop, a growable
// text for list windows, text records for host calls, record-word helpers and
// the operations named after the system calls of the older computer.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- random numbers ------------------------------------------------------
// One 32-bit linear congruential generator, state d.RandomNumber:
// s := s * 0xBB40E62D + 11 (mod 2^32). Results take bits 8 and up.
extern int32_t randomDrawCount;
extern uint32_t secondarySeed;

int32_t NextRandom();           // bits 8-31 of the new state
int32_t RandomBelow(int32_t n); // 0 when n is 0 (no draw), else (NextRandom & 0xFFFF) mod n
int32_t RandomBool();           // bit 8
int32_t Random();               // bits 8 and 9: a direction
uint32_t SecondaryRandom(uint32_t n);  // its own state; never touches the game's

// ---- limits and fields -----------------------------------------------------
int16_t LimitValue(int32_t lo, int32_t v, int32_t hi);
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t GetTwoBitField(int32_t value, int32_t index) { return (value >> (2 * index)) & 3; }

// ---- memory and strings ----------------------------------------------------
void MoveMemory(const void* source, void* destination, size_t n);
void ClearMemory(void* buffer, size_t n);
void FillBytesStrided(void* buffer, uint16_t n, uint8_t value, int16_t stride);
void FillWordsStrided(void* buffer, uint16_t n, uint16_t value, int16_t stride);
void CopyWordsAdvance(uint16_t** cursor, const uint16_t* source, int32_t count);
char* AppendString(char* destination, const char* source);
int32_t CompareStrings(const char* a, const char* b);
// Copies at most n characters, stopping after the NUL; like strncpy the result
// is not terminated when n runs out first (fixed-width name fields rely on it).
char* CopyStringBounded(char* destination, const char* source, size_t n);
// Copies into a buffer of size bytes and always terminates (size > 0).
char* CopyStringSafe(char* destination, size_t size, const char* source);
int16_t StringLength(const char* s);
const char* FindCharacter(const char* s, char c);
uint32_t ByteSwap32(uint32_t v);
uint16_t ByteSwap16(uint16_t v);
// Swaps the bytes of every word of a list of 12-byte click-zone records, up to
// and including the record whose first word (after swapping) is 0, but never
// past limitBytes.
void SwapClickZoneList(void* list, size_t limitBytes);
// The message translation table: none is ever loaded.
inline const char* TranslateText(const char* text) { return text; }

// ---- allocation ------------------------------------------------------------
// On exhaustion: "Cannot allocate memory" (caption "Fatal error"), then
// SystemError 55990; the result is null and the caller returns at once.
void* AllocateMemory(size_t size);
// On failure the old block stays allocated and null is returned: keep the old
// pointer until the new one is known to be good.
void* ReallocateMemory(void* p, size_t size);
void FreeMemory(void* p);
void ShowFatalMemoryError();
// Tests: make the next n allocations fail.
void FailNextAllocations(int n);

// ---- growable text for list windows ----------------------------------------
void NewTextList(char** text);
void AppendTextLine(char** text, const char* line);
void ShowTextList(char** text, const char* caption = nullptr);
// The modal text dialog: nothing of the game runs until it is closed.
void ShowTextDialog(const char* text, const char* caption);
void FreeTextList(char** text);

// ---- text records for host calls ---------------------------------------------
struct WideString {
  uint16_t* p = nullptr;
  WideString() = default;
  WideString(const WideString&) = delete;
  WideString& operator=(const WideString&) = delete;
  ~WideString();
};
void SetWideString(WideString* record, const char* s);
const uint16_t* WideStringPointer(const WideString* record);
void ClearWideString(WideString* record);
void FreeWideString(WideString* record);

struct NarrowString {
  char* p = nullptr;
  NarrowString() = default;
  NarrowString(const NarrowString&) = delete;
  NarrowString& operator=(const NarrowString&) = delete;
  ~NarrowString();
};
void SetNarrowString(NarrowString* record, const uint16_t* w);
const char* NarrowStringPointer(const NarrowString* record);
void ClearNarrowString(NarrowString* record);
void FreeNarrowString(NarrowString* record);

// ---- record words (records in memory order) --------------------------------
void SetRNnul(uint16_t* r);
// Stores one of the special record-name values (0, or 0xff80 and up) into r.
// Any other value is a fault of the caller: "Illegal RNVAL" and SystemError
// 11330337, and r keeps its value.
void AssignRNVAL(uint16_t& r, uint32_t value);
bool TestRecordWord4Bit8(const void* record);
void SetImportantBit(void* record, bool on);

// ---- the older computer's system calls ---------------------------------------
void* GetScreenBase();
void SetScreenBase(void* p);
void SetPalette(const uint16_t* table);  // 16 colour words into the current palette
inline int32_t GetVideoMode() { return 3; }
inline int32_t IgnoreSoundCall() { return 0; }
void RequestRedraw();
extern uint32_t redrawRequestCount;
inline int32_t NoOp(int32_t x) { return x; }
inline int32_t IgnoreRequest(int32_t x) { return x; }
inline int32_t SleepStub(int32_t ms) { return ms; }
void HangIfZero(int16_t v);
void DieWithCode(int32_t code);
uint32_t GetTickCountMs();

// ---- host sound ------------------------------------------------------------
void StopSound();
// flags: 4 = memory image (a whole RIFF WAVE), 2 = do not stop a sound that
// still plays, 1 = asynchronous. Only memory images are played here.
bool PlaySoundBuffer(const void* wave, uint32_t flags);
