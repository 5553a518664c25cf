// The ground the tests of missiles and of things moving through the dungeon
// share: the doubles' calls noted as lines, an empty timer queue, object
// types as ten times the record's kind, sound requests noted, the party
// nowhere pending and empty, and champions added on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "common/game_codes.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "game/timer_queue.h"
#include "game_test.h"

namespace vyrtest {

// The doubles' calls, in order; cleared by the fixture's set-up.
inline std::vector<std::string> calls;
inline void Note(const std::string& line) { calls.push_back(line); }

// A champion's damage as the tests note it: "damage champion amount wounds kind".
inline std::string DamageLine(int32_t champion, int32_t amount, WoundMask wounds, DamageKind kind) {
  return "damage " + std::to_string(champion) + " " + std::to_string(amount) + " " + std::to_string(Bits(wounds)) +
         " " + std::to_string(static_cast<int>(kind));
}

class MovingGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    calls.clear();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 80);
    gameTables.GetObjectType = [](RN r) -> int32_t { return GetDBNumber(r) * 10; };
    sound.RequestSound = [](SoundId id, Square at, SoundMode mode) { Note(SoundLine(id, at, mode)); };
    d.pendingPartyLevel = -1;
    d.characterCount = 0;
    d.gameTime = 100;
  }
  // `n` champions in positions 0 to n-1, at 50 health, with nothing carried.
  void AddChampions(int n) {
    d.characterCount = static_cast<int16_t>(n);
    for (int c = 0; c < n; ++c) {
      d.characters[c] = Character{};
      d.characters[c].position = static_cast<uint8_t>(c);
      d.characters[c].health = 50;
      for (int s = 0; s < kPossessionCount; ++s) SetPossession(d.characters[c], s, RNnul);
    }
  }
};

}  // namespace vyrtest
