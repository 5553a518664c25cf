// The demo's sounds as the player hears them: each sound item the builder
// makes, turned into samples by the game's own synthesis, has the pitch,
// length and fall of what it stands for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/demo_layout.h"
#include "builder/demo_tables.h"
#include "common/game_codes.h"
#include "common/table_images.h"
#include "display/sound.h"
#include "display_fixture.h"
#include "frame/settings.h"

namespace {

struct Heard {
  double seconds;         // how long it lasts
  double crossingsASecond;  // how often it swings through the middle: its pitch
  double start, end;      // the mean loudness of its first and last quarter
  double firstThird, lastThird;  // the crossing rate of its first and last third
};

Heard Hear(int sound) {
  const std::vector<uint8_t> item = builder::BuildSoundItem(builder::kFirstSoundItem + sound);
  const uint16_t count = static_cast<uint16_t>(item[0] << 8 | item[1]);
  const std::vector<uint8_t> wave = BuildSoundWave(item.data() + 2, item.size() - 2, count, 1);
  const std::vector<uint8_t> s(wave.begin() + kWaveHeaderBytes, wave.end());
  const size_t n = s.size();
  auto crossings = [&](size_t from, size_t to) {
    int side = 0, k = 0;
    for (size_t i = from; i < to; ++i) {
      const int v = s[i] - 128, now = v > 8 ? 1 : v < -8 ? -1 : side;
      if (now != side && side != 0) ++k;
      side = now;
    }
    return k * 6000.0 / static_cast<double>(to - from);
  };
  auto loudness = [&](size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::abs(s[i] - 128);
    return sum / static_cast<double>(to - from);
  };
  return {n / 6000.0, crossings(0, n), loudness(0, n / 4), loudness(n - n / 4, n), crossings(0, n / 3),
          crossings(n - n / 3, n)};
}

class DemoSoundsTest : public vyrtest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    directXOption = false;
  }
};

TEST_F(DemoSoundsTest, EachSoundHasThePitchLengthAndFallOfWhatItIs) {
  const Heard door = Hear(static_cast<int>(SoundId::kDoorStep));
  EXPECT_LT(door.crossingsASecond, 400) << "a door grinds low";
  const Heard explosion = Hear(static_cast<int>(SoundId::kExplosion));
  EXPECT_GE(explosion.seconds, 0.5) << "an explosion rolls on";
  EXPECT_LT(explosion.end * 3, explosion.start) << "and dies away";
  for (int champion = 0; champion < 4; ++champion) {
    const Heard hit = Hear(static_cast<int>(ChampionHitSound(champion)));
    EXPECT_LE(hit.seconds, 0.25) << "a hit is a short thud, champion " << champion;
    EXPECT_LT(hit.end * 3, hit.start) << "champion " << champion;
  }
  const Heard spell = Hear(static_cast<int>(SoundId::kSpellImpact));
  EXPECT_GT(spell.lastThird, 2 * spell.firstThird) << "a spell's sound rises";
  for (int scream : {3, 7, 15, 19, 21}) {
    EXPECT_GT(Hear(scream).crossingsASecond, 800) << "a creature's scream is shrill, sound " << scream;
  }
}

// A creature's blow sounds its cry or a swish, never a door, a fall or an
// explosion.
TEST_F(DemoSoundsTest, CreatureBlowsSoundLikeCreatures) {
  const std::vector<builder::GraphicsItem> items = builder::BuildDemoGraphicsItems();
  const std::vector<uint8_t>& tables = items[559].bytes;
  for (int i = 0; i < 24; ++i) {
    const size_t at = kItem559MonsterSoundList + 2 * static_cast<size_t>(i);
    const int sound = tables[at] | tables[at + 1] << 8;
    for (SoundId wrong : {SoundId::kDoorStep, SoundId::kObjectFall, SoundId::kPartyFall, SoundId::kExplosion,
                          SoundId::kSmallExplosion, SoundId::kWeaponFall, SoundId::kActuator, SoundId::kTeleport})
      EXPECT_NE(sound, static_cast<int>(wrong)) << "entry " << i;
  }
}

}  // namespace
