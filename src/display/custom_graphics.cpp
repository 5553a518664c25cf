/*
 * Finds sections of VYRgraphics.dat by type and id and unpacks them into memory. ReadCustomGraphic
 * opens or rewinds the file through OpenCustomGraphicsFile, searches the directory and passes the
 * packed bytes to DecodeCustomSection. The file handle is shared and stays open between reads
 * until CloseCustomGraphicsFile. Signature tests run when the file is opened, and a failed one is
 * noticed by the reader through FatalErrorPending. Most read failures end in ErrorBox, which shows
 * a single box per run.
 */
#include "display/custom_graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/graphics_file.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "frame/services.h"
#include "display/view_service.h"
#include "frame/playback.h"

namespace {

// Indexed by section type, so the order must follow the type numbers; type 5, for one, is the
// alternate monster graphic.
constexpr const char* kTypeNames[SECTION_TYPE_COUNT] = {
    "Viewport Overlay", "Portrait", "Sound", "Background Graphic", "Viewport Palette",
    "Alternate Monster Graphic", "Wall Decorations", "Floor Decorations",
};

// One error box in the whole run; boxes about graphics data are not shown
// while a play file plays.
void ErrorBox(const char* text) {
  if (!customGraphicsReports.errorBoxesAllowed) return;
  // Tested before the flag is cleared, so a box held back during playback does not use up the one
  // allowed.
  if (IsPlaybackActive()) return;
  customGraphicsReports.errorBoxesAllowed = false;
  ShowMessageBox(text, "error", MBF_OK);
}

void SectionBox(const char* what, int32_t type, int32_t id) {
  char text[160];
  std::snprintf(text, sizeof text, "%s section in VYRgraphics.dat.\nSection id=%d, Type=%s", what, id,
                GraphicsSectionTypeName(type));
  ErrorBox(text);
}

uint32_t Little32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// A short read counts as failure; the range test keeps the cast to a 32-bit count from changing n.
bool ReadExactly(int h, void* buffer, int64_t n) {
  return n >= 0 && n <= INT32_MAX && ReadFile(h, static_cast<int32_t>(n), buffer) == n;
}

// State of an LZW decoder. A code below 256 is a plain byte; a higher one is the string of
// prefix[code] followed by chars[code]. The capacity is kept at 2 to the power of width, starting
// with 512 entries and 9 bits.
struct VariantDecoder {
  const uint8_t* in;
  size_t inBytes;
  size_t nextByte;
  uint32_t bits;     // the bits of the current word not yet taken, at the low end
  int32_t bitsLeft;
  int32_t width;
  uint32_t capacity;
  // The number the next string added to the tables will get.
  uint32_t nextFree;
  uint32_t* prefix;
  uint8_t* chars;
};

// The next 32-bit word; a last word of fewer than four bytes is padded with
// zero bits. False at the end of the input.
bool NextWord(VariantDecoder* v, uint32_t* word) {
  if (v->nextByte >= v->inBytes) return false;
  uint8_t b[4] = {0, 0, 0, 0};
  const size_t n = std::min<size_t>(4, v->inBytes - v->nextByte);
  std::memcpy(b, v->in + v->nextByte, n);
  v->nextByte += n;
  *word = Little32(b);
  return true;
}

// Codes are taken from the low end of each word. At width 9 a word holds three codes and 5 spare
// bits; the fourth code uses those as its high 5 bits and the low 4 bits of the next word, leaving
// 28.
bool ReadCode(VariantDecoder* v, uint32_t* code) {
  if (v->bitsLeft == 0) {
    if (!NextWord(v, &v->bits)) return false;
    v->bitsLeft = 32;
  }
  const int32_t w = v->width;
  if (v->bitsLeft >= w) {
    *code = v->bits & ((1u << w) - 1);
    v->bits = w == 32 ? 0 : v->bits >> w;
    v->bitsLeft -= w;
    return true;
  }
  // The bits left are the code's high part; its low part opens the next word.
  const int32_t low = w - v->bitsLeft;
  const uint32_t high = v->bits;
  uint32_t next;
  if (!NextWord(v, &next)) return false;
  *code = high << low | (next & ((1u << low) - 1));
  v->bits = next >> low;
  v->bitsLeft = 32 - low;
  return true;
}

// Each pointer is stored as soon as its block is resized, so if the second resize fails the
// decoder still holds the right address of the first for freeing. The caller updates the capacity.
bool GrowTables(VariantDecoder* v, uint32_t capacity) {
  auto* prefix = static_cast<uint32_t*>(ReallocateMemory(v->prefix, sizeof(uint32_t) * capacity));
  if (!prefix) return false;
  v->prefix = prefix;
  auto* chars = static_cast<uint8_t*>(ReallocateMemory(v->chars, capacity));
  if (!chars) return false;
  v->chars = chars;
  return true;
}

}  // namespace

const char* GraphicsSectionTypeName(int32_t type) {
  return type >= 0 && type < SECTION_TYPE_COUNT ? kTypeNames[type] : "Unknown";
}

// Succeeds when exactly `size` bytes have been written; packed bytes left over are ignored, and a
// size of 0 reads no code at all.
bool DecodeCustomSection(const uint8_t* packed, size_t packedBytes, uint8_t* out, size_t size) {
  VariantDecoder v{};
  v.in = packed;
  v.inBytes = packed ? packedBytes : 0;
  v.width = 9;
  v.capacity = 512;
  v.nextFree = 255;  // the first code makes entry 255, which no code reaches
  v.prefix = static_cast<uint32_t*>(AllocateMemory(sizeof(uint32_t) * v.capacity));
  v.chars = static_cast<uint8_t*>(AllocateMemory(v.capacity));
  uint8_t stack[kCustomDecodeStackBytes];
  bool ok = v.prefix && v.chars;
  // A stream that fits its size never needs a capacity beyond this.
  const uint64_t largestCapacity = 2 * (static_cast<uint64_t>(size) + 512);
  size_t written = 0;
  bool first = true;
  uint32_t previous = 0;
  uint8_t previousFirst = 0;
  while (ok && written < size) {
    uint32_t code;
    if (!ReadCode(&v, &code)) {
      ok = false;  // the input ended before the section's size was written
      break;
    }
    // The highest code of the current width is a signal, not a string: 511 at width 9 doubles the
    // tables to 1024 and makes codes 10 bits wide. It writes nothing and leaves `previous` alone.
    if (code == v.capacity - 1) {
      const uint64_t grown = 2 * static_cast<uint64_t>(v.capacity);
      // The limit stops a run of widening codes from asking for ever more memory: with a size of
      // 1000 it is 3024, so 2048 entries are allowed and 4096 refused.
      if (grown > largestCapacity || !GrowTables(&v, static_cast<uint32_t>(grown))) {
        ok = false;
        break;
      }
      v.capacity = static_cast<uint32_t>(grown);
      ++v.width;
      continue;
    }
    int32_t sp = 0;
    uint32_t c = code;
    if (code >= 256 && code >= v.nextFree) {
      // Only the entry about to be made can come before it exists.
      if (first || code > v.nextFree) {
        ok = false;
        break;
      }
      // The missing entry is the previous string plus that string's own first character. Codes 65
      // then 256 show it: 65 writes "A", and 256 becomes "A" plus "A", so the output is "AAA".
      stack[sp++] = previousFirst;
      c = previous;
    }
    // A prefix is always a lower number than its entry, so the walk ends at a plain byte. It
    // collects the string backwards, last character first, and keeps one stack place for that
    // byte.
    while (c >= 256) {
      if (sp >= kCustomDecodeStackBytes - 1) break;
      stack[sp++] = v.chars[c];
      c = v.prefix[c];
    }
    if (c >= 256) {  // a string longer than the decode stack
      ok = false;
      break;
    }
    // Popping the stack restores the reading order; characters of the last string beyond `size`
    // are dropped.
    stack[sp++] = static_cast<uint8_t>(c);
    const uint8_t firstChar = static_cast<uint8_t>(c);
    while (sp > 0 && written < size) out[written++] = stack[--sp];
    // The first code has no earlier string to extend, so it adds no entry. Once the tables are
    // full, strings are still decoded but none are added until a widening code comes.
    if (first) {
      v.nextFree = 256;
    } else if (v.nextFree < v.capacity) {
      v.prefix[v.nextFree] = previous;
      v.chars[v.nextFree] = firstChar;
      ++v.nextFree;
    }
    first = false;
    previous = code;
    previousFirst = firstChar;
  }
  // Failures leave the loop by break rather than return, so that both tables are released here.
  FreeMemory(v.prefix);
  FreeMemory(v.chars);
  return ok;
}

void ReportDamagedCustomSection(int32_t type, int32_t id) { SectionBox("Damaged", type, id); }

void OpenCustomGraphicsFile() {
  if (customGraphicsFileHandle >= 0) {
    SeekFile(0, customGraphicsFileHandle, FILE_SEEK_SET);
    return;
  }
  // Two zero words mean that no signature was saved.
  const bool savedSignature = savedVyrGraphicsSignature[0] || savedVyrGraphicsSignature[1];
  const int h = OpenFile(kCustomGraphicsFileName, "rb");
  if (h < 0) {
    if (!customGraphicsReports.missingFileReported) {
      ShowMessageBox("Cannot find 'VYRgraphics.dat'", nullptr, MBF_OK);
      ShowMessageBox(GraphicsSearchHelp(), "Help", MBF_OK);
      // A missing file is a system error only when a saved signature shows that one was in use;
      // otherwise the boxes appear once and later calls return quietly.
      if (savedSignature) SystemError(kMissingFileError, nullptr);
      customGraphicsReports.missingFileReported = true;
    }
    return;
  }
  customGraphicsFileHandle = static_cast<int16_t>(h);
  bool testSignature = true;
  // Zero means not computed yet, so a file reopened later is tested against the values already
  // held.
  if (vyrGraphicsSignature == 0) {
    if (!savedSignature) {
      // With neither a saved signature nor an expected check there is nothing to compare, and the
      // file is still at its start.
      if (expectedVyrGraphicsCheck == 0) return;
      if (vyrGraphicsCheckSuppressed) testSignature = false;
    }
    if (testSignature) ComputeFileSignature(h, &vyrGraphicsSignature, &vyrGraphicsSignatureSecond);
  }
  char text[120];
  if (testSignature && savedSignature &&
      (savedVyrGraphicsSignature[0] != vyrGraphicsSignature ||
       savedVyrGraphicsSignature[1] != vyrGraphicsSignatureSecond)) {
    std::snprintf(text, sizeof text, "Incorrect VYRGraphics File signature\n%08x %08x",
                  vyrGraphicsSignatureSecond, vyrGraphicsSignature);
    SystemError(kSignatureError, text);
    return;
  }
  uint16_t check = SignatureCheckValue(vyrGraphicsSignature, vyrGraphicsSignatureSecond);
  // An expected check of 0 means no check is wanted, so a computed 0 is moved to 1 to stay
  // comparable.
  if (check == 0) check = 1;
  if (expectedVyrGraphicsCheck != 0 && !vyrGraphicsCheckSuppressed && expectedVyrGraphicsCheck != check) {
    std::snprintf(text, sizeof text, "Incorrect VYRGraphics File signature\nActual Signature = %d", check);
    SystemError(kSignatureError, text);
    return;
  }
  // ReadCustomGraphic reads the header from the current position, so the file must be left at byte
  // 0.
  SeekFile(0, h, FILE_SEEK_SET);
}

void CloseCustomGraphicsFile() {
  if (customGraphicsFileHandle >= 0) CloseFile(customGraphicsFileHandle);
  customGraphicsFileHandle = -1;
}

// Returns a buffer that the caller must release with FreeMemory, or null, in which case *sizeOut
// is 0.
uint8_t* ReadCustomGraphic(int32_t type, int32_t id, int32_t minimumSize, int32_t* sizeOut,
                           int32_t reportMissing) {
  if (sizeOut) *sizeOut = 0;
  OpenCustomGraphicsFile();
  if (FatalErrorPending()) return nullptr;
  const int h = customGraphicsFileHandle;
  if (h < 0) {
    ErrorBox("Can't open VYRgraphics.dat");
    view.HideViewportOverlay();
    return nullptr;
  }
  // Bytes 0-3 are "VYRg" and bytes 8-11 the number of directory entries; the directory starts at
  // byte 12.
  uint8_t head[12];
  if (!ReadExactly(h, head, 4) || std::memcmp(head, "VYRg", 4) != 0) {
    ErrorBox("VYRgraphics.dat file starts badly");
    return nullptr;
  }
  const int64_t fileSize = SeekFile(0, h, FILE_SEEK_END);
  SeekFile(4, h, FILE_SEEK_SET);
  if (!ReadExactly(h, head + 4, 8)) {
    ErrorBox("VYRgraphics.dat file starts badly");
    return nullptr;
  }
  const uint32_t count = Little32(head + 8);
  // Limits the directory to the bytes after the header before its size is used for an allocation;
  // the test for 12 comes first so the subtraction cannot go negative.
  if (fileSize < 12 || count > static_cast<uint64_t>(fileSize - 12) / sizeof(GraphicsSectionEntry)) {
    ErrorBox("VYRgraphics.dat has a damaged directory");
    return nullptr;
  }
  const size_t directoryBytes = static_cast<size_t>(count) * sizeof(GraphicsSectionEntry);
  auto* directory = static_cast<uint8_t*>(AllocateMemory(std::max<size_t>(directoryBytes, 1)));
  if (!directory) return nullptr;
  if (!ReadExactly(h, directory, static_cast<int64_t>(directoryBytes))) {
    FreeMemory(directory);
    ErrorBox("VYRgraphics.dat has a damaged directory");
    return nullptr;
  }
  const uint8_t* entry = nullptr;
  for (uint32_t i = 0; i < count && !entry; ++i) {
    // An entry begins with five 32-bit little-endian values: type, id, packed size, unpacked size
    // and file offset. The first match wins if a pair appears twice.
    const uint8_t* e = directory + i * sizeof(GraphicsSectionEntry);
    if (static_cast<int32_t>(Little32(e)) == type && static_cast<int32_t>(Little32(e + 4)) == id) entry = e;
  }
  if (!entry) {
    FreeMemory(directory);
    // Only the low byte counts, so a value of 256 reports nothing.
    if (reportMissing & 0xFF) SectionBox("Missing", type, id);
    return nullptr;
  }
  const uint32_t packedSize = Little32(entry + 8);
  const uint32_t unpackedSize = Little32(entry + 12);
  const uint32_t offset = Little32(entry + 16);
  // `entry` points into the directory, so its values have to be copied out before this.
  FreeMemory(directory);
  // A section that is too small gives null without a box, unlike one marked damaged.
  if (static_cast<int64_t>(unpackedSize) < minimumSize) return nullptr;
  if (unpackedSize > kLargestCustomSection || packedSize > kLargestCustomSection ||
      static_cast<int64_t>(offset) + packedSize > fileSize) {
    SectionBox("Damaged", type, id);
    return nullptr;
  }
  // Asking for at least one byte keeps an empty section from looking like a failed allocation.
  auto* packed = static_cast<uint8_t*>(AllocateMemory(std::max<uint32_t>(packedSize, 1)));
  if (!packed) return nullptr;
  uint8_t* section = nullptr;
  if (SeekFile(offset, h, FILE_SEEK_SET) == offset && ReadExactly(h, packed, packedSize)) {
    section = static_cast<uint8_t*>(AllocateMemory(std::max<uint32_t>(unpackedSize, 1)));
    if (section && !DecodeCustomSection(packed, packedSize, section, unpackedSize)) {
      FreeMemory(section);
      section = nullptr;
      SectionBox("Damaged", type, id);
    }
  } else {
    SectionBox("Damaged", type, id);
  }
  FreeMemory(packed);
  if (section && sizeOut) *sizeOut = static_cast<int32_t>(unpackedSize);
  return section;
}
