// Key maps, the key queue and the stylus entry into the command layer.
// Keys do nothing unless config.txt maps them.
#pragma once

#include <cstdint>

enum KeyMapMode : int32_t {
  KM_KEY = 1,          // a character
  KM_SCAN = 2,         // a scancode
  KM_MSCAN_LEFT = 3,   // a virtual key that clicks the left button at a game point
  KM_MSCAN_RIGHT = 4,  // the same with the right button
};

struct KeyMapping {
  int32_t key;
  int32_t value;  // the key code queued, or x << 16 | y of a simulated click
  int32_t context;
  int32_t mode;
};

struct KeyMapTable {
  uint32_t count = 0;
  uint32_t capacity = 0;  // entries allocated; doubles when full
  KeyMapping* entries = nullptr;
};
extern KeyMapTable keyMapTable;

// Appends a mapping; false when memory ran out (the fatal box was shown).
bool AddKeyMapping(KeyMapTable* table, int32_t key, int32_t value, int32_t context, int32_t mode);
// The value of the first mapping added with this key, context and mode; 0 for none.
int32_t LookupKeyMapping(const KeyMapTable* table, int32_t key, int32_t context, int32_t mode);
void FreeKeyMapTable(KeyMapTable* table);

// The key queue between the dispatcher and the game loop: two keys at most.
void PutKey(int32_t key);  // dropped when the queue is full
bool IsKeyAvailable();
int32_t GetKey();          // -1 when empty

// A stylus press (buttons 2 left, 1 right) or release (0) at a game point;
// x = -1 takes the point where the pointer is. Stores the button state and
// queues the click for the command layer.
void OnMouseSwitchAction(int32_t buttons, int32_t x, int32_t y);
