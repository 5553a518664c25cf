#include "builder/vyrdata_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder/png_writer.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/expand.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "display/registration.h"
#include "frame/files.h"
#include "frame/host.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "platform/headless.h"

namespace builder {
namespace {

// The game's reader runs on the headless host; what it would show in a box
// goes to standard error.
bool OpenWithEngine(const char* path) {
  platform::headless::Reset();
  UsePlatform(&platform::headless::GetApi());
  ResetFrame();
  ConstructGameRecord();
  RegisterDisplaySubsystem();
  SetProgramDirectory("./");
  SetGraphicsFileName(path);
  InitMemoryPool(0);
  return LoadGraphicsIndex();
}

int ReportBoxes(int status) {
  for (const auto& box : platform::headless::Get().boxes)
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  return status;
}

uint8_t Pixel(const uint8_t* bitmap, int stride, int x, int y) {
  const uint8_t* group = bitmap + y * stride + (x >> 4) * 8;
  const int bit = 15 - (x & 15);
  uint8_t c = 0;
  for (int p = 0; p < 4; ++p)
    c |= static_cast<uint8_t>((((group[2 * p] << 8 | group[2 * p + 1]) >> bit) & 1) << p);
  return c;
}

void SetPixel(uint8_t* bitmap, int stride, int x, int y, uint8_t c) {
  uint8_t* group = bitmap + y * stride + (x >> 4) * 8;
  const int bit = 15 - (x & 15);
  for (int p = 0; p < 4; ++p) {
    unsigned w = static_cast<unsigned>(group[2 * p] << 8 | group[2 * p + 1]);
    w = (c >> p & 1) ? (w | 1u << bit) : (w & ~(1u << bit));
    group[2 * p] = static_cast<uint8_t>(w >> 8);
    group[2 * p + 1] = static_cast<uint8_t>(w);
  }
}

struct Picture {
  int item, width, height;
  std::vector<uint8_t> bitmap;
};

}  // namespace

int ItemCommand(int argc, char** argv) {
  if (argc != 2) return 2;
  const int item = std::atoi(argv[1]);
  if (!OpenWithEngine(argv[0])) return ReportBoxes(1);
  if (!IsGraphicInFile(item)) {
    std::fprintf(stderr, "vyrdata item: %s has no item %d\n", argv[0], item);
    return 1;
  }
  std::vector<uint8_t> bytes(GetUnpackedGraphicSize(item) + 16u);
  const int32_t n = LoadGraphic(static_cast<uint16_t>(item | 0x8000), bytes.data(), 0, 0,
                                static_cast<int32_t>(bytes.size()));
  if (n < 0) return ReportBoxes(1);
  if (std::fwrite(bytes.data(), 1, static_cast<size_t>(n), stdout) != static_cast<size_t>(n) ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "vyrdata item: the bytes could not be written to standard output\n");
    return ReportBoxes(1);
  }
  return ReportBoxes(0);
}

// Every item that expands as a picture, laid out on shelves with its number
// above it, in the first light palette of the file's tables (a grey ramp when
// the tables do not load).
int SheetCommand(int argc, char** argv) {
  if (argc != 2) return 2;
  if (!OpenWithEngine(argv[0])) return ReportBoxes(1);
  uint16_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>((i / 2) * 0x111);
  if (LoadGameTables() && LoadFont()) std::memcpy(palette, d.tablesItem562.lightPalettes[0], sizeof palette);
  platform::headless::Get().boxes.clear();  // items that are not pictures are expected to refuse

  std::vector<Picture> pictures;
  std::vector<uint8_t> raw(1 << 17);
  const int count = d.graphicsItemCount;
  for (int item = 0; item < count; ++item) {
    const int32_t n = LoadGraphic(static_cast<uint16_t>(item | 0x8000), raw.data(), 0, 0,
                                  static_cast<int32_t>(raw.size()));
    if (n < 4) continue;
    const int w = raw[0] << 8 | raw[1], h = raw[2] << 8 | raw[3];
    if (w < 1 || h < 1 || w > 320 || h > 200) continue;
    const int64_t size = ExpandedPictureBytes(raw.data(), static_cast<size_t>(n));
    if (size <= 0 || size != int64_t{(w + 15) / 16 * 8} * h) continue;
    Picture p{item, w, h, std::vector<uint8_t>(static_cast<size_t>(size))};
    if (ExpandGraphic(raw.data(), static_cast<size_t>(n), p.bitmap.data(), 0, 0,
                      static_cast<int32_t>(size)) != EXPAND_OK)
      continue;
    pictures.push_back(std::move(p));
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "vyrdata sheet: %s holds no pictures\n", argv[0]);
    return ReportBoxes(1);
  }

  constexpr int kWidth = 960, kGap = 4, kLabel = 8;
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = kGap, y = kGap, shelf = 0;
  for (const Picture& p : pictures) {
    const int cell = p.width > 24 ? p.width : 24;
    if (x + cell + kGap > kWidth) {
      x = kGap;
      y += shelf + kLabel + kGap;
      shelf = 0;
    }
    places.push_back({x, y});
    x += cell + kGap;
    if (p.height > shelf) shelf = p.height;
  }
  const int height = y + shelf + kLabel + kGap;
  const int stride = kWidth / 2;
  std::vector<uint8_t> sheet(static_cast<size_t>(stride) * height, 0);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const int pstride = (p.width + 15) / 16 * 8;
    if (d.font) {
      const std::string label = std::to_string(p.item);
      DrawText(sheet.data(), static_cast<int16_t>(stride), static_cast<int16_t>(places[i].x),
               static_cast<int16_t>(places[i].y + 4), 15, 0, label.c_str(), 8, 0);
    }
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width; ++px)
        SetPixel(sheet.data(), stride, places[i].x + px, places[i].y + kLabel + py,
                 Pixel(p.bitmap.data(), pstride, px, py));
  }
  std::string why;
  if (!WritePlanarPng(argv[1], sheet.data(), kWidth, height, stride, palette, &why)) {
    std::fprintf(stderr, "vyrdata sheet: %s\n", why.empty() ? argv[1] : why.c_str());
    return 1;
  }
  std::printf("%zu pictures on a sheet of %d by %d\n", pictures.size(), kWidth, height);
  return 0;
}

}  // namespace builder
