/*
 * Carries out the action a champion chose. ExecuteAttack fills the shared record with the target
 * square, skill and costs, lets the party-attack filter change it, and branches on the type left
 * there. The helpers run the filter again at their own steps, marked by a phase number, and mostly
 * act on the words it leaves. FinishAttack then takes delay, stamina and experience from the
 * record, so a helper changes a cost by changing its word. The fuse needs another routine, so that
 * action ends on a second entry, with record and result kept in between.
 */
#include "champions/champion_actions.h"

#include <algorithm>

#include "champions/action_area.h"
#include "champions/action_state.h"
#include "common/champion_fields.h"
#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/physical_attacks.h"
#include "champions/skills.h"
#include "champions/square_tests.h"
#include "common/game_record.h"
#include "display/message_area.h"
#include "display/sound_service.h"
#include "display/view_cells.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/moving_things.h"
#include "game/objects_in_hand.h"
#include "game/party_helpers.h"
#include "game/party_moves.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kActionHand = 1, kReadyHand = 0;

// For these skills ExecuteAttack works out a mana need; for the others it is 0.
bool IsWizardSkill(int32_t skill) { return skill == 3 || (skill >= 16 && skill <= 19); }

void QueuePartyTimer(TimerType type, uint32_t time, int16_t amount) {
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, time, static_cast<uint8_t>(d.partyLevel));
  t.type = type;
  t.priority = 0;
  SetTimerAmount(&t, amount);
  AddTimer(&timerQueue, t);
}

// The square one step from the party's in a direction.
void StepFromParty(int32_t direction, int32_t* x, int32_t* y) {
  *x = d.partyX;
  *y = d.partyY;
  StepPosition(direction & 3, 1, 0, x, y);
}

// Fires the weapon in the ready hand from the one in the action hand. Returns 0 when the two do
// not fit, 1 after a launch.
int32_t Shoot(AttackRecord& r, Character& ch) {
  const int32_t c = r.w[AW_CHAMPION];
  r.w[AW_PHASE] = AP_SHOOT;
  r.w[AW_V25] = 0;
  const RN ammo = ch.possessions[kReadyHand], launcher = ch.possessions[kActionHand];
  const WeaponInfo* a = GetDBNumber(ammo) == DB_WEAPON ? GetWeaponInfo(ammo) : nullptr;
  const WeaponInfo* l = GetDBNumber(launcher) == DB_WEAPON ? GetWeaponInfo(launcher) : nullptr;
  int32_t step = -1;
  if (a != nullptr && l != nullptr) {
    const int32_t lc = l->weaponClass, ac = a->weaponClass;
    // Launcher classes 16 to 31 need ammunition of class 10, and 32 to 47 need class 11; the
    // class's place in its range becomes the step. Launcher 20 with class 10 gives step 4, with
    // class 11 it gives -1. Other launchers take their class itself as the step, whatever weapon
    // is in the ready hand.
    if (lc >= 16 && lc <= 31) step = ac == 10 ? lc - 16 : -1;
    else if (lc >= 32 && lc <= 47) step = ac == 11 ? lc - 32 : -1;
    else step = lc;
  }
  if (step < 0) {
    // ShowAttackResult turns -2 into the ammunition text. The delay and stamina in the record
    // stay, so a failed shot still costs them.
    d.attackDamageShown = -2;
    r.w[AW_EXPERIENCE] = 0;
    RunPartyAttackFilter(r, MSG_CLEAR);
    return 0;
  }
  TurnChampionForward(ch);
  // The missile leaves the hand before the filter runs, so the script can change the energy,
  // damage and step of the shot but not call it off.
  champions.RemoveCharacterPossession(static_cast<int16_t>(c), kReadyHand);
  sound.RequestSound(SoundId::kAttack, Square{d.partyX, d.partyY}, SoundMode::kPartyLevel);
  r.w[AW_V26] = a->shotEnergy + l->shotEnergy;
  r.w[AW_V27] = (l->damage + DetermineMastery(c, 11, nullptr)) * 2;
  // A launcher damage of 10 and a mastery of 5 give (10 + 5) * 2 = 30.
  r.w[AW_V28] = step;
  r.w[AW_V25] = 1;
  RunPartyAttackFilter(r, MSG_CLEAR);
  // A missile holds its energy and damage in a byte and its step in four bits.
  champions.LaunchFromChampion(static_cast<int16_t>(c), ammo, std::clamp(r.w[AW_V26], 0, 255),
                               std::clamp(r.w[AW_V27], 0, 255), std::clamp(r.w[AW_V28], 0, 15));
  return 1;
}

int32_t Heal(AttackRecord& r, Character& ch) {
  int32_t missing = ch.maxHealth - ch.health;
  r.w[AW_PHASE] = AP_HEAL;
  if (missing <= 0) {
    r.w[AW_V25] = 0;
    RunPartyAttackFilter(r, MSG_CLEAR);
    return 0;
  }
  // Nothing healed without mana: the action is not carried out and earns nothing.
  if (ch.mana == 0) {
    r.w[AW_EXPERIENCE] = 0;
    return 0;
  }
  // Mastery sets the health given per step, at most 10. The floor of 1 below keeps the loop moving
  // when mastery or the script gives 0 or less.
  r.w[AW_V25] = std::min(10, DetermineMastery(r.w[AW_CHAMPION], 13, nullptr));
  r.w[AW_EXPERIENCE] = 2;
  RunPartyAttackFilter(r, MSG_CLEAR);
  const int32_t perStep = std::max(1, r.w[AW_V25]);
  // A step costs 2 mana and earns 2 experience, and mana is tested after the healing, so the step
  // that overdraws it still counts. With 5 mana, 30 health missing and 8 per step, mana goes 3, 1,
  // -1: three steps heal 24 and experience ends at 2 + 6 = 8, unless the script changed it.
  for (;;) {
    const int32_t heal = std::min(missing, perStep);
    AddToHealth(ch, static_cast<int16_t>(heal));
    r.w[AW_EXPERIENCE] += 2;
    AddToMana(ch, -2);
    if (ch.mana < 0) break;
    missing -= heal;
    if (missing == 0) break;
  }
  if (ch.mana < 0) ch.mana = 0;
  ch.flags |= CF_REDRAW_BARS;
  return 1;
}

int32_t Throw(AttackRecord& r, Character& ch) {
  TurnChampionForward(ch);
  // Picks the side from the champion's place relative to the party's facing: with facing 3,
  // positions 0 and 1 give side 1 and the others side 0.
  const int32_t side =
      (ch.position == ((d.partyFacing + 1) & 3) || ch.position == ((d.partyFacing + 2) & 3)) ? 1 : 0;
  r.w[AW_PHASE] = AP_THROW;
  // -1 means that the script has set no delay; the cancelled throw below tests for it.
  r.w[AW_DISABLE] = -1;
  r.w[AW_V25] = side;
  r.w[AW_V26] = 0;
  r.w[AW_V27] = d.partyFacing;
  r.w[AW_V28] = r.w[AW_V29] = r.w[AW_V30] = -1;
  RunPartyAttackFilter(r, MSG_CLEAR);
  // A throw the filter cancels delays the champion as the table says.
  if (r.w[AW_V26] != 0) {
    if (r.w[AW_DISABLE] < 0) r.w[AW_DISABLE] = d.tablesItem560.AttackExtra[42];
    return 0;
  }
  const int32_t thrown = ThrowObject(r.w[AW_CHAMPION], kActionHand, side, r.w[AW_DISABLE], r.w[AW_V28], r.w[AW_V29],
                                     r.w[AW_V30], false, 0, 0, 0);
  // The delay was already handed to ThrowObject, so it is cleared here to keep FinishAttack from
  // applying it a second time.
  if (thrown != 0) r.w[AW_DISABLE] = 0;
  return thrown;
}

void ClimbDown(AttackRecord& r) {
  int32_t x = 0, y = 0;
  StepFromParty(d.partyFacing, &x, &y);
  r.w[AW_X] = x;
  r.w[AW_Y] = y;
  // The party climbs down if the square ahead is a pit inside the level with no monster group in
  // it. The bounds test must come first, because the other tests read the square.
  if (IsInsideLevel(x, y) && RoomTypeOf(GetCellFlags(x, y)) == ROOM_PIT && FindMonsterGroup(x, y) == RNeof) {
    d.attackMovesObject = 1;
    MoveObject(RNparty, d.partyX, d.partyY, x, y, nullptr, nullptr);
    d.attackMovesObject = 0;
  } else {
    // A climb that cannot be made costs no delay.
    r.w[AW_DISABLE] = 0;
  }
  r.w[AW_PHASE] = AP_CLIMB;
  // Runs after the move, so the script can change what follows but not the climb itself.
  RunPartyAttackFilter(r, MSG_CLEAR);
}

void Freeze(AttackRecord& r, Character& ch) {
  int32_t ticks = 70;
  const RN hand = ch.possessions[kActionHand];
  const MiscRecord* misc = GetDBNumber(hand) == DB_MISC ? GetMiscRecord(hand) : nullptr;
  if (misc != nullptr && (misc->Type() == 42 || misc->Type() == 43)) {
    // The type is read before the object is removed and its record freed. These two types are used
    // up, while another object loses a charge instead.
    ticks = misc->Type() == 42 ? 30 : 125;
    const RN gone = champions.RemoveCharacterPossession(static_cast<int16_t>(r.w[AW_CHAMPION]), kActionHand);
    if (gone != RNnul) FreeRecord(GetRecordAddress(gone));
  } else {
    UseObjectCharge(ch);
  }
  r.w[AW_PHASE] = AP_FREEZE;
  r.w[AW_V25] = d.party.monsterFreezeCount;
  // The action fills the count to 200 at most: at 180, a freeze of 70 adds 20, and at 200 or more
  // it adds 0. The script may go past that, so the sum is clamped again to fit the byte.
  r.w[AW_V26] = std::max(0, std::min(ticks, 200 - r.w[AW_V25]));
  RunPartyAttackFilter(r, MSG_CLEAR);
  d.party.monsterFreezeCount =
      static_cast<uint8_t>(std::clamp(r.w[AW_V26] + d.party.monsterFreezeCount, 0, 255));
}

// The common end of every action: the filter's last word, then the costs.
int32_t FinishAttack(AttackRecord& r, int32_t result) {
  // The champion, costs and square are read after this call, so the script's last changes decide
  // who pays and how much.
  RunPartyAttackFilter(r, MSG_TOGGLE);
  const int32_t c = r.w[AW_CHAMPION];
  // Zero or a negative delay leaves the champion free to act, which covers the -1 of a throw that
  // failed.
  if (r.w[AW_DISABLE] > 0) champions.DisableChampionAction(c, std::min(r.w[AW_DISABLE], 32767));
  if (r.w[AW_STAMINA] != 0) DecrementStamina(c, r.w[AW_STAMINA]);
  if (r.w[AW_EXPERIENCE] != 0 && r.w[AW_SKILL] >= 0 && r.w[AW_SKILL] < kSkillCount) {
    AdjustSkills(c, r.w[AW_SKILL], r.w[AW_EXPERIENCE], 3);
    if (timerTrace && c >= 0 && c < d.characterCount)
      WriteTraceF(" Increase skill %02x by %02x to %02x\n", static_cast<unsigned>(r.w[AW_SKILL]),
                  static_cast<unsigned>(r.w[AW_EXPERIENCE]),
                  static_cast<unsigned>(GetSkillExperience(d.characters[c], r.w[AW_SKILL])));
  }
  champions.DrawChampionState(static_cast<int16_t>(c));
  // ExecuteAttack starts this word at 0, so monsters react here just when a later step or the
  // script has set it. The square is checked again because the script may have moved it.
  if (r.w[AW_REACT] != 0 && IsInsideLevel(r.w[AW_X], r.w[AW_Y])) simulation.MonsterAI(r.w[AW_X], r.w[AW_Y], -1, 0);
  return result;
}

void Return(int32_t result) {
  executeAttackState = ExecuteAttackStep::kStart;
  ReturnIntFromRoutine(result);
}

}  // namespace

void TurnChampionForward(Character& ch) {
  if (ch.facing != d.partyFacing) {
    ch.facing = static_cast<uint8_t>(d.partyFacing);
    ch.flags |= CF_REDRAW_FACING;
  }
}

// Takes one charge from the object in the action hand and stops at 0. Other kinds of object return
// without an icon refresh.
void UseObjectCharge(Character& ch) {
  const RN hand = ch.possessions[kActionHand];
  switch (GetDBNumber(hand)) {
    case DB_WEAPON:
      if (WeaponRecord* w = GetWeaponRecord(hand); w != nullptr && w->Charges() != 0) w->SetCharges(w->Charges() - 1);
      break;
    case DB_CLOTHING:
      if (ClothingRecord* w = GetClothingRecord(hand); w != nullptr && w->Charges() != 0) w->SetCharges(w->Charges() - 1);
      break;
    case DB_MISC:
      if (MiscRecord* w = GetMiscRecord(hand); w != nullptr && w->Charges() != 0) w->SetCharges(w->Charges() - 1);
      break;
    default:
      return;
  }
  champions.RefreshChangedIcons();
}

// Strengthens one of the party's shields and queues a timer that carries the same step. A result
// of 0 means that the mana did not cover the full price, not that the shield was left alone.
int32_t AddPartyShield(Character& ch, bool spellShield, int32_t amount, bool payMana) {
  int32_t result = 1;
  if (payMana) {
    if (ch.mana == 0) return 0;
    // With 1 to 3 mana the champion pays what he has and gets half the amount; with none, nothing
    // is added.
    if (ch.mana >= 4) {
      ch.mana = static_cast<int16_t>(ch.mana - 4);
    } else {
      ch.mana = 0;
      amount /= 2;
      result = 0;
    }
  }
  int16_t& shield = spellShield ? d.party.spellShield : d.party.fireShield;
  // An amount of 280 gives a step of 280 / 32 = 8; halved to 140 it gives 4. Above a shield of 50
  // the step is quartered, so 8 becomes 2. The timer still runs for the amount, not the step.
  int32_t step = amount / 32;
  if (shield > 50) step /= 4;
  shield = static_cast<int16_t>(std::min(32767, shield + step));
  QueuePartyTimer(spellShield ? TT_SPELL_SHIELD : TT_FIRE_SHIELD, d.gameTime + static_cast<uint32_t>(std::max(0, amount)),
                  static_cast<int16_t>(step));
  champions.RedrawAllChampions();
  return result;
}

// Launches a spell missile for the action and returns 1 if it flew. Too little mana weakens the
// spell instead of stopping it.
int32_t CastAttackSpell(AttackRecord& r, int32_t power, int32_t spell, int32_t manaNeeded) {
  Character& ch = d.characters[r.w[AW_CHAMPION]];
  TurnChampionForward(ch);
  if (ch.mana < manaNeeded) {
    // Power shrinks with the share of mana at hand: 150 with 2 of 5 mana gives 150 * 2 / 5 = 60.
    // It does not fall below 2, and the cost becomes the mana that is left.
    power = std::max(2, power * ch.mana / std::max(1, manaNeeded));
    manaNeeded = ch.mana;
  }
  r.w[AW_MANA] = manaNeeded;
  r.w[AW_PHASE] = AP_SPELL;
  r.w[AW_V25] = power;
  r.w[AW_V26] = spell;
  // Tells whether a charge is to be used; the script can set it to 0 to spare the object.
  r.w[AW_V27] = 1;
  RunPartyAttackFilter(r, MSG_CLEAR);
  const int32_t missile = champions.CastProjectileSpell(static_cast<int16_t>(r.w[AW_CHAMPION]),
                                                        static_cast<RN>(r.w[AW_V26]), std::clamp(r.w[AW_V25], 0, 255),
                                                        std::clamp(r.w[AW_MANA], 0, 32767));
  // A spell counts as cast when its missile flew.
  const int32_t flew = missile >= 0 ? 1 : 0;
  if (!flew) r.w[AW_EXPERIENCE] /= 2;
  // The charge goes even when no missile flew.
  if (r.w[AW_V27] != 0) UseObjectCharge(ch);
  return flew;
}

// Runs one action for the champion and type in the frame and returns its result. The record is a
// shared block, so it must stay untouched between the fuse's two entries.
void ExecuteAttack(const RoutineFrame& frame, const EngineEvent&) {
  AttackRecord& r = attackRecord;
  if (executeAttackState == ExecuteAttackStep::kAfterFuse) {
    Return(FinishAttack(r, executeAttackResult));
    return;
  }
  const int32_t c = frame.Int(0), type = frame.Int(1);
  if (c < 0 || c >= d.characterCount || d.characters[c].health == 0) {
    Return(0);
    return;
  }
  Character& ch = d.characters[c];
  PrepareAttackRecord(r);
  r.w[AW_CHAMPION] = c;
  r.w[AW_TYPE] = type;
  int32_t tx = 0, ty = 0;
  // The target square follows the champion's own facing, which can differ from the party's.
  StepFromParty(ch.facing, &tx, &ty);
  r.w[AW_X] = tx;
  r.w[AW_Y] = ty;
  const RN group = IsInsideLevel(tx, ty) ? FindMonsterGroup(tx, ty) : RNeof;
  d.attackTarget = group;
  if (group == RNeof) {
    r.w[AW_GROUP] = 0;
    r.w[AW_MONSTER_TYPE] = 99;
  } else {
    r.w[AW_GROUP] = group;
    const MonsterRecord* m = GetMonsterRecord(group);
    r.w[AW_MONSTER_TYPE] = m != nullptr ? m->MonsterType() : 99;
  }
  // The clamp is for the table reads below; the record keeps the type as passed, for the filter to
  // see.
  const int32_t t = std::clamp(type, 0, kAttackTypeCount - 1);
  const TablesItem560& tab = d.tablesItem560;
  r.w[AW_DISABLE] = tab.AttackExtra[t];
  r.w[AW_SKILL] = tab.AttackSkill[t];
  // The table's cost plus 0 or 1 at random.
  r.w[AW_STAMINA] = tab.Byte20046[t] + RandomBool();
  r.w[AW_EXPERIENCE] = tab.Byte20178[t];
  r.w[AW_REACT] = 0;
  const bool wizard = IsWizardSkill(r.w[AW_SKILL]);
  const int32_t wizardMastery = wizard ? DetermineMastery(c, r.w[AW_SKILL], nullptr) : 0;
  // Mastery lowers the need: 4 gives 7 - 4 = 3, and 6 or more gives 1.
  r.w[AW_MANA] = wizard ? 7 - std::min(6, wizardMastery) : 0;
  if (timerTrace || attackTrace) {
    WriteTraceF("%.8s attacks from %02x(%02x,%02x) to %02x(%02x,%02x)\n", ch.name, d.partyLevel, d.partyX, d.partyY,
                d.partyLevel, tx, ty);
    WriteTraceF("Skill number required = %02d\n", r.w[AW_SKILL]);
  }
  if (attackTrace) {
    WriteTraceF("Attack type = %d = %s\n", type, GetActionName(type));
    WriteTraceF("Byte20046[attackType=%d] = %d\n", type, tab.Byte20046[t]);
    WriteTraceF("staminaCost = Byte20046[attackType=%d] + Random(1) = %d\n", type, r.w[AW_STAMINA]);
    WriteTraceF("experiencedGained = Byte20178[attackType=%d] = %d\n", type, r.w[AW_EXPERIENCE]);
    if (wizard) {
      WriteTraceF("Skill %d is Wizard skill.  Mastery=%d\n", r.w[AW_SKILL], wizardMastery);
      WriteTraceF("neededMana = 7-min(6,Mastery) = %d\n", r.w[AW_MANA]);
    }
  }
  // Read before the filter runs, so the door case tests the square the champion faces, whatever
  // square the script then writes.
  const CellFlags target = IsInsideLevel(tx, ty) ? GetCellFlags(tx, ty) : 0;
  int32_t result = 1;
  // The script's first chance to change the action. A negative type drops it at no cost, because
  // FinishAttack is skipped.
  RunPartyAttackFilter(r, MSG_SET);
  if (r.w[AW_TYPE] < 0) {
    Return(0);
    return;
  }
  const char* trace = attackTrace ? "  " : nullptr;
  // The type a script left: only one of the table's types, else no step.
  const int32_t kind = r.w[AW_TYPE] < kAttackTypeCount ? r.w[AW_TYPE] : 0;
  auto noStep = [&](AttackPhase phase) {
    r.w[AW_PHASE] = phase;
    RunPartyAttackFilter(r, MSG_CLEAR);
  };
  // A blow with result 0 earns half the experience and costs half the delay, both rounded down: a
  // delay of 7 becomes 3.
  auto blow = [&] {
    result = AttackWithPhysicalForce(r, trace);
    if (result == 0) {
      r.w[AW_EXPERIENCE] /= 2;
      r.w[AW_DISABLE] /= 2;
    }
  };
  switch (kind) {
    case 2: case 7: case 13: case 18: case 19: case 30:
      // These types strike a door if the square has one with its low three bits at 4; otherwise
      // they are plain blows.
      if (RoomTypeOf(target) == ROOM_DOOR && (target & 7) == 4) {
        if (timerTrace) WriteTrace("Attack BASH/HACK/BERZERK/KICK/SWING/CHOP\n");
        sound.RequestSound(SoundId::kAttack, Square{d.partyX, d.partyY}, SoundMode::kPartyLevel);
        r.w[AW_PHASE] = AP_DOOR_BASH;
        // Replaces the type's own delay. It is set before the filter call, so the script can still
        // change it.
        r.w[AW_DISABLE] = 6;
        r.w[AW_V25] = ThrowingDistance(c, kActionHand);
        RunPartyAttackFilter(r, MSG_CLEAR);
        if (IsInsideLevel(r.w[AW_X], r.w[AW_Y]))
          TryDestroyDoor(r.w[AW_X], r.w[AW_Y], std::clamp(r.w[AW_V25], 0, 32767), false, 2);
        sound.RequestSound(SoundId::kObjectFall, Square{d.partyX, d.partyY}, DelayedSound(1));
      } else {
        blow();
      }
      break;
    case 6: case 9: case 14: case 15: case 16: case 17: case 24: case 25: case 28: case 29: case 31:
      blow();
      break;
    case 4: case 8: case 37: case 41:
      result = WarCryEtc(r, r.w[AW_X], r.w[AW_Y], trace);
      break;
    case 22:
      UseObjectCharge(ch);
      result = WarCryEtc(r, r.w[AW_X], r.w[AW_Y], trace);
      break;
    case 5:
      // The toss is put into the record first, so the script can decide which side comes up.
      r.w[AW_V25] = RandomBool();
      RunPartyAttackFilter(r, MSG_CLEAR);
      PrintExpandedText(r.w[AW_V25] != 0 ? "IT COMES UP HEADS" : "IT COMES UP TAILS", 4, true);
      break;
    case 20: result = CastAttackSpell(r, 150, RNspell + 0, r.w[AW_MANA]); break;
    case 21: result = CastAttackSpell(r, 150, RNspell + 3, r.w[AW_MANA]); break;
    case 23: result = CastAttackSpell(r, 180, RNspell + 2, r.w[AW_MANA]); break;
    case 27: {
      // Power runs from 100 to 227. Spell 0 fills half of the table's places, so it comes up three
      // times in six and 6, 7 and 3 once each.
      const int32_t power = 100 + RandomBelow(128);
      static constexpr int kSpells[6] = {6, 7, 3, 0, 0, 0};
      result = CastAttackSpell(r, power, RNspell + kSpells[RandomBelow(6)], r.w[AW_MANA]);
      break;
    }
    case 40: result = CastAttackSpell(r, 250, RNspell + 0, r.w[AW_MANA]); break;
    case 32: result = Shoot(r, ch); break;
    case 33: case 34:
      r.w[AW_V25] = 1;
      r.w[AW_V26] = 280;
      r.w[AW_PHASE] = AP_SHIELD;
      RunPartyAttackFilter(r, MSG_CLEAR);
      // Word 25 decides whether mana is paid; if the script clears it, the shield comes in full. A
      // shield short of mana keeps the object's charge but earns a quarter and delays half as
      // long.
      if (AddPartyShield(ch, kind == 33, r.w[AW_V26], r.w[AW_V25] != 0) != 0) {
        UseObjectCharge(ch);
      } else {
        r.w[AW_EXPERIENCE] /= 4;
        r.w[AW_DISABLE] /= 2;
      }
      break;
    case 35:
      TurnChampionForward(ch);
      CageAction(r.w[AW_X], r.w[AW_Y], r);
      noStep(AP_CAGE);
      break;
    case 36: result = Heal(r, ch); break;
    case 38:
      r.w[AW_PHASE] = AP_LIGHT;
      // Word 25 is the light added at once; words 26 and 27 are the step and time given to
      // AddTimedLight. The values are clamped after the filter, since a script can write whatever
      // it likes.
      r.w[AW_V25] = d.tablesItem562.lightAmounts[2];
      r.w[AW_V26] = -2;
      r.w[AW_V27] = 2500;
      RunPartyAttackFilter(r, MSG_CLEAR);
      d.party.magicalLight = static_cast<int16_t>(std::clamp(d.party.magicalLight + r.w[AW_V25], -32768, 32767));
      champions.AddTimedLight(static_cast<int16_t>(std::clamp(r.w[AW_V26], -15, 15)), std::max(0, r.w[AW_V27]));
      UseObjectCharge(ch);
      break;
    case 39: {
      // A mastery of 4 gives 5 plus 0 to 11, so 5 to 16 ticks.
      const int32_t ticks = 5 + RandomBelow(DetermineMastery(c, r.w[AW_SKILL], nullptr) + 8);
      QueuePartyTimer(TT_73, d.gameTime + static_cast<uint32_t>(ticks), 0);
      // The cap keeps the byte from wrapping round to 0.
      d.party.effect73Count = static_cast<uint8_t>(std::min(255, d.party.effect73Count + 1));
      noStep(AP_PARTY_EFFECT);
      UseObjectCharge(ch);
      break;
    }
    case 42: result = Throw(r, ch); break;
    case 43: {
      TurnChampionForward(ch);
      int32_t x = 0, y = 0;
      StepFromParty(d.partyFacing, &x, &y);
      r.w[AW_X] = x;
      r.w[AW_Y] = y;
      noStep(AP_FUSE);
      // Locals are lost when the routine returns, so the result is stored for the entry after the
      // fuse. That entry calls FinishAttack, which the return below skips.
      executeAttackResult = result;
      executeAttackState = ExecuteAttackStep::kAfterFuse;
      CallRoutine2(RID_AttemptFuse, r.w[AW_X], r.w[AW_Y]);
      return;
    }
    case 10: ClimbDown(r); break;
    case 11: Freeze(r, ch); break;
    // Types without a step of their own, and a type beyond the table, still run the filter and pay
    // their costs.
    default: noStep(AP_NO_STEP); break;
  }
  Return(FinishAttack(r, result));
}
