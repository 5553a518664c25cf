/*
 * Gives every hook of the tools service a default without captures, so that it converts to a plain
 * function pointer.
 */
#include "tools/tools_service.h"

#include "frame/messages.h"

const ToolsService kToolsDefaults = {
    .PostUtilityClick = [](int32_t, int32_t, int32_t) {},
    .PostHintClick = [](int32_t, int32_t, int32_t) {},
    .ShowItemsRemaining =
        [](int32_t) {
          ShowMessageBox("The item lists are not available in this build.", "Items Remaining", MBF_OK);
        },
    .AreItemListsAvailable = [] { return false; },
    .WriteAsciiDump = [] { ShowMessageBox("The ASCII dump is not built into this program.", "Not built", MBF_OK); },
    .ResetErrorHandlers = [] {},
};

// Must follow the defaults, which it copies.
ToolsService tools = kToolsDefaults;
