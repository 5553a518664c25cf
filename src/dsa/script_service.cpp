/*
 * Holds the table through which lower layers call the scripting machine, filled at first with
 * defaults. Some defaults report a missing service; the others do nothing, return 0 or pass the
 * call on.
 */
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
    .RunMonsterAIFilter =
        [](RN actuator, const TimerRecord* timerLike, int32_t level, int32_t x, int32_t y, int32_t position,
           DSALocalVariables* locals) { scripts.RunDSA(actuator, timerLike, level, x, y, position, 1, locals); },
};

// Starts as a copy, so every slot can be called before registration. The constant stays unchanged
// because AreDSABlocksBuilt compares against it.
ScriptService scripts = kScriptDefaults;
