// Writes the seeds of the dungeon file fuzz target into the given folder:
// small generated dungeons in every form, and the builder's older forms of a
// small source (old references, 4-byte scrolls, 8-byte actuators, texts in
// one block).
#include <cstdio>
#include <string>
#include <vector>

#include "builder/dungeon_section.h"
#include "builder/dungeon_source.h"
#include "builder/dungeon_writer.h"
#include "support/dungeon_file_writer.h"

namespace {

// Each a= and b= value of the actuator needs more than 16 bits (0x20005 is 2 * 65536 + 5), so wide
// and narrow actuators have something to differ on. The chest and the monster come before the
// lines that put things in them by id, and the arrow before its missile.
constexpr const char* kOlderFormSource =
    "dungeon \"Seed\"\nstart 1 1 north\nlevel 0 size 3x3\nmap\n...\n.#.\n...\nend\n"
    "text 0 0 1 \"ONE\"\nactuator 0 0 1 pos=1 type=47 a=0x20005 b=0x10006\n"
    "weapon 0 2 0 type=1\nchest 0 2 0 id=box\nmisc in=box type=3\n"
    "scroll 0 0 2 \"TWO\"\nscroll 0 0 2 closed \"TWO\"\nmonster 0 2 2 type=1 id=g\nweapon in=g type=4\n"
    "weapon loose type=5 id=arrow\nmissile 0 1 2 object=arrow energy=5\n";

bool WriteOlderForms(const std::string& dir) {
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  builder::DungeonSource source;
  std::string error;
  // All the older forms come from this one parsed source, so a parse failure returns before any of
  // them is written.
  if (!builder::ParseDungeonSource(kOlderFormSource, "seed.dungeon", source, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  struct Form {
    const char* name;
    builder::DungeonForm form;
    bool narrow, oldTexts, compressed;
  };
  // The rows change one thing at a time where they can: the first two differ only in compression,
  // and the last keeps the current form but narrows the actuators and uses the old texts.
  const Form forms[] = {
      {"oldest.dat", builder::DungeonForm::OLD, false, false, false},
      {"oldest_compressed.dat", builder::DungeonForm::OLD, false, false, true},
      {"version_a.dat", builder::DungeonForm::A, false, false, false},
      {"narrow_old_texts.dat", builder::DungeonForm::CURRENT, true, true, false},
  };
  bool good = true;
  for (const Form& f : forms) {
    builder::DungeonWriteOptions o;
    o.form = f.form;
    o.narrowActuators = f.narrow;
    o.oldTexts = f.oldTexts;
    o.compressed = f.compressed;
    // A form that cannot be written is reported and the loop goes on, so the other files are still
    // made while the result stays false.
    if (!builder::WriteDungeonFile(source, o, dir + "/" + f.name, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      good = false;
    }
  }
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dungeon_file_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  using vyrtest::DungeonForm;
  bool good = true;
  // The seed table below keeps pointers to these two, so they must outlive it. Four of its five
  // files hold the same dungeon and differ in form alone.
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
  // The &= does not short-circuit: a failed write is remembered, yet the remaining seeds and the
  // older forms are still attempted.
  for (const auto& s : seeds) good &= vyrtest::WriteBytesToFile(dir + "/" + s.name, vyrtest::WriteDungeonFile(*s.dungeon, s.form));
  good &= WriteOlderForms(dir);
  return good ? 0 : 1;
}
