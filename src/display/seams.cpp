/*
 * Holds the default table of display services, which is in force until slots are filled and again
 * after a reset, and releases the graphic cache.
 */
#include "display/seams.h"

#include "common/game_record.h"
#include "display/pool.h"
#include "frame/helpers.h"
#include "frame/services.h"

namespace {

void MissingExtractObjectIcon(int16_t, uint8_t*) { ReportMissingService("ExtractObjectIcon"); }
void Nothing() {}
int16_t MissingGetChampionAtPosition(int16_t) {
  ReportMissingService("GetChampionAtPosition");
  return -1;
}
void NoChampionState(int16_t) {}
void MissingFlushCommandQueue() { ReportMissingService("FlushCommandQueue"); }
bool NoCommands() { return true; }

// The entries are positional and must follow the field order of DisplaySeams.
constexpr DisplaySeams kDefaults = {
    MissingExtractObjectIcon,
    Nothing,
    Nothing,
    Nothing,
    MissingGetChampionAtPosition,
    NoChampionState,
    MissingFlushCommandQueue,
    NoCommands,
};

}  // namespace

DisplaySeams displaySeams = kDefaults;

void ResetDisplaySeams() { displaySeams = kDefaults; }

void FreeGraphicCache() {
  uint8_t** slots = GraphicCacheSlots();
  if (!slots) return;
  // Blocks go before the array that points to them; clearing d.cacheSlots afterwards leaves no
  // stale pointer.
  for (int i = 0; i < kCacheSlotCount; ++i) FreeMemory(slots[i]);
  FreeMemory(d.cacheSlots);
  d.cacheSlots = nullptr;
}
