/*
 * Turns a timer queue into one flat run of bytes and back, and builds sample queues in that form.
 * Image gets the fields and the two blocks from the queue code and puts nine header bytes in
 * front. LoadTimerQueueImage cuts such bytes up again by the capacity field and leaves the judging
 * of the contents to LoadTimerQueue. The samples are made with AddTimer on a local queue while the
 * global game time is borrowed, so that time has to be put back at the end.
 */
#include "game/timer_image.h"

#include <cstdio>
#include <cstring>

#include "common/game_record.h"

namespace vyrtest {

namespace {

void PutBE16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
uint16_t GetBE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

std::vector<uint8_t> Image(const TimerQueue& q, bool wide) {
  const SavedTimerFields f = SavedFieldsOf(&q);
  // The buffers hold full 12-byte records even for the narrow form, which is cut out of them
  // below.
  std::vector<uint8_t> records(q.capacity * 12u), heap(q.capacity * 2u);
  StoreTimerBlocks(&q, records.data(), heap.data());
  std::vector<uint8_t> out;
  PutBE16(&out, f.count);
  PutBE16(&out, f.freeHint);
  PutBE16(&out, f.capacity);
  PutBE16(&out, f.nextSequence);
  out.push_back(wide ? 1 : 0);
  // The narrow form takes the first 10 of each 12 bytes. A capacity of 12 gives 9 + 144 + 24 = 177
  // bytes wide and 9 + 120 + 24 = 153 narrow.
  for (uint16_t i = 0; i < q.capacity; ++i)
    out.insert(out.end(), records.begin() + 12 * i, records.begin() + 12 * i + (wide ? 12 : 10));
  out.insert(out.end(), heap.begin(), heap.end());
  return out;
}

TimerRecord Make(uint8_t type, uint32_t time, uint8_t level, uint8_t x, uint8_t y) {
  TimerRecord r;
  InitTimerRecord(&r);
  r.type = type;
  SetTimerTimeAndLevel(&r, time, level);
  r.priority = 0;
  r.x = x;
  r.y = y;
  return r;
}

}  // namespace

std::vector<uint8_t> TimerQueueImage(const TimerQueue& q) { return Image(q, true); }
std::vector<uint8_t> OldTimerQueueImage(const TimerQueue& q) { return Image(q, false); }

bool LoadTimerQueueImage(TimerQueue* q, const uint8_t* data, size_t size,
                         const TimerQueueLimits& limits, TimerQueueCheck* check) {
  if (size < 9) {
    if (check) {
      check->fault = TQF_TRUNCATED;
      check->index = -1;
      std::snprintf(check->text, sizeof check->text, "The timer fields are cut short");
    }
    return false;
  }
  SavedTimerFields f{GetBE16(data), GetBE16(data + 2), GetBE16(data + 4), GetBE16(data + 6)};
  const bool wide = data[8] & 1;
  const size_t recordBytes = static_cast<size_t>(f.capacity) * (wide ? 12 : 10);
  const uint8_t* records = data + 9;
  const size_t rest = size - 9;
  // The capacity is still unchecked, so the split is clamped to the bytes present. With 20 bytes
  // and a wide capacity of 12, all 11 bytes after the header count as records and the heap part is
  // empty.
  const size_t inRecords = rest < recordBytes ? rest : recordBytes;
  return LoadTimerQueue(q, f, records, inRecords, records + inRecords, rest - inRecords, wide,
                        limits, check);
}

const TimerQueueLimits& SampleTimerLimits() {
  static const TimerLevelSize sizes[] = {{32, 32}, {5, 3}, {1, 1}};
  static const TimerQueueLimits limits{3, sizes, 4};
  return limits;
}

std::vector<std::vector<uint8_t>> SampleTimerImages() {
  std::vector<std::vector<uint8_t>> images;
  const uint32_t savedTime = d.gameTime;
  d.gameTime = 1000;

  TimerQueue q{};
  images.push_back(TimerQueueImage(q));  // no timers at all

  AddTimer(&q, Make(TT_WATCHDOG, 1300, 0, 0xCD, 0xCD));
  images.push_back(TimerQueueImage(q));

  // A mixed queue: messages, doors, monsters, a missile, champion timers.
  TimerRecord r = Make(TT_DOOR_MESSAGE, 1002, 0, 3, 4);
  r.action = MSG_TOGGLE;
  AddTimer(&q, r);
  AddTimer(&q, Make(TT_MONSTER_B0, 1002, 1, 4, 2));
  r = Make(TT_WALL_MESSAGE, 1005, 0, 31, 0);
  r.position = 2;
  r.action = MSG_SET;
  AddTimer(&q, r);
  r = Make(TT_MISSILE, 1001, 0, 0, 0);
  SetTimerWord6(&r, 0x1234);
  SetTimerParam(&r, 0x0102);
  AddTimer(&q, r);
  r = Make(TT_CHAMPION_ACTION_END, 1010, 0, 0, 0);
  // For this type the priority byte holds the champion number; 3 is the last of the four in the
  // sample limits.
  r.priority = 3;
  AddTimer(&q, r);
  r = Make(TT_POISON, 1020, 2, 0, 0);
  r.priority = 1;
  SetTimerAmount(&r, -7);
  AddTimer(&q, r);
  r = Make(TT_MOVE_GROUP, 1003, 2, 0, 0);
  SetTimerParam(&r, 0x0C05);
  AddTimer(&q, r);
  images.push_back(TimerQueueImage(q));
  images.push_back(OldTimerQueueImage(q));

  // The same after deletions: free records between queued ones.
  DeleteTimer(&q, 2);
  DeleteTimer(&q, 4);
  images.push_back(TimerQueueImage(q));

  FreeTimerQueue(&q);
  d.gameTime = savedTime;
  return images;
}

bool WriteTimerImageSeeds(const std::string& directory) {
  const auto images = SampleTimerImages();
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string name = directory + "/timers" + std::to_string(i) + ".bin";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(images[i].data(), 1, images[i].size(), f) == images[i].size();
    // The file is closed even after a short write, and fclose is tested too because buffered bytes
    // may fail to reach the disk there.
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}

}  // namespace vyrtest
