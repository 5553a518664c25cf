#include "builder/save_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "builder/bytes.h"
#include "builder/command_support.h"
#include "builder/dungeon_format.h"
#include "builder/dungeon_image.h"
#include "builder/dungeon_writer.h"
#include "common/message_text.h"
#include "frame/whole_files.h"

namespace builder {

namespace {

constexpr size_t kHeaderSize = 512;
constexpr size_t kGlobalsSize = 128;
constexpr size_t kCharacterBytes = 800;
constexpr size_t kChampionBlockBytes = 4 * kCharacterBytes + 128;
constexpr size_t kPossessionsAt = 212;
constexpr int kPossessionSlots = 30;
constexpr int kGroupCapacity = 50;
constexpr int kTimerCapacityAtLeast = 50;
constexpr uint16_t kNoObject = 0xffff;
constexpr uint16_t kFreeGroupEntry = 0xffff;

uint16_t WordAt(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

// The running-key scramble of the save's blocks: word i is xored with a key
// that starts at `key` and grows by n - i after each word. The same call
// undoes it. The check is key plus every plain word plus its scrambled form.
uint16_t Scramble(std::vector<uint8_t>& b, size_t at, size_t words, uint16_t key) {
  uint16_t k = key, check = key;
  for (size_t i = 0; i < words; ++i) {
    const uint16_t w = WordAt(b, at + 2 * i);
    const uint16_t x = static_cast<uint16_t>(w ^ k);
    b[at + 2 * i] = static_cast<uint8_t>(x >> 8);
    b[at + 2 * i + 1] = static_cast<uint8_t>(x);
    check = static_cast<uint16_t>(check + w + x);
    k = static_cast<uint16_t>(k + (words - i));
  }
  return check;
}

uint16_t NameOf(const DungeonFileImage& img, const std::string& label) { return img.labelNames.at(label); }

}  // namespace

bool WriteSavedGame(const DungeonSource& source, bool oldestForm, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  const SourceGame& g = source.game;
  if (!g.present) {
    error = source.fileName + ": the source has no game block";
    return false;
  }
  DungeonWriteOptions options;
  options.form = oldestForm ? DungeonForm::OLD : DungeonForm::CURRENT;
  DungeonFileImage img;
  std::vector<uint8_t> section, data;
  if (!BuildDungeonParts(source, options, img, section, data, error)) return false;
  const size_t timerSize = oldestForm ? 10 : 12;
  const int timerCount = static_cast<int>(g.timers.size());
  const int timerCapacity = std::max(kTimerCapacityAtLeast, timerCount);
  const int champions = static_cast<int>(g.champions.size());

  // The global values.
  ByteImage globals(kGlobalsSize);
  globals.Be32(0, g.time);
  globals.Be32(4, g.random);
  globals.Be16(8, g.hand.empty() ? kNoObject : NameOf(img, g.hand));
  globals.Be16(10, champions);
  globals.Be16(12, g.x);
  globals.Be16(14, g.y);
  globals.Be16(16, g.facing);
  globals.Be16(18, g.level);
  globals.Be16(20, champions ? 0 : -1);  // the leader
  globals.Be16(22, champions ? 0 : -1);  // the spell caster
  globals.Be16(24, timerCount);
  globals.Be16(26, timerCount);          // the first free record
  globals.Be16(28, timerCapacity);
  globals.Be16(30, 0);                   // no active group: the game activates them
  globals.Be16(46, kGroupCapacity);
  globals.Be16(48, timerCount);          // the next creation number

  ByteImage groups(16 * kGroupCapacity);
  for (int i = 0; i < kGroupCapacity; ++i) groups.Be16(16 * static_cast<size_t>(i), kFreeGroupEntry);

  // The champions: name, place in the party, a living state and what each carries.
  ByteImage party(kChampionBlockBytes);
  for (int c = 0; c < 4; ++c) {
    const size_t at = kCharacterBytes * static_cast<size_t>(c);
    for (int s = 0; s < kPossessionSlots; ++s) party.Be16(at + kPossessionsAt + 2 * static_cast<size_t>(s), kNoObject);
    if (c >= champions) continue;
    const SourceChampion& ch = g.champions[static_cast<size_t>(c)];
    party.Text(at, ch.name.c_str());
    party.U8(at + 28, g.facing);
    party.U8(at + 29, c);
    party.U8(at + 32, 255);  // no action
    party.Be16(at + 44, 0xFFFF);  // no action timer
    party.Be16(at + 46, 0xFFFF);  // no damage number timer
    party.Be16(at + 52, ch.health);
    party.Be16(at + 54, 100);  // the maximum health
    for (size_t f : {56, 58}) party.Be16(at + f, 1000);  // stamina, its maximum
    for (size_t f : {66, 68}) party.Be16(at + f, 1500);  // food, water
    for (const auto& [slot, label] : ch.possessions)
      party.Be16(at + kPossessionsAt + 2 * static_cast<size_t>(slot), NameOf(img, label));
  }

  // The timers in source order, queued in time order (a sorted array is a heap).
  ByteImage timers(timerSize * static_cast<size_t>(timerCapacity));
  std::vector<int> order(static_cast<size_t>(timerCount));
  for (int i = 0; i < timerCount; ++i) {
    const SourceTimer& t = g.timers[static_cast<size_t>(i)];
    const size_t at = timerSize * static_cast<size_t>(i);
    timers.Be32(at, (t.time & 0xffffff) | static_cast<uint32_t>(t.level) << 24);
    timers.U8(at + 4, t.type);
    const uint16_t object = NameOf(img, t.object);
    if (t.type == 48 || t.type == 49) {
      timers.Be16(at + 6, object);
      timers.Be16(at + 8, t.x | t.y << 5 | t.direction << 10 | t.step << 12);
    } else {
      timers.U8(at + 6, t.x);
      timers.U8(at + 7, t.y);
      timers.Be16(at + 8, object);
    }
    if (timerSize == 12) timers.Be16(at + 10, i);
    order[static_cast<size_t>(i)] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&g](int a, int b) {
    return g.timers[static_cast<size_t>(a)].time < g.timers[static_cast<size_t>(b)].time;
  });
  ByteImage heap(2 * static_cast<size_t>(timerCapacity));
  for (int i = 0; i < timerCount; ++i) heap.Be16(2 * static_cast<size_t>(i), order[static_cast<size_t>(i)]);

  std::vector<uint8_t>* blocks[] = {&globals.bytes, &groups.bytes, &party.bytes, &timers.bytes, &heap.bytes};

  // The header's second half, its check in the first half, then scrambled.
  ByteImage header(kHeaderSize);
  header.U8(300, 1);  // the kind of save
  header.U8(301, 2);  // its layout: the identity words below hold
  header.Le16(306, 1);  // SAVE AND PLAY
  header.Be32(308, 1);  // the game's id
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t>& b = *blocks[i];
    const uint16_t check = Scramble(b, 0, b.size() / 2, 0);  // the block stays scrambled
    header.Be16(344 + 2 * static_cast<size_t>(i), check);
  }
  header.Be16(376, 1);
  header.Be16(378, source.identity ? source.identity : 13);
  uint16_t sum = 0;
  for (size_t i = 256; i < kHeaderSize; i += 2) sum = static_cast<uint16_t>(sum + WordAt(header.bytes, i));
  header.Be16(254, sum);
  Scramble(header.bytes, 256, 128, 0);

  bytes = section;
  bytes.insert(bytes.end(), header.bytes.begin(), header.bytes.end());
  for (std::vector<uint8_t>* b : blocks) bytes.insert(bytes.end(), b->begin(), b->end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  return true;
}

// Wrong uses return 2 with one line of what is wrong; vyrdata adds the usage.
int RunSaveCommand(int argc, char** argv) {
  bool oldest = false;
  const char* paths[2] = {nullptr, nullptr};
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--form=@") == 0) oldest = true;
    else if (std::strcmp(argv[i], "--form=B") == 0) oldest = false;
    else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "vyrdata save: unknown option %s (--form=@, --form=B)\n", QuotedInput(argv[i]).c_str());
      return 2;
    } else if (n < 2) {
      paths[n++] = argv[i];
    } else {
      std::fprintf(stderr, "vyrdata save: one SOURCE and one OUT, and %s is a third\n", QuotedInput(argv[i]).c_str());
      return 2;
    }
  }
  if (n != 2) {
    std::fprintf(stderr, "vyrdata save: give the SOURCE to read and the OUT file to write\n");
    return 2;
  }
  DungeonSource source;
  std::string error;
  std::vector<uint8_t> bytes;
  if (!LoadDungeonSource(paths[0], source, error)) {
    for (size_t at = 0; at < error.size();) {
      const size_t end = std::min(error.find('\n', at), error.size());
      std::fprintf(stderr, "vyrdata save: %s\n", error.substr(at, end - at).c_str());
      at = end + 1;
    }
    return 1;
  }
  for (const std::string& w : source.warnings) std::fprintf(stderr, "vyrdata save: %s\n", w.c_str());
  if (!WriteSavedGame(source, oldest, bytes, error) || !WriteWholeFile(paths[1], bytes.data(), bytes.size(), &error)) {
    std::fprintf(stderr, "vyrdata save: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s: a saved game%s, %s bytes\n", paths[1], oldest ? " in the oldest form" : "",
              WithCommas(bytes.size()).c_str());
  return 0;
}

}  // namespace builder
