// The working set of one monster AI call, shared by the decision tree
// (monster_ai.cpp), perception and movement (monster_moves.cpp) and attacks
// (monster_attacks.cpp). It lives on the stack of MonsterAI for one call.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "common/table_images.h"
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/timer_record.h"

// Fields of a MonsterType, read in machine order.
struct MonsterTypeView {
  const MonsterType* t;
  uint16_t Word(int32_t offset) const { return LoadWord(t->bytes + offset); }
  uint16_t Flags() const { return Word(2); }
  int32_t HorizSize() const { return Flags() & 3; }
  bool Has(uint16_t flag) const { return (Flags() & flag) != 0; }
  int32_t TimePerMove() const { return t->bytes[6]; }
  int32_t AttackTicks() const { return t->bytes[7]; }
  int32_t SightDistance() const { return Word(14) & 15; }
  int32_t SmellingDistance() const { return (Word(14) >> 8) & 15; }
  int32_t AttackRange() const { return (Word(14) >> 12) & 15; }
  int32_t Bravery() const { return (Word(16) >> 4) & 15; }
  int32_t AttackExperience() const { return (Word(16) >> 8) & 15; }
  int32_t TeleportRefusal() const { return (Word(16) >> 12) & 15; }
};

constexpr uint16_t MTF_SEES_ALL = 0x0004;
constexpr uint16_t MTF_BLOCKED = 0x0008;
constexpr uint16_t MTF_RANDOM_TARGET = 0x0010;
constexpr uint16_t MTF_LEVITATING = 0x0020;
constexpr uint16_t MTF_NON_MATERIAL = 0x0040;
constexpr uint16_t MTF_SEES_INVISIBLE = 0x0800;
constexpr uint16_t MTF_SEES_IN_DARK = 0x1000;
constexpr uint16_t MTF_INVINCIBLE = 0x2000;

inline MonsterTypeView TypeOf(int32_t type) { return MonsterTypeView{&GetMonsterType(type)}; }

struct MonsterWork {
  int32_t x = 0, y = 0;
  int32_t timeFunc = 0;
  int32_t tuau = 0;  // the timer's ticks until the group's next alternate update
  RN group = RNeof;
  MonsterRecord* record = nullptr;
  // The group's active entry; a group without a valid one (a damaged save)
  // works on the scratch copy, so no write lands outside the table.
  ActiveGroup* entry = nullptr;
  ActiveGroup scratch{};
  int32_t typeNumber = 0;
  MonsterType typeCopy{};
  MonsterTypeView Type() const { return MonsterTypeView{&typeCopy}; }
  TimerRecord timer{};
  uint32_t i60 = 0;
  int32_t w54 = 0;
  int32_t movePeriod = 0;
  int32_t fear = 0;
  int32_t indexOfLastMonster = 0;
  int32_t horizSize = 0;
  bool invincible = false;
  int32_t dx = 0, dy = 0;
  int32_t lastSight = 0;  // the last sight distance the decision found
  int32_t lastMoveDirection = 0;
  bool jumped = false;       // the last jump of an invincible group took place
  bool from29Fear6 = false;  // the step began in the damage reaction of a group fighting as individuals
  MonsterAIState state{};
};

// ---- the decision tree's helpers (monster_ai.cpp)
void AddRandomDelay(TimerRecord* timer, int32_t n);
void EnsureAlternateUpdate(uint32_t* i60, ActiveGroup* group);
void Set_Monster_Timer(MonsterWork& w, uint32_t i60, int32_t tuau, bool processingATimer);
void QueueMonsterTimer(TimerRecord* timer, uint32_t alternateUpdateTime);
void QueueGroupMoveTimer(MonsterWork& w, bool processingATimer);
// AddRandomDelay by the move period, then the group timer.
void Requeue(MonsterWork& w);
void FightAsIndividuals(MonsterWork& w, bool extraDelay);
void ResetGroupTimersOf(MonsterWork& w);
void SetFear(MonsterWork& w, int32_t fear);
void SetTarget(MonsterWork& w, int32_t x, int32_t y);

// ---- perception and movement (monster_moves.cpp)
using CellTest = int32_t (*)(int32_t x, int32_t y);
int32_t HasLineOfSight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CellTest test);
int32_t LineOfSightTest(int32_t x, int32_t y);
int32_t SmellTest(int32_t x, int32_t y);
int32_t GroupSeesParty(const MonsterWork& w, int32_t member, int32_t x, int32_t y);
int32_t GroupSmellsParty(const MonsterWork& w, int32_t x, int32_t y);
bool PossibleMove(const MonsterTypeView& type, int32_t x, int32_t y, int32_t direction, bool permission);
int32_t FirstPossibleMove(const MonsterTypeView& type, int32_t x, int32_t y, bool permission);
bool TryStepDirection(const MonsterTypeView& type, int32_t x, int32_t y, int32_t direction);
void TurnGroupMember(MonsterWork& w, int32_t direction, int32_t member, bool pair);
void TurnGroupMembers(MonsterWork& w, int32_t direction);
void TurnMembersRandomly(MonsterWork& w, int32_t direction, bool moved);
// The steps: a non-zero result is MoveObject's, passed back.
int32_t MoveGroupStep(MonsterWork& w, int32_t direction, bool permission);
int32_t TryMoveGroup(MonsterWork& w, int32_t start);
int32_t MoveTowardParty(MonsterWork& w);
int32_t HeadForTarget(MonsterWork& w);
int32_t ChooseMoveDirection(MonsterWork& w);
int32_t Process_Invincible(MonsterWork& w, int32_t direction);
int32_t Process_Invincible_And_Finish(MonsterWork& w, bool moved);
void Standard_Finish(MonsterWork& w, bool moved);

// ---- attacks (monster_attacks.cpp)
int32_t TAG00c9c0(MonsterWork& w, int32_t member);
int32_t ThingsInTheWay(int32_t kind, int32_t x, int32_t y, int32_t position, MonsterAIState* ai);

// Bits of the direction flags kept in single words of the game record.
inline bool DirectionFlag(int16_t word, int32_t direction) { return (word >> (direction & 3)) & 1; }
inline int16_t WithDirectionFlag(int16_t word, int32_t direction) {
  return static_cast<int16_t>(word | 1 << (direction & 3));
}
