// Champions joining from mirrors: the mirror text, the candidate's record,
// its id and place, what it takes from behind the mirror; the store of
// champions; the scripts' roster changes and the rebirth from bones.
#include "champions/roster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "champions/champion_damage.h"
#include "dungeon/levels.h"
#include "joining_test.h"

namespace {

using vyrtest::JoiningTest;

// A mirror text from its fields; each test changes what it is about.
struct MirrorFields {
  std::string name = "HALK", title1 = "THE", title2 = "STRONG", sex = "M";
  std::string health = "AAHC", stamina = "BBBB", mana = "AABA";
  std::string attributes = "DCDDCCCDBBCCDD";
  std::string skills = "CDEFCDEFCDEFCDEF";
  std::string tail = "CIAAAAAAAAB";  // reincarnation letters and flags
  std::string Text() const {
    return name + "\n" + title1 + "\n" + title2 + "\n" + sex + "\n" + health + stamina + mana + "\n" + attributes +
           "\n" + skills + tail;
  }
};

struct Parsed {
  Character ch{};
  ReincarnationFactors f;
};
Parsed Read(const std::string& text) {
  Parsed p;
  p.f.attribute = p.f.health = p.f.third = -7;
  ReadMirrorText(text.c_str(), p.ch, p.f);
  return p;
}
std::string NameOf(const Character& ch) { return std::string(ch.name, strnlen(ch.name, 8)); }
std::string TitleOf(const Character& ch) { return std::string(ch.title, strnlen(ch.title, 20)); }

TEST(MirrorText, AValidTextDescribesTheWholeChampion) {
  const Parsed p = Read(MirrorFields{}.Text());
  EXPECT_EQ(NameOf(p.ch), "HALK");
  EXPECT_EQ(TitleOf(p.ch), "THESTRONG");  // the two lines joined without the break
  EXPECT_TRUE(p.ch.flags & CF_MALE);
  EXPECT_EQ(p.ch.health, 0x72);
  EXPECT_EQ(p.ch.maxHealth, 0x72);
  EXPECT_EQ(p.ch.maxStamina, 0x1111);
  EXPECT_EQ(p.ch.mana, 0x10);
  const int attributes[7] = {0x32, 0x33, 0x22, 0x23, 0x11, 0x22, 0x33};
  for (int a = 0; a < 7; ++a) {
    EXPECT_EQ(GetAttributeCurrent(p.ch, a), attributes[a]) << a;
    EXPECT_EQ(GetAttributeMaximum(p.ch, a), attributes[a]) << a;
    EXPECT_EQ(GetAttributeMinimum(p.ch, a), a == 0 ? 10 : 30) << a;
  }
  EXPECT_EQ(GetSkillExperience(p.ch, 4), 500u);
  EXPECT_EQ(GetSkillExperience(p.ch, 7), 4000u);
  EXPECT_EQ(GetSkillExperience(p.ch, 2), 7500u);  // a class is the sum of its four
  EXPECT_EQ(p.f.attribute, 2);
  EXPECT_EQ(p.f.health, 8);
  EXPECT_EQ(p.f.third, 0);
  EXPECT_EQ(p.ch.scriptFlags, 1u);
  MirrorFields f;
  f.sex = "F";
  EXPECT_FALSE(Read(f.Text()).ch.flags & CF_MALE);
}

// Every kind of fault in a text gives the built-in champion instead.
TEST(MirrorText, AnInvalidTextGivesTheBuiltInChampion) {
  struct Case {
    const char* what;
    void (*change)(MirrorFields&);
  } const cases[] = {
      {"name of 8", [](MirrorFields& f) { f.name = "ABCDEFGH"; }},
      {"title of 20", [](MirrorFields& f) { f.title1 = "ABCDEFGHIJ", f.title2 = "KLMNOPQRST"; }},
      {"sex", [](MirrorFields& f) { f.sex = "X"; }},
      {"health PPPP", [](MirrorFields& f) { f.health = "PPPP"; }},
      {"health above 999", [](MirrorFields& f) { f.health = "ADOI"; }},
      {"stamina 10000", [](MirrorFields& f) { f.stamina = "CHBA"; }},
      {"mana 901", [](MirrorFields& f) { f.mana = "ADIF"; }},
      {"a letter past P", [](MirrorFields& f) { f.mana = "AAQA"; }},
      {"an attribute letter", [](MirrorFields& f) { f.attributes[5] = 'Z'; }},
      {"short attributes", [](MirrorFields& f) { f.attributes = "DCDD"; }},
      {"a skill letter past R", [](MirrorFields& f) { f.skills[3] = 'S'; }},
      {"a flag letter past P", [](MirrorFields& f) { f.tail = "CIAAAAZ"; }},
      {"cut after the name", [](MirrorFields& f) { f.title1 = "", f.title2 = "", f.sex = ""; }},
  };
  for (const Case& c : cases) {
    MirrorFields f;
    c.change(f);
    const Parsed p = Read(f.Text());
    EXPECT_EQ(NameOf(p.ch), "BOGUS") << c.what;
    EXPECT_EQ(TitleOf(p.ch), "ILLEGAL HERO") << c.what;
    EXPECT_EQ(p.ch.health, 0x11) << c.what;
    EXPECT_EQ(GetSkillExperience(p.ch, 4), 500u) << c.what;
    EXPECT_EQ(p.ch.scriptFlags, 0u) << c.what;
    EXPECT_EQ(p.f.attribute, 2) << c.what;
    EXPECT_EQ(p.f.health, 8) << c.what;
  }
  EXPECT_EQ(NameOf(Read("").ch), "BOGUS");
  Character ch{};
  ReincarnationFactors f;
  ReadMirrorText(nullptr, ch, f);  // no text on the square
  EXPECT_EQ(NameOf(ch), "BOGUS");
}

TEST(MirrorText, LimitsAndShortEnds) {
  MirrorFields f;
  f.title1 = "ABCDEFGHIJKLMNOPQRS", f.title2 = "";  // 19 in one line, the second empty
  f.attributes = "PPDDCCCDBBCCDD";
  f.skills = "RAAAAAAAAAAAAAAA";
  f.tail = "RZ";  // letters above 16 give the defaults; the flags end at once
  Parsed p = Read(f.Text());
  EXPECT_EQ(TitleOf(p.ch), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(GetAttributeMaximum(p.ch, 0), 224);
  EXPECT_EQ(GetSkillExperience(p.ch, 4), 125u * 131072u);
  EXPECT_EQ(p.f.attribute, 2);
  EXPECT_EQ(p.f.health, 8);
  EXPECT_EQ(p.f.third, 3);
  EXPECT_EQ(p.ch.scriptFlags, 0u);
  f.tail = "CIAAB";  // two flag letters, then the end: their value times 16
  EXPECT_EQ(Read(f.Text()).ch.scriptFlags, 16u);
}

TEST(MirrorText, LetterReaders) {
  struct Case {
    const char* text;
    int count;
    bool allowShort;
    int64_t value;
    int moved;
  } const cases[] = {
      {"AB", 4, true, 16, 2}, {"", 4, true, 0, 0},     {"AB", 4, false, -1, 2},
      {"PPPP", 4, false, 65535, 4}, {"ABQ", 4, true, -1, 2}, {"BAAAC", 4, false, 4096, 4},
  };
  for (const Case& c : cases) {
    const char* t = c.text;
    EXPECT_EQ(ParseLetterHex(t, c.count, c.allowShort), c.value) << c.text;
    EXPECT_EQ(t - c.text, c.moved) << c.text;
  }
  const char* t = "Z1";
  EXPECT_EQ(ParseLetter(t), 25);
  EXPECT_EQ(ParseLetter(t), 255);
  EXPECT_EQ(*t, '1');  // the cursor stays on what is not a letter
}

// ---- the candidate -------------------------------------------------------------------

TEST_F(JoiningTest, CandidatesTakeTheFirstFreeIdsFromTheirSquare) {
  level = dungeon.AddLevel(5, 5);
  level = dungeon.AddLevel(5, 5);
  dungeon.Party(1, 3, 4, 1);
  dungeon.Build();
  ASSERT_TRUE(OpenKeyedRecordStore());
  d.leader = d.spellCaster = -1;
  d.characterCount = 0;
  d.objectInHand = RNnul;
  for (int i = 0; i < 3; ++i) AddChampionFromMirror(i);
  ASSERT_EQ(d.characterCount, 3);
  EXPECT_EQ(d.characters[0].id, 1124);
  EXPECT_EQ(d.characters[1].id, 1125);
  EXPECT_EQ(d.characters[2].id, 1126);
  // Places from the party's facing (east, 1) on; the first one leads.
  EXPECT_EQ(d.characters[0].position, 1);
  EXPECT_EQ(d.characters[1].position, 2);
  EXPECT_EQ(d.characters[2].position, 3);
  EXPECT_EQ(d.leader, 0);
  EXPECT_EQ(d.candidateChampion, 3);
  const Character& ch = d.characters[0];
  EXPECT_EQ(ch.flags & CF_REDRAW_FACING, CF_REDRAW_FACING);
  EXPECT_GE(ch.food, 1500);
  EXPECT_LE(ch.food, 1755);
  EXPECT_EQ(ch.currentAction, 255);
  EXPECT_EQ(ch.actionTimer, TIMER_NONE);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  // A stored champion's id counts as used too.
  Character stored{};
  stored.id = 1127;
  ASSERT_TRUE(StoreCharacterRecord(stored));
  EXPECT_TRUE(IsChampionIdUsed(1127));
  d.candidateChampion = 0;
  AddChampionFromMirror(3);
  EXPECT_EQ(d.characters[3].id, 1128);
  // A full party, or a hand that holds something, takes no one.
  AddChampionFromMirror(4);
  EXPECT_EQ(d.characterCount, 4);
}

TEST_F(JoiningTest, AHandThatHoldsSomethingTakesNoOne) {
  BuildMirror([] {});
  d.objectInHand = Weapon(1);
  AddChampionFromMirror(0);
  EXPECT_EQ(d.characterCount, 0);
  EXPECT_EQ(d.candidateChampion, 0);
}

TEST_F(JoiningTest, WhatLiesBehindTheMirrorGoesToTheFirstFittingSlot) {
  RN sword = RNnul, dagger = RNnul, helmet = RNnul, boots = RNnul, potion = RNnul, amulet = RNnul,
     chest = RNnul, elsewhere = RNnul;
  BuildMirror([&] {
    dungeon.Actuator(level, kMirrorX, kMirrorY, 127, kMirrorCell);
    sword = dungeon.Weapon(level, kMirrorX, kMirrorY, 1, kMirrorCell);
    dagger = dungeon.Weapon(level, kMirrorX, kMirrorY, 2, kMirrorCell);
    helmet = dungeon.Clothing(level, kMirrorX, kMirrorY, 1, kMirrorCell);
    boots = dungeon.Clothing(level, kMirrorX, kMirrorY, 2, kMirrorCell);
    potion = dungeon.Potion(level, kMirrorX, kMirrorY, 1, kMirrorCell);
    amulet = dungeon.Misc(level, kMirrorX, kMirrorY, 1, kMirrorCell);
    chest = dungeon.Chest(level, kMirrorX, kMirrorY, kMirrorCell);
    elsewhere = dungeon.Weapon(level, kMirrorX, kMirrorY, 3, 0);
  });
  // Slot masks: 2 the head, 5 the feet, 10 the neck; the helmet fits the
  // head, the boots the feet, the amulet the neck.
  d.tablesItem562.slotMasks[2] = 0x0002;
  d.tablesItem562.slotMasks[3] = 0x0004;
  d.tablesItem562.slotMasks[5] = 0x0020;
  d.tablesItem562.slotMasks[10] = 0x0400;
  d.tablesItem559.objectInfo[GetObjectInfoIndex(helmet)].allowedSlots = 0x0002;
  d.tablesItem559.objectInfo[GetObjectInfoIndex(boots)].allowedSlots = 0x0020;
  d.tablesItem559.objectInfo[GetObjectInfoIndex(amulet)].allowedSlots = 0x0400;
  AddChampionFromMirror(0);
  ASSERT_EQ(d.characterCount, 1);
  const Character& ch = d.characters[0];
  EXPECT_EQ(GetPossession(ch, SLOT_ACTION_HAND), sword);
  EXPECT_EQ(GetPossession(ch, SLOT_BACKPACK_FIRST), dagger);  // the hand is taken
  EXPECT_EQ(GetPossession(ch, 2), helmet);
  EXPECT_EQ(GetPossession(ch, 5), boots);
  EXPECT_EQ(GetPossession(ch, SLOT_POUCH_FIRST), potion);
  EXPECT_EQ(GetPossession(ch, SLOT_NECK), amulet);
  EXPECT_EQ(GetPossession(ch, SLOT_BACKPACK_FIRST + 1), chest);
  for (int s = 0; s < kPossessionCount; ++s) EXPECT_NE(GetPossession(ch, s), elsewhere) << s;
  // The objects still lie behind the mirror until the champion joins.
  EXPECT_EQ(vyrtest::CellChain(level, kMirrorX, kMirrorY).size(), 9u);
}

TEST_F(JoiningTest, AChampionWithoutHealthDoesNotJoin) {
  BuildMirror([] {});
  // No text: the built-in champion joins.
  AddChampionFromMirror(0);
  EXPECT_EQ(d.characterCount, 1);
  EXPECT_EQ(Name(d.characters[0]), "BOGUS");
  Character ch{};
  ReincarnationFactors f;
  MirrorFields none;
  none.health = "AAAA";
  EXPECT_TRUE(ParseMirrorText(none.Text().c_str(), ch, f));
  EXPECT_EQ(ch.health, 0);
}

// ---- the store of champions --------------------------------------------------------------

TEST_F(JoiningTest, StoredChampionsComeBackWhole) {
  Build(1);
  Character ch = d.characters[0];
  ch.id = 700;
  std::memcpy(ch.name, "STORED", 7);
  for (int i = 0; i < 464; ++i) ch.portrait[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(StoreCharacterRecord(ch));
  const int32_t* part0 = FindStoredCharacter(700);
  ASSERT_NE(part0, nullptr);
  EXPECT_EQ(std::memcmp(part0, "STORED", 7), 0);
  Character out{};
  EXPECT_TRUE(GetCharacterById(&out, 700));  // kept
  EXPECT_EQ(std::memcmp(&out, &ch, sizeof ch), 0);
  EXPECT_TRUE(FetchCharacterRecord(&out, 700, false));  // taken
  EXPECT_EQ(std::memcmp(&out, &ch, sizeof ch), 0);
  EXPECT_FALSE(FetchCharacterRecord(&out, 700, true));
  EXPECT_EQ(FindStoredCharacter(700), nullptr);
  // A party champion is found by its id too.
  EXPECT_TRUE(GetCharacterById(&out, d.characters[0].id));
  EXPECT_EQ(Name(out), "A");
}

// A fetch that cannot take all of a champion takes nothing: a missing part,
// a part of the wrong size, or parts that name another id.
TEST_F(JoiningTest, AFailedFetchLeavesTheStoreAsItWas) {
  Build(1);
  Character ch = d.characters[0];
  ch.id = 800;
  struct Case {
    const char* what;
    void (*spoil)();
  } const cases[] = {
      {"a missing part", [] { TakeKeyedRecord((0x805u << 16) | 800, nullptr, 0); }},
      {"a short part",
       [] {
         int32_t w[24] = {};
         TakeKeyedRecord((0x803u << 16) | 800, nullptr, 0);
         StoreKeyedRecord((0x803u << 16) | 800, w, 24);
       }},
      {"another id",
       [] {
         int32_t w[25] = {};
         TakeKeyedRecord((0x802u << 16) | 800, w, 25);
         w[20] = 801;  // bytes 280-281, the id, lie in part 2
         StoreKeyedRecord((0x802u << 16) | 800, w, 25);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(StoreCharacterRecord(ch));
    c.spoil();
    Character out{};
    out.id = 1;
    EXPECT_FALSE(FetchCharacterRecord(&out, 800, false)) << c.what;
    EXPECT_EQ(out.id, 1) << c.what;
    int found = 0;
    for (int i = 0; i < 8; ++i) {
      int32_t* w = nullptr;
      if (FindKeyedRecord((static_cast<uint32_t>(i | 0x800) << 16) | 800, &w) >= 0) ++found;
    }
    EXPECT_EQ(found, std::string(c.what) == "another id" || std::string(c.what) == "a short part" ? 8 : 7) << c.what;
    EXPECT_EQ(SwapCharacter(-1, 800), 4) << c.what;
    for (int i = 0; i < 8; ++i) TakeKeyedRecord((static_cast<uint32_t>(i | 0x800) << 16) | 800, nullptr, 0);
  }
}

// ---- the scripts' roster changes ------------------------------------------------------------

TEST_F(JoiningTest, SwapCharacterAnswers) {
  Build(2);
  Character spare = d.characters[1];
  spare.id = 900;
  std::memcpy(spare.name, "SPARE", 6);
  ASSERT_TRUE(StoreCharacterRecord(spare));
  EXPECT_EQ(SwapCharacter(7, -1), 0);   // no such member: nothing to remove
  EXPECT_EQ(SwapCharacter(-1, 901), 4);  // no such stored champion
  d.candidateChampion = 2;               // a mirror's candidate is shown
  EXPECT_EQ(SwapCharacter(-1, 900), 2);
  EXPECT_EQ(SwapCharacter(1, -1), 2);
  d.candidateChampion = 0;
  EXPECT_EQ(SwapCharacter(-1, 900), 0);  // joins
  ASSERT_EQ(d.characterCount, 3);
  EXPECT_EQ(Name(d.characters[2]), "SPARE");
  EXPECT_EQ(d.characters[2].position, 2);  // the first place no one holds
  EXPECT_EQ(FindStoredCharacter(900), nullptr);
  d.characterCount = 4;
  MakeChampion(3);
  EXPECT_EQ(SwapCharacter(-1, 0x100), 3);  // full
  d.characterCount = 1;
  EXPECT_EQ(SwapCharacter(0, -1), 2);  // the last champion stays
  EXPECT_EQ(d.characterCount, 1);
}

TEST_F(JoiningTest, RemovingAChampionMovesTheOthersAndTheirTimersDown) {
  Build(3);
  d.leader = 2;
  d.spellCaster = 2;
  // Champion 0 leaves with an action under way; champion 2 has a damage number shown.
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, 50, 0);
  t.type = TT_CHAMPION_ACTION_END;
  t.priority = 0;
  d.characters[0].actionTimer = AddTimer(&timerQueue, t);
  t.type = TT_HIDE_DAMAGE;
  t.priority = 2;
  d.characters[2].damageTimer = AddTimer(&timerQueue, t);
  const uint16_t id0 = d.characters[0].id;
  ASSERT_EQ(SwapCharacter(0, -1), 0);
  EXPECT_EQ(d.characterCount, 2);
  EXPECT_EQ(Name(d.characters[0]), "B");
  EXPECT_EQ(Name(d.characters[1]), "C");
  EXPECT_EQ(d.characters[2].health, 0);
  EXPECT_EQ(d.leader, 1);
  EXPECT_EQ(d.spellCaster, 1);
  ASSERT_EQ(timerQueue.count, 1);  // the leaver's timer went; the other follows its champion
  EXPECT_EQ(timerQueue.timers[d.characters[1].damageTimer].priority, 1);
  // The stored champion comes back without timers, poison or a lock on acting.
  Character stored{};
  ASSERT_TRUE(FetchCharacterRecord(&stored, id0, true));
  EXPECT_EQ(stored.actionTimer, TIMER_NONE);
  d.characters[1].poisonCount = 3;
  d.characters[1].flags |= CF_CANNOT_ACT;
  const uint16_t id1 = d.characters[1].id;
  ASSERT_EQ(SwapCharacter(1, -1), 0);
  ASSERT_EQ(SwapCharacter(-1, id1), 0);
  EXPECT_EQ(d.characters[1].poisonCount, 0);
  EXPECT_EQ(d.characters[1].flags & CF_CANNOT_ACT, 0);
  EXPECT_EQ(d.characters[1].damageTimer, TIMER_NONE);
}

// The leaver was the only living champion: no one leads or casts after it.
TEST_F(JoiningTest, NoLeaderOrCasterIsLeftBehindByTheLastLivingChampion) {
  Build(2);
  d.characters[1].health = 0;
  d.leader = 0;
  d.spellCaster = 0;
  ASSERT_EQ(SwapCharacter(0, -1), 0);
  EXPECT_EQ(d.characterCount, 1);
  EXPECT_EQ(d.leader, -1);
  EXPECT_EQ(d.spellCaster, -1);
}

// Replacing needs the incoming champion whole first: a damaged one leaves
// the party and the store as they were.
TEST_F(JoiningTest, AReplacementNeitherLosesNorDoublesAChampion) {
  Build(2);
  Character incoming = d.characters[1];
  incoming.id = 950;
  std::memcpy(incoming.name, "NEW", 4);
  ASSERT_TRUE(StoreCharacterRecord(incoming));
  TakeKeyedRecord((0x807u << 16) | 950, nullptr, 0);
  const uint16_t leaving = d.characters[0].id;
  EXPECT_EQ(SwapCharacter(0, 950), 4);
  EXPECT_EQ(Name(d.characters[0]), "A");
  EXPECT_FALSE(FetchCharacterRecord(nullptr, leaving, true));
  ASSERT_TRUE(StoreCharacterRecord(incoming));
  EXPECT_EQ(SwapCharacter(0, 950), 0);
  EXPECT_EQ(Name(d.characters[0]), "NEW");
  EXPECT_EQ(d.characters[0].position, 0);
  EXPECT_TRUE(FetchCharacterRecord(nullptr, leaving, true));
  EXPECT_FALSE(FetchCharacterRecord(nullptr, 950, true));
}

TEST_F(JoiningTest, ARevivedChampionComesBackWeaker) {
  Build(2);
  struct Case {
    int16_t maxHealth, expectMax, expectHealth;
  } const cases[] = {{100, 98, 49}, {26, 25, 12}, {640, 629, 314}};
  for (const Case& c : cases) {
    Character& ch = d.characters[1];
    ch.health = 0;
    ch.maxHealth = c.maxHealth;
    ch.position = 0;  // where champion 0 stands
    ReviveChampion(1);
    EXPECT_EQ(ch.maxHealth, c.expectMax);
    EXPECT_EQ(ch.health, c.expectHealth);
    EXPECT_EQ(ch.position, 1);
    EXPECT_EQ(ch.flags & 0x9400, 0x9400);
  }
}

}  // namespace
