// Object events: whenever the party handles an object (picks it up, puts it
// down, throws it, uses it on a wall, or a script moves it) the event is
// offered to the dungeon designer's object-event filter, which may change its
// words and cancels the action by setting the kind to kCancelled.
#pragma once

#include <cstdint>

#include "common/rn.h"

enum ObjectEventKind : int32_t {
  OE_LOADED = 1,           // after a game was loaded: the object in hand, or RNnul
  OE_PICKED_UP = 2,        // from the floor in the view
  OE_THROWN = 5,           // from the hand; the level word holds the side
  OE_PUT_DOWN = 7,         // on the floor or into the wall in front
  OE_TAKEN_FROM_WALL = 12, // a receptacle gives its object
  OE_PUT_INTO_WALL = 13,   // a receptacle takes the object in hand
  OE_EXCHANGE_GIVEN = 14,  // an exchanger takes the object in hand ...
  OE_EXCHANGE_TAKEN = 15,  // ... and gives its own
  OE_DISPENSED = 16,       // a dispenser is about to give a new object
  OE_USED_UP = 17,         // a keyhole consumes the key
  OE_TRANSFER_FROM_HAND = 18,
  OE_TRANSFER_TO_HAND = 19,
  OE_CANCELLED = 20,       // set by the filter
};

// The six words the filter sees, in their order.
struct ObjectEvent {
  int32_t object;    // the RN in the low 16 bits
  int32_t kind;
  int32_t level;     // the throw side for OE_THROWN
  int32_t x;
  int32_t y;
  int32_t position;  // the view cell for OE_PICKED_UP
};
static_assert(sizeof(ObjectEvent) == 6 * sizeof(int32_t));

// RNnul and every other word 0.
void InitObjectEvent(ObjectEvent* e);
// An event of one kind about an object on a square.
ObjectEvent MakeObjectEvent(ObjectEventKind kind, RN object, int32_t level = 0, int32_t x = 0, int32_t y = 0,
                            int32_t position = 0);
// Runs every script actuator of the filter's square in chain order over the
// event; nothing when the dungeon has no object-event filter.
void FilterObjectEvent(ObjectEvent* e);
// FilterObjectEvent, then whether the filter cancelled the action.
bool IsObjectEventCancelled(ObjectEvent e);
// The scripts' slot after a load: the kind-1 event about the object in hand.
void AnnounceLoadedObject(RN objectInHand);
