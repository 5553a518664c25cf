// A byte image of saved timers for tests, seeds and the fuzz target: the four
// queue fields of the saved global values (count, free hint, capacity, next
// sequence; 16-bit big-endian each), one flag byte (bit 0: 12-byte records),
// then the records block and the heap block exactly as a saved game holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/timer_queue.h"

namespace vyrtest {

std::vector<uint8_t> TimerQueueImage(const TimerQueue& q);
// An image with 10-byte records (an old file): the sequences are dropped.
std::vector<uint8_t> OldTimerQueueImage(const TimerQueue& q);
bool LoadTimerQueueImage(TimerQueue* q, const uint8_t* data, size_t size,
                         const TimerQueueLimits& limits, TimerQueueCheck* check);

// Three levels (32 x 32, 5 x 3, 1 x 1) and four champions.
const TimerQueueLimits& SampleTimerLimits();

// A few small valid images; written as files by the seed writer.
std::vector<std::vector<uint8_t>> SampleTimerImages();
bool WriteTimerImageSeeds(const std::string& directory);

}  // namespace vyrtest
