// Decodes a packed stream with the graphics file's decoder, as a whole
// process: lzw_decode FILE reads the stream (a `compress -b 12` stream with
// its three header bytes taken off) and writes the bytes to standard output.
// compare_compress.sh times it against `compress -d` on the same data.
#include <cstdio>
#include <memory>
#include <vector>

#include "display/lzw.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lzw_decode FILE\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<uint8_t> input;
  uint8_t buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) input.insert(input.end(), buffer, buffer + n);
  std::fclose(in);

  auto decoder = std::make_unique<LzwRleDecoder>();
  StartLzwRle(decoder.get(), input.data(), input.size());
  LzwStatus status;
  do {
    const size_t n = DecodeLzwRle(decoder.get(), buffer, sizeof buffer, &status);
    if (std::fwrite(buffer, 1, n, stdout) != n) return 1;
  } while (status == LZW_OUTPUT_FULL);
  if (status == LZW_DAMAGED) {
    std::fprintf(stderr, "lzw_decode: the stream is damaged\n");
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
