// What a champion holds: the 30 possession slots and the eight of an open
// chest, the bonuses of held and worn objects, the curse bit, the object on
// the pointer (the leader's hand), the swap between the pointer and a slot,
// the quiver refill, and the object icons of the slot boxes.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "dungeon/database.h"

struct Character;

// The object taken out of a slot 0-37 (RNnul when it was empty).
RN RemoveCharacterPossession(int32_t champion, int32_t slot);
// Puts the object into a free slot 0-37 the caller has checked; RNnul does nothing.
void PlaceCharacterPossession(int32_t champion, RN object, int32_t slot);
// Adds (sign +1) or takes off (-1) the bonus the object gives in the slot.
void ApplyPossessionBonus(Character& ch, int32_t slot, int32_t sign, RN object);
void SetObjectCurse(RN object, bool cursed);
bool GetObjectCurse(RN object);
bool HasAmmoForLauncher(int32_t champion, int32_t launcherSlot, int32_t slot);
int32_t MoveWeaponToHand(int32_t champion, int32_t slot, int32_t hand);
void RefillHandFromQuiver(int32_t champion, int32_t hand);
void ObjectToCursor(RN object, bool redrawLater);
void ExchangeCursorWithSlot(int32_t box);
void TAG0138ec();
// The bonuses of every slot remembered from the objects lying there (after a
// load: the values already hold them).
void RebuildPossessionBonuses();
void ResetPossessionSlots(Character& ch);
void SetObjectImportant(RN object, bool important);
// Icon `icon` as a 16 x 16 bitmap, 8 bytes a row; an icon no sheet holds
// leaves the bitmap blank.
void ExtractObjectIcon(int32_t icon, uint8_t* bitmap);
// Remembers the icon in the box and draws it there (255: empty, nothing drawn).
void DrawSlotBoxIcon(int32_t box, int32_t icon);
// The name of the object in hand above the action area.
void DrawHandObjectName(RN object);
// The name of an object as the hand and the descriptions show it: bones
// carry their owner's name, separated by `separator`.
void ObjectDisplayName(RN object, char* out, int32_t size, const char* separator);
// An object event (six words) offered to the dungeon's object-event filter.
void OfferObjectEvent(int32_t event[6]);
// The database of an object; DB_NONE for RNnul, RNeof and spells (no box).
DatabaseNumber ObjectDatabase(RN object);
// The object's allowed-slot mask from its object information; 0 for none.
uint16_t AllowedSlots(RN object);
// The slot's mask (slot codes 0-37); 0 outside.
uint16_t SlotMask(int32_t slot);
