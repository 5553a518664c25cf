/*
 * Reads a graphics file through the game's own loader on a headless platform, then either copies
 * one item's bytes to standard output or draws the pictures it holds on one sheet. Both commands
 * first identify the file, then set up the engine's global state and load the index; the item
 * calls that follow depend on that state. The loader's messages collect in the headless host's box
 * list, which is printed when a command ends through ReportBoxes. Pictures stay in the planar
 * four-bit form throughout, up to the PNG writer.
 */
#include "builder/vyrdata_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/command_support.h"
#include "builder/png_writer.h"
#include "common/message_text.h"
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
  // The index load takes no path, so the platform, the game record and the file name must all be
  // set before it runs.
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

// What the reader would have shown in its boxes, on standard error: under
// the command's name and the file's, and with the file's own name where the
// reader's text says "graphics.dat".
int ReportBoxes(const char* command, const char* path, int status) {
  for (const auto& box : platform::headless::Get().boxes) {
    std::string text = box.text;
    for (char& c : text)
      if (c == '\n') c = ' ';
    // The search resumes after the inserted path. A path that itself contains the searched name,
    // such as out/graphics.dat, would otherwise be found again inside its own replacement and the
    // loop would never end.
    for (size_t at = text.find(kGraphicsFileName); at != std::string::npos;
         at = text.find(kGraphicsFileName, at + std::strlen(path)))
      text.replace(at, std::strlen(kGraphicsFileName), path);
    std::fprintf(stderr, "vyrdata %s: %s: %s: %s\n", command, path, box.caption.c_str(), text.c_str());
  }
  return status;
}

// Only a main graphics file goes to the game's reader; any other is named
// for what it is.
bool IsMainGraphicsFile(const char* command, const char* path) {
  const FileFound found = IdentifyFile(std::string(path));
  if (found.kind == FileKind::MISSING) {
    std::fprintf(stderr, "vyrdata %s: %s\n", command, found.description.c_str());
    return false;
  }
  // A damaged main graphics file goes on to the reader, which says where.
  if (found.kind == FileKind::MAIN_GRAPHICS || found.kind == FileKind::UNKNOWN) return true;
  std::fprintf(stderr, "vyrdata %s: %s is %s, not a main graphics file\n", command, path, found.description.c_str());
  return false;
}

// Sixteen pixels share a group of eight bytes: four big-endian words, one per plane, with plane 0
// giving the lowest bit of the colour. For x = 21 the group starts 8 bytes into the row and the
// pixel is bit 10 of each word.
uint8_t Pixel(const uint8_t* bitmap, int stride, int x, int y) {
  const uint8_t* group = bitmap + y * stride + (x >> 4) * 8;
  const int bit = 15 - (x & 15);
  uint8_t c = 0;
  for (int p = 0; p < 4; ++p)
    c |= static_cast<uint8_t>((((group[2 * p] << 8 | group[2 * p + 1]) >> bit) & 1) << p);
  return c;
}

// Uses the same layout as Pixel. Each plane's bit is either set or cleared, so colour 0 overwrites
// too, and the other fifteen pixels of the group keep their colours.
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
  long item = 0;
  if (!ParseWholeNumber(argv[1], 0, 65535, item)) {
    std::fprintf(stderr, "vyrdata item: N is a whole number from 0 to 65535, not %s\n", QuotedInput(argv[1]).c_str());
    return 2;
  }
  if (!IsMainGraphicsFile("item", argv[0])) return 1;
  if (!OpenWithEngine(argv[0])) return ReportBoxes("item", argv[0], 1);
  // The range is tested first, so the cast and the lookup see only numbers below the item count.
  if (item >= d.graphicsItemCount || !IsGraphicInFile(static_cast<int32_t>(item))) {
    std::fprintf(stderr, "vyrdata item: %s has items 0 to %d, and no item %ld\n", argv[0], d.graphicsItemCount - 1,
                 item);
    return 1;
  }
  std::vector<uint8_t> bytes(GetUnpackedGraphicSize(item) + 16u);
  const int32_t n = LoadGraphic(static_cast<uint16_t>(item | 0x8000), bytes.data(), 0, 0,
                                static_cast<int32_t>(bytes.size()));
  if (n < 0) return ReportBoxes("item", argv[0], 1);
  // Output is buffered, so a full disk may show only at the flush; both results must be good
  // before status 0 is returned.
  if (std::fwrite(bytes.data(), 1, static_cast<size_t>(n), stdout) != static_cast<size_t>(n) ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "vyrdata item: the bytes could not be written to standard output\n");
    return ReportBoxes("item", argv[0], 1);
  }
  return ReportBoxes("item", argv[0], 0);
}

// Every item that expands as a picture, laid out on shelves with its number
// above it, in the first light palette of the file's tables (a grey ramp when
// the tables do not load).
int SheetCommand(int argc, char** argv) {
  if (argc != 2) return 2;
  if (!IsMainGraphicsFile("sheet", argv[0])) return 1;
  if (!OpenWithEngine(argv[0])) return ReportBoxes("sheet", argv[0], 1);
  uint16_t palette[16];
  // Neighbouring colours share a grey: 0 and 1 give 0x000, 14 and 15 give 0x777.
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>((i / 2) * 0x111);
  // The font is tried only once the tables have loaded, and the ramp stays if either fails.
  if (LoadGameTables() && LoadFont()) std::memcpy(palette, d.tablesItem562.lightPalettes[0], sizeof palette);
  platform::headless::Get().boxes.clear();  // items that are not pictures are expected to refuse

  std::vector<Picture> pictures;
  std::vector<uint8_t> raw(1 << 17);
  const int count = d.graphicsItemCount;
  for (int item = 0; item < count; ++item) {
    const int32_t n = LoadGraphic(static_cast<uint16_t>(item | 0x8000), raw.data(), 0, 0,
                                  static_cast<int32_t>(raw.size()));
    // A negative count is a failed load, and fewer than four bytes cannot hold the width and
    // height read next.
    if (n < 4) continue;
    const int w = raw[0] << 8 | raw[1], h = raw[2] << 8 | raw[3];
    if (w < 1 || h < 1 || w > 320 || h > 200) continue;
    const int64_t size = ExpandedPictureBytes(raw.data(), static_cast<size_t>(n));
    // Rows are padded to whole groups of 16 pixels, so a 20 by 10 picture must expand to 16 * 10 =
    // 160 bytes. An exact match rejects other data whose first bytes merely resemble a size, and
    // keeps Pixel inside the bitmap.
    if (size <= 0 || size != int64_t{(w + 15) / 16 * 8} * h) continue;
    Picture p{item, w, h, std::vector<uint8_t>(static_cast<size_t>(size))};
    if (ExpandGraphic(raw.data(), static_cast<size_t>(n), p.bitmap.data(), 0, 0,
                      static_cast<int32_t>(size)) != EXPAND_OK)
      continue;
    pictures.push_back(std::move(p));
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "vyrdata sheet: %s holds no pictures\n", argv[0]);
    return ReportBoxes("sheet", argv[0], 1);
  }

  constexpr int kWidth = 960, kGap = 4, kLabel = 8;
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = kGap, y = kGap, shelf = 0;
  for (const Picture& p : pictures) {
    // A cell is at least 24 pixels wide, which leaves a narrow picture room for its number.
    const int cell = p.width > 24 ? p.width : 24;
    // Starts a new shelf below the tallest picture of the current one. With a tallest height of
    // 50, y moves from 4 to 66. Widths stop at 320, so a picture always fits on a fresh shelf.
    if (x + cell + kGap > kWidth) {
      x = kGap;
      y += shelf + kLabel + kGap;
      shelf = 0;
    }
    places.push_back({x, y});
    x += cell + kGap;
    if (p.height > shelf) shelf = p.height;
  }
  // The last shelf was never closed by a wrap, so its height is added here.
  const int height = y + shelf + kLabel + kGap;
  const int stride = kWidth / 2;
  std::vector<uint8_t> sheet(static_cast<size_t>(stride) * height, 0);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const int pstride = (p.width + 15) / 16 * 8;
    // Without a font the sheet is still drawn, only unlabelled.
    if (d.font) {
      const std::string label = std::to_string(p.item);
      DrawText(sheet.data(), static_cast<int16_t>(stride), static_cast<int16_t>(places[i].x),
               static_cast<int16_t>(places[i].y + 4), 15, 0, label.c_str(), 8, 0);
    }
    // Copied pixel by pixel because a place need not start on a 16-pixel boundary, so whole groups
    // would not line up.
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
  // With an error code the size query does not throw; a failure only prints "?" for the size,
  // since the sheet is already written.
  std::error_code sizeError;
  const uintmax_t bytes = std::filesystem::file_size(argv[1], sizeError);
  const std::string size = sizeError ? std::string("?") : WithCommas(bytes);
  std::printf("wrote %s: %zu pictures on a sheet of %d by %d, %s bytes\n", argv[1], pictures.size(), kWidth, height,
              size.c_str());
  return 0;
}

}  // namespace builder
