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
  // The ASCII dump of a loaded game (the "GAME LOADED" dialog's choice).
  // Default: a "not built" box.
  void (*WriteAsciiDump)();
  // The error handlers put back before the closing texts of a won game.
  // Default: nothing (the hint facility sets them).
  void (*ResetErrorHandlers)();
};

extern const ToolsService kToolsDefaults;
extern ToolsService tools;
