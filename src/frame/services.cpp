#include "frame/services.h"

#include <cstdio>

#include "frame/messages.h"

void ReportMissingService(const char* what) {
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s is not built into this program.", what);
  SystemError(0, buffer);
}
