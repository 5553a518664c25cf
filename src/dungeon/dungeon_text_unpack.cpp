/*
 * Unpacks one dungeon text into plain characters. The text's entry in d.textOffsets names its
 * first 16-bit word in d.packedTexts, and each word holds three 5-bit codes: a letter, space, dot,
 * slash, an escape into the string tables of item 559, or the end mark.
 */
#include "dungeon/dungeon_text_unpack.h"

#include <cstring>

#include "common/game_record.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/records.h"

namespace {

uint16_t TextCount() { return d.dungeonHeader ? LoadWord(d.dungeonHeader + 2 * DH_TEXT_COUNT) : 0; }

}  // namespace

int32_t UnpackDungeonText(char* buffer, int32_t size, int32_t index) {
  if (!buffer || size <= 0) return 0;
  int32_t n = 0;
  auto put = [&](char c) {
    if (n < size - 1) buffer[n++] = c;
  };
  buffer[0] = 0;
  if (!d.textOffsets || !d.packedTexts || index < 0 || index >= TextCount()) return 0;
  uint32_t word;
  std::memcpy(&word, d.textOffsets + 4 * static_cast<size_t>(index), 4);
  const uint8_t* tables = ImageBytes(d.tablesItem559);
  // Kept across words, since an escape can be the last code of one word and its string number the
  // first code of the next.
  int escape = 0;
  for (; word < d.packedTextWordCount && n < size - 1; ++word) {
    const uint16_t w = static_cast<uint16_t>(d.packedTexts[2 * word] << 8 | d.packedTexts[2 * word + 1]);
    // The word 0x0022 gives the codes 0, 1 and 2, hence "ABC"; the top bit is not used.
    const int codes[3] = {w >> 10 & 31, w >> 5 & 31, w & 31};
    for (const int code : codes) {
      // Tested before the end mark, because a 31 that follows an escape is a string number.
      if (escape != 0) {
        const size_t at = escape == 29 ? kItem559ShortStrings + 2 * static_cast<size_t>(code)
                                       : kItem559LongStrings + 8 * static_cast<size_t>(code);
        const size_t width = escape == 29 ? 2 : 8;
        for (size_t i = 0; i < width && at + i < kItem559Size && tables[at + i] != 0; ++i)
          put(static_cast<char>(tables[at + i]));
        escape = 0;
        continue;
      }
      if (code == 31) {
        buffer[n] = 0;
        return n;
      }
      if (code == 29 || code == 30) {
        escape = code;
      } else {
        put(code < 26 ? static_cast<char>('A' + code) : code == 26 ? ' ' : code == 27 ? '.' : '/');
      }
    }
  }
  buffer[n] = 0;
  return n;
}
