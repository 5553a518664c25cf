// The command queue: every action of the player reaches the game as a
// command (a code with the screen point it came from). Taps are looked up in
// the click zones of the current screen, keys in its key lists; the commands
// wait in a ring of eight entries until the command processor takes them, one
// at a time, in order.
#pragma once

#include <cstdint>

#include "common/table_images.h"
#include "frame/recording.h"

struct Command {
  int16_t x;      // game-screen x of the tap (0-319), or 0
  int16_t y;      // game-screen y of the tap (0-199), or 0
  uint16_t code;  // a CommandCode
};

enum CommandCode : uint16_t {
  CMD_TURN_LEFT = 1,
  CMD_TURN_RIGHT = 2,
  CMD_MOVE_FORWARD = 3,
  CMD_SLIDE_RIGHT = 4,
  CMD_MOVE_BACKWARD = 5,
  CMD_SLIDE_LEFT = 6,
  CMD_INVENTORY_0 = 7,
  CMD_INVENTORY_1 = 8,
  CMD_INVENTORY_2 = 9,
  CMD_INVENTORY_3 = 10,
  CMD_LEAVE_INVENTORY = 11,
  CMD_CLICK_HAND_0 = 12,
  CMD_CLICK_HAND_1 = 13,
  CMD_CLICK_HAND_2 = 14,
  CMD_CLICK_HAND_3 = 15,
  CMD_CLICK_SLOT = 28,       // 28 to 65: slot box code - 20
  CMD_CLICK_SLOT_LAST = 65,
  CMD_CLICK_MOUTH = 70,
  CMD_CLICK_EYE = 71,
  CMD_CLICK_VIEWPORT = 80,
  CMD_CLICK_PANEL = 81,
  CMD_SELECT_INVENTORY = 83,
  CMD_CLICK_SPELL_AREA = 100,
  CMD_SELECT_ATTACK = 111,
  CMD_MARCHING_ORDER_0 = 125,
  CMD_MARCHING_ORDER_1 = 126,
  CMD_MARCHING_ORDER_2 = 127,
  CMD_MARCHING_ORDER_3 = 128,
  CMD_SELECT_DISK_OPTION = 140,
  CMD_REST = 145,
  CMD_WAKE_UP = 146,
  CMD_FREEZE_GAME = 147,
  CMD_UNFREEZE_GAME = 148,
  CMD_NEW_GAME = 200,
  CMD_RESUME = 201,
  CMD_SHOW_PICTURE = 202,
  CMD_MENU_OPTION_1 = 210,
  CMD_MENU_OPTION_2 = 211,
  CMD_MENU_OPTION_3 = 212,
  CMD_MENU_OPTION_4 = 213,
  CMD_REUSE_DUNGEON = 215,
  CMD_CLICK_TEXT_AREA = 216,
  CMD_MOUSE_BUTTON_UP = 0x0add,
  CMD_ANY_CLICK = 0x0ade,
  CMD_LEVEL_DOWN = 0x1124,
  CMD_LEVEL_UP = 0x1125,
  // CMD_DRAG_OUT_OF_ORDER (0xffff) is shared with the record file's codes and
  // defined with them in frame/recording.h.
};
static_assert(CMD_DRAG_OUT_OF_ORDER == 0xffff);

constexpr int kCommandQueueSize = 8;
// Taps are queued while fewer than this many commands wait; releases and keys
// while fewer than kKeyCommandLimit wait. One entry always stays free.
constexpr int kClickCommandLimit = 6;
constexpr int kKeyCommandLimit = 7;

// The ring; its indexes are d.commandLast and d.commandNext.
extern Command commandQueueEntries[kCommandQueueSize];
extern Command* commandQueue;

// The game is frozen (from CMD_FREEZE_GAME to CMD_UNFREEZE_GAME).
extern uint8_t gameFrozen;
// Game time at which the last command finished; 0 when none yet.
extern uint32_t lastCommandTime;

int32_t PendingCommandCount();
bool IsCommandQueueEmpty();

// The command of the first zone of list that holds (x, y) and answers to one
// of the buttons; 0 for none, for a null list and while d.commandInputOff is
// set.
int16_t FindClickZone(const ClickZone* list, int16_t x, int16_t y, int16_t buttons);

void QueueClick(int16_t x, int16_t y, int16_t buttons);
void QueueMouseButtonUp();
void QueueDeferredClick();
void QueueKeyCommand(int32_t key);

// Empties the key queue and the ring and clears the pointer buttons and the
// busy flag; a deferred click stays.
void FlushCommandQueue();

// Takes the next command to carry out: the head of the queue, or while a play
// file is played back its next due event. False when there is none now (the
// queue is empty, the command must wait minTicks after the last one, a move
// is held by the move delay or the last throw, or the frozen game threw it
// away). A taken command has been written to the record file, except
// CMD_CLICK_VIEWPORT, which the viewport click records itself.
bool TakeNextCommand(int32_t minTicks, Command* command);

// Back to the state of a program start: ring cleared, not frozen, no last
// command.
