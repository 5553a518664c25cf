/*
 * Finds the folder of the running program from the /proc/self/exe link, or "./" when it cannot be
 * read.
 */
#include <unistd.h>

#include <string>

#include "platform/platform.h"

namespace platform {

std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  const std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/') + 1);
}

}  // namespace platform
