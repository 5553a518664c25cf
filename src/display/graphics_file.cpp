/*
 * Opens graphics.dat, checks its signature, reads its index and delivers items as raw bytes or as
 * expanded bitmaps. LoadGraphicsIndex builds the size and offset tables that the other functions
 * look items up in. Bytes pass from ReadGraphicBytes, which keeps one file block in the pool's
 * buffer, through the decoder if the item is packed, and then to the caller or through
 * ExpandGraphic. GetBasicGraphic keeps expanded pictures in cache slots until ReleaseGraphic. The
 * memory pool must exist before an item is read, and ReleaseAllGraphics closes the file and drops
 * the index and cache.
 */
#include "display/graphics_file.h"

#include <string>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/expand.h"
#include "display/lzw.h"
#include "display/pool.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "frame/services.h"
#include "frame/playback.h"
#include "display/display_state_internal.h"

using namespace display_internal;  // this module's variables (defined in display_state.cpp)

// A null or empty name selects the default. A new name takes effect only when the file is next
// really opened, since OpenGraphicsFile reuses an open handle.
void SetGraphicsFileName(const char* name) { graphicsFileName = name && *name ? name : kGraphicsFileName; }

namespace {

// These four give typed access to tables that d holds as byte pointers. They check nothing, so the
// caller must have passed the item through IsGraphicInFile or CheckItem first.
uint16_t* PackedSizes() { return reinterpret_cast<uint16_t*>(d.packedSizes); }
uint16_t* UnpackedSizes() { return reinterpret_cast<uint16_t*>(d.unpackedSizes); }
uint8_t** RawItems() { return reinterpret_cast<uint8_t**>(d.rawItems); }
int16_t* BasicSlots() { return reinterpret_cast<int16_t*>(d.basicSlots); }

void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* format, ...) {
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SystemError(kGraphicsFileError, text);
}

// Boxes about graphics data are not shown while a play file plays.
void Warn(int* shown, const char* text) {
  if (IsPlaybackActive()) return;
  ShowCountedWarning(shown, 0, text);
}

// An item number that the file has; a box (once a run) for any other.
bool CheckItem(int32_t item) {
  if (IsGraphicInFile(item)) return true;
  char text[80];
  std::snprintf(text, sizeof text, "Graphic %d is not in graphics.dat", item);
  Warn(&graphicsFile.missingItemWarnings, text);
  return false;
}

// Compares the file with up to two expectations: the full signature of a saved game, if either of
// its words is set, and a 16-bit check value, unless that is 0 or -1. OpenGraphicsFile calls it
// for each use, so the signature is computed only while it is still 0.
bool CheckSignature() {
  const int h = d.graphicsFileHandle;
  if (graphicsSignature == 0) {
    SeekFile(0, h, FILE_SEEK_SET);
    ComputeFileSignature(h, &graphicsSignature, &graphicsSignatureSecond);
  }
  char text[120];
  if ((savedGraphicsSignature[0] || savedGraphicsSignature[1]) &&
      (savedGraphicsSignature[0] != graphicsSignature ||
       savedGraphicsSignature[1] != graphicsSignatureSecond)) {
    std::snprintf(text, sizeof text, "Incorrect Graphics File signature\n%08x %08x",
                  graphicsSignatureSecond, graphicsSignature);
    SystemError(kSignatureError, text);
    return false;
  }
  const uint16_t check = SignatureCheckValue(graphicsSignature, graphicsSignatureSecond);
  // The expected value is cut to 16 bits because that is all SignatureCheckValue yields.
  if (expectedGraphicsCheck != 0 && expectedGraphicsCheck != -1 &&
      static_cast<uint16_t>(expectedGraphicsCheck) != check) {
    std::snprintf(text, sizeof text, "Incorrect Graphics File signature\nActuatl Signature = %d", check);
    SystemError(kSignatureError, text);
    return false;
  }
  return true;
}

// Clearing the pointers and the count along with the memory makes IsGraphicInFile refuse every
// number until a new index is read, and keeps a second call from freeing the same blocks again.
void FreeIndex() {
  FreeMemory(d.packedSizes);
  FreeMemory(d.unpackedSizes);
  FreeMemory(d.rawItems);
  FreeMemory(d.basicSlots);
  FreeMemory(d.dialogPicture);
  FreeMemory(graphicsFile.offsets);
  d.packedSizes = d.unpackedSizes = d.rawItems = d.basicSlots = d.dialogPicture = nullptr;
  graphicsFile.offsets = nullptr;
  graphicsFile.fileEnd = 0;
  d.graphicsItemCount = 0;
}

// A short read counts as a failure.
bool ReadExactly(int h, void* buffer, int32_t n) { return ReadFile(h, n, buffer) == n; }

// The file starts with the item count, then all packed sizes, then all unpacked sizes, then the
// items back to back. The steps build on each other: sizes must be in machine order before offsets
// are summed, and item 0 can be loaded only when everything else is in place.
bool ReadIndex() {
  FreeIndex();
  const int h = d.graphicsFileHandle;
  uint8_t head[4];
  SeekFile(0, h, FILE_SEEK_SET);
  if (!ReadExactly(h, head, 2)) {
    Fail("graphics.dat is too short to hold an index");
    return false;
  }
  bool little = false;
  uint32_t count;
  // The bytes 01 80 announce a little-endian file whose count follows in the next two bytes.
  // Otherwise these two bytes are the big-endian count, so 384 (0x0180) cannot be given as one.
  if (head[0] == 0x01 && head[1] == 0x80) {
    little = true;
    if (!ReadExactly(h, head + 2, 2)) {
      Fail("graphics.dat is too short to hold an index");
      return false;
    }
    count = head[2] | head[3] << 8;
  } else {
    count = static_cast<uint32_t>(head[0] << 8 | head[1]);
  }
  if (count == 0) {
    Fail("graphics.dat holds no items");
    return false;
  }
  const size_t tableBytes = 2 * static_cast<size_t>(count);
  auto* packed = static_cast<uint16_t*>(AllocateMemory(tableBytes));
  auto* unpacked = static_cast<uint16_t*>(AllocateMemory(tableBytes));
  // One entry more than there are items, so the last can hold the end of the data.
  auto* offsets = static_cast<uint32_t*>(AllocateMemory(4 * (static_cast<size_t>(count) + 1)));
  // The pointers go into d before they are checked, so that the next FreeIndex releases whichever
  // allocations succeeded.
  d.packedSizes = reinterpret_cast<uint8_t*>(packed);
  d.unpackedSizes = reinterpret_cast<uint8_t*>(unpacked);
  graphicsFile.offsets = offsets;
  if (!packed || !unpacked || !offsets) return false;
  if (!ReadExactly(h, packed, static_cast<int32_t>(tableBytes)) ||
      !ReadExactly(h, unpacked, static_cast<int32_t>(tableBytes))) {
    Fail("graphics.dat is truncated inside its index");
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Both bytes are read before the word is written back, so the conversion can be done in place
    // and works on a machine of either byte order.
    const auto* p = reinterpret_cast<const uint8_t*>(packed + i);
    const auto* u = reinterpret_cast<const uint8_t*>(unpacked + i);
    packed[i] = little ? static_cast<uint16_t>(p[0] | p[1] << 8) : static_cast<uint16_t>(p[0] << 8 | p[1]);
    unpacked[i] = little ? static_cast<uint16_t>(u[0] | u[1] << 8) : static_cast<uint16_t>(u[0] << 8 | u[1]);
  }
  // From here on IsGraphicInFile accepts item numbers.
  d.graphicsItemCount = static_cast<uint16_t>(count);
  graphicsFile.littleEndian = little;
  // The items begin after the header and 4 index bytes each: a big-endian file of 3 items starts
  // item 0 at 2 + 12 = 14. The sum has 64 bits because 65535 items of 65535 bytes with their index
  // pass the 32-bit limit.
  uint64_t at = (little ? 4u : 2u) + 4u * static_cast<uint64_t>(count);
  for (uint32_t i = 0; i <= count; ++i) {
    if (at > UINT32_MAX) {
      Fail("graphics.dat has a damaged index\nIts items end past 4 gigabytes");
      return false;
    }
    offsets[i] = static_cast<uint32_t>(at);
    // The last round only stores the end, as there is no packed size to add for it.
    if (i < count) at += packed[i];
  }
  graphicsFile.fileEnd = offsets[count];

  // Seeking to the end returns the file's length. Extra bytes after the last item are accepted.
  const int64_t length = SeekFile(0, h, FILE_SEEK_END);
  SeekFile(0, h, FILE_SEEK_SET);
  if (length < static_cast<int64_t>(graphicsFile.fileEnd)) {
    Fail("graphics.dat is truncated\n%lld bytes, its index needs %u", static_cast<long long>(length),
         graphicsFile.fileEnd);
    return false;
  }
  pool.blockBufferNumber = -1;  // the file may be another one than last time

  auto* raw = static_cast<uint8_t**>(AllocateMemory(sizeof(uint8_t*) * count));
  auto* slots = static_cast<int16_t*>(AllocateMemory(2 * static_cast<size_t>(count)));
  d.rawItems = reinterpret_cast<uint8_t*>(raw);
  d.basicSlots = reinterpret_cast<uint8_t*>(slots);
  if (!raw || !slots) return false;
  for (uint32_t i = 0; i < count; ++i) {
    raw[i] = nullptr;
    // -1 means that the item has no cache slot, since slot 0 is a real one.
    slots[i] = -1;
  }

  // Item 0, the dialog-box picture, as its unpacked bytes.
  const int32_t size0 = unpacked[0];
  // At least one byte is requested, so an empty item does not ask for a block of size zero.
  d.dialogPicture = static_cast<uint8_t*>(AllocateMemory(std::max(size0, 1)));
  if (!d.dialogPicture) return false;
  // Runs last because it goes through the normal loading path, which needs the count, offsets,
  // file end and a reset block buffer.
  return LoadGraphic(kRawGraphic | 0, d.dialogPicture, 0, 0, kNoMaximum) == size0;
}

// The packed item i into output, which holds at least its unpacked size.
bool UnpackItem(int32_t item, uint8_t* output) {
  const int32_t size = GetUnpackedGraphicSize(item);
  const int32_t n = DecompressGraphicItem(item, output, size);
  // -2 has already been reported by the decoder's side, so a second message is avoided. -1, an
  // empty stream, is reported below as 0 bytes.
  if (n == -2) return false;
  if (n != size) {
    Fail("Graphic %d of graphics.dat is damaged\nIt unpacks to %d bytes instead of %d", item,
         n < 0 ? 0 : n, size);
    return false;
  }
  return true;
}

// The unpacked bytes of an item in a new heap block (the caller frees it).
uint8_t* ItemBytes(int32_t item) {
  const int32_t size = GetUnpackedGraphicSize(item);
  auto* bytes = static_cast<uint8_t*>(AllocateMemory(std::max(size, 1)));
  if (!bytes) return nullptr;
  // Equal packed and unpacked sizes mean that the item is stored as it is, and its bytes must not
  // go through the decoder.
  const bool ok = GetPackedGraphicSize(item) == size ? ReadGraphicBytes(item, bytes, size) == size
                                                     : UnpackItem(item, bytes);
  if (!ok) {
    FreeMemory(bytes);
    return nullptr;
  }
  return bytes;
}

inline void Write32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// ---- the file -----------------------------------------------------------------

bool OpenGraphicsFile() {
  // A count of 1 is the open file itself and each user adds one more, so the first successful call
  // leaves 2. Later calls only raise the count, and each needs its own CloseGraphicsFile.
  if (d.graphicsFileOpenCount <= 0 || d.graphicsFileHandle < 0) {
    const int h = OpenFile(graphicsFileName.c_str(), "rb");
    if (h < 0) {
      d.graphicsFileOpenCount = 0;
      d.graphicsFileHandle = -1;
      // A file that is there but no file to read (a directory, a device) is
      // named as what it is.
      const std::string refusal = LastOpenRefusal();
      ShowMessageBox(refusal.empty() ? "Cannot find 'graphics.dat'" : refusal.c_str(), nullptr, MBF_OK);
      ShowMessageBox(GraphicsSearchHelp(), "Help", MBF_OK);
      SystemError(kMissingFileError, nullptr);
      return false;
    }
    d.graphicsFileHandle = static_cast<int16_t>(h);
    d.graphicsFileOpenCount = 1;
  }
  ++d.graphicsFileOpenCount;
  if (!CheckSignature()) {
    // Takes back the use counted just above. The file itself stays open with a count of 1.
    CloseGraphicsFile();
    return false;
  }
  return true;
}

void CloseGraphicsFile() {
  if (d.graphicsFileOpenCount <= 1) return;  // only the standing use is left
  // The last user leaving rewinds the file but does not close it. The handle is closed in
  // ReleaseAllGraphics.
  if (--d.graphicsFileOpenCount == 1) SeekFile(0, d.graphicsFileHandle, FILE_SEEK_SET);
}

bool LoadGraphicsIndex() {
  if (!OpenGraphicsFile()) return false;
  // The use taken here spans the whole index read, so the nested opens and closes while item 0
  // loads do not rewind the file in between.
  const bool ok = ReadIndex();
  CloseGraphicsFile();
  // Gives a general message to failures that brought none of their own, and keeps an error already
  // pending from being followed by another.
  if (!ok && !FatalErrorPending()) Fail("graphics.dat could not be read");
  return ok;
}

bool IsGraphicInFile(int32_t item) {
  return d.packedSizes && item >= 0 && item < d.graphicsItemCount;
}

int64_t GraphicFileOffset(int32_t item) {
  // -1 stands for no such item, since 0 would look like a real file position.
  if (!IsGraphicInFile(item) || !graphicsFile.offsets) return -1;
  return graphicsFile.offsets[item];
}

uint16_t GetUnpackedGraphicSize(int32_t item) {
  return IsGraphicInFile(item) ? UnpackedSizes()[item] : 0;
}

uint16_t GetPackedGraphicSize(int32_t item) { return IsGraphicInFile(item) ? PackedSizes()[item] : 0; }

// Copies an item's bytes as the file holds them, still packed if they are packed, and returns how
// many came or -1. It reads the file in aligned blocks: an item that starts 10 bytes before a
// block's end gets those 10 first and the rest from the following blocks.
int32_t ReadGraphicBytes(int32_t item, uint8_t* destination, int32_t maximum) {
  if (!CheckItem(item)) return -1;
  if (!pool.blockBuffer) {
    Fail("Graphics are read before the memory pool is set up");
    return -1;
  }
  if (!OpenGraphicsFile()) return -1;
  // A negative maximum gives 0 bytes, and a large one stops at the packed size, so the copy never
  // runs into the next item.
  const int32_t n = std::max(0, std::min<int32_t>(maximum, PackedSizes()[item]));
  const uint32_t start = graphicsFile.offsets[item];
  const uint32_t end = start + static_cast<uint32_t>(n);
  int32_t copied = 0;
  for (uint32_t at = start; at < end;) {
    const int32_t block = static_cast<int32_t>(at / kBlockBufferBytes);
    const uint32_t blockStart = static_cast<uint32_t>(block) * kBlockBufferBytes;
    // The block of the previous call is reused if it is the same one, so small neighbouring items
    // need only one read.
    if (block != pool.blockBufferNumber) {
      // The last block is cut at the end that the index gives, because a full block there could
      // ask for bytes the file does not have.
      const int32_t want =
          static_cast<int32_t>(std::min<uint32_t>(kBlockBufferBytes, graphicsFile.fileEnd - blockStart));
      // Marked invalid before the read: a failed read can leave the buffer half overwritten, and
      // the old number would let a later call use it.
      pool.blockBufferNumber = -1;
      if (SeekFile(blockStart, d.graphicsFileHandle, FILE_SEEK_SET) != blockStart ||
          ReadFile(d.graphicsFileHandle, want, pool.blockBuffer) != want) {
        CloseGraphicsFile();
        Fail("graphics.dat is truncated or unreadable\nGraphic %d, block %d", item, block);
        return -1;
      }
      pool.blockBufferNumber = block;
      ++graphicsFile.blockReads;
    }
    const uint32_t stop = std::min<uint32_t>(end, blockStart + kBlockBufferBytes);
    std::memcpy(destination + copied, pool.blockBuffer + (at - blockStart), stop - at);
    copied += static_cast<int32_t>(stop - at);
    at = stop;
  }
  CloseGraphicsFile();
  return copied;
}

// Returns the unpacked byte count, -1 for an item without packed data, or -2 after an error that
// has already been reported. It never unpacks past capacity. UnpackItem relies on the difference
// between the two negative values.
int32_t DecompressGraphicItem(int32_t item, uint8_t* output, int32_t capacity) {
  if (!CheckItem(item)) return -2;
  const int32_t packedSize = PackedSizes()[item];
  if (packedSize == 0) return -1;
  auto* packed = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(packedSize)));
  if (!packed) return -2;
  int32_t result = -2;
  if (ReadGraphicBytes(item, packed, packedSize) == packedSize) {
    // The decoder is shared state and is started afresh for each item, so only one item can be
    // unpacked at a time. The packed block must live until decoding is finished.
    StartLzwRle(&itemDecoder, packed, static_cast<size_t>(packedSize));
    LzwStatus status;
    const size_t n = DecodeLzwRle(&itemDecoder, output, static_cast<size_t>(std::max(capacity, 0)), &status);
    // Asked before the status, so that an empty stream gives -1 and not a damage report.
    if (LzwStreamWasEmpty(&itemDecoder)) {
      result = -1;
    } else if (status == LZW_DAMAGED) {
      Fail("Graphic %d of graphics.dat is damaged\nIts packed bytes do not decode", item);
    } else if (status == LZW_OUTPUT_FULL) {
      Fail("Graphic %d of graphics.dat is damaged\nIt unpacks to more than %d bytes", item, capacity);
    } else {
      result = static_cast<int32_t>(n);
    }
  }
  FreeMemory(packed);
  return result;
}

// Bit 15 asks for the item's raw bytes, and the lower 15 bits are its number. A raw load returns
// the bytes delivered; a picture load returns the item's full unpacked size, whatever the maximum.
// Either gives -1 on failure.
int32_t LoadGraphic(uint16_t graphic, uint8_t* destination, int16_t x, int16_t y, int32_t maximum) {
  const int32_t item = graphic & 0x7FFF;
  if (!CheckItem(item)) return -1;
  if (!OpenGraphicsFile()) return -1;
  const int32_t size = UnpackedSizes()[item];
  const bool stored = PackedSizes()[item] == size;
  int32_t result = -1;
  if (graphic & kRawGraphic) {
    const int32_t n = std::max(0, std::min(maximum, size));
    // Only a raw load refuses a null destination. For a picture, ExpandGraphic takes null to mean
    // the logical screen.
    if (!destination) {
      Fail("Graphic %d has nowhere to go", item);
    } else if (stored) {
      result = ReadGraphicBytes(item, destination, n);
    } else if (n == size) {
      if (UnpackItem(item, destination)) result = size;
      d.screenChanged = 1;
    } else if (uint8_t* bytes = ItemBytes(item)) {
      std::memcpy(destination, bytes, static_cast<size_t>(n));
      FreeMemory(bytes);
      result = n;
      d.screenChanged = 1;
    }
  } else if (uint8_t* bytes = ItemBytes(item)) {
    const ExpandStatus status = ExpandGraphic(bytes, static_cast<size_t>(size), destination, x, y, maximum);
    FreeMemory(bytes);
    // A damaged picture still counts as loaded: ExpandGraphic has blanked what it could not
    // decode, and the caller gets the size with only a warning shown.
    if (status != EXPAND_OK) {
      char text[80];
      std::snprintf(text, sizeof text, "Graphic %d of graphics.dat is not a proper picture", item);
      Warn(&graphicsFile.damagedPictureWarnings, text);
    }
    d.screenChanged = 1;
    result = size;
  }
  CloseGraphicsFile();
  return result;
}

// ---- basic graphics -----------------------------------------------------------

uint8_t* GetBasicGraphic(uint16_t graphic, int16_t minimumWidth, int16_t minimumHeight) {
  const int32_t item = graphic & 0x7FFF;
  if (!CheckItem(item)) return nullptr;
  // With bit 15 set this returns the item's raw bytes if they are already in memory and null
  // otherwise. Nothing is loaded for it.
  if (graphic & kRawGraphic) return RawItems()[item];
  uint8_t** slots = GraphicCacheSlots();
  if (!slots || !d.basicSlots) return nullptr;
  const int16_t cached = BasicSlots()[item];
  // A cached bitmap is returned as it was first made. The minimum width and height count only when
  // the picture is expanded.
  if (cached >= 0 && cached < kCacheSlotCount && slots[cached]) return slots[cached] + kGraphicBlockBitmap;

  const int32_t size = UnpackedSizes()[item];
  uint8_t* loaded = nullptr;
  // Bytes already in memory are preferred to the file. Only a block loaded here is kept in loaded,
  // so the release at the end leaves the shared bytes alone.
  const uint8_t* bytes = RawItems()[item];
  if (!bytes) {
    loaded = ItemBytes(item);
    if (!loaded) return nullptr;
    bytes = loaded;
  }
  uint8_t* bitmap = nullptr;
  // An item too short for the 4-byte header gets -1 and is refused by the check below.
  const int32_t width = size >= 4 ? bytes[0] << 8 | bytes[1] : -1;
  const int32_t height = size >= 4 ? bytes[2] << 8 | bytes[3] : -1;
  if (width < 0 || width > kLargestPictureSide || height > kLargestPictureSide) {
    Fail("Graphic %d of graphics.dat is not a proper picture\nWidth %d, height %d", item, width, height);
  } else {
    // If either side falls short, the minimum height sets the rows, while the row length still
    // follows the picture's own width. A 100 x 50 picture with a minimum of 160 x 60 gets 7 groups
    // of 8 bytes by 60 rows, 3360 bytes.
    const int32_t rows = (width < minimumWidth || height < minimumHeight) ? minimumHeight : height;
    const int32_t bitmapBytes = (width + 15) / 16 * 8 * std::max(rows, 0);
    int slot = -1;
    for (int i = 0; i < kCacheSlotCount; ++i)
      if (!slots[i]) {
        slot = i;
        break;
      }
    // Nothing is evicted to make room. A slot becomes free only when some graphic is released.
    if (slot < 0) {
      SystemError(kNoBasicSlotError, "No space for basic graphic");
    } else {
      const uint32_t total = static_cast<uint32_t>(bitmapBytes + kGraphicBlockOverhead);
      auto* block = static_cast<uint8_t*>(AllocateMemory(total));
      if (block) {
        std::memset(block, 0, total);
        // The block's total size stands in its first and its last four bytes, with the item number
        // and the bitmap between them. The returned pointer is to the bitmap, not to the start of
        // the block, so it must not be freed directly.
        Write32(block, total);
        Write32(block + total - 4, total);
        block[kGraphicBlockNumber] = static_cast<uint8_t>(item);
        block[kGraphicBlockNumber + 1] = static_cast<uint8_t>(item >> 8);
        // The block is entered in the cache before the expansion, so a damaged picture stays
        // cached too and is not expanded again at the next request.
        slots[slot] = block;
        BasicSlots()[item] = static_cast<int16_t>(slot);
        bitmap = block + kGraphicBlockBitmap;
        // The bitmap's own size bounds the expansion, whatever the rows.
        if (ExpandGraphic(bytes, static_cast<size_t>(size), bitmap, 0, 0, bitmapBytes) != EXPAND_OK) {
          char text[80];
          std::snprintf(text, sizeof text, "Graphic %d of graphics.dat is not a proper picture", item);
          Warn(&graphicsFile.damagedPictureWarnings, text);
        }
        ++graphicsFile.expansions;
      }
    }
  }
  FreeMemory(loaded);
  return bitmap;
}

// Bit 15 has another meaning here than in LoadGraphic: it selects an expanded graphic by its
// number instead of a raw item. Pointers to the released bitmap are invalid afterwards. The result
// is -1 only for a basic graphic that has no slot.
int32_t ReleaseGraphic(uint16_t graphic) {
  uint8_t** slots = GraphicCacheSlots();
  const int32_t n = graphic & 0x7FFF;
  if (!(graphic & kRawGraphic)) {
    if (!IsGraphicInFile(n) || !d.basicSlots) return -1;
    const int16_t slot = BasicSlots()[n];
    if (slot < 0) return -1;
    // The item's entry is cleared along with the slot. If it stayed, a later picture placed in
    // that slot would be returned for this item.
    BasicSlots()[n] = -1;
    if (slots && slot < kCacheSlotCount) {
      FreeMemory(slots[slot]);
      slots[slot] = nullptr;
    }
    return 0;
  }
  const int16_t slot = GetExpandedGraphicSlot(n);
  if (slot >= 0) {
    SetExpandedGraphicSlot(n, -1);
    if (slots && slot < kCacheSlotCount) {
      FreeMemory(slots[slot]);
      slots[slot] = nullptr;
    }
  } else {
    // Without a bitmap to free, the recorded size is cleared instead. A graphic that had a slot
    // keeps its size and can be made again from it.
    SetExpandedGraphicSize(n, 0);
  }
  return 0;
}

// ---- release -------------------------------------------------------------------

void ReleaseAllGraphics() {
  // Closes the file whatever the use count, so no other use may be in progress.
  if (d.graphicsFileHandle >= 0) CloseFile(d.graphicsFileHandle);
  d.graphicsFileHandle = -1;
  d.graphicsFileOpenCount = 0;
  pool.blockBufferNumber = -1;
  FreeGraphicCache();
  FreeIndex();
  // The steps run in the order they were added, after the index and the cache are gone, so they
  // must not look up graphics.
  for (int i = 0; i < releaseStepCount; ++i) releaseSteps[i]();
  CloseCustomGraphicsFile();
}

bool AddGraphicsReleaseStep(GraphicsReleaseStep step) {
  if (!step) return false;
  // Adding a step a second time succeeds without a second entry, so it still runs once. False
  // means a null step or a full list.
  for (int i = 0; i < releaseStepCount; ++i)
    if (releaseSteps[i] == step) return true;
  if (releaseStepCount >= kMaxGraphicsReleaseSteps) return false;
  releaseSteps[releaseStepCount++] = step;
  return true;
}

void ClearGraphicsReleaseSteps() { releaseStepCount = 0; }

const char* GraphicsSearchHelp() {
  return searchPathHelp ? searchPathHelp
                        : "Files are looked for in the default directory, then in the directory "
                          "above it, then in the program's directory.";
}

void ShowGraphicsDebugMessage(const char* text, int32_t value) {
  char buffer[300];
  // Only the low 27 bits of the value are shown, so -1 appears as 134217727.
  std::snprintf(buffer, sizeof buffer, "%s %d", text ? text : "", value & 0x07FFFFFF);
  ShowMessageBox(buffer, "Debug Graphics", MBF_OK);
}
