// The summaries of the 21 view cells: what each square of the view looks like
// from the party's place and facing, and the decoration hashes that choose a
// square's random decorations from its coordinates.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "common/table_images.h"
#include "display/view_cell.h"

struct MonsterRecord;

// Fills everything but x, y, skin and cellNumber, which the caller sets.
void SummarizeViewCell(ViewCell& cell, int32_t facing);
void SummarizeWallCell(ViewCell& cell, int32_t facing, bool closedFalseWall);

int32_t DecorationHash(int32_t a, int32_t b, int32_t m);
// 0 when not allowed; else 1 + the hashed decoration when it is below count.
int32_t FloorDecorationHash(int32_t allowed, int32_t count, int32_t x, int32_t y, int32_t m);
// info1-info3 of a wall cell: one hash a face, so a face keeps its decoration
// from every side.
void WallDecorationHash(ViewCell& cell, int32_t allowed1, int32_t allowed2, int32_t allowed3, int32_t facing,
                        int32_t x, int32_t y, bool closedFalseWall);
// Whether a wall decoration slot is one of the level's three listed ones.
bool IsListedDecoration(int32_t slot);

// The weapon-table entry of a weapon's type; null outside the table.
const WeaponInfo* GetWeaponInfo(RN weapon);
bool IsMonsterGroupHidden(const MonsterRecord* group);
