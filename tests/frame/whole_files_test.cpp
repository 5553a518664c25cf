#include "frame/whole_files.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frame/files.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vyrtest::TempDir;

// The names of the files in the folder, temporary ones included.
std::string Listing(const std::string& folder) {
  std::string names;
  for (const auto& e : fs::directory_iterator(folder)) names += e.path().filename().string() + " ";
  return names;
}

TEST(WholeFiles, OnlyRegularFilesOfTheirSizeAreRead) {
  TempDir dir;
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);  // no writer: opening it must not wait
  dir.Write("big", std::string(101, 'x'));
  dir.Write("small", "abc");
  struct Case {
    const char* path;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {"small", ""},
      {"folder", "folder is a directory"},
      {"/dev/zero", "/dev/zero is a device"},
      {"fifo", "fifo is a FIFO"},
      {"big", "big is larger than 100 bytes"},
      {"missing", "missing cannot be opened"},
  };
  for (const Case& c : cases) {
    std::string bytes, why;
    EXPECT_EQ(ReadWholeFile(c.path, 100, &bytes, &why), !*c.why) << c.path;
    EXPECT_EQ(why, c.why);
    if (!*c.why) {
      EXPECT_EQ(bytes, "abc");
    }
  }
}

TEST(WholeFiles, TheFileLayerRefusesWhatIsNoFileWithOneLine) {
  vyrtest::ResetHeadlessFrame();
  TempDir dir;
  SetDefaultDirectory(dir.path().c_str());
  ASSERT_EQ(::mkdir("graphics.dat", 0755), 0);
  EXPECT_LT(OpenFile("graphics.dat", "rb"), 0);
  EXPECT_EQ(LastOpenRefusal(), dir.path() + "/graphics.dat is a directory");
  EXPECT_LT(OpenFile("nothing.dat", "rb"), 0);
  EXPECT_EQ(LastOpenRefusal(), "");  // not there at all: the caller's own message
  dir.Write("big.dat", std::string(64, 'x'));
  EXPECT_LT(OpenFile("big.dat", "rb", FILE_OWNER_GAME, 63), 0);
  EXPECT_NE(LastOpenRefusal().find("is larger than 63 bytes"), std::string::npos);
  const int h = OpenFile("big.dat", "rb", FILE_OWNER_GAME, 64);
  EXPECT_GE(h, 0);
  CloseFile(h);
  vyrtest::ResetHeadlessFrame();  // the directories of the test forgotten
}

TEST(WholeFiles, AWriteReplacesTheFileWhole) {
  TempDir dir;
  dir.Write("out.dat", "old");
  ::chmod("out.dat", 0640);
  std::string why;
  ASSERT_TRUE(WriteWholeFile("out.dat", "new bytes", 9, &why)) << why;
  EXPECT_EQ(dir.Read("out.dat"), "new bytes");
  struct stat st;
  ASSERT_EQ(::stat("out.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions carry over
  EXPECT_EQ(Listing(dir.path()), "out.dat ");
}

TEST(WholeFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  dir.Write("out.dat", "old");
  std::string why;
  // The writer reports a failure part way.
  EXPECT_FALSE(WriteFileAtomically(
      "out.dat", [](std::FILE* f) { return std::fputs("half", f) >= 0 && false; }, &why));
  EXPECT_EQ(why, "out.dat cannot be written");
  EXPECT_FALSE(LastTemporaryFileName().empty());
  EXPECT_FALSE(fs::exists(LastTemporaryFileName()));
  EXPECT_EQ(dir.Read("out.dat"), "old");
  EXPECT_EQ(Listing(dir.path()), "out.dat ");

  // The system refuses bytes past a file-size limit: the error shows only
  // when the stream's buffer is flushed.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(5000, 'b');
  const bool written = WriteWholeFile("out.dat", big.data(), big.size(), &why);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_EQ(dir.Read("out.dat"), "old");
  EXPECT_EQ(Listing(dir.path()), "out.dat ");

  // No folder to write in, and a target that is a folder.
  EXPECT_FALSE(WriteWholeFile("no/such/folder/out.dat", "x", 1, &why));
  EXPECT_EQ(why, "no/such/folder/out.dat cannot be created");
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  EXPECT_FALSE(WriteWholeFile("folder", "x", 1, &why));
  EXPECT_EQ(why, "folder is a directory");
}

}  // namespace
