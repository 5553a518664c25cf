// The whole program, headless: a recorded demo game (by default the demo
// walk, tests/game/replay/demo_walk.play; another with --play=FILE, a path
// from the source folder or an absolute one) played on the data builder's
// demo graphics and dungeon as fast as it goes, each run a child process of
// its own. Reported beside the wall time: the game's own (virtual) time over the
// wall time, the game's ticks a wall second, and the peak resident memory of
// a run (the child's ru_maxrss; this process's own peak is given beside it,
// as a forked child starts with what its parent had mapped). A second benchmark gives the peak memory of
// the program's start alone (title and entrance, no game), its floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::string SourceDir() {
  const char* s = std::getenv("VYR_SOURCE_DIR");
  return s ? s : VYR_DEFAULT_SOURCE_DIR;
}

// The recorded game the first benchmark plays (see --play).
std::string& PlayFile() {
  static std::string play = "tests/game/replay/demo_walk.play";
  return play;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RunResult {
  bool ok = false;
  double wallSeconds = 0;
  long peakKilobytes = 0;
  std::string output;  // what the program wrote
};

// One run of a program with the arguments; its output to a file.
RunResult RunProgram(const char* program, const std::string& folder, const std::vector<std::string>& arguments) {
  RunResult r;
  const std::string outputPath = folder + "/bench-output.txt";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return r;
  if (child == 0) {
    const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return r;
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakKilobytes = usage.ru_maxrss;
  r.output = ReadAll(outputPath);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The folder with the demo's graphics, dungeon and config.txt, made once by
// vyrdata in child processes, so that this process stays small: a child's
// peak resident memory counts what it had mapped when it was forked.
vyrtest::TempDir* DemoFolder(std::string& error) {
  static vyrtest::TempDir* dir = nullptr;
  static std::string failure;
  if (dir || !failure.empty()) {
    error = failure;
    return dir;
  }
  auto* made = new vyrtest::TempDir;
  const std::string graphics = made->path() + "/graphics.dat", dungeon = made->path() + "/dungeon.dat";
  const std::string source = SourceDir() + "/data/demo.dungeon";
  if (!RunProgram(VYRDATA_PROGRAM, made->path(), {"graphics", graphics}).ok ||
      !RunProgram(VYRDATA_PROGRAM, made->path(), {"dungeon", source, dungeon}).ok) {
    failure = "vyrdata does not write the demo's graphics and dungeon from " + source;
    error = failure;
    return nullptr;
  }
  made->Write("config.txt", ReadAll(SourceDir() + "/data/config.txt"));
  dir = made;
  return dir;
}

// This process's own peak resident memory, in kilobytes.
long OwnPeakKilobytes() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A number the program's last lines give after `label`, or -1.
double NumberAfter(const std::string& text, const std::string& label) {
  const size_t at = text.rfind(label);
  if (at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + label.size());
}

void BM_RecordedGameHeadless(benchmark::State& state) {
  std::string error;
  vyrtest::TempDir* dir = DemoFolder(error);
  if (!dir) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string play = PlayFile()[0] == '/' ? PlayFile() : SourceDir() + "/" + PlayFile();
  if (!std::ifstream(play)) {
    state.SkipWithError(("no play file " + play).c_str());
    return;
  }
  state.SetLabel(play.substr(play.rfind('/') + 1));
  double wall = 0, virtualMs = 0, ticks = 0;
  long peak = 0;
  for (auto _ : state) {
    const RunResult r = RunProgram(VYR_PROGRAM, dir->path(),
                                   {"--headless", "PLAY=" + play, "NORECORD", "DIRECTORY=" + dir->path() + "/"});
    if (!r.ok) {
      state.SkipWithError(("vyr failed: " + r.output).c_str());
      return;
    }
    wall += r.wallSeconds;
    peak = std::max(peak, r.peakKilobytes);
    // "vyr: N ms of virtual time, ..." and "...; game time T." of the party's last square.
    const size_t line = r.output.find(" ms of virtual time");
    virtualMs += line == std::string::npos ? 0 : NumberAfter(r.output.substr(0, line), "vyr: ");
    ticks += std::max(0.0, NumberAfter(r.output, "; game time "));
  }
  state.counters["times_real_time"] = virtualMs / 1000.0 / wall;
  state.counters["game_ticks_per_s"] = ticks / wall;
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["bench_own_rss_MB"] = static_cast<double>(OwnPeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_RecordedGameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The program's start without a game: ten virtual seconds at the title and
// the entrance.
void BM_HeadlessStartOnly(benchmark::State& state) {
  std::string error;
  vyrtest::TempDir* dir = DemoFolder(error);
  if (!dir) {
    state.SkipWithError(error.c_str());
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    const RunResult r =
        RunProgram(VYR_PROGRAM, dir->path(), {"--headless", "--seconds", "10", "NORECORD", "DIRECTORY=" + dir->path() + "/"});
    if (!r.ok) {
      state.SkipWithError(("vyr failed: " + r.output).c_str());
      return;
    }
    peak = std::max(peak, r.peakKilobytes);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_HeadlessStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// --play=FILE picks the recorded game; every other argument is the
// benchmark library's.
int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && a.rfind("--play=", 0) == 0 && a.size() > 7)
      PlayFile() = a.substr(7);
    else
      rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
