// Writes the seed images of the saved-timers fuzz target into a directory.
#include <cstdio>

#include "game/timer_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: timer_queue_seeds DIRECTORY\n");
    return 2;
  }
  if (!vyrtest::WriteTimerImageSeeds(argv[1])) {
    std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
