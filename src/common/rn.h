// Record names: every dungeon object is named by a 16-bit RN. Values 1 to
// objectIndexCount - 1 index the object index (the dungeon's databases own
// the checks against it); the values from 0xff80 up are special.
#pragma once

#include <cstdint>

using RN = uint16_t;

constexpr RN RNnul = 0xffff;    // no object; a free record or index entry
constexpr RN RNeof = 0xfffe;    // the end of an object chain
constexpr RN RNspell = 0xff80;  // RNspell + n (n = 0 to 127): a spell in flight

// The special values (0 and 0xff80 up) that may be stored as constants.
using RNVAL = uint16_t;
constexpr bool IsRNVAL(uint32_t v) { return v == 0 || (v >= 0xff80 && v <= 0xffff); }
constexpr bool IsSpellRN(RN r) { return r >= RNspell && r < RNeof; }
constexpr RN SpellRN(int n) { return static_cast<RN>(RNspell + (n & 0x7f)); }
constexpr int SpellNumber(RN r) { return r - RNspell; }
// AssignRNVAL, which refuses any other value, is in frame/helpers.h.
