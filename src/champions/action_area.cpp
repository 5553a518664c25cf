/*
 * Runs the part of the screen where the player picks a champion's hand, then an action, and sees
 * what it did. A click on a hand turns the held object into an action set, filters the set into
 * the list in the game record, and draws the menu from that list. A click on a line goes through a
 * flash, the attack and the closing of the menu. Routines that call others are step machines: they
 * store the next step, call, return, and are entered again afterwards. actingChampion counts from
 * 1, with 0 for no menu.
 */
#include "champions/action_area.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "champions/action_state.h"
#include "champions/champion_service.h"
#include "champions/skills.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "dungeon/keyed_store.h"
#include "dungeon/database.h"
#include "dungeon/records.h"
#include "game/command_queue.h"
#include "game/filters.h"

namespace {

constexpr int16_t kStride = 160;
constexpr int kBareHandSet = 2;
constexpr uint16_t kMenuPicture = 10, kBurstPicture = 14;
constexpr int kMediumBurst = 2, kSmallBurst = 3;  // expanded graphics
constexpr int16_t kPassZone = 112, kFirstLineZone = 113, kFirstHandZone = 116;
constexpr int32_t kPointerReason = 31, kResultPointerReason = 1;
constexpr int32_t kResultBlanks = 15;

ScreenRect ActionRect(int i) { return ReadScreenRect(&d.tablesItem560.actionRects[i]); }
ScreenRect AreaRect() { return ReadScreenRect(&d.tablesItem562.actionAreaRect).ClippedTo(320, 200); }

// A picture of w x h pixels blitted into a rectangle of the screen, cut to
// what both hold.
void BlitPicture(const uint8_t* picture, int16_t w, int16_t h, ScreenRect r) {
  if (picture == nullptr || d.screen == nullptr) return;
  r = r.ClippedTo(320, 200);
  r.x2 = std::min<int16_t>(r.x2, static_cast<int16_t>(r.x1 + w - 1));
  r.y2 = std::min<int16_t>(r.y2, static_cast<int16_t>(r.y1 + h - 1));
  if (r.Empty()) return;
  // The picture is read from its top left corner. A row takes 8 bytes for 16 pixels, rounded up:
  // 42 pixels give 57 / 16 * 8 = 24 bytes, 96 give 48.
  BlitBitmap(picture, d.screen, r, 0, 0, static_cast<int16_t>((w + 15) / 16 * 8), kStride, -1);
}

void Fill(ScreenRect r, uint16_t colour) {
  if (d.screen == nullptr) return;
  r = r.ClippedTo(320, 200);
  if (!r.Empty()) FillRectangle(d.screen, r, colour, kStride);
}

void Text(int16_t x, int16_t y, int16_t fg, int16_t bg, const char* text, int width) {
  if (d.screen == nullptr) return;
  char padded[24];
  // Short texts are padded with blanks so the background colour covers the full width. The buffer
  // takes at most 23 characters and the terminator.
  std::snprintf(padded, sizeof padded, "%-*.*s", width, width, text);
  DrawText(d.screen, kStride, x, y, fg, bg, padded, static_cast<int16_t>(width), 0);
}

int32_t LineType(int line) { return d.actionList[line]; }

// The number is one-based, so callers subtract 1 before they index the characters; a number beyond
// the party counts as no menu.
bool MenuOpen() { return d.actingChampion > 0 && d.actingChampion <= d.characterCount; }

}  // namespace

int32_t ActionSetOf(uint16_t object) {
  if (object == RNnul) return kBareHandSet;
  const int32_t info = GetObjectInfoIndex(object);
  if (info < 0 || info >= kObjectInfoCount) return 0;
  const int32_t set = d.tablesItem559.objectInfo[info].actionSet;
  return set < kActionSetCount ? set : 0;
}

// The names lie end to end, each closed by a zero byte, so type 2 is found by stepping over two
// names. Both loops stop at the table's size.
const char* GetActionName(int32_t type) {
  if (type < 0 || type >= kAttackTypeCount) return "";
  const char* names = d.tablesItem560.ActionNames;
  const size_t size = sizeof d.tablesItem560.ActionNames;
  size_t at = 0;
  for (int32_t i = 0; i < type && at < size; ++i) {
    while (at < size && names[at] != 0) ++at;
    ++at;
  }
  return at < size ? names + at : "";
}

const char* OverrideActionName(const char* name, int16_t champion, int16_t line, int16_t count) {
  // The filter is looked up afresh at every use, so a new game, another
  // dungeon or a loaded game never runs a stale one.
  int32_t words[5] = {champion, line, -1, count, LineType(line)};
  // The filter gets the champion, the line, a text index of -1 for none, the line count and the
  // type. The text index and the type are read back.
  if (!RunScriptFilter(KEY_ACTION_TEXT_FILTER, words, 5, 0, true)) return name;
  // A script may change the action the line runs, to one of the table's
  // types or to none.
  const int32_t type = words[4] & 0xff;
  // A script's -1 becomes 255 through the mask, the mark of an empty line. The type is stored
  // before the text is looked up, so it holds even when no text is given.
  d.actionList[line] = static_cast<uint8_t>(type < kAttackTypeCount ? type : 255);
  if (words[2] < 0 || words[2] >= 0x10000) return name;
  int32_t* text = nullptr;
  const int32_t length = FindKeyedRecord(KEY_TEXT + static_cast<uint32_t>(words[2]), &text);
  if (length <= 0 || text == nullptr) return name;
  // The stored words read as a text; kept only while it ends inside them.
  char* shown = actionOverrideText;
  const char* bytes = reinterpret_cast<const char*>(text);
  // The length counts 4-byte words, and the copy stops at 99 bytes to leave room for the
  // terminator. The buffer is shared, so a returned text must be drawn before the next call.
  const size_t n = std::min<size_t>(static_cast<size_t>(length) * 4, sizeof actionOverrideText - 1);
  std::memcpy(shown, bytes, n);
  shown[n] = 0;
  return shown;
}

// Kinds of object not listed here, and a closed menu, count as charged, so they hide no action.
bool ActionHandHasCharges() {
  if (!MenuOpen()) return true;
  const RN hand = d.characters[d.actingChampion - 1].possessions[1];
  switch (GetDBNumber(hand)) {
    case DB_WEAPON: return GetWeaponRecord(hand)->Charges() != 0;
    case DB_CLOTHING: return GetClothingRecord(hand)->Charges() != 0;
    case DB_MISC: return GetMiscRecord(hand)->Charges() != 0;
    default: return true;
  }
}

// Packs the actions open to the acting champion to the front of the list, types from 0 and levels
// from 4. actingChampion must be set first, because the charge and mastery tests read it.
void BuildActionList(const ActionSet& set) {
  const auto type = [](uint8_t t) { return static_cast<uint8_t>(t < kAttackTypeCount ? t : 255); };
  // The first action is taken without a charge or mastery test, so the count is at least 1 even
  // when its type is 255.
  d.actionList[0] = type(set.types[0]);
  d.actionList[4] = 1;
  int count = 1;
  for (int k = 1; k < 3; ++k) {
    const uint8_t t = type(set.types[k]);
    if (t == 255) continue;
    // Bit 7 asks for a charge and the low bits give the least mastery: 0x83 needs a charged object
    // and mastery 3.
    const uint8_t level = set.levels[k];
    if ((level & 0x80) && !ActionHandHasCharges()) continue;
    const int32_t skill = d.tablesItem560.AttackSkill[t];
    if (skill >= kSkillCount) continue;
    if (DetermineMastery(d.actingChampion - 1, skill, nullptr) < (level & 0x7f)) continue;
    // count moves apart from k, so when the second action is refused the third takes its line.
    d.actionList[count] = t;
    d.actionList[4 + count] = static_cast<uint8_t>(level & 0x7f);
    ++count;
  }
  d.actionCount = static_cast<int16_t>(count);
  // The leftover lines must read 255, since DrawActionArea counts its lines by looking for that
  // value.
  for (int k = count; k < 3; ++k) {
    d.actionList[k] = 255;
    d.actionList[4 + k] = 0;
  }
}

void OpenActionMenu(int16_t champion) {
  if (champion < 0 || champion >= d.characterCount) return;
  Character& ch = d.characters[champion];
  if ((ch.flags & CF_CANNOT_ACT) || ch.health == 0) return;
  const int32_t set = ActionSetOf(ch.possessions[1]);
  if (set == 0) return;
  // Set before the list is built, which depends on it. showActionHands must also be off before the
  // drawing, or the hands would be painted instead of the menu.
  d.actingChampion = static_cast<int16_t>(champion + 1);
  BuildActionList(d.tablesItem560.actionSets[set]);
  d.showActionHands = 0;
  ch.flags |= CF_REDRAW_ACTION_HAND;
  champions.DrawChampionState(champion);
  DrawActionArea();
}

void DrawActionArea() {
  HideMousePointer(kPointerReason);
  d.byteRects = 0;
  Fill(AreaRect(), 0);
  if (d.showActionHands) {
    for (int16_t c = 0; c < d.characterCount; ++c) champions.DrawActionHandIcon(c);
  } else if (MenuOpen()) {
    // One, two or three lines use rectangles 3, 4 or 5. The count is taken before the filter runs,
    // so a type changed below does not alter this drawing's size.
    const int lines = LineType(1) == 255 ? 1 : LineType(2) == 255 ? 2 : 3;
    BlitPicture(GetBasicGraphic(kMenuPicture, 0, 0), 96, 45, ActionRect(2 + lines));
    const int16_t champion = static_cast<int16_t>(d.actingChampion - 1);
    // The ninth byte stays zero and ends a name that fills its 8 bytes.
    char name[9] = {};
    std::memcpy(name, d.characters[champion].name, 8);
    Text(235, 83, 0, 4, name, 7);
    for (int16_t line = 0; line < 3; ++line) {
      const char* text = GetActionName(LineType(line));
      if (line < lines) text = OverrideActionName(text, champion, line, static_cast<int16_t>(lines));
      Text(241, static_cast<int16_t>(93 + 12 * line), 4, 0, text, 12);
    }
  }
  ShowMousePointer();
  d.actionAreaDirty = 0;
}

void UpdateActionArea(const RoutineFrame&, const EngineEvent&) {
  if (actionAreaState == ActionAreaStep::kAfterResult) {
    // ShowAttackResult leaves the dirty mark set, so once the result is cleared here a later run
    // can paint the hands over it.
    d.attackDamageShown = 0;
    actionAreaState = ActionAreaStep::kIdle;
    ReturnFromRoutine();
    return;
  }
  if (d.characterCount == 0) {
    ReturnFromRoutine();
    return;
  }
  // An open menu is closed and the run ends there. With no menu open, resting ends the run too,
  // while a candidate lets the redraw below go ahead.
  if (d.partyResting || d.candidateChampion) {
    if (d.actingChampion != 0) {
      champions.CloseActionMenu();
      ReturnFromRoutine();
      return;
    }
    if (!d.candidateChampion) {
      ReturnFromRoutine();
      return;
    }
  } else {
    for (int16_t n = 0; n < d.characterCount; ++n) {
      Character& ch = d.characters[n];
      // The leader and the champion with the open menu keep their facing. Their pending marks are
      // still cleared below, with the others.
      if (n != d.leader && n + 1 != d.actingChampion && ch.turnPending && ch.facing != ch.restoreFacing) {
        ch.facing = ch.restoreFacing;
        ch.flags |= CF_REDRAW_FACING;
        champions.DrawChampionState(n);
      }
    }
    for (int16_t n = 0; n < d.characterCount; ++n) d.characters[n].turnPending = 0;
  }
  if (d.actionAreaDirty) {
    if (MenuOpen()) {
      d.showActionHands = 0;
      d.characters[d.actingChampion - 1].flags |= CF_REDRAW_ACTION_HAND;
      champions.DrawChampionState(static_cast<int16_t>(d.actingChampion - 1));
      DrawActionArea();
    } else if (d.attackDamageShown != 0) {
      // Stored before the call, so the next entry knows the result has been shown.
      actionAreaState = ActionAreaStep::kAfterResult;
      CallRoutine1(RID_ShowAttackResult, d.attackDamageShown);
      return;
    } else {
      d.showActionHands = 1;
      DrawActionArea();
    }
  }
  ReturnFromRoutine();
}

void HandleActionAreaClick(const RoutineFrame& frame, const EngineEvent&) {
  const int16_t x = frame.Short(0), y = frame.Short(1);
  switch (actionClickState) {
    case ActionClickStep::kStart:
      break;
    case ActionClickStep::kPassFlashing:
      // The flash is over; -1 tells RunChosenAttack to pass.
      actionClickState = ActionClickStep::kPassing;
      CallRoutine1(RID_RunChosenAttack, -1);
      return;
    case ActionClickStep::kPassing:
      actionClickState = ActionClickStep::kStart;
      ReturnFromRoutine();
      return;
    case ActionClickStep::kLineFlashing:
      actionClickState = ActionClickStep::kActing;
      CallRoutine1(RID_RunChosenAttack, actionClickLine);
      return;
    case ActionClickStep::kActing:
      // The action's result becomes tickDue; a pass ends without touching it.
      d.tickDue = static_cast<int16_t>(RoutineResults.intResult);
      actionClickState = ActionClickStep::kStart;
      ReturnFromRoutine();
      return;
  }
  if (d.actingChampion != 0) {
    const int16_t zone = FindClickZone(d.clickZoneData.actionMenuZones, x, y, 2);
    if (zone == kPassZone) {
      actionClickState = ActionClickStep::kPassFlashing;
      CallRoutine4(RID_FlashButton, 285, 319, 77, 83);
      return;
    }
    // Zone 114 gives 114 - 112 = 2 and so needs two listed actions; a click on a blank line does
    // nothing.
    if (zone >= kFirstLineZone && zone <= kFirstLineZone + 2 && zone - kPassZone <= d.actionCount) {
      // Kept outside the routine, because the line is needed again on the entry after the flash.
      actionClickLine = static_cast<int16_t>(zone - kFirstLineZone);
      actionClickState = ActionClickStep::kLineFlashing;
      const int16_t top = static_cast<int16_t>(86 + 12 * actionClickLine);
      CallRoutine4(RID_FlashButton, 234, 318, top, top + 10);
      return;
    }
  } else if (d.showActionHands) {
    const int16_t zone = FindClickZone(d.clickZoneData.actionHandZones, x, y, 2);
    if (zone >= kFirstHandZone && zone - kFirstHandZone < d.characterCount)
      OpenActionMenu(static_cast<int16_t>(zone - kFirstHandZone));
  }
  ReturnFromRoutine();
}

void RunChosenAttack(const RoutineFrame& frame, const EngineEvent&) {
  if (chosenAttackState == ChosenAttackStep::kActing) {
    const int32_t result = RoutineResults.intResult;
    chosenAttackState = ChosenAttackStep::kStart;
    // The menu is tested again because it may have closed while the attack ran, and the index
    // depends on it.
    if (MenuOpen()) d.characters[d.actingChampion - 1].currentAction = static_cast<uint8_t>(chosenAttackType);
    champions.CloseActionMenu();
    ReturnIntFromRoutine(result);
    return;
  }
  const int32_t line = frame.Int(0);
  if (!MenuOpen()) {
    ReturnIntFromRoutine(0);
    return;
  }
  if (line == -1) {
    champions.CloseActionMenu();
    ReturnIntFromRoutine(-1);
    return;
  }
  // A line outside 0 to 2 is treated like an empty one, and the check below rejects both.
  const int32_t type = line >= 0 && line < 3 ? LineType(line) : 255;
  if (type >= kAttackTypeCount) {
    ReturnIntFromRoutine(0);
    return;
  }
  const int16_t champion = static_cast<int16_t>(d.actingChampion - 1);
  chosenAttackType = static_cast<int16_t>(type);
  // Set before the attack runs; EndChampionAction puts word64 back to 0 when the delay of a
  // recorded action ends.
  d.characters[champion].word64 = d.tablesItem560.AttackDefence[type];
  d.characters[champion].flags |= CF_REDRAW_BARS;
  chosenAttackState = ChosenAttackStep::kActing;
  CallRoutine2(RID_ExecuteAttack, champion, type);
}

// Shows a text for negative values, the small burst for 1 to 15, the medium for 16 to 40 and the
// full one above; 0 leaves the area empty. The pointer stays hidden until the wait is over.
void ShowAttackResult(const RoutineFrame& frame, const EngineEvent&) {
  if (attackResultState == AttackResultStep::kWaiting) {
    ShowMousePointer();
    attackResultState = AttackResultStep::kStart;
    ReturnFromRoutine();
    return;
  }
  const int32_t value = frame.Int(0);
  HideMousePointer(kResultPointerReason);
  d.byteRects = 0;
  Fill(AreaRect(), 0);
  if (value == -1) {
    Text(242, 100, 4, 0, "CAN'T REACH", 11);
  } else if (value < 0) {
    Text(248, 100, 4, 0, "NEED AMMO", 9);
  } else if (value > 40) {
    BlitPicture(GetBasicGraphic(kBurstPicture, 0, 0), 96, 45, ActionRect(5));
  } else if (value > 0) {
    const bool medium = value > 15;
    const int n = medium ? kMediumBurst : kSmallBurst;
    const int16_t w = medium ? 64 : 42, h = 37;
    const int32_t made = AllocateExpandedGraphic(n);
    uint8_t* copy = GetExpandedGraphic(n);
    // On 0 the copy is filled by scaling the burst, or blanked if that fails. A positive value
    // draws the copy as it stands, and a negative one leaves just the number.
    if (made == 0 && copy != nullptr) {
      const uint8_t* burst = GetBasicGraphic(kBurstPicture, 0, 0);
      if (burst == nullptr || !ScaleBitmap(burst, copy, 96, 45, w, h, d.tablesItem562.zoomColourMap))
        std::memset(copy, 0, static_cast<size_t>((w + 15) / 16 * 8 * h));
    }
    if (made >= 0) BlitPicture(copy, w, h, ActionRect(medium ? 2 : 1));
  }
  if (value > 0) {
    char digits[12];
    const int count = std::snprintf(digits, sizeof digits, "%d", value);
    // Moving 3 pixels left per digit keeps the number centred: 7 starts at 271, 25 at 268, 120 at
    // 265.
    DrawText(d.screen, kStride, static_cast<int16_t>(274 - 3 * count), 100, 4, 0, digits, 11, 0);
  }
  attackResultState = AttackResultStep::kWaiting;
  CallRoutine1(RID_WaitVBLs, kResultBlanks);
}
