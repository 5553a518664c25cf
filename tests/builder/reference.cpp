/*
 * Decodes the main graphics file and the custom file's packed sections for the tests. ReadIndex
 * turns a whole file into sizes and offsets; an item whose two sizes differ then goes through
 * DecodeLzw and DecodeRunLength in that order. DecodeCustomLzw stands apart, with 32-bit words, a
 * code that widens and none that clears. The decoders keep no state between calls and return what
 * they have when the input runs out, so a caller must compare the result with the bytes it
 * expects.
 */
#include "builder/reference.h"

#include <algorithm>

namespace refread {

std::optional<Container> ReadIndex(const std::vector<uint8_t>& file) {
  Container c;
  if (file.size() < 2) return std::nullopt;
  size_t at = 0;
  int n;
  if (file[0] == 0x01 && file[1] == 0x80) {
    if (file.size() < 4) return std::nullopt;
    c.littleEndian = true;
    n = Le16(file, 2);
    at = 4;
  } else {
    n = Be16(file, 0);
    at = 2;
  }
  c.header = at + 4 * static_cast<size_t>(n);
  if (file.size() < c.header) return std::nullopt;
  auto word = [&](size_t p) { return c.littleEndian ? Le16(file, p) : Be16(file, p); };
  size_t offset = c.header;
  for (int i = 0; i < n; ++i) {
    c.packed.push_back(word(at + 2 * i));
    // All packed sizes come first and all unpacked sizes after them, hence n + i.
    c.unpacked.push_back(word(at + 2 * (n + i)));
    c.offsets.push_back(offset);
    offset += c.packed.back();
  }
  if (offset != file.size()) return std::nullopt;  // the file ends with the last item
  return c;
}

std::vector<uint8_t> DecodeLzw(const uint8_t* in, size_t size, int* clears, int* widest) {
  std::vector<uint8_t> out;
  size_t inPos = 0;
  int width = 9, largest = 511, nextFree = 257;
  bool clear = false;
  uint8_t chunk[12] = {};
  int chunkBits = 0, bitPos = 0;
  if (clears) *clears = 0;
  if (widest) *widest = 9;
  auto getCode = [&]() -> int {
    // Codes are read in chunks of `width` bytes, which is eight codes. A clear or a new width
    // drops the rest of the chunk, as the encoder pads to the same boundary.
    if (clear || bitPos + width > chunkBits || nextFree > largest) {
      if (nextFree > largest) {
        ++width;
        // nextFree stops at 4096, so with this limit the width cannot grow past 12.
        largest = width == 12 ? 4096 : (1 << width) - 1;
      }
      if (clear) {
        width = 9;
        largest = 511;
        clear = false;
      }
      const size_t n = std::min<size_t>(width, size - inPos);
      if (n == 0) return -1;
      std::copy(in + inPos, in + inPos + n, chunk);
      inPos += n;
      chunkBits = static_cast<int>(n) * 8;
      bitPos = 0;
      if (widest) *widest = std::max(*widest, width);
      if (chunkBits < width) return -1;
    }
    int code = 0;
    for (int i = 0; i < width; ++i, ++bitPos) code |= (chunk[bitPos / 8] >> (bitPos % 8) & 1) << i;
    return code;
  };
  std::vector<int> prefix(4096), suffix(4096);
  int old = getCode();
  if (old < 0) return out;
  int finchar = old;
  out.push_back(static_cast<uint8_t>(old));
  std::vector<uint8_t> stack;
  for (;;) {
    int code = getCode();
    if (code < 0) break;
    if (code == 256) {
      if (clears) ++*clears;
      // The first code after a clear also adds an entry. Starting at 256 lets it fall on the
      // number of the clear code itself, which no string can use.
      nextFree = 256;
      clear = true;
      code = getCode();
      if (code < 0) break;
    }
    const int incode = code;
    stack.clear();
    // The code is the entry about to be defined: the previous string followed by its own first
    // byte.
    if (code >= nextFree) {
      stack.push_back(static_cast<uint8_t>(finchar));
      code = old;
    }
    while (code >= 256) {
      stack.push_back(static_cast<uint8_t>(suffix[code]));
      code = prefix[code];
    }
    finchar = code;
    stack.push_back(static_cast<uint8_t>(code));
    out.insert(out.end(), stack.rbegin(), stack.rend());
    if (nextFree < 4096) {
      prefix[nextFree] = old;
      suffix[nextFree] = finchar;
      ++nextFree;
    }
    old = incode;
  }
  return out;
}

std::vector<uint8_t> DecodeRunLength(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  bool counting = false;
  uint8_t last = 0;
  for (uint8_t b : in) {
    if (counting) {
      // A literal 0x90 leaves `last` alone, so a later count still repeats the byte before it.
      if (b == 0) out.push_back(0x90);
      else out.insert(out.end(), b - 1, last);
      counting = false;
    } else if (b == 0x90) {
      counting = true;
    } else {
      out.push_back(b);
      last = b;
    }
  }
  return out;
}

std::vector<uint8_t> DecodeCustomLzw(const uint8_t* in, size_t words, size_t size) {
  std::vector<uint8_t> out;
  size_t word = 0;
  uint64_t buffer = 0;
  int left = 0;
  int width = 9;
  uint32_t capacity = 512, nextFree = 255;
  auto getCode = [&](uint32_t& code) -> bool {
    if (left >= width) {
      code = static_cast<uint32_t>(buffer & ((1u << width) - 1));
      buffer >>= width;
      left -= width;
      return true;
    }
    if (word >= words) return false;
    const uint32_t next = static_cast<uint32_t>(in[4 * word]) | in[4 * word + 1] << 8 | in[4 * word + 2] << 16 |
                          static_cast<uint32_t>(in[4 * word + 3]) << 24;
    ++word;
    const int low = width - left;
    // A code split over two words keeps its high bits in the older one. After three 9-bit codes 5
    // bits are left, and the next word's lowest 4 complete the fourth.
    code = static_cast<uint32_t>(buffer) << low | (next & ((1u << low) - 1));
    buffer = next >> low;
    left = 32 - low;
    return true;
  };
  std::vector<uint32_t> prefix(1 << 16), suffix(1 << 16);
  auto expand = [&](uint32_t code, std::vector<uint8_t>& s) {
    s.clear();
    while (code >= 256) {
      s.push_back(static_cast<uint8_t>(suffix[code]));
      code = prefix[code];
    }
    s.push_back(static_cast<uint8_t>(code));
    std::reverse(s.begin(), s.end());
  };
  uint32_t previous = 0, code = 0;
  bool first = true;
  std::vector<uint8_t> s, p;
  while (out.size() < size && getCode(code)) {
    // The highest code of each width carries no data: 511 raises the width to 10 and the capacity
    // to 1024, and the entries stay.
    if (!first && code == capacity - 1) {
      capacity *= 2;
      ++width;
      if (width > 16) break;
      continue;
    }
    if (first) {
      expand(code, s);
      ++nextFree;  // the unreachable entry 255
      first = false;
    } else {
      if (code >= nextFree) {
        expand(previous, p);
        s = p;
        s.push_back(p[0]);
      } else {
        expand(code, s);
      }
      prefix[nextFree] = previous;
      suffix[nextFree] = s[0];
      ++nextFree;
    }
    if (s.size() > 1024) break;
    out.insert(out.end(), s.begin(), s.end());
    previous = code;
  }
  // The last string may run past the wanted size.
  if (out.size() > size) out.resize(size);
  return out;
}

}  // namespace refread
