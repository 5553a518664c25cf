// The display's variables that only the display's own modules name. Each
// module sees its own through `using namespace display_internal;`; all of
// them are defined in display_state.cpp, beside the display's one reset
// (ResetDisplayState, display/registration.h).
#pragma once

#include <cstdint>
#include <string>

#include "display/graphics_file.h"
#include "display/lzw.h"
#include "display/planar.h"

namespace display_internal {

// graphics_file.cpp: the name the file is opened by, the release steps of
// the cached graphics, and the one decoder of the program (items are decoded
// one at a time).
extern std::string graphicsFileName;
extern GraphicsReleaseStep releaseSteps[kMaxGraphicsReleaseSteps];
extern int releaseStepCount;
extern LzwRleDecoder itemDecoder;

// planar.cpp: the main screen, and the fade's state.
extern uint8_t mainScreen[kScreenBytes];
// The steps of FadePalette (its state word).
enum class FadeStep : int16_t { kStart = 0, kFading = 1 };
extern FadeStep fadeState;
extern uint16_t* fadePalette;
extern int16_t fadeSteps;

// pool.cpp: the temporary blocks not yet given back, newest last, to check
// that they come back in order and with their own lengths.
struct TemporaryBlock {
  uint8_t* block;
  int32_t length;
};
constexpr int kTrackedTemporaries = 256;
extern TemporaryBlock temporaries[kTrackedTemporaries];
extern int temporaryDepth;
// The once-a-run warning of a graphic number out of range.
extern int graphicRangeWarnings;
// dungeon_text.cpp: the once-a-run warning of a text too long for its buffer.
extern int textTooLongShown;

// sections.cpp: the two "Design Error" boxes, each shown once a run.
struct SectionReports {
  bool maskExists = false;
  bool affineMaskExists = false;
};
extern SectionReports sectionReports;
// overlay.cpp: the overlay loader's boxes, on until one of them switches
// them off for the run.
struct OverlayMessages {
  bool on = true;
};
extern OverlayMessages overlayMessages;

}  // namespace display_internal
