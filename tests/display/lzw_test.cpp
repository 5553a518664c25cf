/*
 * Tests the two-stage decoder, LZW codes followed by run-length expansion, on streams from the
 * compress program and on streams built code by code with CodeWriter. Most tests go through
 * Decode, which sets up a fresh decoder, runs it once and returns the bytes with the final status.
 * The last two also call the decoder directly, for an empty stream and for output taken in pieces.
 * Together they fix when codes widen, what counts as damage and how a full output differs from the
 * end.
 */
#include "display/lzw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/graphics_writer.h"

namespace {

using vyrtest::Bytes;
using vyrtest::CodeWriter;

// Two digits make a byte; an odd digit at the end is ignored.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct Result {
  Bytes out;
  LzwStatus status;
};

// The output is sized to the capacity first and then cut to the number of bytes the decoder
// reports, so r.out holds decoded bytes alone.
Result Decode(const Bytes& in, size_t capacity = 1 << 20) {
  auto s = std::make_unique<LzwRleDecoder>();
  StartLzwRle(s.get(), in.data(), in.size());
  Result r;
  r.out.resize(capacity);
  r.out.resize(DecodeLzwRle(s.get(), r.out.data(), capacity, &r.status));
  return r;
}


// Streams written by `compress -b 12` with the three header bytes taken off.
const char* kToBeStream = "549e0829f2448a932754020e2ca890a04184";
const char* kFourLetterStream =
    "418208194244c8c021428210214844a0c3820d13061cb850e1108604050e4c1831a141210b2f66fcd83008c28021314a"
    "3488b061469417570e11785161c5982089141469f2e5c585151f5aec89b261d09605519a5ce89125c496314d2a94c894"
    "a5c3992705ee5c0a92e6d48c3303fe044a51e74cb3362982e448d3ec48a96a27e6e4983168c2b05a079a3ca8b027c2b3"
    "20c3ce1dfaf6e34fbf7fa5c22c7910e1ddbc1109eaad69f326c1cb3afb56dd4b54adcec87e5d3ed5e9b42045b11e1dea"
    "652ab9b3d6a9100d9ad618b0f6469c9f451ad45a32eb67a24c812e65785bb2eebd5dc92eed7b37735dac580d97d43ad3"
    "63c5e0923f1bbd2c5b7675888ac5d2fedd9c77cc92ce2db674d8736352ce7babdb4cfbf16e58e11b0dbb3fc852affac7"
    "50c9e6925312fd24116d5da9879b7053a9965c5b6841865a669f7d4454758e51c5d2611cc5e6954810bd379c6d2879f4"
    "d2807d59449a513601665657009e345a601db67716868119b51273531d1851479291c49e7e784594564516e247d75cbb"
    "c9c8d877ceb1165f515c59d722665c0d881f77bb254721542f46559355a2b9655a5523f1a71e9a63ae49e28779e524df"
    "8d431d05dd65cc1178d6807f39565b88da39f6979c1b21461c729c41a9604e15a2171d53b5291592627579771946913e"
    "365c7367210714502739d5969f72ce76955021c979626e6be5f4da7659c9065357cfb505175ab536d9e687fd2549d25a"
    "ccd5b413456089d9676b9f6ab6db446ea9485a753b2685e56ccf4a8b9e45bb6da5d158bde698615a973e37ac5964412b"
    "ddaaad6607ae5c0719a56d56c839f55d65325e3a51a551456aab5c2ea5a8975580715420435cdd072a9263e1e95850e5"
    "42f76c83cb251693a0c689e5a754418ad71b65dee97bd76aec6984d6b0158f99597c1966f8625ee251771d884d61256d"
    "4d17a7cad74e18a199e4729e7186df75edee246d7e0faf1c99a698e2b6178b82beb7327bbdc1489cd49ab62b7251a70d"
    "07566e2dadb6226cf38505a691d812f793b00c3e442aa4fb49255a898cfe35aea6cc0eea566ba462089ccc069a461792"
    "1fb79a5ea1500b6b7662eea944d3c78b7f37d28f30412bf75bd399f76fd6a879b556bd428348d848ebfd3b254e0adabb"
    "a77b154eebb9c96eb3b621a3c5cdbb5452c14d04276aadfd297287641d989dbb1806e7d29ee3451d945851f3045ea73f"
    "8afd298d7af30e626632b9077689b5d13ce5db5a76341f6bdb454a2185b34bad19e2b43798ed55a46d8b15f2fde96daf"
    "8ec4f31759f33ad2542c43decff7b1bbab89ca6466961c6285ea581cab0bf058a411603da73ff04bcc76bab495b5808a"
    "7f1df35a77fa22923eb58f583dba4f82d4951d13b9c54b4b5b9252c064b5679d2630752a94ccd01326ca5c0c2c7379de"
    "4b00"
;

// Rebuilds the plain text of kFourLetterStream. The multiplier, the seed and the choice of bits 16
// and 17 must stay as they are, or the text no longer matches the stream.
Bytes FourLetters(size_t n) {
  uint32_t x = 12345;
  Bytes out;
  for (size_t i = 0; i < n; ++i) {
    x = (x * 1103515245u + 12345u) & 0x7fffffffu;
    out.push_back(static_cast<uint8_t>("ABCD"[(x >> 16) & 3]));
  }
  return out;
}

TEST(LzwTest, StreamsOfTheCompressProgramDecode) {
  Result r = Decode(FromHex(kToBeStream));
  // The streams carry no end code; running out of input is the normal end.
  EXPECT_EQ(r.status, LZW_END);
  EXPECT_EQ(vyrtest::ToString(r.out), "TOBEORNOTTOBEORTOBEORNOT");
  // 3000 bytes: the codes grow to 10 and 11 bits on the way.
  r = Decode(FromHex(kFourLetterStream));
  EXPECT_EQ(r.status, LZW_END);
  EXPECT_EQ(r.out, FourLetters(3000));
}

TEST(LzwTest, ACodeOneAheadOfTheDictionaryRepeatsThePreviousString) {
  CodeWriter w;
  w.Add('A', 9);
  w.Add(257, 9);  // not yet made: "A" + 'A'
  w.Add(258, 9);  // again: "AA" + 'A'
  // The three codes give "A", "AA" and "AAA", six letters in all.
  EXPECT_EQ(vyrtest::ToString(Decode(w.Take()).out), "AAAAAA");
}

TEST(LzwTest, CodesWidenAtFiveHundredTwelveAndAClearNarrowsThem) {
  CodeWriter w;
  Bytes expected;
  // The first code makes no entry and the other 255 fill 257 to 511. The 256 codes also fill 32
  // whole chunks, so the change to ten bits needs no EndChunk.
  for (int i = 0; i < 256; ++i) {
    w.Add('A' + i % 26, 9);
    expected.push_back(static_cast<uint8_t>('A' + i % 26));
  }
  // The next free code is 512 now: ten bits, from a new chunk.
  w.Add(257, 10);  // entry 257 is "AB"
  w.Add('Z', 10);
  w.Add(256, 10);  // clear; the rest of the chunk is dropped
  // Pads to the full 10 bytes of the chunk. Without it the nine-bit codes would start inside bytes
  // the decoder skips after a clear.
  w.EndChunk();
  w.Add('x', 9);
  w.Add('y', 9);
  w.Add(257, 9);  // made anew after the clear: the entry at 256 is never used, 257 is "xy"
  for (char c : std::string("ABZxyxy")) expected.push_back(static_cast<uint8_t>(c));
  const Result r = Decode(w.Take());
  EXPECT_EQ(r.status, LZW_END);
  EXPECT_EQ(r.out, expected);
}

// The count includes the byte already written, so 41 90 04 gives four bytes and a count of 1 adds
// none. An escaped 0x90 does not become the byte to repeat: in the third case 90 03 adds two more
// 0x41.
TEST(LzwTest, RunLengthStage) {
  const struct {
    Bytes in, out;
  } cases[] = {
      {{0x41, 0x90, 0x04}, {0x41, 0x41, 0x41, 0x41}},
      {{0x41, 0x90, 0x00}, {0x41, 0x90}},
      {{0x41, 0x90, 0x00, 0x90, 0x03}, {0x41, 0x90, 0x41, 0x41}},
      {{0x41, 0x90, 0x01}, {0x41}},
      {{0x41, 0x42, 0x90, 0x02, 0x90}, {0x41, 0x42, 0x42}},  // a marker at the very end writes nothing
  };
  for (const auto& c : cases) {
    const Result r = Decode(vyrtest::LiteralLzw(c.in));
    EXPECT_EQ(r.status, LZW_END);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(LzwTest, DamagedStreamsStop) {
  CodeWriter first;
  first.Add(300, 9);  // the first code must be a byte
  EXPECT_EQ(Decode(first.Take()).status, LZW_DAMAGED);
  CodeWriter ahead;
  ahead.Add('A', 9);
  ahead.Add('B', 9);
  // A and B have made entry 257, so 258 would be accepted as the entry about to be made, but 260
  // cannot exist yet.
  ahead.Add(260, 9);  // two ahead of the dictionary
  const Result r = Decode(ahead.Take());
  EXPECT_EQ(r.status, LZW_DAMAGED);
  // Bytes decoded before the damage are still returned.
  EXPECT_EQ(vyrtest::ToString(r.out), "AB");
  // No codes at all: an empty stream.
  auto s = std::make_unique<LzwRleDecoder>();
  // A null input is allowed here because its length is 0.
  StartLzwRle(s.get(), nullptr, 0);
  LzwStatus status;
  uint8_t out[4];
  EXPECT_EQ(DecodeLzwRle(s.get(), out, sizeof out, &status), 0u);
  EXPECT_EQ(status, LZW_END);
  EXPECT_TRUE(LzwStreamWasEmpty(s.get()));
}

TEST(LzwTest, OutputStopsAtItsCapacityAndGoesOnLater) {
  // 255 bytes from three input bytes, never past the output.
  Result r = Decode(vyrtest::LiteralLzw({0x41, 0x90, 0xFF}), 10);
  EXPECT_EQ(r.status, LZW_OUTPUT_FULL);
  EXPECT_EQ(r.out, Bytes(10, 0x41));
  // Room for exactly 255 bytes is enough: output that fills up just as the input finishes counts
  // as the end.
  EXPECT_EQ(Decode(vyrtest::LiteralLzw({0x41, 0x90, 0xFF}), 255).status, LZW_END);
  // A long item decoded in pieces equals the whole.
  Bytes plain;
  // Every seventh byte is 0x90, so escapes fall at many different places relative to the piece
  // boundaries.
  for (int i = 0; i < 40000; ++i) plain.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0x90 : (i * 31) >> 5));
  // Kept in a local because the decoder goes on reading this input over many calls.
  const Bytes packed = vyrtest::PackItem(plain);
  auto s = std::make_unique<LzwRleDecoder>();
  StartLzwRle(s.get(), packed.data(), packed.size());
  Bytes out;
  LzwStatus status;
  do {
    // 777 does not divide 40000, so the data comes as 51 full pieces and one of 373 bytes. A run
    // or string cut by a boundary must continue in the next call.
    uint8_t piece[777];
    const size_t n = DecodeLzwRle(s.get(), piece, sizeof piece, &status);
    out.insert(out.end(), piece, piece + n);
  } while (status == LZW_OUTPUT_FULL);
  // The loop also stops on damage, so the status has to be checked before the bytes mean anything.
  EXPECT_EQ(status, LZW_END);
  EXPECT_EQ(out, plain);
}

}  // namespace
