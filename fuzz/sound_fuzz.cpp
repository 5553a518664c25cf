// The sound readers on arbitrary bytes: the input as a raw sound item of the
// graphics file (synthesised at three divisors and resampled) and as a custom
// sound section (delta-decoded and built). Every image must hold exactly the
// samples its header counts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/sound.h"
#include "frame/messages.h"
#include "program_state.h"

namespace {

uint32_t Count(const std::vector<uint8_t>& image) {
  return image[40] | image[41] << 8 | image[42] << 16 | static_cast<uint32_t>(image[43]) << 24;
}

void Check(const std::vector<uint8_t>& image) {
  if (image.size() < kWaveHeaderBytes || Count(image) != image.size() - kWaveHeaderBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (ResetProgramState(), true);
  (void)started;
  if (size >= 2) {
    const uint16_t count = static_cast<uint16_t>(data[0] << 8 | data[1]);
    for (int32_t divisor : {1, 18, 144}) {
      std::vector<uint8_t> image = BuildSoundWave(data + 2, size - 2, count, divisor);
      Check(image);
      if (Count(image) != count) __builtin_trap();
      const std::vector<uint8_t> played = ResampleWave(std::move(image));
      Check(played);
      if (Count(played) != (count == 0 ? 0u : (11u * count - 5) / 6)) __builtin_trap();
    }
  }
  std::vector<uint8_t> section(data, data + size), samples;
  if (DecodeCustomSound(section.data(), section.size(), samples) == CustomSoundResult::kOk &&
      samples.size() + kWaveHeaderBytes > size)
    __builtin_trap();
  ClearFatalError();
  return 0;
}
