/*
 * Passes the missing service's name unchanged to ReportNotBuilt.
 */
#include "frame/services.h"

#include <cstdio>

#include "frame/messages.h"

void ReportMissingService(const char* what) { ReportNotBuilt(what); }
