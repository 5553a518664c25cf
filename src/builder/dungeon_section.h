// The extended features section of the dungeon files the builder writes,
// made by the builder's own section writer.
#pragma once

#include <string>
#include <vector>

#include "builder/dungeon_writer.h"

namespace builder {

bool WriteDungeonSection(const DungeonSectionInfo& info, std::vector<uint8_t>& out, std::string& error);

}  // namespace builder
