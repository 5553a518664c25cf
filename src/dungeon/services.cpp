#include "dungeon/services.h"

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
  r = RNnul;
  return RNnul;
}

constexpr DungeonServices kDefaults = {
    MissingGetObjectType,
    MissingTorchTypeOffset,
    MissingMonsterTypeFlags,
    NothingToReclaim,
};

}  // namespace

DungeonServices dungeonServices = kDefaults;

void ResetDungeonServices() { dungeonServices = kDefaults; }
