// The small formulas the fights of both sides judge a champion by: values
// scaled by an attribute, the luck test, quickness, the throwing distance
// of an arm and the defence of one body part.
#pragma once

#include <cstdint>

struct Character;

// The unsigned 32-bit product of the low 16 bits of value and factor,
// shifted right (at most 31) and read back as a signed 16-bit value.
int16_t MultiplyShift(int32_t value, int32_t shift, int32_t factor);
// The armour of a clothing entry (4 bytes): byte 1, or with the alternate
// armour byte 1 x ((byte 2 & 7) + 4) / 8.
int16_t Tag009470(const uint8_t* clothingEntry, bool alternate);

// A value scaled by an attribute: unchanged at 42, less above, more below,
// an eighth at 154 and above. A value of 0 or less gives 0.
int16_t Tag016426(const Character& ch, int32_t attribute, int32_t value);
// 1 lucky, 0 not; moves the current luck by 2 against the result.
int32_t IsCharacterLucky(Character& ch, int32_t need, const char* prefix);
// 1-100.
int32_t DetermineQuickness(const Character& ch, const char* prefix);
// The force of an arm (hand 0 or 1) with what it holds, 0-100.
int32_t ThrowingDistance(int32_t champion, int32_t hand);
// The defence 0-100 of body slot 0-5; bit 15 of slot asks for the alternate armour.
int32_t Tag01680a(int32_t champion, int32_t slot);
