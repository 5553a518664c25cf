/*
 * Computes MD5 in a state the caller owns, so input may arrive in pieces of whatever size.
 * Md5Start must come first; Md5Add then runs whole 64-byte blocks through Blocks and keeps the
 * remainder in the buffer. Md5Finish pads through the same Md5Add and writes the digest out.
 * Between calls the low six bits of the length tell how many buffer bytes are in use, so no
 * separate fill count exists. After Md5Finish the state has absorbed the padding and needs
 * Md5Start before another message.
 */
#include "common/md5.h"

#include <cstring>

namespace {


// n must stay within 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so p needs no alignment and the host's byte order doesn't matter: 78 56 34
// 12 gives 0x12345678. The casts come before the shifts because a promoted int could overflow at
// << 24.
inline uint32_t Load(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Each step adds the message word and the constant first and b, the word just
// computed, as late as it can: the steps depend on one another through b only.
#define VYR_MD5_STEP(f, a, b, c, d, x, t, s) \
  a += (x) + (t);                            \
  a += f(b, c, d);                           \
  a = Rotate(a, s) + b;

// G's two halves never share a bit, so they can be added apart, the half
// without b first.
#define VYR_MD5_STEP_G(a, b, c, d, x, t, s) \
  a += (x) + (t) + (c & ~d);                \
  a += b & d;                               \
  a = Rotate(a, s) + b;

// A bitwise choice: where x has a 1 the result takes y's bit, elsewhere z's. It equals (x & y) |
// (~x & z) with one operation fewer.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ (y ^ z); }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Reads blocks * 64 bytes from p; with a count of 0 it leaves the state as it was. The chaining
// words live in locals during the loop and are stored back once at the end.
void Blocks(Md5State* s, const uint8_t* p, size_t blocks) {
  uint32_t a = s->a, b = s->b, c = s->c, d = s->d;
  for (; blocks; --blocks, p += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load(p + 4 * i);
    // Each block's result is added to the words it started from, so these copies must be taken
    // before the first step changes them.
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
    VYR_MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478u, 7)
    VYR_MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756u, 12)
    VYR_MD5_STEP(F, c, d, a, b, x[2], 0x242070dbu, 17)
    VYR_MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceeeu, 22)
    VYR_MD5_STEP(F, a, b, c, d, x[4], 0xf57c0fafu, 7)
    VYR_MD5_STEP(F, d, a, b, c, x[5], 0x4787c62au, 12)
    VYR_MD5_STEP(F, c, d, a, b, x[6], 0xa8304613u, 17)
    VYR_MD5_STEP(F, b, c, d, a, x[7], 0xfd469501u, 22)
    VYR_MD5_STEP(F, a, b, c, d, x[8], 0x698098d8u, 7)
    VYR_MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7afu, 12)
    VYR_MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1u, 17)
    VYR_MD5_STEP(F, b, c, d, a, x[11], 0x895cd7beu, 22)
    VYR_MD5_STEP(F, a, b, c, d, x[12], 0x6b901122u, 7)
    VYR_MD5_STEP(F, d, a, b, c, x[13], 0xfd987193u, 12)
    VYR_MD5_STEP(F, c, d, a, b, x[14], 0xa679438eu, 17)
    VYR_MD5_STEP(F, b, c, d, a, x[15], 0x49b40821u, 22)
    VYR_MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562u, 5)
    VYR_MD5_STEP_G(d, a, b, c, x[6], 0xc040b340u, 9)
    VYR_MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51u, 14)
    VYR_MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aau, 20)
    VYR_MD5_STEP_G(a, b, c, d, x[5], 0xd62f105du, 5)
    VYR_MD5_STEP_G(d, a, b, c, x[10], 0x02441453u, 9)
    VYR_MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681u, 14)
    VYR_MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8u, 20)
    VYR_MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6u, 5)
    VYR_MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6u, 9)
    VYR_MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87u, 14)
    VYR_MD5_STEP_G(b, c, d, a, x[8], 0x455a14edu, 20)
    VYR_MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905u, 5)
    VYR_MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8u, 9)
    VYR_MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9u, 14)
    VYR_MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8au, 20)
    VYR_MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942u, 4)
    VYR_MD5_STEP(H, d, a, b, c, x[8], 0x8771f681u, 11)
    VYR_MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122u, 16)
    VYR_MD5_STEP(H, b, c, d, a, x[14], 0xfde5380cu, 23)
    VYR_MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44u, 4)
    VYR_MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9u, 11)
    VYR_MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60u, 16)
    VYR_MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70u, 23)
    VYR_MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6u, 4)
    VYR_MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fau, 11)
    VYR_MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085u, 16)
    VYR_MD5_STEP(H, b, c, d, a, x[6], 0x04881d05u, 23)
    VYR_MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039u, 4)
    VYR_MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5u, 11)
    VYR_MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8u, 16)
    VYR_MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665u, 23)
    VYR_MD5_STEP(I, a, b, c, d, x[0], 0xf4292244u, 6)
    VYR_MD5_STEP(I, d, a, b, c, x[7], 0x432aff97u, 10)
    VYR_MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7u, 15)
    VYR_MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039u, 21)
    VYR_MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3u, 6)
    VYR_MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92u, 10)
    VYR_MD5_STEP(I, c, d, a, b, x[10], 0xffeff47du, 15)
    VYR_MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1u, 21)
    VYR_MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4fu, 6)
    VYR_MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0u, 10)
    VYR_MD5_STEP(I, c, d, a, b, x[6], 0xa3014314u, 15)
    VYR_MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1u, 21)
    VYR_MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82u, 6)
    VYR_MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235u, 10)
    VYR_MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bbu, 15)
    VYR_MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391u, 21)
    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  s->a = a;
  s->b = b;
  s->c = c;
  s->d = d;
}

#undef VYR_MD5_STEP
#undef VYR_MD5_STEP_G

}  // namespace

void Md5Start(Md5State* s) {
  s->a = 0x67452301;
  s->b = 0xefcdab89;
  s->c = 0x98badcfe;
  s->d = 0x10325476;
  s->length = 0;
}

// Tops up a partly filled buffer first, then hashes whole blocks straight from the input, then
// stores the tail. With 60 bytes waiting and n = 100, 4 bytes complete the buffer, 64 are hashed
// in place and 32 are kept.
void Md5Add(Md5State* s, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Must be read before the length grows, or the new bytes would land at the wrong offset.
  size_t used = static_cast<size_t>(s->length & 63);
  s->length += n;
  if (used) {
    const size_t take = n < 64 - used ? n : 64 - used;
    std::memcpy(s->buffer + used, p, take);
    used += take;
    p += take;
    n -= take;
    // The input ran out before the block was full; going on would hash stale buffer bytes.
    if (used < 64) return;
    Blocks(s, s->buffer, 1);
  }
  Blocks(s, p, n / 64);
  std::memcpy(s->buffer, p + (n & ~size_t{63}), n & 63);
}

void Md5Finish(Md5State* s, uint8_t digest[16]) {
  // Taken before padding, because Md5Add counts the padding bytes in length too.
  const uint64_t bits = s->length * 8;
  static const uint8_t kPad[64] = {0x80};
  const size_t used = static_cast<size_t>(s->length & 63);
  // Pads to 56 modulo 64, leaving room for the 8-byte bit count. At least one byte is added: 3
  // used bytes take 53, while 60 take 60 and spill into a second block.
  Md5Add(s, kPad, used < 56 ? 56 - used : 120 - used);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (8 * i));
  // These 8 bytes complete the block, so Md5Add hashes it at once and the words read next are
  // final.
  Md5Add(s, tail, 8);
  const uint32_t words[4] = {s->a, s->b, s->c, s->d};
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

void Md5Digest(const void* data, size_t n, uint8_t digest[16]) {
  Md5State s;
  Md5Start(&s);
  Md5Add(&s, data, n);
  Md5Finish(&s, digest);
}
