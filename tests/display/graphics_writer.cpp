/*
 * Builds the byte streams that the display tests feed to the readers. An item passes through
 * run-length encoding, then becomes nine-bit literal codes, and GraphicsFile puts the results
 * behind an index of sizes. Custom files take another route: VariantLzw packs their sections into
 * 32-bit words and CustomFile lays out the table. Sizes are written unchecked, so callers must
 * keep them within their fields.
 */
#include "display/graphics_writer.h"

#include <cstdio>

namespace vyrtest {

// A chunk is width bytes, which is exactly 8 codes: 72 bits for nine-bit codes. It closes only
// when the bit count hits that total, so the width may change only at a chunk boundary, reached by
// 8 codes or by EndChunk.
void CodeWriter::Add(uint32_t code, int width) {
  if (bits_ == 0) {
    chunkWidth_ = width;
    chunkStart_ = out_.size();
  }
  for (int i = 0; i < width; ++i) {
    const uint64_t bit = bits_ + static_cast<uint64_t>(i);
    const size_t at = chunkStart_ + static_cast<size_t>(bit / 8);
    if (at >= out_.size()) out_.push_back(0);
    if (code >> i & 1) out_[at] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  bits_ += static_cast<uint64_t>(width);
  if (bits_ == static_cast<uint64_t>(chunkWidth_) * 8) bits_ = 0;
}

void CodeWriter::EndChunk() {
  // A chunk just completed by its eighth code needs no padding; without this test a whole empty
  // chunk would be added.
  if (bits_ == 0) return;
  out_.resize(chunkStart_ + static_cast<size_t>(chunkWidth_), 0);
  bits_ = 0;
}

Bytes CodeWriter::Take() { return out_; }

// Runs stop at 255 to fit the count byte: 300 equal bytes become a run of 255 and one of 45. Runs
// of two stay as they are, since the run form takes three bytes.
Bytes RunLengthEncode(const Bytes& plain) {
  Bytes out;
  for (size_t i = 0; i < plain.size();) {
    const uint8_t b = plain[i];
    size_t n = 1;
    while (i + n < plain.size() && plain[i + n] == b && n < 255) ++n;
    // 0x90 is the marker itself, so it is escaped one at a time, even inside a run of 0x90.
    if (b == 0x90) {
      out.push_back(0x90);
      out.push_back(0x00);
      i += 1;
    } else if (n >= 3) {
      out.push_back(b);
      out.push_back(0x90);
      out.push_back(static_cast<uint8_t>(n));
      i += n;
    } else {
      out.push_back(b);
      i += 1;
    }
  }
  return out;
}

Bytes LiteralLzw(const Bytes& bytes) {
  CodeWriter w;
  int sinceClear = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // After 200 codes the decoder's next free entry is 456, below 512, so nine bits still suffice.
    // 200 codes also fill 25 chunks exactly, so the clear code opens a new one.
    if (sinceClear == 200) {
      w.Add(256, 9);
      w.EndChunk();
      sinceClear = 0;
    }
    w.Add(bytes[i], 9);
    ++sinceClear;
  }
  return w.Take();
}

Bytes GraphicsFile(const std::vector<ItemSpec>& items, bool littleEndian) {
  std::vector<Bytes> stored;
  for (const auto& item : items) stored.push_back(item.packed ? PackItem(item.bytes) : item.bytes);
  Bytes out;
  // Keeps the low 16 bits, so the item count and both sizes of an item must stay below 65536.
  auto word = [&](uint32_t v) {
    if (littleEndian) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    } else {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    }
  };
  if (littleEndian) {
    out.push_back(0x01);
    out.push_back(0x80);
  }
  word(static_cast<uint32_t>(items.size()));
  for (const auto& s : stored) word(static_cast<uint32_t>(s.size()));
  for (const auto& item : items) word(static_cast<uint32_t>(item.bytes.size()));
  for (const auto& s : stored) out.insert(out.end(), s.begin(), s.end());
  return out;
}

Bytes FlatPicture(int width, int height, int colour) {
  Bytes out = {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
               static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
  // Rows are padded to whole groups of 16 pixels: 40 by 3 gives 48 * 3 = 144, and colour 9 is then
  // written as C9 00 8F.
  int pixels = (width + 15) / 16 * 16 * height;
  while (pixels > 0) {
    // The length is stored less one in 16 bits, so one run covers at most 65536 pixels.
    const int n = pixels > 65536 ? 65536 : pixels;
    out.push_back(static_cast<uint8_t>(0xC0 | colour));
    out.push_back(static_cast<uint8_t>((n - 1) >> 8));
    out.push_back(static_cast<uint8_t>(n - 1));
    pixels -= n;
  }
  return out;
}

Bytes VariantLzw(const Bytes& bytes) {
  Bytes out;
  uint32_t word = 0;
  int used = 0;
  auto flush = [&] {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    word = 0;
    used = 0;
  };
  auto put = [&](uint32_t code, int width) {
    const int left = 32 - used;
    if (width <= left) {
      word |= code << used;
      used += width;
      if (used == 32) flush();
      return;
    }
    // With 27 bits used, a nine-bit code puts its high 5 bits into bits 27 to 31 and its low 4
    // bits at the bottom of the next word.
    const int low = width - left;  // the bits left take the code's high part
    word |= (code >> low) << used;
    flush();
    word = code & ((1u << low) - 1);
    used = low;
  };
  uint32_t nextFree = 255, capacity = 512;
  int width = 9;
  for (size_t i = 0; i < bytes.size(); ++i) {
    put(bytes[i], width);
    nextFree = i == 0 ? 256 : nextFree + 1;
    // The highest code of the current width is kept as the widen signal. After 256 bytes nextFree
    // is 511, so 511 goes out in nine bits and the next byte takes ten. At the end of the data no
    // signal is written.
    if (nextFree == capacity - 1 && i + 1 < bytes.size()) {
      put(capacity - 1, width);
      capacity *= 2;
      ++width;
    }
  }
  if (used) flush();
  return out;
}

Bytes CustomFile(const std::vector<SectionSpec>& sections) {
  Bytes out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out = {'V', 'Y', 'R', 'g'};
  put32(0);
  put32(static_cast<uint32_t>(sections.size()));
  std::vector<Bytes> packed;
  // Packed before the table is written, because the table needs the sizes and the offsets that
  // follow from them.
  for (const auto& s : sections) packed.push_back(VariantLzw(s.bytes));
  // Offsets count from the start of the file: 12 header bytes plus nine 32-bit fields a section,
  // so two sections start their data at 84.
  uint32_t offset = 12 + 36 * static_cast<uint32_t>(sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    put32(static_cast<uint32_t>(sections[i].type));
    put32(static_cast<uint32_t>(sections[i].id));
    put32(static_cast<uint32_t>(packed[i].size()));
    put32(static_cast<uint32_t>(sections[i].bytes.size()));
    put32(offset);
    for (int k = 0; k < 4; ++k) put32(0);
    offset += static_cast<uint32_t>(packed[i].size());
  }
  for (const auto& p : packed) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // Failure is silent: the caller finds out when the file turns out to be missing or old.
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace vyrtest
