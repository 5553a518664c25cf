// The demo main graphics file: every item the game reads, assembled from the
// demo pictures, font, names, tables and sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/container.h"

namespace builder {

std::vector<GraphicsItem> BuildDemoGraphicsItems();

// The whole file; false with a reason when it cannot be written.
bool BuildDemoGraphicsFile(const ContainerOptions& options, std::vector<uint8_t>& out, std::string& error);

}  // namespace builder
