// Whole-process timing of the file signature: computes the signature of the
// named file the way the game does (through the file layer, 1000-byte reads)
// and prints its two words. Time it beside md5sum on the same file. With
// --enciphered the handle deciphers what it reads (with the default key), as
// for the game's enciphered files.
#include <cstdio>
#include <cstring>

#include "frame/file_signature.h"
#include "frame/files.h"

int main(int argc, char** argv) {
  const bool enciphered = argc == 3 && std::strcmp(argv[1], "--enciphered") == 0;
  if (argc != 2 && !enciphered) {
    std::fprintf(stderr, "usage: file_signature [--enciphered] FILE\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  const int h = OpenFile(name, "rb");
  if (h < 0) {
    std::fprintf(stderr, "cannot open %s (give a full path)\n", name);
    return 1;
  }
  if (enciphered) EncipherFile(h, fileCipherKey, kFileCipherKeyLength);
  uint32_t first = 0, second = 0;
  ComputeFileSignature(h, &first, &second);
  CloseFile(h);
  std::printf("%08x %08x\n", first, second);
  return 0;
}
