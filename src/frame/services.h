// The missing-service failure: what a service slot whose provider is not
// built into this program does when play depends on it. The service tables
// themselves live with their providers (display/sound_service.h,
// game/simulation_service.h, ...); see docs/architecture.md.
#pragma once

// The "Not built yet" box ("This version of vyr stops here: <what> is not
// built yet. ..."), and the program ends as after a fatal error.
void ReportMissingService(const char* what);
