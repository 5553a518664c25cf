// Extended features sections from outside: any bytes are read as absent,
// present or damaged, never with a crash, an overrun or a huge allocation.
// A section that reads as present is written again and must read back the
// same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/game_file_settings.h"
#include "dsa/dsa.h"
#include "dungeon/checks.h"
#include "dungeon/extended_features.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "support/dsa_stand_in.h"
#include "support/frame_fixture.h"
#include "fuzz_input.h"
#include "support/temp_dir.h"
#include "dsa/script_service.h"

namespace {


int32_t ReadFrom(const char* name) {
  const int handle = OpenFile(name, "rb");
  if (handle < 1) __builtin_trap();
  const int32_t size = ReadExtendedFeatures(handle);
  CloseFile(handle);
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vyrtest::TempDir& dir = fuzzinput::ScratchFolder();
  vyrtest::ResetHeadlessFrame();
  const bool withScripts = size > 0 && (data[size - 1] & 1);
  if (withScripts) {
    scripts.ReadDSA = vyrtest::ReadDSAFixedFields;
    scripts.WriteDSA = vyrtest::WriteDSAFixedFields;
  }
  fuzzinput::WriteInput("in.dat", data, size);
  const int32_t got = ReadFrom("in.dat");
  if (got > static_cast<int32_t>(size)) __builtin_trap();
  if (got > 0 && !FatalErrorPending()) {
    fileSettings.loadedEnciphered = false;  // written plain here
    const int out = CreateFile("out.dat", "wb", false);
    if (out < 1 || !WriteExtendedFeatures(out)) __builtin_trap();
    CloseFile(out);
    const std::string first = dir.Read("out.dat");
    if (ReadFrom("out.dat") != static_cast<int32_t>(first.size()) || FatalErrorPending()) __builtin_trap();
    const int again = CreateFile("out.dat", "wb", false);
    if (again < 1 || !WriteExtendedFeatures(again)) __builtin_trap();
    CloseFile(again);
    if (dir.Read("out.dat") != first) __builtin_trap();
  }
  ResetExtendedFeatures();
  ClearFatalError();
  return 0;
}
