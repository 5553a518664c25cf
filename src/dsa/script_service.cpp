#include "dsa/script_service.h"

#include "frame/services.h"

const ScriptService kScriptDefaults = {
    .RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t,
                 DSALocalVariables*) { ReportMissingService("The dungeon scripting machine"); },
    .FilterPartyMove = [](int32_t*) { ReportMissingService("FilterPartyMove"); },
    .AnnounceLoadedObject = [](RN) {},
    .ReadDSA =
        [](DSADescriptor*) {
          ReportMissingService("The reader of dungeon scripts");
          return false;
        },
    .WriteDSA =
        [](const DSADescriptor*) {
          ReportMissingService("The writer of dungeon scripts");
          return false;
        },
    .StopDSATrace = [] {},
    .GetCellSkin = [](int32_t, int32_t, int32_t) -> int32_t { return 0; },
    .GetLevelSkin = [](int32_t) -> int32_t { return 0; },
};

ScriptService scripts = kScriptDefaults;
