// A mirror's text as the dungeon file gives it once decoded (at most 990
// characters): whatever it holds, the champion it gives has a name and a
// title inside their fields, values within their limits, or is the built-in
// champion.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/champion_fields.h"
#include "champions/roster.h"
#include "program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (ResetProgramState(), true);
  (void)started;
  char text[991] = {};
  std::memcpy(text, data, size < 990 ? size : 990);
  Character ch{};
  ReincarnationFactors f;
  ReadMirrorText(text, ch, f);
  if (strnlen(ch.name, sizeof ch.name) > 7 || strnlen(ch.title, sizeof ch.title) > 19) __builtin_trap();
  if (ch.maxHealth < 0 || ch.maxHealth > 999 || ch.maxStamina < 0 || ch.maxStamina > 9999) __builtin_trap();
  if (ch.maxMana < 0 || ch.maxMana > 900) __builtin_trap();
  if (f.attribute < 0 || f.attribute > 16 || f.health < 0 || f.health > 16) __builtin_trap();
  for (int a = 0; a < kAttributeCount; ++a)
    if (GetAttributeMaximum(ch, a) > 224) __builtin_trap();
  return 0;
}
