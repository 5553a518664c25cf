// vyr and vyrdata run as processes, as a new user runs them: what each says
// first, on which stream, and with which status.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Starts vyr and vyrdata as child processes and judges them by exit status and by what they print
// on each stream. RunProgram does the launching and collects a Result. Check feeds it tables of
// Case rows and compares the start of the first line, while the other tests call it directly and
// look further into the text or at the files written. The vyrdata tests share a fixture that first
// builds its dungeon and custom files with vyrdata itself, so a broken build command fails them
// before their bodies run. The program and data paths are fixed when the tests are compiled.
const std::string kVyr = VYR_PROGRAM;
const std::string kVyrdata = VYRDATA_PROGRAM;
const std::string kDemoData = VYR_DEMO_DATA;  // graphics.dat, dungeon.dat and config.txt
const std::string kSourceDir = VYR_SOURCE;

// A status of -1 also stands for a child ended by a signal, such as a crash, and for pipes that
// could not be made. 127 means the program could not be started. Both differ from the statuses the
// tests expect.
struct Result {
  int status = -1;  // the exit status; -1 when it had to be killed
  std::string out, err;
  // Wall time from just before the fork until the child has been reaped.
  double seconds = 0;
};

// Without a newline find gives npos, and substr then returns the whole text. Empty output gives an
// empty line.
std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// Compares only at line starts. In "ab\nvyr: x" it tries positions 0 and 3, so a match in the
// middle of a line does not count. Empty text has no lines and gives false, whatever the start is.
bool HasLineStartingWith(const std::string& text, const std::string& start) {
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, start.size(), start) == 0) return true;
    const size_t next = text.find('\n', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return false;
}

// Runs a program with the given arguments; `env` entries "NAME=value" are
// set and "NAME" alone is removed. Killed after `limit` seconds.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& env = {}, int limit = 20) {
  // In each pair, [0] is the end the parent reads and [1] the end the child writes.
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  // A steady clock, so setting the system time during a run cannot stretch or cut the limit.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output and error become the pipes, so each stream is captured apart and
    // a test can tell which one a message went to.
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    // The messages are under test here, not what libraries keep at exit.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Runs in the child after the fork, so the test process keeps its own environment. The split
    // is at the first '=': "DISPLAY=:97.0" sets DISPLAY to ":97.0", and further '=' signs stay in
    // the value.
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // The pointers refer to strings that live until execv replaces the process. execv wants the
    // program's own name first and a null pointer last; with no arguments the list is just those
    // two.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit ends the forked copy at once, without running the test
    // program's exit handlers or flushing its inherited buffers a second time. 127 is the shell's
    // status for a command not found.
    _exit(127);
  }
  // The parent must give up its copies of the write ends. While one is open a pipe has no end of
  // file, and the loop below would run until the limit even after the child had exited.
  close(out[1]);
  close(err[1]);
  Result r;
  // Both pipes are watched together. Reading one to its end first could hang: a child that fills
  // the other pipe blocks in its write and so does not finish the first.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  // Counts the streams that have not reached their end; the loop is done when both have.
  int open = 2;
  bool killed = false;
  while (open > 0) {
    // Checked on each pass, and poll waits at most 100 ms, so a silent child is stopped soon after
    // its limit.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > limit) {
      // SIGKILL cannot be caught or ignored, so the waitpid below is sure to return. Output
      // gathered so far stays in the result.
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // A timeout (0) and an error such as an interrupted call (-1) both just go round again to the
    // time check.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed stream has fd -1, which poll ignores. POLLHUP has to be accepted as well: once
      // the writer is gone and the pipe is empty it can come without POLLIN, and the end would
      // otherwise go unnoticed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      // One read per ready stream and pass. It takes what is there, up to 4096 bytes, without
      // blocking; longer output arrives over several passes.
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // Zero is the end of the stream; a read error is treated the same way.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Only a killed run still has open ends here; the others were closed at their end of file.
  for (const pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // Collects the child so that it does not stay behind as a zombie, and fills in how it ended.
  waitpid(pid, &status, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The killed flag is tested first, so a run over its limit gives -1 even if the child managed to
  // exit just before the signal.
  r.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

enum class Stream { OUT, ERR };

// One row of a table: the arguments without the program's name, and what must come of them. Only
// the named stream is looked at.
struct Case {
  std::vector<std::string> args;
  int status;
  Stream stream;
  std::string firstLine;  // the message's first line starts with this
};

// Uses EXPECT, not ASSERT, so one failing row does not hide the rows after it. The arguments are
// joined into a label because the failure's place in the source is the same for every row.
void Check(const std::string& program, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    const Result r = RunProgram(program, c.args);
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
    const std::string& text = c.stream == Stream::OUT ? r.out : r.err;
    // rfind from position 0 can match only at the very start, so this is a prefix test. Rows may
    // therefore give just the part of the message that matters to them.
    EXPECT_EQ(FirstLine(text).rfind(c.firstLine, 0), 0u) << shown << ": " << FirstLine(text);
  }
}

// Help is a success on standard output; a wrong use is status 2 on standard error. The numbers sit
// just outside the ranges: 0 and 86401 for 1 to 86400 seconds, and 4294967296 for a top of
// 4294967295. "3x" shows that trailing characters are refused, not dropped.
TEST(CommandLine, VyrRefusesWhatItDoesNotTake) {
  const std::string usage = "usage: vyr [--headless] [--seconds N] [--state FILE] [--frame FILE] [--frame-at TIME FILE]";
  Check(kVyr, {
                  {{"--help"}, 0, Stream::OUT, usage},
                  {{"-h"}, 0, Stream::OUT, usage},
                  {{"--fullscreen"}, 2, Stream::ERR, "vyr: unknown option '--fullscreen'"},
                  {{"-x"}, 2, Stream::ERR, "vyr: unknown option '-x'"},
                  {{"--headless", "--seconds"}, 2, Stream::ERR, "vyr: --seconds needs a number of seconds"},
                  {{"--headless", "--seconds", "abc"}, 2, Stream::ERR,
                   "vyr: --seconds needs a whole number of seconds from 1 to 86400, not 'abc'"},
                  {{"--headless", "--seconds", "0"}, 2, Stream::ERR, "vyr: --seconds needs a whole number"},
                  {{"--headless", "--seconds", "86401"}, 2, Stream::ERR, "vyr: --seconds needs a whole number"},
                  {{"--headless", "--seconds", "-5"}, 2, Stream::ERR, "vyr: --seconds needs a whole number"},
                  {{"--headless", "--seconds", "3x"}, 2, Stream::ERR, "vyr: --seconds needs a whole number"},
                  {{"--frame-at", "5"}, 2, Stream::ERR, "vyr: --frame-at needs a game time and the name of a file"},
                  {{"--frame-at", "-1", "a.ppm"}, 2, Stream::ERR,
                   "vyr: --frame-at needs a whole number of ticks from 0 to 4294967295, not '-1'"},
                  {{"--frame-at", "4294967296", "a.ppm"}, 2, Stream::ERR, "vyr: --frame-at needs a whole number"},
              });
  // A refusal also shows the usage.
  const Result r = RunProgram(kVyr, {"--fullscreen"});
  EXPECT_NE(r.err.find("usage: vyr"), std::string::npos);
  EXPECT_TRUE(r.out.empty());
}

// Pictures at game times: one the run reaches is written (the first picture
// shown, at game time 0); one it never reaches is said and fails the run.
TEST(CommandLine, VyrWritesPicturesAtTheGameTimesItReaches) {
  vyrtest::TempDir out;
  const std::string reached = out.path() + "/reached.ppm", last = out.path() + "/last.ppm",
                    never = out.path() + "/never.ppm";
  // Two seconds of play reach time 0 but come nowhere near 100000, so one run shows both outcomes.
  // The missed picture alone turns the status to 1, though the other was written.
  const Result r = RunProgram(kVyr, {"--headless", "--seconds", "2", "--frame", last, "--frame-at", "0", reached,
                                     "--frame-at", "100000", never, "DIRECTORY=" + kDemoData});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("before game time 100000: no picture written to " + never), std::string::npos) << r.out;
  EXPECT_FALSE(out.Exists("never.ppm"));
  ASSERT_TRUE(out.Exists("reached.ppm"));
  // A binary PPM, 240 wide and 320 high, with three bytes a pixel: 15 bytes of header and 230400
  // of pixels make 230415. The size check catches a picture cut short, which the header alone
  // would not.
  const std::string header = "P6\n240 320\n255\n", picture = out.Read("reached.ppm");
  EXPECT_EQ(picture.rfind(header, 0), 0u);
  EXPECT_EQ(picture.size(), header.size() + 240 * 320 * 3);
}

// The headless run finds its data by DIRECTORY whatever the working
// directory is (the working directory is not one of the search places): it
// shows the start menu and waits there for a choice until its time is up.
TEST(CommandLine, VyrHeadlessFindsItsDataByTheSearchOrder) {
  const Result found = RunProgram(kVyr, {"--headless", "--seconds", "2", "DIRECTORY=" + kDemoData});
  EXPECT_EQ(found.status, 0) << found.out;
  EXPECT_EQ(FirstLine(found.out), "vyr: --headless was given, so the game ran headless on a virtual clock.");
  EXPECT_EQ(found.out.find("vyr: box"), std::string::npos) << found.out;

  vyrtest::TempDir elsewhere;
  const Result fromElsewhere = RunProgram(kVyr, {"--headless", "--seconds", "1", "DIRECTORY=" + kDemoData});
  EXPECT_EQ(fromElsewhere.out.find("Cannot find config.txt"), std::string::npos) << fromElsewhere.out;

  // In the data's own folder without DIRECTORY: not found, as the window finds nothing there either.
  if (chdir(kDemoData.c_str()) != 0) FAIL() << "cannot enter " << kDemoData;
  // The child inherits the folder just entered, where config.txt does lie, so the message proves
  // that the working directory is not searched. Headless, it is looked for on standard output.
  const Result inData = RunProgram(kVyr, {"--headless"});
  if (chdir(elsewhere.path().c_str()) != 0) FAIL();
  EXPECT_NE(inData.out.find("Cannot find config.txt"), std::string::npos) << inData.out;
}

#ifdef VYR_TEST_SDL
// A display that does not exist: a clear message within seconds, a
// suggestion of --headless, a failed status.
TEST(CommandLine, VyrWithAnUnreachableDisplayEndsAndSaysWhy) {
  vyrtest::TempDir runtime;  // keeps the video layer's own complaints about its runtime folder away
  // Entries without '=' are removed: with WAYLAND_DISPLAY or SDL_VIDEODRIVER left from the
  // tester's session, the program could open a real window instead of failing on the display given
  // here.
  const Result r = RunProgram(kVyr, {"DIRECTORY=" + kDemoData},
                       {"DISPLAY=:97.0", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR=" + runtime.path()},
                       10);
  // -1 would mean killed at the limit or crashed; the program has to end by itself with a failure
  // status.
  EXPECT_NE(r.status, -1) << "still running after 10 s";
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_NE(r.status, 0);
  // The message may stand on any line, so lines printed before it, by a library for instance, do
  // not fail the test.
  EXPECT_TRUE(HasLineStartingWith(r.err, "vyr: cannot open the game's window on DISPLAY=:97.0 (")) << r.err;
  EXPECT_NE(r.err.find("vyr --headless"), std::string::npos) << r.err;
}

// The window module is loaded from the program's own folder: a copy of vyr
// beside no module, or beside a file that is no module, says so and ends.
TEST(CommandLine, VyrWithoutItsWindowModuleEndsAndSaysWhy) {
  // The empty string stands for no module at all; the other text is written out as a file that the
  // loader must reject.
  for (const char* module : {"", "not a shared library\n"}) {
    SCOPED_TRACE(*module ? "a damaged module" : "no module");
    // New folders on each pass, so the damaged module cannot be left over for another case.
    vyrtest::TempDir folder, runtime;
    std::filesystem::copy_file(kVyr, folder.path() + "/vyr");
    if (*module) folder.Write("vyr_window.so", module);
    // Runs the copy, not kVyr. The expected message names the copy's folder, which shows that the
    // module is sought beside the running program.
    const Result r = RunProgram(folder.path() + "/vyr", {"DIRECTORY=" + kDemoData},
                                {"DISPLAY=:97.0", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + runtime.path()}, 10);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(HasLineStartingWith(r.err, "vyr: cannot open the game's window: the window module " + folder.path() +
                                               "/vyr_window.so cannot be loaded ("))
        << r.err;
    EXPECT_NE(r.err.find("vyr --headless"), std::string::npos) << r.err;
    // Headless, the copy needs no module.
    EXPECT_EQ(RunProgram(folder.path() + "/vyr", {"--headless", "--seconds", "1", "DIRECTORY=" + kDemoData}).status, 0);
  }
}
#else
// Has the same name as the test in the SDL build, so a build without it reports a skip instead of
// silently lacking the test.
TEST(CommandLine, VyrWithAnUnreachableDisplayEndsAndSaysWhy) { GTEST_SKIP() << "vyr is built without SDL2"; }
#endif

// Each test gets a new fixture object, hence its own folder and freshly built files. graphics_ is
// the exception: it is the shared demo file and must only be read.
class VyrdataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = kSourceDir + "/data/demo.dungeon";
    graphics_ = kDemoData + "/graphics.dat";
    custom_ = dir_.path() + "/custom.dat";
    dungeon_ = dir_.path() + "/dungeon.dat";
    old_ = dir_.path() + "/old.dat";
    // The ASSERTs stop the setup at the first failure, and googletest then skips the test body,
    // which would otherwise report misleading errors about absent files.
    ASSERT_EQ(RunProgram(kVyrdata, {"custom", custom_}).status, 0);
    ASSERT_EQ(RunProgram(kVyrdata, {"dungeon", source_, dungeon_}).status, 0);
    ASSERT_EQ(RunProgram(kVyrdata, {"dungeon", source_, old_, "--old-form"}).status, 0);
  }
  vyrtest::TempDir dir_;
  std::string source_, graphics_, custom_, dungeon_, old_;
};

// Status 2 is a wrong use, found in the arguments; status 1 is a proper use that the file cannot
// satisfy. Item "-1" is thus 2, while 600 is within 0 to 65535 but past the last item, 562, and
// gives 1. Files of the wrong kind must be named for what they are.
TEST_F(VyrdataTest, HelpBadArgumentsAndWrongKindsOfFile) {
  const std::string help = "usage: vyrdata COMMAND ...";
  // The rows that would write share this one path, so a single look for it at the end covers them
  // all.
  const std::string out = dir_.path() + "/out";
  Check(kVyrdata,
        {
            {{}, 0, Stream::OUT, help},
            {{"--help"}, 0, Stream::OUT, help},
            {{"-h"}, 0, Stream::OUT, help},
            {{"bogus"}, 2, Stream::ERR, "vyrdata: unknown command 'bogus'"},
            {{"dungeon", source_}, 2, Stream::ERR,
             "vyrdata dungeon: give the SOURCE to read and the OUT file to write"},
            {{"dungeon", source_, out, "--old"}, 2, Stream::ERR, "vyrdata dungeon: unknown option '--old'"},
            {{"save", source_}, 2, Stream::ERR, "vyrdata save: give the SOURCE to read and the OUT file to write"},
            {{"save", source_, out, "--form=Z"}, 2, Stream::ERR, "vyrdata save: unknown option '--form=Z'"},
            {{"weapons", out, "many"}, 2, Stream::ERR, "vyrdata weapons: N is a whole number from 0 to 8000, not 'many'"},
            {{"weapons", out, "8001"}, 2, Stream::ERR, "vyrdata weapons: N is a whole number from 0 to 8000"},
            {{"dungeon", dungeon_, out}, 1, Stream::ERR,
             "vyrdata dungeon: " + dungeon_ + " is a dungeon file (version B), not a dungeon source"},
            {{"graphics", out, "--big"}, 2, Stream::ERR, "vyrdata graphics: unknown option '--big'"},
            {{"item", graphics_, "abc"}, 2, Stream::ERR,
             "vyrdata item: N is a whole number from 0 to 65535, not 'abc'"},
            {{"item", graphics_, "-1"}, 2, Stream::ERR, "vyrdata item: N is a whole number from 0 to 65535"},
            {{"item", graphics_, "600"}, 1, Stream::ERR,
             "vyrdata item: " + graphics_ + " has items 0 to 562, and no item 600"},
            {{"large", out, "0"}, 2, Stream::ERR, "vyrdata large: LEVELS is a whole number from 1 to 64, not '0'"},
            {{"large", out, "65"}, 2, Stream::ERR, "vyrdata large: LEVELS is a whole number from 1 to 64, not '65'"},
            {{"large", out, "abc"}, 2, Stream::ERR, "vyrdata large: LEVELS is a whole number from 1 to 64"},
            {{"sheet", custom_, out}, 1, Stream::ERR,
             "vyrdata sheet: " + custom_ + " is a custom graphics file (it begins with \"VYRg\"), not a main "
                                           "graphics file"},
            {{"item", dungeon_, "1"}, 1, Stream::ERR,
             "vyrdata item: " + dungeon_ + " is a dungeon file (version B), not a main graphics file"},
            {{"check", graphics_}, 1, Stream::ERR,
             "vyrdata check: " + graphics_ + " is a main graphics file (an index of 563 items), not a dungeon file"},
            {{"check", source_}, 1, Stream::ERR,
             "vyrdata check: " + source_ + " is a dungeon source (text), not a dungeon file"},
            {{"describe", custom_}, 1, Stream::ERR, "vyrdata describe: " + custom_ + " is a custom graphics file"},
            {{"check", dir_.path() + "/none"}, 1, Stream::ERR, "vyrdata check: " + dir_.path() + "/none cannot be opened"},
        });
  // One usage line after a wrong use, not two.
  const Result r = RunProgram(kVyrdata, {"dungeon", source_});
  // The first and last occurrence being the same place means at most one; the next check makes
  // sure there is one.
  EXPECT_EQ(r.err.find("usage:"), r.err.rfind("usage:")) << r.err;
  EXPECT_NE(r.err.find("usage: vyrdata dungeon SOURCE OUT"), std::string::npos) << r.err;
  // What the large command refused is not written.
  EXPECT_FALSE(dir_.Exists("out"));
}

TEST_F(VyrdataTest, EveryWriteSaysWhatItWrote) {
  const std::string p = dir_.path() + "/";
  Check(kVyrdata, {
                      {{"dungeon", source_, p + "d.dat"}, 0, Stream::OUT, "wrote " + p + "d.dat: 9 levels, "},
                      {{"dungeon", source_, p + "c.dat", "--compressed", "--old-form"}, 0, Stream::OUT,
                       "wrote " + p + "c.dat: 9 levels, "},
                      {{"graphics", p + "g.dat"}, 0, Stream::OUT, "wrote " + p + "g.dat: 563 items, "},
                      {{"custom", p + "u.dat"}, 0, Stream::OUT, "wrote " + p + "u.dat: "},
                      {{"large", p + "l.dungeon", "2"}, 0, Stream::OUT,
                       "wrote " + p + "l.dungeon: a dungeon source of 2 levels, "},
                      {{"weapons", p + "w.dungeon", "12"}, 0, Stream::OUT,
                       "wrote " + p + "w.dungeon: a dungeon source of 12 weapons, "},
                      {{"sheet", graphics_, p + "s.png"}, 0, Stream::OUT, "wrote " + p + "s.png: 533 pictures"},
                  });
  // The byte count is the file's.
  const Result r = RunProgram(kVyrdata, {"dungeon", source_, p + "e.dat", "--enciphered"});
  // Builds the expected count from the file on disk, with a comma wherever the digits left are a
  // multiple of three: 1234567 gets one before index 1 (six left) and index 4 (three left), giving
  // 1,234,567. The test on i keeps 123456 from starting with a comma.
  const std::string size = std::to_string(dir_.Read("e.dat").size());
  std::string grouped;
  for (size_t i = 0; i < size.size(); ++i) {
    if (i && (size.size() - i) % 3 == 0) grouped += ',';
    grouped += size[i];
  }
  // Compares the whole line, unlike the table above, so the ending after the byte count is held to
  // as well.
  EXPECT_EQ(FirstLine(r.out), "wrote " + p + "e.dat: 9 levels, " + grouped + " bytes, enciphered");
}

// check reads what the game reads, every form vyrdata writes included; its
// object list count says what it holds beyond describe's.
TEST_F(VyrdataTest, CheckAndDescribeSayTheSameOrLabelTheDifference) {
  const Result check = RunProgram(kVyrdata, {"check", dungeon_});
  const Result describe = RunProgram(kVyrdata, {"describe", dungeon_});
  // ASSERT, because the checks below take their numbers from this output.
  ASSERT_EQ(check.status, 0) << check.err;
  ASSERT_EQ(describe.status, 0) << describe.err;
  const size_t at = describe.out.find("object list: ");
  ASSERT_NE(at, std::string::npos) << describe.out;
  // 13 is the length of "object list: ". atoi reads up to the first character that is not a digit
  // and gives 0 when there is none, which the next check rejects.
  const int inFile = std::atoi(describe.out.c_str() + at + 13);
  EXPECT_GT(inFile, 0);
  // The expected text is made from describe's own number: if it says 120, check must say 420
  // entries, 120 from the file and 300 free.
  EXPECT_NE(check.out.find("object list: " + std::to_string(inFile + 300) + " entries (" + std::to_string(inFile) +
                           " from the file, 300 free ones a new game adds)"),
            std::string::npos)
      << check.out;

  // The old form is read by converting it, and check says so.
  const Result old = RunProgram(kVyrdata, {"check", old_});
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_TRUE(HasLineStartingWith(old.out, "converted to version B:")) << old.out;
  EXPECT_EQ(RunProgram(kVyrdata, {"describe", old_}).status, 0);

  // A dungeon the game refuses: what the builder's own reader makes of it too.
  const std::string bytes = dir_.Read("dungeon.dat");
  // Half of a good file still begins like a dungeon, so it gets past the test for the kind of file
  // and fails as damaged.
  const std::string cut = dir_.Write("cut.dat", bytes.substr(0, bytes.size() / 2));
  const Result damaged = RunProgram(kVyrdata, {"check", cut});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_TRUE(HasLineStartingWith(damaged.err, "vyrdata check: " + cut + ": the builder's own reader finds it damaged too: "))
      << damaged.err;
}

TEST_F(VyrdataTest, ASourceWithErrorsListsThemAndWritesNothing) {
  // Two separate mistakes, on the fifth and eighth lines. Both must be reported in one run, so
  // reading has to go on after the first. Map rows and x count from 0, which puts the Z at row 0,
  // x 1.
  const std::string bad = dir_.Write("bad.dungeon",
                                     "dungeon \"Bad\"\nstart 1 1 north\nlevel 0 size 3x2\nmap\n.Z.\n...\nend\n"
                                     "weapn 0 1 1\n");
  const Result r = RunProgram(kVyrdata, {"dungeon", bad, dir_.path() + "/bad.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(FirstLine(r.err).rfind("vyrdata dungeon: " + bad + ":5: level 0, row 0: unknown map character 'Z' at x 1", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("vyrdata dungeon: " + bad + ":8: unknown keyword 'weapn' (did you mean 'weapon'?)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("vyrdata dungeon: " + bad + " has errors; nothing was written"), std::string::npos);
  EXPECT_FALSE(dir_.Exists("bad.dat"));

  // The counterpart: a warning goes to standard error in the same form, but the status stays 0 and
  // the file is written.
  const std::string warned = dir_.Write("warn.dungeon", "dungeon \"W\"\nstart 0 0 north\nlevel 0 size 2x1\nmap\n.>\nend\n");
  const Result w = RunProgram(kVyrdata, {"dungeon", warned, dir_.path() + "/warn.dat"});
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(FirstLine(w.err).rfind("vyrdata dungeon: " + warned + ":5: warning: level 0, row 0: the stairs down", 0), 0u) << w.err;
  EXPECT_TRUE(dir_.Exists("warn.dat"));
}

}  // namespace
