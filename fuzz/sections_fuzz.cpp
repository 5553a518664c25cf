// The custom designs' sections from outside: a custom graphics file whose
// background sections are read as a skin table, program sets, directories,
// section pictures and sprite sections, drawn into the viewport and copied
// through their transform records. Nothing may read or write outside a
// section or the viewport. Its portraits, overlays and palettes are read too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/overlay.h"
#include "display/planar.h"
#include "display/portraits.h"
#include "display/registration.h"
#include "display/sections.h"
#include "display/view_drawing_service.h"
#include "frame/messages.h"
#include "fuzz_input.h"
#include "support/frame_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ScratchFolder();
  vyrtest::ResetHeadlessFrame();
  RegisterDisplaySubsystem();
  fuzzinput::WriteInput(kCustomGraphicsFileName, data, size);
  std::vector<uint8_t> viewport(kViewportBytes, 0);
  d.viewportBuffer = viewport.data();
  // The ids the directory names (each once), and a few small ones.
  std::vector<int32_t> ids = {1, 2, 3};
  for (size_t e = 0; e < 24; ++e) {
    const size_t at = 12 + 36 * e + 4;
    int32_t id = 0;
    if (at + 4 > size) break;
    std::memcpy(&id, data + at, 4);
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  int32_t words = 0, v = 0, bytes = 0;
  for (int32_t skin = 0; skin < 6; ++skin) {
    viewDrawing.GetCustomProgramSet(skin, &words);
    for (int32_t k = 0; k < 9; ++k) viewDrawing.GetSkinWord(skin, k, &v);
    for (int32_t i = 0; i < 4; ++i) viewDrawing.GetSkinListItem(skin, i, &v);
  }
  for (int32_t a : ids) {
    viewDrawing.GetSection(a, &bytes);
    for (int32_t i = 0; i < 4; ++i) {
      viewDrawing.GetSectionItem(a, i, &bytes);
      for (int32_t b : ids) {
        viewDrawing.BlitMaskedPicture(b, a, i);
        viewDrawing.BlitSpriteToViewport(a, i, i % 2);
      }
    }
  }
  // Run-time sections from what the file holds.
  const int16_t header[6] = {0, 0, 8, 4, 32, 8};
  const int16_t steps[12] = {32, 0, 0, 0, 32, 0, 0, 0, 16, 16, 32, 8};
  for (int32_t a : ids) {
    viewDrawing.MakeScaledSection(a, 5000, a, 0);
    viewDrawing.CreateVirtualAffineMask(steps, 5001, 0);
    if (viewDrawing.CreateVirtualMask(header, 5002, 1)) viewDrawing.MakeAffineSection(a, 0, steps, 5002, 1);
    viewDrawing.BlitMaskedPicture(5000, 5002, 1);
  }
  // Portraits, overlays and palettes of the same ids.
  for (int32_t a : ids) {
    GetPortraitBitmap(a);
    SelectViewportOverlay(a, 1, 40, 0, 3);
    uint16_t palette[16] = {0x777, 0x700, 0x070, 0x007};
    BuildDisplayPalette(viewportOverlay, palette, true);
    BlendViewportPalette(a, 60);
  }
  FreeAllSections(sectionCache);
  d.viewportBuffer = nullptr;
  CloseCustomGraphicsFile();
  ClearFatalError();
  return 0;
}
