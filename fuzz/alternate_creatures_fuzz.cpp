// An alternate creature section from outside, as the custom file's reader
// hands it over: checked, and when it passes every picture its flags name
// taken and scaled at the view's two smaller sizes, mirrored or not.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/alternate_creatures.h"
#include "display/registration.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  vyrtest::ResetHeadlessFrame();
  RegisterDisplaySubsystem();
  AlternateMonsterGraphic& entry = alternateMonsterGraphics[0][1];
  const int32_t n = static_cast<int32_t>(size);
  if (!ValidAlternateSection(data, n)) return 0;
  entry.data = static_cast<uint8_t*>(AllocateMemory(size));
  if (!entry.data) return 0;
  std::memcpy(entry.data, data, size);
  entry.size = n;
  entry.id = 1;
  static const uint8_t kMap[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
  const uint16_t flags = static_cast<uint16_t>(data[4] | data[5] << 8);
  const uint8_t* sizes[4] = {data + 30, (flags & 0x08) ? data + 32 : nullptr, (flags & 0x10) ? data + 30 : nullptr,
                             (flags & 0x20) ? data + 34 : nullptr};
  int32_t ordinal = 0;
  for (const uint8_t* s : sizes) {
    if (!s) continue;
    const view_pictures::Picture p = AlternatePicture(entry, ordinal, s[0], s[1]);
    if (!p.Valid()) __builtin_trap();  // a checked section's pictures are all there
    for (int32_t scale : {16, 20}) {
      const int32_t w = 2 * ((scale * s[0] + scale / 2) >> 5), h = (scale * s[1] + scale / 2) >> 5;
      AlternateScaledCopy(entry, 2 * ordinal + (scale == 20), p, w, h, kMap, ordinal == 0);
    }
    ++ordinal;
  }
  FreeAllAlternateMonsterGraphics();
  ClearFatalError();
  return 0;
}
