// A readable source built into vyrdata (a table of data/), parsed once when
// first asked for. A built-in source that does not parse is a fault of the
// build: vyrdata names the file and the line and ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace builder {

template <typename Table>
const Table& ParsedBuiltInSource(const char* text, const char* file,
                                 bool (*parse)(const std::string&, Table*, std::string*)) {
  static const Table table = [&] {
    Table t;
    std::string error;
    if (!parse(text, &t, &error)) {
      std::fprintf(stderr, "vyrdata: %s:%s\n", file, error.c_str());
      std::exit(1);
    }
    return t;
  }();
  return table;
}

}  // namespace builder
