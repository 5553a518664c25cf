/*
 * Starts the live service table with do-nothing defaults, so a call before registration finds a
 * function.
 */
#include "dungeon/dungeon_file_service.h"

const DungeonFileService kDungeonFileDefaults = {
    .GameInformationChanged = [] {},
};

DungeonFileService dungeonFiles = kDungeonFileDefaults;
