// The demo sounds: short waveforms made by code (tones, sweeps, warbles and
// noise with a decay), quantised to the sixteen levels of the raw sound
// format and packed with its runs.
#include <cmath>
#include <cstdint>
#include <vector>

#include "builder/bytes.h"
#include "builder/demo_layout.h"
#include "builder/demo_tables.h"

namespace builder {

namespace {

constexpr double kRate = 6000.0;

enum class Wave { kSquare, kTriangle, kNoise, kWarble };

struct Voice {
  int samples;       // at 6000 a second
  double fromHz, toHz;
  Wave wave;
  double decay;      // the amplitude left at the end (0-1)
  double noise = 0;  // how much hiss is mixed into a tone (0-1)
};

// What each sound of the table sounds like, by its number (0-21), and one
// spare item after them.
Voice VoiceOf(int n) {
  switch (n) {
    case 0: return {1500, 1800, 1500, Wave::kSquare, 0.05};    // a weapon lands: a clang
    case 1: return {700, 900, 1200, Wave::kSquare, 0.6};       // an actuator; the entrance's choice
    case 2: return {2400, 70, 50, Wave::kNoise, 0.5};          // a door moves; the entrance's doors
    case 4: return {1200, 120, 60, Wave::kTriangle, 0.1};      // something falls: a thud
    case 5: return {4800, 400, 100, Wave::kNoise, 0.02};       // an explosion
    case 6: return {3000, 500, 80, Wave::kSquare, 0.3};        // the party falls
    case 9: case 10: case 11: case 12:                          // a champion is hit: a crunching thud
      return {1100, 190.0 + 30 * (n - 9), 70.0 + 10 * (n - 9), Wave::kTriangle, 0.03, 0.55};
    case 13: return {1800, 300, 1400, Wave::kTriangle, 0.3};   // a spell bursts: a rising sweep
    case 16: return {700, 2400, 900, Wave::kNoise, 0.2};       // an attack: a swish
    case 17: return {3000, 200, 1200, Wave::kWarble, 0.6};     // a teleporter
    case 18: return {500, 90, 70, Wave::kTriangle, 0.3};       // a bump
    case 20: return {2400, 600, 200, Wave::kNoise, 0.05};      // a small explosion
    default:  // creature cries: shrill screams that fall away, and hoarse growls
      if (n % 2) return {1500 + 200 * (n % 3), 760.0 + 110 * (n % 5), 380.0 + 50 * (n % 4), Wave::kWarble, 0.3, 0.15};
      return {1600 + 200 * (n % 3), 150.0 + 30 * (n % 5), 90.0 + 20 * (n % 4), Wave::kSquare, 0.4, 0.35};
  }
}

// Levels 1-15 (8 the middle), one a sample.
std::vector<int> Levels(const Voice& v, uint32_t seed) {
  std::vector<int> out(static_cast<size_t>(v.samples));
  double phase = 0;
  uint32_t noise = seed;
  int held = 0;
  for (int i = 0; i < v.samples; ++i) {
    const double t = static_cast<double>(i) / v.samples;
    const double hz = v.fromHz + (v.toHz - v.fromHz) * t;
    phase += hz / kRate;
    const double f = phase - std::floor(phase);
    double s = 0;
    switch (v.wave) {
      case Wave::kSquare: s = f < 0.5 ? 1 : -1; break;
      case Wave::kTriangle: s = f < 0.5 ? 4 * f - 1 : 3 - 4 * f; break;
      case Wave::kNoise:
        // A new random level each period of the pitch: low pitches rumble.
        if (i == 0 || f < hz / kRate) {
          noise = noise * 1103515245u + 12345u;
          held = static_cast<int>(noise >> 16 & 0xFF) - 128;
        }
        s = held / 128.0;
        break;
      case Wave::kWarble: s = std::sin(2 * M_PI * f) * (0.6 + 0.4 * std::sin(2 * M_PI * 9 * i / kRate)); break;
    }
    if (v.noise > 0) {
      noise = noise * 1103515245u + 12345u;
      s = (1 - v.noise) * s + v.noise * ((static_cast<int>(noise >> 16 & 0xFF) - 128) / 128.0);
    }
    const double amplitude = std::pow(v.decay, t) * std::min(1.0, 20.0 * t + 0.2);
    const int level = static_cast<int>(std::lround(8 + 7 * amplitude * s));
    out[static_cast<size_t>(i)] = level < 1 ? 1 : level > 15 ? 15 : level;
  }
  return out;
}

// Codes: a sample is its level; a stretch of n >= 4 equal samples is the
// level, a zero and the count n - 4, three bits a code, the most significant
// first, bit 3 set on all but the last.
std::vector<uint8_t> Pack(const std::vector<int>& levels) {
  std::vector<int> nibbles;
  for (size_t i = 0; i < levels.size();) {
    size_t n = 1;
    while (i + n < levels.size() && levels[i + n] == levels[i] && n < 4000) ++n;
    nibbles.push_back(levels[i]);
    if (n >= 4) {
      const uint32_t k = static_cast<uint32_t>(n - 4);
      int groups = 1;
      while (k >> (3 * groups)) ++groups;
      nibbles.push_back(0);
      for (int g = groups - 1; g >= 0; --g) nibbles.push_back(static_cast<int>((k >> (3 * g)) & 7) | (g ? 8 : 0));
    } else {
      n = 1;
    }
    i += n;
  }
  std::vector<uint8_t> bytes((nibbles.size() + 1) / 2, 0);
  for (size_t i = 0; i < nibbles.size(); ++i)
    bytes[i / 2] |= static_cast<uint8_t>(i % 2 ? nibbles[i] : nibbles[i] << 4);
  return bytes;
}

}  // namespace

std::vector<uint8_t> BuildSoundItem(int item) {
  const int n = item - kFirstSoundItem;
  const Voice v = VoiceOf(n);
  const std::vector<int> levels = Levels(v, 0x5EED0000u + static_cast<uint32_t>(n));
  ByteImage b;
  b.Be16(0, static_cast<int>(levels.size()));
  const std::vector<uint8_t> codes = Pack(levels);
  for (size_t i = 0; i < codes.size(); ++i) b.U8(2 + i, codes[i]);
  return b.bytes;
}

}  // namespace builder
