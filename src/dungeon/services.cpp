#include "dungeon/services.h"

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/dungeon_file.h"
#include "frame/files.h"
#include "frame/services.h"

namespace {

int32_t MissingGetObjectType(RN) {
  ReportMissingService("The object-information table");
  return 255;
}

int32_t MissingTorchTypeOffset(int32_t) {
  ReportMissingService("The torch table");
  return 0;
}

uint16_t MissingMonsterTypeFlags(int32_t) {
  ReportMissingService("The monster-type table");
  return 0;
}

RN NothingToReclaim(RN& r, int32_t) {
  // The result goes out twice, through the reference and as the return value, so both must say
  // that nothing was found.
  r = RNnul;
  return RNnul;
}

void NoTimerQueue(int32_t) {}
int32_t NoTimerCapacity() { return 0; }
void NoTimerReset() {}

// Clearing the flag tells drawing code that the requested overlay was not loaded.
void NoViewportOverlay(int32_t, int32_t, int32_t, int32_t, int32_t) { overlayActive = false; }

bool NoCurrentOverlay(int32_t* id, int32_t parameters[4]) {
  *id = -1;
  for (int i = 0; i < 4; ++i) parameters[i] = 0;
  return false;
}
void MissingQueueTimer(const TimerRecord&) { ReportMissingService("The timer queue"); }
void MissingDeleteMonsterTimersAt(int32_t, int32_t) { ReportMissingService("The monster timers"); }
void NoSound(int32_t, int32_t, int32_t, int32_t) {}
void MissingDiscardMonsterGroup(RN, int32_t, int32_t) { ReportMissingService("The deletion of monster groups"); }
void MissingMoveObjectOffMap(RN, int32_t, int32_t) { ReportMissingService("The object mover"); }
void MissingDeleteMissileTimer(RN) { ReportMissingService("The missile timers"); }
void MissingEndMissile(RN, RN, int32_t, int32_t) { ReportMissingService("The end of missiles"); }
int32_t MissingReadDungeon() {
  ReportMissingService("The dungeon file reader");
  return 0;
}
bool MissingWriteDungeonPart() {
  ReportMissingService("The dungeon file writer");
  return false;
}
void MissingComputeFileSignature(int, uint32_t* first, uint32_t* second) {
  *first = *second = 0;
  ReportMissingService("The file signature");
}
int32_t MissingGetObjectWeight(RN) {
  ReportMissingService("The object weights");
  return 0;
}
void Nothing() {}
void NothingForObject(RN) {}
void NothingForTime(uint32_t) {}
void NoDiscardPass(int32_t) {}

// The entries are positional and must follow the member order of DungeonServices. Several
// neighbours share a signature, so a swap could compile unnoticed. The two null entries are
// ReadDSA and WriteDSA, which callers must test before calling.
constexpr DungeonServices kDefaults = {
    MissingGetObjectType,
    MissingTorchTypeOffset,
    MissingMonsterTypeFlags,
    NothingToReclaim,
    ReadDungeonBytes,
    nullptr,
    nullptr,
    NoViewportOverlay,
    NoCurrentOverlay,
    MissingQueueTimer,
    MissingDeleteMonsterTimersAt,
    NoSound,
    MissingDiscardMonsterGroup,
    MissingMoveObjectOffMap,
    MissingDeleteMissileTimer,
    MissingEndMissile,
    NoTimerQueue,
    NoTimerCapacity,
    NoTimerReset,
    MissingReadDungeon,
    MissingWriteDungeonPart,
    MissingComputeFileSignature,
    MissingGetObjectWeight,
    Nothing,
    Nothing,
    NothingForObject,
    NothingForTime,
    Nothing,
    Nothing,
    Nothing,
    NoDiscardPass,
    Nothing,
};

}  // namespace

// A constant table initialises this, so the slots are filled before any dynamic initialiser runs.
DungeonServices dungeonServices = kDefaults;

// Registered services are lost here too, so start-up registration has to be repeated afterwards.
void ResetDungeonServices() { dungeonServices = kDefaults; }
