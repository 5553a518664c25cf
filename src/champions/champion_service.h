// What the champions, combat and magic provide and have not built yet: the
// command processor's champion commands, the party mover's loads and wounds,
// the objects' weights and icons, the champions' part of the screen. Every
// default is the missing-service failure (a game without them would play
// differently), answers 0, except the drawing-only slots, which do nothing.
// The upkeep, timers and drawing the game loop and the game's start ask of
// the champions do nothing while the party has no champions (so that a
// dungeon can be walked before they are built), and are the missing-service
// failure once there are champions.
#pragma once

#include <cstdint>

#include "common/game_codes.h"
#include "common/rn.h"

// The party shields a spell or an action can raise.
enum class ShieldKind : int16_t { kSpell = 0, kFire = 1 };
struct Character;

struct ChampionService {
  // The inventory of a champion (0 to 3) shown, or hidden (4).
  void (*ShowHideInventory)(int16_t champion);
  void (*HandleStatusBoxClick)(int16_t champion, int16_t x, int16_t y);
  void (*ExchangeCursorWithSlot)(int16_t slot);
  int32_t (*GetMaxLoad)(int32_t champion);
  void (*DecrementStamina)(int32_t champion, int32_t amount);
  int32_t (*FindChampionNearestCell)(int32_t x, int32_t y, int32_t direction);
  // The damage actually taken.
  int32_t (*DamageCharacter)(int32_t champion, int32_t amount, WoundMask wounds, DamageKind kind);
  int32_t (*GetChampionMoveTime)(int32_t champion);
  // The weight of an object in tenths of a kilogram.
  int32_t (*GetObjectWeight)(RN r);
  // Object icon `icon` as a 16 x 16 bitmap (8 bytes a row) into `bitmap`.
  void (*ExtractObjectIcon)(int16_t icon, uint8_t* bitmap);

  // Each tick: the champions' upkeep (every 64 ticks, 16 while resting), the
  // damage of the tick, torches burning down (every 512 ticks).
  void (*UpdateCharacters)();
  void (*ApplyPendingDamage)();
  void (*BurnTorches)();
  // The eye or mouth let go after a press.
  void (*ReleaseEye)();
  void (*ReleaseMouth)();
  // The light of the party's level and of its light sources.
  void (*UpdateLightLevel)();
  // The timers of the champions.
  void (*EndChampionAction)(int16_t champion);
  void (*RefillHandFromQuiver)(int16_t champion, int16_t slot);
  void (*PoisonCharacter)(int16_t champion, int16_t amount);
  // Drawing only (defaults: nothing): the action area (after the acting
  // champion changed), the spell area's picture, the spell area for a
  // caster, the movement arrows, the object in hand at a game's
  // start, all champions, a damage number taken away.
  void (*DrawActionArea)();
  void (*LoadSpellAreaGraphic)();
  void (*SelectSpellCaster)(int16_t champion);
  void (*DrawMovementArrows)();
  void (*TAG0138ec)();
  void (*RedrawAllChampions)();
  void (*HideDamageNumber)(int16_t champion);
  // ---- for the view
  // The party's scent entry at a square of the current level plus 1; 0
  // none. Default: 0 (the view then shows no footprints; play is the same).
  int32_t (*FindScentAt)(int32_t x, int32_t y);
  // The inventory's eye: the object in the hand described, or the
  // champion's statistics shown when the hand is empty.
  void (*DescribeObject)(RN object);
  void (*ShowChampionStatistics)();
  // The open chest's slots packed before the food and water panel is drawn.
  void (*RepackChest)();
  // Draws what the champion's flags ask for: possessions, hands, status
  // boxes, the inventory panel, chests, descriptions, eating and drinking.
  // Default: nothing (it only draws; a game without it plays the same).
  void (*DrawChampionState)(int16_t champion);

  // ---- the fights' formulas and the champions' skills, for the monsters,
  // the scripts and the actions
  int32_t (*ThrowingDistance)(int32_t champion, int32_t hand);
  int32_t (*DetermineQuickness)(const Character& ch, const char* prefix);
  int32_t (*IsCharacterLucky)(Character& ch, int32_t need, const char* prefix);
  int16_t (*Tag016426)(const Character& ch, int32_t attribute, int32_t value);
  int32_t (*Tag01680a)(int32_t champion, int32_t slot);
  void (*AdjustSkills)(int32_t champion, int32_t skill, int32_t amount, int32_t source);
  int32_t (*DetermineMastery)(int32_t champion, int32_t skill, const char* prefix);
  // ---- what the champions' upkeep asks of the possessions and the panels
  // The object taken out of a possession slot (its bonuses undone), RNnul
  // when the slot was empty.
  RN (*RemoveCharacterPossession)(int16_t champion, int16_t slot);
  // The name of the object in the hand written again.
  void (*DrawHandObjectName)();
  // The spell area's caster tabs drawn again. Default: nothing (drawing only).
  void (*DrawSpellCasterTabs)();
  // ---- what the end of an action and of a damage number ask of the
  // possessions and the status boxes
  // Whether slot `slot` holds ammunition for the launcher in `launcherSlot`.
  // Default: the missing-service failure, false.
  bool (*HasAmmoForLauncher)(int32_t champion, int32_t launcherSlot, int32_t slot);
  // The object put into a free slot 0-37 the caller has checked.
  void (*PlaceCharacterPossession)(int32_t champion, RN object, int32_t slot);
  // The champion's portrait in its status box. Default: nothing (drawing only).
  void (*DrawChampionPortrait)(int16_t champion);
  // ---- for the party's actions in the view and the object transfers
  // The object becomes the one held on the pointer.
  void (*ObjectToCursor)(RN object, bool redrawLater);
  // A missile carrying the thing from a cell of the square: the index of its
  // timer, -1 when no missile record is free.
  int32_t (*LaunchProjectile)(RN thing, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t energy,
                              int32_t damage, int32_t step, int32_t kind);
  // ---- what a rebirth from bones asks of the champions: a dead champion of
  // the party lives again; a stored champion's record read (and, without
  // keep, taken out of the store: false when it is not all there) and stored.
  void (*ReviveChampion)(int16_t champion);
  bool (*FetchCharacterRecord)(Character* out, int32_t id, bool keep);
  void (*StoreCharacterRecord)(const Character& ch);
  // ---- for the spells (until the action area is built)
  // A shield of a kind over the party, cast by a champion, for some ticks,
  // paid with mana or not. Default: the missing-service failure.
  void (*AddPartyShield)(int32_t champion, ShieldKind kind, int32_t ticks, bool payMana);
  // The champion cannot act for the ticks: the index of the action timer.
  int32_t (*DisableChampionAction)(int32_t champion, int32_t ticks);
  // A copy of the champion with the id, in the party or in the dungeon's
  // champion records; false when there is none.
  bool (*GetCharacterById)(Character* out, int32_t id);
  // The icons of the hand, the hands and the open inventory drawn again where
  // their object changed. Default: nothing (it only draws).
  void (*RefreshChangedIcons)();
  // ---- the possessions for the magic, the scripts and the actions
  // The allowed-slot mask of an object and the mask of a slot 0-37.
  uint16_t (*AllowedSlots)(RN object);
  uint16_t (*SlotMask)(int32_t slot);
  // The curse bit of a weapon, clothing or misc object, the bonus of a
  // holder taken off and put back around the change.
  void (*SetObjectCurse)(RN object, bool cursed);
  // The script word DESCRIBE.
  void (*SetCustomDescription)(int32_t location, int32_t index, int32_t colour);
  // ---- what the actions ask of the possessions and the magic
  // The action menu closed: 1 when one was open. Default: the missing-service failure.
  int16_t (*CloseActionMenu)();
  // The box of a champion's action hand drawn. Default: nothing (drawing only).
  void (*DrawActionHandIcon)(int16_t champion);
  // A spell missile launched from the champion: its timer, -1 when none flew.
  int32_t (*CastProjectileSpell)(int16_t champion, RN spell, int32_t power, int32_t mana);
  // An object shot from the champion's hand.
  void (*LaunchFromChampion)(int16_t champion, RN object, int32_t energy, int32_t damage, int32_t step);
  // Light that fades back in steps of `amount` after `ticks`.
  void (*AddTimedLight)(int16_t amount, int32_t ticks);
  // ---- for the game below the champions
  // A slot of a champion set to an object as it is, without the bonuses and
  // loads of placing a possession (the throw's moment in the action hand,
  // the possession filters run): the object it held.
  RN (*SetPossessionSlot)(Character& champion, int32_t slot, RN object);
  // A mirror touched: its champion offered (the mirror's portrait number).
  void (*AddChampionFromMirror)(int32_t portrait);
};

extern const ChampionService kChampionDefaults;
extern ChampionService champions;
