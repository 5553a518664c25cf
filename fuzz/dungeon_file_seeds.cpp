// Writes the seeds of the dungeon file fuzz target into the given folder:
// small generated dungeons in every form.
#include <cstdio>
#include <string>

#include "support/dungeon_file_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dungeon_file_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  using vyrtest::DungeonForm;
  bool good = true;
  const vyrtest::FileDungeon small = vyrtest::GeneratedDungeon(2, 4, 3, 3);
  const vyrtest::FileDungeon tiny = vyrtest::GeneratedDungeon(1, 1, 1, 0);
  const struct {
    const char* name;
    const vyrtest::FileDungeon* dungeon;
    DungeonForm form;
  } seeds[] = {
      {"plain.dat", &small, DungeonForm::kPlain},
      {"compressed.dat", &small, DungeonForm::kCompressed},
      {"enciphered.dat", &small, DungeonForm::kEnciphered},
      {"compressed_enciphered.dat", &small, DungeonForm::kCompressedEnciphered},
      {"tiny.dat", &tiny, DungeonForm::kPlain},
  };
  for (const auto& s : seeds) good &= vyrtest::WriteBytesToFile(dir + "/" + s.name, vyrtest::WriteDungeonFile(*s.dungeon, s.form));
  return good ? 0 : 1;
}
