// A stand-in for the builder's extended features writer in these tests: the
// 512-byte header with its checks, the two index arrays and the game
// information, no scripts and no script level index.
#pragma once

#include <string>
#include <vector>

#include "builder/dungeon_writer.h"

namespace buildertest {

bool WriteTestSection(const builder::DungeonSectionInfo& info, std::vector<uint8_t>& out, std::string& error);

// Hooks the stand-in in for the life of the object.
class SectionWriterScope {
 public:
  explicit SectionWriterScope(builder::DungeonSectionWriter w = WriteTestSection)
      : previous_(builder::GetDungeonSectionWriter()) {
    builder::SetDungeonSectionWriter(w);
  }
  ~SectionWriterScope() { builder::SetDungeonSectionWriter(previous_); }

 private:
  builder::DungeonSectionWriter previous_;
};

}  // namespace buildertest
