/*
 * Hashes an open file and folds the digest into two words, or further into 16 bits for a compact
 * comparison.
 */
#include "frame/file_signature.h"

#include "common/md5.h"
#include "frame/files.h"
#include "frame/recording.h"

void ComputeFileSignature(int handle, uint32_t* first, uint32_t* second) {
  if (!GetFileStream(handle)) return;
  Md5State md5;
  Md5Start(&md5);
  uint8_t piece[1000];
  for (;;) {
    const int32_t n = ReadFile(handle, sizeof piece, piece);
    // Both the end of the file (0) and a failed read (-1) end the loop.
    if (n <= 0) break;
    Md5Add(&md5, piece, static_cast<size_t>(n));
  }
  uint8_t digest[16];
  Md5Finish(&md5, digest);
  SeekFile(0, handle, FILE_SEEK_SET);
  SignatureFromDigest(digest, first, second);
}

void SignatureFromDigest(const uint8_t digest[16], uint32_t* first, uint32_t* second) {
  // Bytes 01 02 03 04 give 0x04030201 on any machine.
  auto word = [&](int at) {
    return static_cast<uint32_t>(digest[at]) | static_cast<uint32_t>(digest[at + 1]) << 8 |
           static_cast<uint32_t>(digest[at + 2]) << 16 | static_cast<uint32_t>(digest[at + 3]) << 24;
  };
  uint32_t a = word(0);
  if (a == 0) a = 1;
  if (first) *first = a;
  if (second) *second = word(4);
}

uint16_t SignatureCheckValue(uint32_t first, uint32_t second) {
  // Words 0x00010002 and 0x00100000 OR to 0x00110002, which folds to 0x0013. A non-zero first word
  // keeps the result non-zero.
  const uint32_t v = first | second;
  return static_cast<uint16_t>((v >> 16) | v);
}
