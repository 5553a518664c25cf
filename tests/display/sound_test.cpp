// Sounds, headless: the synthesis of raw sound items and the resampling, the
// player's hand-over to the host (captured images), the requests' distances,
// modes and delays, the designer's sound filter with a double for the
// scripting machine, and the custom sounds' reader.
#include "display/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/container.h"
#include "builder/custom_file.h"
#include "builder/demo_graphics.h"
#include "builder/demo_tables.h"
#include "display/game_tables.h"
#include "display_fixture.h"
#include "dsa/script_service.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "dungeon/timer_record.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "game/simulation_service.h"
#include "support/demo_graphics_start.h"
#include "support/level_builder.h"
#include "support/temp_dir.h"

namespace {

// Checks sound from raw codes up to the image the host receives. The fixtures put the sound
// settings into a known state, the headless host records each image offered to it with whether it
// was accepted, and the tests read header fields and samples out of those images. The host goes on
// counting a sound as playing until it is stopped or a test clears soundPlaying, so a second
// request leaves a refused record and an accepted one. The request tests add demo graphics and a
// two-level dungeon, and compare what was played with images built by the same synthesis and
// resampling at the expected divisor.
std::vector<uint8_t> Samples(const std::vector<uint8_t>& image) {
  return std::vector<uint8_t>(image.begin() + kWaveHeaderBytes, image.end());
}
// Reads a little-endian header field. The top byte is widened first, since shifting it as an int
// could run into the sign bit.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class SoundTest : public vyrtest::DisplayTest {
 protected:
  // The settings are globals, so each test starts from normal speed, volume 0, which is Full, and
  // unscaled output switched off.
  void SetUp() override {
    DisplayTest::SetUp();
    InitPacingTables();
    SetVBLMultiplier(1);
    soundVolume = 0;
    noSound = false;
    directXOption = false;
  }
  // A reference to the host's own list, so clearing it through this also clears what the host has
  // recorded.
  std::vector<platform::headless::SoundRecord>& Played() { return vyrtest::Headless().sounds; }
};

// count is the number of samples announced, which the image must hold whether the codes give more
// or fewer.
struct SynthesisCase {
  const char* what;
  std::vector<uint8_t> codes;
  uint16_t count;
  int32_t divisor;
  std::vector<uint8_t> samples;
};

TEST_F(SoundTest, CodesAndRunsGiveTheirSamples) {
  // Each byte holds two codes, high half first. A code from 1 to 15 is a sample of 16 times its
  // value; 0 starts a run that repeats the last sample k + 3 times. So 0x1F 0x02 gives 16, 240 and
  // five more 240s. In 0x30 0x91 the 9 carries a 1 and says that another digit follows, so k = 1 +
  // 8 = 9 and 12 repeats follow the 48. A divisor shrinks the distance from 128: 112 / 18 rounds
  // to 6, giving 134 and 122.
  const std::vector<SynthesisCase> cases = {
      {"a run of k = 2 after 240", {0x1F, 0x02}, 7, 1, {16, 240, 240, 240, 240, 240, 240}},
      {"a count over two codes (k = 9)", {0x30, 0x91}, 13, 1, std::vector<uint8_t>(13, 48)},
      {"a run longer than the samples missing fills to N", {0x10, 0x7F}, 5, 1, {16, 16, 16, 16, 16}},
      {"a run before any sample repeats the zero level", {0x02, 0xF0}, 4, 1, {128, 128, 128, 128}},
      {"codes that end early keep the last sample", {0x1F}, 5, 1, {16, 240, 240, 240, 240}},
      {"soft at Full: 240 and 16 come nearer the middle", {0xF1}, 2, 18, {134, 122}},
      {"a quarter of the distance, halves away from zero", {0xF1, 0x80}, 3, 4, {156, 100, 128}},
  };
  for (const SynthesisCase& c : cases) {
    const std::vector<uint8_t> image = BuildSoundWave(c.codes.data(), c.codes.size(), c.count, c.divisor);
    EXPECT_EQ(Samples(image), c.samples) << c.what;
    EXPECT_EQ(Le32(image, 24), 6000u) << c.what;
    EXPECT_EQ(Le32(image, 40), c.count) << c.what;
    // The RIFF size leaves out its own first eight bytes, so the 44-byte header counts for 36.
    EXPECT_EQ(Le32(image, 4), c.count + 36u) << c.what;
  }
  directXOption = true;  // the samples unscaled whatever the divisor
  // The temporary vector lives until the end of the whole expression, so its data pointer is still
  // good during the call.
  EXPECT_EQ(Samples(BuildSoundWave(std::vector<uint8_t>{0xF1}.data(), 1, 2, 18)), (std::vector<uint8_t>{240, 16}));
}

// Output sample j lies at input position j * 6 / 11, and the output ends where that would pass the
// last input sample. Six samples give 10, since 9 * 6 / 11 is still below 5 and 10 * 6 / 11 is
// not; seven give 12.
TEST_F(SoundTest, ResamplingTo11025FollowsTheFormula) {
  struct Case {
    std::vector<uint8_t> in;
    size_t outCount;
  };
  for (const Case& c : std::vector<Case>{{{}, 0}, {{7}, 1}, {{1, 2, 3, 4, 5, 6}, 10}, {{0, 110}, 2}}) {
    std::vector<uint8_t> image(kWaveHeaderBytes + c.in.size());
    WriteWaveHeader(image.data(), static_cast<uint32_t>(c.in.size()), kBuiltInSoundRate);
    std::copy(c.in.begin(), c.in.end(), image.begin() + kWaveHeaderBytes);
    const std::vector<uint8_t> out = ResampleWave(image);
    EXPECT_EQ(out.size() - kWaveHeaderBytes, c.outCount);
    EXPECT_EQ(Le32(out, 24), 11025u);
    EXPECT_EQ(Le32(out, 28), 11025u);
    EXPECT_EQ(Le32(out, 40), c.outCount);
    EXPECT_EQ(Le32(out, 4), c.outCount + 36);
    // Sample 1 lies 6/11 of the way from 0 to 110: (5 * 0 + 6 * 110 + 5) / 11 = 60.
    if (c.in.size() == 2) {
      EXPECT_EQ(Samples(out), (std::vector<uint8_t>{0, 60}));
    }
  }
  const std::vector<uint8_t> p = {10, 20, 30, 40, 50, 60, 200};
  std::vector<uint8_t> image(kWaveHeaderBytes + p.size());
  WriteWaveHeader(image.data(), 7, kBuiltInSoundRate);
  std::copy(p.begin(), p.end(), image.begin() + kWaveHeaderBytes);
  const std::vector<uint8_t> out = Samples(ResampleWave(image));
  ASSERT_EQ(out.size(), 12u);
  // 10 * 6 / 11 is 5 and 5/11, so p[5] weighs 6 and p[6] weighs 5. The added 5 rounds to nearest:
  // 1365 / 11 gives 124.
  EXPECT_EQ(out[10], (6 * p[5] + 5 * p[6] + 5) / 11);
  EXPECT_EQ(out[0], p[0]);
  // An image at another rate passes as it is.
  std::vector<uint8_t> custom(kWaveHeaderBytes + 3, 9);
  WriteWaveHeader(custom.data(), 3, kPlayedSoundRate);
  EXPECT_EQ(ResampleWave(custom), custom);
}

TEST_F(SoundTest, ThePlayerRetriesARefusedSoundAfterStoppingTheOneThatPlays) {
  // A raw item is a sample count of two bytes, high byte first, and then the codes: here 2
  // samples, 240 and 16.
  const uint8_t raw[] = {0x00, 0x02, 0xF1};
  PlayBuiltInSound(raw, sizeof raw, true);
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_TRUE(Played()[0].accepted);
  PlayBuiltInSound(raw, sizeof raw, false);
  // The second request leaves two records: a refusal while the first sound plays, then the same
  // sound accepted after one stop.
  ASSERT_EQ(Played().size(), 3u);
  EXPECT_FALSE(Played()[1].accepted);
  EXPECT_TRUE(Played()[2].accepted);
  EXPECT_EQ(vyrtest::Headless().soundStops, 1);
  // 6000 Hz, 2 samples become 11025 Hz, 2 samples; soft at Full.
  const std::vector<uint8_t>& image = Played()[2].image;
  EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(image, 24), 11025u);
  EXPECT_EQ(Samples(image)[0], 134);
  StopAndFreeSounds();
  EXPECT_EQ(vyrtest::Headless().soundStops, 2);
  EXPECT_FALSE(IsSoundPlaying());
}

TEST_F(SoundTest, NothingReachesTheHostAtAnotherSpeedAtVolumeOffOrWithNoSound) {
  const uint8_t raw[] = {0x00, 0x02, 0xF1};
  struct Case {
    const char* what;
    int multiplier, volume;
    bool quiet;
  };
  // Each case changes one setting from the normal state, so each is shown to be enough by itself.
  // The list is not cleared between cases because it has to stay empty throughout.
  for (const Case& c : {Case{"multiplier 2", 2, 0, false}, Case{"volume Off", 1, 4, false},
                        Case{"#NoSound", 1, 0, true}}) {
    SetVBLMultiplier(c.multiplier);
    soundVolume = c.volume;
    noSound = c.quiet;
    PlayBuiltInSound(raw, sizeof raw, true);
    EXPECT_TRUE(Played().empty()) << c.what;
  }
}

TEST_F(SoundTest, ACustomSoundIsDeltaDecodedAndATooShortOneRefused) {
  std::vector<uint8_t> plain(kWaveHeaderBytes + 3);
  WriteWaveHeader(plain.data(), 3, kPlayedSoundRate);
  plain[44] = 10, plain[45] = 250, plain[46] = 128;
  // Each byte is replaced by its difference from the one before, modulo 256, header included. The
  // samples 10, 250, 128 become 10, 240, 134, the first measured against the header's last byte,
  // 0. Adding them up again gives 250 + 134 = 384, which wraps to 128.
  auto encode = [](std::vector<uint8_t> v) {
    uint8_t previous = 0;
    for (uint8_t& b : v) {
      const uint8_t now = b;
      b = static_cast<uint8_t>(b - previous);
      previous = now;
    }
    return v;
  };
  std::vector<uint8_t> section = encode(plain), samples;
  ASSERT_EQ(DecodeCustomSound(section.data(), section.size(), samples), CustomSoundResult::kOk);
  EXPECT_EQ(samples, (std::vector<uint8_t>{10, 250, 128}));
  // A count whose sum with the header wraps 32 bits is still too big.
  std::vector<uint8_t> huge = plain;
  // 0xFFFFFFFF + 44 is 43 in 32 bits, which a careless size check would accept.
  huge[40] = 0xFF, huge[41] = 0xFF, huge[42] = 0xFF, huge[43] = 0xFF;
  std::vector<uint8_t> hugeSection = encode(huge);
  EXPECT_EQ(DecodeCustomSound(hugeSection.data(), hugeSection.size(), samples), CustomSoundResult::kTooShort);
  // The header still announces three samples while two remain.
  std::vector<uint8_t> cut = encode(std::vector<uint8_t>(plain.begin(), plain.end() - 1));
  EXPECT_EQ(DecodeCustomSound(cut.data(), cut.size(), samples), CustomSoundResult::kTooShort);
}

TEST_F(SoundTest, MissingCustomSoundsAreReportedOnceAndOddIdsDoNothing) {
  PlayCustomSound(5, 0);  // no custom file
  PlayCustomSound(6, 0);
  int reports = 0;
  for (const auto& b : vyrtest::Headless().boxes) reports += b.text == "Cannot find Sound" && b.caption == "error";
  EXPECT_EQ(reports, 1);
  // Negative ids name built-in sounds as -1 - id, as -3 for sound 2 further down shows, so -23
  // means sound 22, which is beyond the table.
  PlayCustomSound(-23, 1);
  EXPECT_TRUE(Played().empty());
  // Straight-line distance in hundredths of a square: 3 and 4 across give 5 squares, 500. The loud
  // and soft ranges count steps along x plus y instead.
  EXPECT_EQ(SoundFilterDistance(3, 4), 500);
  EXPECT_EQ(SoundFilterDistance(0, 0), 0);
  EXPECT_EQ(SoundFilterDistance(2, 0), 200);
}

// Custom sounds from the builder's custom file: played at 11025 Hz with the
// script's divisor only (a divisor below 1 counts as 1), a section that
// announces more samples than it holds refused each time with its box.
TEST_F(SoundTest, CustomSoundsPlayFromTheCustomFile) {
  vyrtest::TempDir dir;
  std::vector<builder::CustomSection> sections;
  for (const builder::CustomSection& c : builder::BuildDemoCustomSections())
    if (c.type == SECTION_SOUND) sections.push_back(c);
  ASSERT_EQ(sections.size(), 1u);
  // Same sound with its last ten bytes gone. The header is untouched and so still promises the
  // full number of samples.
  builder::CustomSection shortOne = sections[0];
  shortOne.id = 1;
  shortOne.bytes.resize(shortOne.bytes.size() - 10);
  sections.push_back(shortOne);
  const std::vector<uint8_t> file = builder::WriteCustomGraphicsFile(sections);
  dir.Write(kCustomGraphicsFileName, std::string(file.begin(), file.end()));
  std::vector<uint8_t> plain = sections[0].bytes, samples;
  ASSERT_EQ(DecodeCustomSound(plain.data(), plain.size(), samples), CustomSoundResult::kOk);

  soundVolume = 3;  // the menu's volume does not scale custom sounds
  PlayCustomSound(static_cast<int32_t>(sections[0].id), -5);
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Le32(Played()[0].image, 24), 11025u);
  EXPECT_EQ(Samples(Played()[0].image), samples);
  // Lets the next sound be accepted at the first try, as though the one before had finished.
  vyrtest::Headless().soundPlaying = false;
  PlayCustomSound(static_cast<int32_t>(sections[0].id), 4);
  std::vector<uint8_t> quarter = samples;
  // The expected samples go through the shared volume map, so this checks that divisor 4 is
  // applied once to every sample, not the map's own values.
  const uint8_t* map = SampleVolumeMap(4);
  for (uint8_t& v : quarter) v = map[v];
  EXPECT_EQ(Samples(Played().back().image), quarter);
  const size_t played = Played().size();
  PlayCustomSound(1, 0);
  PlayCustomSound(1, 0);
  EXPECT_EQ(Played().size(), played);
  int tooShort = 0;
  for (const auto& b : vyrtest::Headless().boxes) tooShort += b.text == "Sound too short" && b.caption == "error";
  // Two requests, two boxes: unlike a missing sound, a short one is reported each time.
  EXPECT_EQ(tooShort, 2);
}

// The requests on the builder's graphics and a small dungeon.
TimerRecord queued;
int timersQueued = 0;
// The filter's parameter block as one actuator saw it, with the level passed to the script and the
// dungeon's current level at that moment.
struct FilterRun {
  std::vector<int32_t> words;
  int32_t level, currentLevel;
};
std::vector<FilterRun> filterRuns;
bool nestedRequest = false;

class SoundRequestTest : public SoundTest {
 protected:
  vyrtest::TempDir dir;
  vyrtest::DungeonBuilder dungeon;

  // The door step entry gets its ranges and priority once the graphics are loaded, so the
  // distances tested below do not depend on the demo data. Two DSA actuators share one square of
  // level 1, so a filter placed there runs twice per request.
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(vyrtest::LoadDemoGraphics(dir), "") << LastBox();
    dungeon.AddLevel({"......", "......", "......"});
    dungeon.AddLevel({"......", "......", "......"});
    filterA = dungeon.Actuator(1, 5, 2, ACTUATOR_DSA, 3);
    filterB = dungeon.Actuator(1, 5, 2, ACTUATOR_DSA, 3);
    dungeon.Party(0, 0, 0, 0);
    dungeon.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
    timersQueued = 0;
    filterRuns.clear();
    nestedRequest = false;
    simulation.QueueTimer = [](const TimerRecord& r) {
      queued = r;
      ++timersQueued;
    };
    SoundEntry& e = d.tablesItem562.soundTable[static_cast<int>(SoundId::kDoorStep)];
    e.loudRange = 2;
    e.audibleRange = 4;
    e.priority = 3;
  }
  // What this fixture added is released first, before the base fixture takes down what lies
  // beneath.
  void TearDown() override {
    ClearKeyedRecordStore();
    dungeon.Release();
    SoundTest::TearDown();
  }
  RN filterA = RNnul, filterB = RNnul;

  // The image the door step sound makes at a divisor, as the host gets it.
  std::vector<uint8_t> DoorStepImage(int32_t divisor) {
    const std::vector<uint8_t> raw = builder::BuildSoundItem(535);
    return ResampleWave(BuildSoundWave(raw.data() + 2, raw.size() - 2, static_cast<uint16_t>(raw[0] << 8 | raw[1]), divisor));
  }
  // An empty image when nothing was played makes the comparison fail cleanly, where back() on an
  // empty list would be undefined.
  std::vector<uint8_t> LastImage() { return Played().empty() ? std::vector<uint8_t>() : Played().back().image; }
};

TEST_F(SoundRequestTest, TheDistanceDecidesLoudSoftOrNotHeard) {
  struct Case {
    int16_t x, y;
    int32_t divisor;  // 0: not heard
  };
  // The party stands at (0, 0): distance 2 is loud, 3 soft, 4 silent.
  for (const Case& c : {Case{2, 0, 1}, Case{1, 1, 1}, Case{3, 0, kSoftDivisor}, Case{2, 2, 0}, Case{4, 0, 0}}) {
    Played().clear();
    // Without this the next request would be refused and retried, and a sound left over from the
    // last case would confuse the list.
    vyrtest::Headless().soundPlaying = false;
    RequestSound(SoundId::kDoorStep, Square{c.x, c.y}, SoundMode::kAnyLevel);
    if (c.divisor == 0) {
      EXPECT_TRUE(Played().empty()) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(LastImage(), DoorStepImage(c.divisor)) << c.x << "," << c.y;
    }
  }
  // Numbers beyond the table are not played, and said so once.
  const size_t boxes = vyrtest::Headless().boxes.size();
  RequestSound(static_cast<SoundId>(22), Square{0, 0}, SoundMode::kAnyLevel);
  RequestSound(static_cast<SoundId>(40), Square{0, 0}, SoundMode::kAnyLevel);
  EXPECT_EQ(vyrtest::Headless().boxes.size(), boxes + 1);
}

TEST_F(SoundRequestTest, ModesTestTheLevelAndDelayedSoundsWaitAsTimers) {
  d.currentLevel = 1;  // the party is on level 0
  RequestSound(SoundId::kDoorStep, Square{0, 0}, SoundMode::kPartyLevel);
  // A delayed request is held to the party's level too: it is dropped at once and no timer is
  // queued.
  RequestSound(SoundId::kDoorStep, Square{0, 0}, DelayedSound(2));
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(timersQueued, 0);
  RequestSound(SoundId::kDoorStep, Square{1, 0}, SoundMode::kAnyLevel);  // measured as if on the same level
  EXPECT_EQ(LastImage(), DoorStepImage(1));
  d.currentLevel = 0;
  d.gameTime = 100;
  Played().clear();
  // Distance 4 would be silent now, yet the timer is queued, so distance does not decide at the
  // time of the request. Time 100 and a delay of 2 give 102.
  RequestSound(SoundId::kDoorStep, Square{3, 1}, DelayedSound(2));
  EXPECT_TRUE(Played().empty());
  ASSERT_EQ(timersQueued, 1);
  EXPECT_EQ(TimerTime(queued), 102u);
  EXPECT_EQ(TimerLevel(queued), 0);
  EXPECT_EQ(queued.type, TT_SOUND);
  EXPECT_EQ(queued.priority, 3);
  EXPECT_EQ(queued.x, 3);
  EXPECT_EQ(queued.y, 1);
  EXPECT_EQ(TimerParam(queued), static_cast<uint16_t>(SoundId::kDoorStep));
}

void FilterDouble(RN, const TimerRecord*, int32_t level, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
  FilterRun run{{}, level, d.currentLevel};
  // word[0] holds the number of the last parameter, so the block is copied up to and including
  // that index: a 9 there means ten words.
  for (int i = 0; i <= currentFilterParameters->word[0]; ++i) run.words.push_back(currentFilterParameters->word[i]);
  filterRuns.push_back(run);
  SetFilterParameter(1, 77);  // the next actuator gets a fresh block all the same
  // Asks for a sound from inside the filter, which must not start the filter again or the two runs
  // would never end.
  if (nestedRequest) RequestSound(SoundId::kDoorStep, Square{0, 1}, SoundMode::kAnyLevel);
}

TEST_F(SoundRequestTest, TheFilterHearsEverySoundAndTakesItOver) {
  scripts.RunDSA = FilterDouble;
  const int32_t where = PackLocation(1, 5, 2, 0);
  ASSERT_TRUE(StoreKeyedRecord(KEY_SOUND_FILTER, &where, 1));
  soundVolume = 1;
  d.partyX = 0, d.partyY = 0;
  RequestSound(SoundId::kDoorStep, Square{3, 4}, SoundMode::kAnyLevel);  // distance 7: not heard
  ASSERT_EQ(filterRuns.size(), 2u);
  for (const FilterRun& r : filterRuns) {
    // Both runs see the same words although the first changed word 1 to 77. The 3 and 4 are the
    // sound's square and the closing 500 its straight-line distance from the party at (0, 0).
    EXPECT_EQ(r.words, (std::vector<int32_t>{9, 3, -1, 25, 0, 3, 4, 1, 0, 500}));
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.currentLevel, 1);
  }
  // While the scripts run the current level is the filter's own, 1; afterwards it is back to what
  // it was.
  EXPECT_EQ(d.currentLevel, 0);
  EXPECT_TRUE(Played().empty());
  // A sound the filter's script asks for plays at once; the one that started
  // the filter, heard loud, is not played.
  filterRuns.clear();
  nestedRequest = true;
  RequestSound(SoundId::kDoorStep, Square{1, 0}, SoundMode::kAnyLevel);
  EXPECT_EQ(filterRuns.size(), 2u);
  EXPECT_EQ(Played().size(), 3u);  // played, refused while it plays, played after the stop
  // Volume 1 turns a loud sound's divisor into 2.
  EXPECT_EQ(LastImage(), DoorStepImage(2));
  // A filter square on a level the dungeon does not have runs nothing.
  filterRuns.clear();
  const int32_t nowhere = PackLocation(9, 5, 2, 0);
  // Storing under the same key replaces the earlier filter square. The dungeon has levels 0 and 1,
  // so level 9 leads nowhere and the answer is as if no filter were set.
  ASSERT_TRUE(StoreKeyedRecord(KEY_SOUND_FILTER, &nowhere, 1));
  EXPECT_EQ(RunSoundFilter(SoundId::kDoorStep, SoundLoudness::kNear, Location{0, 1, 0, 0}), kNoSoundFilter);
  EXPECT_TRUE(filterRuns.empty());
}

TEST_F(SoundRequestTest, ThePendingSoundPlaysOnceAndTheSlotEmpties) {
  d.pendingSound.sound = -1;
  PlayPendingSound();
  EXPECT_TRUE(Played().empty());
  d.pendingSound.sound = static_cast<int16_t>(SoundId::kDoorStep);
  d.pendingSound.loudness = static_cast<int16_t>(SoundLoudness::kNear);
  PlayPendingSound();
  EXPECT_EQ(LastImage(), DoorStepImage(1));
  // -1 marks the slot as empty, so a second call would find nothing to play.
  EXPECT_EQ(d.pendingSound.sound, -1);
  EXPECT_EQ(d.pendingSound.loudness, 0);
  PlayCustomSound(-3, 0);  // built-in sound 2, soft
  EXPECT_EQ(LastImage(), DoorStepImage(kSoftDivisor));
}

}  // namespace
