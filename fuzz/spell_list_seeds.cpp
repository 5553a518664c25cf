// Writes the seeds of the spell list's fuzz target into the given folder:
// the list the builder embeds and a few short lists, good and bad.
#include <fstream>
#include <string>

#include "builder/spell_list.h"

namespace {

bool Save(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::string rows =
      "runes 0 a=1 b=1 c=1 d=1 e=1 f=1\nrunes 1 g=1 h=1 i=1 j=1 k=1 l=1\n"
      "runes 2 m=1 n=1 o=1 p=1 q=1 r=1\nrunes 3 s=1 t=1 u=1 v=1 w=1 x=1\npower-factors 8 9 10 11 12 13\n";
  bool ok = Save(dir + "/spells.txt", builder::BuiltInSpellListText());
  ok &= Save(dir + "/short.txt", rows + "spell \"A\" * g m s difficulty=1 skill=2 effect=0 ticks=1\n");
  ok &= Save(dir + "/faults.txt", rows + "spell \"B * g\nspell \"C\" a x difficulty=99 skill=20 potion=16\n");
  return ok ? 0 : 1;
}
