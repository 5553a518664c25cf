#include "display/seams.h"

#include "common/game_record.h"
#include "display/pool.h"
#include "frame/helpers.h"
#include "frame/services.h"

namespace {

void MissingExtractObjectIcon(int16_t, uint8_t*) { ReportMissingService("ExtractObjectIcon"); }
void Nothing() {}

constexpr DisplaySeams kDefaults = {
    MissingExtractObjectIcon,
    Nothing,
    Nothing,
    Nothing,
};

}  // namespace

DisplaySeams displaySeams = kDefaults;

void ResetDisplaySeams() { displaySeams = kDefaults; }

void FreeGraphicCache() {
  uint8_t** slots = GraphicCacheSlots();
  if (!slots) return;
  for (int i = 0; i < kCacheSlotCount; ++i) FreeMemory(slots[i]);
  FreeMemory(d.cacheSlots);
  d.cacheSlots = nullptr;
}
