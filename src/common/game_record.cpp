/*
 * Holds the single global game record, the start-up clearing of it, and the constant texts that a
 * reset points its name and message tables at. The texts are found by position, so each table must
 * keep its order and length.
 */
#include "common/game_record.h"

#include <cstring>

GameRecord d;

// Clearing raw bytes requires the members to stay plain data. Zero is not yet the reset state:
// currentFloorSet and monsterGroupMarker, for example, are -1 after a reset.
void ConstructGameRecord() { std::memset(&d, 0, sizeof d); }

void DestroyGameRecord() {}

// "~" stands for the drive name that the dialog code fills in.
const char* const kDiskMessageTexts[kDiskMessageCount] = {
    "CANCEL",
    "OK",
    "FORMAT FLOPPY",
    "SAVE AND QUIT",
    "SAVE AND PLAY",
    "LOAD SAVED GAME",
    "THERE IS NO DISK IN ~!",
    "FORMAT DISK ANYWAY?",
    "FORMATTING DISK . . .",
    "LOADING GAME . . .",
    "SAVING GAME . . .",
    "PUT A BLANK DISK IN ~",
    "PUT THE MORVALE DISK IN ~",
    "PUT THE GAME SAVE DISK IN ~",
    "SAVED GAME DAMAGED!",
    "THAT'S NOT THE SAME GAME",
    "THAT DISK IS UNREADABLE",
    "THAT DISK IS WRITE-PROTECTED!",
    "THAT'S A GAME SAVE DISK!",
    "THAT'S THE MORVALE DISK!",
    "UNABLE TO FORMAT DISK!",
    "UNABLE TO SAVE GAME!",
    "CAN'T FIND SAVED GAME!",
    "THAT'S NOT THE MASTER DISK!",
    "CAN'T MODIFY MORVALE DISK!",
    "GAME LOADED, READY TO PLAY.",
};

// The order follows enum Attribute, from ATTR_LUCK at 0 to ATTR_ANTI_FIRE at 6.
const char* const kAttributeNameTexts[7] = {
    "L", "STRENGTH", "DEXTERITY", "WISDOM", "VITALITY", "ANTI-MAGIC", "ANTI-FIRE",
};

const char* const kDirectionNameTexts[4] = {"NORTH", "EAST", "SOUTH", "WEST"};

// The six rune masters are named by one rune character (codes 0x60 to 0x65).
const char* const kMasteryNameTexts[15] = {
    "NEOPHYTE", "NOVICE",    "APPRENTICE", "JOURNEYMAN", "CRAFTSMAN",
    "ARTISAN",  "ADEPT",     "EXPERT",     "\x60 MASTER", "\x61 MASTER",
    "\x62 MASTER", "\x63 MASTER", "\x64 MASTER", "\x65 MASTER", "ARCHMASTER",
};

const char* const kClassNameTexts[4] = {"FIGHTER", "NINJA", "PRIEST", "WIZARD"};
