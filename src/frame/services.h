// The missing-service failure: what a service slot whose provider is not
// built into this program does when play depends on it. The service tables
// themselves live with their providers (display/sound_service.h,
// game/simulation_service.h, ...); see docs/architecture.md.
#pragma once

// SystemError 0 "<what> is not built into this program.": the box, and the
// program ends.
void ReportMissingService(const char* what);
