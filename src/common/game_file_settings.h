// Settings that a game file carries in its extended features section: the
// form of the file, rule switches, the fingerprints of the graphics files the
// game was made with, and what the section's reader found. The dungeon code
// reads and writes them; the graphics, the painter, the party code and the
// spells read them.
#pragma once

#include <cstdint>

// The version character of the loaded file's format: '@' the oldest (no
// section), then 'A', 'B' and later.
inline char dungeonVersion = '@';

// Forms of the file (flags byte A).
inline bool loadedEnciphered = false;      // the file is enciphered from its first byte
inline bool newTextFormat = false;         // texts in the new form (offset table)
inline bool dungeonAsksRecording = false;  // the dungeon asks for the game to be recorded
inline bool actuatorRepairDone = false;    // the load-time actuator repair has already run
inline bool dungeonForcesQKRules = false;  // the sibling game's rules go on when the game starts
inline bool wideActuators = false;         // actuator records are 10 bytes

// Rules and display (flags B; the sibling game's rules are the setting qkRules).
inline bool overlayActive = false;        // a viewport overlay is in use
inline bool hiddenGroupsEnabled = false;  // monster groups may be hidden
inline bool extendedGroupFlags = false;   // the extra monster-group flag bits are in force
inline bool wideTimers = false;           // timer records are 12 bytes

// The fingerprints of the graphics files the game was made with, and the
// expected check values, are kept with the file signatures
// (src/frame/file_signature.h).

// The packed location of the spell filter; 0 when none.
inline int32_t spellFilterLocation = 0;

// Eight bytes that the hint facility uses for its files. The section carries
// them as they are; nothing here interprets them, and they are never logged.
constexpr int kHintFileKeyLength = 8;
inline uint8_t hintFileKey[kHintFileKeyLength] = {};

// The size in bytes of the map data (0: the dungeon header gives it).
inline uint32_t mapDataSize = 0;
// The size in bytes of the section that was read; 0 when the file has none.
inline int32_t extendedFeaturesSize = 0;
// The number of bytes of game information a save writes: always the length
// of the current text.
inline int32_t gameInformationLength = 0;
