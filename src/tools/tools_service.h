// What the companion tools (the ASCII dump, the new-adventure utility, the
// hint facility) provide to the frame's window and dispatcher. None is built
// yet; while a tool does not run it ignores clicks, so those defaults do
// nothing.
#pragma once

#include <cstdint>

struct ToolsService {
  void (*PostUtilityClick)(int32_t x, int32_t y, int32_t buttons);  // default: nothing
  void (*PostHintClick)(int32_t x, int32_t y, int32_t buttons);     // default: nothing
  // The Items Remaining menu command. Default: a "not available" box.
  void (*ShowItemsRemaining)(int32_t mode);
  // A full dungeon is loaded and not enciphered, so the item lists can be
  // made (the menu item is enabled). Default: false.
  bool (*AreItemListsAvailable)();
};

extern const ToolsService kToolsDefaults;
extern ToolsService tools;
