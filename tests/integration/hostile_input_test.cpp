// The game and the data builder run as processes on hostile inputs: each run
// must end by itself in time with the expected status and first message, show
// no line longer than a short quote allows, and leave the folder as it was
// (no partial output, no temporary file).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Starts each program as a child process on a prepared folder and judges it from outside, by its
// exit status, its output and the names left in the folder. RunProgram does the starting, waiting
// and killing and returns a ProcessRun; small helpers then pick the first message and the longest
// line out of the text. Two tables hold the cases, each with a setup function that fills the
// folder before it is listed. The game's cases are measured against one clean run made beforehand,
// while the builder's must all end with status 1.
struct ProcessRun {
  int status = -1;  // the exit status; 128 + n for a signal; -1 when it had to be killed
  std::string out;  // standard output and standard error, in that order
};

// A file that cannot be opened gives an empty string. Binary mode keeps NUL bytes and line ends as
// they are.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program in folder with its output in files outside it; a run that
// has not ended after the time allowed is killed.
ProcessRun RunProgram(const std::vector<std::string>& argv, const std::string& folder, const std::string& logs,
               long fileSizeLimit) {
  // The child opens these after its chdir, so logs must be an absolute path outside folder;
  // otherwise the log files would show up in the folder's listing.
  const std::string outPath = logs + "/stdout", errPath = logs + "/stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit is used in the child so that it does not run the test program's exit handlers or flush
    // its copied buffers. 120 means the folder could not be entered, 121 that the program could
    // not be started.
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    std::freopen(outPath.c_str(), "w", stdout);
    std::freopen(errPath.c_str(), "w", stderr);
    // The limit holds for every file the child writes, its two logs included. A write beyond it
    // raises SIGXFSZ, which by default kills the process, so a program that is to report the
    // failure and end with 1 has to survive that signal.
    if (fileSizeLimit > 0) {
      rlimit r{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // execv wants an array closed by a null pointer, and it does not search PATH, so the first
    // argument must be a path that still holds after the chdir.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(121);
  }
  ProcessRun run;
  // The steady clock is not moved by changes of the system time, so the 60 seconds are real ones.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int raw = 0;
  for (;;) {
    // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended, so the
    // loop looks every 20 ms and can still notice the deadline.
    if (::waitpid(pid, &raw, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      // The status stays -1 here, which no finished run can have, and the output written up to the
      // kill is kept for the failure message. The wait after the kill collects the child so that
      // no zombie is left.
      run.out = ReadAll(outPath) + ReadAll(errPath);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal gets 128 plus its number, as in a shell: a segmentation fault,
  // signal 11, gives 139.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.out = ReadAll(outPath) + ReadAll(errPath);
  return run;
}

// Lists everything below folder by its relative path, as a set, so the order of the directory does
// not matter. Only names are compared: a file whose content changed goes unnoticed here.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(e.path(), folder).string());
  return names;
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// ---- the game --------------------------------------------------------------------

// The first box the headless run reports, as "Caption: text" (its first line).
std::string FirstBox(const std::string& out) {
  // A line such as vyr: box "Warning": Cannot find config.txt gives Warning: Cannot find
  // config.txt. The mark must stand at the very start of the line; no such line gives an empty
  // string.
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const std::string mark = "vyr: box \"";
    if (line.rfind(mark, 0) != 0) continue;
    const size_t end = line.find("\": ", mark.size());
    // A box line without the closing quote and colon is returned whole, so that it shows up in the
    // failed comparison.
    if (end == std::string::npos) return line;
    return line.substr(mark.size(), end - mark.size()) + ": " + line.substr(end + 3);
  }
  return "";
}

// Counts bytes without the line end; empty output gives 0.
size_t LongestLine(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  size_t longest = 0;
  while (std::getline(in, line)) longest = std::max(longest, line.size());
  return longest;
}

// A config.txt that places every screen area (a fixture of the tree).
std::string EveryScreenArea() { return ReadAll(VYR_SOURCE_ROOT "/tests/fixtures/every_screen_area.txt"); }

// The setup is a plain function pointer, so the lambdas in the table cannot capture anything and
// get the folder as their argument.
struct GameCase {
  const char* name;
  void (*setup)(const std::string& game);  // fills the game's folder
  const char* option;                      // one more command-line option, or null
  const char* firstBox;                    // "" for the box of a clean start
};

// Cases with an empty firstBox must behave just like the clean start. The text with a NUL byte
// gives its length, 10, because a string made from the bare literal would end at that first byte
// and be empty.
const GameCase kGameCases[] = {
    {"every screen area set by CEDISPLAY", [](const std::string& g) { Write(g + "/config.txt", EveryScreenArea()); },
     nullptr, ""},
    {"the largest window sides",
     [](const std::string& g) {
       // Both edges belong to the window, so a side is 32767 + 32768 + 1 = 65536 pixels, the
       // number the warning names.
       Write(g + "/config.txt",
             "WINDOWTOP = -32768\nWINDOWLEFT = -32768\nWINDOWBOTTOM = 32767\nWINDOWRIGHT = 32767\n");
     },
     nullptr, "Warning: The window of config.txt is 65536 by 65536 pixels; it is made 4416 by 4296"},
    {"100,000 KEY lines",
     [](const std::string& g) {
       std::string text;
       for (int i = 0; i < 100000; ++i) text += "KEY 1 " + std::to_string(i) + " 3\n";
       Write(g + "/config.txt", text);
     },
     nullptr, ""},
    {"config.txt a folder", [](const std::string& g) { fs::create_directory(g + "/config.txt"); }, nullptr,
     "Warning: Cannot find config.txt"},
    {"config.txt a FIFO", [](const std::string& g) { ::mkfifo((g + "/config.txt").c_str(), 0644); }, nullptr,
     "Warning: Cannot find config.txt"},
    {"config.txt starts with a NUL byte",
     [](const std::string& g) { Write(g + "/config.txt", std::string("\0HIDEMENU\n", 10)); }, nullptr,
     "Bad Config Line: Line number = 1"},
    {"a 3 MB line in config.txt",
     [](const std::string& g) { Write(g + "/config.txt", "KEY " + std::string(3 << 20, '7') + "\n"); }, nullptr,
     "Bad Config Line: Line number = 1"},
    {"DIRECTORY in config.txt names a file",
     [](const std::string& g) { Write(g + "/config.txt", "DIRECTORY config.txt\n"); }, nullptr,
     "Bad Config Line: Line number = 1"},
    {"DIRECTORY on the command line names no folder", [](const std::string&) {}, "DIRECTORY=/no/such/folder",
     "Warning: DIRECTORY=/no/such/folder is not a folder; it is ignored."},
};

std::string Vyr() { return VYR_PROGRAM; }

class GameProcess : public ::testing::Test {
 protected:
  // A clean start, for the status and the box every run ends with.
  static void SetUpTestSuite() {
    // The game folder holds only an empty config.txt, like the folders of the cases apart from
    // what their setup adds. The relative names here and the dir.path() ones mean the same places,
    // so this relies on dir being the current folder.
    vyrtest::TempDir dir;
    fs::create_directory("game");
    Write("game/config.txt", "");
    fs::create_directory("logs");
    clean_ = RunProgram({Vyr(), "--headless", "--seconds", "1", "DIRECTORY=" + dir.path() + "/game"},
                        dir.path() + "/game", dir.path() + "/logs", 0);
  }
  // Filled once before the first test of the suite and only read afterwards; the folder it came
  // from is gone by then.
  static ProcessRun clean_;
};
ProcessRun GameProcess::clean_;

TEST_F(GameProcess, HostileConfigurationsEndCleanly) {
  // Rules out a clean run that was killed (-1) or died of a signal (128 and up). Without this,
  // cases that crash in the same way would count as equal to it.
  ASSERT_GE(clean_.status, 0) << clean_.out;
  ASSERT_LT(clean_.status, 128) << clean_.out;
  const std::string cleanBox = FirstBox(clean_.out);
  for (const GameCase& c : kGameCases) {
    SCOPED_TRACE(c.name);
    vyrtest::TempDir dir;
    const std::string game = dir.path() + "/game";
    fs::create_directory(game);
    fs::create_directory("logs");
    c.setup(game);
    // Taken after the setup, so the case's own files belong to it and only what the run adds or
    // removes makes a difference.
    const std::set<std::string> before = Listing(game);
    std::vector<std::string> argv = {Vyr(), "--headless", "--seconds", "1", "DIRECTORY=" + game};
    // The extra option comes after the good DIRECTORY, so in the last case the bad folder is named
    // second and must be reported and ignored.
    if (c.option) argv.push_back(c.option);
    const ProcessRun run = RunProgram(argv, game, dir.path() + "/logs", 0);
    EXPECT_EQ(run.status, clean_.status) << run.out.substr(0, 2000);
    const std::string box = FirstBox(run.out);
    // An expected text is compared as a prefix. An empty one would be a prefix of anything, so
    // those cases compare the whole box with the clean run's.
    if (*c.firstBox) {
      EXPECT_EQ(box.substr(0, std::string(c.firstBox).size()), c.firstBox) << box;
    } else {
      EXPECT_EQ(box, cleanBox);
    }
    // Keeps a program from echoing its input in full, such as the 3 MB line.
    EXPECT_LE(LongestLine(run.out), 200u);
    EXPECT_EQ(Listing(game), before);
  }
}

// ---- the data builder ------------------------------------------------------------------

struct BuilderCase {
  const char* name;
  void (*setup)(const std::string& folder);
  std::vector<std::string> args;  // after the program; "@G" is the demo graphics file, "@D" the demo dungeon
  long fileSizeLimit;             // bytes; 0 for none
  const char* firstLine;          // the start of the first line of output
};

// Opening a FIFO without a writer blocks and /dev/zero never ends, so a program that simply read
// its argument would run into the deadline. The size limits are there to make writing the output
// fail. The NUL source has 12 bytes: the NUL, the ten of "word after" and the line end.
const BuilderCase kBuilderCases[] = {
    {"describe a folder", [](const std::string& f) { fs::create_directory(f + "/dir"); }, {"describe", "dir"}, 0,
     "vyrdata describe: dir is a directory"},
    {"describe a device", [](const std::string&) {}, {"describe", "/dev/zero"}, 0,
     "vyrdata describe: /dev/zero is a device"},
    {"describe a FIFO", [](const std::string& f) { ::mkfifo((f + "/pipe").c_str(), 0644); }, {"describe", "pipe"}, 0,
     "vyrdata describe: pipe is a FIFO"},
    {"check a device", [](const std::string&) {}, {"check", "/dev/zero"}, 0, "vyrdata check: /dev/zero is a device"},
    {"item of a device", [](const std::string&) {}, {"item", "/dev/zero", "1"}, 0, "vyrdata item: /dev/zero is a device"},
    {"sheet of a device", [](const std::string&) {}, {"sheet", "/dev/zero", "out.png"}, 0,
     "vyrdata sheet: /dev/zero is a device"},
    {"a dungeon source that is a folder", [](const std::string& f) { fs::create_directory(f + "/src"); },
     {"dungeon", "src", "out.dat"}, 0, "vyrdata dungeon: src is a directory"},
    {"sheet under a file-size limit", [](const std::string&) {}, {"sheet", "@G", "out.png"}, 40000,
     "vyrdata sheet: out.png cannot be written"},
    {"sheet under a file-size limit over an old sheet",
     [](const std::string& f) { Write(f + "/out.png", "old"); }, {"sheet", "@G", "out.png"}, 40000,
     "vyrdata sheet: out.png cannot be written"},
    {"dungeon under a file-size limit", [](const std::string&) {}, {"dungeon", "@D", "out.dat"}, 1024,
     "vyrdata dungeon: out.dat cannot be written"},
    {"graphics under a file-size limit", [](const std::string&) {}, {"graphics", "out.dat"}, 4096,
     "vyrdata graphics: out.dat cannot be written"},
    {"a 10 MB token in a dungeon source",
     [](const std::string& f) { Write(f + "/big.dungeon", std::string(10 << 20, 'k') + "\n"); },
     {"dungeon", "big.dungeon", "out.dat"}, 0,
     "vyrdata dungeon: big.dungeon:1: unknown keyword 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...'"},
    {"a NUL byte in a dungeon source",
     [](const std::string& f) { Write(f + "/nul.dungeon", std::string("\0word after\n", 12)); },
     {"dungeon", "nul.dungeon", "out.dat"}, 0, "vyrdata dungeon: nul.dungeon:1: unknown keyword '\\0word'"},
};

TEST(BuilderProcess, HostileFilesEndCleanly) {
  for (const BuilderCase& c : kBuilderCases) {
    SCOPED_TRACE(c.name);
    vyrtest::TempDir dir;
    const std::string work = dir.path() + "/work";
    fs::create_directory(work);
    fs::create_directory("logs");
    c.setup(work);
    const std::set<std::string> before = Listing(work);
    // Kept because Listing sees names only: an old out.png that was overwritten would still be
    // listed. It is empty when the case has no old sheet, and the last check is then skipped.
    const std::string oldSheet = fs::exists(work + "/out.png") ? ReadAll(work + "/out.png") : "";
    std::vector<std::string> argv = {VYRDATA_PROGRAM};
    // Other arguments pass unchanged, so names like out.dat are resolved in work, the child's
    // current folder.
    for (const std::string& a : c.args)
      argv.push_back(a == "@G" ? VYR_DEMO_GRAPHICS : a == "@D" ? VYR_SOURCE_ROOT "/data/demo.dungeon" : a);
    const ProcessRun run = RunProgram(argv, work, dir.path() + "/logs", c.fileSizeLimit);
    EXPECT_EQ(run.status, 1) << run.out.substr(0, 2000);
    // Without any line end find gives npos and the whole output is taken as the first line.
    const std::string first = run.out.substr(0, run.out.find('\n'));
    EXPECT_EQ(first.substr(0, std::string(c.firstLine).size()), c.firstLine) << first.substr(0, 200);
    EXPECT_LE(LongestLine(run.out), 200u);
    EXPECT_EQ(Listing(work), before);
    if (!oldSheet.empty()) {
      // A failed write must leave the earlier sheet byte for byte as it was, not cut short or
      // replaced.
      EXPECT_EQ(ReadAll(work + "/out.png"), oldSheet);
    }
  }
}

}  // namespace
