/*
 * Checks what a champion gains and loses when an object goes into or leaves one of his slots,
 * along with the pointer exchange, the slot drawing and the naming of owned bones. Each test calls
 * BuildWithEvents first, gets objects from Make, acts on them through the possession calls and
 * then compares fields of the global state d. The fixture's filter script appends the six
 * parameters of an object event to seen, which grows until a test clears it. Champions are indexed
 * from 0 in d.characters, while inventoryChampion and candidateChampion count from 1, with 0 for
 * none.
 */
#include "possessions_test.h"

#include "champions/inventory_panel.h"

namespace vyrtest {
namespace {

// Value tests for this before it reads an attribute, so it must differ from every ATTR_ index used
// in the table.
constexpr int kMana = 7;

// One object put into one slot of champion 0, and the change expected there. Make uses subtype for
// the record and its weight entry, and writes objectType into the object info. An amount of 0 says
// that this slot gives no bonus.
struct BonusCase {
  const char* what;
  DatabaseNumber db;
  int subtype, objectType, slot;
  int attribute;  // kMana: the maximum mana
  int amount;
};

// Every bonus row, and places where the same object gives nothing.
const BonusCase kBonuses[] = {
    {"the luck stone anywhere", DB_MISC, 10, 137, 20, ATTR_LUCK, 10},
    {"a strength sword in the action hand", DB_WEAPON, 22, 45, 1, ATTR_STRENGTH, 5},
    {"the same sword in the ready hand", DB_WEAPON, 22, 45, 0, ATTR_STRENGTH, 0},
    {"staff 20", DB_WEAPON, 1, 20, 1, kMana, 4},   {"staff 21", DB_WEAPON, 2, 21, 1, kMana, 4},
    {"staff 22", DB_WEAPON, 3, 22, 1, kMana, 4},   {"staff 40", DB_WEAPON, 4, 40, 1, kMana, 4},
    {"staff 61", DB_WEAPON, 5, 61, 1, kMana, 4},   {"wand 38", DB_WEAPON, 6, 38, 1, kMana, 1},
    {"wand 59", DB_WEAPON, 7, 59, 1, kMana, 1},    {"wand 41", DB_WEAPON, 8, 41, 1, kMana, 2},
    {"wand 58", DB_WEAPON, 9, 58, 1, kMana, 2},    {"rod 60", DB_WEAPON, 10, 60, 1, kMana, 6},
    {"rod 62", DB_WEAPON, 11, 62, 1, kMana, 10},   {"rod 63", DB_WEAPON, 12, 63, 1, kMana, 8},
    {"rod 64", DB_WEAPON, 13, 64, 1, kMana, 16},   {"rod 65", DB_WEAPON, 14, 65, 1, kMana, 7},
    {"rod 66", DB_WEAPON, 15, 66, 1, kMana, 5},    {"a staff in the backpack", DB_WEAPON, 13, 64, 15, kMana, 0},
    {"strength leggings", DB_CLOTHING, 1, 142, 4, ATTR_STRENGTH, 10},
    {"a wisdom helm", DB_CLOTHING, 2, 104, 2, ATTR_WISDOM, 10},
    {"a dexterity helm", DB_CLOTHING, 3, 140, 2, ATTR_DEXTERITY, 10},
    {"a fire mail", DB_CLOTHING, 4, 141, 3, ATTR_ANTI_FIRE, 12},
    {"a dexterity cloak worn", DB_CLOTHING, 5, 81, 3, ATTR_DEXTERITY, 8},
    {"the same cloak at the neck", DB_CLOTHING, 5, 81, 10, ATTR_DEXTERITY, 8},
    {"a warding amulet", DB_MISC, 11, 10, 10, ATTR_ANTI_MAGIC, 15},
    {"a warding amulet, other form", DB_MISC, 12, 11, 10, ATTR_ANTI_MAGIC, 15},
    {"a mana pendant", DB_MISC, 13, 122, 10, kMana, 3},
    {"the fire mail on the legs", DB_CLOTHING, 4, 141, 4, ATTR_ANTI_FIRE, 0},
};

// Covers only the maximum for attribute rows; the test compares current and minimum itself.
int Value(const Character& ch, int attribute) {
  return attribute == kMana ? ch.maxMana : GetAttributeMaximum(ch, attribute);
}

// All rows use champion 0 in turn, so each removal has to leave him exactly as he was, or the next
// row starts from a wrong record.
TEST_F(PossessionsTest, EachBonusIsGivenInItsSlotAndTakenBackExactly) {
  BuildWithEvents();
  for (const BonusCase& c : kBonuses) {
    SCOPED_TRACE(c.what);
    // A copy, because placing changes the record in d.
    const Character before = d.characters[0];
    const RN object = Make(c.db, c.subtype, c.objectType, 25);
    PlaceCharacterPossession(0, object, c.slot);
    const Character& ch = d.characters[0];
    EXPECT_EQ(Value(ch, c.attribute) - Value(before, c.attribute), c.amount);
    // kMana is not an attribute index and must not reach these accessors.
    if (c.attribute != kMana) {
      EXPECT_EQ(GetAttributeCurrent(ch, c.attribute) - GetAttributeCurrent(before, c.attribute), c.amount);
      EXPECT_EQ(GetAttributeMinimum(ch, c.attribute) - GetAttributeMinimum(before, c.attribute), c.amount);
    }
    EXPECT_EQ(ch.load, before.load + 25);
    EXPECT_EQ(RemoveCharacterPossession(0, c.slot), object);
    Character after = d.characters[0];
    after.flags = before.flags;  // the redraw requests are the only trace left
    // SameRecord compares all bytes, so a bonus taken off wrongly, a leftover load or a slot still
    // filled fails here even if the row's own attribute is right.
    EXPECT_TRUE(SameRecord(after, before));
  }
}

// A champion whose saved load counts less than he carries (0 here) ends at
// 0 when a possession leaves, not at a wrapped load of nearly 65536.
TEST_F(PossessionsTest, ALoadSavedTooSmallEndsAtZeroWhenAPossessionLeaves) {
  BuildWithEvents();
  const RN arrow = Make(DB_WEAPON, 30, 53, 35);
  PlaceCharacterPossession(0, arrow, 0);
  // Overwritten after the placing, which counts the arrow's 35. Taking 35 from 0 in 16 bits would
  // give 65501.
  d.characters[0].load = 0;
  EXPECT_EQ(RemoveCharacterPossession(0, 0), arrow);
  EXPECT_EQ(d.characters[0].load, 0);
}

TEST_F(PossessionsTest, ACurseCostsLuckOnlyInTheHandsAndBodyAndComesOffWithIt) {
  BuildWithEvents();
  // The starting luck is read, not assumed; the starting strength is 42, so the sword's bonus
  // shows as 47.
  const int luck = GetAttributeCurrent(d.characters[0], ATTR_LUCK);
  const RN sword = Make(DB_WEAPON, 22, 45);
  // Set on the record before the placing, so the backpack check really sees a cursed sword.
  GetWeaponRecord(sword)->SetCursed(true);
  PlaceCharacterPossession(0, sword, SLOT_BACKPACK_FIRST);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_LUCK), luck);
  MoveWeaponToHand(0, SLOT_BACKPACK_FIRST, SLOT_ACTION_HAND);
  // Only the first matching row counts: the curse, not the sword's strength.
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_LUCK), luck - 3);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_STRENGTH), 42);
  // Lifting the curse in the hand takes the penalty off and gives the bonus.
  SetObjectCurse(sword, false);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_LUCK), luck);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_STRENGTH), 47);
  // A curse written behind the possessions' back: taking the sword out
  // removes what it gave, not what it would give now.
  GetWeaponRecord(sword)->SetCursed(true);
  // Working the bonus out afresh from the cursed record would give back 3 luck and leave strength
  // at 47.
  RemoveCharacterPossession(0, SLOT_ACTION_HAND);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_LUCK), luck);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_STRENGTH), 42);
}

// The leggings give 10. The maximum would reach 245 and the current value 248, so both stop at
// 240; the minimum has room for the full 10 and ends at 20.
TEST_F(PossessionsTest, AttributeBytesStopAt240AndComeBackToTheirValue) {
  BuildWithEvents();
  Character& ch = d.characters[0];
  SetAttributeMaximum(ch, ATTR_STRENGTH, 235);
  SetAttributeCurrent(ch, ATTR_STRENGTH, 238);
  // ch is a reference and follows the changes; this copy keeps the old minimum.
  const Character before = ch;
  const RN leggings = Make(DB_CLOTHING, 1, 142);
  PlaceCharacterPossession(0, leggings, SLOT_LEGS);
  EXPECT_EQ(ch.attributes[ATTR_STRENGTH].maximum, 240);
  EXPECT_EQ(ch.attributes[ATTR_STRENGTH].current, 240);
  EXPECT_EQ(ch.attributes[ATTR_STRENGTH].minimum, 20);
  // Simply taking 10 from the capped bytes would leave 230 in both. To return to 235 and 238, the
  // removal must take off only the 5 and 2 that were really added.
  RemoveCharacterPossession(0, SLOT_LEGS);
  EXPECT_EQ(ch.attributes[ATTR_STRENGTH].maximum, 235);
  EXPECT_EQ(ch.attributes[ATTR_STRENGTH].current, 238);
  EXPECT_EQ(ch.attributes[ATTR_STRENGTH].minimum, before.attributes[ATTR_STRENGTH].minimum);
}

TEST_F(PossessionsTest, TorchesLightOnlyInAHandScrollsOpenOnlyInTheActionHand) {
  BuildWithEvents();
  const RN torch = Make(DB_WEAPON, 2, 4);
  PlaceCharacterPossession(0, torch, SLOT_BACKPACK_FIRST);
  EXPECT_FALSE(GetWeaponRecord(torch)->Lit());
  MoveWeaponToHand(0, SLOT_BACKPACK_FIRST, SLOT_READY_HAND);
  EXPECT_TRUE(GetWeaponRecord(torch)->Lit());
  RemoveCharacterPossession(0, SLOT_READY_HAND);
  EXPECT_FALSE(GetWeaponRecord(torch)->Lit());
  // A burning torch of a later type is left as it is.
  const RN burning = Make(DB_WEAPON, 3, 5);
  // Left as it is means unlit here: even the action hand does not set the mark for type 5.
  PlaceCharacterPossession(0, burning, SLOT_ACTION_HAND);
  EXPECT_FALSE(GetWeaponRecord(burning)->Lit());

  // Champion 0's action hand still holds the second torch, so the scroll goes to champion 1.
  const RN scroll = Make(DB_SCROLL, 0, 30);
  PlaceCharacterPossession(1, scroll, SLOT_READY_HAND);
  EXPECT_FALSE(GetScrollRecord(scroll)->ShownAsType30());
  RemoveCharacterPossession(1, SLOT_READY_HAND);
  PlaceCharacterPossession(1, scroll, SLOT_ACTION_HAND);
  EXPECT_TRUE(GetScrollRecord(scroll)->ShownAsType30());
  RemoveCharacterPossession(1, SLOT_ACTION_HAND);
  EXPECT_FALSE(GetScrollRecord(scroll)->ShownAsType30());
}

TEST_F(PossessionsTest, ALightNecklaceLightsThePartyWhileWorn) {
  BuildWithEvents();
  d.party.magicalLight = 5;
  const RN necklace = Make(DB_MISC, 14, 12);
  PlaceCharacterPossession(0, necklace, SLOT_BACKPACK_FIRST);
  EXPECT_EQ(d.party.magicalLight, 5);
  // The necklace leaves the backpack first, so that it never lies in two slots.
  RemoveCharacterPossession(0, SLOT_BACKPACK_FIRST);
  PlaceCharacterPossession(0, necklace, SLOT_NECK);
  // 5 plus the 30 that the fixture puts into lightAmounts[2].
  EXPECT_EQ(d.party.magicalLight, 35);
  // The charge count follows the wearing: 1 at the neck, 0 once it is off.
  EXPECT_EQ(GetMiscRecord(necklace)->Charges(), 1);
  RemoveCharacterPossession(0, SLOT_NECK);
  EXPECT_EQ(d.party.magicalLight, 5);
  EXPECT_EQ(GetMiscRecord(necklace)->Charges(), 0);
}

TEST_F(PossessionsTest, TheQuiverRefillsAnEmptyHandWithAnyWeapon) {
  BuildWithEvents();
  const RN dagger = Make(DB_WEAPON, 8, 28);
  const RN apple = Make(DB_MISC, 20, 168);
  // The apple lies in the first quiver slot, so the refill has to pass over an object that is no
  // weapon to reach the dagger.
  PlaceCharacterPossession(0, apple, SLOT_QUIVER_FIRST);
  PlaceCharacterPossession(0, dagger, SLOT_QUIVER_8);
  RefillHandFromQuiver(0, SLOT_READY_HAND);
  EXPECT_EQ(GetPossession(d.characters[0], SLOT_READY_HAND), dagger);
  EXPECT_EQ(GetPossession(d.characters[0], SLOT_QUIVER_8), RNnul);
  EXPECT_EQ(GetPossession(d.characters[0], SLOT_QUIVER_FIRST), apple);
}

TEST_F(PossessionsTest, ExchangingWithASlotAsksTheFilterAndSwapsHandAndSlot) {
  BuildWithEvents();
  const RN sword = Make(DB_WEAPON, 22, 45, 30), helm = Make(DB_CLOTHING, 2, 104, 15);
  PlaceCharacterPossession(1, helm, SLOT_HEAD);
  ObjectToCursor(sword, false);
  EXPECT_EQ(d.characters[0].load, 30);  // the hand weighs on the leader
  // The head refuses a sword: nothing moves and no script is asked.
  d.tablesItem559.objectInfo[GetObjectInfoIndex(sword)].allowedSlots = 0x0001;
  d.inventoryChampion = 2;
  // Boxes from 8 on are the slots of the champion shown in the inventory, here champion 1. Lower
  // boxes are the status box hands, two for each champion.
  ExchangeCursorWithSlot(8 + SLOT_HEAD);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(d.objectInHand, sword);
  // A filter that cancels kind 3 keeps both where they are.
  d.tablesItem559.objectInfo[GetObjectInfoIndex(sword)].allowedSlots = 0xFFFF;
  cancelKind = kObjectEventToSlot;
  ExchangeCursorWithSlot(8 + SLOT_HEAD);
  // One event only: the cancel comes before the helm is asked about. ASSERT, since seen[0] is read
  // next.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<int32_t>{sword, kObjectEventToSlot, 0, 1, SLOT_HEAD, 0}));
  EXPECT_EQ(GetPossession(d.characters[1], SLOT_HEAD), helm);
  // Allowed: the helm goes onto the pointer (event 4), the sword into the slot.
  cancelKind = -1;
  // Drops the cancelled event, so that index 1 is the helm's.
  seen.clear();
  ExchangeCursorWithSlot(8 + SLOT_HEAD);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (std::vector<int32_t>{helm, kObjectEventFromSlot, 0, 1, SLOT_HEAD, 0}));
  EXPECT_EQ(d.objectInHand, helm);
  EXPECT_EQ(GetPossession(d.characters[1], SLOT_HEAD), sword);
  // The weights changed places: the leader now bears the helm's 15 on the pointer, and champion 1
  // the sword's 30.
  EXPECT_EQ(d.characters[0].load, 15);
  EXPECT_EQ(d.characters[1].load, 30);
}

TEST_F(PossessionsTest, AStatusBoxHandIsRefusedForTheShownDeadOrMissingChampion) {
  BuildWithEvents(2);
  const RN sword = Make(DB_WEAPON, 22, 45);
  // With the pointer empty, an exchange that was not refused would lift this sword and show in
  // objectInHand.
  PlaceCharacterPossession(1, sword, SLOT_READY_HAND);
  struct Case {
    const char* why;
    int box;
    std::function<void()> arrange;
  };
  // Box 2 is champion 1's ready hand, and box 4 would belong to a third champion. In the last row
  // the candidate is champion 0, yet champion 1's box is refused too.
  const Case cases[] = {
      {"the shown champion", 2, [] { d.inventoryChampion = 2; }},
      {"a dead champion", 2, [] { d.characters[1].health = 0; }},
      {"a box beyond the party", 4, [] {}},
      {"a candidate at the mirror", 2, [] { d.candidateChampion = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Undoes what the previous row arranged; it has to come before arrange, or each refusal could
    // be owed to an earlier row.
    d.inventoryChampion = 0;
    d.candidateChampion = 0;
    d.characters[1].health = 100;
    c.arrange();
    ExchangeCursorWithSlot(c.box);
    EXPECT_EQ(d.objectInHand, RNnul);
    EXPECT_TRUE(seen.empty());
  }
}

TEST_F(PossessionsTest, AResumedGamePutsItsHandBackAndANewGameStartsEmptyHanded) {
  BuildWithEvents();
  const RN sword = Make(DB_WEAPON, 22, 45, 30);
  // Written directly, because ObjectToCursor would add the sword's weight to the leader as well.
  d.objectInHand = sword;
  d.characters[0].load = 30;  // saved with the hand's weight in it
  d.newGame = 0;
  TAG0138ec();
  EXPECT_EQ(d.objectInHandIcon, 45);
  EXPECT_EQ(d.EmptyHanded, 0);
  EXPECT_EQ(d.refreshPointerObject, 1);
  // Still 30: a second count of the hand would give 60.
  EXPECT_EQ(d.characters[0].load, 30);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0][1], kObjectEventResumed);
  d.newGame = 1;
  TAG0138ec();
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(d.objectInHandIcon, -1);
  EXPECT_EQ(d.EmptyHanded, 1);
  EXPECT_EQ(seen.back()[1], kObjectEventNewGame);
}

TEST_F(PossessionsTest, BonusesOfALoadedGameComeOffWithoutCountingTwice) {
  BuildWithEvents();
  // The saved values hold the leggings' strength already.
  const RN leggings = Make(DB_CLOTHING, 1, 142);
  SetPossession(d.characters[0], SLOT_LEGS, leggings);
  // 42 of his own plus the leggings' 10.
  SetAttributeMaximum(d.characters[0], ATTR_STRENGTH, 52);
  d.newGame = 0;
  // Has to run before the removal and must note the worn bonus without adding it. Adding it again
  // would give 62 and then 52 after the removal; not noting it would leave 52 as well.
  TAG0138ec();
  RemoveCharacterPossession(0, SLOT_LEGS);
  EXPECT_EQ(GetAttributeMaximum(d.characters[0], ATTR_STRENGTH), 42);
}

TEST_F(PossessionsTest, EmptySlotsShowTheirOutlinesAndWoundsRedden) {
  BuildWithEvents();
  d.inventoryChampion = 1;
  struct Case {
    int slot;
    bool wounded;
    int icon;
  };
  // The values fit 212 + 2 * slot for the hands and body, plus 1 for a wound: the head, slot 2,
  // gives 216 and wounded 217. Neck slot 10 and slot 13 fit 208 + slot - 10.
  const Case cases[] = {{SLOT_READY_HAND, false, 212}, {SLOT_HEAD, true, 217}, {SLOT_FEET, false, 222},
                        {SLOT_NECK, false, 208},       {13, false, 211},        {SLOT_POUCH, false, 204},
                        {20, false, 204}};
  for (const Case& c : cases) {
    // Assigned anew for each row, so a wound does not carry over to the next slot.
    d.characters[0].wounds = c.wounded ? static_cast<uint16_t>(1 << c.slot) : 0;
    DrawPossessionSlot(0, c.slot);
    EXPECT_EQ(d.tablesItem562.slotBoxes[8 + c.slot].icon, c.icon) << "slot " << c.slot;
  }
  // A chest in the action hand shows open in the panel, closed in the box.
  const RN chest = Make(DB_CHEST, 0, 144);
  SetPossession(d.characters[0], SLOT_ACTION_HAND, chest);
  DrawPossessionSlot(0, SLOT_ACTION_HAND);
  EXPECT_EQ(d.tablesItem562.slotBoxes[9].icon, 145);
  // With no inventory shown, the same call draws into the status box: box 1 is champion 0's action
  // hand, where box 9 was the panel's.
  d.inventoryChampion = 0;
  DrawPossessionSlot(0, SLOT_ACTION_HAND);
  EXPECT_EQ(d.tablesItem562.slotBoxes[1].icon, 144);
}

TEST_F(PossessionsTest, AnIconBeyondItsSheetIsBlank) {
  BuildWithEvents();
  uint8_t icon[128];
  // A filler other than 0, so the zeros must come from the call; it is renewed before the second
  // one.
  std::memset(icon, 0x5a, sizeof icon);
  ExtractObjectIcon(-3, icon);  // below the first sheet
  for (uint8_t b : icon) EXPECT_EQ(b, 0);
  std::memset(icon, 0x5a, sizeof icon);
  ExtractObjectIcon(5000, icon);  // no graphics loaded: nothing to copy
  for (uint8_t b : icon) EXPECT_EQ(b, 0);
}

TEST_F(PossessionsTest, BonesCarryTheirOwnersName) {
  BuildWithEvents();
  const RN bones = Make(DB_MISC, 5, 147);
  // Static, because d.objectNames still holds the pointer when the test returns.
  static uint8_t kBones[] = "BONES";
  d.objectNames[147] = kBones;
  std::memcpy(d.characters[1].name, "HALK", 5);
  // The owner is given by the champion's id, not by his index in the party.
  SetObjectOwner(bones, d.characters[1].id);
  char name[32];
  ObjectDisplayName(bones, name, sizeof name, " ");
  EXPECT_STREQ(name, "HALK BONES");
  // Same subtype and object type as the owned bones, so the name must come from the single record;
  // without an owner the separator is dropped too.
  const RN stray = Make(DB_MISC, 5, 147);
  ObjectDisplayName(stray, name, sizeof name, " ");
  EXPECT_STREQ(name, "BONES");
}

}  // namespace
}  // namespace vyrtest
