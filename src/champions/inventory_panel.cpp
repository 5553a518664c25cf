/*
 * Opens, switches and closes a champion's inventory and fills its lower panel with food and water,
 * a scroll, a chest or the mirror. d.inventoryPanel records which one is up, and
 * HandleInventoryPanelClick reads it to decide what a click means. An open chest's objects are
 * held in d.openChestSlots and chestOverflow while its record is empty, so RepackChest must run
 * before the chest is left or another one is opened. The remaining functions lay out description
 * and scroll text in the viewport.
 */
#include "champions/inventory_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/champion_state.h"
#include "champions/descriptions.h"
#include "champions/possessions.h"
#include "champions/status_boxes.h"
#include "common/game_record.h"
#include "common/inventory_layout.h"
#include "display/draw.h"
#include "display/dungeon_text.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "display/viewport.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/screen_areas.h"
#include "frame/trace.h"
#include "game/command_queue.h"

namespace {

constexpr int32_t kGraphicPanel = 17, kGraphicDescribeIcon = 18, kGraphicDescribeIconPressed = 19;
constexpr int32_t kGraphicScroll = 23, kGraphicOpenChest = 25, kGraphicMirror = 40;
constexpr int32_t kScreenInventory = 9, kScreenGame = 4;
constexpr int32_t kLineLimit = 18;
constexpr int32_t kScrollBuffer = 990;

bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

int16_t S(int32_t v) { return static_cast<int16_t>(v); }

void TraceTime(const char* format) {
  if (timerTrace && TraceStream()) std::fprintf(TraceStream(), format, static_cast<unsigned>(d.gameTime));
}

// The lower panel's rectangle in the viewport (the description background).
ScreenRect LowerPanelRect() { return ReadScreenRect(&d.tablesItem562.rect904); }

void DrawLowerPanel(uint16_t graphic, int32_t transparent) {
  BlitGraphic(graphic, d.viewportBuffer, kViewportStride, kViewportHeight, LowerPanelRect(), 0, 72, transparent);
}

// The upper bound of any chain walk: every record of every database once.
int32_t ChainLimit() {
  int32_t n = 1;
  for (int32_t db = 0; db < 16; ++db) n += GetDatabaseCount(DatabaseTable, db);
  return n;
}

// A record's first word is its link to the next object. A handle without a record reads as the end
// of the chain.
RN NextOf(RN r) {
  const uint8_t* p = GetRecordAddress(r);
  return p ? LoadWord(p) : RNeof;
}

void SetNextOf(RN r, RN next) {
  if (uint8_t* p = GetRecordAddress(r)) StoreWord(p, next);
}

}  // namespace

void SetChestFirstObject(ChestRecord* record, RN first) {
  if (record) record->SetContents(first);
}

void DrawInventoryBackground(uint16_t graphic, uint8_t* destination) {
  BlitGraphic(graphic, destination, kViewportStride, kViewportHeight, ScreenRect{0, 223, 0, 135}, 0, kViewportStride,
              -1);
}

void DrawWakeUp() {
  if (!d.viewportBuffer) return;
  FillBitmap(d.viewportBuffer, 0, kViewportBytes);
  DrawText(d.viewportBuffer, kViewportStride, 93, 65, 4, 0, "WAKE UP", 80, 0);
}

// Opening the chest that is already open does nothing: its record is empty by then, and loading it
// again would wipe the slots.
void OpenChest(RN chest, ChestRecord* record, bool keepHandIcon) {
  if (chest == d.objOpenChest || !record) return;
  d.objOpenChest = chest;
  if (!keepHandIcon) DrawSlotBoxIcon(9, 145);
  DrawLowerPanel(kGraphicOpenChest, 8);
  RN r = record->Contents();
  int32_t i = 0;
  const int32_t limit = ChainLimit();
  for (int32_t steps = 0; r != RNeof && r != RNnul && i < kChestSlots && steps < limit; ++steps) {
    if (!GetRecordAddress(r)) break;
    // The link must be read before it is cut below. With ten objects, eight are cut loose into
    // slots, while the ninth keeps its link to the tenth and becomes chestOverflow.
    const RN next = NextOf(r);
    d.openChestSlots[i] = r;
    DrawSlotBoxIcon(38 + i, GetObjectType(r));
    SetNextOf(r, RNeof);
    ++i;
    r = next;
  }
  // A chest that holds more than eight shows eight; the rest wait, chained.
  chestOverflow = (i == kChestSlots && r != RNnul && GetRecordAddress(r)) ? r : RNeof;
  for (; i < kChestSlots; ++i) {
    d.openChestSlots[i] = RNnul;
    DrawSlotBoxIcon(38 + i, 255);
  }
  // From here the slots hold the objects; leaving the chain in the record would put them in two
  // places.
  record->SetContents(RNeof);
}

void RepackChest() {
  if (d.objOpenChest == RNnul) {
    TraceTime("%06x Skipping Repack Chest because d.objOpenChest==RNnul\n");
    return;
  }
  TraceTime("%06x Repacking Chest Contents\n");
  ChestRecord* chest = GetChestRecord(d.objOpenChest);
  // Clearing this early makes a second call return at once instead of linking the same objects
  // again.
  d.objOpenChest = RNnul;
  if (!chest) return;
  chest->SetContents(RNeof);
  RN first = RNnul;
  // Empty slots are skipped, so gaps close up: objects in slots 0 and 3 become a chain of two. The
  // first object found becomes the head, and the others are added to the chain that starts there.
  for (int32_t i = 0; i < kChestSlots; ++i) {
    const RN r = d.openChestSlots[i];
    if (r == RNnul) continue;
    if (first == RNnul) {
      SetNextOf(r, RNeof);
      chest->SetContents(r);
      first = r;
      if (timerTrace && TraceStream())
        std::fprintf(TraceStream(), "Added %04x to %02x(%02x,%02x)%01x\n", r, d.currentLevel, 0xff, 0, 0);
    } else {
      AddObjectToCell(r, first, -1, 0, nullptr);
    }
  }
  // The objects that had no slot go back behind the rest, or become the whole content when all
  // eight slots were emptied.
  if (chestOverflow != RNeof) {
    if (first == RNnul) {
      chest->SetContents(chestOverflow);
    } else {
      RN last = first;
      const int32_t limit = ChainLimit();
      for (int32_t steps = 0; steps < limit && NextOf(last) != RNeof && NextOf(last) != RNnul; ++steps)
        last = NextOf(last);
      SetNextOf(last, chestOverflow);
    }
    chestOverflow = RNeof;
  }
}

void DrawMirrorPanel() {
  d.inventoryPanel = 5;
  DrawLowerPanel(kGraphicMirror, 6);
}

// A candidate's mirror takes precedence; otherwise the action hand decides, with food and water
// shown unless it holds a chest or scroll.
void ShowInventoryInfoPanel() {
  if (d.candidateChampion != 0) {
    DrawMirrorPanel();
    return;
  }
  d.inventoryPanel = 0;
  const int32_t champion = d.inventoryChampion - 1;
  if (!IsPartyIndex(champion)) return;
  const RN held = GetPossession(d.characters[champion], SLOT_ACTION_HAND);
  const DatabaseNumber db = ObjectDatabase(held);
  if (held != RNnul && (db == DB_CHEST || db == DB_SCROLL)) {
    d.inventoryPanel = db == DB_CHEST ? 4 : 2;
    DescribeObject(held, false);
  } else {
    DisplayFoodWater();
  }
}

void ShowHideInventory(int32_t champion) {
  if (champion != 4 && (!IsPartyIndex(champion) || IsChampionDead(d.characters[champion]))) return;
  if (d.PressingMouth != 0 || d.PressingEye != 0) return;
  d.tickDue = 1;
  // d.inventoryChampion is the index plus 1, with 0 for closed. If it is 2, asking for champion 1
  // again gives target 4 and closes the inventory, while asking for champion 0 switches to that
  // one.
  const int32_t target = (champion == 4 || d.inventoryChampion == champion + 1) ? 4 : champion;
  HideMousePointer(30);
  const int32_t before = d.inventoryChampion;
  if (before != 0) {
    d.inventoryChampion = 0;
    screenType = kScreenGame;
    TraceTime("%06x ShowHideInventory calling Repack Chest\n");
    // The chest is packed on switching as well as on closing, before the slots can be filled from
    // another chest.
    RepackChest();
    const int32_t previous = before - 1;
    if (IsPartyIndex(previous) && !IsChampionDead(d.characters[previous]) && d.candidateChampion == 0) {
      d.characters[previous].flags = static_cast<uint16_t>(d.characters[previous].flags | CF_REDRAW_STATUS_BOX);
      DrawChampionState(previous);
    }
    // While the party rests, the old inventory is closed but no new one opens, whatever the
    // target. The pointer hidden above has to be shown again on this path too.
    if (d.partyResting != 0) {
      ShowMousePointer();
      return;
    }
    if (target == 4) {
      d.refreshPointerImage = 1;
      DrawMovementArrows();
      ShowMousePointer();
      d.mouseZones2 = d.clickZoneData.gameScreenZones2;
      d.keyTable2 = d.clickZoneData.gameKeys2;
      FlushCommandQueue();
      DrawFloorAndCeiling();
      return;
    }
  }
  d.inventoryChampion = static_cast<int16_t>(target + 1);
  screenType = kScreenInventory;
  if (before == 0) ShadeScreenRect(kMovementArrowsRect, 0);
  DrawInventoryBackground(kGraphicPanel, d.viewportBuffer);
  if (d.candidateChampion != 0 && d.viewportBuffer) {
    const int16_t saved = d.byteRects;
    // The value is changed for this one fill and put back, so later drawing finds byteRects as it
    // was.
    d.byteRects = 0;
    FillRectangle(d.viewportBuffer, ReadScreenRect(&d.tablesItem562.nameEntryPanelRect), 12, kViewportStride);
    d.byteRects = saved;
  }
  DrawViewportText(5, 116, 13, "HEALTH", true);
  DrawViewportText(5, 124, 13, "STAMINA", true);
  DrawViewportText(5, 132, 13, "MANA", true);
  for (int32_t slot = 0; slot < kPossessionCount; ++slot) DrawPossessionSlot(target, slot);
  Character& ch = d.characters[target];
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_NAME | CF_REDRAW_BARS | CF_REDRAW_LOAD |
                                   CF_REDRAW_LOWER_PANEL | CF_REDRAW_STATUS_BOX | CF_PRESENT_VIEWPORT);
  DrawChampionState(target);
  d.pointerImageChanged = 1;
  ShowMousePointer();
  d.mouseZones2 = d.clickZoneData.inventoryZones;
  d.keyTable2 = nullptr;
  FlushCommandQueue();
}

void HandleInventoryPanelClick(const RoutineFrame& frame, const EngineEvent&) {
  // This is the entry after the resurrect or reincarnate routine has returned. The click was
  // already handled, so it must not be evaluated again.
  if (inventoryPanelClickState == 1) {
    inventoryPanelClickState = 0;
    ReturnFromRoutine();
    return;
  }
  const int16_t x = frame.Short(0), y = frame.Short(1);
  if (d.inventoryPanel == 4 && d.leader >= 0) {
    const int16_t zone = FindClickZone(d.clickZoneData.chestZones, x, y, 2);
    // Zones 58 to 65 map to slots 38 to 45, the same numbers OpenChest uses for its icons.
    if (zone >= 58 && zone <= 65) ExchangeCursorWithSlot(zone - 20);
  } else if (d.inventoryPanel == 5 && d.objectInHand == RNnul) {
    const int16_t zone = FindClickZone(d.clickZoneData.mirrorPanelZones, x, y, 2);
    if (zone != 0) {
      inventoryPanelClickState = 1;
      CallRoutine1(RID_ResurrectOrReincarnate, zone);
      return;
    }
  }
  ReturnFromRoutine();
}

void ReleaseMouth() {
  ShowInventoryInfoPanel();
  PresentViewport(0);
  ShowMousePointer();
}

void ReleaseEye() {
  DrawIconInViewport(202, inventory_layout::kEye.x1, inventory_layout::kEye.y1);
  // A chest held by the pointer is packed before the panel is redrawn, because
  // ShowInventoryInfoPanel may open the chest in the action hand and reuse the slots.
  if (d.objOpenChest != RNnul && d.objOpenChest == d.objectInHand) RepackChest();
  ShowInventoryInfoPanel();
  PresentViewport(0);
  if (d.objectInHand != RNnul) DrawHandObjectName(d.objectInHand);
  ShowMousePointer();
}

// The text position is kept in description, so successive calls print below one another. A leading
// form feed moves it back to the top, and if nothing follows, no line is printed.
void PrintDescriptionLine(const char* text, int32_t colour) {
  if (!text) return;
  if (*text == '\f') {
    description.textX = 108;
    description.textY = 59;
    ++text;
  }
  if (*text == 0) return;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  const char* rest = buffer;
  char line[kLineLimit + 1];
  while (static_cast<int32_t>(std::strlen(rest)) > kLineLimit) {
    int32_t cut = -1;
    // The search for a space starts at index 17, so "A HEAVY STONE WITH RUNES" breaks at 13 into
    // "A HEAVY STONE" and "WITH RUNES". Without a space from 3 to 17, the line is cut after 17
    // characters and none is dropped.
    for (int32_t i = 17; i >= 3; --i)
      if (rest[i] == ' ') {
        cut = i;
        break;
      }
    const int32_t take = cut >= 0 ? cut : 17;
    std::memcpy(line, rest, static_cast<size_t>(take));
    line[take] = 0;
    DrawViewportText(description.textX, description.textY, colour, line, false);
    description.textY = static_cast<int16_t>(description.textY + 7);
    rest += cut >= 0 ? cut + 1 : 17;
  }
  DrawViewportText(description.textX, description.textY, colour, rest, false);
  description.textY = static_cast<int16_t>(description.textY + 7);
}

// Bits 0, 1 and 3 give "word0, word1 AND word3" between prefix and suffix, and the result is
// colours[3], that of the highest selected bit. With no bit selected, out is empty and the result
// is -1.
int32_t JoinDescriptionWords(uint32_t bits, uint32_t mask, const char* const words[16], const int16_t colours[16],
                             char* out, int32_t size, const char* prefix, const char* suffix) {
  if (size <= 0) return -1;
  out[0] = 0;
  const uint32_t selected = bits & mask & 0xffff;
  if (selected == 0) return -1;
  int32_t remaining = __builtin_popcount(selected);
  std::string text = prefix;
  int32_t colour = -1;
  for (int32_t i = 0; i < 16; ++i) {
    if ((selected & (1u << i)) == 0) continue;
    text += words[i] ? words[i] : "";
    colour = colours[i];
    if (remaining >= 3) text += ", ";
    else if (remaining == 2) text += " AND ";
    --remaining;
  }
  text += suffix;
  std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
  return colour;
}

void DrawScrollLine(int32_t y, const char* text) {
  char line[17];
  int32_t n = 0;
  for (; text[n] != 0 && n < 16; ++n) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    if (c >= 'A' && c <= 'Z') line[n] = static_cast<char>(c - 'A' + 1);
    else if (c >= 123 && c <= 127) line[n] = static_cast<char>(c - 96);
    else line[n] = static_cast<char>(c);
  }
  line[n] = 0;
  // The start moves left by 3 for each character to centre the line on 162: 16 characters start at
  // 114.
  if (d.viewportBuffer) DrawText(d.viewportBuffer, kViewportStride, S(162 - 3 * n), S(y), 0, 15, line, 16, 0);
}

int32_t ScrollLineCount(const char* text) {
  const char* first = std::strchr(text, '\n');
  if (!first) return 2;  // a text of one line counts as two
  // "A\nB", "A\nB\n" and "A\nB\n\n" each count as two lines, since up to two closing line breaks
  // add nothing. The cap of 9 also limits how many lines ShowScrollText draws.
  const char* rest = first + 1;
  int32_t n = 1;
  for (const char* p = rest; *p; ++p)
    if (*p == '\n') ++n;
  const size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] != '\n') ++n;
  if (length >= 2 && text[length - 1] == '\n' && text[length - 2] == '\n') --n;
  return std::min(n, 9);
}

// The block is centred on 92 at 7 pixels a line: 2 lines start at 85, 9 lines at 61.
int32_t ScrollFirstY(int32_t lines) { return 92 - (7 * lines) / 2; }

void ShowScrollText(const ScrollRecord& scroll) {
  char buffer[kScrollBuffer + 1] = {};
  const TextRecord* text = GetTextRecord(scroll.Text());
  if (text) DecodeText(buffer, text, TEXT_PLAIN, kScrollBuffer);
  buffer[kScrollBuffer] = 0;
  DrawLowerPanel(kGraphicScroll, 8);
  const int32_t lines = ScrollLineCount(buffer);
  int32_t y = ScrollFirstY(lines);
  const char* p = buffer;
  // Testing *p stops a text of one line after its first pass, although it counts as two, and
  // leaves an empty text with just the background. A blank line inside the text still moves y
  // down.
  for (int32_t i = 0; i < lines && *p; ++i) {
    const char* end = std::strchr(p, '\n');
    const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    char line[kScrollBuffer + 1];
    std::memcpy(line, p, n);
    line[n] = 0;
    DrawScrollLine(y, line);
    y += 7;
    p += n + (end ? 1 : 0);
  }
}

void DrawDescriptionIcon(bool pressed) {
  const ScreenRect r = inventory_layout::kEye;
  BlitGraphic(pressed ? kGraphicDescribeIconPressed : kGraphicDescribeIcon, d.viewportBuffer, kViewportStride,
              kViewportHeight, r, 0, 8, 8);
}
