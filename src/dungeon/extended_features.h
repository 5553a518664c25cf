// The extended features section: the optional first section of a dungeon
// file and the first section of every saved game. It carries the object
// index, the designers' DSA programs and their level index, the game
// information text, the version character of the file's format, switches of
// rules and file forms, the fingerprints of the graphics files the game was
// made with, the spell filter location and the viewport overlay in use. The
// settings it reads and writes are in common/game_file_settings.h.
//
// Layout, every number little-endian: a 512-byte header; the object index
// database bytes (count bytes); the object index record numbers (count
// 16-bit words); the DSAs (when their count is not 0) closed by their running
// check; the game information (when its length is not 0, no terminator);
// the DSA level index as (level, slot, DSA) byte triples ended by 255, 255,
// 255 (when flags byte A bit 0 is set).
#pragma once

#include <cstdint>

constexpr int32_t kExtendedFeaturesHeaderSize = 512;
// " Extended Features " and its zero byte.
constexpr int32_t kExtendedFeaturesNameSize = 20;
extern const char kExtendedFeaturesName[kExtendedFeaturesNameSize];

// Header offsets.
enum ExtendedFeaturesOffset : int32_t {
  EF_NAME = 0,
  EF_INDEX_COUNT = 20,
  EF_INDEX_DB_CHECK = 24,
  EF_INDEX_RECORD_CHECK = 28,
  EF_HEADER_CHECK = 32,
  EF_VERSION = 36,
  EF_FLAGS_A = 37,
  EF_DSA_COUNT = 38,
  EF_GAME_INFORMATION_LENGTH = 44,
  EF_MAP_DATA_SIZE = 48,
  EF_GRAPHICS_SIGNATURE = 52,
  EF_SPELL_FILTER = 60,
  EF_FLAGS_B = 64,
  EF_OVERLAY = 68,
  EF_OVERLAY_PARAMETERS = 72,
  EF_VYR_GRAPHICS_SIGNATURE = 88,
  EF_HINT_FILE_KEY = 96,
};

// Flags byte A.
constexpr uint8_t EFA_LEVEL_INDEX = 0x01;
constexpr uint8_t EFA_ENCIPHERED = 0x04;
constexpr uint8_t EFA_NEW_TEXTS = 0x08;
constexpr uint8_t EFA_ASKS_RECORDING = 0x10;
constexpr uint8_t EFA_ACTUATORS_REPAIRED = 0x20;
constexpr uint8_t EFA_FORCES_QK_RULES = 0x40;
constexpr uint8_t EFA_WIDE_ACTUATORS = 0x80;
// Flags B.
constexpr uint32_t EFB_OVERLAY = 0x01;
constexpr uint32_t EFB_HIDDEN_GROUPS = 0x02;
constexpr uint32_t EFB_EXTENDED_GROUP_FLAGS = 0x04;
constexpr uint32_t EFB_QK_RULES = 0x08;
constexpr uint32_t EFB_WIDE_TIMERS = 0x20;
// What a save always sets.
constexpr uint8_t kSavedFlagsA = EFA_LEVEL_INDEX | EFA_NEW_TEXTS | EFA_ACTUATORS_REPAIRED | EFA_WIDE_ACTUATORS;
constexpr uint32_t kSavedFlagsB = EFB_WIDE_TIMERS;

// The game information shown when a file gives none.
extern const char kNoGameInformation[];  // "No game information was provided"
// The longest game information a file may hold.
constexpr int32_t kMaxGameInformationBytes = 1 << 20;

// Results of reading.
constexpr int32_t kExtendedFeaturesDamaged = -1;

// Reads the section at the file's position. Every setting of the section is
// reset first. The section's size in bytes; 0 when the file has none (the
// position is then back where it was); kExtendedFeaturesDamaged when the
// section is there but damaged, short or refused (after "Extended features
// damaged" or the refusal's message, and SystemError), so the file must not
// be read on. With reportDamageAsFatal clear, damage is only returned (no
// box, no SystemError): the caller offers another file. An enciphered
// section switches the handle's cipher on.
int32_t ReadExtendedFeatures(int handle, bool reportDamageAsFatal = true);

// Writes the section of a save from the current settings, with the handle's
// cipher as the caller set it: header, index arrays, DSAs, game information,
// level index. false when a write failed or the section cannot be written
// (nothing is written when the DSAs cannot be).
bool WriteExtendedFeatures(int handle);

// The 512-byte header of a save from the current settings.
void BuildExtendedFeaturesHeader(uint8_t header[kExtendedFeaturesHeaderSize]);

// Pieces of the section.
bool ReadDSAs(int handle, int32_t count);
bool WriteDSAs(int handle);
int32_t CountDSAs();
bool ReadGameInformation(int handle, int32_t length);
int32_t WriteGameInformation(int handle, int32_t length);  // length, -1 on a failed write
bool ReadDSALevelIndex(int handle);
bool WriteDSALevelIndex(int handle);

// Every setting the section carries back to the state of a file without one.
void ResetExtendedFeatures();

// The game-information dialog's edit: the length a save writes follows the text.
void OnGameInformationChanged();
