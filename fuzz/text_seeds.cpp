// Writes the seeds of the text readers' fuzz targets: play files into the
// first directory, config.txt texts and command lines into the second.
#include <cstdio>
#include <string>

namespace {

// The file is closed before the write's result is looked at, so a failed fputs leaves no open
// handle. Binary mode keeps each newline a single byte on Windows.
bool Write(const std::string& path, const char* text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fputs(text, f) >= 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: text_seeds PLAYFILE_DIR CONFIG_DIR\n");
    return 2;
  }
  // Both directories must already exist, as fopen creates only the file.
  const std::string play = std::string(argv[1]) + "/", config = std::string(argv[2]) + "/";
  // The chain stops at the first file that fails; those written before it stay, and the exit code
  // is 1.
  const bool ok =
      Write(play + "absolute.log",
            "#\n00000010 0001 0002 0003 00000000\n00000020 0000 0004 2221 00000000\n#FastVBL9\n") &&
      Write(play + "compressed.log", "#\n+3 10 20 3 4\n2 0 2\n0 2\n0\n#QKRules\n00000040 0000 0000 5555 0\n") &&
      Write(config + "keys.txt", "KEY 1 77 3\nSCAN 1 48 4\nMSCAN 1 0d 20 30 l\nHIDETIME\nWINDOWTOP = 5\n") &&
      Write(config + "areas.txt",
            "CEDISPLAY VIEWPORT 0 33 0 0 224 136 0 1 1 7\nCEDISPLAY TIME 0 0 8 100 0 0 0 0 0 5\n"
            "DIRECTORY \"\\My Game\"\nPLACE x\n") &&
      Write(config + "cmdline.txt",
            "DIRECTORY=\\Storage\\Game size=LARGE PLAY=\"my play.log\" QUICK=7 VBLMULTIPLIER=8\n");
  return ok ? 0 : 1;
}
