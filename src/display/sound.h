// The game's sounds: requests from the game world (who hears what, how loud,
// now or some ticks later, and the designer's sound filter), the synthesis of
// the graphics file's raw sound items, the custom sounds of the custom
// graphics file, and the player that hands WAVE images to the host.
//
// Raw sound item: bytes 0-1 the sample count N (big-endian); then 4-bit codes,
// two a byte, the high nibble first. A code c of 1-15 is one sample c * 16; a
// code 0 starts a run: the codes after it give a count k three bits each (bit
// 3 set: another code follows), and the sample before is written k + 3 more
// times. Sounds are made at 6000 samples a second and played at 11025.
//
// Custom sound section (type 2 of the custom file): every byte is stored as
// the difference to the byte before (the first against 0). Decoded, a 44-byte
// WAVE header of which only bytes 40-43 are read (the sample count L, little-
// endian), then the L unsigned 8-bit samples, played at 11025 a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/game_codes.h"
#include "common/geometry.h"
#include "common/location.h"

// How loud a request is heard.
enum class SoundLoudness : int16_t { kNone = -1, kFar = 0, kNear = 1 };

constexpr int32_t kBuiltInSoundRate = 6000;
constexpr int32_t kPlayedSoundRate = 11025;
constexpr size_t kWaveHeaderBytes = 44;
constexpr int32_t kSoftDivisor = 18;  // a far sound, on top of the volume setting
constexpr int32_t kSoundFilterRan = 0, kNoSoundFilter = 1, kSoundFilterBusy = 2;

// ---- requests -------------------------------------------------------------------
// Sound `sound` at square `at` of the current level: heard, delayed or
// dropped by the mode; the sound filter hears of every sound that is not
// delayed, and takes it over when one of its scripts runs. Numbers outside
// the sound table are ignored (warned once a run).
void RequestSound(SoundId sound, Square at, SoundMode mode);
// The loudness of a sound at that distance (city-block) for its table entry.
SoundLoudness LoudnessAt(int16_t distance, uint8_t loudRange, uint8_t audibleRange);
// The tick's pending sound, if any; the slot is emptied.
void PlayPendingSound();

// ---- synthesis --------------------------------------------------------------
// A new 6000-Hz WAVE image of `count` samples from the codes; synthesis stops
// at the end of the codes (the rest repeats the last sample). A run before
// any sample repeats the zero level 128.
std::vector<uint8_t> BuildSoundWave(const uint8_t* codes, size_t codeBytes, uint16_t count, int32_t divisor);
// A 6000-Hz image as an 11025-Hz image; any other image as it is.
std::vector<uint8_t> ResampleWave(std::vector<uint8_t> image);
// The 44-byte header for `samples` samples at `rate`.
void WriteWaveHeader(uint8_t* header, uint32_t samples, int32_t rate);
// The volume map for a divisor (below 1 counts as 1): rebuilt only when the
// divisor differs from the one it was built for.
const uint8_t* SampleVolumeMap(int32_t divisor);

// ---- playing ----------------------------------------------------------------
// Plays a raw sound item (its bytes and their count) loud or soft, at the
// menu's volume; nothing at volume Off or with "#NoSound".
void PlayBuiltInSound(const uint8_t* raw, size_t rawBytes, bool loud);
// Plays the raw sound item of that graphic number (read on demand when the
// level graphics do not hold it); false when it is not in the file.
bool PlaySoundItem(int32_t item, bool loud);
// Takes the image and plays it, or drops it when sounds are not played.
void PlayWaveImage(std::vector<uint8_t> image);
// Stops the playing sound and frees both images the player holds.
void StopAndFreeSounds();
// Always no: the game never waits on the host's playing.
bool IsSoundPlaying();

// ---- custom sounds ----------------------------------------------------------
enum class CustomSoundResult { kOk, kTooShort };
// Delta-decodes a section in place and takes its samples; kTooShort when the
// header announces more samples than the section holds.
CustomSoundResult DecodeCustomSound(uint8_t* section, size_t size, std::vector<uint8_t>& samples);
// Reads and holds custom sound `id`; false (after its box) when it is missing
// or too short, the sound held before kept.
bool LoadCustomSound(int32_t id);
std::vector<uint8_t> BuildCustomSoundWave(int32_t divisor);
// The scripts' sound: id 0 and up a custom sound (b its divisor, 0 counting
// as 1), -1 to -22 built-in sound -id - 1 (b the loud flag).
void PlayCustomSound(int32_t id, int32_t b);
void FreeCustomSound();

// ---- the designer's filter --------------------------------------------------
// kSoundFilterRan when a script of the filter square ran (the sound is taken
// over), kNoSoundFilter when none, kSoundFilterBusy when called from a
// running sound filter.
int32_t RunSoundFilter(SoundId sound, SoundLoudness loudness, const Location& place);
// 100 times the straight-line distance of dx, dy (three Newton steps).
int32_t SoundFilterDistance(int32_t dx, int32_t dy);

// Start-up: the sound slot, the tick's sound and the release steps.
void RegisterSound();
