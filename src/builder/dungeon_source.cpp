/*
 * Turns the text source of a dungeon into a DungeonSource and collects errors with their line
 * numbers instead of stopping at the first. Each line is split into tokens and handed to the
 * method of its keyword, while the rows of a map bypass the tokens and go in as raw text. Object
 * lines are packed into record bytes at once, but labels stay text until the whole source is read,
 * because a line may name an object defined further down. The closing checks resolve them, and
 * warnings are looked for only when no error was found.
 */
#include "builder/dungeon_source.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

#include "builder/dungeon_format.h"
#include "common/message_text.h"
#include "frame/whole_files.h"

namespace builder {
namespace {

// `quoted` is set when the token begins with a quote. A token such as id="two words" has it false,
// with the quotes removed from its text, so that it is still read as key=value.
struct Token {
  std::string text;
  bool quoted = false;
};

// One record line's options: key=value pairs, bare words and quoted strings.
struct Options {
  // `values` and `flags` hold what the line gives, `used` the names that some code has read.
  // Leftover compares them, so a name that is read without being put in `used` would be refused as
  // unknown. A bare word written twice counts once, while a key written twice is refused in
  // Record.
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::vector<std::string> strings;
  std::set<std::string> used;
};

// One parser reads one source: its state runs on from line to line and `out_` is not cleared here,
// so ParseDungeonSource makes a fresh pair for each source. Methods that return bool have reported
// their error by the time they return false, so a caller just passes the false on.
class Parser {
 public:
  Parser(const std::string& fileName, DungeonSource& out) : file_(fileName), out_(out) {}

  // True when the source gave no error at all. `out_` is filled as the lines are read, so after a
  // failure it holds whatever was taken up to then.
  bool Run(const std::string& text);
  // Every error, one a line, in the order they were found.
  std::string error() const;

 private:
  // The first error of a line is reported; a line's later errors are most
  // often consequences of its first.
  bool Fail(const std::string& message) {
    // What the message quotes from the source is cut short already; no byte
    // of it may end the message early or break it across lines.
    if (!lineFailed_) Report(line_, message);
    // Run clears this before the next line. Fail returns false in every case, so that `return
    // Fail(...)` both reports and leaves.
    lineFailed_ = true;
    return false;
  }
  // An error found apart from the line being read (the checks at the end).
  bool FailAt(int line, const std::string& message) {
    // Leaves `lineFailed_` alone, so several errors can be reported for one line; they all count
    // towards the limit.
    Report(line, message);
    return false;
  }
  void Report(int line, const std::string& message) {
    // The error past the limit is not stored but sets `tooMany_`. That ends the reading at the
    // next line, skips the closing checks and makes error() add its last sentence.
    if (errors_.size() >= kErrorLimit) {
      tooMany_ = true;
      return;
    }
    errors_.push_back(EscapeControlBytes(file_ + ":" + std::to_string(line) + ": " + message));
  }
  // Warnings go straight into the result and are not counted against the error limit.
  void Warn(int line, const std::string& message) {
    out_.warnings.push_back(EscapeControlBytes(file_ + ":" + std::to_string(line) + ": warning: " + message));
  }
  void Warnings();
  // `row` counts from 0. The level comes from `mapLevel_`, so this has to be called while a map is
  // being read, before EndMap sets it back to -1.
  std::string MapPlace(int row) const {
    return "level " + std::to_string(mapLevel_) + ", row " + std::to_string(row) + ": ";
  }
  bool Tokenize(const std::string& line, std::vector<Token>& tokens);
  bool Number(const std::string& text, const std::string& what, long long lo, long long hi, long long& value);
  bool IntList(const std::string& text, const std::string& what, long long lo, long long hi, size_t maxCount,
               std::vector<long long>& values);
  bool Facing(const std::string& text, int& value);
  bool Line(const std::vector<Token>& tokens);
  bool Header(const std::vector<Token>& tokens);
  bool Level(const std::vector<Token>& tokens);
  bool LevelSettings(const std::vector<Token>& tokens, SourceLevel& level);
  bool Cell(const std::vector<Token>& tokens);
  bool Store(const std::vector<Token>& tokens);
  bool LevelIndex(const std::vector<Token>& tokens);
  bool Skin(const std::vector<Token>& tokens);
  bool LevelSkin(const std::vector<Token>& tokens);
  void SkinRecords();
  bool GameLine(const std::vector<Token>& tokens);
  bool CheckGame(const std::map<std::string, size_t>& labels);
  bool Record(const std::vector<Token>& tokens, int db);
  bool MapRow(const std::string& row);
  bool EndMap();
  bool CheckCell(int level, int x, int y, const std::string& what);
  bool Finish();

  // Option access for one record line.
  bool Take(Options& o, const char* key, long long lo, long long hi, long long& value, bool& given);
  // Tells whether the word was given and marks it as read in the same step. Calling it is what
  // makes the word acceptable to the last Leftover check.
  bool TakeFlag(Options& o, const char* flag) {
    if (!o.flags.count(flag)) return false;
    o.used.insert(flag);
    return true;
  }
  bool SetField(SourceObject& obj, Options& o, const char* key, int word, int shift, int width);
  bool SetWordOption(SourceObject& obj, Options& o, const char* key, int word);
  bool SetByteOption(SourceObject& obj, Options& o, const char* key, int byteOffset);
  // early: only names the kind never takes; else also those left unread.
  bool Leftover(Options& o, const char* kind, bool early = false);

  static constexpr size_t kErrorLimit = 20;

  std::string file_;
  DungeonSource& out_;
  std::vector<std::string> errors_;
  // Set when an error had to be dropped, thus from the twenty-first on.
  bool tooMany_ = false;
  bool lineFailed_ = false;
  bool levelRefused_ = false;  // the last level line was refused: its map is skipped
  // While true, lines are dropped up to and including 'end'. Without it each row of a refused
  // level's map would be reported as an unknown keyword.
  bool skippingMap_ = false;
  bool mapOverflow_ = false;   // the current map's extra rows were reported
  int line_ = 0;
  // The level whose map is being read, or -1 outside a map. Run looks at it to choose between map
  // rows and ordinary lines.
  int mapLevel_ = -1;
  int mapLine_ = 0;
  // Kept because the start square is checked only in Finish, when level 0 is known.
  int startLine_ = 0;
  // The rows of the current map as characters, already brought to the level's width and with stone
  // in place of bad characters; EndMap turns them into cells.
  std::vector<std::string> mapRows_;
  // A flag of its own, since an empty quoted name is taken too and `out_.name` could not tell the
  // two apart.
  bool named_ = false;
  // True between 'game' and its 'end'; every line between them goes to GameLine, whatever its
  // keyword.
  bool gameOpen_ = false;
  // skin and level-skin lines: the blocks of two columns (level * 16 + x / 2)
  // and the levels' default skins, stored as keyed records at the end.
  std::map<int, std::array<uint8_t, 64>> skinBlocks_;
  // One byte for each of the 64 possible levels, 0 where no level-skin line was given.
  std::array<uint8_t, 64> levelSkins_{};
  // The first skin or level-skin line, 0 when there is none. The stored skin records gather many
  // lines, so they all carry this one as their place in the source.
  int skinLine_ = 0;
};

// Words are kept low byte first, and a value too large for its field is cut by the mask, so
// callers check the range before. Example: with word 1 holding 3, shift 5, width 5 and value 7
// give the mask 0x03e0 and the word 0x00e3, so record[2] becomes 0xe3 and record[3] 0. Bits
// outside the field keep their values, which lets Record fill one word in several steps.
void SetBitsIn(uint8_t* record, int word, int shift, int width, uint32_t value) {
  uint16_t w = static_cast<uint16_t>(record[2 * word] | (record[2 * word + 1] << 8));
  const uint16_t mask = static_cast<uint16_t>(((1u << width) - 1) << shift);
  w = static_cast<uint16_t>((w & ~mask) | ((value << shift) & mask));
  record[2 * word] = static_cast<uint8_t>(w);
  record[2 * word + 1] = static_cast<uint8_t>(w >> 8);
}

void SetWordIn(uint8_t* record, int word, uint32_t value) { SetBitsIn(record, word, 0, 16, value); }

// The cast to unsigned char is needed: std::tolower is undefined for a negative char, which a byte
// above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The match is exact, capitals included. -1 means that the word is no record kind, which Line
// reports as an unknown keyword.
int DatabaseOfKind(const std::string& kind) {
  static const std::map<std::string, int> kinds = {
      {"door", BDB_DOOR},       {"teleporter", BDB_TELEPORTER}, {"text", BDB_TEXT},
      {"actuator", BDB_ACTUATOR}, {"monster", BDB_MONSTER},     {"weapon", BDB_WEAPON},
      {"clothing", BDB_CLOTHING}, {"scroll", BDB_SCROLL},       {"potion", BDB_POTION},
      {"chest", BDB_CHEST},     {"misc", BDB_MISC},             {"spare12", BDB_SPARE12},
      {"spare13", BDB_SPARE13}, {"missile", BDB_MISSILE},       {"cloud", BDB_CLOUD}};
  auto it = kinds.find(kind);
  return it == kinds.end() ? -1 : it->second;
}

// Map characters: room type and state bits.
bool CellOfChar(char c, uint8_t& cell) {
  // Stores the cell and returns true, so that each character below is one return statement. The
  // room type sits above `kRoomShift`, the state bits below it; `cell` is left alone for an
  // unknown character.
  auto room = [&](int type, int bits) {
    cell = static_cast<uint8_t>((type << kRoomShift) | bits);
    return true;
  };
  // The letter counts the state: 'c' gives state 2, and 'C' the same state with bit 3 set, 8 | 2 =
  // 10.
  if (c >= 'a' && c <= 'h') return room(BROOM_DOOR, c - 'a');          // east-west door, state 0-7
  if (c >= 'A' && c <= 'H') return room(BROOM_DOOR, 8 | (c - 'A'));    // north-south door, state 0-7
  switch (c) {
    case '#': return room(BROOM_STONE, 0);
    case '.': return room(BROOM_OPEN, 0);
    case 'O': return room(BROOM_PIT, 8);      // open pit
    case 'o': return room(BROOM_PIT, 0);      // closed pit
    case 'Q': return room(BROOM_PIT, 9);      // open, nothing falls
    case 'q': return room(BROOM_PIT, 1);      // closed, nothing falls
    case '<': return room(BROOM_STAIRS, 4);   // stairs up
    case '>': return room(BROOM_STAIRS, 0);   // stairs down
    case '-': return room(BROOM_DOOR, 4);     // east-west door (passed going east or west), closed
    case '|': return room(BROOM_DOOR, 8 | 4); // north-south door (passed going north or south), closed
    case 'T': return room(BROOM_TELEPORTER, 8);
    case 't': return room(BROOM_TELEPORTER, 0);
    case 'V': return room(BROOM_TELEPORTER, 8 | 4);  // active, its field seen shimmering
    case 'X': return room(BROOM_FALSEWALL, 0);  // closed false wall
    case 'x': return room(BROOM_FALSEWALL, 1);  // open
    case 'Y': return room(BROOM_FALSEWALL, 4);  // invisible
    case 'y': return room(BROOM_FALSEWALL, 5);  // open and invisible
    default: return false;
  }
}

// Shown in MapRow's message about a bad character. It is written by hand, so it has to change
// together with the cases of CellOfChar.
constexpr const char* kMapCharacters = "# . O o Q q < > a-h A-H - | T t V X x Y y";

// Edit distance, for the nearest valid name of a misspelt one.
size_t Distance(const std::string& a, const std::string& b) {
  // A single row of the table is enough. After round i, row[j] is the number of edits between the
  // first i characters of `a` and the first j of `b`. Before the first round that is j insertions.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old value is saved before it is overwritten, because the next column needs it as its
      // diagonal. For "dor" against "door" the last entry comes out as 1, the one missing letter.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// " (did you mean 'x'?)" for the nearest name within two edits, else "".
std::string Suggest(const std::string& word, const std::vector<std::string>& names) {
  // The largest number of edits at which a name still counts as a misspelling.
  constexpr size_t kNear = 2;
  size_t longest = 0;
  for (const std::string& n : names) longest = std::max(longest, n.size());
  if (word.size() > longest + kNear) return std::string();  // far from every name (and maybe huge)
  const std::string w = Lower(word);
  std::string best;
  size_t bestDistance = kNear + 1;
  for (const std::string& n : names) {
    // Each edit changes the length by at most one, so a larger difference in length already rules
    // the name out without filling a table.
    if (w.size() > n.size() + kNear || n.size() > w.size() + kNear) continue;
    const size_t d = Distance(w, n);
    // The distance must also be smaller than the name itself, or short names would match anything:
    // "zz" is two edits from "to", but shares no letter with it. Of equally near names the first
    // in the list stays.
    if (d < bestDistance && d < n.size()) {
      bestDistance = d;
      best = n;
    }
  }
  return best.empty() ? std::string() : " (did you mean '" + best + "'?)";
}

// Used for suggestions alone; which keywords are taken is decided in Line.
const std::vector<std::string> kKeywords = {
    "dungeon", "start", "identity", "word0", "header-byte5", "information", "option", "spell-filter", "overlay",
    "level", "map", "end", "cell", "store", "level-index", "skin", "level-skin", "door", "teleporter", "text",
    "actuator", "monster",
    "weapon", "clothing", "scroll", "potion", "chest", "misc", "spare12", "spare13", "missile", "cloud"};
// Feeds the suggestion and the list in the message for an unknown setting. The comparisons in
// LevelSettings decide what is taken, so a new setting has to be added in both places.
const std::vector<std::string> kLevelSettings = {"depth", "offset", "door-types", "experience", "floor-set",
                                                 "wall-set", "spare", "monsters", "list1", "list2", "list3"};
// The same arrangement for the 'option' line: Header compares the names itself and uses this list
// for its messages.
const std::vector<std::string> kOptions = {"recording", "force-qk-rules", "qk-rules", "hidden-groups",
                                           "extended-groups", "actuator-repair"};

// The settings (key=value) and words each record kind takes, besides pos=,
// side=, id= and index-keep, which every placed object takes.
struct KindNames {
  // `settings` need a value and `words` stand alone. Leftover uses the difference to tell a word
  // written with a value from a setting written without one.
  std::vector<std::string> settings;
  std::vector<std::string> words;
};
// Has to agree with what Record reads for the kind. A name read there but absent here is refused
// before Record gets to it, and a name listed here that Record does not read is refused after the
// kind's own settings.
KindNames NamesOfKind(int db) {
  KindNames k;
  switch (db) {
    case BDB_DOOR: k = {{"door-type", "ornament", "word1"}, {"upwards", "button", "fireball", "bash"}}; break;
    case BDB_TELEPORTER: k = {{"to", "rotate", "face", "scope", "spare-bits"}, {"sound"}}; break;
    case BDB_TEXT: k = {{"spare-bits"}, {"hidden"}}; break;
    case BDB_ACTUATOR:
      k = {{"type", "value", "action", "delay", "decoration", "target", "a", "b", "word2", "word3", "byte8"},
           {"once", "nc", "audible", "local"}};
      break;
    case BDB_MONSTER:
      k = {{"type", "count", "hp", "counter", "cells", "cells-byte", "facing", "fear", "group-flags", "word7"},
           {"keep", "hidden"}};
      break;
    case BDB_WEAPON: k = {{"type", "charges", "word1"}, {"important", "cursed", "poisoned", "broken", "lit"}}; break;
    case BDB_CLOTHING: k = {{"type", "charges", "word1"}, {"important", "cursed", "broken"}}; break;
    case BDB_SCROLL: k = {{"spare-bits"}, {"closed"}}; break;
    case BDB_POTION: k = {{"type", "power"}, {"important"}}; break;
    case BDB_CHEST: k = {{"type", "word2", "byte6", "byte7"}, {}}; break;
    case BDB_MISC: k = {{"type", "value", "subtype", "word1"}, {"important", "cursed"}}; break;
    case BDB_MISSILE: k = {{"object", "spell", "energy", "attack", "timer"}, {}}; break;
    case BDB_CLOUD: k = {{"type", "strength"}, {"whole"}}; break;
    default: break;
  }
  // Added last, for every kind, since the assignments above replace the whole structure.
  for (const char* c : {"pos", "side", "id"}) k.settings.push_back(c);
  k.words.push_back("index-keep");
  return k;
}

// With "=" as the suffix, the names type and power become "type=, power=".
std::string Listed(const std::vector<std::string>& names, const char* suffix) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n + suffix;
  return s;
}

}  // namespace

// Joins the errors with line breaks and no break at the end; the text is empty when there was no
// error.
std::string Parser::error() const {
  std::string s;
  for (const std::string& e : errors_) s += (s.empty() ? "" : "\n") + e;
  if (tooMany_) s += "\n" + file_ + ": more errors follow; only the first " + std::to_string(kErrorLimit) + " are shown";
  return s;
}

// Splits a line at white space. A '#' begins a comment only where a token would begin, so id=a#1
// stays whole. Backslash escapes are understood only in a token that begins with a quote; inside
// key="..." a backslash is an ordinary character. A token directly after a closing quote needs no
// space before it. On a false return `tokens` may hold the tokens before the error.
bool Parser::Tokenize(const std::string& line, std::vector<Token>& tokens) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#') break;  // a comment to the end of the line
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        if (q == '\\') {
          // A backslash as the last character leaves `closed` false, so the line is reported as a
          // text that is not closed.
          if (i >= line.size()) break;
          const char e = line[i++];
          if (e == 'n') t.text += '\n';
          else if (e == '"' || e == '\\') t.text += e;
          else return Fail(std::string("unknown escape \\") + e + " in a quoted text");
        } else {
          t.text += q;
        }
      }
      if (!closed) return Fail("a quoted text is not closed");
    } else {
      // key="quoted value" keeps its quotes' content as the value
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        // The quoted part is copied whole, white space included, and the token goes on after it.
        // Only so can a value contain a space.
        if (line[i] == '"') {
          size_t end = line.find('"', i + 1);
          if (end == std::string::npos) return Fail("a quoted text is not closed");
          t.text += line.substr(i + 1, end - i - 1);
          i = end + 1;
        } else {
          t.text += line[i++];
        }
      }
    }
    tokens.push_back(t);
  }
  return true;
}

// `value` is written on success only, so a caller's default survives a failure. `what` opens the
// message.
bool Parser::Number(const std::string& text, const std::string& what, long long lo, long long hi,
                    long long& value) {
  if (text.empty()) return Fail(what + ": a number is missing");
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose the base: 16 and 0x10 are the same number, but 010 is read as
  // octal and gives 8. errno is cleared first because strtoll sets it on overflow and does not
  // reset it on success.
  const long long v = std::strtoll(s, &end, 0);
  // The whole text must be used up, so "12a" fails. The first character is tested as well, because
  // strtoll would itself skip leading white space and take a plus sign. A number too large for
  // long long is reported here, as not a number.
  if (*end != 0 || errno != 0 || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'))
    return Fail(what + ": " + QuotedInput(text) + " is not a number");
  if (v < lo || v > hi)
    return Fail(what + ": " + QuoteInput(text) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  value = v;
  return true;
}

// Reads numbers separated by commas, all within the same range. `values` is cleared first, so
// defaults placed in it do not survive a call. The count has only an upper limit here; callers
// that need an exact count test the size themselves.
bool Parser::IntList(const std::string& text, const std::string& what, long long lo, long long hi,
                     size_t maxCount, std::vector<long long>& values) {
  values.clear();
  // An empty text is a list of no values and no error. This lets "monsters=" stand for an empty
  // list.
  if (text.empty()) return true;
  std::stringstream ss(text);
  std::string part;
  // getline gives no piece after a final comma, so "1,2," is two values, while "1,,2" has an empty
  // piece in the middle and fails in Number.
  while (std::getline(ss, part, ',')) {
    long long v = 0;
    if (!Number(part, what, lo, hi, v)) return false;
    values.push_back(v);
  }
  if (values.size() > maxCount)
    return Fail(what + ": at most " + std::to_string(maxCount) + " values, " + std::to_string(values.size()) +
                " given");
  return true;
}

// Gives 0 for north, 1 for east, 2 for south and 3 for west. Capitals do not matter. The digits
// are compared as text, so "01" is refused although Number would take it.
bool Parser::Facing(const std::string& text, int& value) {
  const std::string t = Lower(text);
  static const char* names[4][2] = {{"north", "n"}, {"east", "e"}, {"south", "s"}, {"west", "w"}};
  for (int i = 0; i < 4; ++i)
    if (t == names[i][0] || t == names[i][1] || t == std::to_string(i)) {
      value = i;
      return true;
    }
  return Fail(QuotedInput(text) + " is not a facing (north, east, south, west or 0-3)");
}

// Reads all lines, then runs the checks that need the whole source. A line that fails does not end
// the reading, which is how one run can report many errors.
bool Parser::Run(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  line_ = 0;
  while (std::getline(in, raw)) {
    ++line_;
    lineFailed_ = false;
    // Once an error has been dropped, further reading could not show anything new.
    if (tooMany_) break;
    // getline leaves the '\r' of a line that ends in "\r\n". In a map row it would count as a
    // character.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Map rows must not pass through Tokenize: '#' is stone here, and would begin a comment there.
    // For the same reason a map can hold no comments, and an empty line inside it counts as a row.
    if (mapLevel_ >= 0 || skippingMap_) {
      size_t a = raw.find_first_not_of(" \t");
      size_t b = raw.find_last_not_of(" \t");
      const std::string row = a == std::string::npos ? "" : raw.substr(a, b - a + 1);
      if (skippingMap_) {
        if (row == "end") skippingMap_ = false;  // the map of a refused level line
      } else if (row == "end") {
        EndMap();
      } else {
        MapRow(row);
      }
      continue;
    }
    std::vector<Token> tokens;
    if (!Tokenize(raw, tokens)) continue;
    if (tokens.empty()) continue;
    Line(tokens);
  }
  // The end of the text inside a map or a game block is reported at the line that opened it, since
  // the last line says little about where 'end' belongs.
  if (mapLevel_ >= 0) FailAt(mapLine_, "the map of level " + std::to_string(mapLevel_) + " has no 'end'");
  if (gameOpen_) FailAt(out_.game.line, "the game block has no 'end'");
  if (!tooMany_) Finish();
  // Warnings uses the cells of each level and the teleporters' targets without checking them, so
  // it may run only on a source that passed every check.
  if (errors_.empty()) Warnings();
  return errors_.empty();
}

// Chooses the method by the first token, which exists because Run skips empty lines. The test for
// an open game block comes first, so that its lines, 'end' among them, are not mistaken for
// ordinary keywords.
bool Parser::Line(const std::vector<Token>& tokens) {
  const std::string& kw = tokens[0].text;
  if (tokens[0].quoted) return Fail("a line cannot begin with a quoted text");
  if (gameOpen_) return GameLine(tokens);
  if (kw == "game") {
    if (tokens.size() != 1) return Fail("'game' takes nothing after it");
    // The block may appear once, even when its first appearance had errors.
    if (out_.game.present) return Fail("the source has a game block already");
    out_.game.present = true;
    out_.game.line = line_;
    gameOpen_ = true;
    return true;
  }
  if (kw == "dungeon" || kw == "start" || kw == "identity" || kw == "word0" || kw == "header-byte5" ||
      kw == "information" || kw == "option" || kw == "spell-filter" || kw == "overlay")
    return Header(tokens);
  if (kw == "level") {
    // Level returns false for a refused setting too, although it keeps the level then. Whether the
    // list grew tells the two apart: only a level that was not added must have its map skipped.
    const size_t before = out_.levels.size();
    const bool taken = Level(tokens);
    levelRefused_ = out_.levels.size() == before;
    return taken;
  }
  if (kw == "map") {
    // Without the skip, the map would be given to the level before it, or be reported as a second
    // map of that level.
    if (levelRefused_) {
      levelRefused_ = false;
      skippingMap_ = true;  // its level line was refused and reported
      return true;
    }
    if (tokens.size() != 1) return Fail("'map' takes nothing after it");
    if (out_.levels.empty()) return Fail("'map' before any 'level' line");
    // A map belongs to the last level line, so other levels cannot be filled in later.
    SourceLevel& l = out_.levels.back();
    if (l.mapRead) return Fail("level " + std::to_string(out_.levels.size() - 1) + " already has a map");
    // From here Run sends the lines to MapRow until 'end'. The line is kept twice: `mapLine_` for
    // a missing 'end', `l.mapLine` for the warnings, which compute a row's line from it.
    mapLevel_ = static_cast<int>(out_.levels.size()) - 1;
    mapLine_ = line_;
    l.mapLine = line_;
    mapRows_.clear();
    mapOverflow_ = false;
    return true;
  }
  if (kw == "end") return Fail("'end' without a 'map' or a 'game'");
  if (kw == "cell") return Cell(tokens);
  if (kw == "store") return Store(tokens);
  if (kw == "level-index") return LevelIndex(tokens);
  if (kw == "skin") return Skin(tokens);
  if (kw == "level-skin") return LevelSkin(tokens);
  const int db = DatabaseOfKind(kw);
  if (db < 0) return Fail("unknown keyword " + QuotedInput(kw) + Suggest(kw, kKeywords));
  return Record(tokens, db);
}

// Reads the lines that describe the dungeon as a whole. Values are parsed into locals and stored
// once they have passed, and apart from 'dungeon' a repeated line replaces the earlier value.
bool Parser::Header(const std::vector<Token>& t) {
  const std::string& kw = t[0].text;
  long long v = 0;
  if (kw == "dungeon") {
    if (t.size() != 2) return Fail("dungeon: give the name, as in dungeon \"Name\"");
    if (named_) return Fail("the dungeon is named twice");
    out_.name = t[1].text;
    named_ = true;
    return true;
  }
  if (kw == "start") {
    // start [LEVEL] X Y FACING
    if (t.size() != 4 && t.size() != 5) return Fail("start: give X Y FACING (or 0 X Y FACING)");
    // `i` is the index of X: 1 in the short form and 2 when the level is written out.
    size_t i = 1;
    if (t.size() == 5) {
      if (!Number(t[1].text, "start level", 0, 255, v)) return false;
      if (v != 0) return Fail("start: the party always starts on level 0 (the file holds no start level)");
      i = 2;
    }
    long long x = 0, y = 0;
    if (!Number(t[i].text, "start x", 0, 31, x) || !Number(t[i + 1].text, "start y", 0, 31, y)) return false;
    int f = 0;
    if (!Facing(t[i + 2].text, f)) return false;
    // Only the range 0-31 has been checked so far. Whether the square lies on level 0 is seen in
    // Finish, as 'start' may come before the levels.
    out_.startX = static_cast<int>(x);
    out_.startY = static_cast<int>(y);
    out_.startFacing = f;
    out_.startGiven = true;
    startLine_ = line_;
    return true;
  }
  if (kw == "identity" || kw == "word0" || kw == "header-byte5") {
    if (t.size() != 2) return Fail(kw + ": give one number");
    // The three numbers share one branch and differ in their upper limit, a byte or a 16-bit word.
    if (!Number(t[1].text, kw, 0, kw == "header-byte5" ? 255 : 65535, v)) return false;
    if (kw == "identity") out_.identity = static_cast<uint16_t>(v);
    else if (kw == "word0") out_.word0 = static_cast<uint16_t>(v);
    else out_.headerByte5 = static_cast<uint8_t>(v);
    return true;
  }
  if (kw == "information") {
    if (t.size() != 2 || !t[1].quoted) return Fail("information: give one quoted text");
    out_.information = t[1].text;
    return true;
  }
  if (kw == "overlay") {
    // overlay ID P1 P2 P3 P4: the game starts with this viewport overlay
    long long id = 0, p[4] = {};
    if (t.size() != 6) return Fail("overlay: give ID P1 P2 P3 P4");
    // The number is stored one higher than given, so the limit is one below the largest int32:
    // 0x7ffffffe + 1 is 0x7fffffff and still fits.
    if (!Number(t[1].text, "overlay id", 0, 0x7ffffffeLL, id)) return false;
    for (int i = 0; i < 4; ++i)
      if (!Number(t[2 + i].text, "overlay parameter", -2147483648LL, 2147483647LL, p[i])) return false;
    out_.overlay = static_cast<int32_t>(id + 1);
    for (int i = 0; i < 4; ++i) out_.overlayParameters[i] = static_cast<int32_t>(p[i]);
    return true;
  }
  if (kw == "spell-filter") {
    long long l = 0, x = 0, y = 0, p = 0;
    if (t.size() != 5) return Fail("spell-filter: give LEVEL X Y POSITION");
    if (!Number(t[1].text, "spell-filter level", 0, 63, l) || !Number(t[2].text, "spell-filter x", 0, 31, x) ||
        !Number(t[3].text, "spell-filter y", 0, 31, y) || !Number(t[4].text, "spell-filter position", 0, 3, p))
      return false;
    // Kept packed, as one number. Finish takes the level out again to check it, since the levels
    // may not be known yet.
    out_.spellFilter = PackSourceLocation(static_cast<int>(l), static_cast<int>(x), static_cast<int>(y),
                                          static_cast<int>(p));
    return true;
  }
  // option NAME...
  if (t.size() < 2) return Fail("option: name at least one option");
  // One line may name several options, and several lines add up. Nothing here switches an option
  // off again.
  for (size_t i = 1; i < t.size(); ++i) {
    const std::string& o = t[i].text;
    if (o == "recording") out_.recording = true;
    else if (o == "force-qk-rules") out_.forceQKRules = true;
    else if (o == "qk-rules") out_.qkRules = true;
    else if (o == "hidden-groups") out_.hiddenGroups = true;
    else if (o == "extended-groups") out_.extendedGroups = true;
    else if (o == "actuator-repair") out_.actuatorRepair = true;
    else {
      const std::string near = Suggest(o, kOptions);
      return Fail("unknown option " + QuotedInput(o) + (near.empty() ? " (" + Listed(kOptions, "") + ")" : near));
    }
  }
  return true;
}

// Levels are numbered without gaps in the order of their lines, so that the number equals the
// index in `out_.levels`. Every later method relies on this.
bool Parser::Level(const std::vector<Token>& t) {
  // level N size WxH [key=value]...
  long long n = 0;
  if (t.size() < 4 || t[2].text != "size") return Fail("level: give N size WxH, as in level 0 size 16x12");
  if (!Number(t[1].text, "level number", 0, 1000000, n)) return false;
  if (n != static_cast<long long>(out_.levels.size()))
    return Fail("level " + QuoteInput(t[1].text) + " out of order: the next level is " + std::to_string(out_.levels.size()));
  if (n >= kLargestLevels) return Fail("at most 64 levels");
  const std::string& size = t[3].text;
  // The first 'x' is the separator, so a width cannot be written in hexadecimal, though a height
  // can: 16x0x10 is 16 by 16.
  const size_t xpos = size.find('x');
  if (xpos == std::string::npos) return Fail("level size " + QuotedInput(size) + " is not WxH");
  long long w = 0, h = 0;
  if (!Number(size.substr(0, xpos), "level width", 1, kLargestSide, w) ||
      !Number(size.substr(xpos + 1), "level height", 1, kLargestSide, h))
    return false;
  SourceLevel l;
  l.line = line_;
  l.width = static_cast<int>(w);
  l.height = static_cast<int>(h);
  // A refused setting is reported and the level kept, so that its map and
  // what lies on it are still read and checked.
  if (!LevelSettings(t, l)) {
    out_.levels.push_back(l);
    return false;
  }
  out_.levels.push_back(l);
  return true;
}

// Starts after the four tokens of "level N size WxH" and stops at the first bad setting; those
// before it are already in `l`. A setting given twice keeps its later value.
bool Parser::LevelSettings(const std::vector<Token>& t, SourceLevel& l) {
  for (size_t i = 4; i < t.size(); ++i) {
    const std::string& a = t[i].text;
    const size_t eq = a.find('=');
    if (eq == std::string::npos) return Fail("level: " + QuotedInput(a) + " is not key=value");
    const std::string key = a.substr(0, eq), value = a.substr(eq + 1);
    std::vector<long long> vs;
    long long v = 0;
    if (key == "depth") {
      if (!Number(value, "depth", 0, 63, v)) return false;
      l.depth = static_cast<int>(v);
    } else if (key == "offset") {
      if (!IntList(value, "offset", 0, 255, 2, vs)) return false;
      // IntList checked the upper limit only, so a single value gets this far and has to be
      // refused here.
      if (vs.size() != 2) return Fail("offset: give X,Y");
      l.offsetX = static_cast<int>(vs[0]);
      l.offsetY = static_cast<int>(vs[1]);
    } else if (key == "door-types") {
      if (!IntList(value, "door-types", 0, 15, 2, vs)) return false;
      if (vs.size() != 2) return Fail("door-types: give TYPE0,TYPE1");
      l.doorType0 = static_cast<int>(vs[0]);
      l.doorType1 = static_cast<int>(vs[1]);
    } else if (key == "experience") {
      if (!Number(value, "experience", 0, 15, v)) return false;
      l.experience = static_cast<int>(v);
    } else if (key == "floor-set" || key == "wall-set") {
      if (!Number(value, key, 0, 15, v)) return false;
      (key == "floor-set" ? l.floorSet : l.wallSet) = static_cast<int>(v);
    } else if (key == "spare") {
      if (!IntList(value, "spare", 0, 255, 4, vs)) return false;
      if (vs.size() != 4) return Fail("spare: give the four bytes B2,B3,B4,B5");
      for (int k = 0; k < 4; ++k) l.descriptorSpare[k] = static_cast<uint8_t>(vs[static_cast<size_t>(k)]);
    } else if (key == "monsters" || key == "list1" || key == "list2" || key == "list3") {
      if (!IntList(value, key, 0, 255, 15, vs)) return false;
      // The last character of the name picks the list: '1' gives index 0 and '3' index 2. Up to 15
      // values fit, and an empty value empties the list.
      std::vector<uint8_t>& dst = key == "monsters" ? l.monsterTypes : l.lists[key[4] - '1'];
      dst.assign(vs.begin(), vs.end());
    } else {
      const std::string near = Suggest(key, kLevelSettings);
      return Fail("level: unknown setting " + QuotedInput(key) +
                  (near.empty() ? " (" + Listed(kLevelSettings, "=") + ")" : near));
    }
  }
  return true;
}

// Checks one row and keeps it in repaired form. The number of rows kept so far is the row's y, so
// a row that is refused must still be added.
bool Parser::MapRow(const std::string& given) {
  SourceLevel& l = out_.levels[static_cast<size_t>(mapLevel_)];
  const int y = static_cast<int>(mapRows_.size());
  if (y >= l.height) {
    // Extra rows are not kept, and only the first is reported. Otherwise a missing 'end' would use
    // up the error limit with the same message for each following line.
    if (mapOverflow_) return false;
    mapOverflow_ = true;
    return Fail(MapPlace(y) + "the level is " + std::to_string(l.height) +
                " rows high: too many map rows (or 'end' is missing)");
  }
  // A bad row is reported and kept, stone where it has no square, so that
  // the rows after it keep their numbers.
  std::string row = given;
  bool good = true;
  if (static_cast<int>(row.size()) != l.width) {
    good = Fail(MapPlace(y) + "the row has " + std::to_string(row.size()) + " cells, the level is " +
                std::to_string(l.width) + " wide");
    // Cuts a long row and fills a short one with stone. EndMap reads `width` characters from every
    // row without checking.
    row.resize(static_cast<size_t>(l.width), '#');
  }
  int bad = 0;
  size_t first = 0;
  for (size_t x = 0; x < row.size(); ++x) {
    uint8_t cell = 0;
    if (CellOfChar(row[x], cell)) continue;
    // Counts all bad characters but remembers the first place only, so a row gives one message,
    // however many it has.
    if (bad++ == 0) first = x;
    row[x] = '#';
  }
  if (bad > 0) {
    std::string more = bad > 1 ? " and " + std::to_string(bad - 1) + " more in the row" : "";
    char shown[8];
    // Taken from the row as given, because the copy has '#' there by now. The index is within
    // `given`: places added by the resize hold '#', which is a valid character.
    const unsigned char c = static_cast<unsigned char>(given[first]);
    if (c >= 0x20 && c < 0x7f) std::snprintf(shown, sizeof shown, "'%c'", c);
    else std::snprintf(shown, sizeof shown, "0x%02x", c);
    good = Fail(MapPlace(y) + "unknown map character " + shown + " at x " + std::to_string(first) + more +
                " (map characters: " + kMapCharacters + ")");
  }
  mapRows_.push_back(row);
  return good;
}

// Closes the map at its 'end'. A map that is too short is reported and completed with stone, so
// that lines about its squares can still be checked.
bool Parser::EndMap() {
  SourceLevel& l = out_.levels[static_cast<size_t>(mapLevel_)];
  bool good = true;
  if (static_cast<int>(mapRows_.size()) < l.height) {
    good = Fail("level " + std::to_string(mapLevel_) + " has " + std::to_string(mapRows_.size()) +
                " map rows, it is " + std::to_string(l.height) + " high");
    mapRows_.resize(static_cast<size_t>(l.height), std::string(static_cast<size_t>(l.width), '#'));
  }
  // Cells are stored column by column: the index is x * height + y. In a level 3 high, square 2,1
  // is cell 2 * 3 + 1 = 7. Every access to `cells` in this code uses the same formula.
  l.cells.assign(static_cast<size_t>(l.width * l.height), 0);
  for (int y = 0; y < l.height; ++y)
    for (int x = 0; x < l.width; ++x)
      CellOfChar(mapRows_[static_cast<size_t>(y)][static_cast<size_t>(x)],
                 l.cells[static_cast<size_t>(x * l.height + y)]);
  // Set for a repaired map as well, so that its faults do not cause a second message for every
  // object on it. Setting `mapLevel_` to -1 returns Run to ordinary lines.
  l.mapRead = true;
  mapLevel_ = -1;
  return good;
}

// Must pass before any use of `cells`, which is empty until the level's 'end' line has been read.
// It follows that a line about a square has to stand below that level's map.
bool Parser::CheckCell(int level, int x, int y, const std::string& what) {
  if (level < 0 || level >= static_cast<int>(out_.levels.size()))
    return Fail(what + ": there is no level " + std::to_string(level));
  const SourceLevel& l = out_.levels[static_cast<size_t>(level)];
  if (!l.mapRead) return Fail(what + ": level " + std::to_string(level) + " has no map yet");
  if (x < 0 || x >= l.width || y < 0 || y >= l.height)
    return Fail(what + ": square " + std::to_string(x) + "," + std::to_string(y) + " is outside level " +
                std::to_string(level) + " (" + std::to_string(l.width) + "x" + std::to_string(l.height) + ")");
  return true;
}

bool Parser::Cell(const std::vector<Token>& t) {
  // cell L X Y bits=N: the state bits 0-3 of the square
  long long l = 0, x = 0, y = 0, bits = 0;
  // rfind with position 0 compares at the start of the text alone, so this asks whether the token
  // begins with "bits=".
  if (t.size() != 5 || t[4].text.rfind("bits=", 0) != 0) return Fail("cell: give L X Y bits=N");
  if (!Number(t[1].text, "level", 0, 63, l) || !Number(t[2].text, "x", 0, 31, x) || !Number(t[3].text, "y", 0, 31, y))
    return false;
  if (!CheckCell(static_cast<int>(l), static_cast<int>(x), static_cast<int>(y), "cell")) return false;
  if (!Number(t[4].text.substr(5), "cell bits", 0, 15, bits)) return false;
  SourceLevel& lv = out_.levels[static_cast<size_t>(l)];
  uint8_t& c = lv.cells[static_cast<size_t>(x * lv.height + y)];
  // 0xe0 keeps the upper three bits, so the room type stays as the map gave it and just the state
  // is replaced. Example: '-' is an east-west door in state 4; bits=2 leaves it a door, with state
  // 2. Bit 4 is cleared.
  c = static_cast<uint8_t>((c & 0xe0) | bits);
  return true;
}

bool Parser::LevelIndex(const std::vector<Token>& t) {
  // level-index LEVEL SLOT N
  if (t.size() != 4) return Fail("level-index: give the level, the slot (0-31) and the script (0-255)");
  long long level = 0, slot = 0, dsa = 0;
  if (!Number(t[1].text, "level-index level", 0, 63, level) || !Number(t[2].text, "level-index slot", 0, 31, slot) ||
      !Number(t[3].text, "level-index script", 0, 255, dsa))
    return false;
  // The level line must come first, but its map is not needed, so this does not use CheckCell.
  if (level >= static_cast<long long>(out_.levels.size()))
    return Fail("level-index: level " + std::to_string(level) + " is not defined above");
  // One slot of a level can name one script; the message points to the line that filled it.
  for (const SourceLevelIndexEntry& e : out_.levelIndex)
    if (e.level == level && e.slot == slot)
      return Fail("level-index: slot " + std::to_string(slot) + " of level " + std::to_string(level) +
                  " is given already on line " + std::to_string(e.line));
  out_.levelIndex.push_back({line_, static_cast<int>(level), static_cast<int>(slot), static_cast<int>(dsa)});
  return true;
}

// Adds one keyed record. The same key may be given more than once as far as this method is
// concerned, and a key with nothing after it gives a record without words.
bool Parser::Store(const std::vector<Token>& t) {
  // store KEY (WORD... | "text"); a word may be loc(L,X,Y,P)
  if (t.size() < 2) return Fail("store: give the key and its words");
  long long key = 0;
  if (!Number(t[1].text, "store key", 0, 0xffffffffLL, key)) return false;
  SourceStoreEntry e;
  e.line = line_;
  e.key = static_cast<uint32_t>(key);
  if (t.size() == 3 && t[2].quoted) {
    const std::string& s = t[2].text;
    if (s.size() > 99) return Fail("store: a stored text holds at most 99 characters");
    // The rounding leaves at least one zero byte at the end: "abc" needs (3 + 4) / 4 = 1 word and
    // "abcd" needs 2, the second all zero. The longest text, 99 characters, takes 25 words.
    const size_t words = (s.size() + 4) / 4;
    e.words.assign(words, 0);
    // The first character goes into the low byte of the first word, so "abc" becomes 0x00636261.
    for (size_t i = 0; i < s.size(); ++i)
      e.words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * (i % 4));
  } else {
    for (size_t i = 2; i < t.size(); ++i) {
      const std::string& w = t[i].text;
      if (t[i].quoted) return Fail("store: a quoted text must be the only value");
      if (w.rfind("loc(", 0) == 0 && w.back() == ')') {
        std::vector<long long> vs;
        // The list has one range for all four numbers, 0-63 as the level needs it; the narrower
        // limits of the other three are tested next. PackSourceLocation would cut a larger value
        // without a word.
        if (!IntList(w.substr(4, w.size() - 5), "loc", 0, 63, 4, vs)) return false;
        if (vs.size() != 4 || vs[1] > 31 || vs[2] > 31 || vs[3] > 3)
          return Fail("store: loc(LEVEL,X,Y,POSITION) with x and y 0-31 and position 0-3");
        e.words.push_back(PackSourceLocation(static_cast<int>(vs[0]), static_cast<int>(vs[1]),
                                             static_cast<int>(vs[2]), static_cast<int>(vs[3])));
      } else {
        long long v = 0;
        // The range spans signed and unsigned 32-bit numbers. A negative one is stored as its
        // two's complement, so -1 and 0xffffffff give the same word.
        if (!Number(w, "store word", -2147483648LL, 0xffffffffLL, v)) return false;
        e.words.push_back(static_cast<uint32_t>(v));
      }
    }
  }
  if (e.words.size() > static_cast<size_t>(kLargestStoreData))
    return Fail("store: at most 29 words a record, " + std::to_string(e.words.size()) + " given");
  out_.store.push_back(e);
  return true;
}

bool Parser::Skin(const std::vector<Token>& t) {
  // skin L X Y N: the skin of a square (0 the built-in look)
  long long l = 0, x = 0, y = 0, n = 0;
  if (t.size() != 5) return Fail("skin: give L X Y SKIN");
  if (!Number(t[1].text, "level", 0, 63, l) || !Number(t[2].text, "x", 0, 31, x) || !Number(t[3].text, "y", 0, 31, y) ||
      !Number(t[4].text, "skin", 0, 255, n))
    return false;
  if (!CheckCell(static_cast<int>(l), static_cast<int>(x), static_cast<int>(y), "skin")) return false;
  // Each level has 16 blocks of two columns, and a new block starts out all zero. Example: level
  // 2, x 5, y 3 is block 2 * 16 + 2 = 34 and byte 3 * 2 + 1 = 7. As x and y are at most 31, the
  // byte is at most 63 and blocks of different levels do not meet.
  auto& block = skinBlocks_[static_cast<int>(l * 16 + x / 2)];
  block[static_cast<size_t>(y * 2 + (x & 1))] = static_cast<uint8_t>(n);
  if (!skinLine_) skinLine_ = line_;
  return true;
}

bool Parser::LevelSkin(const std::vector<Token>& t) {
  // level-skin L N: the skin of the level's squares whose own skin is 0
  long long l = 0, n = 0;
  if (t.size() != 3) return Fail("level-skin: give L SKIN");
  if (!Number(t[1].text, "level", 0, 63, l) || !Number(t[2].text, "skin", 0, 255, n)) return false;
  // A later line for the same level replaces the earlier one; 0 puts the level back to having no
  // skin of its own.
  levelSkins_[static_cast<size_t>(l)] = static_cast<uint8_t>(n);
  if (!skinLine_) skinLine_ = line_;
  return true;
}

// The skins as the game's store keeps them: 32-bit words of four bytes, byte
// 0 in the low byte, cut after the last skin that is not 0.
void Parser::SkinRecords() {
  // Appends one record for a block of 64 bytes. Finish calls SkinRecords once; a second call would
  // add every record again.
  auto add = [&](uint32_t key, const std::array<uint8_t, 64>& bytes) {
    int last = -1;
    // Searches from the end for the last byte that is not 0. A block of zeros, as left by a skin
    // set back to 0, gives no record.
    for (int k = 63; k >= 0 && last < 0; --k)
      if (bytes[static_cast<size_t>(k)] != 0) last = k;
    if (last < 0) return;
    SourceStoreEntry e;
    e.line = skinLine_;
    e.key = key;
    // Rounds up to whole words: a last byte at 7 gives (7 + 4) / 4 = 2 words, at 8 it gives 3.
    // With skin 9 in byte 7 and nothing else, the words are 0 and 0x09000000. A full block takes
    // 16 words.
    for (int w = 0; w < (last + 4) / 4; ++w) {
      uint32_t v = 0;
      for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(bytes[static_cast<size_t>(4 * w + b)]) << (8 * b);
      e.words.push_back(v);
    }
    out_.store.push_back(e);
  };
  // The block number is added to the key's base: block 34 gets 0x04000022. The highest block is 63
  // * 16 + 15 = 1023, which stays well below the key used for the levels' own skins.
  for (const auto& [block, bytes] : skinBlocks_) add(0x04000000u + static_cast<uint32_t>(block), bytes);
  add(0x04800000u, levelSkins_);
}

// An option that is absent is no error: the result is true, `given` is false and `value` keeps the
// caller's default. False means that the option was there with a bad number, already reported. It
// is marked as read in both cases where it is present.
bool Parser::Take(Options& o, const char* key, long long lo, long long hi, long long& value, bool& given) {
  given = false;
  auto it = o.values.find(key);
  if (it == o.values.end()) return true;
  o.used.insert(key);
  if (!Number(it->second, key, lo, hi, value)) return false;
  given = true;
  return true;
}

// The allowed range follows from the width: four bits take 0-15. A width of 0 allows just 0 and
// changes nothing. When the option is absent the field keeps what it had.
bool Parser::SetField(SourceObject& obj, Options& o, const char* key, int word, int shift, int width) {
  long long v = 0;
  bool given = false;
  if (!Take(o, key, 0, (1LL << width) - 1, v, given)) return false;
  if (given) SetBitsIn(obj.record, word, shift, width, static_cast<uint32_t>(v));
  return true;
}

// Sets a whole word at once. Record calls it after the separate fields of that word, so a raw
// value such as word1= replaces all of them.
bool Parser::SetWordOption(SourceObject& obj, Options& o, const char* key, int word) {
  return SetField(obj, o, key, word, 0, 16);
}

// Counts in bytes, where the other two count in 16-bit words: byte 6 is the low half of word 3.
bool Parser::SetByteOption(SourceObject& obj, Options& o, const char* key, int byteOffset) {
  long long v = 0;
  bool given = false;
  if (!Take(o, key, 0, 255, v, given)) return false;
  if (given) obj.record[byteOffset] = static_cast<uint8_t>(v);
  return true;
}

// Names the kind does not take are refused before any setting is read, so
// that a misspelt name is reported as such, not as the setting it misses.
bool Parser::Leftover(Options& o, const char* kind, bool early) {
  // Finds the kind's number again from its name. This works as long as `kDatabaseNames` spells the
  // kinds as DatabaseOfKind does; for an unknown name just the common settings would be accepted.
  const int db = DatabaseOfKind(kind);
  const KindNames names = NamesOfKind(db);
  auto has = [](const std::vector<std::string>& v, const std::string& n) {
    return std::find(v.begin(), v.end(), n) != v.end();
  };
  // Ends the message with the nearest name or, when none is near, with everything the kind takes.
  auto help = [&](const std::string& name) {
    std::vector<std::string> all = names.settings;
    all.insert(all.end(), names.words.begin(), names.words.end());
    const std::string near = Suggest(name, all);
    if (!near.empty()) return near;
    return std::string(" (a ") + kind + " takes " + Listed(names.settings, "=") +
           (names.words.empty() ? "" : ", " + Listed(names.words, "")) + ")";
  };
  for (const auto& [k, v] : o.values) {
    // In the early pass a listed name is let through although nobody has read it yet. In the late
    // pass only `used` counts.
    if (o.used.count(k) || (early && has(names.settings, k))) continue;
    // For example, closed=1 on a scroll: the word is known, but stands alone. The opposite case, a
    // setting such as type without a value, is handled below.
    if (has(names.words, k)) return Fail(QuotedInput(k) + " takes no value: write it alone");
    return Fail("unknown setting " + QuotedInput(k) + " for a " + kind + help(k));
  }
  for (const auto& f : o.flags) {
    if (o.used.count(f) || (early && has(names.words, f))) continue;
    if (has(names.settings, f)) return Fail(QuotedInput(f) + " needs a value, as in " + f + "=...");
    return Fail("unknown word " + QuotedInput(f) + " for a " + kind + help(f));
  }
  return true;
}

// Builds one object from its line, in a fixed order: where it lies, its options, what all kinds
// share, then the bits of its kind. The object joins `out_.objects` at the very end, so a refused
// line leaves none, and a reference to its label is then reported in Finish too.
bool Parser::Record(const std::vector<Token>& t, int db) {
  const char* kind = kDatabaseNames[db];
  SourceObject obj;
  obj.line = line_;
  obj.db = db;
  size_t i = 1;
  const bool spare = db == BDB_SPARE12 || db == BDB_SPARE13;
  if (spare) {
    // spare12 B0,B1: the two bytes of the record, in no chain and with no name
    std::vector<long long> vs;
    // The general message is for a wrong count; when IntList has reported a bad number, that one
    // stands.
    if (t.size() != 2 || !IntList(t[1].text, kind, 0, 255, 2, vs) || vs.size() != 2)
      return !lineFailed_ ? Fail(std::string(kind) + ": give the record's two bytes, as in 18,52") : false;
    obj.placement = Placement::LOOSE;
    obj.record[0] = static_cast<uint8_t>(vs[0]);
    obj.record[1] = static_cast<uint8_t>(vs[1]);
    out_.objects.push_back(obj);
    return true;
  }
  // The container's label is only noted here. It may belong to a later line, so Finish looks it up
  // and checks that it can hold something.
  if (t.size() >= 2 && t[1].text.rfind("in=", 0) == 0) {
    obj.placement = Placement::CONTAINER;
    obj.container = t[1].text.substr(3);
    if (obj.container.empty()) return Fail(std::string(kind) + ": in= needs a label");
    i = 2;
  } else if (t.size() >= 2 && t[1].text == "loose") {
    obj.placement = Placement::LOOSE;
    i = 2;
  } else {
    if (t.size() < 4) return Fail(std::string(kind) + ": give LEVEL X Y (or in=LABEL, or loose)");
    long long l = 0, x = 0, y = 0;
    if (!Number(t[1].text, "level", 0, 63, l) || !Number(t[2].text, "x", 0, 31, x) ||
        !Number(t[3].text, "y", 0, 31, y))
      return false;
    // Once this has passed, the branches below may use the level and its cells without further
    // checks.
    if (!CheckCell(static_cast<int>(l), static_cast<int>(x), static_cast<int>(y), kind)) return false;
    obj.level = static_cast<int>(l);
    obj.x = static_cast<int>(x);
    obj.y = static_cast<int>(y);
    i = 4;
  }
  Options o;
  for (; i < t.size(); ++i) {
    if (t[i].quoted) {
      // Quoted texts are gathered wherever they stand among the options; how many are allowed
      // depends on the kind.
      o.strings.push_back(t[i].text);
      continue;
    }
    const size_t eq = t[i].text.find('=');
    if (eq == std::string::npos) {
      o.flags.insert(t[i].text);
    } else {
      const std::string key = t[i].text.substr(0, eq);
      // Refused here, since the map would otherwise keep one of the two values without notice.
      if (o.values.count(key)) return Fail(QuotedInput(key) + " is given twice");
      o.values[key] = t[i].text.substr(eq + 1);
    }
  }
  if (!Leftover(o, kind, true)) return false;
  // Settings every placed object takes.
  long long v = 0;
  bool given = false;
  if (!Take(o, "pos", 0, 3, v, given)) return false;
  if (given) obj.position = static_cast<int>(v);
  // 'side' is another way to write the position, by name. When both are given it wins, because it
  // is read second: pos=1 side=west gives 3.
  if (o.values.count("side")) {
    o.used.insert("side");
    int f = 0;
    if (!Facing(o.values["side"], f)) return false;
    obj.position = f;
  }
  if (obj.placement == Placement::CONTAINER && (o.values.count("pos") || o.values.count("side")))
    return Fail(std::string(kind) + ": an object in a container has no position");
  obj.indexKeep = TakeFlag(o, "index-keep");
  if (o.values.count("id")) {
    o.used.insert("id");
    // That no two objects share a label is checked in Finish, over the whole source.
    obj.label = o.values["id"];
    if (obj.label.empty()) return Fail("id= needs a label");
  }
  // The kinds that may lie in a container, the same six as in IsCarriedKind.
  const bool isItem = db == BDB_WEAPON || db == BDB_CLOTHING || db == BDB_SCROLL || db == BDB_POTION ||
                      db == BDB_CHEST || db == BDB_MISC;
  if (obj.placement == Placement::CONTAINER && !isItem)
    return Fail(std::string("a ") + kind + " cannot be put in a container");
  // Word 0 starts as the end mark for every kind that gets here. The spare kinds returned earlier,
  // since their own two bytes are in this place.
  SetWordIn(obj.record, 0, kNameEnd);

  // Encodes the text only to find out whether it can be stored, while the line number is at hand;
  // the codes are dropped and the object keeps the text as written.
  auto needText = [&]() -> bool {
    if (o.strings.size() != 1) return Fail(std::string(kind) + ": give its text in quotes");
    std::vector<uint8_t> codes;
    std::string why;
    if (!EncodeDungeonText(o.strings[0], codes, why)) return Fail(std::string(kind) + " text: " + why);
    obj.text = o.strings[0];
    return true;
  };
  if (db != BDB_TEXT && db != BDB_SCROLL && !o.strings.empty())
    return Fail(std::string("a ") + kind + " takes no quoted text");

  switch (db) {
    case BDB_DOOR: {
      if (obj.placement != Placement::CELL) return Fail("a door lies on a square");
      const SourceLevel& l = out_.levels[static_cast<size_t>(obj.level)];
      // Maps must come before objects for this test. The square's room type is compared, so a door
      // can stand only where the map, or the level's repaired map, has one.
      if ((l.cells[static_cast<size_t>(obj.x * l.height + obj.y)] >> kRoomShift) != BROOM_DOOR)
        return Fail("door: square " + std::to_string(obj.x) + "," + std::to_string(obj.y) + " of level " +
                    std::to_string(obj.level) + " is not a door square");
      // Word 1 of a door: type in bit 0, ornament in bits 1-4, then one bit for each of the four
      // words. Example: door-type=1 ornament=3 button gives 1 + 6 + 64 = 0x47.
      if (!SetField(obj, o, "door-type", 1, 0, 1) || !SetField(obj, o, "ornament", 1, 1, 4)) return false;
      if (TakeFlag(o, "upwards")) SetBitsIn(obj.record, 1, 5, 1, 1);
      if (TakeFlag(o, "button")) SetBitsIn(obj.record, 1, 6, 1, 1);
      if (TakeFlag(o, "fireball")) SetBitsIn(obj.record, 1, 7, 1, 1);
      if (TakeFlag(o, "bash")) SetBitsIn(obj.record, 1, 8, 1, 1);
      if (!SetWordOption(obj, o, "word1", 1)) return false;
      break;
    }
    case BDB_TELEPORTER: {
      if (obj.placement != Placement::CELL) return Fail("a teleporter lies on a square");
      const SourceLevel& l = out_.levels[static_cast<size_t>(obj.level)];
      if ((l.cells[static_cast<size_t>(obj.x * l.height + obj.y)] >> kRoomShift) != BROOM_TELEPORTER)
        return Fail("teleporter: square " + std::to_string(obj.x) + "," + std::to_string(obj.y) + " of level " +
                    std::to_string(obj.level) + " is not a teleporter square");
      if (!o.values.count("to")) return Fail("teleporter: give its target, as in to=LEVEL,X,Y");
      o.used.insert("to");
      std::vector<long long> vs;
      // The wide range is for the level, which has a byte of its own. The coordinates are tested
      // below; the masks merely keep them in their fields until then, and a line that fails leaves
      // no object.
      if (!IntList(o.values["to"], "to", 0, 255, 3, vs)) return false;
      if (vs.size() != 3) return Fail("teleporter: to=LEVEL,X,Y");
      // The target is checked once every level is known (Finish).
      SetBitsIn(obj.record, 1, 0, 5, static_cast<uint32_t>(vs[1] & 31));
      SetBitsIn(obj.record, 1, 5, 5, static_cast<uint32_t>(vs[2] & 31));
      // The high byte of word 2 is record[5], where Finish and Warnings read the target level
      // back. The coordinates share word 1: to=2,3,7 puts 3 in bits 0-4 and 7 in bits 5-9.
      SetBitsIn(obj.record, 2, 8, 8, static_cast<uint32_t>(vs[0]));
      if (vs[1] > 31 || vs[2] > 31) return Fail("teleporter: target x and y are 0-31");
      // Both settings use bits 10-11, so one would overwrite the other. Bit 12 is set for face=
      // and stays clear for rotate=.
      const bool rotate = o.values.count("rotate"), face = o.values.count("face");
      if (rotate && face) return Fail("teleporter: give rotate= or face=, not both");
      if (!SetField(obj, o, "rotate", 1, 10, 2)) return false;
      if (face) {
        int f = 0;
        o.used.insert("face");
        if (!Facing(o.values["face"], f)) return false;
        SetBitsIn(obj.record, 1, 10, 2, static_cast<uint32_t>(f));
        SetBitsIn(obj.record, 1, 12, 1, 1);
      }
      if (o.values.count("scope")) {
        o.used.insert("scope");
        // The place in the list is the number stored, so the order must not change. Without scope=
        // the value is 3, the same as "everything".
        static const char* scopes[4] = {"objects", "monsters", "objects-party", "everything"};
        int s = -1;
        for (int k = 0; k < 4; ++k)
          if (o.values["scope"] == scopes[k]) s = k;
        if (s < 0) return Fail("teleporter: scope is objects, monsters, objects-party or everything");
        SetBitsIn(obj.record, 1, 13, 2, static_cast<uint32_t>(s));
      } else {
        SetBitsIn(obj.record, 1, 13, 2, 3);
      }
      if (TakeFlag(o, "sound")) SetBitsIn(obj.record, 1, 15, 1, 1);
      if (!SetField(obj, o, "spare-bits", 2, 0, 8)) return false;
      break;
    }
    case BDB_TEXT: {
      // This kind may be on a square or loose, but not in a container.
      if (obj.placement == Placement::CONTAINER) return Fail("a text cannot be put in a container");
      if (!needText()) return false;
      // The stored bit means visible: it is 1 unless 'hidden' is given.
      SetBitsIn(obj.record, 1, 0, 1, TakeFlag(o, "hidden") ? 0 : 1);
      if (!SetField(obj, o, "spare-bits", 1, 1, 2)) return false;
      break;
    }
    case BDB_ACTUATOR: {
      long long type = 0;
      if (!Take(o, "type", 0, 127, type, given)) return false;
      if (!given) return Fail("actuator: give its type, as in type=1");
      // The type fills bits 0-6 of word 1 and the value bits 7-15, so the value goes up to 511.
      // Example: type=1 value=5 gives 1 + 5 * 128 = 0x0281.
      SetBitsIn(obj.record, 1, 0, 7, static_cast<uint32_t>(type));
      if (!SetField(obj, o, "value", 1, 7, 9)) return false;
      if (TakeFlag(o, "once")) SetBitsIn(obj.record, 2, 2, 1, 1);
      if (o.values.count("action")) {
        o.used.insert("action");
        // The index is stored: set is 0, clear 1, toggle 2 and hold 3.
        static const char* actions[4] = {"set", "clear", "toggle", "hold"};
        int a = -1;
        for (int k = 0; k < 4; ++k)
          if (o.values["action"] == actions[k]) a = k;
        if (a < 0) return Fail("actuator: action is set, clear, toggle or hold");
        SetBitsIn(obj.record, 2, 3, 2, static_cast<uint32_t>(a));
      }
      if (TakeFlag(o, "nc")) SetBitsIn(obj.record, 2, 5, 1, 1);
      if (TakeFlag(o, "audible")) SetBitsIn(obj.record, 2, 6, 1, 1);
      if (!SetField(obj, o, "delay", 2, 7, 4)) return false;
      if (TakeFlag(o, "local")) SetBitsIn(obj.record, 2, 11, 1, 1);
      if (!SetField(obj, o, "decoration", 2, 12, 4)) return false;
      if (o.values.count("target")) {
        o.used.insert("target");
        std::vector<long long> vs;
        if (!IntList(o.values["target"], "target", 0, 31, 3, vs)) return false;
        if (vs.size() < 2) return Fail("actuator: target=X,Y or target=X,Y,POSITION");
        if (vs.size() == 3 && vs[2] > 3) return Fail("actuator: the target position is 0-3");
        // A loose actuator has no level to measure the target against, so for it only the range
        // 0-31 is checked.
        if (obj.placement == Placement::CELL) {
          const SourceLevel& l = out_.levels[static_cast<size_t>(obj.level)];
          if (vs[0] >= l.width || vs[1] >= l.height)
            return Fail("actuator: target " + std::to_string(vs[0]) + "," + std::to_string(vs[1]) +
                        " is outside level " + std::to_string(obj.level));
        }
        // Word 3 holds the position in bits 4-5, x in bits 6-10 and y in bits 11-15. Example:
        // target=4,9,2 gives 0x0100 + 0x4800 + 0x20 = 0x4920.
        SetBitsIn(obj.record, 3, 6, 5, static_cast<uint32_t>(vs[0]));
        SetBitsIn(obj.record, 3, 11, 5, static_cast<uint32_t>(vs[1]));
        if (vs.size() == 3) SetBitsIn(obj.record, 3, 4, 2, static_cast<uint32_t>(vs[2]));
      }
      // Type-47 parameters: 18 bits each, or a location.
      const char* params[2] = {"a", "b"};
      // The low 16 bits of `a` go to word 2 and those of `b` to word 3; the two bits left over go
      // to byte 8, bits 0-1 for `a` and 2-3 for `b`. Example: b=0x2abcd makes word 3 0xabcd and
      // adds 0x08 to byte 8. The whole word is replaced, so flags, delay, decoration or target set
      // above do not survive in it.
      for (int k = 0; k < 2; ++k) {
        auto it = o.values.find(params[k]);
        if (it == o.values.end()) continue;
        o.used.insert(params[k]);
        long long p = 0;
        const std::string& s = it->second;
        if (s.rfind("loc(", 0) == 0 && s.back() == ')') {
          std::vector<long long> vs;
          if (!IntList(s.substr(4, s.size() - 5), "loc", 0, 63, 4, vs)) return false;
          if (vs.size() != 4 || vs[1] > 31 || vs[2] > 31 || vs[3] > 3)
            return Fail("actuator: loc(LEVEL,X,Y,POSITION) with x and y 0-31 and position 0-3");
          // A packed location takes exactly 18 bits: two for the position, six for the level and
          // five each for x and y.
          p = PackSourceLocation(static_cast<int>(vs[0]), static_cast<int>(vs[1]), static_cast<int>(vs[2]),
                                 static_cast<int>(vs[3]));
        } else if (!Number(s, std::string("parameter ") + params[k], 0, (1 << 18) - 1, p)) {
          return false;
        }
        SetWordIn(obj.record, 2 + k, static_cast<uint32_t>(p & 0xffff));
        obj.record[8] = static_cast<uint8_t>((obj.record[8] & ~(3 << (2 * k))) | (((p >> 16) & 3) << (2 * k)));
      }
      // Read last, so that a raw value has the final say over the fields and parameters above.
      if (!SetWordOption(obj, o, "word2", 2) || !SetWordOption(obj, o, "word3", 3) ||
          !SetByteOption(obj, o, "byte8", 8))
        return false;
      break;
    }
    case BDB_MONSTER: {
      if (obj.placement != Placement::CELL) return Fail("a monster group lies on a square");
      // Take leaves the count at 1 when none is given. The places and hit points below are checked
      // against it, so it has to be read first.
      long long type = 0, count = 1;
      if (!Take(o, "type", 0, 31, type, given)) return false;
      if (!given) return Fail("monster: give its type, as in type=3");
      if (!Take(o, "count", 1, 4, count, given)) return false;
      SetWordIn(obj.record, 1, kNameEnd);  // no possessions until the writer links them
      obj.record[4] = static_cast<uint8_t>(type);
      long long counter = 0;
      if (!Take(o, "counter", 0, 7, counter, given)) return false;
      // The type uses the low five bits and the counter the upper three: type=3 counter=2 gives 3
      // + 64 = 0x43.
      obj.record[4] = static_cast<uint8_t>(obj.record[4] | (counter << 5));
      obj.record[5] = count == 1 ? 255 : 0xe4;  // a lone monster in the middle, else one per place
      if (o.values.count("cells")) {
        o.used.insert("cells");
        std::vector<long long> vs;
        if (!IntList(o.values["cells"], "cells", 0, 3, 4, vs)) return false;
        if (static_cast<long long>(vs.size()) != count)
          return Fail("monster: cells= gives one place (0-3) for each of the " + std::to_string(count) +
                      " members");
        uint8_t b = 0;
        // Two bits for each member, the first member lowest: cells=2,0,1 gives 2 + 0 + 16 = 0x12.
        // Members that do not exist leave zeros.
        for (size_t k = 0; k < vs.size(); ++k) b = static_cast<uint8_t>(b | (vs[k] << (2 * k)));
        obj.record[5] = b;
      }
      if (!SetByteOption(obj, o, "cells-byte", 5)) return false;
      // One hit point each unless hp= says otherwise; IntList clears these defaults before it
      // reads.
      std::vector<long long> hp = {1, 1, 1, 1};
      if (o.values.count("hp")) {
        o.used.insert("hp");
        if (!IntList(o.values["hp"], "hp", 0, 65535, 4, hp)) return false;
        if (static_cast<long long>(hp.size()) != count)
          return Fail("monster: hp= gives the hit points of each of the " + std::to_string(count) + " members");
      }
      // Words 3 to 6 hold the hit points of the four possible members, with 0 for those beyond the
      // count.
      for (long long k = 0; k < 4; ++k)
        SetWordIn(obj.record, 3 + static_cast<int>(k), k < count ? static_cast<uint32_t>(hp[static_cast<size_t>(k)]) : 0);
      if (!SetField(obj, o, "fear", 7, 0, 4)) return false;
      // Stored as one less, so that 1 to 4 fit in two bits. The raw word7= is read after all of
      // these fields and replaces the count too.
      SetBitsIn(obj.record, 7, 5, 2, static_cast<uint32_t>(count - 1));
      if (o.values.count("facing")) {
        o.used.insert("facing");
        int f = 0;
        if (!Facing(o.values["facing"], f)) return false;
        SetBitsIn(obj.record, 7, 8, 2, static_cast<uint32_t>(f));
      }
      if (TakeFlag(o, "keep")) SetBitsIn(obj.record, 7, 10, 1, 1);
      if (TakeFlag(o, "hidden")) SetBitsIn(obj.record, 7, 11, 1, 1);
      if (!SetField(obj, o, "group-flags", 7, 12, 3) || !SetWordOption(obj, o, "word7", 7)) return false;
      break;
    }
    case BDB_WEAPON:
    case BDB_CLOTHING:
    case BDB_MISC: {
      // The types the object-information table describes (weapons from 23,
      // clothing from 69, misc items from 127, up to its 180 entries).
      long long type = 0;
      // The limits follow from the table's starts: 69 - 23 - 1 = 45 for weapons, 127 - 69 - 1 = 57
      // for clothing and 180 - 127 - 1 = 52 for misc items. A higher number would run into the
      // next kind's entries.
      const long long largest = db == BDB_WEAPON ? 45 : db == BDB_CLOTHING ? 57 : 52;
      if (!Take(o, "type", 0, largest, type, given)) return false;
      if (!given) return Fail(std::string(kind) + ": give its type, as in type=1");
      SetBitsIn(obj.record, 1, 0, 7, static_cast<uint32_t>(type));
      if (TakeFlag(o, "important")) SetBitsIn(obj.record, 1, 7, 1, 1);
      if (TakeFlag(o, "cursed")) SetBitsIn(obj.record, 1, 8, 1, 1);
      // Bits 0-8 are the same for the three kinds, the rest differ, so charges sit one bit higher
      // on a weapon than on clothing. Example: clothing with type=4 charges=5 broken gives 4 +
      // 0x0a00 + 0x2000 = 0x2a04.
      if (db == BDB_WEAPON) {
        if (TakeFlag(o, "poisoned")) SetBitsIn(obj.record, 1, 9, 1, 1);
        if (!SetField(obj, o, "charges", 1, 10, 4)) return false;
        if (TakeFlag(o, "broken")) SetBitsIn(obj.record, 1, 14, 1, 1);
        if (TakeFlag(o, "lit")) SetBitsIn(obj.record, 1, 15, 1, 1);
      } else if (db == BDB_CLOTHING) {
        if (!SetField(obj, o, "charges", 1, 9, 4)) return false;
        if (TakeFlag(o, "broken")) SetBitsIn(obj.record, 1, 13, 1, 1);
      } else {
        if (!SetField(obj, o, "subtype", 1, 9, 5) || !SetField(obj, o, "value", 1, 14, 2)) return false;
      }
      if (!SetWordOption(obj, o, "word1", 1)) return false;
      break;
    }
    case BDB_SCROLL: {
      if (!needText()) return false;
      // As with texts, the stored bit has the opposite sense of the word: 1 means that 'closed'
      // was not given.
      SetBitsIn(obj.record, 2, 0, 1, TakeFlag(o, "closed") ? 0 : 1);
      if (!SetField(obj, o, "spare-bits", 2, 1, 15)) return false;
      break;
    }
    case BDB_POTION: {
      long long type = 0;
      if (!Take(o, "type", 0, 20, type, given)) return false;
      if (!given) return Fail("potion: give its type, as in type=6");
      // The type is in bits 8-14 and the power in the low byte: type=6 power=40 gives 0x0628, and
      // 'important' makes it 0x8628.
      SetBitsIn(obj.record, 1, 8, 7, static_cast<uint32_t>(type));
      if (!SetField(obj, o, "power", 1, 0, 8)) return false;
      if (TakeFlag(o, "important")) SetBitsIn(obj.record, 1, 15, 1, 1);
      break;
    }
    case BDB_CHEST: {
      // Word 1 starts with the end mark here too, while what lies in the chest is known by the in=
      // labels of other objects. The type field that follows has no bits, so type=0 is accepted
      // and anything else is refused.
      SetWordIn(obj.record, 1, kNameEnd);
      // Only chest type 0 has its own entry in the object-information table.
      if (!SetField(obj, o, "type", 2, 1, 0) || !SetField(obj, o, "word2", 2, 0, 16) ||
          !SetByteOption(obj, o, "byte6", 6) || !SetByteOption(obj, o, "byte7", 7))
        return false;
      break;
    }
    case BDB_MISSILE: {
      if (obj.placement != Placement::CELL) return Fail("a missile lies on a square");
      const bool hasObject = o.values.count("object"), hasSpell = o.values.count("spell");
      // The two are equal when both are given or neither is; exactly one is needed.
      if (hasObject == hasSpell) return Fail("missile: give object=LABEL or spell=N");
      if (hasObject) {
        o.used.insert("object");
        // Word 1 is not filled in for an object. The label is kept, and Finish checks that it
        // names a loose object.
        obj.flyingObject = o.values["object"];
      } else {
        long long s = 0;
        if (!Take(o, "spell", 0, 127, s, given)) return false;
        // A spell is written in place of an object's name: spell=5 gives 0xff85, and the limit of
        // 127 ends at 0xffff.
        SetWordIn(obj.record, 1, 0xff80u + static_cast<uint32_t>(s));
      }
      if (!SetByteOption(obj, o, "energy", 4) || !SetByteOption(obj, o, "attack", 5) ||
          !SetWordOption(obj, o, "timer", 3))
        return false;
      break;
    }
    case BDB_CLOUD: {
      if (obj.placement != Placement::CELL) return Fail("a cloud lies on a square");
      long long type = 0;
      if (!Take(o, "type", 0, 127, type, given)) return false;
      if (!given) return Fail("cloud: give its type, as in type=8");
      // Type in bits 0-6, 'whole' in bit 7 and strength in the high byte: type=8 strength=200
      // whole gives 0xc888.
      SetBitsIn(obj.record, 1, 0, 7, static_cast<uint32_t>(type));
      if (TakeFlag(o, "whole")) SetBitsIn(obj.record, 1, 7, 1, 1);
      if (!SetField(obj, o, "strength", 1, 8, 8)) return false;
      break;
    }
    default:
      return Fail("unknown record kind");
  }
  // The late pass: whatever the kind's branch has not read by now is refused.
  if (!Leftover(o, kind)) return false;
  out_.objects.push_back(obj);
  return true;
}

namespace {

// The slots of a champion's possessions that have names; the rest by number.
const std::map<std::string, int>& SlotNames() {
  // The numbers left out, such as 8, 9, 11 and 12, have no name and are written as digits.
  static const std::map<std::string, int> names = {
      {"ready-hand", 0}, {"action-hand", 1}, {"head", 2},  {"torso", 3},  {"legs", 4},
      {"feet", 5},       {"pouch", 6},       {"neck", 10}, {"quiver", 7}, {"backpack", 13}};
  return names;
}

// The timers a game block may hold: those that name an object, and the
// database that object must be in.
struct GameTimerKind {
  // The word in the source, the number stored in the timer, and the database its object must be
  // in.
  const char* name;
  int type;
  int db;
};
// GameLine searches this by name and CheckGame by number, so no number may stand here twice with
// different databases. The message for an unknown kind repeats the names and has to follow any
// change.
constexpr GameTimerKind kGameTimerKinds[] = {
    {"missile-start", 48, BDB_MISSILE}, {"missile", 49, BDB_MISSILE},       {"cloud", 25, BDB_CLOUD},
    {"remove-cage", 24, BDB_CLOUD},     {"move-group", 60, BDB_MONSTER},    {"move-group-audible", 61, BDB_MONSTER}};

bool IsCarriedKind(int db) {
  return db == BDB_WEAPON || db == BDB_CLOTHING || db == BDB_SCROLL || db == BDB_POTION || db == BDB_CHEST ||
         db == BDB_MISC;
}

}  // namespace

// Reads one line of the game block. Labels are stored as text, and squares are checked for their
// range only, as the levels and objects may follow below the block; CheckGame does the rest.
bool Parser::GameLine(const std::vector<Token>& t) {
  SourceGame& g = out_.game;
  const std::string& kw = t[0].text;
  long long v = 0;
  if (kw == "end") {
    if (t.size() != 1) return Fail("'end' takes nothing after it");
    // The missing party is reported at the line that opened the block.
    if (!g.partyGiven) return FailAt(g.line, "the game block has no 'party L X Y FACING' line");
    gameOpen_ = false;
    return true;
  }
  if (kw == "party") {
    if (t.size() != 5) return Fail("party: give LEVEL X Y FACING");
    if (g.partyGiven) return Fail("the party is placed twice");
    if (!Number(t[1].text, "party level", 0, kLargestLevels - 1, v)) return false;
    g.level = static_cast<int>(v);
    if (!Number(t[2].text, "party x", 0, 31, v)) return false;
    g.x = static_cast<int>(v);
    if (!Number(t[3].text, "party y", 0, 31, v)) return false;
    g.y = static_cast<int>(v);
    if (!Facing(t[4].text, g.facing)) return false;
    // Set after all four values have been read, so that a party line with an error does not count
    // as given.
    g.partyGiven = true;
    g.partyLine = line_;
    return true;
  }
  if (kw == "time" || kw == "random") {
    if (t.size() != 2) return Fail(kw + ": give one number");
    // The time has 24 bits, the random number the full 32.
    if (!Number(t[1].text, kw, 0, kw == "time" ? 0xffffff : 0xffffffffLL, v)) return false;
    (kw == "time" ? g.time : g.random) = static_cast<uint32_t>(v);
    return true;
  }
  if (kw == "hand") {
    if (t.size() != 2 || t[1].quoted) return Fail("hand: give the label of one object");
    if (!g.hand.empty()) return Fail("the party holds one object in hand");
    g.hand = t[1].text;
    g.handLine = line_;
    return true;
  }
  if (kw == "champion") {
    if (t.size() < 2 || !t[1].quoted) return Fail("champion: give the name in quotes, then SLOT=LABEL for what it carries (and mana=, wisdom=, experience=, attributes=N)");
    if (g.champions.size() >= 4) return Fail("at most four champions");
    SourceChampion c;
    c.line = line_;
    c.name = t[1].text;
    // The length is counted in bytes.
    if (c.name.empty() || c.name.size() > 7) return Fail("champion: a name of 1 to 7 characters");
    std::set<int> slots;
    for (size_t i = 2; i < t.size(); ++i) {
      // The last test refuses an empty label, as in head= with nothing after it.
      const size_t eq = t[i].text.find('=');
      if (t[i].quoted || eq == std::string::npos || eq + 1 == t[i].text.size())
        return Fail("champion: " + QuotedInput(t[i].text) + " is not SLOT=LABEL");
      const std::string slot = t[i].text.substr(0, eq);
      // The names of the champion's own values are tried before the slots, since what follows them
      // is a number and not a label.
      if (slot == "health") {
        if (!Number(t[i].text.substr(eq + 1), "champion health", 0, 100, v)) return false;
        c.health = static_cast<int>(v);
        continue;
      }
      // A champion's mana, wisdom and experience in every skill.
      if (slot == "mana" || slot == "wisdom" || slot == "experience") {
        const int64_t limit = slot == "mana" ? 900 : slot == "wisdom" ? 240 : 99999999;
        if (!Number(t[i].text.substr(eq + 1), "champion " + slot, 0, limit, v)) return false;
        (slot == "mana" ? c.mana : slot == "wisdom" ? c.wisdom : c.experience) = static_cast<int>(v);
        continue;
      }
      if (slot == "attributes") {
        if (!Number(t[i].text.substr(eq + 1), "champion attributes", 0, 255, v)) return false;
        c.attributes = static_cast<int>(v);
        continue;
      }
      int n = 0;
      if (auto it = SlotNames().find(slot); it != SlotNames().end()) {
        n = it->second;
      } else {
        if (!Number(slot, "champion slot", 0, 29, v)) return false;
        n = static_cast<int>(v);
      }
      // Compares numbers, not spelling, so head= and 2= on one line are found to be the same slot.
      if (!slots.insert(n).second) return Fail("champion: slot " + std::to_string(n) + " is filled twice");
      c.possessions.emplace_back(n, t[i].text.substr(eq + 1));
    }
    g.champions.push_back(c);
    return true;
  }
  if (kw == "timer") {
    if (t.size() < 5) return Fail("timer: give KIND L X Y [time=T] object=LABEL");
    SourceTimer timer;
    timer.line = line_;
    const GameTimerKind* kind = nullptr;
    // `kind` stays null when no name matches; past the check it can be used freely.
    for (const GameTimerKind& k : kGameTimerKinds)
      if (t[1].text == k.name) kind = &k;
    if (!kind)
      return Fail("timer: " + QuotedInput(t[1].text) +
                  " is not a timer kind (missile, missile-start, cloud, remove-cage, move-group, move-group-audible)");
    timer.type = kind->type;
    if (!Number(t[2].text, "timer level", 0, kLargestLevels - 1, v)) return false;
    timer.level = static_cast<int>(v);
    if (!Number(t[3].text, "timer x", 0, 31, v)) return false;
    timer.x = static_cast<int>(v);
    if (!Number(t[4].text, "timer y", 0, 31, v)) return false;
    timer.y = static_cast<int>(v);
    // Direction and step are accepted for the two missile kinds only; on other timers they are
    // unknown settings, and the message lists them accordingly.
    const bool missile = kind->db == BDB_MISSILE;
    for (size_t i = 5; i < t.size(); ++i) {
      const size_t eq = t[i].text.find('=');
      if (t[i].quoted || eq == std::string::npos) return Fail("timer: " + QuotedInput(t[i].text) + " is not key=value");
      const std::string key = t[i].text.substr(0, eq), value = t[i].text.substr(eq + 1);
      if (key == "object") {
        timer.object = value;
      } else if (key == "time") {
        if (!Number(value, "time", 0, 0xffffff, v)) return false;
        timer.time = static_cast<uint32_t>(v);
      } else if (missile && (key == "direction" || key == "step")) {
        if (!Number(value, key, 0, key == "step" ? 15 : 3, v)) return false;
        (key == "step" ? timer.step : timer.direction) = static_cast<int>(v);
      } else {
        return Fail("timer: unknown setting " + QuotedInput(key) +
                    (missile ? " (object, time, direction, step)" : " (object, time)"));
      }
    }
    // A timer needs its object: CheckGame looks the label up and compares the object's database
    // with the kind's.
    if (timer.object.empty()) return Fail("timer: object=LABEL names what it acts on");
    g.timers.push_back(timer);
    return true;
  }
  return Fail("unknown line " + QuotedInput(kw) + " in the game block (party, time, random, champion, hand, timer, end)");
}

// Checks the game block against the finished levels and objects. Unlike Finish it stops at its
// first error, so one fault in the block can hide the next until it is put right.
bool Parser::CheckGame(const std::map<std::string, size_t>& labels) {
  const SourceGame& g = out_.game;
  if (!g.present) return true;
  // Tests the upper limits alone; GameLine has let no negative number through.
  auto inside = [this](int level, int x, int y) {
    if (level >= static_cast<int>(out_.levels.size())) return false;
    const SourceLevel& l = out_.levels[static_cast<size_t>(level)];
    return x < l.width && y < l.height;
  };
  if (!inside(g.level, g.x, g.y)) return FailAt(g.partyLine, "party: the square is outside the dungeon");
  // What the champions carry and the object in hand are in no chain, and
  // each is carried once.
  std::map<std::string, int> carried;
  // Shared by possessions and the hand, with `carried` common to both, so an object in hand that a
  // champion also carries is found. Each check depends on the one before: the label must exist
  // before its object's kind and placement can be looked at.
  auto carry = [&](int line, const std::string& label, const char* what) {
    auto it = labels.find(label);
    if (it == labels.end()) return FailAt(line, std::string(what) + ": no object has the label " + QuoteInput(label));
    const SourceObject& o = out_.objects[it->second];
    if (!IsCarriedKind(o.db))
      return FailAt(line, std::string(what) + ": " + label + " is a " + kDatabaseNames[o.db] + ", which cannot be carried");
    // An object on a square or in a container is already in a chain and would be in two places at
    // once.
    if (o.placement != Placement::LOOSE)
      return FailAt(line, std::string(what) + ": " + label + " must be 'loose' (in no chain)");
    if (auto [at, fresh] = carried.emplace(label, line); !fresh)
      return FailAt(line, std::string(what) + ": " + label + " is carried already on line " + std::to_string(at->second));
    return true;
  };
  for (const SourceChampion& c : g.champions)
    for (const auto& [slot, label] : c.possessions)
      if (!carry(c.line, label, "champion")) return false;
  if (!g.hand.empty() && !carry(g.handLine, g.hand, "hand")) return false;
  for (const SourceTimer& timer : g.timers) {
    if (!inside(timer.level, timer.x, timer.y)) return FailAt(timer.line, "timer: the square is outside the dungeon");
    auto it = labels.find(timer.object);
    if (it == labels.end()) return FailAt(timer.line, "timer: no object has the label " + QuoteInput(timer.object));
    int want = BDB_MISSILE;
    // The timer holds just its number, so the database is found through it. Several kinds share a
    // database, but each number has one.
    for (const GameTimerKind& k : kGameTimerKinds)
      if (k.type == timer.type) want = k.db;
    const int db = out_.objects[it->second].db;
    if (db != want)
      return FailAt(timer.line, "timer: " + timer.object + " is a " + kDatabaseNames[db] + "; this timer names a " +
                                    kDatabaseNames[want]);
  }
  return true;
}

// Runs once after the last line, when every level, label and reference is known. Most checks go on
// after an error, to report as much as possible at once; the result tells whether this method
// itself added any.
bool Parser::Finish() {
  const size_t before = errors_.size();
  SkinRecords();
  if (!named_) FailAt(1, "the source has no 'dungeon \"Name\"' line");
  // Returns at once, because the checks below use level 0.
  if (out_.levels.empty()) return FailAt(line_, "the dungeon has no level");
  for (size_t i = 0; i < out_.levels.size(); ++i)
    if (!out_.levels[i].mapRead) FailAt(out_.levels[i].line, "level " + std::to_string(i) + " has no map");
  if (!out_.startGiven) {
    FailAt(1, "the source has no 'start X Y FACING' line");
  } else {
    const SourceLevel& l0 = out_.levels[0];
    if (out_.startX >= l0.width || out_.startY >= l0.height)
      FailAt(startLine_, "start: square " + std::to_string(out_.startX) + "," + std::to_string(out_.startY) +
                             " is outside level 0");
  }
  if (out_.spellFilter != 0) {
    // The level lies in bits 10-15 of the packed location, as PackSourceLocation puts it.
    const int lv = static_cast<int>((out_.spellFilter >> 10) & 63);
    if (lv >= static_cast<int>(out_.levels.size())) FailAt(1, "spell-filter: there is no such level");
  }
  // Labels and what refers to them.
  std::map<std::string, size_t> labels;
  // Maps each label to its object's index. When a label is used twice the first object keeps it,
  // so later references have one meaning. Objects without a label are passed over, as nothing can
  // refer to them.
  for (size_t i = 0; i < out_.objects.size(); ++i) {
    const SourceObject& o = out_.objects[i];
    if (o.label.empty()) continue;
    if (labels.count(o.label)) {
      FailAt(o.line, "label " + QuotedInput(o.label) + " is already used on line " +
                         std::to_string(out_.objects[labels[o.label]].line));
      continue;
    }
    labels[o.label] = i;
  }
  // Turns false when a container is missing, cannot hold anything or is the object itself. The
  // walk for loops below looks labels up with [], which would quietly give object 0 for a label
  // that does not exist.
  bool containersKnown = true;
  for (SourceObject& o : out_.objects) {
    if (o.placement == Placement::CONTAINER) {
      auto it = labels.find(o.container);
      if (it == labels.end()) {
        containersKnown = false;
        FailAt(o.line, "in=" + QuoteInput(o.container) + ": no object has that label");
      } else {
        const int cdb = out_.objects[it->second].db;
        if (cdb != BDB_CHEST && cdb != BDB_MONSTER) {
          containersKnown = false;
          FailAt(o.line, "in=" + o.container + ": a " + kDatabaseNames[cdb] +
                             " holds nothing (only chests and monster groups do)");
        } else if (it->second == static_cast<size_t>(&o - out_.objects.data())) {
          containersKnown = false;
          FailAt(o.line, "a chest cannot hold itself");
        }
      }
    }
    if (o.db == BDB_MISSILE && !o.flyingObject.empty()) {
      auto it = labels.find(o.flyingObject);
      if (it == labels.end())
        FailAt(o.line, "object=" + QuoteInput(o.flyingObject) + ": no object has that label");
      else if (out_.objects[it->second].placement != Placement::LOOSE)
        FailAt(o.line, "object=" + o.flyingObject + ": a flying object must be 'loose' (in no chain)");
    }
    if (o.db == BDB_TELEPORTER) {
      // Takes the target apart again from the bytes Record filled: level in record[5], x in bits
      // 0-4 of word 1, y in bits 5-9. The masks drop the turn and scope bits above them.
      const int lv = o.record[5];
      const int tx = o.record[2] & 31, ty = ((o.record[2] | (o.record[3] << 8)) >> 5) & 31;
      if (lv >= static_cast<int>(out_.levels.size())) {
        FailAt(o.line, "teleporter: there is no target level " + std::to_string(lv));
        // Without a level there is no size to compare the square with.
        continue;
      }
      const SourceLevel& tl = out_.levels[static_cast<size_t>(lv)];
      if (tx >= tl.width || ty >= tl.height)
        FailAt(o.line, "teleporter: target " + std::to_string(tx) + "," + std::to_string(ty) +
                           " is outside level " + std::to_string(lv));
    }
  }
  // A chest inside a chest is allowed; containers that hold each other in a
  // loop are not.
  if (containersKnown)
    for (const SourceObject& o : out_.objects) {
      if (o.placement != Placement::CONTAINER) continue;
      // Follows the containers outwards until one is not itself in a container; a label met twice
      // means a loop. Example: with A in B and B in A, the walk from A notes B, then A, then meets
      // B again. Every object whose walk ends in the loop gets its own message.
      std::set<std::string> seen;
      const SourceObject* cur = &o;
      while (cur->placement == Placement::CONTAINER) {
        if (!seen.insert(cur->container).second) {
          FailAt(o.line, "in=" + o.container + ": containers hold each other in a loop");
          break;
        }
        cur = &out_.objects[labels[cur->container]];
      }
    }
  // The result can be ignored, since any error it found has been added to `errors_` and is counted
  // in the next line.
  CheckGame(labels);
  return errors_.size() == before;
}

// What builds but is most likely a mistake: a door square without its door,
// stairs with no level beyond them, a teleporter into stone, a text that no
// square shows.
void Parser::Warnings() {
  // Doors by level, x and y, gathered first so that the pass over all squares needs one lookup for
  // each door square.
  std::set<std::tuple<int, int, int>> doors;
  for (const SourceObject& o : out_.objects)
    if (o.db == BDB_DOOR && o.placement == Placement::CELL) doors.insert({o.level, o.x, o.y});
  // Stairs are matched by depth and not by level number, because several levels may lie at the
  // same depth.
  std::set<int> depths;
  for (const SourceLevel& l : out_.levels) depths.insert(l.depth);
  for (size_t i = 0; i < out_.levels.size(); ++i) {
    const SourceLevel& l = out_.levels[i];
    const int level = static_cast<int>(i);
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) {
        const uint8_t cell = l.cells[static_cast<size_t>(x * l.height + y)];
        const int room = cell >> kRoomShift;
        const std::string place = "level " + std::to_string(level) + ", row " + std::to_string(y) + ": ";
        const std::string square = std::to_string(x) + "," + std::to_string(y);
        if (room == BROOM_DOOR && !doors.count({level, x, y}))
          Warn(l.mapLine + 1 + y, place + "the door square at " + square + " has no 'door " +
                                      std::to_string(level) + " " + std::to_string(x) + " " + std::to_string(y) +
                                      "' line, so it is built without its door");
        if (room == BROOM_STAIRS) {
          const bool up = (cell & 4) != 0;
          // Bit 2 of a stairs cell means up, one depth less; otherwise one more. At depth 0 stairs
          // up give -1, which has a message of its own.
          const int beyond = l.depth + (up ? -1 : 1);
          if (beyond < 0 || !depths.count(beyond))
            Warn(l.mapLine + 1 + y, place + "the stairs " + (up ? "up" : "down") + " at " + square +
                                        " lead to no level (" +
                                        (beyond < 0 ? std::string("no level lies above depth 0")
                                                    : "no level has depth " + std::to_string(beyond)) +
                                        ")");
        }
      }
  }
  for (const SourceObject& o : out_.objects) {
    if (o.db == BDB_TELEPORTER) {
      // The level and the square can be used directly: Finish has refused targets outside the
      // dungeon, and Warnings does not run after an error.
      const int lv = o.record[5];
      const int tx = o.record[2] & 31, ty = ((o.record[2] | (o.record[3] << 8)) >> 5) & 31;
      const SourceLevel& tl = out_.levels[static_cast<size_t>(lv)];
      if ((tl.cells[static_cast<size_t>(tx * tl.height + ty)] >> kRoomShift) == BROOM_STONE)
        Warn(o.line, "teleporter: its target " + std::to_string(tx) + "," + std::to_string(ty) + " on level " +
                         std::to_string(lv) + " is solid stone");
    }
    if (o.db == BDB_TEXT && o.placement == Placement::LOOSE)
      Warn(o.line, "this text is never placed: it is 'loose', so no square shows it (only a script can use it)");
  }
}

bool ParseDungeonSource(const std::string& text, const std::string& fileName, DungeonSource& out,
                        std::string& error) {
  // Clears what the caller's object held. On failure `out` keeps the parts that were read, and
  // `error` holds all messages, one a line; on success `error` is not touched.
  out = DungeonSource();
  out.fileName = fileName;
  Parser p(fileName, out);
  if (!p.Run(text)) {
    error = p.error();
    return false;
  }
  return true;
}

bool LoadDungeonSource(const std::string& path, DungeonSource& out, std::string& error) {
  std::string text;
  // A file that cannot be read returns here with `out` unchanged, since the clearing happens in
  // ParseDungeonSource.
  if (!ReadWholeFile(path, kMaxSourceFileBytes, &text, &error)) return false;
  return ParseDungeonSource(text, path, out, error);
}

// Turns text into codes, one for each character and two for an escape. Letters lose their case:
// "Hi" and "HI" both give 7, 8. No end code is added, and after an error `codes` holds the part
// before the bad character.
bool EncodeDungeonText(const std::string& text, std::vector<uint8_t>& codes, std::string& error) {
  codes.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') codes.push_back(static_cast<uint8_t>(c - 'A'));
    else if (c >= 'a' && c <= 'z') codes.push_back(static_cast<uint8_t>(c - 'a'));
    else if (c == ' ') codes.push_back(kTextSpace);
    else if (c == '.') codes.push_back(kTextDot);
    else if (c == '\n') codes.push_back(kTextSeparator);
    else if (c == '{') {
      // {S n} or {L n}
      const size_t end = text.find('}', i);
      // The shortest escape, such as {S 5}, has its closing brace four places after the opening
      // one. That test comes before the two characters are looked at, so they are known to exist.
      if (end == std::string::npos || end < i + 4 || (text[i + 1] != 'S' && text[i + 1] != 'L') || text[i + 2] != ' ') {
        error = "an escape is written {S n} or {L n}";
        return false;
      }
      const std::string digits = text.substr(i + 3, end - i - 3);
      char* stop = nullptr;
      const long n = std::strtol(digits.c_str(), &stop, 10);
      // The upper limit is 31, and anything left after the digits is refused.
      if (digits.empty() || *stop != 0 || n < 0 || n > 31) {
        error = "an escape's number is 0-31";
        return false;
      }
      codes.push_back(text[i + 1] == 'S' ? kTextShortEscape : kTextLongEscape);
      codes.push_back(static_cast<uint8_t>(n));
      // Moves to the closing brace; the loop's own step then passes it.
      i = end;
    } else {
      error = std::string("character '") + static_cast<char>(c) +
              "' cannot be stored (letters, space, '.', \\n, {S n} and {L n} can)";
      return false;
    }
  }
  return true;
}

// Packs a place into 18 bits: y in bits 0-4, x in 5-9, level in 10-15 and position in 16-17.
// Example: level 2, x 5, y 7, position 1 gives 0x10000 + 0x800 + 0xa0 + 7 = 0x108a7. Values out of
// range are cut without an error, so callers check them first.
uint32_t PackSourceLocation(int level, int x, int y, int position) {
  return (static_cast<uint32_t>(position & 3) << 16) | (static_cast<uint32_t>(level & 63) << 10) |
         (static_cast<uint32_t>(x & 31) << 5) | static_cast<uint32_t>(y & 31);
}

}  // namespace builder
