// Any 14 words a script or the spell filter hands over as a spell request:
// each ends in a cast or a refusal, never an overrun or the game's end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/spell_casting.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "frame/messages.h"
#include "game/registration.h"
#include "game/timer_queue.h"
#include "program_state.h"
#include "support/level_builder.h"

namespace {

// Gives the i-th 32-bit word in the machine's own byte order, or -1 when the input ends before its
// fourth byte. Ten bytes give words 0 and 1; from word 2 on all are -1.
int32_t Word(const uint8_t* data, size_t size, size_t i) {
  int32_t w = -1;
  if (4 * i + 4 <= size) std::memcpy(&w, data + 4 * i, 4);
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs for each input, because the level, the champions and the spell table are all rebuilt
  // below.
  ResetProgramState();
  RegisterGameSubsystem();
  vyrtest::DungeonBuilder b;
  b.AddLevel(4, 4);
  b.Party(0, 1, 1, 0);
  b.Build();
  GrowTimerQueue(&timerQueue, 40);
  gameTables.GetObjectType = GetObjectType;
  champions.PlaceCharacterPossession = [](int32_t c, RN r, int32_t slot) { SetPossession(d.characters[c], slot, r); };
  champions.AddPartyShield = [](int32_t, ShieldKind, int32_t, bool) {};
  for (int i = 0; i < 25; ++i) {
    SpellDefinition& s = d.tablesItem560.spellDefinitions[i];
    // The top byte is set only when i is a multiple of 3, the third only from i = 13. So i = 15
    // gives 99, 105, 111, while i = 14 gives 0, 104, 110.
    s.symbols = static_cast<uint32_t>(i % 3 ? 0 : 96 + i % 6) << 24 | static_cast<uint32_t>(102 + i % 6) << 16 |
                static_cast<uint32_t>(i > 12 ? 108 + i % 6 : 0) << 8;
    s.difficulty = static_cast<uint8_t>(i % 4);
    s.skill = static_cast<uint8_t>(i % 20);
    // The three parts occupy separate bits: 10-13, 4-7 and 0-1. For i = 10 they are 10, 1 and 2,
    // giving 0x2812.
    s.word = static_cast<uint16_t>((i % 16) << 10 | (i % 9) << 4 | (1 + i % 3));
  }
  d.characterCount = 2;
  for (int c = 0; c < 2; ++c) {
    Character& ch = d.characters[c];
    ch.health = 30;
    ch.mana = 50;
    ch.maxMana = 60;
    ch.actionTimer = 0xFFFF;
    for (int s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);
    for (int s = 0; s < kSkillCount; ++s) SetSkillExperience(ch, s, 1000u << c);
  }
  SpellRequest r;
  for (int i = 0; i < kSpellRequestWords; ++i) r.word[i] = Word(data, size, static_cast<size_t>(i));
  const int32_t result = ExecuteSpell(0, r);
  if (result != SPELL_NOTHING && result != SPELL_CAST && result != SPELL_NO_FLASK) __builtin_trap();
  // An accepted result is not enough: a pending fatal error also traps.
  if (FatalErrorPending()) __builtin_trap();
  FreeTimerQueue(&timerQueue);
  return 0;
}
