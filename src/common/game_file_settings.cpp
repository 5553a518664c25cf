/*
 * Defines the one shared settings object, starting with the header's defaults.
 */
#include "common/game_file_settings.h"

GameFileSettings fileSettings;
