// The MD5 message digest (RFC 1321): start, add bytes, finish. The game uses
// it to fingerprint whole files for the record file; it detects which file a
// game used, it protects nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5State {
  uint32_t a, b, c, d;
  uint64_t length;  // bytes added so far
  uint8_t buffer[64];
};

void Md5Start(Md5State* s);
void Md5Add(Md5State* s, const void* data, size_t n);
void Md5Finish(Md5State* s, uint8_t digest[16]);

// The digest of one buffer.
void Md5Digest(const void* data, size_t n, uint8_t digest[16]);
