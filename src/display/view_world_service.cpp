#include "display/view_world_service.h"

const ViewWorldService kViewWorldDefaults = {
    .GetCellSkin = [](int32_t, int32_t, int32_t) -> int32_t { return 0; },
    .GetLevelSkin = [](int32_t) -> int32_t { return 0; },
    .FindScentAt = [](int32_t, int32_t) -> int32_t { return 0; },
    .DescribeObject = [](RN) {},
    .ShowChampionStatistics = [] {},
    .RepackChest = [] {},
    .FlushCommandQueue = [] {},
    .IsDecorationCarrierSlot = [](int32_t, int32_t) { return false; },
};

// A separate copy, so filling its slots leaves the defaults unchanged.
ViewWorldService viewWorld = kViewWorldDefaults;
