#include "common/md5.h"

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t Load(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

#define VYR_MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);               \
  a = Rotate(a, s) + b;

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

void Blocks(Md5State* s, const uint8_t* p, size_t blocks) {
  uint32_t a = s->a, b = s->b, c = s->c, d = s->d;
  for (; blocks; --blocks, p += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load(p + 4 * i);
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
    for (int i = 0; i < 16; i += 4) {
      VYR_MD5_STEP(F, a, b, c, d, x[i], kSine[i], 7)
      VYR_MD5_STEP(F, d, a, b, c, x[i + 1], kSine[i + 1], 12)
      VYR_MD5_STEP(F, c, d, a, b, x[i + 2], kSine[i + 2], 17)
      VYR_MD5_STEP(F, b, c, d, a, x[i + 3], kSine[i + 3], 22)
    }
    for (int i = 0; i < 16; i += 4) {
      VYR_MD5_STEP(G, a, b, c, d, x[(5 * i + 1) & 15], kSine[16 + i], 5)
      VYR_MD5_STEP(G, d, a, b, c, x[(5 * i + 6) & 15], kSine[17 + i], 9)
      VYR_MD5_STEP(G, c, d, a, b, x[(5 * i + 11) & 15], kSine[18 + i], 14)
      VYR_MD5_STEP(G, b, c, d, a, x[(5 * i + 16) & 15], kSine[19 + i], 20)
    }
    for (int i = 0; i < 16; i += 4) {
      VYR_MD5_STEP(H, a, b, c, d, x[(3 * i + 5) & 15], kSine[32 + i], 4)
      VYR_MD5_STEP(H, d, a, b, c, x[(3 * i + 8) & 15], kSine[33 + i], 11)
      VYR_MD5_STEP(H, c, d, a, b, x[(3 * i + 11) & 15], kSine[34 + i], 16)
      VYR_MD5_STEP(H, b, c, d, a, x[(3 * i + 14) & 15], kSine[35 + i], 23)
    }
    for (int i = 0; i < 16; i += 4) {
      VYR_MD5_STEP(I, a, b, c, d, x[(7 * i) & 15], kSine[48 + i], 6)
      VYR_MD5_STEP(I, d, a, b, c, x[(7 * i + 7) & 15], kSine[49 + i], 10)
      VYR_MD5_STEP(I, c, d, a, b, x[(7 * i + 14) & 15], kSine[50 + i], 15)
      VYR_MD5_STEP(I, b, c, d, a, x[(7 * i + 21) & 15], kSine[51 + i], 21)
    }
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

}  // namespace

void Md5Start(Md5State* s) {
  s->a = 0x67452301;
  s->b = 0xefcdab89;
  s->c = 0x98badcfe;
  s->d = 0x10325476;
  s->length = 0;
}

void Md5Add(Md5State* s, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t used = static_cast<size_t>(s->length & 63);
  s->length += n;
  if (used) {
    const size_t take = n < 64 - used ? n : 64 - used;
    std::memcpy(s->buffer + used, p, take);
    used += take;
    p += take;
    n -= take;
    if (used < 64) return;
    Blocks(s, s->buffer, 1);
  }
  Blocks(s, p, n / 64);
  std::memcpy(s->buffer, p + (n & ~size_t{63}), n & 63);
}

void Md5Finish(Md5State* s, uint8_t digest[16]) {
  const uint64_t bits = s->length * 8;
  static const uint8_t kPad[64] = {0x80};
  const size_t used = static_cast<size_t>(s->length & 63);
  Md5Add(s, kPad, used < 56 ? 56 - used : 120 - used);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (8 * i));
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
