// Settings that a game file carries in its extended features section: the
// form of the file, rule switches, the fingerprints of the graphics files the
// game was made with, and what the section's reader found. The dungeon code
// reads and writes them (and resets them with its state); the graphics, the
// painter, the party code and the spells read them.
#pragma once

#include <cstdint>

constexpr int kHintFileKeyLength = 8;

struct GameFileSettings {
  // The version character of the loaded file's format: '@' the oldest (no
  // section), then 'A', 'B' and later.
  char dungeonVersion = '@';

  // Forms of the file (flags byte A).
  bool loadedEnciphered = false;      // the file is enciphered from its first byte
  bool newTextFormat = false;         // texts in the new form (offset table)
  bool dungeonAsksRecording = false;  // the dungeon asks for the game to be recorded
  bool actuatorRepairDone = false;    // the load-time actuator repair has already run
  bool dungeonForcesQKRules = false;  // the sibling game's rules go on when the game starts
  bool wideActuators = false;         // actuator records are 10 bytes

  // Rules and display (flags B; the sibling game's rules are the setting qkRules).
  bool overlayActive = false;        // a viewport overlay is in use
  bool hiddenGroupsEnabled = false;  // monster groups may be hidden
  bool extendedGroupFlags = false;   // the extra monster-group flag bits are in force
  bool wideTimers = false;           // timer records are 12 bytes

  // The fingerprints of the graphics files the game was made with, and the
  // expected check values, are kept with the file signatures
  // (src/frame/file_signature.h).

  // The packed location of the spell filter; 0 when none.
  int32_t spellFilterLocation = 0;

  // Eight bytes that the hint facility uses for its files. The section carries
  // them as they are; nothing here interprets them, and they are never logged.
  uint8_t hintFileKey[kHintFileKeyLength] = {};

  // The size in bytes of the map data (0: the dungeon header gives it).
  uint32_t mapDataSize = 0;
  // The size in bytes of the section that was read; 0 when the file has none.
  int32_t extendedFeaturesSize = 0;
  // The number of bytes of game information a save writes: always the length
  // of the current text.
  int32_t gameInformationLength = 0;
};

extern GameFileSettings fileSettings;
