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
  // ---- for the spells
  // The champion's mastery level (1 up) of a skill (0-19). Default: the
  // missing-service failure, 1.
  int32_t (*DetermineMastery)(int32_t champion, int32_t skill);
  // Experience for a skill from a source (4 a failed spell, 5 a cast one).
  // Default: the missing-service failure.
  void (*AdjustSkills)(int32_t champion, int32_t skill, int32_t amount, int32_t source);
  // An object put into one of the champion's possession slots (0-29).
  // Default: the missing-service failure.
  void (*PlaceCharacterPossession)(int32_t champion, int32_t slot, RN object);
  // A shield of a kind over the party, cast by a champion, for some ticks,
  // paid with mana or not. Default: the missing-service failure.
  void (*AddPartyShield)(int32_t champion, ShieldKind kind, int32_t ticks, bool payMana);
  // ---- what flies, and the delays of actions, for the layers below
  // A missile of `thing` from cell `position` of square (x, y) of the current
  // level in `direction` (kind 0 a throw, a shot or a spell: no impact on
  // the start square; 1 a wall launcher's); the index of its timer, -1 when
  // none was launched. Default: the missing-service failure, -1.
  int32_t (*LaunchProjectile)(RN thing, int32_t x, int32_t y, int32_t position, int32_t direction,
                              int32_t energy, int32_t damage, int32_t step, int32_t kind);
  // The champion cannot act for `ticks` more ticks; the index of its action
  // timer. Default: the missing-service failure, -1.
  int32_t (*DisableChampionAction)(int32_t champion, int32_t ticks);
};

extern const ChampionService kChampionDefaults;
extern ChampionService champions;
