// Throughput of the MD5 digest that fingerprints game files.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/md5.h"

namespace {

void BM_Md5(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
  // The product is taken before the shift and its low byte kept, so byte 0 is 0 and byte 1 is 187.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  uint8_t digest[16];
  for (auto _ : state) {
    Md5Digest(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Padding makes 1000 bytes 16 blocks of 64, a cost that 8 MiB hides.
BENCHMARK(BM_Md5)->Arg(1000)->Arg(8 << 20);

}  // namespace

BENCHMARK_MAIN();
