// The demo's custom designs in the custom graphics file: the skin table
// (section 1), the mosaic skin's program set (section 10, assembled by vyrasm
// from data/skin_mosaic.vasm), the mosaic's tile picture (section 20) and
// the masks that place it on the front walls at depths 1 to 3 (directory 30).
#pragma once

#include <cstdint>
#include <vector>

#include "builder/custom_file.h"

namespace builder::designs {

constexpr int kMosaicSkin = 1;
constexpr uint32_t kSkinTable = 1, kMosaicSet = 10, kMosaicPicture = 20, kMosaicMasks = 30;
// The mist overlay (its colour 0 is see-through) and the warm viewport palette.
constexpr uint32_t kMistOverlay = 2, kWarmPalette = 2;
// The mist's colour index at viewport pixel (x, y); 0 where it is thin.
int MistAt(int x, int y);

// The mask of depth d (1-3): its place in the viewport.
struct MosaicMask {
  int dx, dy, width, height;
};
MosaicMask MosaicMaskOf(int depth);
// Whether mask pixel (x, y) is set (a tile, not the grout), and the tile
// picture's colour there.
bool MosaicBit(int x, int y);
int MosaicColour(int x, int y);

// The sections, given the assembled program set (the mist overlay and the
// warm palette among them).
std::vector<CustomSection> BuildDesignSections(const std::vector<uint8_t>& mosaicProgramSet);

}  // namespace builder::designs
