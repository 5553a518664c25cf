/*
 * Fills the lower panel with either one object's description or the shown champion's skills and
 * attributes. DescribeObject puts the default words in place, works out which of them apply as
 * bits of description.flags, runs the script's describe filter and then prints by those bits.
 * While the filter runs, SetCustomDescription can change the same shared words, colours and flags,
 * so the order of reset, flags, filter and print must stay. Scrolls and chests leave early with a
 * display of their own.
 */
#include "champions/descriptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/champion_state.h"
#include "champions/inventory_panel.h"
#include "champions/possessions.h"
#include "champions/skills.h"
#include "champions/status_boxes.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/planar.h"
#include "display/viewport.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_text_unpack.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/messages.h"
#include "frame/trace.h"
#include "game/objects_in_hand.h"
#include "game/filters.h"

namespace {

constexpr int32_t kGraphicInfo = 20, kGraphicIconBack = 29;
// This custom slot holds the weight line, and word 6 points at it.
constexpr int32_t kWeightSlot = 8;
constexpr int32_t kSkillPriest = 2;
// The order is the bit order of description.flags: bit 0 CONSUMABLE, bit 1 POISONED, bit 2 BROKEN,
// bit 3 CURSED. The values 2, 4 and 8 in DescribeObject rely on it.
constexpr const char* kWordTexts[4] = {"CONSUMABLE", "POISONED", "BROKEN", "CURSED"};

bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

// inventoryChampion counts from 1, so 0 gives -1, which IsPartyIndex refuses.
int32_t ShownChampion() { return d.inventoryChampion - 1; }

// Drops what an earlier script run left in the words and colours. The flags and the custom texts
// themselves stay; DescribeObject sets the flags anew later.
void ResetWords() {
  for (int32_t i = 0; i < kDescriptionWords; ++i) {
    description.words[i] = i < 4 ? kWordTexts[i] : "";
    description.colours[i] = 13;
  }
  description.words[6] = description.custom[kWeightSlot];
}

// The describe filter over its three words; the words after the run.
void RunDescribeFilter(int32_t words[3]) { RunScriptFilter(KEY_DESCRIBE_FILTER, words, 3); }

}  // namespace

// Copies the text, cut to the slot's length, so the caller's buffer may go away while
// description.words still points at the slot. A null text becomes an empty one.
void SetTextSlot(int32_t slot, const char* text) {
  if (slot < 0 || slot >= kCustomTextSlots) return;
  std::snprintf(description.custom[slot], kCustomTextLength, "%s", text ? text : "");
}

void ClearCustomDescriptions() {
  for (auto& slot : description.custom) slot[0] = 0;
}

// The colour is stored for each form of location, even when -2 switches the word off. With a
// packed location the flag goes on only if a text is found there; of several texts at the same
// position the last in the chain wins.
void SetCustomDescription(int32_t location, int32_t index, int32_t colour) {
  if (index < 0 || index >= kDescriptionWords) return;
  description.colours[index] = static_cast<int16_t>(colour);
  if (location == -1) {
    description.flags |= 1u << index;
    return;
  }
  if (location == -2) {
    description.flags &= ~(1u << index);
    return;
  }
  const Location where = UnpackLocation(static_cast<PackedLocation>(location));
  RN r = GetFirstObjectOnLevel(where.level, where.x, where.y);
  // A chain without a loop can't be longer than the number of all records, so this limit ends the
  // walk even when the links run in a circle.
  int32_t limit = 1;
  for (int32_t db = 0; db < 16; ++db) limit += GetDatabaseCount(DatabaseTable, db);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps) {
    const uint8_t* p = GetRecordAddress(r);
    if (!p) break;
    if (ObjectDatabase(r) == DB_TEXT && GetObjectPosition(r) == where.position) {
      char text[kCustomTextLength];
      UnpackDungeonText(text, sizeof text, GetTextRecord(r)->TextIndex());
      SetTextSlot(index, text);
      description.words[index] = description.custom[index];
      description.flags |= 1u << index;
    }
    // A record's first word is the link to the next object on the square.
    r = LoadWord(p);
  }
}

void DescribeObject(RN object, bool pressed) {
  ResetWords();
  if (d.PressingEye != 0 || d.PressingMouth != 0) {
    if (timerTrace && TraceStream())
      std::fprintf(TraceStream(), "%06x DescribeObject calling RepackChest. d.PressingEye=%x. d.PressingMouth=%x\n",
                   static_cast<unsigned>(d.gameTime), d.PressingEye, d.PressingMouth);
    RepackChest();
  }
  PrintDescriptionLine("\f", 13);
  const int32_t champion = ShownChampion();
  const DatabaseNumber db = ObjectDatabase(object);
  if (db == DB_SCROLL) {
    int32_t words[3] = {0, object, champion};
    RunDescribeFilter(words);
    RN shown = object;
    // The filter may name another scroll in words[1]. It is taken only if it fits in 16 bits and
    // really is a scroll; otherwise the original's text is shown.
    if (words[1] >= 0 && words[1] < 0x10000 && ObjectDatabase(static_cast<RN>(words[1])) == DB_SCROLL)
      shown = static_cast<RN>(words[1]);
    if (const ScrollRecord* s = GetScrollRecord(shown)) ShowScrollText(*s);
    DrawDescriptionIcon(pressed);
    return;
  }
  if (db == DB_CHEST) {
    OpenChest(object, GetChestRecord(object), pressed);
    DrawDescriptionIcon(pressed);
    return;
  }
  const int32_t type = GetObjectType(object);
  const ScreenRect panel = ReadScreenRect(&d.tablesItem562.rect904);
  BlitGraphic(kGraphicInfo, d.viewportBuffer, kViewportStride, kViewportHeight, panel, 0, 72, 8);
  BlitGraphic(kGraphicIconBack, d.viewportBuffer, kViewportStride, kViewportHeight, ScreenRect{103, 134, 55, 70}, 0, 16,
              12);
  char name[48];
  // A shown champion with a mastery of at least 2 in this skill sees the potion's strength as a
  // character before the name: power 200 gives 95 + 5, character 100. Types 163 and 195 get the
  // plain name.
  if (db == DB_POTION && type != 163 && type != 195 && IsPartyIndex(champion) &&
      DetermineMastery(champion, kSkillPriest, nullptr) >= 2) {
    char plain[40];
    ObjectDisplayName(object, plain, sizeof plain, " ");
    std::snprintf(name, sizeof name, "%c %s", static_cast<char>(95 + GetPotionRecord(object)->Power() / 40), plain);
  } else {
    ObjectDisplayName(object, name, sizeof name, " ");
  }
  DrawViewportText(134, 68, 13, name, false);
  DrawIconInViewport(type, 111, 59);
  description.textY = 87;
  // b collects the bits the object has, m the bits its kind may show. A kind that sets neither
  // ends up with its weight alone, unless the script adds words.
  uint32_t b = 0, m = 0;
  switch (db) {
    case DB_WEAPON: {
      const WeaponRecord* w = GetWeaponRecord(object);
      b = (w->Poisoned() ? 2 : 0) | (w->Broken() ? 4 : 0) | (w->Cursed() ? 8 : 0);
      m = 14;
      // Printed at once, so it stands above the joined words and the weight.
      if (type >= 4 && type <= 7 && w->Charges() == 0) PrintDescriptionLine("(BURNT OUT)", 13);
      break;
    }
    case DB_CLOTHING: {
      const ClothingRecord* c = GetClothingRecord(object);
      b = (c->Broken() ? 4 : 0) | (c->Cursed() ? 8 : 0);
      m = 12;
      break;
    }
    case DB_POTION:
      // The whole slot mask goes into b; m = 1 then keeps just bit 0, the mouth, which is the
      // CONSUMABLE word.
      b = AllowedSlots(object);
      m = 1;
      break;
    case DB_MISC: {
      const MiscRecord* misc = GetMiscRecord(object);
      if (type == 8 || type == 9) {
        static const char* const kFill[4] = {"(EMPTY)", "(ALMOST EMPTY)", "(ALMOST FULL)", "(FULL)"};
        // The mask keeps the index inside the four texts whatever the charge count.
        PrintDescriptionLine(kFill[misc->Charges() & 3], 13);
      } else if (type >= 0 && type <= 3) {
        // For these four types the type number is itself the direction.
        char line[40];
        std::snprintf(line, sizeof line, "PARTY FACING %s",
                      d.directionNames[type & 3] ? d.directionNames[type & 3] : "");
        PrintDescriptionLine(line, 13);
      } else {
        b = AllowedSlots(object) | (misc->Cursed() ? 8 : 0);
        m = 9;
      }
      break;
    }
    default: break;
  }
  // Bit 6, the weight line, starts switched on for every object that gets here. A poisoned and
  // cursed weapon has b = 10 and m = 14, which gives 0x4a. Bits 4, 5 and 7 start off and can come
  // on only through the script.
  description.flags = ((b & 15) | 0x40) & (m | 0x40);
  // The weight counts tenths of a kilogram: 37 becomes 3 and 7, "WEIGHS 3.7 KG." Each number needs
  // its own buffer because one snprintf reads both.
  const int32_t w = GetObjectWeight(object);
  char n1[5], n2[5];
  char weight[40];
  std::snprintf(weight, sizeof weight, "WEIGHS %s.%s KG.", NumberToText(w / 10, false, 3, n1),
                NumberToText(w % 10, false, 1, n2));
  SetTextSlot(kWeightSlot, weight);
  description.words[6] = description.custom[kWeightSlot];
  int32_t words[3] = {static_cast<int32_t>(description.flags), object, champion};
  RunDescribeFilter(words);
  // The flags are read again from description.flags, not from words[0], so a script changes them
  // through SetCustomDescription and not by altering the filter's words.
  const uint32_t flags = description.flags;
  // Words 0 to 5 share one bracketed line in the colour that the joining returns; words 6 and 7
  // below get a line each in their own colours.
  if ((flags & 0x3f) != 0) {
    const char* list[16] = {};
    int16_t colours[16] = {};
    for (int32_t i = 0; i < kDescriptionWords; ++i) {
      list[i] = description.words[i];
      colours[i] = description.colours[i];
    }
    char line[128];
    const int32_t colour = JoinDescriptionWords(flags & 0x3f, 0xffff, list, colours, line, sizeof line, "(", ")");
    PrintDescriptionLine(line, colour);
  }
  if ((flags & 0x40) != 0) PrintDescriptionLine(description.words[6], description.colours[6]);
  if ((flags & 0x80) != 0) PrintDescriptionLine(description.words[7], description.colours[7]);
  DrawDescriptionIcon(pressed);
}

// Runs the describe filter with object -1 for scripts that act on the statistics view; what it
// leaves in the words is not used. The filter runs even when no valid champion is shown, and the
// drawing stops after it.
void TAG019036() {
  if (timerTrace && TraceStream())
    std::fprintf(TraceStream(), "%06x TAG019036 calling Repack Chest\n", static_cast<unsigned>(d.gameTime));
  RepackChest();
  const int32_t champion = ShownChampion();
  int32_t words[3] = {0, -1, champion};
  RunDescribeFilter(words);
  if (!IsPartyIndex(champion)) return;
  const ScreenRect panel = ReadScreenRect(&d.tablesItem562.rect904);
  BlitGraphic(kGraphicInfo, d.viewportBuffer, kViewportStride, kViewportHeight, panel, 0, 72, -1);
  int32_t y = 58;
  for (int32_t skill = 0; skill < 4; ++skill) {
    // Mastery 1 has no title and is skipped. Titles start at mastery 2, so mastery 5 takes
    // masteryNames[3], and the limit of 16 makes 14 the last index.
    const int32_t mastery = std::min(16, DetermineMastery(champion, skill | kMasteryBase, nullptr));
    if (mastery == 1) continue;
    if (mastery <= 0) {
      SystemError(36169, "Mastery = 0");
      return;
    }
    char line[48];
    const char* title = d.masteryNames[mastery - 2] ? d.masteryNames[mastery - 2] : "";
    std::snprintf(line, sizeof line, "%s %s", title, d.classNames[skill] ? d.classNames[skill] : "");
    DrawViewportText(108, y, 13, line, false);
    // The row moves on only after a printed line, so skipped skills leave no gap. Four lines take
    // rows 58, 65, 72 and 79 and end above the attributes at 86.
    y += 7;
  }
  const Character& ch = d.characters[champion];
  static const char* const kNames[6] = {"STRENGTH", "DEXTERITY", "WISDOM", "VITALITY", "ANTI-MAGIC", "ANTI-FIRE"};
  for (int32_t a = ATTR_STRENGTH; a <= ATTR_ANTI_FIRE; ++a) {
    const int32_t row = 86 + 7 * (a - 1);
    DrawViewportText(108, row, 13, kNames[a - 1], true);
    const int32_t current = GetAttributeCurrent(ch, a), max = GetAttributeMaximum(ch, a);
    char text[5];
    // Colour 8 marks a lowered value, 7 a raised one and 13 one at its maximum.
    const int32_t colour = current < max ? 8 : current > max ? 7 : 13;
    DrawViewportText(174, row, colour, NumberToText(current, true, 3, text), false);
    DrawViewportText(192, row, 13, "/", false);
    DrawViewportText(198, row, 13, NumberToText(max, true, 3, text), false);
  }
}
