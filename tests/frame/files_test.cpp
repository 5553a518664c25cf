#include "frame/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "program_state.h"
#include "support/frame_fixture.h"

namespace {

namespace fs = std::filesystem;
using vyrtest::FrameTest;

// A fresh directory tree for each test: <root>/prog (the program directory)
// and <root>/games/default (the default directory, whose parent is the second
// search place).
class FilesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    char pattern[] = "/tmp/vyr-files-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "prog");
    fs::create_directories(root / "games" / "default");
    SetProgramDirectory((root / "prog").c_str());
  }
  void TearDown() override {
    vyrtest::ResetHeadlessFrame();  // every file closed
    fs::remove_all(root);
    FrameTest::TearDown();
  }
  void UseDefaultDirectory() { SetDefaultDirectory((root / "games" / "default").c_str()); }
  void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string ReadAll(int h) {
    char buffer[256];
    const int32_t n = ReadFile(h, sizeof buffer, buffer);
    return n < 0 ? std::string("<fail>") : std::string(buffer, static_cast<size_t>(n));
  }
  fs::path root;
};

TEST_F(FilesTest, SearchOrderAndWhereNewFilesGo) {
  // No default directory: found in, and created in, the program directory.
  Write(root / "prog" / "config.txt", "program");
  int h = OpenFile("config.txt", "r");
  ASSERT_GE(h, 1);
  EXPECT_EQ(ReadAll(h), "program");
  EXPECT_EQ(std::string(GetFileName(h)), (root / "prog" / "config.txt").string());
  CloseFile(h);
  h = CreateFile("new.dat", "wb", false);
  ASSERT_GE(h, 1);
  CloseFile(h);
  EXPECT_TRUE(fs::exists(root / "prog" / "new.dat"));

  // With a default directory: default, then its parent, then the program's.
  UseDefaultDirectory();
  EXPECT_EQ(secondDirectory, (root / "games").string() + "/");
  h = OpenFile("config.txt", "r");
  EXPECT_EQ(ReadAll(h), "program");
  CloseFile(h);
  Write(root / "games" / "config.txt", "parent");
  h = OpenFile("config.txt", "r");
  EXPECT_EQ(ReadAll(h), "parent");
  CloseFile(h);
  Write(root / "games" / "default" / "config.txt", "default");
  h = OpenFile("config.txt", "r");
  EXPECT_EQ(ReadAll(h), "default");
  CloseFile(h);

  // A file only in the program directory is found, but its new copy is
  // created in the default directory, and keeps its full path.
  Write(root / "prog" / "only.dat", "x");
  h = CreateFile("only.dat", "wb", false);
  ASSERT_GE(h, 1);
  EXPECT_EQ(std::string(GetFileName(h)), (root / "games" / "default" / "only.dat").string());
  CloseFile(h);
  EXPECT_EQ(Read(root / "prog" / "only.dat"), "x");
}

TEST_F(FilesTest, NamesMatchRegardlessOfCaseAndSeparators) {
  fs::create_directories(root / "prog" / "Data");
  Write(root / "prog" / "Data" / "graphics.dat", "g");
  Write(root / "prog" / "VYRGAME.DAT", "save");
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"GRAPHICS.DAT", nullptr},        // not in the search directory itself
      {"data\\GRAPHICS.DAT", "g"},      // '\' separates, every component ignores case
      {"DATA/Graphics.Dat", "g"},
      {"vyrgame.dat", "save"},
      {"VyrGame.Dat", "save"},
  };
  for (const auto& c : cases) {
    const int h = OpenFile(c.name, "rb");
    if (!c.content) {
      EXPECT_EQ(h, -1) << c.name;
      continue;
    }
    ASSERT_GE(h, 1) << c.name;
    EXPECT_EQ(ReadAll(h), c.content) << c.name;
    CloseFile(h);
  }
  // Writing a name of another case replaces the existing file, no twin.
  const int h = CreateFile("vyrgame.dat", "wb", false);
  ASSERT_GE(h, 1);
  WriteFile(h, 3, "new");
  CloseFile(h);
  EXPECT_EQ(Read(root / "prog" / "VYRGAME.DAT"), "new");
  EXPECT_FALSE(fs::exists(root / "prog" / "vyrgame.dat"));
  // An absolute name is used as it is.
  const std::string absolute = (root / "prog" / "Data" / "graphics.dat").string();
  const int a = OpenFile(absolute.c_str(), "rb");
  ASSERT_GE(a, 1);
  EXPECT_EQ(std::string(GetFileName(a)), absolute);
  CloseFile(a);
}

TEST_F(FilesTest, EighthOpenIsRefused) {
  Write(root / "prog" / "a.txt", "a");
  std::vector<int> handles;
  for (int i = 0; i < 7; ++i) handles.push_back(OpenFile("a.txt", "r"));
  EXPECT_EQ(handles, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(OpenFile("a.txt", "r"), -1);
  EXPECT_EQ(LastSystemErrorCode(), 141);
  ASSERT_FALSE(vyrtest::BoxTexts().empty());
  EXPECT_EQ(vyrtest::BoxTexts().back(), "System Error  141\nToo many files open");
  // A closed handle is the next one given.
  CloseFile(4);
  EXPECT_EQ(OpenFile("a.txt", "r"), 4);
}

TEST_F(FilesTest, FailedCreateReturnsNoHandle) {
  SetDefaultDirectory((root / "missing").c_str());
  EXPECT_EQ(CreateFile("x.dat", "wb", false), -1);
  EXPECT_FALSE(FatalErrorPending());
  EXPECT_EQ(CreateFile("x.dat", "wb", true), -1);
  EXPECT_EQ(LastSystemErrorCode(), 0);
  EXPECT_EQ(vyrtest::BoxTexts().back(), "System Error  0\nCannot create x.dat");
  for (int h = kFirstHandle; h <= kLastHandle; ++h) EXPECT_FALSE(IsFileOpen(h));
}

TEST_F(FilesTest, HandlesWithoutAStream) {
  char buffer[4];
  for (int h : {-1, 0, 3, 8}) {
    EXPECT_EQ(ReadFile(h, 4, buffer), -1);
    EXPECT_EQ(WriteFile(h, 4, "abcd"), -1);
    EXPECT_EQ(CloseFile(h), -1);
    EXPECT_EQ(SeekFile(0, h, FILE_SEEK_SET), -1);
    EXPECT_EQ(ReadFileLine(buffer, 4, h), nullptr);
    EXPECT_EQ(GetFileStream(h), nullptr);
    EXPECT_EQ(GetOpenFileTime(h), 0u);
  }
}

TEST_F(FilesTest, SeekTellLinesAndTime) {
  Write(root / "prog" / "lines.txt", "one\ntwo\n");
  const int h = OpenFile("lines.txt", "r");
  EXPECT_EQ(SeekFile(0, h, FILE_SEEK_END), 8);
  EXPECT_EQ(SeekFile(-4, h, FILE_SEEK_CUR), 4);
  EXPECT_EQ(TellFile(h), 4);
  char line[16];
  ASSERT_NE(ReadFileLine(line, sizeof line, h), nullptr);
  EXPECT_STREQ(line, "two\n");
  EXPECT_EQ(ReadFileLine(line, sizeof line, h), nullptr);
  EXPECT_EQ(SeekFile(-1, h, FILE_SEEK_SET), -1);
  EXPECT_NE(GetOpenFileTime(h), 0u);
  CloseFile(h);
}

// The cipher: any stretch deciphers on its own, writes leave the caller's
// buffer alone, the bytes on disk are not the plain ones, and another key
// gives other bytes.
TEST_F(FilesTest, CipherReadsAnyStretchAndWritesACopy) {
  std::vector<uint8_t> plain(10000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  const std::vector<uint8_t> original = plain;

  int h = CreateFile("secret.dat", "wb", false);
  EncipherFile(h, fileCipherKey, kFileCipherKeyLength);
  ASSERT_EQ(WriteFile(h, 6001, plain.data()), 6001);  // crosses the 4096-byte pieces
  ASSERT_EQ(WriteFile(h, 3999, plain.data() + 6001), 3999);
  EXPECT_EQ(plain, original);
  CloseFile(h);
  const std::string disk = Read(root / "prog" / "secret.dat");
  ASSERT_EQ(disk.size(), plain.size());
  EXPECT_NE(std::memcmp(disk.data(), plain.data(), plain.size()), 0);

  auto readPieces = [&](const std::vector<int32_t>& sizes) {
    const int r = OpenFile("secret.dat", "rb");
    EncipherFile(r, fileCipherKey, kFileCipherKeyLength);
    std::vector<uint8_t> got;
    for (int32_t n : sizes) {
      std::vector<uint8_t> piece(static_cast<size_t>(n));
      const int32_t k = ReadFile(r, n, piece.data());
      got.insert(got.end(), piece.begin(), piece.begin() + (k > 0 ? k : 0));
    }
    CloseFile(r);
    return got;
  };
  EXPECT_EQ(readPieces({10000}), plain);
  EXPECT_EQ(readPieces({1, 4095, 4097, 3, 1804}), plain);
  EXPECT_EQ(readPieces({7, 9, 5000, 4984}), plain);

  // A seek into the middle deciphers from there.
  const int r = OpenFile("secret.dat", "rb");
  EncipherFile(r, fileCipherKey, kFileCipherKeyLength);
  SeekFile(4093, r, FILE_SEEK_SET);
  uint8_t mid[10];
  ASSERT_EQ(ReadFile(r, 10, mid), 10);
  EXPECT_EQ(std::memcmp(mid, plain.data() + 4093, 10), 0);
  CloseFile(r);

  // The keystream is a function of key and position only.
  const uint64_t k1 = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
  const uint8_t other[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint64_t k2 = MakeCipherKey(other, 8);
  int same = 0;
  for (uint64_t p = 0; p < 256; ++p) {
    EXPECT_EQ(CipherByte(k1, p), CipherByte(k1, p));
    same += CipherByte(k1, p) == CipherByte(k2, p);
  }
  EXPECT_LT(same, 16);
}

// The keystream applied a word at a time is the byte-by-byte keystream, from
// any position and for any length, and stays what earlier files were
// enciphered with.
TEST_F(FilesTest, WordCipherIsTheByteKeystream) {
  const uint64_t key = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
  std::vector<uint8_t> bytes(300);
  for (uint64_t start : {0ull, 1ull, 5ull, 7ull, 8ull, 9ull, 15ull, 16ull, 4093ull, (1ull << 33) + 3}) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{16}, size_t{17}, size_t{300}}) {
      for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + start);
      std::vector<uint8_t> want(bytes.begin(), bytes.begin() + static_cast<long>(n));
      for (size_t i = 0; i < n; ++i) want[i] ^= CipherByte(key, start + i);
      ApplyFileCipher(key, start, bytes.data(), n);
      EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)), want)
          << "from " << start << ", " << n << " bytes";
    }
  }
  // The default key's first keystream bytes, as files on disk have them.
  const uint8_t first[10] = {0x18, 0x38, 0x7f, 0xc1, 0x1e, 0x3e, 0x63, 0xd5, 0x60, 0xb2};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(CipherByte(key, static_cast<uint64_t>(i)), first[i]) << i;
}

// The position kept in the entry follows reads, writes, seeks and direct use
// of the stream, plain and enciphered: a random mix of them against a model
// of the file, then the bytes on disk.
TEST_F(FilesTest, KeptPositionFollowsEveryMove) {
  std::mt19937 rng(17);
  for (const bool enciphered : {false, true}) {
    const int h = CreateFile("mix.dat", "w+b", false);
    ASSERT_GE(h, 1);
    EXPECT_NE(fileTable.entries[h].buffer, nullptr);
    if (enciphered) EncipherFile(h, fileCipherKey, kFileCipherKeyLength);
    std::vector<uint8_t> model;
    size_t pos = 0;
    bool writing = false;
    auto turn = [&](bool write) {  // the stream needs a seek between reading and writing
      if (write != writing) SeekFile(0, h, FILE_SEEK_CUR);
      writing = write;
    };
    for (int op = 0; op < 600; ++op) {
      const int kind = static_cast<int>(rng() % 5);
      const size_t n = rng() % 4 == 0 ? 70000 + rng() % 70000 : rng() % 3000;  // some cross the buffer
      if (kind == 0) {
        turn(true);
        std::vector<uint8_t> data(n);
        for (auto& v : data) v = static_cast<uint8_t>(rng());
        ASSERT_EQ(WriteFile(h, static_cast<int32_t>(n), data.data()), static_cast<int32_t>(n));
        if (model.size() < pos + n) model.resize(pos + n);
        std::copy(data.begin(), data.end(), model.begin() + static_cast<long>(pos));
        pos += n;
      } else if (kind == 1) {
        turn(false);
        std::vector<uint8_t> got(n);
        const int32_t k = ReadFile(h, static_cast<int32_t>(n), got.data());
        const size_t want = std::min(n, model.size() - pos);
        ASSERT_EQ(k, static_cast<int32_t>(want)) << op;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + k, model.begin() + static_cast<long>(pos))) << op;
        pos += want;
      } else if (kind == 2) {
        const int whence = static_cast<int>(rng() % 3);
        const int64_t target = model.empty() ? 0 : static_cast<int64_t>(rng() % (model.size() + 1));
        const int64_t offset = whence == FILE_SEEK_SET   ? target
                               : whence == FILE_SEEK_CUR ? target - static_cast<int64_t>(pos)
                                                         : target - static_cast<int64_t>(model.size());
        ASSERT_EQ(SeekFile(offset, h, whence), target);
        pos = static_cast<size_t>(target);
        writing = false;
      } else if (kind == 3) {
        // Moved behind the entry's back.
        const long target = model.empty() ? 0 : static_cast<long>(rng() % (model.size() + 1));
        ASSERT_EQ(std::fseek(GetFileStream(h), target, SEEK_SET), 0);
        pos = static_cast<size_t>(target);
        writing = false;
      }
      ASSERT_EQ(TellFile(h), static_cast<int64_t>(pos)) << "after operation " << op << " of kind " << kind;
    }
    ASSERT_EQ(CloseFile(h), 0);
    EXPECT_EQ(fileTable.entries[h].buffer, nullptr);
    const std::string disk = Read(root / "prog" / "mix.dat");
    ASSERT_EQ(disk.size(), model.size());
    std::vector<uint8_t> plain(disk.begin(), disk.end());
    if (enciphered) ApplyFileCipher(MakeCipherKey(fileCipherKey, kFileCipherKeyLength), 0, plain.data(), plain.size());
    EXPECT_TRUE(plain == model) << (enciphered ? "enciphered" : "plain");
  }
}

// Appending writes go to the end wherever the stream was; the position then
// says so.
TEST_F(FilesTest, AppendingFilesReportTheEnd) {
  Write(root / "prog" / "log.txt", "0123456789");
  const int h = OpenFile("log.txt", "ab");
  ASSERT_GE(h, 1);
  ASSERT_EQ(WriteFile(h, 5, "abcde"), 5);
  EXPECT_EQ(TellFile(h), 15);
  ASSERT_EQ(WriteFile(h, 2, "fg"), 2);
  EXPECT_EQ(TellFile(h), 17);
  CloseFile(h);
  EXPECT_EQ(Read(root / "prog" / "log.txt"), "0123456789abcdefg");
}

TEST_F(FilesTest, CipherKeySetting) {
  const uint8_t before = fileCipherKey[0];
  EXPECT_FALSE(SetFileCipherKeyText("0011"));
  EXPECT_FALSE(SetFileCipherKeyText("zz112233445566778"));
  EXPECT_EQ(fileCipherKey[0], before);
  EXPECT_TRUE(SetFileCipherKeyText("0123456789abcdef"));
  EXPECT_EQ(fileCipherKey[0], 0x01);
  EXPECT_EQ(fileCipherKey[7], 0xef);
}

TEST_F(FilesTest, InjectedFaultsReachTheCaller) {
  Write(root / "prog" / "f.dat", "0123456789");
  fileFaults.failOpens = 1;
  EXPECT_EQ(OpenFile("f.dat", "rb"), -1);
  fileFaults.failOpens = 1;
  EXPECT_EQ(CreateFile("g.dat", "wb", false), -1);
  EXPECT_FALSE(fs::exists(root / "prog" / "g.dat"));

  int h = OpenFile("f.dat", "rb");
  char buffer[10];
  fileFaults.shortReads = 1;
  EXPECT_EQ(ReadFile(h, 10, buffer), 5);
  EXPECT_EQ(ReadFile(h, 10, buffer), 5);  // the rest, then the end
  EXPECT_EQ(ReadFile(h, 10, buffer), 0);
  fileFaults.failCloses = 1;
  EXPECT_EQ(CloseFile(h), -1);
  EXPECT_FALSE(IsFileOpen(h));  // the entry is free all the same

  h = CreateFile("w.dat", "wb", false);
  fileFaults.failWrites = 1;
  EXPECT_EQ(WriteFile(h, 4, "abcd"), -1);
  EXPECT_EQ(WriteFile(h, 4, "efgh"), 4);
  CloseFile(h);
  EXPECT_EQ(Read(root / "prog" / "w.dat"), "efgh");

  fileFaults.failRenames = 1;
  EXPECT_EQ(RenameFile("w.dat", "v.dat"), -1);
  EXPECT_TRUE(fs::exists(root / "prog" / "w.dat"));
  EXPECT_EQ(RenameFile("w.dat", "v.dat"), 0);
  EXPECT_TRUE(fs::exists(root / "prog" / "v.dat"));
}

// Rename and delete act where the file is, not in the first search place.
TEST_F(FilesTest, RenameAndDeleteWhereTheFileIs) {
  UseDefaultDirectory();
  Write(root / "prog" / "VYRGAME.DAT", "slot");
  Write(root / "prog" / "VYRGAME.BAK", "old backup");
  EXPECT_EQ(RenameFile("vyrgame.dat", "VYRGAME.BAK"), 0);
  EXPECT_EQ(Read(root / "prog" / "VYRGAME.BAK"), "slot");
  EXPECT_FALSE(fs::exists(root / "prog" / "VYRGAME.DAT"));
  EXPECT_FALSE(fs::exists(root / "games" / "default" / "VYRGAME.BAK"));
  EXPECT_EQ(RenameFile("nothing.dat", "x.dat"), -1);

  EXPECT_EQ(DeleteFile("vyrgame.bak"), 0);
  EXPECT_FALSE(fs::exists(root / "prog" / "VYRGAME.BAK"));
  EXPECT_EQ(DeleteFile("vyrgame.bak"), -1);
  EXPECT_EQ(DeleteFileQuietly(""), -1);
}

// Releasing the game's memory closes only what the game owns.
TEST_F(FilesTest, CloseAllFilesKeepsPersistentFiles) {
  Write(root / "prog" / "a.txt", "a");
  const int game = OpenFile("a.txt", "r");
  const int record = CreateFile("Record000.log", "w", false, FILE_OWNER_PERSISTENT);
  const int play = OpenFile("a.txt", "r");
  SetFileOwner(play, FILE_OWNER_PERSISTENT);
  CloseAllFiles();
  EXPECT_FALSE(IsFileOpen(game));
  EXPECT_TRUE(IsFileOpen(record));
  EXPECT_TRUE(IsFileOpen(play));
  // The freed handle is reused; the persistent ones are not disturbed.
  EXPECT_EQ(OpenFile("a.txt", "r"), game);
  EXPECT_EQ(WriteFile(record, 5, "line\n"), 5);
  CloseEveryFile();
  for (int h = kFirstHandle; h <= kLastHandle; ++h) EXPECT_FALSE(IsFileOpen(h));
  EXPECT_EQ(Read(root / "prog" / "Record000.log"), "line\n");
}

TEST(FileNames, SearchPathsAndDirectories) {
  ResetProgramState();
  EXPECT_TRUE(BuildSearchPaths("a.txt").candidates[0].empty());
  SetProgramDirectoryFromPath("/opt/vyr/bin/vyr");
  EXPECT_EQ(programDirectory, "/opt/vyr/bin/");
  SetDefaultDirectory("\\games\\vyr");
  EXPECT_EQ(defaultDirectory, "/games/vyr/");
  EXPECT_EQ(secondDirectory, "/games/");
  SearchPaths p = BuildSearchPaths("saves\\VYRGAME.DAT");
  EXPECT_EQ(p.candidates[0], "/games/vyr/saves/VYRGAME.DAT");
  EXPECT_EQ(p.candidates[1], "/games/saves/VYRGAME.DAT");
  EXPECT_EQ(p.candidates[2], "/opt/vyr/bin/saves/VYRGAME.DAT");
  p = BuildSearchPaths("");
  for (const auto& c : p.candidates) EXPECT_TRUE(c.empty());
  p = BuildSearchPaths("\\traces\\TRACE000.txt");
  EXPECT_EQ(p.candidates[0], "/traces/TRACE000.txt");
  EXPECT_TRUE(p.candidates[1].empty() && p.candidates[2].empty());
  SetDefaultDirectory("vyr/");
  EXPECT_EQ(secondDirectory, "./");
  SetDefaultDirectory("/");
  EXPECT_EQ(secondDirectory, "/");
  SetDefaultDirectory(nullptr);
  EXPECT_TRUE(defaultDirectory.empty() && secondDirectory.empty());
  ResetProgramState();
}

}  // namespace
