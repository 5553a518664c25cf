// The command line's KEY=value pairs and config.txt: directories, the play
// and dungeon file names, pacing, the display size, key maps, screen-area
// placement, the window rectangle and the hide options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Settings of the command line.
extern bool repeatPlayback;
extern std::string dungeonPath;   // "dungeon.dat"
extern std::string playFilePath;  // "Playfile.log"
extern bool playOnStart;
extern bool fullScreen;
extern bool recordOnStart;
extern bool noRecord;
extern int32_t windowSizeWords[4];  // HEIGHT, WIDTH, X, Y: stored, used by nothing
extern bool gameActive;
// The default directory as the command line or config.txt gave it ("" for
// none); the file layer takes it from here.
extern std::string configuredDirectory;

// The window rectangle of config.txt (inclusive).
struct WindowRectangle {
  int32_t top = 0, bottom = 319, left = 0, right = 239;
};
extern WindowRectangle windowRectangle;

constexpr size_t kMaxPathSetting = 79;

// The command line as the host gives it: the arguments without the program's
// own name. Each KEY=value pair sets its option; unknown keys do nothing.
void ParseCommandLine(const std::vector<std::string>& arguments);
// The same on the text of a command line (no program name in front).
void ParseCommandLineText(const char* line);
void ApplyCommandLineOption(const std::string& key, const std::string& value);

// The lines of config.txt; returns the number of bad lines. Only the first
// bad line is reported, in the "Bad Config Line" box.
int ReadConfigText(const char* text);
// The same on text that may hold NUL bytes (a line with one is bad).
int ReadConfigText(const std::string& text);
// config.txt through the file search; "Cannot find config.txt" when absent.
void ReadConfigFile();

// Tokens of a config line. A token is quoted ("...") or ends at a blank, a
// tab, a newline or the end; position moves past it.
std::string NextConfigToken(const char* line, int* position);
// The next token as a hexadecimal number; false when it holds none.
bool NextConfigHex(const char* line, int* position, int32_t* out);
// Decimal, or hexadecimal when it does not begin with a decimal number;
// false when neither, or outside low..high.
bool NextConfigInt(const char* line, int* position, int32_t* out, int32_t low, int32_t high);

// One SmartDiscard parameter line: 0 success, 1 failure.
int ParseDiscardLine(const char* line);
// The program's own SmartDiscard lines, upper-cased, through ParseDiscardLine
// (the first step of ReadConfigFile).
void FeedBuiltInDiscardLines();

// A game starts (true) or ends (false): recording and playback options apply.
void OnGameRunning(bool running);
