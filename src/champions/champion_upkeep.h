// The champions' upkeep between their actions: the slow heartbeat (mana,
// food, water, stamina, health, attributes), pending damage made real,
// poison, torches and the light, the move time a load costs, waking the
// party, the champion nearest a side, the scent trail and the leader.
#pragma once

#include <cstdint>

void UpdateCharacters();
void ApplyPendingDamage();
// One poison step of at least 1 damage; a next step 36 ticks later while
// some amount is left.
void PoisonCharacter(int32_t champion, int32_t amount);
void UpdateLightLevel();
void BurnTorches();
int32_t GetChampionMoveTime(int32_t champion);
void WakeUpParty();
// The living champion nearest the square (x, y) next to the party, the cell
// breaking ties; -1 none.
int32_t FindChampionNearestCell(int32_t x, int32_t y, int32_t cell);
// 1 + the newest scent entry of the current level's square (x, y); 0 none.
int32_t FindScentAt(int32_t x, int32_t y);
void SetPartyLeader(int32_t champion);
void HandleStatusBoxClick(int32_t champion, int32_t x, int32_t y);
// The four positions of the square (x1, y1) nearest first to the side toward
// (x2, y2); the cell breaks ties.
void CellsByCloseness(uint8_t order[4], int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cell);
