// Explosions and clouds: a cloud record on a square with a cloud timer.
// Fireballs and lightning burst where they hit, poison clouds hurt what
// stands in them, a dying monster leaves a puff; each step of the timer hurts
// what is on the square, lets the cloud fade and at last removes it. A cage is
// a cloud of its own kind that a timer takes away again.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct MonsterAIState;
struct TimerRecord;

// Cloud types (the spell number of the thing that made the cloud) with their
// own behaviour.
constexpr int32_t kCloudFireball = 0;
constexpr int32_t kCloudLightning = 2;
constexpr int32_t kCloudHarmNonMaterial = 3;
constexpr int32_t kCloudOpenDoor = 4;
constexpr int32_t kCloudPoison = 7;
constexpr int32_t kCloudMonsterDeath = 40;
constexpr int32_t kCloudCage = 50;
constexpr int32_t kCloudDelayed = 100;

// thing is an RNspell value. x of 256 or more carries two squares: the cloud
// goes on ((x >> 8) - 1, y >> 8) and the blow is aimed at (x & 0xff, y & 0xff).
// A cell of 255 fills the whole square. A square outside the current level
// makes nothing.
void CreateExplosion(RN thing, int32_t strength, int32_t x, int32_t y, int32_t cell, MonsterAIState* ai);
// The cloud timer's handler.
bool ProcessCloud(const TimerRecord& timer, uint16_t index);
// RNnul when no cloud record is free or the square is outside the level.
RN CreateCage(int32_t x, int32_t y);

// Whether record r lies in the chain of square (x, y) of the current level.
bool LiesOnSquare(RN r, int32_t x, int32_t y);
