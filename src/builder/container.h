// The main graphics file's container: the item index in its big- or
// little-endian form, then the items back to back, each stored as it is or
// packed (a run-length stage, then the 9-to-12-bit LZW code stream of the
// Unix compress program without its header).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

struct GraphicsItem {
  std::vector<uint8_t> bytes;
  bool mayPack = true;  // item 0 is read as stored and is never packed
};

struct ContainerOptions {
  bool littleEndian = false;
  bool pack = false;  // pack every item that may be packed and gets smaller
};

// Run-length stage: a literal 0x90 becomes 0x90 0x00; a run of 3 to 255 of
// another byte b becomes b 0x90 count.
std::vector<uint8_t> EncodeRunLength(const std::vector<uint8_t>& data);

// The LZW stage: codes of 9 to 12 bits, least significant bit first, in
// chunks of `width` bytes, clear code 256 (sent when the dictionary is full),
// first free code 257. Every width change and every clear ends its chunk.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& data);

// Both stages.
std::vector<uint8_t> PackItem(const std::vector<uint8_t>& data);

// The whole file. False with a reason when an item is larger than 65535
// bytes or the count cannot be written (384 in the big-endian form, or fewer
// than one item).
bool WriteGraphicsContainer(const std::vector<GraphicsItem>& items, const ContainerOptions& options,
                            std::vector<uint8_t>& out, std::string& error);

}  // namespace builder
