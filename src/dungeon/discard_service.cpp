#include "dungeon/discard_service.h"

const DiscardService kDiscardDefaults = {
    .AddDiscardParameters = [](const char*, int32_t, double, double, double) { return 0; },
    .ApplySmartDiscardParameters = [] {},
    .PlaybackDiscardPass = [](bool) {},
    .SmartDiscardPass = [](int32_t) {},
    .RestartSmartDiscard = [] {},
    .SetSmartDiscardTrace = [](bool) {},
};

DiscardService discard = kDiscardDefaults;
