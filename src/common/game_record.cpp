#include "common/game_record.h"

#include <cstring>

GameRecord d;

void ConstructGameRecord() { std::memset(&d, 0, sizeof d); }
