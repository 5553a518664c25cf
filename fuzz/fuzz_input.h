// What the file readers' fuzz targets share: the input written to a file the
// reader opens, the same file each time (no folder made, no path built).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "support/temp_dir.h"

namespace fuzzinput {

// The run's own folder, made the current one: on a memory file system where
// there is one, since writing, truncating and closing a file for every input
// on a disk costs more than reading it does.
inline vyrtest::TempDir& ScratchFolder() {
  static const bool chosen = [] {
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    return true;
  }();
  (void)chosen;
  static vyrtest::TempDir dir;
  return dir;
}

// Replaces the file's contents with the input; traps when it cannot, as the
// run would then test nothing.
inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) __builtin_trap();
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace fuzzinput
