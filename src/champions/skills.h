// Skills: the mastery a champion has in each of his twenty skills, the
// experience earned in play and the level-ups it brings.
#pragma once

#include <cstdint>

// Skill argument flags of DetermineMastery; the skill is the low 14 bits.
constexpr int32_t kMasteryNoTemporary = 0x8000;  // leave the temporary experience out
constexpr int32_t kMasteryNoItems = 0x4000;      // leave the item bonuses out
constexpr int32_t kMasteryBase = kMasteryNoTemporary | kMasteryNoItems;

// The five values a dungeon script sets for the skill filter (its words 5-9).
extern int32_t adjustSkillsParameters[5];  // champions/champions_state.cpp

// The class of a skill: 0-3 themselves, a sub-skill (s - 4) / 4.
constexpr int32_t ClassOfSkill(int32_t skill) { return skill < 4 ? skill : (skill - 4) / 4; }

// The mastery level, 1 or more; 1 for a champion outside the party or a
// skill outside 0-19. With a prefix every step writes a trace line.
int32_t DetermineMastery(int32_t champion, int32_t skill, const char* prefix);
// Experience earned in play: scaled by the level and the last monster attack,
// seen by the dungeon's skill filter, then added. source is the caller's code.
void AdjustSkills(int32_t champion, int32_t skill, int32_t amount, int32_t source);
// The script's plain experience: the amount unchanged (nothing below 1).
void AddToSkill(int32_t champion, int32_t skill, int32_t amount);
// Raises the statistics for one new level of class 0-3.
void LevelUp(int32_t champion, int32_t skillClass);
