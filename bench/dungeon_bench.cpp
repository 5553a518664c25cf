// Loading a large dungeon: 64 levels of 32 by 32 cells, 40 cells a level
// holding a chain of three items (7680 objects), plain and compressed; and
// the builder's large source at the most the oldest form holds (61 levels,
// map data under 64 KB, at most 1024 records a database), in the oldest form
// (converted while read) beside the current form.
//
//   dungeon_bench                       Google Benchmark runs of ReadDungeon
//   dungeon_bench --write PLAIN PACKED  writes the two files, for timing
//                                       whole processes ("vyrdata check"
//                                       beside "cat")
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/game_record.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/registration.h"
#include "frame/files.h"
#include "frame/game_record_reset.h"
#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_source.h"
#include "builder/dungeon_writer.h"
#include "support/dungeon_file_writer.h"

namespace {

vyrtest::FileDungeon Large() { return vyrtest::GeneratedDungeon(64, 32, 32, 40); }

void LoadFile(benchmark::State& state, const char* path);

void Load(benchmark::State& state, vyrtest::DungeonForm form, const char* path) {
  ResetGameRecord();
  RegisterDungeonSubsystem();
  if (!vyrtest::WriteBytesToFile(path, vyrtest::WriteDungeonFile(Large(), form))) {
    state.SkipWithError("cannot write the dungeon");
    return;
  }
  LoadFile(state, path);
}

void LoadBuilt(benchmark::State& state, builder::DungeonForm form, const char* path) {
  ResetGameRecord();
  RegisterDungeonSubsystem();
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  builder::DungeonSource source;
  std::string error;
  builder::DungeonWriteOptions options;
  options.form = form;
  if (!builder::ParseDungeonSource(builder::GenerateLargeDungeonSource(61, 1), "large.dungeon", source, error) ||
      !builder::WriteDungeonFile(source, options, std::string(path), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  LoadFile(state, path);
}

void LoadFile(benchmark::State& state, const char* path) {
  for (auto _ : state) {
    const int handle = OpenFile(path, "rb");
    d.gameFile = static_cast<int16_t>(handle);
    d.newGame = 1;
    if (handle < 1 || ReadDungeon() != 1) {
      state.SkipWithError(DungeonReadError().c_str());
      break;
    }
    CloseFile(handle);
  }
  ReleaseLoadedDungeon();
  ResetExtendedFeatures();
  std::remove(path);
}

void BM_ReadPlainDungeon(benchmark::State& state) { Load(state, vyrtest::DungeonForm::kPlain, "/tmp/vyr_bench_plain.dat"); }
void BM_ReadCompressedDungeon(benchmark::State& state) {
  Load(state, vyrtest::DungeonForm::kCompressed, "/tmp/vyr_bench_packed.dat");
}
void BM_ReadLargeCurrentForm(benchmark::State& state) {
  LoadBuilt(state, builder::DungeonForm::CURRENT, "/tmp/vyr_bench_current.dat");
}
void BM_ReadLargeOldestForm(benchmark::State& state) {
  LoadBuilt(state, builder::DungeonForm::OLD, "/tmp/vyr_bench_oldest.dat");
}
BENCHMARK(BM_ReadPlainDungeon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeCurrentForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeOldestForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompressedDungeon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    const bool good = vyrtest::WriteBytesToFile(argv[2], vyrtest::WriteDungeonFile(Large(), vyrtest::DungeonForm::kPlain)) &&
                      vyrtest::WriteBytesToFile(argv[3], vyrtest::WriteDungeonFile(Large(), vyrtest::DungeonForm::kCompressed));
    return good ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
