// Dungeon files from outside: any bytes are refused with a reason or load
// into a dungeon that passes every check, never with a crash, an overrun or
// a huge allocation. A dungeon that loads is written back as the dungeon part
// of a save and must read back. The bytes also go to the parse of a dungeon
// part alone, which must refuse them with a reason or give an image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"
#include "fuzz_input.h"
#include "support/temp_dir.h"

namespace {

int32_t LoadNewGame(const char* name) {
  const int handle = OpenFile(name, "rb");
  if (handle < 1) __builtin_trap();
  d.gameFile = static_cast<int16_t>(handle);
  d.newGame = 1;
  const int32_t result = ReadDungeon();
  CloseFile(handle);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ScratchFolder();
  vyrtest::ResetHeadlessFrame();
  std::memset(d.tablesItem559.spareRecordCounts, 0, sizeof d.tablesItem559.spareRecordCounts);
  if (size > 0) d.tablesItem559.spareRecordCounts[data[0] & 15] = data[size - 1];
  fuzzinput::WriteInput("in.dat", data, size);
  const int32_t result = LoadNewGame("in.dat");
  if (result == 1) {
    if (!ValidateLoadedDungeon().empty() || !DungeonReadError().empty()) __builtin_trap();
    fileSettings.loadedEnciphered = false;
    const int out = CreateFile("out.dat", "wb", false);
    if (out < 1) __builtin_trap();
    d.gameFile = static_cast<int16_t>(out);
    if (!WriteExtendedFeatures(out) || !WriteDungeonPart()) __builtin_trap();
    CloseFile(out);
    const int in = OpenFile("out.dat", "rb");
    if (in < 1 || ReadExtendedFeatures(in) <= 0) __builtin_trap();
    d.gameFile = static_cast<int16_t>(in);
    d.newGame = 0;
    if (ReadDungeon() != 1) __builtin_trap();
    CloseFile(in);
  } else if (DungeonReadError().empty()) {
    __builtin_trap();  // a refusal always says why
  }
  ReleaseLoadedDungeon();
  ResetExtendedFeatures();
  ClearFatalError();
  // The same bytes as the dungeon part of a saved game (always in the
  // current form), straight into the parse: most inputs stop at the section
  // above and never reach it.
  fileSettings.dungeonVersion = 'B';
  fileSettings.newTextFormat = fileSettings.wideActuators = true;
  DungeonPartForm form;
  form.mapDataSize = size > 1 ? data[1] : 0;
  const DungeonParse parsed = ParseDungeonPart(data, size, form);
  if (!parsed.image && parsed.error.empty()) __builtin_trap();
  if (d.dungeonHeader || FatalErrorPending()) __builtin_trap();  // the parse touches nothing
  return 0;
}
