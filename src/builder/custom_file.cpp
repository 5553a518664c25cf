#include "builder/custom_file.h"

#include <map>

#include "builder/bytes.h"
#include "builder/canvas.h"
#include "builder/demo_art.h"
#include "builder/demo_designs.h"
#include "builder/demo_things.h"
#include "builder/picture_encoder.h"

namespace builder {

namespace {

struct WordWriter {
  std::vector<uint8_t>& out;
  uint32_t word = 0;
  int used = 0;  // bits of the word filled, from the low end

  void Put(uint32_t code, int width) {
    const int left = 32 - used;
    if (width <= left) {
      word |= code << used;
      used += width;
    } else {
      // The bits that fit are the code's high part; its low part starts the
      // next word.
      const int low = width - left;
      word |= (code >> low) << used;
      used = 32;
      Flush();
      word = code & ((1u << low) - 1);
      used = low;
    }
    if (used == 32) Flush();
  }
  void Flush() {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    word = 0;
    used = 0;
  }
  void End() {
    if (used > 0) Flush();
  }
};

// Section bytes of the demo.
std::vector<uint8_t> Bmp(int width, int height, int bitsPerPixel, int colours, const Canvas& art) {
  // A bottom-up BMP image of the canvas, one palette entry per colour.
  const int rowBytes = bitsPerPixel == 8 ? (width + 1) / 2 * 2 : (width + 1) / 2;
  ByteImage b(54);
  b.Text(0, "BM");
  const uint32_t size = 54 + 4 * colours + rowBytes * height;
  b.Le32(2, size);
  b.Le32(10, 54 + 4 * colours);
  b.Le32(14, 40);
  b.Le32(18, width);
  b.Le32(22, height);
  b.Le16(26, 1);
  b.Le16(28, bitsPerPixel);
  b.Le32(34, rowBytes * height);
  b.Le32(46, colours);
  static const uint8_t kRgb[16][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                      {36, 36, 36},    {72, 72, 72}, {109, 109, 109}, {145, 145, 145},
                                      {182, 182, 182}, {0, 0, 0},   {0, 0, 72},  {0, 72, 0},
                                      {72, 0, 0},      {145, 0, 0}, {0, 145, 0}, {0, 0, 145}};
  for (int c = 0; c < colours; ++c) {
    b.U8(54 + 4 * c, kRgb[c % 16][2]);
    b.U8(54 + 4 * c + 1, kRgb[c % 16][1]);
    b.U8(54 + 4 * c + 2, kRgb[c % 16][0]);
    b.U8(54 + 4 * c + 3, 0);
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < width; ++x) {
      const int c = PlanarPixel(art.bitmap.data(), art.stride, x, y);
      if (bitsPerPixel == 8) row[static_cast<size_t>(x)] = static_cast<uint8_t>(c);
      else row[static_cast<size_t>(x / 2)] = static_cast<uint8_t>(row[x / 2] | (x % 2 ? c : c << 4));
    }
    b.Append(row);
  }
  return b.bytes;
}

std::vector<uint8_t> Overlay() {
  Canvas art(224, 136, kNavy);
  art.Frame(2, 2, 221, 133, kWhite);
  art.Text(40, 56, "OVERLAY", kWhite, 3);
  return Bmp(224, 136, 8, 16, art);
}

std::vector<uint8_t> Sound() {
  // Decoded: a 44-byte WAVE header (only the sample count at 40 is read)
  // and the samples; stored as differences to the previous byte.
  const int samples = 2000;
  ByteImage wave(44);
  wave.Text(0, "RIFF");
  wave.Le32(4, samples + 36);
  wave.Text(8, "WAVEfmt ");
  wave.Le32(16, 16);
  wave.Le16(20, 1);
  wave.Le16(22, 1);
  wave.Le32(24, 11025);
  wave.Le32(28, 11025);
  wave.Le16(32, 1);
  wave.Le16(34, 8);
  wave.Text(36, "data");
  wave.Le32(40, samples);
  for (int i = 0; i < samples; ++i) wave.U8(44 + static_cast<size_t>(i), (i / 10) % 2 ? 200 : 56);
  std::vector<uint8_t> out(wave.bytes.size());
  uint8_t previous = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint8_t>(wave.bytes[i] - previous);
    previous = wave.bytes[i];
  }
  return out;
}

std::vector<uint8_t> SectionPicture() {
  // i32 width (a multiple of 16), then the four-plane rows.
  Canvas art(32, 16, kGrey2);
  art.Frame(0, 0, 31, 15, kWhite);
  art.Text(4, 5, "BG", kWhite);
  ByteImage b(4);
  b.Le32(0, 32);
  b.Append(art.bitmap);
  return b.bytes;
}

std::vector<uint8_t> Palette() {
  // 512 RGB555 words, one per 9-bit colour.
  ByteImage b(1024);
  for (int c = 0; c < 512; ++c) {
    const int r = c >> 6 & 7, g = c >> 3 & 7, bl = c & 7;
    b.Le16(2 * static_cast<size_t>(c), (r * 31 / 7) << 10 | (g * 31 / 7) << 5 | (bl * 31 / 7));
  }
  return b.bytes;
}

// A hooded wraith holding a lantern in its right hand (the picture's left),
// in one of its four views: 0 front, 1 side, 2 back, 3 attack.
Canvas Wraith(int view) {
  Canvas c(kAlternateWidth, kAlternateRows, kNavy);
  const bool side = view == 1, back = view == 2, attack = view == 3;
  // The cloak, wider at the hem, and the hood.
  for (int y = 10; y < kAlternateRows; ++y) {
    const int half = 6 + (y - 10) * 8 / (kAlternateRows - 10);
    const int middle = side ? 18 : 16;
    c.Fill(middle - half, y, middle + half - 1, y, kGrey2);
  }
  c.Ellipse(side ? 18 : 16, 8, 7, 7, kGrey3, true);
  if (!back) {
    c.Ellipse(side ? 22 : 16, 9, side ? 3 : 4, 4, kBlack, true);
    if (side) {
      c.Fill(23, 8, 24, 9, kRed);
    } else {
      c.Fill(13, 8, 14, 9, kRed);
      c.Fill(18, 8, 19, 9, kRed);
    }
  } else {
    c.Line(16, 12, 16, kAlternateRows - 2, kGrey1);  // the cloak's seam
  }
  if (attack) {
    // Both arms raised, claws spread, the mouth open.
    c.Line(8, 16, 1, 4, kGrey3);
    c.Line(23, 16, 30, 4, kGrey3);
    for (int k = -1; k <= 1; ++k) {
      c.Line(1, 4, 1 + 2 * k, 0, kOlive);
      c.Line(30, 4, 30 + 2 * k, 0, kOlive);
    }
    c.Fill(15, 11, 16, 12, kRed);
  } else if (!back) {
    // The lantern on its chain, on the picture's left only.
    const int x = side ? 27 : 4;
    c.Line(x, 18, x, 24, kGrey4);
    c.Fill(x - 2, 25, x + 2, 30, kOlive);
    c.Fill(x - 1, 26, x + 1, 29, kWhite);
  }
  return c;
}

std::vector<uint8_t> AlternateMonster() {
  ByteImage b(188);
  b.Le16(4, 0x3c);  // picture flags: a mirrorable front, side, back and attack views
  for (int v = 0; v < 3; ++v) {  // front, side, attack: bytes a row, rows
    b.U8(30 + 2 * static_cast<size_t>(v), kAlternateWidth / 2);
    b.U8(31 + 2 * static_cast<size_t>(v), kAlternateRows);
  }
  b.U8(36, kNavy);  // transparent colour
  // The same places as the tables' creatures.
  WriteCreaturePlaces(b, 38);
  for (int v = 0; v < 4; ++v) {
    const Canvas art = Wraith(v);
    b.Le32(148 + 4 * static_cast<size_t>(v), static_cast<uint32_t>(b.bytes.size() - 188));
    b.Append(art.bitmap);
  }
  return b.bytes;
}

std::vector<uint8_t> WallDecorations() {
  ByteImage b(80);
  for (int p = 0; p < 13; ++p) {
    const int bpr = p >= 10 ? 16 : 8, rows = p >= 10 ? 32 : 16;
    const size_t at = 6 * static_cast<size_t>(p);
    b.U8(at, 20 + 10 * (p % 10));
    b.U8(at + 1, 20 + 10 * (p % 10) + bpr * 2 - 1);
    b.U8(at + 2, 30);
    b.U8(at + 3, 30 + rows - 1);
    b.U8(at + 4, bpr);
    b.U8(at + 5, rows);
  }
  for (int k = 0; k < 2; ++k) {  // record 11's picture, then record 12's
    Canvas art(32, 32, kNavy);
    art.Frame(0, 0, 31, 31, kGreen);
    art.Text(10, 12, k ? "WF" : "WS", kWhite);
    b.Append(art.bitmap);
  }
  return b.bytes;
}

std::vector<uint8_t> FloorDecorations() {
  ByteImage b(56);
  for (int p = 0; p < 9; ++p) {
    const size_t at = 6 * static_cast<size_t>(p);
    const int w = p == 7 ? 64 : 32, rows = p == 7 ? 16 : 8;
    b.U8(at, 80);
    b.U8(at + 1, 80 + w - 1);
    b.U8(at + 2, 100);
    b.U8(at + 3, 100 + rows - 1);
    b.U8(at + 4, w / 2);
    b.U8(at + 5, rows);
  }
  b.Le16(54, 0x0024);  // mirror mask
  Canvas art(64, 16, kNavy);
  art.Ellipse(31, 7, 30, 7, kForest, true);
  art.Text(26, 5, "FD", kWhite);
  b.Append(art.bitmap);
  return b.bytes;
}

}  // namespace

std::vector<uint8_t> EncodeCustomLzw(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  if (data.empty()) return out;
  WordWriter writer{out};
  std::map<uint32_t, uint32_t> dictionary;  // (prefix << 8 | byte) -> entry
  uint32_t nextEntry = 256, capacity = 512;
  int width = 9;
  uint32_t codes = 0;  // codes sent, widen codes not counted
  auto send = [&](uint32_t code) {
    // The decoder's next free entry after `codes` codes is 255 + codes.
    if (codes > 0 && 255 + codes == capacity - 1) {
      writer.Put(capacity - 1, width);
      capacity *= 2;
      ++width;
    }
    writer.Put(code, width);
    ++codes;
  };
  uint32_t prefix = data[0];
  size_t length = 1;  // bytes of the prefix's string
  for (size_t i = 1; i < data.size(); ++i) {
    const uint32_t key = prefix << 8 | data[i];
    const auto found = dictionary.find(key);
    if (found != dictionary.end() && length < 1024) {
      prefix = found->second;
      ++length;
      continue;
    }
    send(prefix);
    dictionary.emplace(key, nextEntry++);
    prefix = data[i];
    length = 1;
  }
  send(prefix);
  writer.End();
  return out;
}

std::vector<uint8_t> WriteCustomGraphicsFile(const std::vector<CustomSection>& sections) {
  ByteImage b(12);
  b.Text(0, "VYRg");
  b.Le32(4, 0);
  b.Le32(8, static_cast<uint32_t>(sections.size()));
  const size_t directory = 12;
  b.Fit(directory + 36 * sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    const std::vector<uint8_t> packed = EncodeCustomLzw(sections[i].bytes);
    const size_t at = directory + 36 * i;
    b.Le32(at, sections[i].type);
    b.Le32(at + 4, sections[i].id);
    b.Le32(at + 8, static_cast<uint32_t>(packed.size()));
    b.Le32(at + 12, static_cast<uint32_t>(sections[i].bytes.size()));
    b.Le32(at + 16, static_cast<uint32_t>(b.bytes.size()));
    b.Append(packed);
  }
  return b.bytes;
}

std::vector<CustomSection> BuildDemoCustomSections() {
  return {
      {kSectionViewportOverlay, 1, Overlay()},
      {kSectionPortrait, designs::kFirstPortrait, designs::PortraitFile(designs::kFirstPortrait)},
      {kSectionSound, 0, Sound()},
      {kSectionBackgroundGraphic, 2, SectionPicture()},
      {kSectionViewportPalette, 1, Palette()},
      {kSectionAlternateMonsterGraphic, 1, AlternateMonster()},
      {kSectionWallDecorations, 1, WallDecorations()},
      {kSectionFloorDecorations, 1, FloorDecorations()},
  };
}

}  // namespace builder
