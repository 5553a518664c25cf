// The object in the leader's hand and what the party does with objects:
// taking it out of the hand, weights, the objects wall actuators and
// launchers make, and throwing.
#pragma once

#include <cstdint>

#include "common/rn.h"

// Empties the hand (the pointer loses the object, the leader's load its
// weight): the RN that was held, RNnul when none.
RN RemoveObjectFromHand();
// Tenths of a kilogram; a chest with everything in it.
int32_t GetObjectWeight(RN r);
// A new object for an actuator's kind: RNnul when the kind makes nothing or
// its database is full.
RN CreateObjectOfKind(int32_t kind);
int32_t ThrowStaminaCost(RN r);

// hand: a possession slot 0-29, or negative for the object in hand; side 0
// left, 1 right; actionTicks, energy, damage and step -1 for their defaults.
// With record the event (x, y, code) goes to the record file first. 1 when
// something was thrown.
int32_t ThrowObject(int32_t champion, int32_t hand, int32_t side, int32_t actionTicks, int32_t energy,
                    int32_t damage, int32_t step, bool record, int32_t x, int32_t y, int32_t code);
// The leader throws the object in hand; 0 without a leader.
int32_t ThrowObjectInHand(int32_t side, bool record, int32_t x, int32_t y, int32_t code);
