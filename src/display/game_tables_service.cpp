#include "display/game_tables_service.h"

#include "frame/services.h"

const GameTablesService kGameTablesDefaults = {
    .GetObjectType =
        [](RN) {
          ReportMissingService("The object-information table");
          return 255;
        },
    .TorchTypeOffset =
        [](int32_t) {
          ReportMissingService("The torch table");
          return 0;
        },
    .MonsterTypeFlags =
        [](int32_t) -> uint16_t {
          ReportMissingService("The monster-type table");
          return 0;
        },
};

GameTablesService gameTables = kGameTablesDefaults;
