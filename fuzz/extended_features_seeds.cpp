// Writes the seeds of the extended features fuzz target: sections made by the
// data builder, one file each, into the given folder, some followed by a few
// bytes of dungeon data and one enciphered as a whole.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/extended_features_writer.h"
#include "frame/files.h"
#include "seed_file.h"


int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: extended_features_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool good = true;

  // One index entry is the least used here; the database and record lists are parallel and must
  // grow together.
  builder::ExtendedFeaturesInput minimal;
  minimal.indexDatabase = {0xff};
  minimal.indexRecord = {0xffff};
  good &= WriteSeedFile(dir + "/minimal.bin", builder::WriteExtendedFeaturesSection(minimal));

  builder::ExtendedFeaturesInput full;
  full.version = 'C';
  full.flagsA = 0xf9;
  full.flagsB = 0x2f;
  for (int i = 0; i < 40; ++i) {
    // The low four bits run through 0 to 15 and the next two through 0 to 3, so entry 39 is 0x37
    // with record 117.
    full.indexDatabase.push_back(static_cast<uint8_t>(i % 16 | (i % 4) << 4));
    full.indexRecord.push_back(static_cast<uint16_t>(i * 3));
  }
  full.gameInformation = "A dungeon for the fuzz target.\nTwo lines.";
  full.mapDataSize = 4096;
  full.graphicsSignature[0] = 0x01020304;
  full.vyrGraphicsSignature[1] = 0x0a0b0c0d;
  full.spellFilterLocation = 0x4321;
  full.overlay = 2;
  full.overlayParameters[2] = 7;
  for (int i = 0; i < 8; ++i) full.hintFileKey[i] = static_cast<uint8_t>(i * 17);
  full.levelIndex = {{0, 0, 1}, {0, 5, 2}, {12, 31, 255}, {63, 0, 9}};
  std::vector<uint8_t> bytes = builder::WriteExtendedFeaturesSection(full);
  good &= WriteSeedFile(dir + "/full.bin", bytes);
  // full.bin is already saved, so the same bytes can be extended: the section is unchanged and six
  // more bytes follow it.
  bytes.insert(bytes.end(), {0x00, 0x01, 0x02, 0x03, 0x04, 0x05});
  good &= WriteSeedFile(dir + "/with_dungeon.bin", bytes);

  // A copy of the full input with fewer flags and no game information; its levelIndex list still
  // holds the four entries.
  builder::ExtendedFeaturesInput bare = full;
  bare.flagsA = 0x08;
  bare.flagsB = 0;
  bare.gameInformation.clear();
  good &= WriteSeedFile(dir + "/no_level_index.bin", builder::WriteExtendedFeaturesSection(bare));

  builder::ExtendedFeaturesInput enciphered = full;
  enciphered.flagsA = 0xad;
  // This replaces the bytes that had the tail appended, so only the section itself is enciphered.
  bytes = builder::WriteExtendedFeaturesSection(enciphered);
  const uint64_t key = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
  // The cipher byte depends on the position, counted from the section's first byte. XOR undoes
  // itself, so the same key and positions give the plain section back.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= CipherByte(key, i);
  good &= WriteSeedFile(dir + "/enciphered.bin", bytes);

  // These 64 equal bytes do not come from the section writer, so the reader also starts from input
  // without a built section.
  good &= WriteSeedFile(dir + "/old_dungeon.bin", std::vector<uint8_t>(64, 0x20));
  return good ? 0 : 1;
}
