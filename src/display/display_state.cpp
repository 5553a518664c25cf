// Every mutable variable of the display, and its one reset.
#include <cstring>

#include "display/alternate_creatures.h"
#include "display/custom_graphics.h"
#include "display/dialog_box.h"
#include "display/display_program.h"
#include "display/display_state_internal.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/message_area.h"
#include "display/level_graphics.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "display/portraits.h"
#include "display/registration.h"
#include "display/overlay.h"
#include "display/sections.h"
#include "display/vbl_task.h"
#include "display/view_furnishings.h"
#include "display/viewport.h"

namespace {

constexpr uint16_t kStandardPalette[16] = {0x777, 0x700, 0x070, 0x007, 0x111, 0x222,
                                           0x333, 0x444, 0x555, 0x000, 0x001, 0x010,
                                           0x100, 0x200, 0x020, 0x002};

}  // namespace

// The screens and palettes.
ScreenBuffers screenBuffers;
uint16_t standardPalette[16] = {0x777, 0x700, 0x070, 0x007, 0x111, 0x222, 0x333, 0x444,
                                0x555, 0x000, 0x001, 0x010, 0x100, 0x200, 0x020, 0x002};

// The memory pool.
uint8_t* gameHeap = nullptr;
PoolState pool;

// The graphics file and the custom graphics file.
GraphicsFileState graphicsFile;
int16_t customGraphicsFileHandle = -1;
CustomGraphicsReports customGraphicsReports;

// The view's buffers of the game tables.
ViewBuffers viewBuffers;

// The view: its random seed and kept pictures, the display programs' two
// stacks and their trace, the level graphics' slots and counts.
ViewState viewState;
CustomGraphicCache customGraphicCache;
AlternateMonsterGraphic alternateMonsterGraphics[kAlternateCreatureTypes][kAlternateVariants];
DisplayStacks displayStacks;
void (*displayProgramTrace)(const char* line) = nullptr;
LevelGraphicsState levelGraphics;

// The pointer, the blank task, the message area and the dialog boxes.
PointerState pointer;
VBLTaskState vblTask;
MessageAreaState messageArea;
DialogState dialog;

namespace display_internal {

std::string graphicsFileName = kGraphicsFileName;
GraphicsReleaseStep releaseSteps[kMaxGraphicsReleaseSteps];
int releaseStepCount = 0;
LzwRleDecoder itemDecoder;

uint8_t mainScreen[kScreenBytes];
FadeStep fadeState = FadeStep::kStart;
uint16_t* fadePalette = nullptr;
int16_t fadeSteps = 0;

TemporaryBlock temporaries[kTrackedTemporaries];
int temporaryDepth = 0;
int graphicRangeWarnings = 0;
int textTooLongShown = 0;
SectionReports sectionReports;
OverlayMessages overlayMessages;
SoundState soundState;
TitleEntranceState titleEntrance;

}  // namespace display_internal

SectionCache sectionCache;
ViewportOverlay viewportOverlay;
PortraitCache portraitCache;

// Kept by the reset: the screens, the pool with its temporary blocks and the
// view's buffers (given back by the game memory's release steps and by
// DestroyScreenBuffers), the main screen's pixels, the decoder (started afresh
// for every item) and the graphics file's name (vyrdata sets it after the
// reset).
void ResetDisplayState() {
  using namespace display_internal;
  std::memcpy(standardPalette, kStandardPalette, sizeof standardPalette);
  fadeState = FadeStep::kStart;
  fadeSteps = 0;
  fadePalette = nullptr;
  graphicsFile = GraphicsFileState();
  releaseStepCount = 0;
  CloseCustomGraphicsFile();
  customGraphicsReports = CustomGraphicsReports();
  graphicRangeWarnings = 0;
  pointer = PointerState();
  vblTask = VBLTaskState();
  messageArea = MessageAreaState();
  dialog = DialogState();
  textTooLongShown = 0;
  viewState = ViewState();
  ReleaseCustomGraphicCache();
  FreeAllAlternateMonsterGraphics();
  displayStacks = DisplayStacks();
  displayProgramTrace = nullptr;
  levelGraphics = LevelGraphicsState();
  FreeAllSections(sectionCache);  // the blocks it owns go with it
  sectionReports = SectionReports();
  FreeViewportOverlay(viewportOverlay);
  viewportOverlay = ViewportOverlay();
  overlayMessages = OverlayMessages();
  portraitCache = PortraitCache();
  soundState = SoundState();
  titleEntrance = TitleEntranceState();
}
