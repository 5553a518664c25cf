// Writes the seeds of the two graphics-file fuzz targets with the tests'
// small writer: main graphics files in both index forms with stored and
// packed items (one with all the table items), and custom files with one
// section of each kind.
#include <string>
#include <vector>

#include "common/table_images.h"
#include "display/graphics_writer.h"

using vyrtest::Bytes;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mainDir = argv[1], customDir = argv[2];
  Bytes names;
  for (int i = 0; i < 199; ++i) {
    names.push_back('N');
    names.push_back(static_cast<uint8_t>(0x80 | ('A' + i % 26)));
  }
  for (bool little : {false, true}) {
    std::vector<vyrtest::ItemSpec> small = {{vyrtest::FlatPicture(16, 4, 5), false},
                                            {vyrtest::FlatPicture(40, 3, 9), true},
                                            {Bytes(300, 0x90), true},
                                            {Bytes(17, 2), false}};
    vyrtest::WriteFileBytes(mainDir + (little ? "/small-le.dat" : "/small-be.dat"), vyrtest::GraphicsFile(small, little));
    std::vector<vyrtest::ItemSpec> full(563);
    full[0] = {vyrtest::FlatPicture(32, 8, 2), false};
    full[1] = {vyrtest::FlatPicture(320, 4, 3), true};
    full[556] = {names, little};
    full[557] = {Bytes(768, 0x11), true};
    full[558] = {Bytes(kItem558Size, 0), little};
    full[559] = {Bytes(kItem559Size, 0), !little};
    full[560] = {Bytes(kItem560Size, 0), false};
    full[561] = {Bytes(little ? kItem561OldSize : kItem561Size, 0), true};
    full[562] = {Bytes(kItem562Size, 0), false};
    vyrtest::WriteFileBytes(mainDir + (little ? "/tables-le.dat" : "/tables-be.dat"), vyrtest::GraphicsFile(full, little));
  }
  std::vector<vyrtest::SectionSpec> sections;
  for (int type = 0; type < 8; ++type) {
    Bytes b(static_cast<size_t>(60 + 40 * type));
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * (type + 1) / 3);
    sections.push_back({type, type + 1, b});
  }
  vyrtest::WriteFileBytes(customDir + "/all.dat", vyrtest::CustomFile(sections));
  Bytes big(1500);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  vyrtest::WriteFileBytes(customDir + "/widen.dat", vyrtest::CustomFile({{4, 1, big}}));
  vyrtest::WriteFileBytes(customDir + "/empty.dat", vyrtest::CustomFile({}));
  // Background sections as the custom designs use them: a skin table (id 1)
  // naming program set 2, a 32 x 8 picture (3), a directory with a 32 x 8 mask
  // and a transform record (4) and a sprite section (5).
  auto le = [](Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  Bytes skins, set(400, 0), picture, directory, sprites;
  le(skins, 1, 2), le(skins, 4, 2);
  for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 2u, 0u, 2u, 9u, 9u}) le(skins, w, 2);
  le(picture, 32, 4);
  for (int i = 0; i < 128; ++i) picture.push_back(static_cast<uint8_t>(i * 37));
  le(directory, 2, 4), le(directory, 12, 4), le(directory, 12 + 12 + 32, 4);
  for (uint32_t w : {0u, 0u, 8u, 4u, 32u, 8u}) le(directory, w, 2);
  for (int i = 0; i < 32; ++i) directory.push_back(0xF0);
  for (uint32_t w : {32u, 0u, 0u, 0u, 32u, 0u, 0u, 0u, 32u, 8u, 32u, 8u}) le(directory, w, 4);
  le(sprites, 1, 2), le(sprites, 8, 2), le(sprites, 1, 2), sprites.push_back(16), sprites.push_back(2);
  sprites.push_back(16), sprites.push_back(2);
  for (int i = 0; i < 20; ++i) sprites.push_back(static_cast<uint8_t>(i * 29));
  vyrtest::WriteFileBytes(customDir + "/designs.dat", vyrtest::CustomFile({{3, 1, skins}, {3, 2, set}, {3, 3, picture},
                                                                           {3, 4, directory}, {3, 5, sprites}}));
  return 0;
}
