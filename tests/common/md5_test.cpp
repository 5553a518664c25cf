/*
 * Checks MD5 hashing two ways: fixed texts must give known digests, and one buffer fed piecewise
 * through Md5Start, Md5Add and Md5Finish must match a single Md5Digest call. Digests are compared
 * as lowercase hex, so a mismatch prints readably.
 */
#include "common/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t digest[16]) {
  std::string s;
  // Two digits plus the null snprintf writes; the zero padding keeps byte 7 as "07".
  char b[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(b, sizeof b, "%02x", digest[i]);
    s += b;
  }
  return s;
}

// The test suite of RFC 1321.
TEST(Md5Test, ReferenceVectors) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    uint8_t digest[16];
    // The length leaves out the terminating null: "abc" is hashed as 3 bytes.
    Md5Digest(c.text, std::string(c.text).size(), digest);
    EXPECT_EQ(Hex(digest), c.digest) << c.text;
  }
}

// Any split of the input into pieces gives the digest of the whole.
TEST(Md5Test, PiecesGiveTheSameDigestAsTheWhole) {
  std::vector<uint8_t> data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  uint8_t whole[16];
  Md5Digest(data.data(), data.size(), whole);
  // Sizes on both sides of MD5's 64-byte block and of byte 56, where the padding's length field
  // begins.
  for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
    Md5State s;
    Md5Start(&s);
    // The last piece may be shorter: at 64, 46 full pieces cover 2944 bytes and 56 remain.
    for (size_t at = 0; at < data.size(); at += piece)
      Md5Add(&s, data.data() + at, std::min(piece, data.size() - at));
    uint8_t digest[16];
    Md5Finish(&s, digest);
    EXPECT_EQ(Hex(digest), Hex(whole)) << piece;
  }
}

}  // namespace
