#include "game/command_queue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/game_record.h"
#include "frame/input.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/screen_areas.h"


namespace {

int16_t Following(int16_t index) { return static_cast<int16_t>((index + 1) % kCommandQueueSize); }

// How many records a list may hold before it must have ended. The lists of
// the graphics file lie in d.clickZoneData, and a damaged file may leave one
// without its end record: the walk then stops at the end of the block instead
// of reading on into the rest of the record. Other lists are the callers'
// own and end with their end record.
size_t RecordLimit(const void* list, size_t recordSize) {
  const auto* p = static_cast<const uint8_t*>(list);
  const auto* begin = reinterpret_cast<const uint8_t*>(&d.clickZoneData);
  const auto* end = begin + sizeof d.clickZoneData;
  if (p < begin || p >= end) return SIZE_MAX;
  return static_cast<size_t>(end - p) / recordSize;
}

// The command of the first entry of list whose key is key; 0 for none.
int16_t FindKeyCommand(const KeyCommand* list, uint16_t key) {
  if (list == nullptr) return 0;
  const size_t limit = RecordLimit(list, sizeof(KeyCommand));
  for (size_t i = 0; i < limit && list[i].command != 0; ++i)
    if (list[i].key == key) return list[i].command;
  return 0;
}

// Puts a command behind the last one; the caller has checked the room.
void Append(int16_t x, int16_t y, uint16_t code) {
  d.commandLast = Following(d.commandLast);
  commandQueue[d.commandLast] = {x, y, code};
}

bool IsMoveCode(uint16_t code) { return code >= CMD_MOVE_FORWARD && code <= CMD_SLIDE_LEFT; }

// The step would go the way the last object was thrown, or the party may not
// step yet.
bool IsMoveHeld(uint16_t code) {
  if (!IsMoveCode(code)) return false;
  if (d.moveDelay != 0) return true;
  return d.throwTicks != 0 && (code + d.partyFacing + 1) % 4 == d.throwFacing;
}

// Ends a run of the taking that leaves the head of the queue where it is.
bool Release() {
  d.commandBusy = 0;
  QueueDeferredClick();
  return false;
}

}  // namespace

int32_t PendingCommandCount() { return (d.commandLast - d.commandNext + 9) % kCommandQueueSize; }

bool IsCommandQueueEmpty() { return Following(d.commandLast) == d.commandNext; }

int16_t FindClickZone(const ClickZone* list, int16_t x, int16_t y, int16_t buttons) {
  if (list == nullptr || d.commandInputOff != 0) return 0;
  if (x >= 512 && x <= 515) x = 238;
  const size_t limit = RecordLimit(list, sizeof(ClickZone));
  for (size_t i = 0; i < limit && list[i].command != 0; ++i) {
    const ClickZone& z = list[i];
    if (x >= z.x1 && x < z.x2 && y >= z.y1 && y < z.y2 && (static_cast<uint16_t>(buttons) & z.buttons) != 0)
      return z.command;
  }
  return 0;
}

void QueueClick(int16_t x, int16_t y, int16_t buttons) {
  if (d.commandBusy != 0) {
    d.deferredClickX = x;
    d.deferredClickY = y;
    d.deferredClickButtons = buttons;
    d.deferredClick = 1;
    return;
  }
  d.commandBusy = 1;
  if (PendingCommandCount() >= kClickCommandLimit) {
    d.commandBusy = 0;
    return;
  }
  int16_t code;
  if (inputContext == 2) {
    code = static_cast<int16_t>(CMD_ANY_CLICK);
  } else {
    code = FindClickZone(d.mouseZones1, x, y, buttons);
    if (code == 0) code = FindClickZone(d.mouseZones2, x, y, buttons);
  }
  if (code == 0 && IsOverScrollingText(x, y)) {
    code = CMD_CLICK_TEXT_AREA;
    x = 0;
    y = 0;
  }
  if (code != 0) Append(x, y, static_cast<uint16_t>(code));
  d.commandBusy = 0;
}

void QueueMouseButtonUp() {
  d.MouseSwitches = 0;
  if (PendingCommandCount() < kKeyCommandLimit) Append(0, 0, CMD_MOUSE_BUTTON_UP);
  d.commandBusy = 0;
}

void QueueDeferredClick() {
  if (d.deferredClick == 0) return;
  d.deferredClick = 0;
  QueueClick(d.deferredClickX, d.deferredClickY, d.deferredClickButtons);
}

void QueueKeyCommand(int32_t key) {
  if (d.keyTable1 == nullptr) return;
  d.commandBusy = 1;
  uint32_t k = static_cast<uint32_t>(key);
  if ((k & 0xffffu) == 0) k >>= 8;
  const auto key16 = static_cast<uint16_t>(k);
  if (PendingCommandCount() < kKeyCommandLimit) {
    int16_t code = FindKeyCommand(d.keyTable1, key16);
    if (code == 0) code = FindKeyCommand(d.keyTable2, key16);
    // A key carries no point: the entry gets (0, 0), not what a command
    // before it left there, so that the record file and the handlers never
    // see a stale point.
    if (code != 0) Append(0, 0, static_cast<uint16_t>(code));
  }
  d.commandBusy = 0;
  QueueDeferredClick();
}

void FlushCommandQueue() {
  while (IsKeyAvailable()) GetKey();
  d.MouseSwitches = 0;
  d.commandNext = 0;
  d.commandLast = kCommandQueueSize - 1;
  d.commandBusy = 0;
}

bool TakeNextCommand(int32_t minTicks, Command* command) {
  d.commandBusy = 1;
  const bool playing = IsPlaybackActive();
  if (playing) {
    d.commandLast = 0;
    d.commandNext = 0;
    RecordedEvent event{};
    if (!NextPlaybackEvent(&event)) {
      if (gameFrozen != 0 && playback.atEnd != 0) RequestPlaybackStop();
      d.commandBusy = 0;
      d.commandNext = 1;  // the queue is empty
      return false;
    }
    commandQueue[0] = {static_cast<int16_t>(event.x), static_cast<int16_t>(event.y), event.code};
  }
  if (IsCommandQueueEmpty()) return Release();

  const Command head = commandQueue[d.commandNext];
  const bool unfreeze = gameFrozen != 0 && head.code == CMD_UNFREEZE_GAME;
  if (gameFrozen != 0) {
    if (!playing) {
      if (head.code != CMD_UNFREEZE_GAME) {
        d.commandNext = Following(d.commandNext);  // thrown away
        return Release();
      }
    } else if (playback.atEnd != 0) {
      RequestPlaybackStop();
    }
  }
  if (!playing && lastCommandTime != 0 && !unfreeze &&
      static_cast<int64_t>(d.gameTime) < static_cast<int64_t>(lastCommandTime) + minTicks) {
    d.commandBusy = 0;
    return false;
  }
  if (IsMoveHeld(head.code)) {
    if (playing) RetimePlayback();
    return Release();
  }

  if (head.code != CMD_CLICK_VIEWPORT)
    RecordEvent({static_cast<uint16_t>(head.x), static_cast<uint16_t>(head.y), head.code});
  *command = head;
  d.commandNext = Following(d.commandNext);
  d.commandBusy = 0;
  QueueDeferredClick();
  return true;
}

