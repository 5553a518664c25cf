/*
 * Writes palette and RGB pictures as PNG files through libpng. The two public functions check
 * their arguments and hand WriteFileAtomically a callback that puts the picture onto the stream it
 * is given. Both stream writers handle errors alike: libpng's error handler jumps back to the
 * setjmp in the writer, which frees the libpng structures and returns false.
 */
#include "builder/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "builder/picture_encoder.h"
#include "frame/whole_files.h"

namespace builder {

namespace {

// 3-bit channel to 8 bits: c * 36 | c >> 1 (0 to 255).
uint8_t Widen(int c) { return static_cast<uint8_t>(c * 36 | c >> 1); }

}  // namespace

namespace {

// libpng's own messages stay quiet: the caller reports the failure, once.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// A warning may simply return and libpng carries on, whereas an error handler must not return to
// it.
void QuietWarning(png_structp, png_const_charp) {}

// The picture onto an open stream; false when libpng failed. (Its own flush
// hides a failed write; the caller's checked flush and close find it.)
bool WritePng(std::FILE* f, const uint8_t* bitmap, int32_t width, int32_t height, int32_t stride,
              const uint16_t* palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // One test covers both failures, since info stays null when png is null; the destroy call
  // accepts a null png.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // The row buffer is made before setjmp, so a jump back never passes over its construction and
  // the return there still frees it.
  std::vector<png_byte> row(static_cast<size_t>(width));
  // Control comes here a second time when a later libpng call fails. This function must still be
  // running then, so the setjmp cannot move into a helper that returns.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  // The palette word 0x0750 has red 7, green 5 and blue 0, which widen to 255, 5 * 36 | 2 = 182
  // and 0.
  for (int i = 0; i < 16; ++i) {
    colours[i].red = Widen(palette[i] >> 8 & 7);
    colours[i].green = Widen(palette[i] >> 4 & 7);
    colours[i].blue = Widen(palette[i] & 7);
  }
  // The palette has to be set before png_write_info, which writes it ahead of the pixels.
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    // Each pixel takes one byte holding its palette index, 0 to 15. Only width pixels are taken,
    // so the padding of the bitmap's last group stays out of the picture.
    for (int32_t x = 0; x < width; ++x)
      row[static_cast<size_t>(x)] = static_cast<png_byte>(PlanarPixel(bitmap, stride, x, y));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return !std::ferror(f);
}

// Rows of 8-bit red, green and blue onto an open stream.
bool WriteRgb(std::FILE* f, const uint8_t* rgb, int32_t width, int32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The rows are already in libpng's layout and need no buffer, but they must lie without gaps,
  // width * 3 bytes each. The cast makes the offset a size_t product, so a large picture does not
  // overflow 32 bits.
  for (int32_t y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return !std::ferror(f);
}

}  // namespace

bool WriteRgbPng(const char* path, const uint8_t* rgb, int32_t width, int32_t height, std::string* why) {
  // Refused arguments open no file and leave *why as it was.
  if (!path || !rgb || width <= 0 || height <= 0) return false;
  std::string ignored;
  return WriteFileAtomically(
      path, [&](std::FILE* f) { return WriteRgb(f, rgb, width, height); }, why ? why : &ignored);
}

bool WritePlanarPng(const char* path, const uint8_t* bitmap, int32_t width, int32_t height,
                    int32_t stride, const uint16_t* palette, std::string* why) {
  // The stride is taken as given; it must hold whole groups for the width, at least (width + 15) /
  // 16 * 8 bytes.
  if (!path || !bitmap || !palette || width <= 0 || height <= 0) return false;
  std::string ignored;
  return WriteFileAtomically(
      path, [&](std::FILE* f) { return WritePng(f, bitmap, width, height, stride, palette); },
      why ? why : &ignored);
}

}  // namespace builder
