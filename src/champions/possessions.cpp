/*
 * Moves objects between a champion's slots, an open chest and the pointer, and keeps in step what
 * depends on where an object lies: bonuses, load, light, torches, scrolls and redraw flags.
 * RemoveCharacterPossession and PlaceCharacterPossession are opposites, and what one adds the
 * other takes back; the swap with the pointer and the quiver refill both go through them. The
 * shared table possessionBonuses remembers by champion and slot the change a bonus really made. It
 * is not read from a saved game here, so TAG0138ec rebuilds it from the slots of a loaded game.
 * The icon functions at the end cut pictures out of the icon sheets and draw them in the slot
 * boxes.
 */
#include "champions/possessions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/champion_damage.h"
#include "champions/champion_service.h"
#include "champions/champion_state.h"
#include "champions/champion_upkeep.h"
#include "champions/inventory_panel.h"
#include "champions/status_boxes.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/viewport.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/trace.h"
#include "game/object_events.h"
#include "game/objects_in_hand.h"
#include "game/simulation_service.h"

namespace {

// Type 4 is lit when it is placed in a hand, while the whole range 4 to 7 is put out on leaving
// one.
constexpr int32_t kObjectTypeTorchUnlit = 4, kObjectTypeTorchLast = 7;
constexpr int32_t kObjectTypeScrollClosed = 30, kObjectTypeScrollOpen = 31;
constexpr int32_t kObjectTypeChest = 144;
constexpr int32_t kObjectTypeBones = 147;
constexpr int32_t kAttributeMaximumByte = 240;
// Shares the `what` word with the ATTR_ indices, so it must differ from those used here; it is
// tested before ch.attributes is indexed.
constexpr int32_t kBonusMana = 7;  // the bonus changes the maximum mana, not an attribute

bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }

// Pointer arithmetic: ch must be an element of d.characters itself, since a copy gives a
// meaningless index.
int32_t IndexOf(const Character& ch) { return static_cast<int32_t>(&ch - d.characters); }

// inventoryChampion counts from 1, so 0 matches no valid champion index.
bool Shown(int32_t champion) { return d.inventoryChampion == champion + 1; }

void SetFlags(Character& ch, uint16_t bits) { ch.flags = static_cast<uint16_t>(ch.flags | bits); }

int32_t Weight(RN object) { return object == RNnul ? 0 : GetObjectWeight(object); }

void Trace(const char* text) {
  if (timerTrace) WriteTrace(text);
}

// The bonus row that matches the object in the slot: which attribute (or
// the mana) and how much; false for none. The first matching row decides.
bool FindBonus(int32_t slot, RN object, int32_t* what, int32_t* amount) {
  const int32_t type = GetObjectType(object);
  const DatabaseNumber db = ObjectDatabase(object);
  auto give = [&](int32_t w, int32_t a) {
    *what = w;
    *amount = a;
    return true;
  };
  // Being first, the curse hides any other bonus: cursed clothing of type 140 on the head gives
  // luck -3 and not dexterity +10. Cursed objects of DB_MISC get no penalty here.
  if (slot <= 12 && (db == DB_WEAPON || db == DB_CLOTHING) && GetObjectCurse(object)) return give(ATTR_LUCK, -3);
  // This one works from any of the champion's own slots, the backpack included, but not from a
  // chest.
  if (type == 137 && slot < kPossessionCount) return give(ATTR_LUCK, 10);
  // These types give nothing from the ready hand; the slot must be the action hand.
  if (slot == SLOT_ACTION_HAND) {
    switch (type) {
      case 45: return give(ATTR_STRENGTH, 5);
      case 20: case 21: case 22: case 40: case 61: return give(kBonusMana, 4);
      case 38: case 59: return give(kBonusMana, 1);
      case 41: case 58: return give(kBonusMana, 2);
      case 60: return give(kBonusMana, 6);
      case 62: return give(kBonusMana, 10);
      case 63: return give(kBonusMana, 8);
      case 64: return give(kBonusMana, 16);
      case 65: return give(kBonusMana, 7);
      case 66: return give(kBonusMana, 5);
      default: break;
    }
  }
  if (slot == SLOT_LEGS && type == 142) return give(ATTR_STRENGTH, 10);
  if (slot == SLOT_HEAD && type == 104) return give(ATTR_WISDOM, 10);
  if (slot == SLOT_HEAD && type == 140) return give(ATTR_DEXTERITY, 10);
  if (slot == SLOT_TORSO && type == 141) return give(ATTR_ANTI_FIRE, 12);
  if ((slot == SLOT_TORSO || slot == SLOT_NECK) && type == 81) return give(ATTR_DEXTERITY, 8);
  if (slot == SLOT_NECK && (type == 10 || type == 11)) return give(ATTR_ANTI_MAGIC, 15);
  if (slot == SLOT_NECK && type == 122) return give(kBonusMana, 3);
  return false;
}

// Adds to one byte of an attribute triple, held in 0 to 240; the change made.
int32_t AddSaturated(uint8_t& byte, int32_t amount) {
  // With 235 and +10 the byte stops at 240 and 5 is returned; with 2 and -3 it stops at 0 and -2
  // is returned. The caller must record the returned change, not the amount asked for.
  const int32_t v = std::clamp(byte + amount, 0, kAttributeMaximumByte);
  const int32_t made = v - byte;
  byte = static_cast<uint8_t>(v);
  return made;
}

}  // namespace

// The words are copied into an ObjectEvent and back in the same order, so the caller finds in its
// own array whatever the filter changed, such as a cancelled kind in event[1].
void OfferObjectEvent(int32_t event[6]) {
  ObjectEvent e{event[0], event[1], event[2], event[3], event[4], event[5]};
  FilterObjectEvent(&e);
  const int32_t words[6] = {e.object, e.kind, e.level, e.x, e.y, e.position};
  std::memcpy(event, words, sizeof words);
}

DatabaseNumber ObjectDatabase(RN object) {
  // These values are sorted out before GetDBNumber, so callers can switch on the result without a
  // null test of their own.
  if (object == RNnul || object == RNeof || IsSpellRN(object)) return DB_NONE;
  return GetDBNumber(object);
}

uint16_t AllowedSlots(RN object) {
  const int32_t index = GetObjectInfoIndex(object);
  // An index outside the table gives an empty mask, which makes ExchangeCursorWithSlot refuse the
  // object for every slot.
  if (index < 0 || index >= kObjectInfoCount) return 0;
  return d.tablesItem559.objectInfo[index].allowedSlots;
}

uint16_t SlotMask(int32_t slot) {
  if (slot < 0 || slot > SLOT_CHEST_LAST) return 0;
  return d.tablesItem562.slotMasks[slot];
}

bool GetObjectCurse(RN object) {
  switch (ObjectDatabase(object)) {
    case DB_WEAPON: return GetWeaponRecord(object)->Cursed();
    case DB_CLOTHING: return GetClothingRecord(object)->Cursed();
    case DB_MISC: return GetMiscRecord(object)->Cursed();
    default: return false;
  }
}

// Putting on looks the bonus up and records it in possessionBonuses; taking off works from that
// record alone and ignores the object argument. Chest slots lie beyond kPossessionCount and so
// give no bonus.
void ApplyPossessionBonus(Character& ch, int32_t slot, int32_t sign, RN object) {
  const int32_t champion = IndexOf(ch);
  if (champion < 0 || champion > 3 || slot < 0 || slot >= kPossessionCount) return;
  PossessionBonus& held = possessionBonuses[champion][slot];
  if (sign < 0) {
    // Take off exactly what was put on, whatever the object has become since.
    if (held.what < 0) return;
    if (held.what == kBonusMana) {
      AddToMaxMana(ch, static_cast<int16_t>(-held.made[0]));
    } else {
      AttributeTriple& a = ch.attributes[held.what];
      a.maximum = static_cast<uint8_t>(a.maximum - held.made[0]);
      a.current = static_cast<uint8_t>(a.current - held.made[1]);
      a.minimum = static_cast<uint8_t>(a.minimum - held.made[2]);
    }
    // The cleared record keeps a second removal from taking the same bonus off again.
    held = PossessionBonus{};
    SetFlags(ch, CF_REDRAW_LOWER_PANEL | CF_REDRAW_BARS);
    return;
  }
  if (object == RNnul) return;
  int32_t what = -1, amount = 0;
  if (!FindBonus(slot, object, &what, &amount)) return;
  held.what = static_cast<int16_t>(what);
  if (what == kBonusMana) {
    AddToMaxMana(ch, static_cast<int16_t>(amount));
    held.made[0] = static_cast<int16_t>(amount);
  } else {
    AttributeTriple& a = ch.attributes[what];
    // The three values are held to their limits separately, so each needs its own record. With
    // +10, a maximum of 235 becomes 240 (made 5) and a current value of 100 becomes 110 (made 10);
    // removal then subtracts 5 and 10 and gives back 235 and 100.
    held.made[0] = static_cast<int16_t>(AddSaturated(a.maximum, amount));
    held.made[1] = static_cast<int16_t>(AddSaturated(a.current, amount));
    held.made[2] = static_cast<int16_t>(AddSaturated(a.minimum, amount));
  }
  SetFlags(ch, CF_REDRAW_LOWER_PANEL | CF_REDRAW_BARS);
}

// Writes the records without touching any champion value. Running it over values that do not yet
// hold the bonuses would make later removals subtract too much.
void RebuildPossessionBonuses() {
  for (int32_t c = 0; c < 4; ++c)
    for (int32_t slot = 0; slot < kPossessionCount; ++slot) {
      PossessionBonus& held = possessionBonuses[c][slot];
      held = PossessionBonus{};
      // Places without a champion are cleared as well, so no record of an earlier game stays
      // behind.
      if (c >= d.characterCount) continue;
      const RN object = GetPossession(d.characters[c], slot);
      int32_t what = -1, amount = 0;
      if (object == RNnul || !FindBonus(slot, object, &what, &amount)) continue;
      held.what = static_cast<int16_t>(what);
      for (int16_t& m : held.made) m = static_cast<int16_t>(amount);
      // Mana has a single value, kept in made[0], so the other two words go back to 0.
      if (what == kBonusMana) held.made[1] = held.made[2] = 0;
    }
}

// Empties the slot first, then undoes the effects the object had there, and last takes its weight
// off the load. The object is handed back to the caller, who must put it somewhere.
RN RemoveCharacterPossession(int32_t champion, int32_t slot) {
  if (!IsPartyIndex(champion) || slot < 0 || slot > SLOT_CHEST_LAST) return RNnul;
  Character& ch = d.characters[champion];
  RN object;
  char line[96];
  if (slot < kPossessionCount) {
    object = GetPossession(ch, slot);
    if (object == RNnul) return RNnul;
    std::snprintf(line, sizeof line, "Remove object %04x from backpack index %d belonging to %.8s\n", object, slot,
                  ch.name);
    Trace(line);
    SetPossessionSlot(ch, slot, RNnul);
  } else {
    object = d.openChestSlots[slot - SLOT_CHEST_FIRST];
    if (object == RNnul) return RNnul;
    std::snprintf(line, sizeof line, "Remove object %04x from chest index %d belonging to %.8s\n", object, slot,
                  ch.name);
    Trace(line);
    d.openChestSlots[slot - SLOT_CHEST_FIRST] = RNnul;
  }
  // Read once, before the charges, the lit flag and the scroll state change below, so that the
  // later tests agree on what lay in the slot.
  const int32_t type = GetObjectType(object);
  ApplyPossessionBonus(ch, slot, -1, object);
  if (slot == SLOT_NECK && ObjectDatabase(object) == DB_MISC) {
    MiscRecord* m = GetMiscRecord(object);
    if (type == 12 || type == 13) {
      m->SetCharges(0);
      // Must be the same table entry that PlaceCharacterPossession adds, or the party's magical
      // light would drift with each change of the neck slot.
      d.party.magicalLight = static_cast<int16_t>(d.party.magicalLight - d.tablesItem562.lightAmounts[2]);
      UpdateLightLevel();
    } else if (type == 10 || type == 11) {
      m->SetCharges(0);
    }
  }
  DrawPossessionSlot(champion, slot);
  if (Shown(champion)) SetFlags(ch, CF_PRESENT_VIEWPORT);
  if (slot == SLOT_READY_HAND || slot == SLOT_ACTION_HAND) {
    if (slot == SLOT_ACTION_HAND) {
      SetFlags(ch, CF_REDRAW_ACTION_HAND);
      // actingChampion counts from 1, like inventoryChampion.
      if (d.actingChampion == champion + 1) CloseActionMenu();
      if ((type == kObjectTypeScrollClosed || type == kObjectTypeScrollOpen) && ObjectDatabase(object) == DB_SCROLL)
        GetScrollRecord(object)->SetShownAsType30(false);
    }
    // A torch burns in either hand, so leaving either one puts it out, and the light level is
    // worked out again after the flag has changed.
    if (type >= kObjectTypeTorchUnlit && type <= kObjectTypeTorchLast && ObjectDatabase(object) == DB_WEAPON) {
      GetWeaponRecord(object)->SetLit(false);
      UpdateLightLevel();
      champions.RefreshChangedIcons();
    }
    if (Shown(champion) && slot == SLOT_ACTION_HAND) {
      // The chest leaves the action hand of the champion whose inventory is shown, so RepackChest
      // is called before the object's weight is read for the load below.
      if (type == kObjectTypeChest) {
        if (timerTrace && TraceStream())
          std::fprintf(TraceStream(), "%06x RemoveCharacterPossession calling Repack Chest\n",
                       static_cast<unsigned>(d.gameTime));
        RepackChest();
        SetFlags(ch, CF_REDRAW_LOWER_PANEL);
      } else if (type == kObjectTypeScrollClosed || type == kObjectTypeScrollOpen) {
        SetFlags(ch, CF_REDRAW_LOWER_PANEL);
      }
    }
  }
  // A load saved too small (a saved game that counts nothing carried) ends
  // at 0: it must not wrap round to a load no champion could carry.
  ch.load = static_cast<uint16_t>(std::max(0, ch.load - Weight(object)));
  SetFlags(ch, CF_REDRAW_LOAD);
  return object;
}

// Does not look at what the slot holds: an object still lying there would be overwritten, with its
// weight left in the load and its bonus record replaced. Call RemoveCharacterPossession first if
// the slot may be full.
void PlaceCharacterPossession(int32_t champion, RN object, int32_t slot) {
  if (object == RNnul || !IsPartyIndex(champion) || slot < 0 || slot > SLOT_CHEST_LAST) return;
  Character& ch = d.characters[champion];
  char line[96];
  if (slot < kPossessionCount) {
    std::snprintf(line, sizeof line, "Place object %04x on %.8s at location %d\n", object, ch.name, slot);
    Trace(line);
    SetPossessionSlot(ch, slot, object);
  } else {
    d.openChestSlots[slot - SLOT_CHEST_FIRST] = object;
    std::snprintf(line, sizeof line, "Place object %04x in Chest location %d\n", object, slot - SLOT_CHEST_FIRST);
    Trace(line);
  }
  // An object in a chest slot counts towards the load too, and RemoveCharacterPossession takes it
  // off in the same way.
  ch.load = static_cast<uint16_t>(ch.load + Weight(object));
  SetFlags(ch, CF_REDRAW_LOAD);
  ApplyPossessionBonus(ch, slot, 1, object);
  const int32_t type = GetObjectType(object);
  if (slot == SLOT_ACTION_HAND) {
    SetFlags(ch, CF_REDRAW_ACTION_HAND);
    if (d.actingChampion == champion + 1) CloseActionMenu();
    if ((type == kObjectTypeScrollClosed || type == kObjectTypeScrollOpen) && ObjectDatabase(object) == DB_SCROLL) {
      // Set for a scroll in the action hand whether or not the inventory is shown; the lower panel
      // further down is redrawn only when it is.
      GetScrollRecord(object)->SetShownAsType30(true);
      champions.RefreshChangedIcons();
    }
  }
  if ((slot == SLOT_READY_HAND || slot == SLOT_ACTION_HAND) && type == kObjectTypeTorchUnlit &&
      ObjectDatabase(object) == DB_WEAPON) {
    GetWeaponRecord(object)->SetLit(true);
    UpdateLightLevel();
    champions.RefreshChangedIcons();
  } else if (Shown(champion) && slot == SLOT_ACTION_HAND &&
             (type == kObjectTypeScrollClosed || type == kObjectTypeScrollOpen || type == kObjectTypeChest)) {
    SetFlags(ch, CF_REDRAW_LOWER_PANEL);
  }
  if (slot == SLOT_NECK && ObjectDatabase(object) == DB_MISC) {
    MiscRecord* m = GetMiscRecord(object);
    if (type == 12 || type == 13) {
      // For these four types the charge serves as a worn mark: 1 while the object is on the neck,
      // 0 once it is taken off.
      m->SetCharges(1);
      d.party.magicalLight = static_cast<int16_t>(d.party.magicalLight + d.tablesItem562.lightAmounts[2]);
      UpdateLightLevel();
    } else if (type == 10 || type == 11) {
      m->SetCharges(1);
    }
  }
  // Drawn after the charges, the lit flag and the scroll state are set, so the slot is drawn from
  // the object's new state.
  DrawPossessionSlot(champion, slot);
  if (Shown(champion)) SetFlags(ch, CF_PRESENT_VIEWPORT);
}

// The bonus depends on the curse bit, so it is taken off under the old bit and put on again under
// the new one. Lifting the curse from clothing of type 140 on the head turns luck -3 into
// dexterity +10. An object that lies in no champion's slot just has its bit changed.
void SetObjectCurse(RN object, bool cursed) {
  int32_t holder = -1, at = -1;
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    for (int32_t slot = 0; slot < kPossessionCount; ++slot)
      if (GetPossession(d.characters[c], slot) == object) {
        holder = c;
        at = slot;
      }
  if (holder >= 0) ApplyPossessionBonus(d.characters[holder], at, -1, object);
  switch (ObjectDatabase(object)) {
    case DB_WEAPON: GetWeaponRecord(object)->SetCursed(cursed); break;
    case DB_CLOTHING: GetClothingRecord(object)->SetCursed(cursed); break;
    case DB_MISC: GetMiscRecord(object)->SetCursed(cursed); break;
    default: break;
  }
  if (holder >= 0) ApplyPossessionBonus(d.characters[holder], at, 1, object);
}

bool HasAmmoForLauncher(int32_t champion, int32_t launcherSlot, int32_t slot) {
  if (!IsPartyIndex(champion) || launcherSlot < 0 || launcherSlot >= kPossessionCount || slot < 0 ||
      slot >= kPossessionCount)
    return false;
  const Character& ch = d.characters[champion];
  const RN launcher = GetPossession(ch, launcherSlot), ammo = GetPossession(ch, slot);
  if (ObjectDatabase(launcher) != DB_WEAPON || ObjectDatabase(ammo) != DB_WEAPON) return false;
  const int32_t lt = GetWeaponRecord(launcher)->Type(), at = GetWeaponRecord(ammo)->Type();
  // Types from 46 on are refused before they can index weaponTable.
  if (lt >= 46 || at >= 46) return false;
  const int32_t lc = d.tablesItem559.weaponTable[lt].weaponClass, ac = d.tablesItem559.weaponTable[at].weaponClass;
  // Launchers of class 16 to 31 take ammunition of class 10, those of class 32 to 47 class 11. A
  // launcher of class 20 with ammunition of class 11 therefore gives false.
  return (lc >= 16 && lc <= 31 && ac == 10) || (lc >= 32 && lc <= 47 && ac == 11);
}

// The hand must be a valid, empty slot, because the weapon has already left its old slot when it
// is placed. Returns 0 and moves nothing when the slot holds no weapon.
int32_t MoveWeaponToHand(int32_t champion, int32_t slot, int32_t hand) {
  if (!IsPartyIndex(champion) || slot < 0 || slot >= kPossessionCount) return 0;
  if (ObjectDatabase(GetPossession(d.characters[champion], slot)) != DB_WEAPON) return 0;
  const RN weapon = RemoveCharacterPossession(champion, slot);
  PlaceCharacterPossession(champion, weapon, hand);
  return 1;
}

void RefillHandFromQuiver(int32_t champion, int32_t hand) {
  if (!IsPartyIndex(champion) || hand < 0 || hand > 1) return;
  if (GetPossession(d.characters[champion], hand) != RNnul) return;
  // The first weapon found in this order is taken, whatever its kind; whether it suits a launcher
  // in the other hand is not tested.
  for (const int32_t slot : {SLOT_QUIVER_FIRST, SLOT_QUIVER_7, SLOT_QUIVER_8, SLOT_QUIVER_9})
    if (MoveWeaponToHand(champion, slot, hand)) return;
}

// Writes the slots alone. Load and bonus records stay as they are, so objects in play should leave
// through RemoveCharacterPossession.
void ResetPossessionSlots(Character& ch) {
  for (int32_t slot = 0; slot < kPossessionCount; ++slot) SetPossession(ch, slot, RNnul);
}

void SetObjectImportant(RN object, bool important) {
  switch (ObjectDatabase(object)) {
    case DB_WEAPON: GetWeaponRecord(object)->SetImportant(important); break;
    case DB_CLOTHING: GetClothingRecord(object)->SetImportant(important); break;
    case DB_MISC: GetMiscRecord(object)->SetImportant(important); break;
    default: break;
  }
}

void ObjectDisplayName(RN object, char* out, int32_t size, const char* separator) {
  if (size <= 0) return;
  // A type outside the name table leaves this empty string as the result.
  out[0] = 0;
  const int32_t type = GetObjectType(object);
  if (type < 0 || type >= kObjectNameCount) return;
  const char* name = d.objectNames[type] ? reinterpret_cast<const char*>(d.objectNames[type]) : "";
  if (type == kObjectTypeBones && ObjectDatabase(object) == DB_MISC) {
    // The owner is the champion whose id the keyed store keeps for the bones;
    // bones without an owner, or whose owner is not in the party, carry only
    // their own name.
    int32_t id = -1;
    const Character* owner = nullptr;
    if (GetObjectOwner(object, &id))
      for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
        if (d.characters[c].id == id) owner = &d.characters[c];
    if (owner) {
      // The precision of 8 also bounds the read, so a name that fills its eight bytes needs no
      // closing zero.
      std::snprintf(out, static_cast<size_t>(size), "%.8s%s%s", owner->name, separator, name);
      return;
    }
  }
  std::snprintf(out, static_cast<size_t>(size), "%s", name);
}

void DrawHandObjectName(RN object) {
  if (!d.screen) return;
  char name[32];
  ObjectDisplayName(object, name, sizeof name, "");
  DrawPaddedText(d.screen, kScreenStride, 233, 37, 4, 0, name, 14);
}

// The pointer is the leader's hand, so the weight goes on the leader's load even when the object
// came from another champion's slot. Without a valid leader no load changes.
void ObjectToCursor(RN object, bool redrawLater) {
  if (object == RNnul) return;
  d.EmptyHanded = 0;
  Trace(" Clear EmptyHanded in ObjectToCursor\n");
  d.objectInHand = object;
  d.objectInHandIcon = static_cast<int16_t>(GetObjectType(object));
  if (d.objectInHandBitmap) ExtractObjectIcon(d.objectInHandIcon, d.objectInHandBitmap);
  HideMousePointer(7);
  DrawHandObjectName(object);
  if (redrawLater) {
    // The new pointer shape is left to whoever acts on this flag; otherwise it is set at once,
    // while the pointer is still hidden.
    d.refreshPointerObject = 1;
  } else if (d.objectInHandBitmap) {
    ShowObjectPointer(d.objectInHandBitmap);
  }
  ShowMousePointer();
  if (IsPartyIndex(d.leader)) {
    Character& leader = d.characters[d.leader];
    leader.load = static_cast<uint16_t>(leader.load + Weight(object));
    SetFlags(leader, CF_REDRAW_LOAD);
    DrawChampionState(d.leader);
  }
}

// Boxes 0 to 7 are the hands beside the champions, two for each: box 5 is champion 2, slot 1. From
// box 8 on they are slots of the champion shown, so box 38 is slot 30, the first of the chest.
void ExchangeCursorWithSlot(int32_t box) {
  int32_t champion, slot;
  if (box >= 8) {
    champion = d.inventoryChampion - 1;
    slot = box - 8;
  } else {
    if (box < 0 || d.candidateChampion != 0) return;
    champion = box / 2;
    // The hands of the champion whose inventory is open are reached through the inventory boxes,
    // not through these.
    if (champion >= d.characterCount || Shown(champion) || IsChampionDead(d.characters[champion])) return;
    slot = box & 1;
  }
  if (!IsPartyIndex(champion) || slot < 0 || slot > SLOT_CHEST_LAST) return;
  const RN inSlot = slot < kPossessionCount ? GetPossession(d.characters[champion], slot)
                                            : d.openChestSlots[slot - SLOT_CHEST_FIRST];
  const RN inHand = d.objectInHand;
  if (inHand == RNnul && inSlot == RNnul) return;
  // An empty hand skips this test, since taking an object out needs no permission from the slot's
  // mask.
  if (inHand != RNnul && (AllowedSlots(inHand) & SlotMask(slot)) == 0) return;
  // For slot events the x and y words carry the champion and the slot. The filter is asked before
  // anything moves, so a cancelled swap leaves both sides as they were.
  int32_t event[6] = {inHand, kObjectEventToSlot, 0, champion, slot, 0};
  OfferObjectEvent(event);
  if (event[1] == kObjectEventCancelled) return;
  HideMousePointer(8);
  // Hand and slot are both emptied before either is filled, because ObjectToCursor and
  // PlaceCharacterPossession overwrite what they find.
  const RN fromHand = RemoveObjectFromHand();
  const RN fromSlot = RemoveCharacterPossession(champion, slot);
  if (fromSlot != RNnul) {
    int32_t taken[6] = {fromSlot, kObjectEventFromSlot, 0, champion, slot, 0};
    // The answer is not looked at: the object has already left the slot.
    OfferObjectEvent(taken);
    ObjectToCursor(fromSlot, false);
  }
  PlaceCharacterPossession(champion, fromHand, slot);
  DrawChampionState(champion);
  ShowMousePointer();
}

// Sets up the hand, the pointer and the champion displays when a game begins. A new game starts
// with an empty hand and returns early; a loaded one goes on to restore the leader and the spell
// caster.
void TAG0138ec() {
  if (d.newGame != 0) {
    int32_t event[6] = {RNnul, kObjectEventNewGame, 0, 0, 0, 0};
    OfferObjectEvent(event);
    d.objectInHand = RNnul;
    d.objectInHandIcon = -1;
    d.EmptyHanded = 1;
    Trace(" Set EmptyHanded in TAG0138ec-B\n");
    return;
  }
  // A loaded game: the bonuses its slots give are already in the champions'
  // values; remember them so that taking the objects off undoes them.
  RebuildPossessionBonuses();
  if (d.objectInHand == RNnul) {
    d.EmptyHanded = 1;
    Trace(" Set EmptyHanded in TAG0138ec-A\n");
    d.objectInHandIcon = -1;
    RefreshPointerShape();
  } else {
    int32_t event[6] = {d.objectInHand, kObjectEventResumed, 0, 0, 0, 0};
    OfferObjectEvent(event);
    // The hand's weight is in the leader's load already (it was saved so).
    const RN held = d.objectInHand;
    // These steps resemble ObjectToCursor, which cannot be called here because it would add the
    // weight to the leader's load a second time.
    d.EmptyHanded = 0;
    d.objectInHandIcon = static_cast<int16_t>(GetObjectType(held));
    if (d.objectInHandBitmap) ExtractObjectIcon(d.objectInHandIcon, d.objectInHandBitmap);
    DrawHandObjectName(held);
    d.refreshPointerObject = 1;
  }
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c) {
    Character& ch = d.characters[c];
    // The low seven flag bits are kept; the higher ones are dropped before the redraws wanted now
    // are set.
    ch.flags = static_cast<uint16_t>((ch.flags & 0x007f) | CF_REDRAW_ACTION_HAND | CF_REDRAW_STATUS_BOX |
                                     CF_REDRAW_FACING);
  }
  DrawAllChampionStates();
  SetPartyLeader(d.leader);
  const int16_t caster = d.spellCaster;
  // Cleared first, so that SelectSpellCaster starts from no caster and does not find the saved one
  // already in place.
  d.spellCaster = -1;
  champions.SelectSpellCaster(caster);
}

void ExtractObjectIcon(int32_t icon, uint8_t* bitmap) {
  std::memset(bitmap, 0, kIconBytes);
  // Ends as the number of sheets that start at or before the icon, so sheet - 1 is the one that
  // holds it. The starts must be in ascending order.
  int32_t sheet = 0;
  while (sheet < 7 && d.tablesItem562.iconSheetStarts[sheet] <= icon) ++sheet;
  if (sheet == 0 || icon < 0) return;
  const int32_t r = icon - d.tablesItem562.iconSheetStarts[sheet - 1];
  if (!IsGraphicInFile(40 + sheet + 1)) return;
  const uint8_t* source = GetBasicGraphic(static_cast<uint16_t>(41 + sheet), 0, 0);
  const int32_t bytes = BasicGraphicBytes(static_cast<uint16_t>(41 + sheet));
  constexpr int32_t kSheetStride = 128;
  // A sheet has 16 icons across, each 8 bytes wide and 16 rows high. Icon 35 of a sheet is in row
  // 2, column 3: 2 * 16 * 128 + 3 * 8 = 4120.
  const int32_t offset = (r / 16) * 16 * kSheetStride + (r & 15) * 8;
  if (!source || offset + 15 * kSheetStride + 8 > bytes) return;  // an icon outside its sheet draws nothing
  for (int32_t row = 0; row < 16; ++row) std::memcpy(bitmap + 8 * row, source + offset + row * kSheetStride, 8);
}

void DrawSlotBoxIcon(int32_t box, int32_t icon) {
  if (box < 0 || box >= kSlotBoxCount) return;
  SlotBox& entry = d.tablesItem562.slotBoxes[box];
  // Stored before the tests below, so the box remembers its icon even when nothing can be drawn.
  entry.icon = static_cast<int16_t>(icon);
  if (icon == 255 || icon < 0) return;
  uint8_t bitmap[kIconBytes];
  ExtractObjectIcon(icon, bitmap);
  const int32_t stride = box < 8 ? kScreenStride : kViewportStride;
  uint8_t* destination = box < 8 ? d.screen : d.viewportBuffer;
  const int32_t width = box < 8 ? kScreenWidth : kViewportWidth, height = box < 8 ? kScreenHeight : kViewportHeight;
  // The icon is drawn whole or not at all; + 15 is its last column or row.
  if (!destination || entry.x < 0 || entry.y < 0 || entry.x + 15 >= width || entry.y + 15 >= height) return;
  // byteRects is shared with other drawing code, so its value is put back after the blit.
  const int16_t saved = d.byteRects;
  d.byteRects = 0;
  BlitBitmap(bitmap, destination,
             ScreenRect{entry.x, static_cast<int16_t>(entry.x + 15), entry.y, static_cast<int16_t>(entry.y + 15)}, 0, 0,
             8, static_cast<int16_t>(stride), -1);
  d.byteRects = saved;
}
