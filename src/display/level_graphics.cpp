/*
 * Sets up the pictures a level needs. PrepareLevelGraphics takes the floor set, wall set and
 * decorations from the level descriptor, builds the mirrored wall pieces and writes item and
 * descriptor numbers into the tables of item 558, which WallSetExtraItem and DoorPieceItemPair
 * read back. When a reload is pending it also gathers an item list for LoadLevelGraphicItems,
 * which packs the items downwards from d.poolMark2 and leaves the lowest address in d.poolMark1.
 * That load can move items already in memory, so a pointer taken from d.rawItems before it may be
 * stale afterwards. ReleaseCachedGraphicsUntil deals with the cache blocks instead.
 */
#include "display/level_graphics.h"

#include <algorithm>
#include <cstring>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "display/viewport.h"
#include "dungeon/levels.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/trace.h"


namespace {

uint8_t* Block558() { return ImageBytes(d.tablesItem558); }

// Offsets count bytes from the start of item 558. memcpy makes an odd offset harmless; values are
// in the machine's byte order.
void Put16(int32_t offset, uint16_t v) { std::memcpy(Block558() + offset, &v, 2); }
uint16_t Get16(int32_t offset) {
  uint16_t v;
  std::memcpy(&v, Block558() + offset, 2);
  return v;
}

// Descriptors each table has room for, and ids each id table has.
constexpr int32_t kWallDescriptors = 8, kFloorDescriptors = 3, kOrnamentDescriptors = 4;
// An id at or past its limit is skipped, while a descriptor number past its limit falls back to 0.
constexpr int32_t kWallIds = 60, kFloorIds = 10, kOrnamentIds = 12;

// The old block is released before the new size is set, because graphic n may still hold another
// decoration's picture. The size is the product of two bytes, at most 65025, so it fits 16 bits.
void SizeExpanded(int32_t n, const uint8_t* record) {
  ReleaseGraphic(static_cast<uint16_t>(n | 0x8000));
  SetExpandedGraphicSize(n, static_cast<uint16_t>(record[4] * record[5]));
}

// The mirrored partner of wall picture `element` in mirrored slot `slot`.
void MirrorWallPiece(int32_t element, int32_t slot, int32_t sizeAt, int32_t fillGroups, int32_t rectAt,
                     int32_t sourceX, int32_t stride) {
  ViewBuffers& v = viewBuffers;
  uint8_t* to = v.mirroredWallSet[slot];
  const uint8_t* from = v.wallSetBitmaps[element];
  if (!to || !from) return;
  const int32_t bpr = Block558()[sizeAt], rows = Block558()[sizeAt + 1];
  const int32_t bytes = bpr * rows;
  // The table's size is checked against the element's byte count before anything is copied.
  if (bytes <= 0 || bytes > kWallElementBytes[element]) return;
  if (fillGroups == 0) {
    CopyMirrored(from, to, bpr, rows);
    return;
  }
  // A filled piece is mirrored into the scratch buffer first, since the target is then painted
  // with colour 10 and only a rectangle of the mirrored picture is laid over it.
  GrowScratchBuffer(bytes);
  CopyMirrored(from, scratchBuffer, bpr, rows);
  if (fillGroups * 8 > kWallElementBytes[element]) return;
  FillBitmap(to, 10, fillGroups);
  const uint8_t* r = Block558() + rectAt;
  // The rectangle is x1, x2, y1, y2, inclusive. Its last row and last 16-pixel group must fit the
  // target, and the part read from sourceX on must fit the scratch picture. With stride 64 (128
  // pixels) x2 may be 127 at most: 127 / 16 + 1 = 8 groups, 64 bytes; 128 would need 72.
  if (r[1] < r[0] || r[3] < r[2] || static_cast<int64_t>(r[3] + 1) * stride > kWallElementBytes[element] ||
      (r[1] / 16 + 1) * 8 > stride || (sourceX + r[1] - r[0] + 16) / 16 * 8 > stride ||
      static_cast<int64_t>(r[3] - r[2] + 1) * stride > bytes)
    return;
  BlitBitmap(scratchBuffer, to, ReadScreenRect(r), static_cast<int16_t>(sourceX), 0, static_cast<int16_t>(stride),
             static_cast<int16_t>(stride), -1);
}

// Only set 0 fits the item layout; another number draws set 0, with one
// warning a game.
int32_t CheckedSet(int32_t n) {
  if (n == 0) return 0;
  if (!levelGraphics.otherSetWarned) {
    levelGraphics.otherSetWarned = true;
    if (!IsPlaybackActive())
      ShowMessageBox("This level asks for a floor or wall set that graphics.dat does not hold\nSet 0 is drawn",
                     "Warning");
  }
  return 0;
}

}  // namespace

uint16_t WallSetExtraItem(int32_t e) { return e >= 0 && e < 18 ? Get16(kWallSetExtraItems + 2 * e) : 0; }

// The result points to a static pair that the next call overwrites. Sizes run against the piece
// numbers: size 0 reads entries 0 and 1, which hold piece 2 of the two door slots, and size 2
// reads piece 0. A size out of range counts as 0.
const uint16_t* DoorPieceItemPair(int32_t size) {
  static uint16_t pair[2];
  if (size < 0 || size > 2) size = 0;
  pair[0] = Get16(kDoorPieceItems + 4 * size);
  pair[1] = Get16(kDoorPieceItems + 4 * size + 2);
  return pair;
}

void SortGraphicList(uint16_t* list, int32_t count) {
  if (count < 2) return;
  std::make_heap(list, list + count);
  std::sort_heap(list, list + count);
}

void ReleaseCachedGraphicsUntil(int32_t bytes) {
  uint8_t** slots = GraphicCacheSlots();
  int32_t freed = 0;
  for (int i = 0; slots && i < kCacheSlotCount && freed < bytes; ++i) {
    if (!slots[i]) continue;
    uint32_t total;
    // Size and number are read before the release, after which the block may no longer be used.
    std::memcpy(&total, slots[i], 4);
    const uint16_t number = static_cast<uint16_t>(slots[i][kGraphicBlockNumber] | slots[i][kGraphicBlockNumber + 1] << 8);
    if (ReleaseGraphic(number) < 0) continue;
    freed += static_cast<int32_t>(total);
  }
  if (freed < bytes) SystemError(43, "No cached graphics left to release");
}

void LoadLevelGraphicItems(std::vector<uint16_t>& list) {
  auto** raw = reinterpret_cast<uint8_t**>(d.rawItems);
  const auto* unpacked = reinterpret_cast<const uint16_t*>(d.unpackedSizes);
  const auto* packed = reinterpret_cast<const uint16_t*>(d.packedSizes);
  if (!raw || !unpacked || !packed || !d.poolMark2) return;
  // Sorting puts equal numbers side by side, which std::unique needs, and gives the reading order
  // used further down.
  SortGraphicList(list.data(), static_cast<int32_t>(list.size()));
  list.erase(std::unique(list.begin(), list.end()), list.end());
  // Items the file does not hold are left out.
  list.erase(std::remove_if(list.begin(), list.end(), [](uint16_t n) { return !IsGraphicInFile(n); }), list.end());
  int64_t need = 0;
  // Each item takes its unpacked size rounded up to even, plus 2 bytes for its number behind it:
  // 101 bytes take 102 + 2 = 104.
  for (uint16_t n : list) need += (unpacked[n] + 1) / 2 * 2 + 2;
  uint8_t* bottom = pool.graphicsAreaStart;
  // Checked before anything is freed or moved, so on this return the items in memory are still as
  // they were.
  if (d.poolMark2 - bottom - need < kLeastCacheRoom) {
    SystemError(44, "Not enough memory for the level's graphics");
    return;
  }
  // Free what is not listed; keep what is.
  std::vector<bool> keep(d.graphicsItemCount, false);
  for (uint16_t n : list) keep[n] = raw[n] != nullptr;
  for (int32_t n = 0; n < d.graphicsItemCount; ++n)
    if (raw[n] && !keep[n]) {
      // This frees the cached expanded picture; the raw bytes need no call, as the compaction
      // below reuses their room.
      ReleaseGraphic(static_cast<uint16_t>(n));
      raw[n] = nullptr;
    }
  // Compact: the kept items move up under the top, highest address first.
  std::vector<std::pair<uint8_t*, uint16_t>> kept;
  for (uint16_t n : list)
    if (keep[n]) kept.push_back({raw[n], n});
  // Going from the highest address down, each item moves only into its own room or room already
  // vacated, so no item still waiting is overwritten.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  uint8_t* top = d.poolMark2;
  for (const auto& [at, n] : kept) {
    const int32_t even = (unpacked[n] + 1) / 2 * 2;
    top -= 2;
    std::memcpy(top, &n, 2);
    top -= even;
    // Old and new place may overlap when the gap is smaller than the item, hence memmove.
    std::memmove(top, at, static_cast<size_t>(even));
    raw[n] = top;
  }
  // Read the missing ones, lowest number first.
  bool opened = false;
  for (uint16_t n : list) {
    if (raw[n]) continue;
    // The file is opened only once an item proves to be missing. If that fails, the remaining
    // items keep null pointers.
    if (!opened) {
      opened = OpenGraphicsFile();
      ++levelGraphics.filesOpened;
      if (!opened) break;
    }
    const int32_t even = (unpacked[n] + 1) / 2 * 2;
    top -= 2;
    std::memcpy(top, &n, 2);
    top -= even;
    int32_t got;
    if (packed[n] == unpacked[n]) {
      got = ReadGraphicBytes(n, top, unpacked[n]);
    } else {
      got = DecompressGraphicItem(n, top, unpacked[n]);
      d.screenChanged = 1;
    }
    ++levelGraphics.itemsRead;
    // A failed item keeps its room but gets a null pointer.
    raw[n] = got >= 0 ? top : nullptr;
  }
  if (opened) CloseGraphicsFile();
  d.poolMark1 = top;
}

// Without a descriptor or floor buffer nothing is done and a pending reload stays pending. The
// order of the steps matters: sets before mirroring, and table entries before they are put on the
// list.
void PrepareLevelGraphics() {
  const uint8_t* descriptor = d.currentLevelDescriptor;
  if (!descriptor || !viewBuffers.floorBuffer) return;
  uint8_t* t = Block558();
  // 1.
  const bool reload = d.graphicsReloadPending != 0;
  if (reload) {  // a new game
    levelGraphics.otherSetWarned = false;
    viewState.warningsShown = 0;
  }
  // The low four bits choose the floor set, the high four the wall set: 0x21 asks for floor 1 and
  // wall 2, and both become 0.
  const int32_t floorSet = CheckedSet(descriptor[14] & 15);
  const int32_t wallSet = CheckedSet(descriptor[14] >> 4);
  const bool open = reload || floorSet != d.currentFloorSet || wallSet != d.currentWallSet;
  bool opened = false;
  if (open) {
    opened = OpenGraphicsFile();
    ++levelGraphics.filesOpened;
  }
  // 2. The preload list grows as it needs to.
  std::vector<uint16_t> list(d.tablesItem562.preloadItems, d.tablesItem562.preloadItems + 70);
  // 3.
  LoadFloorSet(floorSet);
  LoadWallSet(wallSet);
  // 5112 bytes are 639 groups of 8, the larger of the two filled pieces below: 71 rows of 72
  // bytes.
  GrowScratchBuffer(5112);
  // 4. The mirrored wall pieces.
  const int16_t savedRects = d.byteRects;
  // The rectangles in item 558 are four single bytes, so ReadScreenRect needs this flag while the
  // pieces are built; the caller's setting is put back afterwards.
  d.byteRects = 1;
  for (int i = 0; i < 5; ++i) viewState.normalWallSet[i] = viewBuffers.wallSetBitmaps[7 + i];
  MirrorWallPiece(11, 4, 4176, 408, 4288, 11, 64);
  MirrorWallPiece(10, 3, 4200, 639, 4284, 8, 72);
  MirrorWallPiece(9, 2, 4224, 0, 0, 0, 0);
  // These two cross over: mirrored slot 0 comes from element 8 and slot 1 from element 7, whereas
  // normalWallSet has 7 in slot 0 and 8 in slot 1.
  MirrorWallPiece(8, 0, 4256, 0, 0, 0, 0);
  MirrorWallPiece(7, 1, 4256, 0, 0, 0, 0);
  d.byteRects = savedRects;
  // 5.
  list.insert(list.end(), {40, 26, 27});
  // The numbers run backwards: for set 0, entry 0 is 107 and entry 17 is 90.
  for (int j = 0; j < 18; ++j) Put16(kWallSetExtraItems + 2 * j, static_cast<uint16_t>(90 + 18 * wallSet + 17 - j));
  for (int j = 0; j < 18; ++j) list.push_back(WallSetExtraItem(j));
  for (uint16_t n = 533; n <= 555; ++n) list.push_back(n);
  for (int i = 0; i < 85; ++i) {
    const uint8_t* r = t + kItem558ObjectGraphics + 6 * i;
    list.push_back(static_cast<uint16_t>(r[0] + 360));
    if (r[4] & 0x10) list.push_back(static_cast<uint16_t>(r[0] + 361));
  }
  for (int i = 0; i < 14; ++i) {
    const uint8_t* r = t + kItem558DoorLikeRecords + 6 * i;
    // The mode decides how many consecutive pictures a record has: three for 0 and 1, two for 2,
    // one for 3. With r[0] = 5 and mode 2 these are 321 and 322.
    const int32_t mode = r[5] & 3;
    list.push_back(static_cast<uint16_t>(r[0] + 316));
    if (mode != 3) list.push_back(static_cast<uint16_t>(r[0] + 317));
    if (mode != 2 && mode != 3) list.push_back(static_cast<uint16_t>(r[0] + 318));
  }
  for (uint16_t n = 348; n <= 359; ++n) list.push_back(n);
  // 6. Door pieces: slot k, piece p at entry 4 + k - 2p.
  const int32_t doorType[2] = {descriptor[15] & 15, descriptor[15] >> 4};
  for (int k = 0; k < 2; ++k)
    for (int p = 0; p < 3; ++p) {
      const int32_t type = doorType[k] < 4 ? doorType[k] : 0;  // four door types fit the items
      // Type 1 in slot 1, piece 2, gives entry 4 + 1 - 4 = 1 the item 108 + 3 + 2 = 113.
      Put16(kDoorPieceItems + 2 * (4 + k - 2 * p), static_cast<uint16_t>(108 + 3 * type + p));
    }
  // 7. Wall decorations.
  const auto* lists = reinterpret_cast<const LevelGraphicLists*>(d.levelGraphicLists);
  levelGraphics.alcoveDecorationSlot = levelGraphics.fountainDecorationSlot = -1;
  for (int16_t& s : d.levelAlcoveDecorations) s = -1;
  const int32_t wallCount = descriptor[10] & 15;
  int listed = 0;
  for (int j = 0; j < wallCount && lists; ++j) {
    const int32_t id = lists->wallDecorations[j];
    if (id >= kWallIds) continue;
    const int32_t desc = t[3146 + id] < kWallDescriptors ? t[3146 + id] : 0;
    // Each entry is an item number followed by a descriptor number. Items go in pairs, so id 3
    // gives 127. A skipped id leaves the entry of slot j as it was.
    Put16(kWallDecorationEntries + 4 * j, static_cast<uint16_t>(121 + 2 * id));
    Put16(kWallDecorationEntries + 4 * j + 2, static_cast<uint16_t>(desc));
    if (id == d.tablesItem558.alcoveDecorationId) levelGraphics.alcoveDecorationSlot = static_cast<int16_t>(j);
    for (int k = 0; k < 3; ++k)
      if (t[3208 + k] == id) {
        if (listed < 3) d.levelAlcoveDecorations[listed++] = static_cast<int16_t>(j);
        if (id == 2) levelGraphics.fountainDecorationSlot = static_cast<int16_t>(j);
        break;
      }
    const uint8_t* dsc = t + 2410 + 78 * desc;
    const int32_t at[4] = {0, 12, 30, 42};
    // Slot j owns expanded graphics 4j + 4 to 4j + 7, so slot 2 has 12 to 15.
    for (int q = 0; q < 4; ++q) SizeExpanded(4 * j + 4 + q, dsc + at[q]);
  }
  // 8. Floor decorations and door ornaments, then the door button.
  const int32_t floorCount = descriptor[11] & 15;
  for (int j = 0; j < floorCount && lists; ++j) {
    const int32_t id = lists->floorDecorations[j];
    if (id >= kFloorIds) continue;
    Put16(kFloorDecorationEntries + 4 * j, static_cast<uint16_t>(247 + 6 * id));
    Put16(kFloorDecorationEntries + 4 * j + 2, static_cast<uint16_t>(t[3136 + id] < kFloorDescriptors ? t[3136 + id] : 0));
  }
  const int32_t ornamentCount = descriptor[12] & 15;
  for (int j = 0; j < ornamentCount && lists; ++j) {
    const int32_t id = lists->doorOrnaments[j];
    if (id >= kOrnamentIds) continue;
    const int32_t desc = t[3124 + id] < kOrnamentDescriptors ? t[3124 + id] : 0;
    Put16(kDoorOrnamentEntries + 4 * j, static_cast<uint16_t>(303 + id));
    Put16(kDoorOrnamentEntries + 4 * j + 2, static_cast<uint16_t>(desc));
    SizeExpanded(68 + 2 * j, t + 2176 + 18 * desc);
    SizeExpanded(69 + 2 * j, t + 2176 + 18 * desc + 6);
  }
  list.push_back(315);
  const int32_t button = t[3122] < 1 ? t[3122] : 0;  // one button descriptor
  SizeExpanded(102, t + 2158 + 24 * button);
  SizeExpanded(103, t + 2158 + 24 * button + 6);
  // 9. Creature colours: the last type of the level that sets one wins.
  SetLightPaletteColour(9, 8);
  SetLightPaletteColour(10, 12);
  const int32_t types = d.currentLevel >= 0 ? LevelMonsterTypeCount(d.currentLevel) : 0;
  for (int i = 0; i < types && d.levelDecorationList; ++i) {
    const int32_t type = d.levelDecorationList[i];
    if (type >= 27) continue;
    const uint8_t b = d.tablesItem558.creatureGraphics[type][11];
    // Four bits of 0 mean no colour is set; otherwise the colour is one less. 0x5A gives entry 9
    // colour 9 and entry 10 colour 4.
    if (b & 15) SetLightPaletteColour(9, (b & 15) - 1);
    if (b >> 4) SetLightPaletteColour(10, (b >> 4) - 1);
  }
  // 10.
  if (reload) {
    // These ranges cover every item number that steps 5 to 8 can write into the tables, whatever
    // the level. A later level change therefore rewrites the tables without loading items, and its
    // list is dropped.
    for (uint16_t n = 90; n <= 119; ++n) list.push_back(n);
    for (uint16_t n = 121; n <= 315; ++n) list.push_back(n);
    for (uint16_t n = 446; n <= 532; ++n) list.push_back(n);
    LoadLevelGraphicItems(list);
  }
  // 11.
  if (opened) CloseGraphicsFile();
  d.screenChanged = 1;
  d.paletteChanged = 1;
  d.graphicsReloadPending = 0;
}
