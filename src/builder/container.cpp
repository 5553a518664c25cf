/*
 * Builds the main graphics file in memory: each item is optionally packed by a run-length stage
 * and then LZW, and the results are joined behind an index of sizes. The LZW encoder owns the
 * dictionary and tells CodeWriter the next free code with each code it sends; the writer derives
 * the code width from that alone. Encoder and decoder must change width at the same code, so the
 * order of sending a code and adding an entry matters.
 */
#include "builder/container.h"

#include <unordered_map>

namespace builder {

namespace {

constexpr int kRunEscape = 0x90;
constexpr int kClearCode = 256;
constexpr int kFirstFree = 257;
constexpr int kCodeLimit = 4096;  // 12-bit codes
constexpr int kMaxWidth = 12;

// The code writer of compress: a chunk of `width` bytes holds eight codes; a
// chunk is written whole when it fills, and padded to its full size when the
// width changes or a clear is sent.
struct CodeWriter {
  std::vector<uint8_t>& out;
  int width = 9;
  int largest = 511;
  uint8_t chunk[kMaxWidth] = {};
  int bits = 0;  // bits used in the chunk

  // nextFree is the value before the caller adds its new entry. The code goes out at the old
  // width, and only the codes after it use the new one: with nextFree at 512, above 511, the next
  // code has 10 bits.
  void Put(int code, int nextFree, bool clear) {
    for (int i = 0; i < width; ++i, ++bits)
      if (code >> i & 1) chunk[bits / 8] = static_cast<uint8_t>(chunk[bits / 8] | 1 << (bits % 8));
    if (bits == width * 8) Flush(width);
    if (nextFree > largest || clear) {
      // Nothing is padded if the chunk has just been written full.
      if (bits > 0) Flush(width);
      if (clear) {
        width = 9;
        largest = 511;
      } else {
        ++width;
        // At 12 bits the limit is 4096 instead of 4095. nextFree stops at 4096, so the width can
        // never grow to 13 and overrun the chunk.
        largest = width == kMaxWidth ? kCodeLimit : (1 << width) - 1;
      }
    }
  }
  void Flush(int bytes) {
    out.insert(out.end(), chunk, chunk + bytes);
    for (uint8_t& b : chunk) b = 0;
    bits = 0;
  }
  void End() {
    // The last chunk is cut to the bytes in use: two 9-bit codes end as 3 bytes, not 9.
    if (bits > 0) Flush((bits + 7) / 8);
  }
};

}  // namespace

std::vector<uint8_t> EncodeRunLength(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < data.size()) {
    const uint8_t b = data[i];
    // An escape byte is never run-coded, so three of them become six bytes. A count of 0 can only
    // mean the literal, since real runs count from 3.
    if (b == kRunEscape) {
      out.push_back(kRunEscape);
      out.push_back(0);
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < data.size() && data[i + n] == b && n < 255) ++n;
    // A coded run takes three bytes, so shorter ones stay as they are. A run of 300 is split into
    // 255 and 45.
    if (n >= 3) {
      out.push_back(b);
      out.push_back(kRunEscape);
      out.push_back(static_cast<uint8_t>(n));
    } else {
      out.insert(out.end(), n, b);
    }
    i += n;
  }
  return out;
}

// Three bytes of 65 send code 65, add the pair as 257, then match it and send 257. The longest
// known match is always held in prefix and sent when the next byte breaks it.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  if (data.empty()) return out;
  CodeWriter writer{out};
  std::unordered_map<uint32_t, int> dictionary;  // (prefix << 8 | byte) -> code
  int nextFree = kFirstFree;
  int prefix = data[0];
  for (size_t i = 1; i < data.size(); ++i) {
    const uint8_t c = data[i];
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | c;
    const auto found = dictionary.find(key);
    if (found != dictionary.end()) {
      prefix = found->second;
      continue;
    }
    writer.Put(prefix, nextFree, false);
    // With all codes used, the pair that broke the match is not added. The byte c still starts the
    // next match after the clear.
    if (nextFree < kCodeLimit) {
      dictionary.emplace(key, nextFree++);
    } else {
      // Full: start again with an empty dictionary.
      writer.Put(kClearCode, nextFree, true);
      dictionary.clear();
      nextFree = kFirstFree;
    }
    prefix = c;
  }
  writer.Put(prefix, nextFree, false);
  writer.End();
  return out;
}

std::vector<uint8_t> PackItem(const std::vector<uint8_t>& data) { return EncodeLzw(EncodeRunLength(data)); }

bool WriteGraphicsContainer(const std::vector<GraphicsItem>& items, const ContainerOptions& options,
                            std::vector<uint8_t>& out, std::string& error) {
  const size_t n = items.size();
  if (n == 0 || n > 0xFFFF) {
    error = "the item count must be 1 to 65535";
    return false;
  }
  if (!options.littleEndian && n == 384) {
    error = "384 items cannot be told from the little-endian marker in the big-endian form";
    return false;
  }
  std::vector<std::vector<uint8_t>> stored(n);
  for (size_t i = 0; i < n; ++i) {
    // Sizes are 16-bit fields in the index. Item 0 gets no special treatment here; its mayPack
    // flag must be cleared by the caller.
    const std::vector<uint8_t>& raw = items[i].bytes;
    if (raw.size() > 0xFFFF) {
      error = "item " + std::to_string(i) + " is larger than 65535 bytes";
      return false;
    }
    stored[i] = raw;
    if (options.pack && items[i].mayPack && !raw.empty()) {
      std::vector<uint8_t> packed = PackItem(raw);
      // A packed item must be strictly smaller: equal sizes mean "stored".
      if (packed.size() < raw.size()) stored[i] = std::move(packed);
    }
  }
  // Cleared only after all checks, so a refused call leaves out as it was.
  out.clear();
  auto put16 = [&](size_t v) {
    if (options.littleEndian) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    } else {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    }
  };
  if (options.littleEndian) {
    out.push_back(0x01);
    out.push_back(0x80);
  }
  put16(n);
  // Stored sizes come first, then unpacked sizes, then the data. No offsets are written: an item's
  // place follows from adding up the stored sizes before it.
  for (size_t i = 0; i < n; ++i) put16(stored[i].size());
  for (size_t i = 0; i < n; ++i) put16(items[i].bytes.size());
  for (size_t i = 0; i < n; ++i) out.insert(out.end(), stored[i].begin(), stored[i].end());
  return true;
}

}  // namespace builder
