/*
 * Runs a meal or a drink as a routine that is entered again after each wait, with eating holding
 * the step, the object and the record between entries. The first entry fills the record with
 * InitEatRecord and WorkOutEating, lets the script change it in FilterEating, and carries it out
 * in Apply. Food then goes through the chewing steps to Finish, while other objects go straight
 * through Empty and Finish. With an empty hand the same routine shows food and water instead.
 */
#include "champions/eating.h"

#include <algorithm>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/champion_damage.h"
#include "champions/champion_service.h"
#include "champions/champion_state.h"
#include "champions/inventory_panel.h"
#include "champions/possessions.h"
#include "champions/status_boxes.h"
#include "common/game_record.h"
#include "common/inventory_layout.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/sound.h"
#include "display/vbl_task.h"
#include "display/viewport.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "dungeon/timer_record.h"
#include "frame/helpers.h"
#include "game/filters.h"
#include "game/party_helpers.h"
#include "game/objects_in_hand.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kEmptyFlask = 20;
constexpr int32_t kWater = 800, kWaterPotion = 1600;
constexpr int32_t kSoundSwallow = 8;
constexpr int32_t kSoundCount = 22;
// Chewing shows pictures 206, 205, 206, 205 for this many blanks each, 32 blanks in all.
constexpr int32_t kChewBlanks = 8;
// The mouth on the screen (the viewport begins at row 33).
constexpr Square kChewAt{inventory_layout::kMouth.x1, static_cast<int16_t>(inventory_layout::kMouth.y1 + 33)};

// These indices are the layout the eat filter's script sees, so their order is fixed. There must
// be 27 of them to match the record, and P_EATER to P_OBJECT must stay side by side because
// FilterEating guards them as one range.
enum P : int {
  P_CONSUME = 0, P_EATER, P_DATABASE, P_TYPE, P_OBJECT, P_FOOD, P_WATER, P_POTION_TYPE, P_POTION_POWER,
  P_STRENGTH, P_DEXTERITY, P_WISDOM, P_VITALITY, P_CURE_POISON, P_STAMINA, P_SHIELD, P_SHIELD_TICKS, P_MANA,
  P_HEALTH, P_WOUND_MASKS, P_EMPTY_IT, P_USE_UP, P_CHEW, P_SOUND, P_LOCATION, P_ANTI_MAGIC, P_ANTI_FIRE,
};

// Set eating.step before calling this and return right after it: EatOrDrink goes on from that step
// once the wait is over.
void WaitBlanks(int32_t n) { CallRoutine1(RID_WaitVBLs, n); }

// After the filter: applies the record to the eater and goes on with the
// chewing, the container and the object.
void Apply(int32_t* p) {
  const int32_t champion = p[P_EATER];
  Character& ch = d.characters[champion];
  // Finish shows the pointer again, so each path from here has to reach it.
  HideMousePointer(11);
  AdjustAttributeCapped(ch, ATTR_STRENGTH, p[P_STRENGTH]);
  AdjustAttributeCapped(ch, ATTR_DEXTERITY, p[P_DEXTERITY]);
  AdjustAttributeCapped(ch, ATTR_WISDOM, p[P_WISDOM]);
  AdjustAttributeCapped(ch, ATTR_VITALITY, p[P_VITALITY]);
  AdjustAttributeCapped(ch, ATTR_ANTI_MAGIC, p[P_ANTI_MAGIC]);
  AdjustAttributeCapped(ch, ATTR_ANTI_FIRE, p[P_ANTI_FIRE]);
  if (p[P_CURE_POISON] != 0) CancelPoison(champion);
  // A negative decrement adds stamina.
  DecrementStamina(champion, -std::clamp(p[P_STAMINA], -32767, 32767));
  // A shield and its time kept inside what the record and the timer hold.
  const int32_t shield = std::clamp(p[P_SHIELD], -32767 - ch.shieldStrength, 32767 - ch.shieldStrength);
  if (shield != 0) {
    ch.shieldStrength = static_cast<int16_t>(ch.shieldStrength + shield);
    // The timer carries the amount really added, after the clamp, and not the one the record asked
    // for. The champion's index travels in the priority field.
    TimerRecord t{};
    SetTimerTimeAndLevel(&t, d.gameTime + static_cast<uint32_t>(std::clamp(p[P_SHIELD_TICKS], 0, 0xFFFF)),
                         static_cast<uint8_t>(d.partyLevel));
    t.type = TT_CHAMPION_SHIELD;
    t.priority = static_cast<uint8_t>(champion);
    SetTimerAmount(&t, static_cast<int16_t>(shield));
    AddTimer(&timerQueue, t);
    ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_STATUS_BOX);
  }
  // candidateChampion counts from 1. A candidate gets no mana, health or healed wounds from the
  // meal, and can't die of it.
  if (d.candidateChampion != champion + 1) {
    // Mana may go above the champion's maximum, up to 900; stamina and health are cut to theirs at
    // the end of this method.
    SetMana(ch, static_cast<int16_t>(std::clamp(ch.mana + p[P_MANA], 0, 900)));
    const int32_t health = ch.health + p[P_HEALTH];
    // The filter can make the health change negative, so a meal can kill. Food and water below are
    // still applied after that.
    if (health <= 0) {
      KillChampion(champion);
    } else {
      SetHealth(ch, static_cast<int16_t>(std::min(health, 32767)));
      if (p[P_WOUND_MASKS] > 0 && ch.wounds != 0) {
        // Each random mask can clear wound bits but never add one, so more masks heal more. The
        // attempts stop as soon as a wound is gone; after ten without luck the wounds stay as they
        // were.
        for (int32_t attempt = 0; attempt < 10; ++attempt) {
          const uint16_t before = ch.wounds;
          for (int32_t i = 0; i < p[P_WOUND_MASKS]; ++i) ch.wounds = static_cast<uint16_t>(ch.wounds & NextRandom());
          if (ch.wounds != before) break;
        }
      }
    }
  }
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_SLOTS | CF_REDRAW_LOAD);
  ch.water = static_cast<int16_t>(std::clamp(ch.water + p[P_WATER], -1023, 2048));
  ch.food = static_cast<int16_t>(std::clamp(ch.food + p[P_FOOD], -1023, 2048));
  if (ch.stamina > ch.maxStamina) ch.stamina = ch.maxStamina;
  if (ch.health > ch.maxHealth) ch.health = ch.maxHealth;
}

void Finish(int32_t* p) {
  const int32_t champion = p[P_EATER];
  Character& ch = d.characters[champion];
  const RN object = eating.object;
  bool freed = false;
  if (p[P_USE_UP] != 0) {
    // The event goes out while the object is still in the hand, so that the hand can be named in
    // it.
    int32_t event[6] = {d.objectInHand, kObjectEventEaten, 0, 0, 0, 0};
    OfferObjectEvent(event);
    RemoveObjectFromHand();
    freed = true;
  }
  // The sound is -1 when there is none, and a script may have put in any number, so both ends are
  // checked before the cast.
  if (p[P_SOUND] >= 0 && p[P_SOUND] < kSoundCount)
    RequestSound(static_cast<SoundId>(p[P_SOUND]), Square{d.partyX, d.partyY}, SoundMode::kAnyLevel);
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_BARS | (d.inventoryPanel == 0 ? CF_REDRAW_LOWER_PANEL : 0));
  DrawChampionState(champion);
  ShowMousePointer();
  // The record is freed last, after the event, the removal from the hand and the redraw have
  // finished with the object.
  if (freed) {
    if (uint8_t* record = GetRecordAddress(object)) FreeRecord(record);
  }
  // Without this the next meal would begin in the middle of the chewing.
  eating.step = EatStep::kStart;
  ReturnFromRoutine();
}

// The container loses a fill level or the potion becomes a flask.
void Empty(int32_t* p) {
  // Called only on the way without chewing, and before Finish, while the object is still in the
  // leader's hand.
  if (p[P_EMPTY_IT] == 0) return;
  const RN object = eating.object;
  if (ObjectDatabase(object) == DB_POTION) {
    GetPotionRecord(object)->SetType(kEmptyFlask);
  } else if (ObjectDatabase(object) == DB_MISC) {
    MiscRecord* m = GetMiscRecord(object);
    if (m->Charges() > 0) m->SetCharges(m->Charges() - 1);
  }
  champions.RefreshChangedIcons();
  if (d.leader >= 0 && d.leader < d.characterCount) {
    Character& leader = d.characters[d.leader];
    const int32_t now = GetObjectWeight(object);
    // The leader carries the object in hand, so the load changes by the difference in weight: load
    // 40 with a weight going from 8 to 6 becomes 38.
    leader.load = static_cast<uint16_t>(leader.load + now - eating.weightBefore);
    leader.flags = static_cast<uint16_t>(leader.flags | CF_REDRAW_LOAD);
  }
}

}  // namespace

void InitEatRecord(int32_t record[27]) {
  for (int32_t i = 0; i < 27; ++i) record[i] = 0;
  // In these fields 0 is a real champion, database, type or sound, so "none" has to be -1.
  for (const int i : {P_EATER, P_DATABASE, P_TYPE, P_OBJECT, P_POTION_TYPE, P_POTION_POWER, P_SOUND, P_LOCATION})
    record[i] = -1;
}

void AdjustAttributeCapped(Character& ch, int32_t attribute, int32_t amount) {
  if (amount == 0 || attribute < 0 || attribute >= kAttributeCount) return;
  AttributeTriple& a = ch.attributes[attribute];
  const int32_t c = a.current;
  if (amount < 0) {
    // A loss stops at the minimum: current 40, minimum 30 and amount -15 give 30. A value already
    // below the minimum is lifted to it.
    a.current = static_cast<uint8_t>(c + std::max(static_cast<int32_t>(a.minimum) - c, amount));
    return;
  }
  // Above 150 a quarter, else above 120 a half: the two never add up.
  if (c > 150) amount = amount / 4 + 1;
  else if (c > 120) amount = amount / 2 + 1;
  // At 130 a gain of 18 shrinks to 10 and gives 140; at 165 it shrinks to 5 and gives 170. A value
  // above 170 is pulled down to 170 by any gain.
  a.current = static_cast<uint8_t>(std::max(0, c + std::min(170 - c, amount)));
}

// Changes neither the champion nor the object. It sets just the fields that matter for this kind
// of object, so the record must come fresh from InitEatRecord.
void WorkOutEating(RN object, int32_t eater, int32_t* p) {
  const Character& ch = d.characters[eater];
  p[P_CONSUME] = (AllowedSlots(object) & 1) != 0 ? 1 : 0;
  const DatabaseNumber db = ObjectDatabase(object);
  p[P_DATABASE] = db;
  p[P_OBJECT] = object;
  if (db != DB_SCROLL) p[P_TYPE] = GetDisplayedObjectType(object);
  p[P_EATER] = eater;
  const int32_t type = GetDisplayedObjectType(object);
  if (db == DB_MISC && (type == 8 || type == 9)) {
    // An empty container still counts as consumed below, but brings no water, no sound and no loss
    // of a charge.
    if (GetMiscRecord(object)->Charges() == 0) {
      p[P_WATER] = 0;
      p[P_EMPTY_IT] = 0;
    } else {
      p[P_WATER] = kWater;
      p[P_SOUND] = kSoundSwallow;
      p[P_EMPTY_IT] = 1;
    }
    p[P_USE_UP] = 0;
    p[P_CONSUME] = 1;
  } else if (db == DB_POTION) {
    const PotionRecord* potion = GetPotionRecord(object);
    p[P_USE_UP] = 0;
    p[P_SOUND] = kSoundSwallow;
    const int32_t power = potion->Power(), t = potion->Type();
    p[P_POTION_POWER] = power;
    p[P_POTION_TYPE] = t;
    // A is the gain of most attribute potions: power 40 gives 9, power 255 gives 18. D is a
    // divisor that falls as power grows, from 7 at power 0 to 2 at power 255, so a strong potion
    // restores half of the maximum and a weak one a seventh.
    const int32_t A = power / 25 + 8;
    const int32_t D = ((511 - power) / ((power + 1) / 8 + 32)) / 2;
    switch (t) {
      case 6: p[P_DEXTERITY] = A; break;
      case 7: p[P_STRENGTH] = power / 35 + 5; break;
      case 8: p[P_WISDOM] = A; break;
      case 9: p[P_VITALITY] = A; break;
      case 10: p[P_CURE_POISON] = 1; break;
      case 11: p[P_STAMINA] = std::min(ch.maxStamina - ch.stamina, D > 0 ? ch.maxStamina / D : 0); break;
      case 12: {
        // With A = 18 the shield is 27 for 729 ticks. If the champion's shield is already above
        // 50, it is 6 for 36 ticks.
        int32_t s = A + A / 2;
        if (ch.shieldStrength > 50) s /= 4;
        p[P_SHIELD] = s;
        p[P_SHIELD_TICKS] = s * s;
        break;
      }
      case 13: {
        int32_t m = std::min(900, ch.mana + 2 * (A - 4));
        // Half of what goes over the maximum is lost. Mana 50 of 60 with A = 18 reaches 78, is cut
        // by 9 to 69, and so gains 19.
        if (m > ch.maxMana) m -= (m - std::max<int32_t>(ch.mana, ch.maxMana)) / 2;
        p[P_MANA] = m - ch.mana;
        break;
      }
      case 14:
        p[P_WOUND_MASKS] = std::max(power / 42, 1);
        // The gain stops at the maximum: health 30 of 100 with D = 2 gains 50, health 80 gains 20.
        p[P_HEALTH] = std::min(ch.health + (D > 0 ? ch.maxHealth / D : 0), static_cast<int32_t>(ch.maxHealth)) -
                      ch.health;
        break;
      case 15: p[P_WATER] = kWaterPotion; break;
      default: break;
    }
    if (t >= 6 && t <= 15) p[P_CONSUME] = 1;
    p[P_EMPTY_IT] = 1;
  } else if (type >= 168 && type <= 175) {
    p[P_FOOD] = d.tablesItem559.foodValues[type - 168];
    p[P_USE_UP] = 1;
    p[P_CONSUME] = 1;
    p[P_CHEW] = 1;
    p[P_SOUND] = kSoundSwallow;
  }
}

void FilterEating(int32_t* p) {
  // The script works on a copy, so its changes to the guarded fields are simply not copied back.
  int32_t words[27];
  std::memcpy(words, p, sizeof words);
  RunScriptFilter(KEY_EAT_FILTER, words, 27);
  // Who eats what is not the script's to change; the rest is, within bounds.
  for (int32_t i = 0; i < 27; ++i)
    if (i < P_EATER || i > P_OBJECT) p[i] = words[i];
  // Apply runs this many masks in up to ten attempts, so the limit keeps a script's number from
  // making a very long loop.
  p[P_WOUND_MASKS] = p[P_WOUND_MASKS] > 0 ? std::clamp(p[P_WOUND_MASKS], 1, 16) : 0;
}

void EatOrDrink(const RoutineFrame&, const EngineEvent&) {
  int32_t* p = eating.record;
  switch (eating.step) {
    case EatStep::kChewFirst:
      DrawIconOnScreen(205, kChewAt);
      eating.step = EatStep::kChewSecond;
      WaitBlanks(kChewBlanks);
      return;
    case EatStep::kChewSecond:
      if (++eating.chews < 2) {
        DrawIconOnScreen(206, kChewAt);
        eating.step = EatStep::kChewFirst;
        WaitBlanks(kChewBlanks);
        return;
      }
      Finish(p);
      return;
    case EatStep::kStart:
      break;
  }
  InitEatRecord(p);
  p[P_LOCATION] = PackLocation(d.partyLevel, d.partyX, d.partyY, d.partyFacing);
  const int32_t eater = d.inventoryChampion - 1;
  // An empty hand on the mouth shows food and water while the button is held. If the button is
  // already up, the pressing flags are taken back at once and nothing is drawn.
  if (d.objectInHand == RNnul) {
    if (d.inventoryPanel != 0) {
      d.PressingMouth = 1;
      d.ignoreMouseMoves = 1;
      if ((d.MouseSwitches & 2) == 0) {
        d.PressingMouth = 0;
        d.ignoreMouseMoves = 0;
        d.mouthReleasePending = 0;
      } else {
        HideMousePointer(11);
        DisplayFoodWater();
        PresentViewport(0);
      }
    }
    ReturnFromRoutine();
    return;
  }
  const RN object = d.objectInHand;
  const DatabaseNumber db = ObjectDatabase(object);
  // The eater is checked here because WorkOutEating and Apply index the characters with it
  // unchecked. A chest or scroll is refused unless its slots allow the mouth.
  if (d.PressingEye != 0 || eater < 0 || eater >= d.characterCount ||
      ((db == DB_CHEST || db == DB_SCROLL) && (AllowedSlots(object) & 1) == 0)) {
    ReturnFromRoutine();
    return;
  }
  eating.object = object;
  // Taken before anything changes the object; Empty needs it to correct the load.
  eating.weightBefore = GetObjectWeight(object);
  WorkOutEating(object, eater, p);
  FilterEating(p);
  if (p[P_CONSUME] == 0) {
    ReturnFromRoutine();
    return;
  }
  // The whole effect comes before the chewing, which is just for show; the object stays in the
  // hand until Finish.
  Apply(p);
  if (p[P_CHEW] != 0) {
    eating.chews = 0;
    DrawIconOnScreen(206, kChewAt);
    eating.step = EatStep::kChewFirst;
    WaitBlanks(kChewBlanks);
    return;
  }
  Empty(p);
  Finish(p);
}
