// The dungeon designer's script filters: a filter is the square whose place
// the keyed record store holds under the filter's key; every script actuator
// (type 47) lying on that square runs, in chain order, over one parameter
// block, and the caller reads the words back.
#pragma once

#include <cstdint>

// Runs the filter of key over words[0 .. count-1] (the parameter block's
// words 1 to count), changed in place. action is the message record's action
// byte, which tells the script why it runs. False when the dungeon has no
// such filter (the words are left as they are). The parameter block and the
// current level are those of the caller again afterwards. With firstOnly
// only the square's first script actuator runs.
bool RunScriptFilter(uint32_t key, int32_t* words, int32_t count, uint8_t action = 0, bool firstOnly = false);

// The same for the filter whose place is given (the spell filter's place is
// kept in the file settings): false when the place is outside the dungeon.
struct Location;
bool RunScriptFilterAt(const Location& where, int32_t* words, int32_t count, uint8_t action = 0,
                       bool firstOnly = false);

// The party-move filter over the thirteen words of a party-move event.
void FilterPartyMove(int32_t event[13]);
