/*
 * Supplies callbacks that do nothing, the discard line's reporting 0, and starts the replaceable
 * table as their copy.
 */
#include "dungeon/discard_service.h"

const DiscardService kDiscardDefaults = {
    .AddDiscardParameters = [](const char*, int32_t, double, double, double) { return 0; },
    .ApplySmartDiscardParameters = [] {},
    .PlaybackDiscardPass = [](bool) {},
    .RestartSmartDiscard = [] {},
    .SetSmartDiscardTrace = [](bool) {},
};

DiscardService discard = kDiscardDefaults;
