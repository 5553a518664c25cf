/*
 * Checks the loaded tables in d.tablesItem562 one after another, stopping at the first fault and
 * describing it in why, which is left untouched when all pass.
 */
#include "display/possession_tables.h"

#include <cstdio>

#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/planar.h"

bool CheckPossessionTables(char* why, int size) {
  const TablesItem562& t = d.tablesItem562;
  for (int box = 0; box < kSlotBoxCount; ++box) {
    const SlotBox& b = t.slotBoxes[box];
    // The first eight boxes are measured against the screen, the others against the viewport. A
    // 16-pixel box with its frame covers x - 1 to x + 16, hence the limits 1 and x + 17.
    const int width = box < 8 ? kScreenWidth : kViewportWidth, height = box < 8 ? kScreenHeight : kViewportHeight;
    // The box with its frame (one pixel around it) lies inside its bitmap.
    if (b.x < 1 || b.y < 1 || b.x + 17 > width || b.y + 17 > height) {
      std::snprintf(why, static_cast<size_t>(size), "Slot box %d at (%d, %d) lies outside its bitmap", box, b.x, b.y);
      return false;
    }
  }
  if (t.iconSheetStarts[0] != 0) {
    std::snprintf(why, static_cast<size_t>(size), "The first icon sheet does not start at icon 0");
    return false;
  }
  for (int i = 1; i < 7; ++i)
    if (t.iconSheetStarts[i] <= t.iconSheetStarts[i - 1]) {
      std::snprintf(why, static_cast<size_t>(size), "Icon sheet %d does not start after sheet %d", i, i - 1);
      return false;
    }
  for (int c = 0; c < 4; ++c)
    for (int bar = 0; bar < 3; ++bar) {
      const int offset = t.barOffsets[c][bar];
      // A bar must start on a 16-pixel group (8 bytes) and have two groups, 16 bytes, left in the
      // row.
      if (offset < 0 || offset % 8 != 0 || offset + 16 > kScreenStride) {
        std::snprintf(why, static_cast<size_t>(size), "Bar %d of champion %d starts at byte %d of a screen row", bar, c, offset);
        return false;
      }
    }
  return true;
}
