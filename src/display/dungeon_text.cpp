/*
 * Turns packed dungeon texts into terminated strings in a caller's buffer. DecodeText finds the
 * codes of a record through an offset table, unpacks them with string-table substitutions and
 * hands the same buffer to ExpandTextEscapes, which puts in champion names and text registers.
 * StoreTextRegister writes those registers under the same keys the expansion looks up, so a
 * register must be stored before a text that names it is decoded. The dungeon data, the champions
 * and the string tables are all reached through the shared record d.
 */
#include "display/dungeon_text.h"

#include <cstring>
#include <string>

#include "common/game_record.h"
#include "common/table_images.h"
#include "display/display_state_internal.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/messages.h"

namespace {

void WarnTooLong() { ShowCountedWarning(&display_internal::textTooLongShown, 0, "Text Too Long", "Sorry"); }

// String slot c of a table of the item-559 image: up to its first zero byte,
// never past the image.
std::string TableString(size_t table, int slot, int width) {
  const uint8_t* image = ImageBytes(d.tablesItem559);
  // The width only locates the slot; a string without a zero byte inside its slot runs on into the
  // next one.
  size_t at = table + static_cast<size_t>(slot) * static_cast<size_t>(width);
  std::string s;
  while (at < kItem559Size && image[at]) s += static_cast<char>(image[at++]);
  return s;
}

struct Output {
  char* buffer;
  int32_t size;
  int32_t count = 0;
  bool full = false;
  // Room for one more character, or for a string of n: four bytes stay free
  // for the terminator and the expansion, a string keeps one more.
  bool Fits(int32_t n) const { return !full && count + n <= size - 4; }
  bool FitsString(int32_t n) const { return !full && count + n < size - 4; }
  // Does no check of its own: callers ask Fits or FitsString first, except for the leading line
  // break, which the minimum size of 5 covers.
  void Put(char c) { buffer[count++] = c; }
};

// Without a header the count is 0, so no index passes the test in DecodeText and the result is an
// empty text.
uint16_t TextCount() {
  return d.dungeonHeader ? LoadWord(d.dungeonHeader + 2 * DH_TEXT_COUNT) : 0;
}

std::string NameOf(int champion) {
  const char* name = d.characters[champion].name;
  // A name that fills its whole field has no terminator, so the field size bounds the scan.
  size_t n = 0;
  while (n < sizeof d.characters[champion].name && name[n]) ++n;
  return std::string(name, n);
}

}  // namespace

int32_t DecodeText(char* buffer, const TextRecord* text, uint16_t mode, int32_t size) {
  if (!buffer || size <= 0) return 0;
  const bool raw = mode == TEXT_RAW;
  const bool message = (mode & 0x7FFF) == TEXT_MESSAGE;
  const char terminator = static_cast<char>(raw ? kRawEnd : 0);
  if (size < 5 || !text) {
    buffer[0] = terminator;
    return 0;
  }
  Output out{buffer, size};
  const int32_t index = text->TextIndex();
  const bool decode = text->Visible() || (mode & TEXT_EVEN_HIDDEN);
  if (decode && d.textOffsets && d.packedTexts && index < TextCount()) {
    uint32_t word;
    // The offset is in native byte order and counts 16-bit words, not bytes, hence the doubling
    // when packedTexts is read.
    std::memcpy(&word, d.textOffsets + 4 * static_cast<size_t>(index), 4);
    if (message) out.Put('\n');
    // Kept outside the word loop, because an escape in the third code of a word takes its slot
    // number from the next word.
    int escape = 0;
    bool previousSeparator = false;
    bool ended = false;
    for (; word < d.packedTextWordCount && !ended && !out.full; ++word) {
      const uint16_t w = static_cast<uint16_t>(d.packedTexts[2 * word] << 8 | d.packedTexts[2 * word + 1]);
      // The top bit is ignored: 0x0443 gives codes 1, 2 and 3, which is "BCD" in text.
      const int codes[3] = {w >> 10 & 31, w >> 5 & 31, w & 31};
      for (int code : codes) {
        // After an escape the code is a slot number whatever its value, so 31 does not end the
        // text here.
        if (escape) {
          const std::string s = escape == 29 ? TableString(kItem559ShortStrings, code, 2)
                                             : TableString(raw ? kItem559RawLongStrings : kItem559LongStrings, code, 8);
          escape = 0;
          if (!out.FitsString(static_cast<int32_t>(s.size()))) {
            out.full = true;
            WarnTooLong();
            break;
          }
          for (char c : s) out.Put(c);
          previousSeparator = false;
          continue;
        }
        if (code == 31) {
          ended = true;
          break;
        }
        if (code == 29 || code == 30) {
          escape = code;
          continue;
        }
        char c;
        if (raw)
          c = static_cast<char>(code == 28 ? kRawSeparator : code);
        else if (code < 26)
          c = static_cast<char>('A' + code);
        else if (code == 26)
          c = ' ';
        else if (code == 27)
          c = '.';
        else
          c = message ? ' ' : '\n';
        // The space of the first separator is overwritten, so the count stays and no room is
        // needed. Clearing the flag makes a third separator start again with a space.
        if (code == 28 && message && previousSeparator && out.count > 0 && out.buffer[out.count - 1] == ' ') {
          out.buffer[out.count - 1] = '\n';  // two separators make one line break
          previousSeparator = false;
          continue;
        }
        // An overflow is cut with the warning, at a separator as elsewhere.
        if (!out.Fits(1)) {
          out.full = true;
          WarnTooLong();
          break;
        }
        out.Put(c);
        previousSeparator = code == 28;
      }
    }
  }
  out.buffer[out.count] = terminator;
  return ExpandTextEscapes(buffer, size, raw) ? 0 : -1;
}

int32_t ExpandTextEscapes(char* text, int32_t size, bool raw) {
  if (!text || size <= 1) return 1;
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const uint8_t end = raw ? kRawEnd : 0;
  const uint8_t mark = raw ? 27 : '.';
  const uint8_t q = raw ? 16 : 'Q', r = raw ? 17 : 'R';
  int32_t length = 0;
  while (length < size && t[length] != end) ++length;
  // The shortest escape, such as ".Q.A", takes four characters.
  if (length < 4) return 1;
  auto escapeAt = [&](int32_t i, uint8_t kind) {
    return i + 2 < length && t[i] == mark && t[i + 1] == kind && t[i + 2] == mark;
  };
  // A text without escapes returns here with its buffer untouched.
  bool any = false;
  for (int32_t i = 0; i < length && !any; ++i) any = escapeAt(i, q) || escapeAt(i, r);
  if (!any) return 1;
  // A parameter digit: "A" to "P" in text, codes 0-15 in raw codes.
  auto digit = [&](int32_t i) -> int {
    if (i >= length) return -1;
    const int v = raw ? t[i] : t[i] - 'A';
    return v >= 0 && v <= 15 ? v : -1;
  };
  // The result is built apart because an insertion can be longer than its escape; text stays
  // readable as the source until the final copy. Inserted text is not scanned for further escapes.
  std::string work;
  bool ok = true;
  auto insert = [&](const std::string& s) {
    // Raw codes count from the letter A, so 'C' is inserted as 2.
    for (char c : s) work += raw ? static_cast<char>(static_cast<uint8_t>(c) - 65) : c;
  };
  int32_t i = 0;
  while (i < length && static_cast<int32_t>(work.size()) < size - 1) {
    // Digit 0 is the leader and 1 to 4 are champions 0 to 3, so ".Q.C" names champion 1. Digits 5
    // to 10 vanish with nothing inserted; higher ones are copied as ordinary text.
    if (escapeAt(i, q) && digit(i + 3) >= 0 && digit(i + 3) <= 10) {
      const int letter = digit(i + 3);
      if (letter == 0) {
        if (d.leader < 0 || d.leader > 3) {
          ok = false;
          break;
        }
        insert(NameOf(d.leader));
      } else if (letter <= 4) {
        if (letter - 1 >= d.characterCount) {
          ok = false;
          break;
        }
        insert(NameOf(letter - 1));
      }
      i += 4;
      continue;
    }
    if (escapeAt(i, r) && digit(i + 3) >= 0 && digit(i + 4) >= 0 && digit(i + 5) >= 0 && digit(i + 6) >= 0) {
      // Four base-16 digits, highest first: ".R.AABC" is register 0x0012, or 18.
      const uint16_t n = static_cast<uint16_t>(digit(i + 3) << 12 | digit(i + 4) << 8 | digit(i + 5) << 4 | digit(i + 6));
      int32_t* words = nullptr;
      const int32_t count = FindKeyedRecord(KEY_TEXT + n, &words);
      if (count < 0 || !words) {
        ok = false;
        break;
      }
      // The copy is bounded by the record and by the register length.
      const auto* bytes = reinterpret_cast<const char*>(words);
      std::string s;
      for (int32_t k = 0; k < count * 4 && k < kTextRegisterLength && bytes[k]; ++k) s += bytes[k];
      insert(s);
      i += 7;
      continue;
    }
    work += text[i++];
  }
  // The loop tests the length only before each step, so one insertion can overshoot; the cut keeps
  // a byte for the terminator.
  if (static_cast<int32_t>(work.size()) > size - 1) work.resize(static_cast<size_t>(size - 1));
  std::memcpy(text, work.data(), work.size());
  text[work.size()] = static_cast<char>(end);
  return ok ? 1 : 0;
}

bool StoreTextRegister(const char* text, uint16_t n) {
  if (!text) text = "";
  size_t length = 0;
  while (length < kTextRegisterLength && text[length]) ++length;
  // Zero-filled, so the bytes after the text terminate it in the record.
  int32_t words[(kTextRegisterLength + 4) / 4] = {};
  std::memcpy(words, text, length);
  // Adding 4 before dividing always leaves a zero byte: 3 characters take one word, 4 take two,
  // and 99 take all 25.
  return StoreKeyedRecord(KEY_TEXT + n, words, static_cast<int32_t>((length + 4) / 4));
}
