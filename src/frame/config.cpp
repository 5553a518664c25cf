/*
 * Turns the command line, config.txt and a built-in table into shared frame settings, key
 * mappings, screen areas and discard parameters. Both command-line readers cut their input into
 * key and value, upper-case the key and hand the pair to ApplyCommandLineOption. ReadConfigFile
 * first feeds the built-in discard lines, then ReadConfigText passes config.txt line by line to
 * ConfigLine, which draws tokens with a position that moves along the line. OnGameRunning later
 * acts on the recording and playback flags, so those must be set before a game starts to count for
 * it.
 */
#include "frame/config.h"

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "common/message_text.h"
#include "frame/files.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "dungeon/discard_service.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

// An option token keeps one character more than kMaxPathSetting (79), so a path cut at 80 still
// fails the length test in SetPathSetting instead of being used in shortened form.
constexpr size_t kMaxOptionToken = 80;
constexpr size_t kMaxConfigToken = 198;
constexpr size_t kMaxConfigLine = 499;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal integer that must fill the whole text.
bool ParseDecimal(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // strtoll skips leading white space and takes a sign; a number beyond 64 bits sets errno, which
  // is why errno is cleared first. "12x" stops at the x and fails, and out is left as it was.
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno || end == text.c_str() || *end) return false;
  *out = v;
  return true;
}

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

// Whether a DIRECTORY value names a folder that exists, its names matched as
// the file layer matches them.
bool NamesFolder(const std::string& dir) {
  std::string path = dir;
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string found = FindExistingPath(path);
  struct stat st;
  return !found.empty() && ::stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SetPathSetting(std::string* setting, const char* key, const std::string& value) {
  if (value.size() > kMaxPathSetting) {
    char text[200];
    std::snprintf(text, sizeof text, "%s= is longer than %zu characters; it is ignored.", key,
                  kMaxPathSetting);
    ShowMessageBox(text, "Warning", MBF_OK);
    return;
  }
  *setting = value;
}

// One option token: blanks skipped, then up to the end, the stop character,
// or (when stop is '=') a blank; at most 80 characters kept.
size_t CopyOptionToken(const char* s, size_t at, std::string* out, char stop) {
  while (s[at] == ' ') ++at;
  out->clear();
  // For a key both '=' and a blank end the token, so "REPEAT QUICK=5" gives REPEAT with an empty
  // value and then QUICK. Characters past the limit are dropped but still stepped over; otherwise
  // the rest would be read as another option.
  while (s[at] && s[at] != stop && !(stop == '=' && s[at] == ' ')) {
    if (out->size() < kMaxOptionToken) *out += s[at];
    ++at;
  }
  return at;
}

}  // namespace

void ApplyCommandLineOption(const std::string& key, const std::string& value) {
  int64_t n = 0;
  if (key == "DIRECTORY") {
    if (!NamesFolder(value)) {
      const std::string text = "DIRECTORY=" + QuoteInput(value) + " is not a folder; it is ignored.";
      ShowMessageBox(text.c_str(), "Warning", MBF_OK);
      return;
    }
    configuredDirectory = WithSeparator(value);
    SetDefaultDirectory(configuredDirectory.c_str());
  } else if (key == "REPEAT") {
    repeatPlayback = true;
  } else if (key == "QUICK") {
    // The value is clamped so that the cast cannot wrap: 3000000000 becomes 2147483647. Text that
    // is not a number leaves quickPlay unchanged.
    if (ParseDecimal(value, &n))
      quickPlay = static_cast<int>(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
  } else if (key == "VBLMULTIPLIER") {
    if (!ParseDecimal(value, &n) || n < 1 || n > kMaxVBLMultiplier) {
      char text[160];
      std::snprintf(text, sizeof text, "VBLMULTIPLIER=%s is not a number from 1 to %d.",
                    QuoteInput(value, 40).c_str(), kMaxVBLMultiplier);
      ShowMessageBox(text, "Warning", MBF_OK);
      if (!ParseDecimal(value, &n)) n = 1;
    }
    SetVBLMultiplier(n);
  } else if (key == "DUNGEON") {
    SetPathSetting(&dungeonPath, "DUNGEON", value);
  } else if (key == "PLAY") {
    SetPathSetting(&playFilePath, "PLAY", value);
    extraTicks = false;
    playOnStart = true;
  } else if (key == "SIZE") {
    const std::string v = Upper(value);
    if (v == "FULL") {
      // A full screen is not offered: a game would end at its start. The
      // largest window stands in for it.
      displaySize = 4;
      ShowMessageBox("SIZE=FULL is not available; the largest size (EXTRALARGE) is used instead.", "Warning",
                     MBF_OK);
    } else if (v == "EXTRALARGE") displaySize = 4;
    else if (v == "VERYLARGE") displaySize = 3;
    else if (v == "LARGE") displaySize = 2;
    else if (v == "SMALL") displaySize = 1;
  } else if (key == "RECORD") {
    // RECORD and NORECORD each clear the other's flag, so the one given last wins.
    recordOnStart = true;
    noRecord = false;
  } else if (key == "NORECORD") {
    noRecord = true;
    recordOnStart = false;
  } else if (key == "DIRECTX") {
    directXOption = true;
  } else if (key == "HEIGHT" || key == "WIDTH" || key == "X" || key == "Y") {
    const int slot = key == "HEIGHT" ? 0 : key == "WIDTH" ? 1 : key == "X" ? 2 : 3;
    // Words of the window's size and place: a value outside a word is ignored.
    if (ParseDecimal(value, &n) && n >= -32768 && n <= 32767) windowSizeWords[slot] = static_cast<int32_t>(n);
  }
}

void ParseCommandLineText(const char* line) {
  size_t at = 0;
  std::string key, value;
  while (line[at]) {
    at = CopyOptionToken(line, at, &key, '=');
    key = Upper(key);
    value.clear();
    if (line[at] == '=') {
      ++at;
      if (line[at] == '"') {
        // A quoted value runs to the closing quote and may hold blanks, though blanks just after
        // the opening quote are skipped; an unquoted one ends at the next blank.
        at = CopyOptionToken(line, at + 1, &value, '"');
      } else {
        at = CopyOptionToken(line, at, &value, ' ');
      }
    }
    if (!key.empty()) ApplyCommandLineOption(key, value);
    if (line[at]) ++at;  // past the character that ended the copy
  }
}

// The host has split the line already: each argument is one KEY=value pair,
// its value whole (blanks and all).
void ParseCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    const size_t eq = a.find('=');
    // Without '=' find gives npos, so substr takes the whole argument as the key and the value
    // below is empty. A key over 80 characters is dropped here, where ParseCommandLineText would
    // cut it.
    std::string key = Upper(a.substr(0, eq));
    while (!key.empty() && key.front() == ' ') key.erase(key.begin());
    if (key.empty() || key.size() > kMaxOptionToken) continue;
    ApplyCommandLineOption(key, eq == std::string::npos ? std::string() : a.substr(eq + 1));
  }
}

// ---- config.txt ------------------------------------------------------------

std::string NextConfigToken(const char* line, int* position) {
  // Callers take an empty token as the end of the line. Characters beyond 198 are dropped while
  // the position still moves on, so the tail of a long token is not taken for the next one.
  const char* s = line;
  int at = *position;
  while (IsBlank(s[at])) ++at;
  std::string token;
  if (s[at] == '"') {
    ++at;
    while (s[at] && s[at] != '"' && s[at] != '\n' && s[at] != '\r') {
      if (token.size() < kMaxConfigToken) token += s[at];
      ++at;
    }
  } else {
    while (s[at] && !IsBlank(s[at]) && s[at] != '\n' && s[at] != '\r') {
      if (token.size() < kMaxConfigToken) token += s[at];
      ++at;
    }
  }
  *position = at;
  return token;
}

bool NextConfigHex(const char* line, int* position, int32_t* out) {
  const std::string t = NextConfigToken(line, position);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(t.c_str(), &end, 16);
  // The upper limit keeps the cast to int32_t from going negative. The result is written only on
  // success, but the position has moved on either way.
  if (errno || end == t.c_str() || *end || v > 0x7FFFFFFFul) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool NextConfigInt(const char* line, int* position, int32_t* out, int32_t low, int32_t high) {
  const std::string t = NextConfigToken(line, position);
  if (t.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str()) {
    // Base 16 is tried only when base 10 finds no digit: "FF" gives 255, but "1F" gives 1, as text
    // after the number is not checked.
    v = std::strtol(t.c_str(), &end, 16);
    if (end == t.c_str()) return false;
  }
  if (v < low || v > high) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

namespace {

// Returns true when the line was good.
bool ConfigLine(const char* line) {
  if (line[0] == ';') return true;
  int at = 0;
  const std::string token = Upper(NextConfigToken(line, &at));
  // A comment after leading blanks counts only if the semicolon stands alone: " ; note" is good,
  // while " ;note" gives the keyword ;NOTE and is a bad line.
  if (token.empty() || token == ";") return true;
  int32_t v[4];
  if (token == "KEY" || token == "SCAN") {
    for (int i = 0; i < 3; ++i)
      if (!NextConfigHex(line, &at, &v[i])) return false;
    return AddKeyMapping(&keyMapTable, v[1], v[2], v[0], token == "KEY" ? KM_KEY : KM_SCAN);
  }
  if (token == "MSCAN") {
    for (int i = 0; i < 4; ++i)
      if (!NextConfigHex(line, &at, &v[i])) return false;
    if (v[2] >= 320 || v[3] >= 200) return false;  // a click must land in the game screen
    const bool left = Upper(NextConfigToken(line, &at)) == "L";
    // Packs the click into one number, x in the upper half and y in the lower: hexadecimal A0 and
    // 64 are 160 and 100, giving 160 * 65536 + 100 = 10485860. Whatever is not L, a missing token
    // included, maps the right button.
    return AddKeyMapping(&keyMapTable, v[1], v[2] * 65536 + v[3], v[0],
                         left ? KM_MSCAN_LEFT : KM_MSCAN_RIGHT);
  }
  if (token == "HIDEMENU") return hideMenu = true;
  if (token == "HIDETIME") return hideTime = true;
  if (token == "HIDETASKBAR") return hideTaskBar = true;
  if (token == "DIRECTORY") {
    const std::string dir = NextConfigToken(line, &at);
    if (dir.empty() || !NamesFolder(dir)) return false;
    configuredDirectory = WithSeparator(dir);
    SetDefaultDirectory(configuredDirectory.c_str());
    return true;
  }
  if (token == "CEDISPLAY") {
    int p = at;
    if (ParseScreenAreaLine(line, &p)) return true;
    return false;
  }
  if (token == "WINDOWTOP" || token == "WINDOWBOTTOM" || token == "WINDOWLEFT" ||
      token == "WINDOWRIGHT") {
    // The equals sign must be a token of its own: "WINDOWTOP = 10" is read, while "WINDOWTOP=10"
    // forms a single keyword that matches nothing.
    if (NextConfigToken(line, &at) != "=") return false;
    int64_t n = 0;
    if (!ParseDecimal(NextConfigToken(line, &at), &n) || n < -32768 || n > 32767) return false;
    int32_t& field = token == "WINDOWTOP"      ? windowRectangle.top
                     : token == "WINDOWBOTTOM" ? windowRectangle.bottom
                     : token == "WINDOWLEFT"   ? windowRectangle.left
                                               : windowRectangle.right;
    field = static_cast<int32_t>(n);
    return true;
  }
  // PLACE is accepted and has no effect; a keyword that matches nothing above makes a bad line.
  if (token == "PLACE") return true;
  return false;
}

}  // namespace

// The explicit std::string picks the other overload; passing the pointer on would call this
// function again without end. Null counts as empty text and yields 0 bad lines.
int ReadConfigText(const char* text) { return ReadConfigText(std::string(text ? text : "")); }

int ReadConfigText(const std::string& text) {
  int bad = 0;
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const size_t length = (end == std::string::npos ? text.size() : end) - at;
    std::string line = text.substr(at, length);
    // A file with CR LF line ends keeps the CR after the split at LF; it goes before the length
    // test, so it does not count towards the 499.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    // A line too long for the reader is bad as a whole, never split; so is
    // one that holds a NUL byte, which no line of text has.
    const bool good = line.size() <= kMaxConfigLine && line.find('\0') == std::string::npos &&
                      ConfigLine(line.c_str());
    if (!good && bad++ == 0) {
      const std::string box = "Line number = " + std::to_string(number) + "\n" + QuoteInput(line);
      ShowMessageBox(box.c_str(), "Bad Config Line", MBF_OK);
    }
    at += length;
    if (at < text.size()) ++at;  // past the '\n'
  }
  return bad;
}

// The SmartDiscard parameters the program starts with; config.txt comes after them.
constexpr const char* kBuiltInDiscardLines[] = {
    "default       30  50  20.0   1.0",  "Wooden Shield 10  50  20.0   1.0",
    "Rock          10  50  20.0   1.0",  "Sword         10  50  20.0   1.0",
    "Dagger        10  50  20.0   1.0",  "Falchion      10  50  20.0   1.0",
    "Club          10  50  20.0   1.0",  "Stone Club    10  50  20.0   1.0",
    "Armet         10  50  20.0   1.0",  "Torso Plate   10  50  20.0   1.0",
    "Leg Plate     10  50  20.0   1.0",  "Foot Plate    10  50  20.0   1.0",
    "Boulder       20  50  70.0   1.0",  "Dragon Steak 150   0  20.0   0.0",
};

// Upper-casing comes first because ParseDiscardLine joins further words to a name only when they
// begin with A to Z, and it does not change case itself.
void FeedBuiltInDiscardLines() {
  for (const char* line : kBuiltInDiscardLines) ParseDiscardLine(Upper(line).c_str());
}

void ReadConfigFile() {
  // Runs before the file is looked for, so the built-in parameters are handed over even when
  // config.txt is missing.
  FeedBuiltInDiscardLines();
  std::string text;
  // A config.txt that cannot be read (a directory, say) is as good as none.
  if (!ReadTextFile("config.txt", &text)) {
    ShowMessageBox("Cannot find config.txt", "Warning", MBF_OK);
    return;
  }
  ReadConfigText(text);
}

int ParseDiscardLine(const char* line) {
  std::vector<std::string> tokens;
  int at = 0;
  for (;;) {
    std::string t = NextConfigToken(line, &at);
    if (t.empty() || tokens.size() == 10) break;
    tokens.push_back(std::move(t));
  }
  if (tokens.size() < 5) return 1;
  std::string name = tokens[0];
  size_t next = 1;
  // Words are joined to the name while more than four tokens remain, the four being the numbers.
  // "WOODEN SHIELD 10 50 20.0 1.0" has six tokens: at next = 1 five remain, so SHIELD is joined
  // and 10 becomes the count. Five tokens already mean a one-word name.
  if (tokens.size() >= 6) {
    while (next < tokens.size() && tokens.size() - next > 4 && tokens[next][0] >= 'A' &&
           tokens[next][0] <= 'Z') {
      name += ' ';
      name += tokens[next++];
    }
  }
  if (tokens.size() - next < 4) return 1;
  int64_t count = 0;
  if (!ParseDecimal(tokens[next], &count)) return 1;
  double reals[3];
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    reals[i] = std::strtod(tokens[next + 1 + i].c_str(), &end);
    if (end == tokens[next + 1 + i].c_str() || *end) return 1;
  }
  return discard.AddDiscardParameters(name.c_str(), static_cast<int32_t>(count), reals[0],
                                       reals[1], reals[2]);
}

void OnGameRunning(bool running) {
  gameActive = running;
  if (!running) return;
  if (recordOnStart || recordRequested)
    StartStopRecording(true);
  else if (!recordStoppedByUser)
    ArmRecordLineQueue();
  // The PLAY= playback starts once a run; with REPEAT= every new game plays
  // the file again from its start, after closing what the last game left open.
  if (playOnStart && (!playStarted || repeatPlayback)) {
    // Set before the start is tried, so without REPEAT a playback that fails to start is not tried
    // again in the next game.
    playStarted = true;
    if (repeatPlayback) StartStopPlayback(false);
    StartStopPlayback(true);
    if (IsPlaybackActive()) extraTicks = false;
  }
}
