/*
 * Fills the table images in d from graphics items 558 to 562, puts their 16-bit words into machine
 * order in place, and repairs or refuses values that would mislead later code. LoadGameTables
 * drives this: it takes the view buffers, then reads each item with ReadTableItem and swaps it,
 * and ends with DefineExpandedSizes, which needs items 558 and 559 already swapped. A failure is
 * reported through Fail and passed up as false, so loading stops at the first one. The font and
 * the object names load separately, and the lookups at the end read the finished tables behind
 * range checks. The graphics index must be loaded before any of the loaders runs.
 */
#include "display/game_tables.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/byte_order.h"
#include "common/game_record.h"
#include "display/graphics_file.h"
#include "display/pool.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "dungeon/smart_discard.h"
#include "frame/playback.h"

namespace {

// The attribute lets the compiler check each call's arguments against its format string.
void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 199 characters is cut off. Fail only reports, so the caller still has to return
// false itself.
void Fail(const char* format, ...) {
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SystemError(kGraphicsFileError, text);
}

// Copying through memcpy allows any alignment. The value is taken in machine order, so a word from
// the file reads correctly only after its swap.
uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Item `item` into an image of `imageBytes` bytes: at least `minimum` bytes
// must come (the rest of the image is zero), at most the image's size.
bool ReadTableItem(int32_t item, uint8_t* image, size_t imageBytes, size_t minimum, int32_t* sizeOut) {
  if (!IsGraphicInFile(item)) {
    Fail("graphics.dat has no item %d\nIt holds %d items", item, d.graphicsItemCount);
    return false;
  }
  const int32_t size = GetUnpackedGraphicSize(item);
  // The size comes from a 16-bit entry and is never negative, so the cast cannot turn it into a
  // huge number.
  if (static_cast<size_t>(size) < minimum) {
    Fail("Graphic %d of graphics.dat is too short\n%d bytes, at least %zu needed", item, size, minimum);
    return false;
  }
  // Clearing comes before loading, so the part of the image that a short item does not reach is
  // zero and not left from an earlier load.
  std::memset(image, 0, imageBytes);
  const int32_t want = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(size), imageBytes));
  // A raw load returns the number of bytes it delivered, or -1 after an error. Anything but the
  // requested count is a failure.
  if (LoadGraphic(kRawGraphic | item, image, 0, 0, want) != want) return false;
  // This is the item's full size, even where the image took less. LoadGameTables tells the two
  // layouts of the click-zone item apart by it.
  if (sizeOut) *sizeOut = size;
  return true;
}

// Every 12-byte record of a click-zone list, up to and including the one
// whose first word is 0, never past `limit` bytes.
void SwapZoneList(uint8_t* block, size_t offset, size_t limit) { SwapClickZoneList(block + offset, limit); }

// Both words of each pair up to the pair whose first word is 0, which stays.
void SwapKeyList(uint8_t* list, size_t limit) {
  // A list without an end pair stops at the limit: the 8 bytes from 0x1E8 to 0x1F0 give at most
  // two pairs.
  for (size_t at = 0; at + 4 <= limit; at += 4) {
    SwapWords(list + at, 1);
    // The first word is already swapped here, but zero reads the same in both byte orders.
    if (Get16(list + at) == 0) return;
    SwapWords(list + at + 2, 1);
  }
}

// Only the runs that hold words are swapped. The records between them are single bytes, which
// DefineExpandedSizes reads one at a time, and a swap would exchange neighbouring fields.
void SwapItem558(uint8_t* b) {
  SwapWords(b + 0x000, 12);
  SwapWords(b + 0x018, 30);
  SwapWords(b + 0x054, 60);
  SwapWords(b + 0x0CC, 30);
  // Only the first word of each 12-byte creature record is swapped. DefineExpandedSizes overwrites
  // the second in machine order, and bytes 4 to 9 are read singly as sizes.
  for (int i = 0; i < 27; ++i) SwapWords(b + kItem558CreatureGraphics + 12 * i, 1);
  SwapWords(b + kItem558AlcoveDecoration, 1);
}

// Byte offsets in item 561, paired by index with kZoneListEnds; a list added to one array needs
// its end in the other. The first list has 0x3C = 60 bytes, room for five 12-byte records.
constexpr size_t kZoneLists[] = {0x000, 0x03C, 0x06C, 0x090, 0x0A8, 0x0E4, 0x114, 0x138, 0x234, 0x264, 0x2D0,
                                 0x36C, 0x3D8, 0x414, 0x450, 0x474, 0x498, 0x660, 0x6CC, 0x7BC, 0x7D4};
// Where each list must end: the next thing the format puts after it.
constexpr size_t kZoneListEnds[] = {0x03C, 0x06C, 0x090, 0x0A8, 0x0E4, 0x114, 0x138, 0x150, 0x264, 0x2D0, 0x36C,
                                    0x3D8, 0x414, 0x450, 0x474, 0x498, 0x660, 0x6CC, 0x7BC, 0x7D4, kItem561Size};
constexpr size_t kKeyLists[] = {0x1E8, 0x1F0, 0x1FC, 0x218};
constexpr size_t kKeyListEnds[] = {0x1F0, 0x1FC, 0x218, 0x234};

void SwapItem561(uint8_t* b, bool withEntrance) {
  for (size_t i = 0; i < std::size(kZoneLists); ++i) {
    // For an item of the old size this list is written later by AppendEntranceZones, already in
    // machine order.
    if (kZoneLists[i] == kItem561Entrance && !withEntrance) continue;
    SwapZoneList(b, kZoneLists[i], kZoneListEnds[i] - kZoneLists[i]);
  }
  for (size_t i = 0; i < std::size(kKeyLists); ++i) SwapKeyList(b + kKeyLists[i], kKeyListEnds[i] - kKeyLists[i]);
  // Six records of four words run from 0x150 to 0x180. The next two runs join on without a gap: 28
  // words end at 0x1B8 and 16 more at 0x1D8.
  for (size_t at = 0x150; at <= 0x178; at += 8) SwapWords(b + at, 4);
  SwapWords(b + 0x180, 28);
  SwapWords(b + 0x1B8, 16);
}

// Writes three zones and the all-zero record that ends the list, 48 bytes together. The values are
// in machine order, so this must come after SwapItem561, never before it.
void AppendEntranceZones(uint8_t* b) {
  const int16_t zones[4][6] = {
      {200, 244, 298, 45, 58, 2}, {201, 244, 298, 76, 93, 2}, {202, 248, 293, 187, 199, 2}, {0, 0, 0, 0, 0, 0}};
  std::memcpy(b + kItem561Entrance, zones, sizeof zones);
}

// Works in two passes that must each run once, since a second swap would undo the first. The first
// pass covers everything from 0x08 on, the second only the four words at 0.
void SwapItem560(uint8_t* b, bool first) {
  if (first) {
    for (size_t at = 0x08; at <= 0x28; at += 8) SwapWords(b + at, 4);
    for (int i = 0; i < 25; ++i) {
      uint8_t* s = b + kItem560SpellDefinitions + 8 * i;
      // The first four bytes of a spell are one 32-bit value and are reversed as a whole: 00 00 01
      // 02 becomes 02 01 00 00. Bytes 4 and 5 stay, and the last two are a word.
      std::swap(s[0], s[3]);
      std::swap(s[1], s[2]);
      SwapWords(s + 6, 1);
    }
  } else {
    SwapWords(b + 0x00, 4);  // the record at 0 goes once item 562 is in
  }
}

void SwapItem559(uint8_t* b) {
  SwapWords(b + 0x244, 4);
  SwapWords(b + 0x24C, 40);
  for (int i = 0; i < kMonsterTypeCount; ++i) {
    uint8_t* m = b + kItem559MonsterTypes + 26 * i;
    // Only these offsets of the 26-byte record are words. The time per move at byte 6 and the
    // defence at byte 8 are single bytes, so FixTimesPerMove and FixDefences can run before this
    // swap.
    for (int at : {2, 4, 14, 16, 18, 20}) SwapWords(m + at, 1);
  }
  SwapWords(b + 0x562, 8);
  for (int i = 0; i < 46; ++i) SwapWords(b + kItem559WeaponTable + 6 * i + 4, 1);
  for (int i = 0; i < 180; ++i) {
    // Words lie at bytes 0 and 4 of each 6-byte record. Bytes 2 and 3 between them are left alone.
    SwapWords(b + kItem559ObjectInfo + 6 * i, 1);
    SwapWords(b + kItem559ObjectInfo + 6 * i + 4, 1);
  }
  SwapWords(b + kItem559DirectionDX, 4);
  SwapWords(b + kItem559DirectionDY, 4);
}

// A dead champion's possessions fall in the drop order: it must name each
// of the 30 slots once, else they fall in slot order.
void RepairDropOrder() {
  // Thirty entries that are all in range and all different must name every slot. The first repeat
  // or bad number replaces the whole order, so a valid beginning is not kept.
  bool seen[30] = {};
  for (const int16_t slot : d.tablesItem562.dropOrder) {
    if (slot < 0 || slot >= 30 || seen[slot]) {
      for (int16_t i = 0; i < 30; ++i) d.tablesItem562.dropOrder[i] = i;
      return;
    }
    seen[slot] = true;
  }
}

// Swaps the word runs of item 562 and leaves the byte fields between them. Offsets and counts
// depend on each other: the 30 words at 0x0F4 end at 0x130, the 12 there at 0x148, and the 24
// there at 0x178.
void SwapItem562(uint8_t* b) {
  for (size_t at : {0x022, 0x02A, 0x032}) SwapWords(b + at, 4);
  // Only the first word of each 8-byte sound record is swapped.
  for (int i = 0; i < 22; ++i) SwapWords(b + kItem562SoundTable + 8 * i, 1);
  SwapWords(b + 0x0F4, 30);
  SwapWords(b + 0x130, 12);
  SwapWords(b + 0x148, 24);
  for (size_t at = 0x178; at <= 0x190; at += 8) SwapWords(b + at, 4);
  SwapWords(b + 0x1A8, 8);
  SwapWords(b + 0x2E0, 4);
  SwapWords(b + 0x2E8, 6);
  SwapWords(b + 0x2F4, 16);
  SwapWords(b + 0x314, 38);
  for (size_t at = 0x360; at <= 0x388; at += 8) SwapWords(b + at, 4);
  SwapWords(b + 0x392, 138);
  SwapWords(b + 0x4B6, 4);
  SwapWords(b + 0x4C2, 7);
  // These 96 words fill 0xC0 bytes and end at 0x5BE, where the next run begins.
  SwapWords(b + 0x4FE, 6 * 16);
  SwapWords(b + 0x5BE, 16);
  SwapWords(b + 0x5DE, 16);
  SwapWords(b + 0x5FE, 70);
  for (int i = 0; i < 17; ++i) SwapWords(b + 0x69A + 8 * i, 4);
}

// A creature with a time per move of 0 moves every tick instead.
void FixTimesPerMove(uint8_t* b) {
  for (int i = 0; i < kMonsterTypeCount; ++i) {
    uint8_t& time = b[kItem559MonsterTypes + 26 * i + 6];
    if (time != 0) continue;
    // During playback only the box is left out. The repair is still made, so the creature has the
    // same time either way.
    if (!(IsPlaybackActive()))
      ShowMessageBox("Graphic File error\nMonster 'Time-per-move' == 0", "Warning", MBF_OK);
    time = 1;
  }
}

// Missile hits divide by a creature's defence: a defence of 0 reads as 1,
// with one warning for the whole table.
void FixDefences(uint8_t* b) {
  bool warned = false;
  for (int i = 0; i < kMonsterTypeCount; ++i) {
    uint8_t& defence = b[kItem559MonsterTypes + 26 * i + 8];
    if (defence != 0) continue;
    if (!warned && !IsPlaybackActive()) ShowMessageBox("Graphic File error\nMonster 'Defence' == 0", "Warning", MBF_OK);
    // Set on the first zero found, but the loop goes on, because each further zero must be
    // replaced too.
    warned = true;
    defence = 1;
  }
}

// The expanded-graphic numbers that the tables name must lie in the table.
bool DefineSize(int32_t n, int32_t size) {
  if (n < 0 || n >= kExpandedGraphicCount) {
    Fail("Graphic 558 of graphics.dat is damaged\nIt names scaled graphic %d (at most %d)", n,
         kExpandedGraphicCount - 1);
    return false;
  }
  SetExpandedGraphicSize(n, static_cast<uint16_t>(size));
  return true;
}

// Gives the expanded graphics their sizes group by group, stopping at the first number outside the
// table. It runs after all swaps because it reads words of item 559, and it writes entries of item
// 558 that a later read of that item would wipe out.
bool DefineExpandedSizes() {
  uint8_t* t = ImageBytes(d.tablesItem558);
  // Numbers 0 to 3 have fixed sizes that do not depend on any picture.
  const int32_t work[4] = {15232, 4560, 1184, 888};
  for (int n = 0; n < 4; ++n)
    if (!DefineSize(n, work[n])) return false;

  // Entries 15 and 16 are set here whatever the file holds. They name graphics 301 and 302, and
  // their scaled sizes go to numbers 98 to 101.
  for (int k = 15; k <= 16; ++k) {
    d.tablesItem558.doorOrnamentEntries[k][0] = static_cast<uint16_t>(286 + k);
    d.tablesItem558.doorOrnamentEntries[k][1] = 1;
    if (!DefineSize(2 * k + 68, 984) || !DefineSize(2 * k + 69, 1952)) return false;
  }
  d.tablesItem558.floorDecorationEntries[15][0] = 241;
  d.tablesItem558.floorDecorationEntries[15][1] = 1;

  // Objects: the picture at 16/32 and 20/32, the mirrored copies, the alcove
  // variant four numbers on.
  for (int i = 0; i < 85; ++i) {
    const uint8_t* r = t + kItem558ObjectGraphics + 6 * i;
    // Byte 1 is the record's offset into the numbers. With 10 there, 114 and 115 are always
    // defined, 116 and 117 only with flag 0x01, and 118 and 119 only with flag 0x10.
    const int32_t b = r[1], w = r[2], h = r[3], flags = r[4];
    const int32_t s16 = ScaledGraphicSize(w, h, 16), s20 = ScaledGraphicSize(w, h, 20);
    if (!DefineSize(b + 104, s16) || !DefineSize(b + 105, s20)) return false;
    if ((flags & 0x01) && (!DefineSize(b + 106, s16) || !DefineSize(b + 107, s20))) return false;
    if ((flags & 0x10) && (!DefineSize(b + 108, s16) || !DefineSize(b + 109, s20))) return false;
  }

  // Missiles of a fixed size: six scales for each of up to three variants;
  // the third is not drawn for orientation modes 2 and 3.
  for (int i = 0; i < 14; ++i) {
    const uint8_t* r = t + kItem558DoorLikeRecords + 6 * i;
    if (r[4] & 0x01) continue;  // the size follows the missile's energy
    const int32_t b = r[1], w = r[2], h = r[3], mode = r[5] & 3;
    for (int j = 0; j < 6; ++j) {
      const int32_t size = ScaledGraphicSize(w, h, t[kItem558MissileScales + j]);
      // The variants lie six numbers apart. For an offset of 0 they take 282 to 287, 288 to 293
      // and 294 to 299.
      if (!DefineSize(282 + b + j, size) || !DefineSize(288 + b + j, size)) return false;
      if (mode < 2 && !DefineSize(294 + b + j, size)) return false;
    }
  }

  // Explosions: fourteen scales each, then the full size of the last.
  int32_t n = 438;
  // Declared outside the loop because the size of the last explosion is still needed after it.
  int32_t w = 0, h = 0;
  for (int i = 0; i < 4; ++i) {
    w = t[kItem558ExplosionSizes + 2 * i];
    h = t[kItem558ExplosionSizes + 2 * i + 1];
    // Scales 4 to 30 in steps of 2 make fourteen sizes, so four explosions fill 438 to 493. The
    // full size then takes 494, just before the first creature number, 495.
    for (int s = 4; s <= 30; s += 2)
      if (!DefineSize(n++, ScaledGraphicSize(w, h, s))) return false;
  }
  if (!DefineSize(n, w * h)) return false;

  // Creatures, numbered on from 495 as far as each needs.
  n = kFirstCreatureGraphic;
  for (int i = 0; i < kMonsterTypeCount; ++i) {
    uint8_t* r = t + kItem558CreatureGraphics + 12 * i;
    // Stores the creature's first number in its record, in machine order. The numbers after it
    // follow from the flags, so code that looks them up must count in the same order as the steps
    // below.
    Put16(r + 2, static_cast<uint16_t>(n));
    const int32_t cw = r[4], ch = r[5];
    const int32_t a = ScaledGraphicSize(cw, ch, 16), c = ScaledGraphicSize(cw, ch, 20);
    if (!DefineSize(n, a) || !DefineSize(n + 1, c)) return false;
    n += 2;
    // This is the word at byte 4 of the creature record, not the one at byte 2 that
    // MonsterTypeFlags returns.
    const uint16_t flags = Get16(ImageBytes(d.tablesItem559) + kItem559MonsterTypes + 26 * i + 4);
    // Defines two sizes and moves n past them. The tests below skip the call when a flag is clear,
    // so an absent picture takes no numbers.
    auto pair = [&](int32_t first, int32_t second) {
      const bool ok = DefineSize(n, first) && DefineSize(n + 1, second);
      n += 2;
      return ok;
    };
    if ((flags & 0x08) && !pair(ScaledGraphicSize(r[6], r[7], 16), ScaledGraphicSize(r[6], r[7], 20))) return false;
    if ((flags & 0x10) && !pair(a, c)) return false;
    if ((flags & 0x20) && !pair(ScaledGraphicSize(r[8], r[9], 16), ScaledGraphicSize(r[8], r[9], 20))) return false;
    // The low two bits count extra pictures, each stored at full size and two scales. Flags 0x0A
    // take 2 + 2 + 6 = 10 numbers, so a first creature with them has 495 to 504 and the next
    // starts at 505.
    for (int k = 0; k < (flags & 3); ++k) {
      if (!DefineSize(n, cw * ch) || !DefineSize(n + 1, a) || !DefineSize(n + 2, c)) return false;
      n += 3;
    }
  }
  return true;
}

uint8_t* Kept(int32_t bytes) { return AllocatePoolMemory(bytes, POOL_KEPT); }

bool AllocateViewBuffers() {
  ViewBuffers& v = viewBuffers;
  // Clears all the pointers first, including the mirrored wall set, which stays null until
  // AllocateSecondGraphicBuffers. That call therefore has to come after this one.
  v = ViewBuffers();
  v.ceilingBuffer = Kept(3248);
  v.floorBuffer = Kept(7840);
  v.wallSetBitmaps[12] = Kept(392);
  v.mirroredWallBitmap12 = Kept(392);
  v.wallSetBitmaps[11] = Kept(3264);
  v.wallSetBitmaps[10] = Kept(5112);
  // One block serves under both names, so anything built in d.workBuffer overwrites wall bitmap 9.
  v.wallSetBitmaps[9] = d.workBuffer = Kept(14208);
  v.wallSetBitmaps[8] = Kept(2176);
  v.wallSetBitmaps[7] = Kept(2176);
  const int32_t small[6] = {144, 256, 688, 704, 1560, 1504};
  // Filled downwards: element 6 gets 144 bytes and element 1 gets 1504, the same as its mirrored
  // copy below.
  for (int i = 0; i < 6; ++i) v.wallSetBitmaps[6 - i] = Kept(small[i]);
  v.mirroredWallBitmap1 = Kept(1504);
  v.wallSetBitmaps[0] = Kept(1968);
  d.viewportBuffer = Kept(15232);
  // One check stands for all the requests above, and it must precede the pointer arithmetic on the
  // viewport buffer.
  if (FatalErrorPending() || !d.viewportBuffer) return false;
  // A viewport row has 224 / 2 = 112 bytes, so 29 rows are 3248 bytes and 66 rows are 7392.
  v.viewportMiddle = d.viewportBuffer + 3248;
  v.viewportFloor = d.viewportBuffer + 7392;
  return true;
}

}  // namespace

int32_t ScaledGraphicSize(int32_t w, int32_t h, int32_t s) {
  // Half the scale is added before the division, and the row is then padded to whole 8-byte
  // groups. For w 40, h 50 and s 20 this gives 810 / 32 = 25 bytes, padded to 32, and 1010 / 32 =
  // 31 rows, so 992 bytes.
  const int32_t bytes = (w * s + s / 2) / 32;
  const int32_t rows = (h * s + s / 2) / 32;
  return (bytes + 7) / 8 * 8 * rows;
}

bool LoadGameTables() {
  if (!AllocateViewBuffers()) return false;

  uint8_t* b558 = ImageBytes(d.tablesItem558);
  if (!ReadTableItem(kTablesItem558, b558, sizeof d.tablesItem558, sizeof d.tablesItem558, nullptr)) return false;
  SwapItem558(b558);

  uint8_t* b561 = ImageBytes(d.clickZoneData);
  int32_t size561 = 0;
  if (!ReadTableItem(kClickZoneItem, b561, sizeof d.clickZoneData, kItem561OldSize, &size561)) return false;
  // Exactly the old size means the layout without the entrance list. Any other size must reach the
  // full new size, so one in between is refused.
  const bool old = size561 == static_cast<int32_t>(kItem561OldSize);
  if (!old && size561 < static_cast<int32_t>(kItem561Size)) {
    Fail("Graphic %d of graphics.dat is too short\n%d bytes, at least %zu needed", kClickZoneItem, size561,
         kItem561Size);
    return false;
  }
  SwapItem561(b561, !old);
  if (old) AppendEntranceZones(b561);

  uint8_t* b560 = ImageBytes(d.tablesItem560);
  if (!ReadTableItem(kTablesItem560, b560, sizeof d.tablesItem560, sizeof d.tablesItem560, nullptr)) return false;
  // The record at 0 stays in file order for now and is swapped once item 562 has been read.
  SwapItem560(b560, true);

  // The three words behind the direction tables are the reset's, not the file's.
  uint8_t* b559 = ImageBytes(d.tablesItem559);
  // ReadTableItem clears the image before loading, so the reset's words are saved here and put
  // back afterwards.
  TablesItem559 kept = d.tablesItem559;
  if (!ReadTableItem(kTablesItem559, b559, kItem559Size, kItem559ResetWords, nullptr)) return false;
  std::memcpy(d.tablesItem559.resetWords, kept.resetWords, sizeof kept.resetWords);
  FixTimesPerMove(b559);
  FixDefences(b559);
  SwapItem559(b559);
  // The view draws object i with object graphic record objectInfo[i].graphic
  // of the 85 that item 558 holds: a larger one is a damaged file.
  for (int i = 0; i < 180; ++i)
    if (d.tablesItem559.objectInfo[i].graphic > 84) {
      Fail("Graphic 559 of graphics.dat is damaged\nObjectDesc byte 2 is too large (object %d)", i);
      return false;
    }

  uint8_t* b562 = ImageBytes(d.tablesItem562);
  if (!ReadTableItem(kTablesItem562, b562, sizeof d.tablesItem562, sizeof d.tablesItem562, nullptr)) return false;
  SwapItem562(b562);
  // Has to follow the swap: on a little-endian machine an unswapped slot 1 reads as 256 and would
  // make a good order look damaged.
  RepairDropOrder();
  SwapItem560(b560, false);

  return DefineExpandedSizes();
}

// The sizes match wall bitmaps 11 down to 7, so mirroredWallSet[4] pairs with element 11 and
// mirroredWallSet[0] with element 7. The results are not checked here.
void AllocateSecondGraphicBuffers() {
  const int32_t sizes[5] = {3264, 5112, 14208, 2176, 2176};
  for (int i = 0; i < 5; ++i) viewBuffers.mirroredWallSet[4 - i] = Kept(sizes[i]);
}

bool LoadFont() {
  if (!IsGraphicInFile(kFontItem)) {
    Fail("graphics.dat has no item %d\nIt holds %d items", kFontItem, d.graphicsItemCount);
    return false;
  }
  if (GetUnpackedGraphicSize(kFontItem) < kFontBytes) {
    Fail("Graphic %d of graphics.dat is too short\n%d bytes, at least %d needed", kFontItem,
         GetUnpackedGraphicSize(kFontItem), kFontBytes);
    return false;
  }
  // A later call loads into the same buffer, so pointers to the font stay valid.
  if (!d.font) d.font = static_cast<uint8_t*>(AllocateMemory(kFontBytes));
  if (!d.font) return false;
  return LoadGraphic(kRawGraphic | kFontItem, d.font, 0, 0, kFontBytes) == kFontBytes;
}

bool LoadObjectNames() {
  d.objectInHandBitmap = Kept(128);
  if (!IsGraphicInFile(kObjectNamesItem)) {
    Fail("graphics.dat has no item %d\nIt holds %d items", kObjectNamesItem, d.graphicsItemCount);
    return false;
  }
  const int32_t size = GetUnpackedGraphicSize(kObjectNamesItem);
  // The whole item is unpacked into the scratch block, so a longer one must be refused before the
  // load.
  if (size > kObjectNamesScratch) {
    Fail("Graphic %d of graphics.dat is too long\n%d bytes, at most %d", kObjectNamesItem, size,
         kObjectNamesScratch);
    return false;
  }
  // Each name gains a closing zero, so the output needs at most the item's size plus one byte a
  // name.
  uint8_t* names = Kept(size + kObjectNameCount);
  uint8_t* scratch = AllocatePoolMemory(kObjectNamesScratch, POOL_TEMPORARY);
  if (!names || !scratch) return false;
  const bool ok = LoadGraphic(kRawGraphic | kObjectNamesItem, scratch, 0, 0, size) == size;
  // Each name ends with the byte that has bit 7 set; names the item does not
  // hold are empty.
  int32_t in = 0;
  uint8_t* out = names;
  for (int i = 0; i < kObjectNameCount; ++i) {
    d.objectNames[i] = out;
    // After a failed load this loop never runs, and each name becomes an empty string of its own.
    // The entries of d.objectNames are then still valid pointers.
    while (ok && in < size) {
      const uint8_t c = scratch[in++];
      *out++ = c & 0x7F;
      // The marked byte is itself the last letter: 41 C2 gives "AB", since C2 without bit 7 is 42.
      if (c & 0x80) break;
    }
    *out++ = 0;
  }
  if (ok) ApplySmartDiscardParameters();
  // Gives back the amount taken above, after a failed load as well. The two sizes must stay equal.
  ReleasePoolMemory(kObjectNamesScratch);
  return ok;
}

int32_t GetObjectType(RN object) {
  if (object == RNnul) return 255;
  const int32_t index = GetObjectInfoIndex(object);
  // Catches the negative index of a thing without an entry as well as one past the 180 records.
  if (index < 0 || index >= 180) return 255;
  return d.tablesItem559.objectInfo[index].type;
}

int32_t GetSlotBoxIcon(int32_t n) {
  if (n < 0 || n >= kSlotBoxCount) return -1;
  return d.tablesItem562.slotBoxes[n].icon;
}

uint16_t MonsterTypeFlags(int32_t monsterType) {
  if (monsterType < 0 || monsterType >= kMonsterTypeCount) return 0;
  // Correct only after SwapItem559 has run, as the word is read in machine order.
  return Get16(d.tablesItem559.monsterTypes[monsterType].bytes + 2);
}

int32_t TorchTypeOffset(int32_t charges) {
  if (charges < 0 || charges >= 16) return 0;
  return d.tablesItem559.torchTypeOffsets[charges];
}
