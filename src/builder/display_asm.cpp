// vyrasm: the assembler of display programs. It reads a program source (see
// data/display_programs.vasm for the language) and writes either the C++
// table of the built-in programs that the game compiles in, or a custom
// program set for the second graphics file (16-bit little-endian words; word 0
// names the start table). It links no game code.
//
//   vyrasm table SOURCE OUT.cpp
//   vyrasm set SOURCE OUT.bin
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCells = 21, kKinds = 8;
constexpr uint16_t kPush = 60016, kBranchZero = 60247, kBranchNonZero = 60248,
                   kJump = 60249;

const std::map<std::string, uint16_t>& Mnemonics() {
  static const std::map<std::string, uint16_t> m = {
      {"ret", 60000}, {"blit", 60001}, {"blit2", 60010}, {"text", 60002}, {"deco", 60003},
      {"floordeco", 60004}, {"ceilpit", 60005}, {"things", 60006}, {"hasbutton", 60011},
      {"button", 60012}, {"effect73", 60013}, {"markwall", 60014}, {"info1", 60015}, {"blitm", 60017},
      {"gfxm", 60018}, {"gfx", 60019}, {"field", 60020}, {"door", 60096}, {"lastdeco", 60236},
      {"hasinfo", 60237}, {"notext", 60238}, {"alloc", 60290}, {"toexp", 60292}, {"b4712", 60294},
      {"b4714", 60295}, {"release", 60299}, {"fromexp", 60300}, {"skin", 60302}, {"skinw0", 60310},
      {"skinw1", 60311}, {"skinw2", 60312}, {"skinw3", 60303}, {"skinw4", 60313}, {"skinw5", 60314},
      {"skinw6", 60315}, {"skinw7", 60304}, {"cellno", 60305}, {"maskpic", 60306}, {"sprite", 60307},
      {"skinitem", 60308}, {"cellskin", 60316}, {"scalesec", 60317}, {"swap", 60318}, {"drop", 60319},
      {"over", 60320}, {"rot", 60321}, {"dup", 60322}, {"qdup", 60323}, {"pick", 60324}, {"roll", 60325},
      {"add", 60326}, {"sub", 60327}, {"mul", 60338}, {"div", 60339}, {"eq", 60340}, {"gt", 60341},
      {"lt", 60342}, {"ugt", 60343}, {"not", 60344}, {"not2", 60347}, {"isneg", 60345},
      {"ispos", 60346}, {"and", 60348}, {"or", 60349}, {"parity", 60350}, {"virtmask", 60351},
      {"noitem", 60352}, {"dup2", 60353}, {"item6", 60356}, {"tor", 60357}, {"fromr", 60358},
      {"drop2", 60359}, {"secsize", 60360}, {"affmask", 60361}, {"shl", 60362},
  };
  return m;
}

// The constant opcode of a value, 0 when the value has none.
uint16_t ConstantOpcode(int v) {
  static std::map<int, uint16_t> m;
  if (m.empty()) {
    auto run = [&](int value, int op, int n) {
      for (int i = 0; i < n; ++i) m.emplace(value + i, static_cast<uint16_t>(op + i));
    };
    m.emplace(-1, 60296);
    m.emplace(0, 60009); m.emplace(1, 60008); m.emplace(2, 60007);
    run(3, 60085, 11);  // 3 to 13
    run(14, 60058, 12);  // 14 to 25
    run(26, 60032, 11);  // 26 to 36
    run(37, 60021, 10);  // 37 to 46
    m.emplace(47, 60031);
    run(48, 60070, 12);  // 48 to 59
    run(60, 60186, 8);   // 60 to 67
    run(68, 60240, 6);   // 68 to 73
    m.emplace(74, 60239);
    run(75, 60226, 10);
    m.emplace(85, 60250); m.emplace(86, 60251); m.emplace(87, 60256); m.emplace(88, 60257);
    m.emplace(89, 60254); m.emplace(90, 60255); m.emplace(91, 60252); m.emplace(92, 60253);
    m.emplace(93, 60293); m.emplace(94, 60301);
    run(1000, 60258, 13);
    m.emplace(1013, 60200); m.emplace(1014, 60198); m.emplace(1015, 60199); m.emplace(1016, 60195);
    m.emplace(1017, 60196); m.emplace(1018, 60197); m.emplace(1019, 60194); m.emplace(1020, 60202);
    m.emplace(1021, 60201); m.emplace(1022, 60291); m.emplace(1023, 60297);
    m.emplace(296, 60283); m.emplace(536, 60279); m.emplace(801, 60285); m.emplace(834, 60363);
    m.emplace(841, 60280); m.emplace(1042, 60286); m.emplace(1073, 60282); m.emplace(1081, 60284);
    m.emplace(13345, 60278); m.emplace(17170, 60281);
  }
  const auto it = m.find(v);
  return it == m.end() ? 0 : it->second;
}

// The view-reading opcodes that name their cell.
uint16_t CellOpcode(const std::string& name, int cell) {
  static const int kInfo3[15] = {4, 6, 5, 7, 9, 8, 12, 14, 13, 15, 17, 16, 18, 20, 19};
  static const int kPlace[17] = {4, 6, 5, -1, 7, 9, 8, -1, 12, 14, 13, 15, 17, 16, 18, 20, 19};
  static const int kInfo2[10] = {7, 9, 8, 12, 14, 13, 15, 17, 16, 20};
  static const int kInfo1[9] = {7, 9, 8, 12, 14, 13, 15, 17, 16};
  auto find = [&](const int* cells, int n, int first) -> uint16_t {
    for (int i = 0; i < n; ++i)
      if (cells[i] == cell) return static_cast<uint16_t>(first + i);
    return 0;
  };
  if (name == "info3") return find(kInfo3, 15, 60043);
  if (name == "xy") return find(kPlace, 17, 60097);
  if (name == "first") return find(kPlace, 17, 60114);
  if (name == "info2") return find(kInfo2, 10, 60203);
  if (name == "info1") return find(kInfo1, 9, 60213);
  if (name == "extra") {
    static const int kByEntry[18] = {60184, 60183, 60182, 60181, 60157, 60155, 60154, 60152, 60151,
                                     60149, 60148, 60167, 60165, 60164, 60162, 60161, 60159, 60158};
    return cell >= 0 && cell < 18 ? static_cast<uint16_t>(kByEntry[cell]) : 0;
  }
  return 0;
}

struct Macro {
  std::vector<std::string> params;
  std::vector<std::string> body;  // tokens
};

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "vyrasm: " << what << "\n";
  std::exit(1);
}

bool ParseNumber(const std::string& s, long* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtol(s.c_str(), &end, 0);
  return *end == '\0' && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-');
}

class Assembler {
 public:
  std::vector<uint16_t> words{0};  // word 0: the start table's offset
  int entries[kCells][kKinds];

  Assembler() {
    for (auto& row : entries)
      for (int& e : row) e = -1;
  }

  void Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    std::vector<std::string> tokens;
    std::string line;
    while (std::getline(in, line)) {
      const size_t c = line.find(';');
      if (c != std::string::npos) line.resize(c);
      std::istringstream ls(line);
      std::string t;
      while (ls >> t) tokens.push_back(t);
    }
    std::vector<std::string> flat;
    Expand(tokens, flat, 0);
    Assemble(flat);
  }

  void Finish() {
    int fallback = -1;
    if (labels_.count("nothing")) fallback = labels_["nothing"];
    for (auto& [at, label] : fixups_) {
      const auto it = labels_.find(label);
      if (it == labels_.end()) Fail("no label " + label);
      if (at.second) words[at.first] = static_cast<uint16_t>(it->second - (at.first + 1));
      else words[at.first] = static_cast<uint16_t>(it->second);
    }
    for (auto& [cellKind, label] : entryLabels_) {
      const auto it = labels_.find(label);
      if (it == labels_.end()) Fail("no label " + label);
      entries[cellKind.first][cellKind.second] = it->second;
    }
    for (auto& row : entries)
      for (int& e : row)
        if (e < 0) {
          if (fallback < 0) Fail("entries are missing and there is no label 'nothing'");
          e = fallback;
        }
    words[0] = static_cast<uint16_t>(words.size());
    for (auto& row : entries)
      for (int e : row) words.push_back(static_cast<uint16_t>(e));
  }

 private:
  std::map<std::string, Macro> macros_;
  std::map<std::string, int> labels_;
  std::vector<std::pair<std::pair<size_t, bool>, std::string>> fixups_;  // (word, relative) -> label
  std::vector<std::pair<std::pair<int, int>, std::string>> entryLabels_;
  int unique_ = 0;

  void Expand(const std::vector<std::string>& in, std::vector<std::string>& out, int depth) {
    if (depth > 16) Fail("macros nest too deep");
    for (size_t i = 0; i < in.size(); ++i) {
      const std::string& t = in[i];
      if (t == ".macro") {
        if (i + 1 >= in.size()) Fail(".macro without a name");
        Macro m;
        const std::string name = in[++i];
        // Parameters run to the end of the line; here they are the tokens
        // up to the first body token, which the source marks with '{'.
        while (++i < in.size() && in[i] != "{") m.params.push_back(in[i]);
        while (++i < in.size() && in[i] != "}") m.body.push_back(in[i]);
        if (i >= in.size()) Fail("macro " + name + " has no closing }");
        macros_[name] = m;
        continue;
      }
      const auto it = macros_.find(t);
      if (it == macros_.end()) {
        out.push_back(t);
        continue;
      }
      const Macro& m = it->second;
      if (m.params.size() > in.size() - i - 1) Fail("macro " + t + " lacks arguments");
      std::vector<std::string> args(in.begin() + static_cast<long>(i) + 1,
                                    in.begin() + static_cast<long>(i + 1 + m.params.size()));
      i += m.params.size();
      char name[16];
      std::snprintf(name, sizeof name, "_%d", ++unique_);
      const std::string u = name;
      std::vector<std::string> body;
      for (const std::string& b : m.body) {
        // \NAME becomes its argument (the longest parameter name that fits),
        // \@ the use's own name.
        std::string out;
        for (size_t at = 0; at < b.size();) {
          if (b[at] != '\\') {
            out += b[at++];
            continue;
          }
          if (at + 1 < b.size() && b[at + 1] == '@') {
            out += u;
            at += 2;
            continue;
          }
          size_t best = m.params.size(), bestLength = 0;
          for (size_t p = 0; p < m.params.size(); ++p)
            if (b.compare(at + 1, m.params[p].size(), m.params[p]) == 0 && m.params[p].size() > bestLength) {
              best = p;
              bestLength = m.params[p].size();
            }
          if (best == m.params.size()) Fail("unknown parameter in " + b);
          out += args[best];
          at += 1 + bestLength;
        }
        body.push_back(out);
      }
      Expand(body, out, depth + 1);
    }
  }

  void Emit(uint16_t w) { words.push_back(w); }

  void Assemble(const std::vector<std::string>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string& t = tokens[i];
      auto next = [&]() -> const std::string& {
        if (i + 1 >= tokens.size()) Fail("missing operand after " + t);
        return tokens[++i];
      };
      long v;
      if (t.back() == ':') {
        const std::string name = t.substr(0, t.size() - 1);
        if (labels_.count(name)) Fail("label " + name + " twice");
        labels_[name] = static_cast<int>(words.size());
      } else if (t == ".entry") {
        long cell, kind;
        if (!ParseNumber(next(), &cell) || !ParseNumber(next(), &kind) || cell < 0 || cell >= kCells || kind < 0 ||
            kind >= kKinds)
          Fail(".entry needs a cell 0-20 and a kind 0-7");
        entryLabels_.push_back({{static_cast<int>(cell), static_cast<int>(kind)}, next()});
      } else if (t == ".word") {
        if (!ParseNumber(next(), &v)) Fail(".word needs a number");
        Emit(static_cast<uint16_t>(v));
      } else if (t == "bz" || t == "bnz" || t == "jmp") {
        Emit(t == "bz" ? kBranchZero : t == "bnz" ? kBranchNonZero : kJump);
        fixups_.push_back({{words.size(), true}, next()});
        Emit(0);
      } else if (t == "call") {
        fixups_.push_back({{words.size(), false}, next()});
        Emit(0);
      } else if (t == "push") {
        if (!ParseNumber(next(), &v)) Fail("push needs a number");
        Emit(kPush);
        Emit(static_cast<uint16_t>(v));
      } else if (ParseNumber(t, &v)) {
        const uint16_t op = ConstantOpcode(static_cast<int>(v));
        if (op) {
          Emit(op);
        } else {
          Emit(kPush);
          Emit(static_cast<uint16_t>(v));
        }
      } else if (const size_t at = t.find('@'); at != std::string::npos) {
        long cell;
        if (!ParseNumber(t.substr(at + 1), &cell)) Fail("bad cell in " + t);
        const uint16_t op = CellOpcode(t.substr(0, at), static_cast<int>(cell));
        if (!op) Fail("no opcode for " + t);
        Emit(op);
      } else if (const auto it = Mnemonics().find(t); it != Mnemonics().end()) {
        Emit(it->second);
      } else {
        Fail("unknown word " + t);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "table" && std::string(argv[1]) != "set")) {
    std::cerr << "usage: vyrasm table SOURCE OUT.cpp | vyrasm set SOURCE OUT.bin\n";
    return 2;
  }
  Assembler a;
  a.Read(argv[2]);
  a.Finish();
  if (a.words.size() > 60000) Fail("the programs do not fit below the first opcode");
  const std::string out = argv[3];
  if (std::string(argv[1]) == "set") {
    std::ofstream f(out, std::ios::binary);
    for (uint16_t w : a.words) {
      const char b[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
      f.write(b, 2);
    }
    return f ? 0 : 1;
  }
  std::ostringstream s;
  s << "// Written by vyrasm from " << argv[2] << "; do not edit.\n"
    << "#include \"display/display_program.h\"\n\n"
    << "const uint16_t kBuiltinProgramWords[] = {";
  for (size_t i = 0; i < a.words.size(); ++i) s << (i % 12 ? " " : "\n    ") << a.words[i] << ",";
  s << "\n};\nconst int32_t kBuiltinProgramWordCount = " << a.words.size() << ";\n"
    << "const uint16_t kBuiltinDisplayPrograms[kViewCellCount][kViewCellKinds] = {\n";
  for (const auto& row : a.entries) {
    s << "    {";
    for (int k = 0; k < kKinds; ++k) s << row[k] << (k + 1 < kKinds ? ", " : "");
    s << "},\n";
  }
  s << "};\n";
  std::ofstream f(out);
  f << s.str();
  return f ? 0 : 1;
}
