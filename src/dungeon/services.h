// What the record databases use of Parts that are not built into this library:
// the game tables that the main graphics file carries, and the reclaim of an
// old object when a database is full (it walks levels and cells). Each slot is
// filled by an explicit call at start-up by the code that builds the service;
// tests put doubles in them.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct DSADescriptor;  // the scripting machine's program of one DSA
struct TimerRecord;

struct DungeonServices {
  // The ObjectType of an item from the object-information table: 255 for
  // RNnul and when GetObjectInfoIndex gives -1. Default: the missing-service
  // failure (naming objects without the table would silently be wrong).
  int32_t (*GetObjectType)(RN r);
  // The entry of the 16-entry torch table for a lit torch's charges.
  // Default: the missing-service failure, 0.
  int32_t (*TorchTypeOffset)(int32_t charges);
  // The 16-bit flags word (byte 2) of MonsterType n (0-26). Default: the
  // missing-service failure, 0.
  uint16_t (*MonsterTypeFlags)(int32_t monsterType);
  // Frees an old object of database db for reuse when NewRecord gave none.
  // Default: nothing to reclaim (RNnul), as for a database whose objects are
  // all kept.
  RN (*AllocateRecordOrDiscard)(RN& r, int32_t db);

  // Reads n bytes of the dungeon data (unpacked when the file is
  // compressed); false when fewer than n come. Default: the dungeon reader's
  // own (ReadDungeonBytes of dungeon/dungeon_file.h).
  bool (*ReadDungeonBytes)(void* buffer, int32_t n);

  // One DSA through the checked stream, in the form the game files keep.
  // false on a damaged block (after its message). Default: none (null): a
  // file that carries scripts is refused with a message, since a game
  // without its scripts would play differently.
  bool (*ReadDSA)(DSADescriptor* descriptor);
  bool (*WriteDSA)(const DSADescriptor* descriptor);

  // The viewport overlay of the custom graphics file. Select loads overlay
  // id (0 up) with its four drawing parameters and sets overlayActive when it
  // was loaded; Get gives the current overlay id and parameters, false when
  // none is in use. Defaults: no overlays (overlayActive cleared; none).
  void (*SelectViewportOverlay)(int32_t id, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
  bool (*GetViewportOverlay)(int32_t* id, int32_t parameters[4]);
  // ---- what the levels, chains and active groups use of the game simulation
  // Each default is the missing-service failure unless it says otherwise.
  // Queues a timer record in the game's timer queue.
  void (*QueueTimer)(const TimerRecord& r);
  // Deletes every monster timer of square (x, y) of the current level.
  void (*DeleteMonsterTimersAt)(int32_t x, int32_t y);
  // Plays a sound at a square of the current level. Default: nothing (a game
  // without sound).
  void (*RequestSound)(int32_t sound, int32_t x, int32_t y, int32_t mode);
  // The reclaim of a full database (the square is on the current level):
  // a monster group removed as a kill (its kill reported, its possessions
  // dropped, the group deleted and its record freed);
  void (*DiscardMonsterGroup)(RN group, int32_t x, int32_t y);
  // an item taken off the map (moved to x -1);
  void (*MoveObjectOffMap)(RN r, int32_t x, int32_t y);
  // a missile's flight timer deleted, and the missile ended (its record freed)
  // once it has left its square.
  void (*DeleteMissileTimer)(RN missile);
  void (*EndMissile)(RN missile, RN chain, int32_t x, int32_t y);

  // ---- what the dungeon reader uses of the timer queue (a new game)
  // Grows the game's timer queue to at least n records; its capacity; drops
  // every timer and queues the watchdog. Defaults: no timer queue (nothing
  // to grow, capacity 0, nothing to reset).
  void (*GrowTimerQueue)(int32_t n);
  int32_t (*TimerQueueCapacity)();
  void (*ResetTimerQueue)();
  // ---- what saving and loading use of other Parts
  // The dungeon part of the open game file d.gameFile, read from its
  // position: for a new game (d.newGame set) the whole dungeon file with its
  // extended features, for a saved game what follows the save blocks (also
  // when a game is reloaded). 1 when it was read and converted, 0 when it is
  // short or damaged (nothing reported: the caller tells the player).
  // Default: the missing-service failure, 0.
  int32_t (*ReadDungeon)();
  // Writes the dungeon part of a save to d.gameFile in the current form,
  // every block checked; false when a write failed. Default: the
  // missing-service failure, false.
  bool (*WriteDungeonPart)();
  // The fingerprint of the file of an open handle from its position to its
  // end (two words; the first never 0); the file is left at its start.
  // Default: the missing-service failure (both words 0).
  void (*ComputeFileSignature)(int handle, uint32_t* first, uint32_t* second);
  // The weight of an object in tenths of a kilogram. Default: the
  // missing-service failure, 0.
  int32_t (*GetObjectWeight)(RN r);
  // Puts the side panels to rest before a save: an open chest repacked, the
  // movement, action and spell areas shaded. Default: nothing (no screen).
  void (*ShadePanelsForSave)();
  // Draws the whole game screen again after a dialog. Default: nothing.
  void (*RedrawGameScreen)();
  // The "game was loaded" object event (kind 1) for the object in hand,
  // through the object-event filters. Default: nothing (no filters).
  void (*AnnounceLoadedObject)(RN objectInHand);
  // The message area's expiry times follow a jump of the game time.
  // Default: nothing (no message area).
  void (*RebaseMessageTimes)(uint32_t time);
  // The viewport overlay's buffers freed before a load. Default: nothing.
  void (*FreeViewportOverlay)();
  // Opens and closes the main graphics file once, so that it is compared
  // with the signatures the loaded game names. Default: nothing.
  void (*CheckGraphicsFile)();
  // The background discard starts again from its first step. Default:
  // nothing (no discard).
  void (*RestartSmartDiscard)();
  // One pass of the background discard (a play file asks for one). Default:
  // nothing (no discard).
  void (*SmartDiscard)(int32_t pass);
  // The action area drawn again after the acting champion changed. Default:
  // nothing (no action area).
  void (*DrawActionArea)();
};

extern DungeonServices dungeonServices;

void ResetDungeonServices();
