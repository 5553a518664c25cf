/*
 * Holds the key mappings, a small ring of waiting keys and the entry for stylus presses and
 * releases. Mappings are appended to a growing table and found by linear search, while keys leave
 * the ring in the order they came. Button state and pointer position live in the game record.
 */
#include "frame/input.h"

#include "common/game_record.h"
#include "frame/helpers.h"
#include "frame/services.h"
#include "game/simulation_service.h"
#include "frame/trace.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

bool AddKeyMapping(KeyMapTable* table, int32_t key, int32_t value, int32_t context, int32_t mode) {
  // config.txt may hold any number of lines: the table doubles, so adding n
  // mappings copies O(n) entries in all.
  if (table->count == table->capacity) {
    const uint32_t room = table->capacity ? table->capacity * 2 : 16;
    auto* grown = static_cast<KeyMapping*>(ReallocateMemory(table->entries, room * sizeof(KeyMapping)));
    if (!grown) return false;  // the table stays as it was
    table->entries = grown;
    table->capacity = room;
  }
  table->entries[table->count++] = {key, value, context, mode};
  return true;
}

int32_t LookupKeyMapping(const KeyMapTable* table, int32_t key, int32_t context, int32_t mode) {
  // Searched in the order of adding, so a later mapping with the same key, context and mode is
  // stored but not found while the earlier one exists.
  for (uint32_t i = 0; i < table->count; ++i) {
    const KeyMapping& m = table->entries[i];
    if (m.key == key && m.context == context && m.mode == mode) return m.value;
  }
  return 0;
}

void FreeKeyMapTable(KeyMapTable* table) {
  FreeMemory(table->entries);
  table->entries = nullptr;
  table->count = 0;
  table->capacity = 0;
}

void PutKey(int32_t key) {
  // One of the three slots stays empty, so equal indices can only mean an empty queue. With
  // readIndex 0 and writeIndex 2, next is 0: two keys are waiting and the new one is dropped.
  const int next = (writeIndex + 1) % 3;
  if (next == readIndex) return;
  keySlots[writeIndex] = key;
  writeIndex = next;
}

bool IsKeyAvailable() { return readIndex != writeIndex; }

int32_t GetKey() {
  if (readIndex == writeIndex) return -1;
  const int32_t key = keySlots[readIndex];
  readIndex = (readIndex + 1) % 3;
  return key;
}

void OnMouseSwitchAction(int32_t buttons, int32_t x, int32_t y) {
  if (d.mouseSwitchBusy) return;  // a call from inside itself is refused
  d.mouseSwitchBusy = 1;
  // A press counts only while no button is held, but a release passes at any time. With 2 held, a
  // call with 1 changes nothing until a 0 has come.
  if (d.MouseSwitches == 0 || buttons == 0) {
    TraceMouseSwitches(buttons);
    d.MouseSwitches = static_cast<uint16_t>(buttons);
    if (buttons != 0) {
      if (x == -1) {
        x = d.mouseX;
        y = d.mouseY;
      } else {
        d.mouseX = static_cast<int16_t>(x);
        d.mouseY = static_cast<int16_t>(y);
      }
      // Only presses are queued; a release just clears the stored state.
      simulation.QueueClick(x, y, buttons);
    }
  }
  d.mouseSwitchBusy = 0;
}
