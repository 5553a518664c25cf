/*
 * Draws the champions' status boxes, bars, hands and portraits on the screen, and the shown
 * champion's values and slots in the viewport buffer. Other code sets redraw bits in a champion's
 * flags and calls DrawChampionState, which draws the parts asked for, adds bits for parts that
 * depend on them, presents the viewport at most once and clears the redraw bits. The champion
 * arguments count from 0, but inventoryChampion, actingChampion and candidateChampion hold the
 * index plus 1, with 0 for nobody.
 */
#include "champions/status_boxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/descriptions.h"
#include "champions/inventory_panel.h"
#include "champions/possessions.h"
#include "common/game_record.h"
#include "common/inventory_layout.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "display/viewport.h"
#include "dungeon/records.h"

namespace {

constexpr int32_t kBarRows = 25;
constexpr int32_t kBarTop = 2;
constexpr int16_t kBarColours[4] = {7, 11, 8, 14};
constexpr int32_t kGraphicDeadBox = 8, kGraphicFacing = 28;
constexpr int32_t kGraphicFrame = 33, kGraphicWoundedFrame = 34, kGraphicActingFrame = 35;
constexpr int32_t kGraphicShield = 37, kGraphicFireShield = 38, kGraphicSpellShield = 39;
constexpr int32_t kGraphicMovementArrows = 13;

bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

bool Shown(int32_t champion) { return d.inventoryChampion == champion + 1; }

int16_t S(int32_t v) { return static_cast<int16_t>(v); }

// The shared byteRects setting is put back afterwards, so a fill does not change how the caller's
// next rectangles are read.
void Fill(uint8_t* bitmap, int32_t stride, ScreenRect r, int32_t colour) {
  if (!bitmap) return;
  const int16_t saved = d.byteRects;
  d.byteRects = 0;
  FillRectangle(bitmap, r, static_cast<uint16_t>(colour), S(stride));
  d.byteRects = saved;
}

void ScreenText(int32_t x, int32_t y, int32_t fg, int32_t bg, const char* text) {
  if (d.screen) DrawText(d.screen, kScreenStride, S(x), S(y), S(fg), S(bg), text, 80, 0);
}

constexpr ScreenRect kMouthRect = inventory_layout::kMouth;
constexpr ScreenRect kEyeRect = inventory_layout::kEye;

bool AttributesLowered(const Character& ch) {
  for (int32_t a = ATTR_STRENGTH; a <= ATTR_ANTI_FIRE; ++a)
    if (GetAttributeCurrent(ch, a) < GetAttributeMaximum(ch, a)) return true;
  return false;
}

}  // namespace

// Draws a part of a basic graphic, or nothing at all: a rectangle that leaves the destination or
// needs bytes beyond the source is refused, not clipped.
bool BlitGraphic(uint16_t graphic, uint8_t* destination, int32_t destinationStride, int32_t destinationHeight,
                 ScreenRect rect, int32_t sourceX, int32_t sourceStride, int32_t transparent) {
  if (!destination || rect.Empty()) return false;
  const uint8_t* source = GetBasicGraphic(graphic, 0, 0);
  const int32_t bytes = BasicGraphicBytes(graphic);
  // Two pixels share a byte, so a stride of 160 allows x up to 319.
  if (!source || rect.x1 < 0 || rect.y1 < 0 || rect.x2 >= destinationStride * 2 || rect.y2 >= destinationHeight)
    return false;
  // A row is read in groups of 16 pixels, 8 bytes each. A status box 67 pixels wide needs (67 +
  // 15) / 16 = 5 groups or 40 bytes, and its 29 rows end at byte 28 x 40 + 40 = 1160.
  const int32_t lastByte = (rect.Height() - 1) * sourceStride + (sourceX + rect.Width() + 15) / 16 * 8;
  if (sourceX < 0 || (sourceX + rect.Width() + 15) / 16 * 8 > sourceStride || lastByte > bytes) return false;
  const int16_t saved = d.byteRects;
  d.byteRects = 0;
  BlitBitmap(source, destination, rect, S(sourceX), 0, S(sourceStride), S(destinationStride), S(transparent));
  d.byteRects = saved;
  return true;
}

int32_t BarHeight(int32_t value, int32_t max) {
  if (value < 1 || max <= 0) return 0;  // a maximum of 0 or less: an empty bar
  if (value > max) return kBarRows;
  // The height in 1024ths of a row, rounded up below: 50 of 100 gives 12800, which is 12.5 and so
  // 13 rows; 1 of 100 gives 256 and still shows one row. The product fits 32 bits for values up to
  // 83886.
  const int32_t q = value * 25600 / max;
  return std::min(kBarRows, q / 1024 + ((q & 1023) != 0 ? 1 : 0));
}

// Colour 8 above the maximum, 11 above five eighths of it, else 13. With a maximum of 400, a load
// of 250 is still 13, 251 is 11 and 401 is 8.
int32_t LoadColour(int32_t load, int32_t max) {
  if (load > max) return 8;
  if (8 * load > 5 * max) return 11;
  return 13;
}

// Writes the digits from the right and returns a pointer into `out`, so the buffer must live as
// long as the text is used. 45 padded to width 3 gives " 45", unpadded "45"; a width below the
// digit count drops the leading digits.
const char* NumberToText(int32_t value, bool padded, int32_t width, char out[5]) {
  std::memset(out, ' ', 4);
  out[4] = 0;
  int32_t v = std::clamp(value, 0, 9999);  // negatives show as 0
  int32_t i = 3;
  // The body runs once even for 0, which therefore shows as one digit.
  do {
    out[i--] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && i >= 0);
  if (padded) return out + 4 - std::clamp(width, 0, 4);
  return out + i + 1;
}

void DrawViewportText(int32_t x, int32_t y, int32_t colour, const char* text, bool translate) {
  if (d.viewportBuffer) DrawText(d.viewportBuffer, kViewportStride, S(x), S(y), S(colour), 12, text, 999, translate);
}

// The spaces up to `length` overwrite a longer text drawn there before. A text longer than
// `length` is not cut to it, only to the 79 characters of the buffer.
void DrawPaddedText(uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int32_t foreground, int32_t background,
                    const char* text, int32_t length) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  int32_t used = static_cast<int32_t>(std::strlen(buffer));
  const int32_t n = std::clamp(length, 0, 79);
  while (used < n) buffer[used++] = ' ';
  buffer[used] = 0;
  if (bitmap) DrawText(bitmap, S(stride), S(x), S(y), S(foreground), S(background), buffer, 80, 0);
}

// Returns the place after the copied terminator, not the terminator itself. The destination must
// have room for the whole string.
char* CopyString(char* destination, const char* source) {
  while ((*destination++ = *source++) != 0) {
  }
  return destination;
}

void ShadeScreenRect(ScreenRect rect, int32_t colour) { Fill(d.screen, kScreenStride, rect, colour | 0x8000); }

// Characters are 6 pixels wide, so three digits from 55 end at the slash at 73 and the maximum
// follows at 79. Above 999 only the last three digits show.
void DrawValueOverMax(int32_t y, int32_t value, int32_t max) {
  char text[5];
  DrawViewportText(55, y, 13, NumberToText(value, true, 3, text), false);
  DrawViewportText(73, y, 13, "/", false);
  DrawViewportText(79, y, 13, NumberToText(max, true, 3, text), false);
}

void DrawChampionValues(const Character& ch) {
  DrawValueOverMax(116, ch.health, ch.maxHealth);
  // Stamina is kept in tenths of the number shown.
  DrawValueOverMax(124, ch.stamina / 10, ch.maxStamina / 10);
  DrawValueOverMax(132, ch.mana, ch.maxMana);
}

void DrawChampionBars(int32_t champion) {
  if (!IsPartyIndex(champion) || !d.screen) return;
  const Character& ch = d.characters[champion];
  // Mana above its maximum fills the bar even when the maximum is 0, where BarHeight would give an
  // empty one.
  const int32_t heights[3] = {BarHeight(ch.health, ch.maxHealth), BarHeight(ch.stamina, ch.maxStamina),
                              ch.mana > ch.maxMana && ch.mana >= 1 ? kBarRows : BarHeight(ch.mana, ch.maxMana)};
  HideMousePointer(2);
  for (int32_t bar = 0; bar < 3; ++bar) {
    const int32_t offset = d.tablesItem562.barOffsets[champion][bar];
    // An offset must start a 16-pixel group (8 bytes, one word per plane), and two groups have to
    // fit in the row.
    if (offset < 0 || offset % 8 != 0 || offset + 16 > kScreenStride) continue;  // refused at load as well
    for (int32_t row = 0; row < kBarRows; ++row) {
      // The bar grows from the bottom: at height 13, rows 12-24 take the champion's colour and
      // rows 0-11 the background 12.
      const int32_t colour = row >= kBarRows - heights[bar] ? kBarColours[champion] : 12;
      uint8_t* p = d.screen + (kBarTop + row) * kScreenStride + offset;
      for (int32_t group = 0; group < 2; ++group) {
        const uint16_t mask = d.tablesItem562.barMasks[champion][bar][group];
        for (int32_t plane = 0; plane < 4; ++plane) {
          uint8_t* w = p + 8 * group + 2 * plane;
          uint16_t v = LoadPlane(w);
          // Bit n of the colour sets or clears the masked bits of plane n, and pixels outside the
          // mask stay. Colour 11 sets planes 0, 1 and 3 and clears plane 2.
          v = static_cast<uint16_t>((colour >> plane & 1) ? (v | mask) : (v & ~mask));
          StorePlane(w, v);
        }
      }
    }
  }
  ShowMousePointer();
}

void DrawPossessionSlot(int32_t champion, int32_t slot) {
  if (!IsPartyIndex(champion) || slot < 0 || slot > SLOT_CHEST_LAST) return;
  const Character& ch = d.characters[champion];
  const bool shown = Shown(champion);
  int32_t box;
  // A champion whose inventory is closed has only the two hands on the screen, in boxes 0-7. The
  // shown champion's slots use the boxes from 8 on, which lie in the viewport buffer.
  if (!shown) {
    if (slot > SLOT_ACTION_HAND || d.candidateChampion == champion + 1) return;
    box = 2 * champion + slot;
  } else {
    box = slot + 8;
  }
  const RN object = slot >= SLOT_CHEST_FIRST ? d.openChestSlots[slot - SLOT_CHEST_FIRST] : GetPossession(ch, slot);
  const bool wounded = slot <= SLOT_FEET && (ch.wounds & (1 << slot)) != 0;
  int32_t icon, frame = -1;
  if (object == RNnul) {
    if (slot <= SLOT_FEET) {
      // Empty body slots have a pair of icons, whole and wounded: slot 3 gives 218, or 219 with a
      // wound.
      icon = 212 + 2 * slot + (wounded ? 1 : 0);
      frame = wounded ? kGraphicWoundedFrame : kGraphicFrame;
    } else if (slot >= SLOT_NECK && slot <= 13) {
      icon = 198 + slot;
    } else {
      icon = 204;
    }
  } else {
    icon = GetObjectType(object);
    if (shown && slot == SLOT_ACTION_HAND && (icon == 144 || icon == 30)) ++icon;
    if (slot <= SLOT_FEET) frame = wounded ? kGraphicWoundedFrame : kGraphicFrame;
  }
  // Comes after the wound test so that the acting frame wins over the wounded one.
  if (slot == SLOT_ACTION_HAND && d.actingChampion == champion + 1) frame = kGraphicActingFrame;
  if (box < 8) HideMousePointer(3);
  const SlotBox& b = d.tablesItem562.slotBoxes[box];
  uint8_t* destination = box < 8 ? d.screen : d.viewportBuffer;
  const int32_t stride = box < 8 ? kScreenStride : kViewportStride;
  const int32_t height = box < 8 ? kScreenHeight : kViewportHeight;
  // The frame is 18 pixels square, one more than the icon on each side, and must be drawn first
  // because the icon goes on top.
  if (frame >= 0)
    BlitGraphic(static_cast<uint16_t>(frame), destination, stride, height,
                ScreenRect{S(b.x - 1), S(b.x + 16), S(b.y - 1), S(b.y + 16)}, 0, 16, 12);
  DrawSlotBoxIcon(box, icon);
  if (box < 8) ShowMousePointer();
}

void DrawChampionPortrait(int32_t champion) {
  if (!IsPartyIndex(champion) || !d.screen) return;
  d.byteRects = 0;
  BlitBitmap(d.characters[champion].portrait, d.screen,
             ScreenRect{S(69 * champion + 7), S(69 * champion + 38), 0, 28}, 0, 0, 16, kScreenStride, -1);
}

void DrawActionHandIcon(int32_t champion) {
  if (!IsPartyIndex(champion) || !d.screen || d.showActionHands == 0) return;
  const ScreenRect box{S(22 * champion + 233), S(22 * champion + 252), 86, 120};
  const Character& ch = d.characters[champion];
  if (IsChampionDead(ch)) {
    Fill(d.screen, kScreenStride, box, 0);
    return;
  }
  Fill(d.screen, kScreenStride, box, 4);
  const RN object = GetPossession(ch, SLOT_ACTION_HAND);
  int32_t icon = -1;
  if (object == RNnul) {
    icon = 201;
  } else {
    const int32_t index = GetObjectInfoIndex(object);
    // An object without an action set gets no icon, only the coloured box.
    if (index >= 0 && index < kObjectInfoCount && d.tablesItem559.objectInfo[index].actionSet != 0)
      icon = GetDisplayedObjectType(object);
  }
  if (icon >= 0) {
    uint8_t bitmap[kIconBytes], recoloured[kIconBytes];
    ExtractObjectIcon(icon, bitmap);
    // Scaling 16 x 16 to the same size serves only to change the colours; if it fails, the icon is
    // drawn in its own.
    if (!ScaleBitmap(bitmap, recoloured, 16, 16, 16, 16, d.tablesItem560.handIconColours))
      std::memcpy(recoloured, bitmap, sizeof recoloured);
    d.byteRects = 0;
    BlitBitmap(recoloured, d.screen, ScreenRect{S(box.x1 + 2), S(box.x1 + 17), 95, 110}, 0, 0, 8, kScreenStride, -1);
  }
  // Shading comes last so that it covers the icon too.
  if ((ch.flags & CF_CANNOT_ACT) != 0 || d.candidateChampion != 0 || d.partyResting != 0) ShadeScreenRect(box, 0);
}

int32_t CloseActionMenu() {
  if (d.actingChampion == 0) return 0;
  const int32_t champion = d.actingChampion - 1;
  // Cleared before the redraw, or DrawPossessionSlot would give the hand the acting frame again.
  d.actingChampion = 0;
  if (IsPartyIndex(champion)) {
    Character& ch = d.characters[champion];
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_ACTION_HAND);
    DrawChampionState(champion);
  }
  d.actionAreaDirty = 1;
  return 1;
}

void DrawMovementArrows() {
  HideMousePointer(9);
  BlitGraphic(kGraphicMovementArrows, d.screen, kScreenStride, kScreenHeight, kMovementArrowsRect, 0, 48, -1);
  ShowMousePointer();
}

void DrawChampionState(int32_t champion) {
  if (!IsPartyIndex(champion)) return;
  Character& ch = d.characters[champion];
  const bool shown = Shown(champion);
  const int32_t x = 69 * champion;
  // A working copy: the bits added below steer the later steps of this call without being stored
  // in the champion.
  uint16_t flags = ch.flags;
  HideMousePointer(4);
  if ((flags & CF_REDRAW_STATUS_BOX) != 0) {
    const ScreenRect box{S(x), S(x + 66), 0, 28};
    if (IsChampionDead(ch)) {
      BlitGraphic(kGraphicDeadBox, d.screen, kScreenStride, kScreenHeight, box, 0, 40, -1);
      char name[9] = {};
      std::memcpy(name, ch.name, 8);
      ScreenText(x + 1, 5, 13, 1, name);
      DrawActionHandIcon(champion);
      // A dead champion's box is complete here, so the other pending requests are dropped.
      ch.flags = static_cast<uint16_t>(ch.flags & ~kCharacterRedrawBits);
      ShowMousePointer();
      return;
    }
    Fill(d.screen, kScreenStride, box, 12);
    // The shield borders lie over one another with colour 10 transparent; where they overlap, the
    // fire shield, drawn last, is on top.
    if (d.party.partyShield > 0 || ch.shieldStrength != 0)
      BlitGraphic(kGraphicShield, d.screen, kScreenStride, kScreenHeight, box, 0, 40, 10);
    if (d.party.spellShield > 0) BlitGraphic(kGraphicSpellShield, d.screen, kScreenStride, kScreenHeight, box, 0, 40, 10);
    if (d.party.fireShield > 0) BlitGraphic(kGraphicFireShield, d.screen, kScreenStride, kScreenHeight, box, 0, 40, 10);
    // The portrait takes the place of name and hands in the box of the shown champion, so only the
    // bars are added.
    if (shown) {
      DrawChampionPortrait(champion);
      flags |= CF_REDRAW_BARS;
    } else {
      flags |= CF_REDRAW_NAME | CF_REDRAW_BARS | CF_REDRAW_SLOTS | CF_REDRAW_ACTION_HAND;
    }
  } else if (IsChampionDead(ch)) {
    ch.flags = static_cast<uint16_t>(ch.flags & ~kCharacterRedrawBits);
    ShowMousePointer();
    return;
  }
  char name[9] = {};
  std::memcpy(name, ch.name, 8);
  if ((flags & CF_REDRAW_NAME) != 0) {
    const int32_t colour = d.leader == champion ? 9 : 13;
    if (shown) {
      DrawViewportText(3, 7, colour, name, false);
      char title[21] = {};
      std::memcpy(title, ch.title, 20);
      const int32_t length = static_cast<int32_t>(std::strlen(name));
      // A title that starts with punctuation follows the name without a space: after four letters
      // it starts at x 27, otherwise at 33.
      const bool joined = title[0] == ',' || title[0] == ';' || title[0] == '-';
      DrawViewportText(6 * length + 3 + (joined ? 0 : 6), 7, colour, title, false);
      flags |= CF_PRESENT_VIEWPORT;
    } else {
      Fill(d.screen, kScreenStride, ScreenRect{S(x), S(x + 42), 0, 6}, 1);
      ScreenText(x + 1, 5, colour, 1, name);
    }
  }
  if ((flags & CF_REDRAW_BARS) != 0) {
    DrawChampionBars(champion);
    if (shown) {
      DrawChampionValues(ch);
      // Food or water below 0, or any poison, marks the mouth; a single lowered attribute marks
      // the eye.
      const bool hungry = ch.food < 0 || ch.water < 0 || ch.poisonCount != 0;
      BlitGraphic(hungry ? kGraphicWoundedFrame : kGraphicFrame, d.viewportBuffer, kViewportStride, kViewportHeight,
                  kMouthRect, 0, 16, 12);
      BlitGraphic(AttributesLowered(ch) ? kGraphicWoundedFrame : kGraphicFrame, d.viewportBuffer, kViewportStride,
                  kViewportHeight, kEyeRect, 0, 16, 12);
      flags |= CF_PRESENT_VIEWPORT;
    }
  }
  if ((flags & CF_REDRAW_SLOTS) != 0) {
    for (int32_t slot = shown ? SLOT_FEET : SLOT_ACTION_HAND; slot >= 0; --slot) DrawPossessionSlot(champion, slot);
    if (shown) flags |= CF_PRESENT_VIEWPORT;
  }
  if ((flags & CF_REDRAW_LOAD) != 0 && shown) {
    const int32_t max = champions.GetMaxLoad(champion);
    const int32_t load = ch.load;
    const int32_t colour = LoadColour(load, max);
    DrawViewportText(104, 132, 13, "LOAD", true);
    char line[32], a[5], b[5], c[5];
    // Loads are in tenths: 387 shows as 38.7, while the maximum is rounded to whole units, 456 to
    // 46.
    std::snprintf(line, sizeof line, "%s.%s/%s KG", NumberToText(load / 10, true, 3, a),
                  NumberToText(load % 10, false, 1, b), NumberToText((max + 5) / 10, true, 3, c));
    DrawViewportText(148, 132, colour, line, false);
    flags |= CF_PRESENT_VIEWPORT;
  }
  // The cell is relative to the party's facing, and `& 3` keeps it at 0-3: position 0 with facing
  // 1 gives 3. The cell picked up in the marching order is left undrawn.
  if ((flags & CF_REDRAW_FACING) != 0 && d.marchingOrderPick != ((ch.position - d.partyFacing) & 3) + 1) {
    const int32_t cell = (ch.position - d.partyFacing) & 3;
    const ScreenRect r = ReadScreenRect(&d.tablesItem562.marchingOrderRects[cell]);
    Fill(d.screen, kScreenStride, r, d.tablesItem562.championColours[champion]);
    BlitGraphic(kGraphicFacing, d.screen, kScreenStride, kScreenHeight, r, 19 * ((ch.facing - d.partyFacing) & 3), 40,
                12);
  }
  if ((flags & CF_REDRAW_LOWER_PANEL) != 0 && shown) {
    if (d.PressingMouth != 0) {
      DisplayFoodWater();
    } else if (d.PressingEye != 0) {
      // With the eye pressed and an object in hand, the panel is left as it is.
      if (d.EmptyHanded != 0) TAG019036();
    } else {
      ShowInventoryInfoPanel();
    }
    flags |= CF_PRESENT_VIEWPORT;
  }
  if ((flags & CF_REDRAW_ACTION_HAND) != 0) {
    DrawPossessionSlot(champion, SLOT_ACTION_HAND);
    DrawActionHandIcon(champion);
    if (shown) flags |= CF_PRESENT_VIEWPORT;
  }
  if ((flags & CF_PRESENT_VIEWPORT) != 0) PresentViewport(0);
  // Only the redraw bits go; the other flags of the champion stay.
  ch.flags = static_cast<uint16_t>(ch.flags & ~kCharacterRedrawBits);
  ShowMousePointer();
}

void DrawAllChampionStates() {
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c) DrawChampionState(c);
}

void RedrawAllChampions() {
  // The status box bit is enough, since DrawChampionState adds the parts that belong to the box.
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    d.characters[c].flags = static_cast<uint16_t>(d.characters[c].flags | CF_REDRAW_STATUS_BOX);
  DrawAllChampionStates();
}
