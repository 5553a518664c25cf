// Whole-process timing of the file signature: computes the signature of the
// named file the way the game does (through the file layer, 1000-byte reads)
// and prints its two words. Time it beside md5sum on the same file.
#include <cstdio>

#include "frame/file_signature.h"
#include "frame/files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: file_signature FILE\n");
    return 2;
  }
  const int h = OpenFile(argv[1], "rb");
  if (h < 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  uint32_t first = 0, second = 0;
  ComputeFileSignature(h, &first, &second);
  CloseFile(h);
  std::printf("%08x %08x\n", first, second);
  return 0;
}
