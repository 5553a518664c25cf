// The main graphics file, "graphics.dat": numbered items (pictures, the font,
// sounds and the game tables) behind an index of packed and unpacked sizes.
//
// Layout: the item count N (big-endian), or the marker bytes 0x01 0x80 and N
// little-endian; then N packed sizes and N unpacked sizes (16-bit, in the
// byte order of the count); then the items one after the other, each taking
// its packed size. An item whose two sizes are equal is stored as it is; any
// other is packed (see lzw.h). The file is only read.
//
// The file stays open from its first use to ReleaseAllGraphics; every reader
// brackets its work with OpenGraphicsFile and CloseGraphicsFile. Stored bytes
// are read through a cache of one 1024-byte block of the file.
//
// Damage (a truncated file, an item past the end of the file, a packed item
// that does not unpack to its size, a picture too big to be one) ends the
// program with a "System Error" box that says what is wrong; nothing is read
// or written outside the buffers involved.
#pragma once

#include <cstdint>

constexpr const char* kGraphicsFileName = "graphics.dat";
// The name the graphics file is opened by: kGraphicsFileName, found in the
// search directories, unless a tool names another file.
void SetGraphicsFileName(const char* name);
constexpr uint16_t kRawGraphic = 0x8000;  // GraphicNumber bit: the raw bytes
constexpr int32_t kNoMaximum = 999999;
constexpr int32_t kGraphicsFileError = 42;
constexpr int32_t kMissingFileError = 2989;
constexpr int32_t kSignatureError = 15468;
constexpr int32_t kNoBasicSlotError = 50903;
// The largest picture a basic graphic may be (width and height in pixels).
constexpr int32_t kLargestPictureSide = 1024;

struct GraphicsFileState {
  bool littleEndian = false;   // the index form of the open file
  uint32_t* offsets = nullptr; // N + 1 file offsets: item i at offsets[i]
  uint32_t fileEnd = 0;        // the end of the last item
  int32_t blockReads = 0;      // blocks read into the block cache
  int32_t expansions = 0;      // basic graphics expanded
  int missingItemWarnings = 0; // "not in graphics.dat" boxes shown
  int damagedPictureWarnings = 0;
};
extern GraphicsFileState graphicsFile;

// Opens graphics.dat on first use (the three search directories) and checks
// its signature on every call. False when the file is missing or its
// signature is wrong: the boxes and the fatal error are shown, and the use is
// not counted.
bool OpenGraphicsFile();
// Drops one use; the file stays open, back at its start once only the
// standing use is left.
void CloseGraphicsFile();

// Reads the index and item 0 (kept as d.dialogPicture). False after the
// SystemError that says what failed.
bool LoadGraphicsIndex();

int64_t GraphicFileOffset(int32_t item);  // -1 for an item not in the file
uint16_t GetUnpackedGraphicSize(int32_t item);
uint16_t GetPackedGraphicSize(int32_t item);
bool IsGraphicInFile(int32_t item);  // silent

// Copies the first min(maximum, packed size) bytes of an item as stored;
// the count, or -1 after an error.
int32_t ReadGraphicBytes(int32_t item, uint8_t* destination, int32_t maximum);

// Unpacks a packed item into output (at most capacity bytes). The count
// written; -1 for an empty item (nothing written); -2 after the error box of
// a damaged item (one that does not decode, or would not fit).
int32_t DecompressGraphicItem(int32_t item, uint8_t* output, int32_t capacity);

// Item graphic AND 0x7FFF. Bit 15 set: its bytes (unpacked when packed) go to
// the destination, at most maximum of them. Bit 15 clear: the item is a
// compressed picture, expanded into the destination (null: the logical
// screen) with the maximum passed on. The count of item bytes, or -1.
int32_t LoadGraphic(uint16_t graphic, uint8_t* destination, int16_t x, int16_t y, int32_t maximum);

// The expanded picture of an item from the cache, expanded on first use from
// d.rawItems (or, when the level graphics do not hold it, from the file).
// With bit 15 set: d.rawItems of the item. Null on failure.
uint8_t* GetBasicGraphic(uint16_t graphic, int16_t minimumWidth, int16_t minimumHeight);

// Frees the cache block of a basic graphic (bit 15 clear; -1 when it has
// none) or of the expanded graphic graphic AND 0x7FFF (bit 15 set).
int32_t ReleaseGraphic(uint16_t graphic);

// Closes graphics.dat and frees the cache, the index tables and item 0, then
// runs the release steps that other parts of the display added, in the order
// they were added, and closes the custom graphics file.
void ReleaseAllGraphics();
using GraphicsReleaseStep = void (*)();
constexpr int kMaxGraphicsReleaseSteps = 16;
// Called at start-up by each part that hangs memory on the graphics; a step
// added twice runs once. False when the registry is full.
bool AddGraphicsReleaseStep(GraphicsReleaseStep step);
void ClearGraphicsReleaseSteps();

// The help text about the search directories shown after a missing file.
const char* GraphicsSearchHelp();

// "%s %d" with the low 27 bits of the value, in a "Debug Graphics" box.
void ShowGraphicsDebugMessage(const char* text, int32_t value);
