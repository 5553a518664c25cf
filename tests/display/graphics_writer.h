// A small writer of graphics files for the tests and the fuzz seeds: enough
// to make every path of the readers run (both index forms, stored and packed
// items, custom sections). Its packer emits literal codes only, so it is
// simple to check by hand; it is not the data builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vyrtest {

using Bytes = std::vector<uint8_t>;

// Codes packed least significant bit first into chunks of `width` bytes, as
// the graphics file's decoder takes them.
class CodeWriter {
 public:
  void Add(uint32_t code, int width);
  // Fills the rest of the current chunk (the decoder drops it).
  void EndChunk();
  Bytes Take();

 private:
  Bytes out_;
  uint64_t bits_ = 0;      // bits written into the current chunk
  int chunkWidth_ = 9;     // the width the current chunk was started with
  size_t chunkStart_ = 0;  // where the current chunk began
};

// 0x90 becomes 0x90 0x00; a run of 3 to 255 equal bytes b becomes b 0x90 n.
Bytes RunLengthEncode(const Bytes& plain);
// Every byte as a literal code, a clear code every 200 codes.
Bytes LiteralLzw(const Bytes& bytes);
// The packed form of an item's bytes.
inline Bytes PackItem(const Bytes& plain) { return LiteralLzw(RunLengthEncode(plain)); }

struct ItemSpec {
  Bytes bytes;          // the unpacked bytes
  bool packed = false;  // stored packed (its packed size must differ)
};
Bytes GraphicsFile(const std::vector<ItemSpec>& items, bool littleEndian);

// A compressed picture of one colour.
Bytes FlatPicture(int width, int height, int colour);

// The custom file's LZW variant, literal codes only, with the widen codes.
Bytes VariantLzw(const Bytes& bytes);
struct SectionSpec {
  int32_t type, id;
  Bytes bytes;  // unpacked
};
Bytes CustomFile(const std::vector<SectionSpec>& sections);

void WriteFileBytes(const std::string& path, const Bytes& bytes);
std::string ToString(const Bytes& b);

}  // namespace vyrtest
