// Play files from outside: any bytes must play, or end the playback with a
// box, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/game_record.h"
#include "frame/config.h"
#include "frame/playback.h"
#include "support/frame_fixture.h"
#include "fuzz_input.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ScratchFolder();
  vyrtest::ResetHeadlessFrame();
  fuzzinput::WriteInput("Playfile.log", data, size);
  StartStopPlayback(true);
  for (d.gameTime = 0; d.gameTime < 4096 && IsPlaybackActive(); d.gameTime += 7) {
    RecordedEvent e{};
    for (int i = 0; i < 64 && NextPlaybackEvent(&e); ++i) {
    }
  }
  vyrtest::ResetHeadlessFrame();  // the play file closed
  return 0;
}
