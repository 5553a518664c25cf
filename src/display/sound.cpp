/*
 * Takes a sound request from the game to the player, turning packed sample codes or custom
 * sections into 8-bit mono wave images in memory. A request on a square is first offered to the
 * designer's filter scripts, then judged by distance, or it is queued as a timer. Built-in sounds
 * are unpacked, scaled for volume and resampled, while custom sounds are already written at the
 * played rate and skip the resampling. Both end in one place, which keeps the current and the
 * previous image in soundState because playing is asynchronous. RegisterSound must run before
 * other modules can reach the request and release functions through their service slots.
 */
#include "display/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "common/game_record.h"
#include "display/custom_graphics.h"
#include "display/display_state_internal.h"
#include "display/graphics_file.h"
#include "display/sound_service.h"
#include "display/view_service.h"
#include "dsa/script_service.h"
#include "dungeon/database.h"
#include "dungeon/game_memory.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "dungeon/timer_record.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "game/simulation_service.h"

using namespace display_internal;

namespace {

constexpr uint32_t kPlayFlags = 1 | 2 | 4;  // asynchronous, do not interrupt, an image in memory
constexpr int32_t kSoundFilterParameters = 9;

// Written byte by byte, so the header fields come out little-endian, as a wave file needs, on any
// host.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Null means the number is outside the table. The warning has then been raised, and callers simply
// play nothing.
const SoundEntry* EntryOf(SoundId sound) {
  const int n = static_cast<int>(sound);
  if (n < 0 || n >= kSoundCount) {
    char text[80];
    std::snprintf(text, sizeof text, "Sound %d is not in the sound table; it is not played.", n);
    ShowCountedWarning(&soundState.rangeWarnings, 0, text);
    return nullptr;
  }
  return &d.tablesItem562.soundTable[n];
}

// Volume step 4 is silence, so the steps that reach volumeTable are 0 to 3.
bool SoundsHeard() { return soundVolume != 4 && !noSound; }

}  // namespace

// ---- requests ---------------------------------------------------------------------

SoundLoudness LoudnessAt(int16_t distance, uint8_t loudRange, uint8_t audibleRange) {
  // The audible range is tested first and is exclusive, while the loud range is inclusive. With
  // ranges 3 and 5, distance 3 is near, 4 is far and 5 is not heard.
  if (distance >= audibleRange) return SoundLoudness::kNone;
  return distance <= loudRange ? SoundLoudness::kNear : SoundLoudness::kFar;
}

void RequestSound(SoundId sound, Square at, SoundMode mode) {
  const SoundEntry* entry = EntryOf(sound);
  if (entry == nullptr) return;
  const Location place{d.currentLevel, at.x, at.y, 0};
  const int16_t m = static_cast<int16_t>(mode);
  // Mode 0 skips this test. Any other mode is dropped unless the current level is the party's.
  if (m != 0 && d.currentLevel != d.partyLevel) return;
  if (m >= 2) {
    TimerRecord r{};
    InitTimerRecord(&r);
    // Mode 2 falls due at gameTime + 1, mode 3 at gameTime + 2. The timer carries the sound number
    // and square, and loudness is not worked out here.
    SetTimerTimeAndLevel(&r, d.gameTime + static_cast<uint16_t>(m) - 1, static_cast<uint8_t>(d.currentLevel));
    r.type = TT_SOUND;
    r.priority = entry->priority;
    r.x = static_cast<uint8_t>(at.x);
    r.y = static_cast<uint8_t>(at.y);
    SetTimerParam(&r, static_cast<uint16_t>(sound));
    simulation.QueueTimer(r);
    return;
  }
  const int16_t dx = static_cast<int16_t>(std::abs(static_cast<int16_t>(at.x - d.partyX)));
  const int16_t dy = static_cast<int16_t>(std::abs(static_cast<int16_t>(at.y - d.partyY)));
  // Loudness goes by steps along the two axes, not the straight line: 3 across and 2 down count as
  // 5.
  const SoundLoudness loudness = LoudnessAt(static_cast<int16_t>(dx + dy), entry->loudRange, entry->audibleRange);
  // The filter comes before the test for silence, so its scripts also see sounds too far away to
  // be heard. A busy filter does not stop the request, which lets a filter script play sounds of
  // its own.
  if (RunSoundFilter(sound, loudness, place) == kSoundFilterRan) return;
  if (loudness == SoundLoudness::kNone) return;
  PlaySoundItem(entry->item, loudness == SoundLoudness::kNear);
}

void PlayPendingSound() {
  if (d.pendingSound.sound == -1) return;
  const SoundEntry* entry = EntryOf(static_cast<SoundId>(d.pendingSound.sound));
  const bool loud = d.pendingSound.loudness > 0;
  // The slot is emptied whether or not the number has a table entry, so a bad number is reported
  // once and not again at each call. The loudness was copied above because it is cleared here.
  d.pendingSound.sound = -1;
  d.pendingSound.loudness = 0;
  if (entry != nullptr) PlaySoundItem(entry->item, loud);
}

// ---- synthesis ---------------------------------------------------------------------

void WriteWaveHeader(uint8_t* h, uint32_t samples, int32_t rate) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 gives 36, plus the
  // samples.
  Put32(h + 4, samples + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, 1);
  Put32(h + 24, static_cast<uint32_t>(rate));
  // With one channel of one byte per sample, the byte rate equals the sample rate and the block
  // size is 1.
  Put32(h + 28, static_cast<uint32_t>(rate));
  Put16(h + 32, 1);
  Put16(h + 34, 8);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, samples);
}

// Returns the one shared table, rebuilt only when the divisor changes. A later call with another
// divisor overwrites what an earlier pointer shows.
const uint8_t* SampleVolumeMap(int32_t divisor) {
  if (divisor < 1) divisor = 1;
  if (divisor != soundState.volumeDivisor) {
    const int32_t h = divisor / 2;
    for (int s = 0; s < 256; ++s) {
      const int32_t v = s - 128;
      // Rounds to nearest on both sides of the zero level 128, so the wave stays symmetrical. With
      // divisor 3, sample 130 becomes 129 and 126 becomes 127.
      const int32_t q = v < 0 ? (v - h) / divisor : (v + h) / divisor;
      soundState.volumeMap[s] = static_cast<uint8_t>((128 + q) & 0xFF);
    }
    soundState.volumeDivisor = divisor;
  }
  return soundState.volumeMap;
}

// Unpacks 4-bit codes, high half of each byte first. A code from 1 to 15 is a sample of 16 times
// its value; 0 starts a run that repeats the last sample. The result always has exactly count
// samples, however long the codes are.
std::vector<uint8_t> BuildSoundWave(const uint8_t* codes, size_t codeBytes, uint16_t count, int32_t divisor) {
  const uint8_t* map = directXOption ? nullptr : SampleVolumeMap(divisor);
  std::vector<uint8_t> image(kWaveHeaderBytes + count);
  WriteWaveHeader(image.data(), count, kBuiltInSoundRate);
  uint8_t* out = image.data() + kWaveHeaderBytes;
  size_t written = 0;
  uint8_t last = 128;  // a run before any sample repeats the zero level
  size_t nibble = 0;
  const size_t nibbles = codes ? codeBytes * 2 : 0;
  auto next = [&]() -> int {
    const uint8_t byte = codes[nibble / 2];
    const int c = nibble % 2 == 0 ? byte >> 4 : byte & 15;
    ++nibble;
    return c;
  };
  while (written < count && nibble < nibbles) {
    const int c = next();
    if (c != 0) {
      // The level is kept after volume scaling, so runs copy it without another lookup.
      last = map ? map[c * 16] : static_cast<uint8_t>(c * 16);
      out[written++] = last;
      continue;
    }
    uint32_t k = 0;
    for (;;) {
      if (nibble >= nibbles) break;
      const int g = next();
      // Each further code adds three bits to the run length, and its top bit says that another
      // follows. Codes 0, 9, 2 give k = 1, then 1 * 8 + 2 = 10, a run of 13 samples. The mask
      // keeps k to 24 bits so that a long chain cannot overflow.
      k = (k << 3 | (g & 7)) & 0xFFFFFF;
      if (!(g & 8)) break;
    }
    // Three is added because shorter runs have no code; the cut to the space left keeps the fill
    // inside the image.
    const size_t run = std::min<size_t>(k + 3, count - written);
    std::memset(out + written, last, run);
    written += run;
  }
  // The codes ended early: the rest holds the last sample.
  if (written < count) std::memset(out + written, last, count - written);
  return image;
}

std::vector<uint8_t> ResampleWave(std::vector<uint8_t> image) {
  // Only images at the built-in rate are converted; others pass through unchanged.
  if (image.size() < kWaveHeaderBytes || Get32(image.data() + 24) != kBuiltInSoundRate) return image;
  const uint32_t length = std::min<uint32_t>(Get32(image.data() + 40), static_cast<uint32_t>(image.size() - kWaveHeaderBytes));
  // Eleven samples are made for every six. The - 5 ends the output at or before the last input
  // sample, so p[i + 1] below is never read past the data: 6 samples give 10, and the last of
  // these reads p[4] and p[5]. Length 0 is handled apart because the subtraction would wrap.
  const uint32_t out = length == 0 ? 0 : static_cast<uint32_t>((11ull * length - 5) / 6);
  std::vector<uint8_t> result(kWaveHeaderBytes + out);
  std::memcpy(result.data(), image.data(), kWaveHeaderBytes);
  Put32(result.data() + 24, kPlayedSoundRate);
  Put32(result.data() + 28, kPlayedSoundRate);
  Put32(result.data() + 40, out);
  Put32(result.data() + 4, out + 36);
  const uint8_t* p = image.data() + kWaveHeaderBytes;
  for (uint32_t k = 0; k < out; ++k) {
    const uint32_t i = 6 * k / 11, r = 6 * k % 11;
    // Blends the two neighbours in elevenths, rounded. For k = 1, i is 0 and r is 6, so samples
    // 128 and 150 give (640 + 900 + 5) / 11 = 140.
    result[kWaveHeaderBytes + k] =
        r == 0 ? p[i] : static_cast<uint8_t>((p[i] * (11 - r) + p[i + 1] * r + 5) / 11);
  }
  return result;
}

// ---- playing ------------------------------------------------------------------------

void PlayWaveImage(std::vector<uint8_t> image) {
  if (vblMultiplier != 1) return;  // the image is dropped
  SoundState& s = soundState;
  if (!s.hasCurrent) {
    s.current = ResampleWave(std::move(image));
    s.hasCurrent = true;
    PlaySoundBuffer(s.current.data(), kPlayFlags);
    return;
  }
  // The player may still be reading the old image, so it is kept for one more sound. Moving a
  // vector keeps its buffer at the same address.
  s.previous = std::move(s.current);
  s.current = ResampleWave(std::move(image));
  // The flags ask not to interrupt, so a start can be refused while another sound plays; that
  // sound is then stopped and the start tried once more.
  if (!PlaySoundBuffer(s.current.data(), kPlayFlags)) {
    StopSound();
    PlaySoundBuffer(s.current.data(), kPlayFlags);
  }
}

void StopAndFreeSounds() {
  SoundState& s = soundState;
  s.previous.clear();
  s.previous.shrink_to_fit();
  if (s.hasCurrent) {
    // Playing must stop before the image it reads from is freed.
    StopSound();
    s.current.clear();
    s.current.shrink_to_fit();
    s.hasCurrent = false;
  }
}

bool IsSoundPlaying() { return false; }

void PlayBuiltInSound(const uint8_t* raw, size_t rawBytes, bool loud) {
  if (raw == nullptr || rawBytes < 2 || !SoundsHeard()) return;
  const int32_t volume = std::clamp(soundVolume, 0, 3);
  const int32_t divisor = std::max(1, volumeTable[volume].divisor) * (loud ? 1 : kSoftDivisor);
  // The first two bytes are the sample count, high byte first: 1 and 44 mean 300 samples. The
  // codes follow.
  const uint16_t count = static_cast<uint16_t>(raw[0] << 8 | raw[1]);
  PlayWaveImage(BuildSoundWave(raw + 2, rawBytes - 2, count, divisor));
}

bool PlaySoundItem(int32_t item, bool loud) {
  if (!IsGraphicInFile(item)) return false;
  // True means that the item exists, not that it was heard, so a muted game still reports success.
  if (!SoundsHeard()) return true;
  const int32_t size = GetUnpackedGraphicSize(item);
  if (const uint8_t* raw = GetBasicGraphic(static_cast<uint16_t>(item | kRawGraphic), 0, 0)) {
    PlayBuiltInSound(raw, static_cast<size_t>(size), loud);
    return true;
  }
  // Not among the level's graphics: read from the file for this once.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 0)));
  if (bytes.empty()) return false;
  const int32_t got = LoadGraphic(static_cast<uint16_t>(item | kRawGraphic), bytes.data(), 0, 0, size);
  if (got < 2) return false;
  // The local buffer may go away on return because the wave image is built as a separate copy.
  PlayBuiltInSound(bytes.data(), static_cast<size_t>(got), loud);
  return true;
}

// ---- custom sounds --------------------------------------------------------------------

CustomSoundResult DecodeCustomSound(uint8_t* section, size_t size, std::vector<uint8_t>& samples) {
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) {
    sum = static_cast<uint8_t>(sum + section[i]);
    section[i] = sum;
  }
  if (size < kWaveHeaderBytes) return CustomSoundResult::kTooShort;
  const uint64_t length = Get32(section + 40);
  // The length comes from the section's own header, so it is checked in 64 bits against the bytes
  // really present.
  if (kWaveHeaderBytes + length > size) return CustomSoundResult::kTooShort;
  samples.assign(section + kWaveHeaderBytes, section + kWaveHeaderBytes + length);
  return CustomSoundResult::kOk;
}

bool LoadCustomSound(int32_t id) {
  int32_t size = 0;
  uint8_t* section = ReadCustomGraphic(SECTION_SOUND, id, static_cast<int32_t>(kWaveHeaderBytes), &size, 1);
  if (section == nullptr) {
    if (soundState.reportMissingSound) {
      soundState.reportMissingSound = false;
      ShowMessageBox("Cannot find Sound", "error", MBF_OK);
    }
    return false;
  }
  std::vector<uint8_t> samples;
  const CustomSoundResult result = DecodeCustomSound(section, static_cast<size_t>(std::max(size, 0)), samples);
  // Freed before the result is looked at, so both outcomes release it; the samples are already
  // copied.
  FreeMemory(section);
  if (result != CustomSoundResult::kOk) {
    ShowMessageBox("Sound too short", "error", MBF_OK);
    return false;
  }
  soundState.customLength = static_cast<int32_t>(samples.size());
  soundState.customSamples = std::move(samples);
  return true;
}

std::vector<uint8_t> BuildCustomSoundWave(int32_t divisor) {
  const uint8_t* map = directXOption ? nullptr : SampleVolumeMap(divisor);
  // The size is taken from the vector itself, so after FreeCustomSound this gives a header with no
  // samples.
  const uint32_t length = soundState.customLength > 0 ? static_cast<uint32_t>(soundState.customSamples.size()) : 0;
  std::vector<uint8_t> image(kWaveHeaderBytes + length);
  WriteWaveHeader(image.data(), length, kPlayedSoundRate);
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t s = soundState.customSamples[i];
    image[kWaveHeaderBytes + i] = map ? map[s] : s;
  }
  return image;
}

// The sign of id selects the meaning of b. A negative id is a built-in sound, -1 for sound 0, and
// b says whether it is loud; otherwise b is the volume divisor, at least 1.
void PlayCustomSound(int32_t id, int32_t b) {
  if (id < 0) {
    if (id < -kSoundCount) return;
    const SoundEntry* entry = EntryOf(static_cast<SoundId>(-id - 1));
    if (entry != nullptr) PlaySoundItem(entry->item, b != 0);
    return;
  }
  // Loading comes first, so a missing or short section is reported even when sound is off.
  if (!LoadCustomSound(id) || !SoundsHeard()) return;
  PlayWaveImage(BuildCustomSoundWave(std::max(b, 1)));
}

void FreeCustomSound() {
  soundState.customSamples.clear();
  soundState.customSamples.shrink_to_fit();
}

// ---- the designer's filter ---------------------------------------------------------

int32_t SoundFilterDistance(int32_t dx, int32_t dy) {
  const int64_t squared = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
  int64_t distance = 100 * static_cast<int64_t>(std::max(dx, dy));
  if (squared > 0)
    for (int i = 0; i < 3; ++i) distance = (distance + squared * 10000 / distance) / 2;
  return static_cast<int32_t>(distance);
}

int32_t RunSoundFilter(SoundId sound, SoundLoudness loudness, const Location& place) {
  // Keeps a filter script that requests a sound from starting the filter again within itself.
  if (soundState.filterBusy) return kSoundFilterBusy;
  int32_t* stored = nullptr;
  if (FindKeyedRecord(KEY_SOUND_FILTER, &stored) <= 0 || stored == nullptr) return kNoSoundFilter;
  const Location filter = UnpackLocation(stored[0]);
  // A filter square outside the dungeon runs nothing.
  if (!IsLocationValid(filter)) return kNoSoundFilter;

  FilterParameterBlock own{};
  FilterParameterBlock* previous = BeginFilterParameters(&own, 0);
  const int32_t dx = std::abs(d.partyX - place.x), dy = std::abs(d.partyY - place.y);
  const int32_t squared = dx * dx + dy * dy;
  const int32_t distance = SoundFilterDistance(dx, dy);

  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObjectOnLevel(filter.level, filter.x, filter.y);
  // The step limit ends the walk even if the object chain loops back on itself.
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps) {
    const ActuatorRecord* a = GetDBNumber(r) == DB_ACTUATOR ? GetActuatorRecord(r) : nullptr;
    if (a != nullptr && a->Type() == ACTUATOR_DSA) {
      DSALocalVariables locals;
      std::memset(locals.flags, 0, sizeof locals.flags);
      const int32_t callerLevel = d.currentLevel;
      SetCurrentLevel(filter.level);
      TimerRecord message{};
      InitTimerRecord(&message);
      SetTimerTimeAndLevel(&message, 0, static_cast<uint8_t>(filter.level));
      message.x = static_cast<uint8_t>(filter.x);
      message.y = static_cast<uint8_t>(filter.y);
      message.position = 0;
      message.action = 0;
      // The block is set up again for each actuator, so values changed by one script do not reach
      // the next. The previous block, saved before the loop, is what gets restored at the end.
      BeginFilterParameters(&own, kSoundFilterParameters);
      const int32_t words[kSoundFilterParameters] = {
          static_cast<int32_t>(sound) + 1, static_cast<int32_t>(loudness), squared, place.level, place.x, place.y,
          soundVolume, noSound ? 1 : 0, distance};
      for (int32_t i = 0; i < kSoundFilterParameters; ++i) own.word[1 + i] = words[i];
      soundState.filterBusy = true;
      scripts.RunDSA(r, &message, filter.level, filter.x, filter.y, filter.position, 1, &locals);
      // The script runs with the filter's level current; the caller's level must be back before
      // the request goes on.
      SetCurrentLevel(callerLevel);
    }
    r = NextObject(r);
  }
  EndFilterParameters(previous);
  // The flag also records that at least one script ran. It stays set through the rest of the walk
  // and must be cleared here, or every later request would find the filter busy.
  if (soundState.filterBusy) {
    soundState.filterBusy = false;
    return kSoundFilterRan;
  }
  return kNoSoundFilter;
}

// ---- start-up ----------------------------------------------------------------------

void RegisterSound() {
  sound.RequestSound = RequestSound;
  view.PlayPendingSound = PlayPendingSound;
  // The two kinds of data have separate lifetimes: wave images go with the game memory, custom
  // samples with the graphics.
  SetGameMemoryRelease(RELEASE_SOUND, StopAndFreeSounds);
  AddGraphicsReleaseStep(FreeCustomSound);
}
