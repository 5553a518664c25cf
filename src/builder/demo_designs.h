// The demo's custom designs in the custom graphics file: the skin table
// (section 1) of three skins, their program sets (sections 10-12, assembled by
// vyrasm from data/skin_mosaic.vasm, skin_moss.vasm and skin_tiles.vasm),
// the mosaic's tile picture (section 20), the masks that place it on the
// front walls at depths 1 to 3 (directory 30) and the moss sprite (section
// 40, which also holds a banner), and the champion portraits from 24 up. The
// tiled floor's picture and mask are made at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "builder/custom_file.h"

namespace builder::designs {

constexpr int kMosaicSkin = 1, kMossSkin = 2, kTilesSkin = 3;
constexpr uint32_t kMossSprites = 40, kTilesMade = 21;
// The moss sprite: its place in the viewport and its mask and colour.
constexpr int kMossX = 48, kMossY = 0, kMossWidth = 128, kMossHeight = 20;
bool MossBit(int x, int y);
int MossColour(int x, int y);
// The banner, sprite 1 of the same section at its placement 1: a cloth on a
// rod with a swallowtail end, hung over the wall ahead beside the moss.
constexpr int kBannerX = 144, kBannerY = 26, kBannerWidth = 32, kBannerHeight = 56;
bool BannerBit(int x, int y);
int BannerColour(int x, int y);
// The portraits from the custom file, kFirstPortrait to kFirstPortrait +
// kPortraitCount - 1, each a different face drawn by code; the colour of
// portrait `id` at (x, y), 0 <= x < 32, 0 <= y < 29 (never the see-through 1).
constexpr int kFirstPortrait = 24, kPortraitCount = 6;
int PortraitColour(int id, int x, int y);
// Portrait `id` as its section holds it: a 16-colour bitmap file, rows
// bottom-up, two pixels a byte, sixteen grey palette entries (the game reads
// the colour numbers).
std::vector<uint8_t> PortraitFile(int id);
// The tiled floor's mask in the viewport (a copy of the mosaic's mask at
// depth 1, its top rows).
constexpr int kTilesX = 48, kTilesY = 100, kTilesWidth = 128, kTilesHeight = 24;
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

// The sections, given the assembled program sets of skins 1, 2 and 3 (a
// skin whose set is not given has none); the mist overlay and the warm
// palette among them.
std::vector<CustomSection> BuildDesignSections(const std::vector<std::vector<uint8_t>>& programSets);

}  // namespace builder::designs
