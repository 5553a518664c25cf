// Files read and written as a whole, by the game and by the data builder.
//
// Reading: only a regular file is opened, and only up to the size its kind of
// file may have; a directory, a device, a FIFO or a socket is refused without
// being read (a FIFO is not even waited on), with one line that names the
// file and says what it is.
//
// Writing: the bytes go to a temporary file in the target's own folder; every
// write, the flush, the sync and the close are checked, and only then is the
// temporary file renamed over the target. On any failure the temporary file
// is removed and the old file, if there was one, is left as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The most each kind of file may hold.
constexpr int64_t kMaxConfigFileBytes = int64_t{4} << 20;
constexpr int64_t kMaxGameFileBytes = int64_t{64} << 20;     // dungeons, saves, graphics
constexpr int64_t kMaxPlayFileBytes = int64_t{64} << 20;     // play and record files
constexpr int64_t kMaxSourceFileBytes = int64_t{64} << 20;   // the builder's dungeon sources

// Opens path for reading (or reading and writing) when it is a regular file
// of at most maxBytes. The descriptor, or -1 with *why set to one line naming
// the file: "NAME cannot be opened", "NAME is a directory", "NAME is a
// device", "NAME is a FIFO", "NAME is a socket" or "NAME is larger than N
// bytes".
// *refused (when given) is set when the file is there but is not one to read
// (its kind or its size), and cleared when it could not be opened at all.
int OpenRegularFile(const std::string& path, bool forWriting, int64_t maxBytes, std::string* why,
                    bool* refused = nullptr);
// The same as a stream opened with the mode (its buffer not yet chosen: the
// file layer's entry gives it one).
std::FILE* OpenRegularStream(const std::string& path, const char* mode, int64_t maxBytes, std::string* why,
                             bool* refused = nullptr);

// The whole file; false with *why set as above (or "NAME cannot be read").
bool ReadWholeFile(const std::string& path, int64_t maxBytes, std::string* bytes, std::string* why);
bool ReadWholeFile(const std::string& path, int64_t maxBytes, std::vector<uint8_t>* bytes, std::string* why);

// Writes the target through a temporary file in its folder: write puts the
// contents on the stream and returns false when it failed. False with *why
// set ("NAME cannot be created", "NAME cannot be written") when anything
// failed; the target is then unchanged and no temporary file is left.
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         std::string* why);
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* why);

// The name of the temporary file that the last WriteFileAtomically used
// (tests: it must be gone afterwards).
const std::string& LastTemporaryFileName();
