// The checks a loaded champion block must pass: what no game can produce is
// refused, and timer indexes that name no timer of their champion read as none.
#pragma once

#include <cstdint>

// "" when the champion block (in memory order, kChampionBlockSize bytes) is
// one a game can produce for that many champions and that caster; else why not.
const char* CheckLoadedChampions(const uint8_t* block, int32_t characterCount, int32_t spellCaster);
// Once the timer queue is in: an action timer index that names no queued
// type-11 timer of its champion, and a damage timer index that names no
// type-12 one, become none.
void RepairChampionTimerIndexes();
