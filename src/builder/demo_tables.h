// The raw items of the demo graphics file: object names (556), the table
// blocks 558 to 562 in the file's byte order, and the sound items.
#pragma once

#include <cstdint>
#include <vector>

namespace builder {

std::vector<uint8_t> BuildObjectNamesItem();
std::vector<uint8_t> BuildItem558();
std::vector<uint8_t> BuildItem559();
std::vector<uint8_t> BuildItem560();
std::vector<uint8_t> BuildItem561();
std::vector<uint8_t> BuildItem562();
std::vector<uint8_t> BuildSoundItem(int item);

// The 70 items listed for preloading at item 562 offset 1534.
extern const int kDemoPreloadItems[70];

// The names the demo gives the object types, 199 of them.
constexpr int kObjectNameCount = 199;
// The name of ObjectType `type` (the object catalogue's), "" outside 0-198.
const char* DemoObjectName(int type);

}  // namespace builder
