// The graphics of the level the party is on: its floor and wall sets, the
// mirrored wall pieces, the tables that name the pictures of its decorations,
// door ornaments, door pieces and stairs, its creature colours, and the
// unpacked items the view draws from, preloaded into the pool's graphics area.
#pragma once

#include <cstdint>
#include <vector>

// Offsets in the item-558 table block of the tables filled per level.
constexpr int32_t kDoorOrnamentEntries = 4720;
constexpr int32_t kFloorDecorationEntries = 4788;
constexpr int32_t kWallDecorationEntries = 4852;
constexpr int32_t kDoorPieceItems = 5184;
constexpr int32_t kWallSetExtraItems = 5196;
// Least room the basic-graphic cache must keep beside the preloaded items.
constexpr int32_t kLeastCacheRoom = 19576;

struct LevelGraphicsState {
  int16_t alcoveDecorationSlot = -1;
  int16_t fountainDecorationSlot = -1;
  bool otherSetWarned = false;  // a set number other than 0 was met this game
  int32_t itemsRead = 0;        // items read into the area (tests)
  int32_t filesOpened = 0;      // times the graphics file was opened (tests)
};
extern LevelGraphicsState levelGraphics;

void PrepareLevelGraphics();
// Sorts and deduplicates the list and makes the graphics area hold exactly
// its items.
void LoadLevelGraphicItems(std::vector<uint16_t>& list);
void SortGraphicList(uint16_t* list, int32_t count);
// Releases cached basic pictures, oldest first, until `bytes` bytes are freed;
// SystemError 43 when none is left to release.
void ReleaseCachedGraphicsUntil(int32_t bytes);

// Entry e (0-17) of the level's stairs pictures and the door piece pair of a
// size (0-2).
uint16_t WallSetExtraItem(int32_t e);
const uint16_t* DoorPieceItemPair(int32_t size);
