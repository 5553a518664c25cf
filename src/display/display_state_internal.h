// The display's variables that only the display's own modules name. Each
// module sees its own through `using namespace display_internal;`; all of
// them are defined in display_state.cpp, beside the display's one reset
// (ResetDisplayState, display/registration.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// sound.cpp: the player's two images (the one playing and the one before it,
// kept alive while the host may still read them), the volume map and the
// divisor it was built for (0: none yet), the custom sound held, the sound
// filter's busy flag and the once-a-run reports.
struct SoundState {
  std::vector<uint8_t> current, previous;
  bool hasCurrent = false;
  uint8_t volumeMap[256] = {};
  int32_t volumeDivisor = 0;
  std::vector<uint8_t> customSamples;
  int32_t customLength = -1;  // -1: none held
  bool filterBusy = false;
  bool reportMissingSound = true;
  int rangeWarnings = 0;
};
extern SoundState soundState;

// title_entrance.cpp: the title's, the entrance's and the picture's state
// words and working memory (the routines are resumable).
struct TitleEntranceState {
  int16_t titleStep = 0;
  uint8_t* titleBlock = nullptr;  // the pool block, and its used part
  uint8_t* titleWork = nullptr;
  uint16_t titlePalette[16] = {};
  int16_t zoomFrame = 0;
  int16_t entranceStep = 0;
  int16_t viewStep = 0;
  int16_t doorsStep = 0;
  int16_t doorStep = 0;           // 1-31
  int16_t doorBlanks = 0;         // blanks left of the step
  int16_t pictureStep = 0;
  uint16_t pictureBlanks = 0;     // blanks left before the picture ends by itself
  uint8_t* doorFrames[8] = {};
  uint8_t* pristineDoors = nullptr;
  uint8_t* workingDoors = nullptr;
  uint8_t* rawItems[4] = {};      // items 4, 5, 535, 534
  int32_t rawSizes[4] = {};
  int32_t rawTotal = 0;
  int16_t leftDoor[4] = {}, rightDoor[4] = {};  // the moving rectangles, copies
  uint8_t levelMap[25] = {};
  uint8_t* levelColumns[5] = {};
};
extern TitleEntranceState titleEntrance;

}  // namespace display_internal
