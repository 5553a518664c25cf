/*
 * Reads and writes the checksummed section that carries a game file's extra settings: a header,
 * the object index arrays, the dungeon scripts (DSAs), the game information text and the level
 * index. ReadExtendedFeatures resets the settings, recognises the header by its name, plain or
 * enciphered, and then fills the shared fileSettings, ObjectIndirectIndex, DSATable and
 * DSALevelIndex. WriteExtendedFeatures puts out the same parts in the same order, so a change to
 * one side needs its match on the other. Damage found while reading resets the settings again, and
 * reportDamage decides whether it is also reported as an error.
 */
#include "dungeon/extended_features.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "common/game_file_settings.h"
#include "dungeon/script_data.h"
#include "frame/file_signature.h"
#include "dungeon/checks.h"
#include "dungeon/database.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/window.h"
#include "dsa/script_service.h"
#include "display/view_service.h"
#include "frame/recording.h"
#include "dungeon/dungeon_state_internal.h"

using namespace dungeon_internal;  // this module's variables (defined in dungeon_state.cpp)

// The index arrays go to and from the file in memory order.
static_assert(std::endian::native == std::endian::little, "the section's numbers are kept little-endian");

const char kExtendedFeaturesName[kExtendedFeaturesNameSize] = " Extended Features ";
const char kNoGameInformation[] = "No game information was provided";

namespace {

constexpr SystemErrorCode kDamagedCode = 14937623;
constexpr SystemErrorCode kNoMemoryCode = 4474316;
// The smallest DSA the checked stream can hold: its number and its fixed
// fields with no states.
constexpr int64_t kSmallestDSABytes = 4 + 80 + 2 + 1 + 1 + 4 + 4 + 4;

// Builds the number byte by byte, lowest first, so p needs no alignment: the bytes 1, 2, 0, 0 give
// 1 + 2 * 256 = 513. Put32 is the inverse.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Compares the full name size, so the caller must have read at least that many bytes; ReadSection
// tests this first.
bool HasName(const uint8_t* header) { return std::memcmp(header, kExtendedFeaturesName, kExtendedFeaturesNameSize) == 0; }

// The bytes from the position to the end of the file; -1 when unknown.
int64_t RemainingBytes(int handle) {
  // Measured by seeking to the end and back, so the next read goes on from the same place. If the
  // position cannot be restored the answer is -1, which the callers refuse.
  const int64_t here = TellFile(handle);
  if (here < 0) return -1;
  const int64_t end = SeekFile(0, handle, FILE_SEEK_END);
  if (SeekFile(here, handle, FILE_SEEK_SET) != here || end < here) return -1;
  return end - here;
}

// The header check: the checksum of the 512 bytes with the check field 0.
uint32_t HeaderCheck(const uint8_t* header) {
  // Works on a copy, because the caller's header must keep its stored check for the comparison.
  // The field counts as 0 since a checksum cannot cover itself.
  uint8_t copy[kExtendedFeaturesHeaderSize];
  std::memcpy(copy, header, sizeof copy);
  Put32(copy + EF_HEADER_CHECK, 0);
  return ChecksumBytes(copy, sizeof copy);
}

// Deciphers bytes read from the given file position with the game files' key.
void Decipher(uint8_t* bytes, int32_t n, int64_t position) {
  // The cipher byte depends on the place in the file, not on the place in the buffer: with
  // position 100, bytes[2] takes cipher byte 102. A wrong position therefore gives garbage and the
  // name is not found.
  const uint64_t key = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
  for (int32_t i = 0; i < n; ++i) bytes[i] ^= CipherByte(key, static_cast<uint64_t>(position + i));
}

// A refusal of damaged script data, under the same rule.
void RefuseDamaged(const char* text) {
  if (reportDamage) SystemError(0, text);
}

// A damaged section: every setting goes back, so nothing half-read is used.
int32_t Damaged() {
  // The reset comes before the message, so the half-read settings are already gone while the box
  // is open. With a fatal error already pending, nothing more is shown, so one failure does not
  // bring a second report.
  ResetExtendedFeatures();
  if (reportDamage && !FatalErrorPending()) {
    ShowMessageBox("Extended features damaged", "Error", MBF_OK);
    SystemError(kDamagedCode, "Extended features damaged");
  }
  return kExtendedFeaturesDamaged;
}

// Puts the position back to where the section would have begun, so the caller can read the same
// bytes as something else. The 0 means "no section", which is not an error.
int32_t Absent(int handle, int64_t start) {
  SeekFile(start, handle, FILE_SEEK_SET);
  return 0;
}

}  // namespace

// Gives the state of a file without the section. It runs before each read and again on damage, and
// it also drops the object index and the DSA table, so nothing may rely on those afterwards.
// qkRules is not touched here.
void ResetExtendedFeatures() {
  // '@' sorts below 'B', so BuildExtendedFeaturesHeader raises it to 'B' when such a game is
  // saved.
  fileSettings.dungeonVersion = '@';
  fileSettings.loadedEnciphered = fileSettings.newTextFormat = fileSettings.dungeonAsksRecording = fileSettings.actuatorRepairDone = false;
  fileSettings.dungeonForcesQKRules = fileSettings.wideActuators = false;
  fileSettings.overlayActive = fileSettings.hiddenGroupsEnabled = fileSettings.extendedGroupFlags = fileSettings.wideTimers = false;
  savedGraphicsSignature[0] = savedGraphicsSignature[1] = 0;
  savedVyrGraphicsSignature[0] = savedVyrGraphicsSignature[1] = 0;
  fileSettings.spellFilterLocation = 0;
  std::memset(fileSettings.hintFileKey, 0, sizeof fileSettings.hintFileKey);
  fileSettings.mapDataSize = 0;
  fileSettings.extendedFeaturesSize = 0;
  FreeObjectIndex();
  ClearDSATable(DSATable);
  ClearDSALevelIndex();
  gameInformationText.clear();
  fileSettings.gameInformationLength = 0;
}

namespace {
int32_t ReadSection(int handle);
}  // namespace

// The choice travels to Damaged and RefuseDamaged through the shared reportDamage. It goes back to
// true afterwards, so a later ReadDSAs called on its own reports damage again.
int32_t ReadExtendedFeatures(int handle, bool reportDamageAsFatal) {
  reportDamage = reportDamageAsFatal;
  const int32_t result = ReadSection(handle);
  reportDamage = true;
  return result;
}

namespace {

// Has three kinds of result: 0 when no section is found, kExtendedFeaturesDamaged when one is
// there but cannot be used or memory runs out, and otherwise the section's length in bytes.
int32_t ReadSection(int handle) {
  ResetExtendedFeatures();
  const int64_t start = TellFile(handle);
  if (start < 0) return 0;
  uint8_t header[kExtendedFeaturesHeaderSize];
  const int32_t got = ReadFile(handle, kExtendedFeaturesHeaderSize, header);
  if (got < 0) return Absent(handle, start);

  // The name, plain or enciphered.
  bool enciphered = false;
  // Too short to hold the name, so it cannot be told from another kind of file and counts as
  // absent, not as damaged.
  if (got < kExtendedFeaturesNameSize) return Absent(handle, start);
  if (!HasName(header)) {
    uint8_t plain[kExtendedFeaturesHeaderSize];
    std::memcpy(plain, header, static_cast<size_t>(got));
    Decipher(plain, got, start);
    if (!HasName(plain)) return Absent(handle, start);
    // A full header that shows the name only after deciphering must also carry the enciphered
    // flag; without it the match is taken as no section. A cut header skips this test and is
    // refused as damaged below.
    if (got == kExtendedFeaturesHeaderSize && !(plain[EF_FLAGS_A] & EFA_ENCIPHERED)) return Absent(handle, start);
    std::memcpy(header, plain, static_cast<size_t>(got));
    enciphered = true;
  }
  // The name is there: from here on, anything wrong is damage.
  if (got < kExtendedFeaturesHeaderSize) return Damaged();
  // Must pass before any count or length from the header is used.
  if (HeaderCheck(header) != Get32(header + EF_HEADER_CHECK)) return Damaged();
  if (enciphered) {
    // Only the header was deciphered by hand. The handle gets the key here, before the index
    // arrays and the parts after them are read through it.
    EncipherFile(handle, fileCipherKey, kFileCipherKeyLength);
    fileSettings.loadedEnciphered = true;
  }

  // Counts and lengths, against the bytes the file still has.
  const uint32_t count = Get32(header + EF_INDEX_COUNT);
  const uint32_t informationLength = Get32(header + EF_GAME_INFORMATION_LENGTH);
  const uint16_t dsaCount = Get16(header + EF_DSA_COUNT);
  const int64_t remaining = RemainingBytes(handle);
  // Each index entry takes 3 bytes, one for the database and two for the record, so 1000 entries
  // and a text of 500 bytes need 3500 bytes left. The sum is made in 64 bits so that a huge count
  // cannot wrap, and the test comes before the allocation so that a false count does not ask for
  // memory.
  if (count < 1 || count > static_cast<uint32_t>(kObjectIndexLimit) || remaining < 0 ||
      3 * static_cast<int64_t>(count) + static_cast<int64_t>(informationLength) > remaining ||
      informationLength > static_cast<uint32_t>(kMaxGameInformationBytes))
    return Damaged();

  // Lack of memory is not damage to the file, so it is reported even when reportDamage is off,
  // although the caller gets the same result value.
  if (!AllocateObjectIndex(static_cast<int32_t>(count))) {
    ResetExtendedFeatures();
    if (!FatalErrorPending()) {
      ShowMessageBox("Cannot Allocate Memory", "Error", MBF_OK);
      SystemError(kNoMemoryCode, "Cannot Allocate Memory");
    }
    return kExtendedFeaturesDamaged;
  }
  const int32_t n = static_cast<int32_t>(count);
  if (ReadFile(handle, n, ObjectIndirectIndex.objectIndexDB) != n ||
      ReadFile(handle, 2 * n, ObjectIndirectIndex.objectIndexRecord) != 2 * n ||
      ChecksumBytes(ObjectIndirectIndex.objectIndexDB, count) != Get32(header + EF_INDEX_DB_CHECK) ||
      ChecksumBytes(ObjectIndirectIndex.objectIndexRecord, 2 * static_cast<size_t>(count)) !=
          Get32(header + EF_INDEX_RECORD_CHECK))
    return Damaged();

  fileSettings.dungeonVersion = static_cast<char>(header[EF_VERSION]);
  if (Get32(header + EF_MAP_DATA_SIZE) != 0) fileSettings.mapDataSize = Get32(header + EF_MAP_DATA_SIZE);
  savedGraphicsSignature[0] = Get32(header + EF_GRAPHICS_SIGNATURE);
  savedGraphicsSignature[1] = Get32(header + EF_GRAPHICS_SIGNATURE + 4);
  savedVyrGraphicsSignature[0] = Get32(header + EF_VYR_GRAPHICS_SIGNATURE);
  savedVyrGraphicsSignature[1] = Get32(header + EF_VYR_GRAPHICS_SIGNATURE + 4);
  fileSettings.spellFilterLocation = static_cast<int32_t>(Get32(header + EF_SPELL_FILTER));
  std::memcpy(fileSettings.hintFileKey, header + EF_HINT_FILE_KEY, sizeof fileSettings.hintFileKey);

  const uint8_t flagsA = header[EF_FLAGS_A];
  // The parts have no offsets of their own; each begins where the one before ended. These calls
  // must therefore keep the order in which WriteExtendedFeatures writes.
  if (!ReadDSAs(handle, dsaCount) || !ReadGameInformation(handle, static_cast<int32_t>(informationLength)))
    return Damaged();
  ClearDSALevelIndex();
  if ((flagsA & EFA_LEVEL_INDEX) && !ReadDSALevelIndex(handle)) return Damaged();

  const uint32_t flagsB = Get32(header + EF_FLAGS_B);
  fileSettings.newTextFormat = flagsA & EFA_NEW_TEXTS;
  fileSettings.dungeonAsksRecording = flagsA & EFA_ASKS_RECORDING;
  fileSettings.actuatorRepairDone = flagsA & EFA_ACTUATORS_REPAIRED;
  fileSettings.dungeonForcesQKRules = flagsA & EFA_FORCES_QK_RULES;
  fileSettings.wideActuators = flagsA & EFA_WIDE_ACTUATORS;
  fileSettings.overlayActive = flagsB & EFB_OVERLAY;
  fileSettings.hiddenGroupsEnabled = flagsB & EFB_HIDDEN_GROUPS;
  fileSettings.extendedGroupFlags = flagsB & EFB_EXTENDED_GROUP_FLAGS;
  // ResetExtendedFeatures does not put qkRules back, so it is assigned only after the index, the
  // scripts, the text and the level index have been read.
  qkRules = flagsB & EFB_QK_RULES;
  fileSettings.wideTimers = flagsB & EFB_WIDE_TIMERS;
  RecordLine(qkRules ? "#QKRules\n" : "#NoQKRules\n");

  const int32_t overlay = static_cast<int32_t>(Get32(header + EF_OVERLAY));
  // The overlay number is stored plus one, so that 0 can mean none: a stored 4 selects overlay 3.
  if (overlay > 0)
    view.SelectViewportOverlay(overlay - 1, static_cast<int32_t>(Get32(header + EF_OVERLAY_PARAMETERS)),
                                          static_cast<int32_t>(Get32(header + EF_OVERLAY_PARAMETERS + 4)),
                                          static_cast<int32_t>(Get32(header + EF_OVERLAY_PARAMETERS + 8)),
                                          static_cast<int32_t>(Get32(header + EF_OVERLAY_PARAMETERS + 12)));

  const int64_t end = TellFile(handle);
  if (end < start) return Damaged();
  fileSettings.extendedFeaturesSize = static_cast<int32_t>(end - start);
  return fileSettings.extendedFeaturesSize;
}

}  // namespace

// ---- DSAs ----------------------------------------------------------------------------

int32_t CountDSAs() {
  // Counts the filled slots, since the numbers in use may have gaps; the count is not the highest
  // number plus one.
  int32_t n = 0;
  for (const DSADescriptor* descriptor : DSATable.descriptors) n += descriptor != nullptr;
  return n;
}

// With a count of 0 the table is left cleared and nothing is read, not even a checksum, because
// WriteDSAs writes none in that case.
bool ReadDSAs(int handle, int32_t count) {
  ClearDSATable(DSATable);
  if (count == 0) return true;
  if (!AreDSABlocksBuilt()) {
    SystemError(0, "This game file holds dungeon scripts, which this version of the game cannot read");
    return false;
  }
  const int64_t remaining = RemainingBytes(handle);
  // The smallest DSA takes 100 bytes and the closing checksum 4, so three DSAs need at least 304
  // bytes. A count that cannot fit is refused before any descriptor is made.
  if (count < 0 || count > kDSACount || remaining < 0 || count * kSmallestDSABytes + 4 > remaining) return false;
  BeginCheckedRead(handle);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t number = 0;
    if (!ReadCheckedInts(&number, 1)) return false;
    // The number is unsigned, so this one test also refuses a stored -1 before it can index the
    // table.
    if (number >= static_cast<uint32_t>(kDSACount)) {
      RefuseDamaged("DSA number greater than 255");
      return false;
    }
    if (DSATable.descriptors[number]) {
      RefuseDamaged("Duplicate DSA");
      return false;
    }
    DSADescriptor* descriptor = NewDSADescriptor();
    if (!descriptor) return false;
    // The descriptor enters the table before its body is read, so if ReadDSA fails it can still be
    // reached by the ClearDSATable of the reset.
    SetDSA(DSATable, static_cast<int32_t>(number), descriptor);
    if (!scripts.ReadDSA(descriptor)) return false;
  }
  // Starting the check again returns the sum gathered since the first start. The stored sum is
  // then read with plain ReadFile, which keeps it out of the sum it is compared with.
  const uint32_t check = BeginCheckedRead(handle);
  uint8_t stored[4];
  if (ReadFile(handle, 4, stored) != 4) return false;
  if (Get32(stored) != check) {
    RefuseDamaged("Improper DSA checksum");
    return false;
  }
  DSATable.mode = 1;
  return true;
}

// Writes each filled slot as its number followed by its body, in rising order, then the checksum.
// The header's DSA count comes from CountDSAs over the same table, so the table must not change
// between the two.
bool WriteDSAs(int handle) {
  if (CountDSAs() == 0) return true;
  if (!AreDSABlocksBuilt()) return false;
  BeginCheckedWrite(handle);
  for (int32_t n = 0; n < kDSACount; ++n) {
    const DSADescriptor* descriptor = DSATable.descriptors[n];
    if (!descriptor) continue;
    uint8_t number[4];
    Put32(number, static_cast<uint32_t>(n));
    if (!WriteCheckedInts(number, 1) || !scripts.WriteDSA(descriptor)) return false;
  }
  uint8_t check[4];
  Put32(check, BeginCheckedWrite(handle));
  if (WriteFile(handle, 4, check) != 4) return false;
  StoreDSAFlags(DSATable);
  return true;
}

// ---- game information ------------------------------------------------------------------

bool ReadGameInformation(int handle, int32_t length) {
  gameInformationText.clear();
  if (length < 0 || length > kMaxGameInformationBytes) return false;
  if (length == 0) {
    gameInformationText = kNoGameInformation;
    fileSettings.gameInformationLength = static_cast<int32_t>(gameInformationText.size());
    return true;
  }
  const int64_t remaining = RemainingBytes(handle);
  if (remaining < length) return false;
  // Read into a local string first, so a short read leaves gameInformationText empty and not half
  // filled.
  std::string text(static_cast<size_t>(length), '\0');
  if (ReadFile(handle, length, text.data()) != length) return false;
  gameInformationText = std::move(text);
  fileSettings.gameInformationLength = length;
  return true;
}

// Returns the bytes written, or -1 on failure. An empty text gives 0, which equals the length
// asked for and so counts as success in WriteExtendedFeatures.
int32_t WriteGameInformation(int handle, int32_t length) {
  if (length <= 0) return 0;
  if (static_cast<size_t>(length) > gameInformationText.size()) return -1;
  return WriteFile(handle, length, gameInformationText.data()) == length ? length : -1;
}

// Cuts an edited text to the limit, because ReadSection refuses a section whose text is longer.
void OnGameInformationChanged() {
  if (gameInformationText.size() > static_cast<size_t>(kMaxGameInformationBytes))
    gameInformationText.resize(static_cast<size_t>(kMaxGameInformationBytes));
  fileSettings.gameInformationLength = static_cast<int32_t>(gameInformationText.size());
}

// ---- the level index ----------------------------------------------------------------------

bool ReadDSALevelIndex(int handle) {
  // Each triple is level, slot and DSA number. Slots not named keep their value, so the index must
  // be cleared beforehand, as ReadSection does; a place named twice keeps the last number.
  for (;;) {
    uint8_t triple[3];
    if (ReadFile(handle, 3, triple) != 3) return false;  // no terminator before the end
    // A first byte outside the levels is the end mark; the other two bytes of that triple are read
    // but not looked at.
    if (triple[0] >= kDSALevels) return true;
    if (triple[1] >= kDSASlots) return false;
    DSALevelIndex[triple[0]][triple[1]] = triple[2];
  }
}

// Only slots with a number below kDSACount are written: DSA 7 at level 2, slot 5 becomes the bytes
// 2, 5, 7. The other slots are restored by the clearing before the read.
bool WriteDSALevelIndex(int handle) {
  std::vector<uint8_t> bytes;
  for (int32_t level = 0; level < kDSALevels; ++level)
    for (int32_t slot = 0; slot < kDSASlots; ++slot)
      if (DSALevelIndex[level][slot] < kDSACount) {
        bytes.push_back(static_cast<uint8_t>(level));
        bytes.push_back(static_cast<uint8_t>(slot));
        bytes.push_back(static_cast<uint8_t>(DSALevelIndex[level][slot]));
      }
  // The end mark relies on kDSALevels being at most 255; with more levels, 255 would be a valid
  // level and the reader would not stop here.
  bytes.insert(bytes.end(), {255, 255, 255});
  const int32_t n = static_cast<int32_t>(bytes.size());
  return WriteFile(handle, n, bytes.data()) == n;
}

// ---- writing -------------------------------------------------------------------------

namespace {

// Both the header and the text that follows take their length from here, so the two agree even
// when a long text is cut.
int32_t InformationLengthToWrite() {
  const size_t n = gameInformationText.size();
  return static_cast<int32_t>(n > static_cast<size_t>(kMaxGameInformationBytes) ? kMaxGameInformationBytes : n);
}

}  // namespace

// Starts from zeros, so fields without a value are 0 in the file and the checksum does not depend
// on what the buffer held before.
void BuildExtendedFeaturesHeader(uint8_t header[kExtendedFeaturesHeaderSize]) {
  std::memset(header, 0, kExtendedFeaturesHeaderSize);
  std::memcpy(header, kExtendedFeaturesName, kExtendedFeaturesNameSize);
  const int32_t count = ObjectIndirectIndex.objectIndexCount > 0 ? ObjectIndirectIndex.objectIndexCount : 0;
  Put32(header + EF_INDEX_COUNT, static_cast<uint32_t>(count));
  Put32(header + EF_INDEX_DB_CHECK, ChecksumBytes(ObjectIndirectIndex.objectIndexDB, static_cast<size_t>(count)));
  Put32(header + EF_INDEX_RECORD_CHECK,
        ChecksumBytes(ObjectIndirectIndex.objectIndexRecord, 2 * static_cast<size_t>(count)));
  // The dungeon part of a save is always written in the current form.
  header[EF_VERSION] = static_cast<uint8_t>(fileSettings.dungeonVersion < 'B' ? 'B' : fileSettings.dungeonVersion);
  // The new text, actuator repair and wide actuator settings are not consulted; what the file says
  // of them comes from kSavedFlagsA. The same holds for wide timers and kSavedFlagsB below.
  header[EF_FLAGS_A] = static_cast<uint8_t>(kSavedFlagsA | (fileSettings.loadedEnciphered ? EFA_ENCIPHERED : 0) |
                                            (fileSettings.dungeonAsksRecording ? EFA_ASKS_RECORDING : 0) |
                                            (fileSettings.dungeonForcesQKRules ? EFA_FORCES_QK_RULES : 0));
  Put16(header + EF_DSA_COUNT, static_cast<uint16_t>(CountDSAs()));
  Put32(header + EF_GAME_INFORMATION_LENGTH, static_cast<uint32_t>(InformationLengthToWrite()));
  Put32(header + EF_MAP_DATA_SIZE, fileSettings.mapDataSize);
  Put32(header + EF_GRAPHICS_SIGNATURE, savedGraphicsSignature[0]);
  Put32(header + EF_GRAPHICS_SIGNATURE + 4, savedGraphicsSignature[1]);
  Put32(header + EF_SPELL_FILTER, static_cast<uint32_t>(fileSettings.spellFilterLocation));
  Put32(header + EF_FLAGS_B, kSavedFlagsB | (fileSettings.overlayActive ? EFB_OVERLAY : 0) |
                                 (fileSettings.hiddenGroupsEnabled ? EFB_HIDDEN_GROUPS : 0) |
                                 (fileSettings.extendedGroupFlags ? EFB_EXTENDED_GROUP_FLAGS : 0) | (qkRules ? EFB_QK_RULES : 0));
  int32_t overlay = -1;
  int32_t parameters[4] = {};
  if (view.GetViewportOverlayParameters(&overlay, parameters) && overlay >= 0) {
    Put32(header + EF_OVERLAY, static_cast<uint32_t>(overlay + 1));
    for (int i = 0; i < 4; ++i) Put32(header + EF_OVERLAY_PARAMETERS + 4 * i, static_cast<uint32_t>(parameters[i]));
  }
  Put32(header + EF_VYR_GRAPHICS_SIGNATURE, savedVyrGraphicsSignature[0]);
  Put32(header + EF_VYR_GRAPHICS_SIGNATURE + 4, savedVyrGraphicsSignature[1]);
  std::memcpy(header + EF_HINT_FILE_KEY, fileSettings.hintFileKey, sizeof fileSettings.hintFileKey);
  // Must stay last, since the checksum covers the whole header and any field changed after it
  // would make the next load refuse the section.
  Put32(header + EF_HEADER_CHECK, HeaderCheck(header));
}

// Scripts that cannot be saved are refused before the first write, so the file is untouched in
// that case.
bool WriteExtendedFeatures(int handle) {
  if (CountDSAs() > 0 && !AreDSABlocksBuilt()) {
    ShowMessageBox("This game holds dungeon scripts, which this version of the game cannot save.", "Error", MBF_OK);
    return false;
  }
  uint8_t header[kExtendedFeaturesHeaderSize];
  BuildExtendedFeaturesHeader(header);
  const int32_t count = ObjectIndirectIndex.objectIndexCount > 0 ? ObjectIndirectIndex.objectIndexCount : 0;
  const int32_t length = InformationLengthToWrite();
  // Stops at the first part that fails. By then earlier parts may already be in the file, so after
  // a false result the caller must not treat the section as complete.
  return WriteFile(handle, kExtendedFeaturesHeaderSize, header) == kExtendedFeaturesHeaderSize &&
         (count == 0 || (WriteFile(handle, count, ObjectIndirectIndex.objectIndexDB) == count &&
                         WriteFile(handle, 2 * count, ObjectIndirectIndex.objectIndexRecord) == 2 * count)) &&
         WriteDSAs(handle) && WriteGameInformation(handle, length) == length && WriteDSALevelIndex(handle);
}
