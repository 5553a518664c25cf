// The spell area at the right of the game screen (x 224-319, y 42-73): the
// tabs of the champions, the six runes the caster may choose next, the runes
// chosen so far and the cast button. A spell is one rune of each of four
// rows in turn, a power rune first; each rune is paid in mana as it is
// chosen.
//
// The picture of the area (graphics item 11, kept in d.spellAreaPicture) is
// 96 pixels wide in four strips of 12 rows: rows 0-11 the background of the
// rune row, rows 12-23 the background of the chosen runes, rows 24-35 the
// work strip both are drawn in before they go to the screen, rows 36-47
// unused. Item 9 is the area's frame.
#pragma once

#include <cstdint>

#include "common/champion_block.h"
#include "common/geometry.h"
#include "frame/routines.h"

constexpr int16_t kNoCaster = -1;
constexpr int kSpellStripRows = 12;
constexpr int kSpellAreaStride = 48;  // bytes a row of item 11

// The area and its parts.
constexpr ScreenRect kSpellAreaRect{224, 319, 42, 73};
constexpr ScreenRect kCasterTabRect{224, 319, 42, 49};
constexpr ScreenRect kCastButtonRect{234, 303, 63, 73};
// The rectangles put to rest before the party sleeps or the game freezes.
constexpr ScreenRect kMovementArrowsShade{224, 319, 124, 168};
constexpr ScreenRect kActionAreaShade{224, 319, 77, 121};

// The zones of the spell area's click list.
enum SpellAreaZone : int16_t {
  SZ_FIRST_RUNE = 101,  // 101-106 the six rune buttons
  SZ_DELETE = 107,
  SZ_CAST = 108,
};

// Routine 63: a tap (or key) at (x, y) in the spell area while a caster is shown.
void HandleCasterTabClick(const RoutineFrame& frame, const EngineEvent& event);
// Routine 8: a rune, delete or cast button of the area (the zone).
void HandleSpellPanelClick(const RoutineFrame& frame, const EngineEvent& event);

// The champion a tap on the tab row at x chooses while `caster` is shown
// (x 512-515 stand for champions 0-3); -1 none.
int32_t CasterTabAt(int32_t caster, int32_t x);

// The caster's next rune (button 0-5 of its row), paid in mana; nothing
// without the mana. Deleting gives no mana back.
void AddSpellSymbol(int32_t button);
void DeleteSpellSymbol();
// The mana a rune of button `button` costs the caster now; -1 when the
// caster's chosen runes cannot be priced (a damaged save).
int32_t RuneCost(const Character& caster, int32_t button);

void SelectSpellCaster(int16_t champion);
void DrawSpellCasterTabs(int16_t champion);
void DrawRuneRow(int32_t row);
void DrawSpellSymbols(const Character& caster);
void LoadSpellAreaGraphic();
// The side panels put to rest: the button flash taken off, an open chest
// repacked, the movement arrows (with no inventory shown), the action area
// and the spell area shaded, the arrow pointer.
void TAG02076e();
