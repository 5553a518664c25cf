// Dungeon texts from outside: any packed words, text offsets, string tables,
// names and sizes decode within their buffer in every mode, never reading
// past the texts or the tables.
//
// Input: a flags byte (bit 0 visible, bits 1-2 the mode, bits 4-7 the text
// index), the buffer size (16-bit), the count of texts (at most 4) and their
// word offsets (32-bit, low byte first), 576 bytes of string tables, then the
// packed words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "common/table_images.h"
#include "display/dungeon_text.h"
#include "dungeon/records.h"
#include "support/frame_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  vyrtest::ResetHeadlessFrame();
  const uint8_t flags = data[0];
  const int32_t bufferSize = 1 + (data[1] | data[2] << 8) % 1200;
  const int count = data[3] % 5;
  size_t at = 4;
  std::vector<uint32_t> offsets(4, 0);
  for (int i = 0; i < count && at + 4 <= size; ++i, at += 4) std::memcpy(&offsets[static_cast<size_t>(i)], data + at, 4);
  uint8_t* tables = ImageBytes(d.tablesItem559);
  const size_t tableBytes = size > at ? (size - at < 576 ? size - at : 576) : 0;
  std::memset(tables, 0, kItem559Size);
  std::memcpy(tables + kItem559RawLongStrings, data + at, tableBytes);
  at += tableBytes;
  std::vector<uint8_t> packed(data + at, data + size);
  uint8_t header[44] = {};
  header[6] = static_cast<uint8_t>(count);
  d.dungeonHeader = header;
  d.packedTexts = packed.data();
  d.packedTextWordCount = static_cast<uint32_t>(packed.size() / 2);
  d.textOffsets = reinterpret_cast<uint8_t*>(offsets.data());
  d.characterCount = static_cast<int16_t>(flags >> 6);
  d.leader = static_cast<int16_t>((flags >> 3 & 1) ? 0 : -1);
  for (Character& c : d.characters) std::memset(c.name, 'N', sizeof c.name);  // names without their zero
  TextRecord record{};
  record.SetVisible(flags & 1);
  record.SetTextIndex(flags >> 4);
  static const uint16_t kModes[4] = {TEXT_RAW, TEXT_MESSAGE, TEXT_PLAIN | TEXT_EVEN_HIDDEN, TEXT_MESSAGE | TEXT_EVEN_HIDDEN};
  std::vector<char> buffer(static_cast<size_t>(bufferSize));  // exactly the size: an overrun is caught
  DecodeText(buffer.data(), &record, kModes[flags >> 1 & 3], bufferSize);
  d.dungeonHeader = nullptr;
  d.packedTexts = nullptr;
  d.textOffsets = nullptr;
  d.packedTextWordCount = 0;
  return 0;
}
