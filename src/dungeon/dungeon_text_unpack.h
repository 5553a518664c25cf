// A dungeon text unpacked as plain capitals for the dump and the custom
// descriptions: letters, spaces, dots and slashes, with the two escapes into
// the string tables; no visibility test and no champion or register escapes.
#pragma once

#include <cstdint>

// Text index `index` into buffer (size bytes), always closed by a zero byte;
// a text that would not fit is cut; a bad index gives the empty text.
// The number of characters written.
int32_t UnpackDungeonText(char* buffer, int32_t size, int32_t index);
