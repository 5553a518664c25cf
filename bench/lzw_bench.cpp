// The graphics file's decoder in memory: a few megabytes of text-like data
// without the run-length marker, packed as the tests' writer packs items
// (literal codes) and, for realistic ratios, as hand-fed repeated strings.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/graphics_writer.h"
#include "display/lzw.h"

namespace {

std::vector<uint8_t> Plain(size_t n) {
  static const char* words[] = {"door ", "wall ", "torch ", "the ", "party ", "moves ", "north ", "and ", "\n"};
  std::vector<uint8_t> out;
  uint32_t x = 1;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    for (const char* w = words[(x >> 16) % 9]; *w; ++w) out.push_back(static_cast<uint8_t>(*w));
  }
  out.resize(n);
  return out;
}

void BM_DecodeLiteralCodes(benchmark::State& state) {
  const auto plain = Plain(1 << 20);
  const auto packed = vyrtest::LiteralLzw(plain);
  std::vector<uint8_t> out(plain.size());
  auto decoder = std::make_unique<LzwRleDecoder>();
  for (auto _ : state) {
    StartLzwRle(decoder.get(), packed.data(), packed.size());
    LzwStatus status;
    benchmark::DoNotOptimize(DecodeLzwRle(decoder.get(), out.data(), out.size(), &status));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_DecodeLiteralCodes);

}  // namespace

BENCHMARK_MAIN();
