/*
 * Lays out an extended features section as a 512-byte header followed by the index bytes, the
 * 16-bit index records, the game information and, when flags byte A has bit 0 set, the level
 * index, and parses the same layout back. The writer completes the header and its check, then
 * appends the bodies. The reader verifies that check before it takes any field, then moves one
 * offset through the bodies. No body's position is stored, so both functions must keep the same
 * order.
 */
#include "builder/extended_features_writer.h"

#include <cstring>

namespace builder {

namespace {

constexpr size_t kHeaderSize = 512;
// The 19 characters and the closing zero fill bytes 0-19, so the index count starts at 20.
constexpr char kName[20] = " Extended Features ";

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The check's own four bytes count as zero, so the result is the same before and after it is
// stored.
uint32_t HeaderCheckOf(const uint8_t* header) {
  uint8_t copy[kHeaderSize];
  std::memcpy(copy, header, kHeaderSize);
  std::memset(copy + 32, 0, 4);
  return SectionChecksum(copy, kHeaderSize);
}

std::vector<uint8_t> RecordBytes(const std::vector<uint16_t>& records) {
  std::vector<uint8_t> bytes;
  for (uint16_t r : records) {
    bytes.push_back(static_cast<uint8_t>(r));
    bytes.push_back(static_cast<uint8_t>(r >> 8));
  }
  return bytes;
}

}  // namespace

// Wraps modulo 2^32. Adding 11 makes zero bytes count too: no bytes give 0, a single zero byte
// gives 11.
uint32_t SectionChecksum(const uint8_t* bytes, size_t n) {
  uint32_t h = 0;
  for (size_t i = 0; i < n; ++i) h = h * 0xBB40E62Du + bytes[i] + 11u;
  return h;
}

void RefreshHeaderCheck(std::vector<uint8_t>& section) {
  if (section.size() < kHeaderSize) return;
  Put32(section, 32, HeaderCheckOf(section.data()));
}

std::vector<uint8_t> WriteExtendedFeaturesSection(const ExtendedFeaturesInput& in) {
  std::vector<uint8_t> out(kHeaderSize, 0);
  std::memcpy(out.data(), kName, sizeof kName);
  const std::vector<uint8_t> records = RecordBytes(in.indexRecord);
  // This one count also sizes the records for the reader, so indexRecord must have as many entries
  // as indexDatabase.
  Put32(out, 20, static_cast<uint32_t>(in.indexDatabase.size()));
  Put32(out, 24, SectionChecksum(in.indexDatabase.data(), in.indexDatabase.size()));
  Put32(out, 28, SectionChecksum(records.data(), records.size()));
  out[36] = static_cast<uint8_t>(in.version);
  out[37] = in.flagsA;
  // 38-39: no scripts; 40-43 zero.
  Put32(out, 44, static_cast<uint32_t>(in.gameInformation.size()));
  Put32(out, 48, in.mapDataSize);
  Put32(out, 52, in.graphicsSignature[0]);
  Put32(out, 56, in.graphicsSignature[1]);
  Put32(out, 60, static_cast<uint32_t>(in.spellFilterLocation));
  Put32(out, 64, in.flagsB);
  Put32(out, 68, static_cast<uint32_t>(in.overlay));
  for (int i = 0; i < 4; ++i) Put32(out, 72 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(in.overlayParameters[i]));
  Put32(out, 88, in.vyrGraphicsSignature[0]);
  Put32(out, 92, in.vyrGraphicsSignature[1]);
  std::memcpy(out.data() + 96, in.hintFileKey, sizeof in.hintFileKey);
  // Must follow the last header field; the bodies appended below are outside this check.
  RefreshHeaderCheck(out);

  out.insert(out.end(), in.indexDatabase.begin(), in.indexDatabase.end());
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), in.gameInformation.begin(), in.gameInformation.end());
  if (in.flagsA & 1) {
    for (const LevelIndexEntry& e : in.levelIndex) out.insert(out.end(), {e.level, e.slot, e.dsa});
    out.insert(out.end(), {255, 255, 255});
  }
  return out;
}

SectionReadResult ReadExtendedFeaturesSection(const uint8_t* data, size_t size) {
  SectionReadResult r;
  if (size < sizeof kName || std::memcmp(data, kName, sizeof kName) != 0) return r;
  // Returns a copy of the result with the fields read so far; size stays 0.
  auto damaged = [&r](const char* why) {
    r.status = SectionStatus::kDamaged;
    r.problem = why;
    return r;
  };
  if (size < kHeaderSize) return damaged("short header");
  const uint8_t* h = data;
  if (HeaderCheckOf(h) != Get32(h + 32)) return damaged("header check");
  ExtendedFeaturesInput& f = r.fields;
  const uint32_t count = Get32(h + 20);
  const uint32_t infoLength = Get32(h + 44);
  r.dsaCount = static_cast<uint16_t>(h[38] | h[39] << 8);
  f.version = static_cast<char>(h[36]);
  f.flagsA = h[37];
  f.mapDataSize = Get32(h + 48);
  f.graphicsSignature[0] = Get32(h + 52);
  f.graphicsSignature[1] = Get32(h + 56);
  f.spellFilterLocation = static_cast<int32_t>(Get32(h + 60));
  f.flagsB = Get32(h + 64);
  f.overlay = static_cast<int32_t>(Get32(h + 68));
  for (int i = 0; i < 4; ++i) f.overlayParameters[i] = static_cast<int32_t>(Get32(h + 72 + 4 * i));
  f.vyrGraphicsSignature[0] = Get32(h + 88);
  f.vyrGraphicsSignature[1] = Get32(h + 92);
  std::memcpy(f.hintFileKey, h + 96, sizeof f.hintFileKey);

  size_t at = kHeaderSize;
  // An entry takes one index byte and two record bytes, so a count of 100 needs 300 bytes after
  // the header. The 64-bit product cannot wrap, and this bound covers both reads below.
  if (count > 0xff80u || 3ull * count > size - at) return damaged("index count");
  f.indexDatabase.assign(data + at, data + at + count);
  if (SectionChecksum(data + at, count) != Get32(h + 24)) return damaged("index database check");
  at += count;
  if (SectionChecksum(data + at, 2ull * count) != Get32(h + 28)) return damaged("index record check");
  for (uint32_t i = 0; i < count; ++i) f.indexRecord.push_back(static_cast<uint16_t>(data[at + 2 * i] | data[at + 2 * i + 1] << 8));
  at += 2ull * count;
  if (r.dsaCount != 0) return damaged("scripts are not read here");
  if (infoLength > size - at) return damaged("game information length");
  f.gameInformation.assign(reinterpret_cast<const char*>(data + at), infoLength);
  at += infoLength;
  if (f.flagsA & 1) {
    for (;;) {
      if (size - at < 3) return damaged("level index without its end");
      const LevelIndexEntry e{data[at], data[at + 1], data[at + 2]};
      at += 3;
      // Any level above 63 ends the list, not just the 255 written here. The offset has already
      // passed the three end bytes, so the section's size includes them.
      if (e.level > 63) break;
      if (e.slot > 31) return damaged("level index slot");
      f.levelIndex.push_back(e);
    }
  }
  r.status = SectionStatus::kPresent;
  r.size = at;
  return r;
}

}  // namespace builder
