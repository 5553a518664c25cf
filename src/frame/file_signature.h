// File fingerprints: the MD5 digest of a whole file, kept as two 32-bit
// words, and the fingerprints of the graphics files that a saved game names.
// They tell which files a game was played with; they protect nothing.
#pragma once

#include <cstdint>

// Reads the open file from its current position to its end in pieces of 1000
// bytes, stores digest bytes 0-3 and 4-7 (each little-endian) in first and
// second, the first made non-zero, and sets the file back to its start. A
// handle with no stream changes nothing. Callers set the file to its start.
void ComputeFileSignature(int handle, uint32_t* first, uint32_t* second);

// The two words of a digest: bytes 0-3 and 4-7, each little-endian; a first
// word of 0 becomes 1.
void SignatureFromDigest(const uint8_t digest[16], uint32_t* first, uint32_t* second);

// The 16-bit check value of a signature: the two words ORed, the high half
// ORed into the low half, the low 16 bits.
uint16_t SignatureCheckValue(uint32_t first, uint32_t second);

// The second words of the graphics files' signatures (the first words are
// graphicsSignature and vyrGraphicsSignature of frame/recording.h); zero
// until computed, kept until exit once computed.
extern uint32_t graphicsSignatureSecond;
extern uint32_t vyrGraphicsSignatureSecond;

// What the saved game being played carries (the loader fills them; a new
// game has none):
extern uint32_t savedGraphicsSignature[2];     // zero: none
extern int16_t expectedGraphicsCheck;          // 0 or -1: none
extern uint32_t savedVyrGraphicsSignature[2];  // zero: none
extern uint16_t expectedVyrGraphicsCheck;      // 0: none
extern bool vyrGraphicsCheckSuppressed;        // set by the loader: skip the check value
