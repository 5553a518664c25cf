/*
 * Turns taps in the spell area into rune choices, deletions, casts and changes of caster, and
 * keeps the picture in step. A tap enters HandleCasterTabClick, which either picks a tab or hands
 * the click zone to HandleSpellPanelClick; both resume through a saved step when the routine they
 * called has ended. The chosen runes live in the champion's symbols, ended by a zero, with
 * symbolCount as the next row modulo four. A full redraw composes each strip off screen, while
 * adding or deleting a rune redraws only the symbols.
 */
#include "champions/spell_panel.h"

#include <algorithm>
#include <cstring>

#include "champions/champion_service.h"
#include "champions/spell_casting.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "frame/trace.h"
#include "game/command_queue.h"
#include "champions/champion_state.h"
#include "game/simulation_state.h"

namespace {

constexpr int16_t kStride = 160;
constexpr int16_t kRuneColour = 4;
constexpr int kSpellAreaFrameItem = 9, kSpellAreaItem = 11;
constexpr int kRuneRowStrip = 0, kChosenRunesStrip = 1, kWorkStrip = 2;

// A strip is 12 x 48 = 576 bytes, so the work strip starts at byte 1152.
uint8_t* Strip(int strip) { return d.spellAreaPicture + strip * kSpellStripRows * kSpellAreaStride; }

bool IsChampion(int32_t c) { return c >= 0 && c < 4 && c < d.characterCount; }

void DrawRune(uint8_t* bitmap, int16_t stride, int16_t x, int16_t y, int symbol) {
  const char text[2] = {static_cast<char>(symbol), 0};
  DrawText(bitmap, stride, x, y, kRuneColour, 0, text, 1, 0);
}

// The work strip filled from a background strip, its rows 1-11 to the screen at y.
void WorkStripToScreen(int16_t y) {
  if (d.screen == nullptr) return;
  BlitBitmap(Strip(kWorkStrip), d.screen, ScreenRect{224, 319, y, static_cast<int16_t>(y + 10)}, 0, 1,
             kSpellAreaStride, kStride, -1);
}

// The row of runes the caster chooses from next: row 0 after four runes.
int32_t NextRow(const Character& ch) { return ch.symbolCount & 3; }

// The trace labels of the tab flashes, by caster and champion.
const char* const kTabLabels[4][4] = {
    {"vblFlashButn from 01b574", "vblFlashButn from 01b5aa", "vblFlashButn from 01b5ca", "vblFlashButn from 01b5ea"},
    {"vblFlashButn from 01b60e", "vblFlashButn from 01b620", "vblFlashButn from 01b5ca", "vblFlashButn from 01b5ea"},
    {"vblFlashButn from 01b65a", "vblFlashButn from 01b672", "vblFlashButn from 01b684", "vblFlashButn from 01b5ea"},
    {"vblFlashButn from 01b6be", "vblFlashButn from 01b6d6", "vblFlashButn from 01b6ee", "vblFlashButn from 01b700"},
};

void FlashTab(const char* label, ScreenRect r) {
  if (IsTimerTraceOn()) WriteTraceF("%s\n", label);
  vblFlashButn(r);
}

// The caster's tab is 45 pixels wide, the others 12, so tabs after the caster shift right. With
// caster 1, champion 0 lies at 233-244, the caster at 247-291, champion 2 at 294-305 and champion
// 3 at 308-319.
ScreenRect SmallTab(int32_t caster, int32_t champion) {
  const int16_t x1 = static_cast<int16_t>(champion < caster ? 233 + 14 * champion : 280 + 14 * (champion - 1));
  return ScreenRect{x1, static_cast<int16_t>(x1 + 11), 42, 48};
}

}  // namespace

int32_t CasterTabAt(int32_t caster, int32_t x) {
  if (x >= 512 && x <= 515) return x - 512;
  if (caster < 0 || caster > 3) return -1;
  for (int32_t k = 0; k < 4; ++k) {
    if (k == caster) continue;
    const ScreenRect r = SmallTab(caster, k);
    if (x >= r.x1 && x <= r.x2) return k;
  }
  // With caster 3 the space left of the first tab counts as champion 0 too: x 230 misses 233-244
  // but still gives 0.
  if (caster == 3 && x < 245) return 0;
  return -1;
}

void HandleCasterTabClick(const RoutineFrame& frame, const EngineEvent&) {
  // Second entry, after the panel routine has ended: nothing is left but to reset the step and
  // return.
  if (casterTabState == CasterTabStep::kInPanel) {
    casterTabState = CasterTabStep::kStart;
    ReturnFromRoutine();
    return;
  }
  const int16_t x = frame.Short(0), y = frame.Short(1);
  if (y > 48) {
    const int16_t zone = FindClickZone(d.clickZoneData.spellAreaZones, x, y, 0xff);
    if (zone != 0) {
      // The step must be set before the call, or the next entry would treat the same tap as a new
      // one.
      casterTabState = CasterTabStep::kInPanel;
      CallRoutine1(RID_HandleSpellPanelClick, zone);
      return;
    }
  } else {
    const int32_t c = CasterTabAt(d.spellCaster, x);
    // CasterTabAt answers for four tabs whatever the party's size, hence the test against the
    // count. A dead champion is refused by SelectSpellCaster.
    if (c >= 0 && c < d.characterCount) SelectSpellCaster(static_cast<int16_t>(c));
  }
  ReturnFromRoutine();
}

// Runs once per step, reading the zone from its frame each time. Rune and delete buttons go from
// flash to a wait for the vertical blank and then to the change; the cast button goes from flash
// straight to CastSpell.
void HandleSpellPanelClick(const RoutineFrame& frame, const EngineEvent&) {
  const int16_t zone = frame.Short(0);
  switch (spellPanelState) {
    case SpellPanelStep::kStart: {
      if (zone >= SZ_FIRST_RUNE && zone <= SZ_DELETE) {
        d.byteRects = 0;
        // Index 0-5 are the runes and 6 is the delete button, since zone 107 - 101 = 6.
        const ScreenRect r = ReadScreenRect(&d.tablesItem560.runeButtonRects[zone - SZ_FIRST_RUNE]);
        spellPanelState = SpellPanelStep::kFlashingButton;
        CallRoutine4(RID_FlashButton, r.x1, r.x2, r.y1, r.y2);
        return;
      }
      // Without a living choice of caster or a first rune the cast button does not even flash.
      if (zone == SZ_CAST && IsChampion(d.spellCaster) && d.characters[d.spellCaster].symbols[0] != 0) {
        spellPanelState = SpellPanelStep::kFlashingCast;
        CallRoutine4(RID_FlashButton, kCastButtonRect.x1, kCastButtonRect.x2, kCastButtonRect.y1,
                     kCastButtonRect.y2);
        return;
      }
      break;
    }
    case SpellPanelStep::kFlashingButton:
      spellPanelState = SpellPanelStep::kWaiting;
      CallRoutine0(RID_WaitForVBL);
      return;
    case SpellPanelStep::kWaiting:
      UnflashButton();
      if (zone == SZ_DELETE) {
        DeleteSpellSymbol();
      } else {
        AddSpellSymbol(zone - SZ_FIRST_RUNE);
      }
      break;
    case SpellPanelStep::kFlashingCast:
      // 1 when the spell was cast, 0 for a failure or a missing flask.
      d.tickDue = static_cast<int16_t>(CastSpell());
      break;
  }
  // The step outlives the routine, so it goes back to the start or the next click would resume in
  // the middle of this one.
  spellPanelState = SpellPanelStep::kStart;
  ReturnFromRoutine();
}

// A power rune costs its table value. A later rune's value is multiplied by the factor of the
// chosen power rune and divided by 8, fractions dropped: a value of 5 with a factor of 12 costs 60
// / 8 = 7.
int32_t RuneCost(const Character& ch, int32_t button) {
  const int32_t r = NextRow(ch);
  if (button < 0 || button > 5) return -1;
  int32_t cost = d.tablesItem560.RuneManaCost[6 * r + button];
  if (r > 0) {
    const int32_t power = static_cast<uint8_t>(ch.symbols[0]) - kFirstRune;
    if (power < 0 || power > 5) return -1;  // no power rune to scale by
    cost = static_cast<uint16_t>(cost * d.tablesItem560.PowerManaFactor[power]) / 8;
  }
  return cost;
}

void AddSpellSymbol(int32_t button) {
  if (!IsChampion(d.spellCaster)) return;
  Character& ch = d.characters[d.spellCaster];
  // Priced before anything changes, because the cost depends on the current row and the first
  // rune.
  const int32_t cost = RuneCost(ch, button);
  if (cost < 0 || ch.mana < cost) return;
  const int32_t r = NextRow(ch);
  ch.mana = static_cast<int16_t>(ch.mana - cost);
  ch.flags |= CF_REDRAW_BARS;
  // Button 3 of row 2 gives 96 + 12 + 3 = 111.
  ch.symbols[r] = static_cast<char>(kFirstRune + 6 * r + button);
  // With four runes already chosen r is 0, so the new power rune replaces the first and this zero
  // drops the old spell. At r = 3 it writes symbols[4], so the array needs five places.
  ch.symbols[r + 1] = 0;
  ch.symbolCount = static_cast<uint8_t>((r + 1) & 3);
  HideMousePointer(0);
  DrawRuneRow(ch.symbolCount);
  DrawSpellSymbols(ch);
  ShowMousePointer();
  champions.DrawChampionState(d.spellCaster);
}

void DeleteSpellSymbol() {
  if (!IsChampion(d.spellCaster)) return;
  Character& ch = d.characters[d.spellCaster];
  if (ch.symbols[0] == 0) return;
  // One step back modulo four. A count of 0 with a first rune present means four runes are chosen,
  // so it becomes 3 and the fourth is cut off.
  ch.symbolCount = static_cast<uint8_t>((ch.symbolCount + 3) & 3);
  ch.symbols[ch.symbolCount] = 0;
  HideMousePointer(0);
  DrawRuneRow(ch.symbolCount);
  DrawSpellSymbols(ch);
  ShowMousePointer();
}

void SelectSpellCaster(int16_t c) {
  if (c == d.spellCaster) return;
  if (c == kNoCaster) {
    // No caster any more: the area goes dark.
    d.spellCaster = kNoCaster;
    HideMousePointer(0);
    if (d.screen != nullptr) FillRectangle(d.screen, kSpellAreaRect, 0, kStride);
    ShowMousePointer();
    return;
  }
  if (!IsChampion(c) || d.characters[c].health == 0) return;
  HideMousePointer(0);
  // The frame is needed only when the area was dark; a change between casters redraws just the
  // tabs and the two strips.
  if (d.spellCaster == kNoCaster && d.screen != nullptr) {
    uint8_t frame[kSpellAreaStride * 32] = {};
    if (IsGraphicInFile(kSpellAreaFrameItem)) LoadGraphic(kSpellAreaFrameItem, frame, 0, 0, sizeof frame);
    BlitBitmap(frame, d.screen, kSpellAreaRect, 0, 0, kSpellAreaStride, kStride, -1);
  }
  d.spellCaster = c;
  const Character& ch = d.characters[c];
  // Copying the clean background first wipes the runes of the previous use. Text at (15, 8) in the
  // strip lands at screen (239, 58), where DrawRuneRow writes as well.
  std::memcpy(Strip(kWorkStrip), Strip(kRuneRowStrip), kSpellStripRows * kSpellAreaStride);
  const int32_t row = NextRow(ch);
  for (int i = 0; i < 6; ++i)
    DrawRune(Strip(kWorkStrip), kSpellAreaStride, static_cast<int16_t>(15 + 14 * i), 8, kFirstRune + 6 * row + i);
  WorkStripToScreen(51);
  DrawSpellCasterTabs(c);
  std::memcpy(Strip(kWorkStrip), Strip(kChosenRunesStrip), kSpellStripRows * kSpellAreaStride);
  for (int i = 0; i < 4 && ch.symbols[i] != 0; ++i)
    DrawRune(Strip(kWorkStrip), kSpellAreaStride, static_cast<int16_t>(17 + 9 * i), 8,
             static_cast<uint8_t>(ch.symbols[i]));
  WorkStripToScreen(63);
  ShowMousePointer();
}

void DrawSpellCasterTabs(int16_t c) {
  if (!IsChampion(c) || d.screen == nullptr) return;
  d.byteRects = 0;
  HideMousePointer(0);
  FillRectangle(d.screen, kCasterTabRect, 0, kStride);
  const int16_t x1 = static_cast<int16_t>(233 + 14 * c);
  FlashTab(kTabLabels[c][c], ScreenRect{x1, static_cast<int16_t>(x1 + 44), 42, 49});
  // Eight name bytes in a nine-byte buffer keep the text terminated even when the name fills its
  // field.
  char name[9] = {};
  std::memcpy(name, d.characters[c].name, 8);
  DrawText(d.screen, kStride, static_cast<int16_t>(x1 + 2), 48, 0, kRuneColour, name, 7, 0);
  // The dead get no tab.
  for (int32_t k = 0; k < d.characterCount && k < 4; ++k)
    if (k != c && d.characters[k].health != 0) FlashTab(kTabLabels[c][k], SmallTab(c, k));
  ShowMousePointer();
}

void DrawRuneRow(int32_t row) {
  if (d.screen == nullptr) return;
  row &= 3;
  for (int i = 0; i < 6; ++i)
    DrawRune(d.screen, kStride, static_cast<int16_t>(239 + 14 * i), 58, kFirstRune + 6 * row + i);
}

// After the first zero the remaining places are drawn as spaces, which erases deleted runes and
// ignores old bytes behind the terminator.
void DrawSpellSymbols(const Character& ch) {
  if (d.screen == nullptr) return;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    ended = ended || ch.symbols[i] == 0;
    DrawRune(d.screen, kStride, static_cast<int16_t>(241 + 9 * i), 70,
             ended ? ' ' : static_cast<uint8_t>(ch.symbols[i]));
  }
}

void LoadSpellAreaGraphic() {
  // Cleared first, so a graphics file without the item leaves a blank background instead of old
  // bytes.
  std::memset(d.spellAreaPicture, 0, sizeof d.spellAreaPicture);
  if (IsGraphicInFile(kSpellAreaItem)) LoadGraphic(kSpellAreaItem, d.spellAreaPicture, 0, 0, sizeof d.spellAreaPicture);
}

void TAG02076e() {
  // Nothing at all happens during a rest, not even the repacking of a chest.
  if (d.partyResting != 0) return;
  HideMousePointer(0);
  UnflashButton();
  d.byteRects = 0;
  if (d.screen != nullptr && d.inventoryChampion == 0) FillRectangle(d.screen, kMovementArrowsShade, 0x8000, kStride);
  if (d.inventoryPanel == 4) {
    WriteTraceF("%06x TAG02076e calling Repack Chest\n", static_cast<unsigned>(d.gameTime));
    champions.RepackChest();
  }
  if (d.screen != nullptr) {
    FillRectangle(d.screen, kSpellAreaRect, 0x8000, kStride);
    FillRectangle(d.screen, kActionAreaShade, 0x8000, kStride);
  }
  ShowArrowOrHandPointer(false);
  ShowMousePointer();
}
