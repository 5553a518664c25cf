// The UI message that the window procedure fills for the dispatcher, and the
// kinds shared by UI messages and the event stack.
#pragma once

#include <cstdint>

enum UIMessageKind : uint32_t {
  UIM_CALL = 1,
  UIM_QUIT = 2,
  UIM_RETURN = 3,
  UIM_CREATE = 4,
  UIM_COMMAND = 5,
  UIM_KEYDOWN = 6,
  UIM_CHAR = 7,
  UIM_LBUTTONDOWN = 8,
  UIM_LBUTTONUP = 9,
  UIM_RBUTTONDOWN = 10,
  UIM_RBUTTONUP = 11,
  UIM_VBL = 12,
  UIM_TIMER = 13,
  UIM_PAINT = 14,
  UIM_ERASEBKGND = 15,
  UIM_GAMEINFO = 16,
  UIM_DIALOGMESSAGE = 18,
};

// p1 of UIM_COMMAND; p2 is the value.
enum UICommand : uint32_t {
  UIC_RECORD = 4,
  UIC_PLAYBACK = 5,
  UIC_QUICKPLAY = 6,
  UIC_SPEED = 9,
  UIC_ITEMSREMAINING = 10,
  UIC_NONVYRITEMS = 11,
  UIC_PLAYERCLOCK = 12,
  UIC_EXTRATICKS = 13,
  UIC_QKRULES = 14,
  UIC_VOLUME = 16,
};

struct UIMessage {
  uint32_t kind = 0;
  uint32_t p1 = 0;  // UICommand, virtual key, character, or window x
  int32_t p2 = 0;   // command value, scancode, or window y
};
