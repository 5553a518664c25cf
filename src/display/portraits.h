// Champion portraits from the custom graphics file: 16-colour bitmap files of
// 32 x 29 pixels ("Portrait" sections), converted once into four-plane
// pictures and kept for the champion panels and the portraits on walls. A
// portrait that cannot be had shows the built-in "Error" picture.
#pragma once

#include <cstdint>
#include <memory>

constexpr int32_t kPortraitWidth = 32, kPortraitHeight = 29, kPortraitBytes = 464;

struct PortraitNode {
  int32_t id = 0;
  std::unique_ptr<PortraitNode> next;
  uint8_t picture[kPortraitBytes] = {};
};
struct PortraitCache {
  std::unique_ptr<PortraitNode> first;  // new nodes go to the front
};
extern PortraitCache portraitCache;

struct PortraitPicture {
  uint8_t* picture = nullptr;  // FreeMemory it
  int32_t width = 0, height = 0;
};

// The 464-byte picture of a portrait; never fails.
const uint8_t* GetPortraitBitmap(int32_t id);
// Reads and converts a portrait section; 1 on success.
int32_t ReadPortraitSection(int32_t id, PortraitPicture* out, bool report, bool fatal);
// "Bitmap file error" box, unless a play file is played back; SystemError
// 13276 when fatal.
void ShowBitmapError(const char* name, const char* message, bool fatal);
// The built-in picture: background colour 2, "Error" in colour 0.
const uint8_t* DefaultPortrait();
