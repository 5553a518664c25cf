// Every mutable variable of the frame, and its one reset.
#include <cstring>
#include <string>

#include "common/game_record.h"
#include "frame/config.h"
#include "frame/dispatcher.h"
#include "frame/file_access.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/frame_state_internal.h"
#include "frame/helpers.h"
#include "frame/host.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/paint.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/routines.h"
#include "frame/screen_areas.h"
#include "frame/settings.h"
#include "frame/trace.h"
#include "frame/vbl.h"
#include "frame/window.h"

namespace {

// The built-in default of the cipher key setting.
constexpr uint8_t kDefaultCipherKey[kFileCipherKeyLength] = {0x56, 0x79, 0x72, 0x2d, 0x68, 0x69, 0x64, 0x65};

}  // namespace

// The host shell.
namespace frame_internal {
const platform::Api* api = nullptr;
bool quitPosted = false;
}  // namespace frame_internal

// The routines.
RoutineResultSlots RoutineResults;
namespace frame_internal {
// ResetFrame returns only depth and eventCount to 0. The contents of frames and events stay
// behind, so an entry at or above its count is stale and must be written before it is read.
RoutineFunction registry[kRoutineIdCount] = {};
RoutineFrame frames[kRoutineStackFrames];
int depth = 0;
EngineEvent events[kEventStackSlots];
int eventCount = 0;
int waitForVBLState = 0;
uint32_t waitForVBLSaved = 0;
int waitVBLsState = 0;
int32_t waitVBLsCounter = 0;
}  // namespace frame_internal

// The blank emulation and pacing.
int vblPerTimerTick = 10;
int vblMultiplier = 1;
int quickPlay = 0;
uint32_t vblCount = 0;
bool vblTaskEnabled = false;
int gameSpeed = 4;
int soundVolume = 0;
int32_t SpeedTable[7] = {};
VolumeEntry volumeTable[5] = {};
namespace frame_internal {
uint64_t referenceTime = 0;
uint64_t realBlanks = 0;
uint64_t emulatedBlanks = 0;
uint32_t lastTick = 0;
uint64_t tickHigh = 0;
bool synchronised = false;
bool nothingWasDue = false;
// Has a meaning only while nothingWasDue is true; the 0 here is no tick count to compare with.
uint32_t nothingDueAt = 0;
}  // namespace frame_internal

// The message dispatcher.
int uiDispatchEnabled = 1;
GamePoint lastStylusPoint = {0, 0};
LastKeyDown lastKeyDown = {0, 0};
bool focusFreezePending = false;
int holdWindowX = -1, holdWindowY = -1, holdTicks = 0;
namespace frame_internal {
int lastCharacter = 0;
}  // namespace frame_internal

// The settings.
bool hideTime = false;
bool hideMenu = false;
bool hideTaskBar = false;
bool regionMapping = false;
int displaySize = 1;
int32_t inputContext = 1;
bool recordRequested = false;
bool recordStoppedByUser = false;
bool playerClock = false;
// The one switch of this group that starts true, which is why ResetFrame sets it apart from the
// chained assignments to false.
bool extraTicks = true;  // on at start; PLAY= and the menu clear it
bool qkRules = false;
bool noSound = false;
bool directXOption = false;
bool autoEnlarge = false;

// The configuration (config.txt and the command line).
bool repeatPlayback = false;
// The starting values of this group are written twice, here and in ResetFrame. A default changed
// in one place only would make the first run differ from the runs after a reset.
std::string dungeonPath = "dungeon.dat";
std::string playFilePath = "Playfile.log";
bool playOnStart = false;
bool fullScreen = false;
bool recordOnStart = false;
bool noRecord = false;
int32_t windowSizeWords[4] = {};
bool gameActive = false;
std::string configuredDirectory;
WindowRectangle windowRectangle;
namespace frame_internal {
bool playStarted = false;
}  // namespace frame_internal

// The key map and the key queue.
KeyMapTable keyMapTable;
namespace frame_internal {
int32_t keySlots[3] = {};
int readIndex = 0;
int writeIndex = 0;
}  // namespace frame_internal

// The screen areas.
ScreenArea screenAreas[kScreenAreaCount];
// The definition of screenAreas above names no built-in areas: ResetFrame copies them in from
// kBuiltInScreenAreas, so it has to run before the areas are used.
int32_t screenType = 0;
ScreenAreaList currentScreenAreas;
bool forceFullRepaint = false;

// The record file.
RecordFile recordFile;
int32_t recordedCommandCount = 0;
const char* versionText = "";
uint32_t graphicsSignature = 0;
uint32_t vyrGraphicsSignature = 0;
uint32_t dungeonSignature = 0;
uint32_t versionSignature = 0;
namespace frame_internal {
bool queueFullWarned = false;
}  // namespace frame_internal

// The file signatures.
uint32_t graphicsSignatureSecond = 0;
uint32_t vyrGraphicsSignatureSecond = 0;
uint32_t savedGraphicsSignature[2] = {0, 0};
int16_t expectedGraphicsCheck = 0;
uint32_t savedVyrGraphicsSignature[2] = {0, 0};
uint16_t expectedVyrGraphicsCheck = 0;
bool vyrGraphicsCheckSuppressed = false;

// The play file.
Playback playback;
// The definitions do not say how wide the tuples are. ResetFrame does, through InitTupleTable: 3
// for the triples, 2 for the pairs and the checks.
PlaybackTupleTable playTriples, playPairs, playChecks;
bool checkDungeonSignature = false;
bool playbackEyePress = false;
bool noSleep = false;
namespace frame_internal {
bool signatureWarned[4] = {};
// Any value of 0 or more is taken for an open file, which ResetFrame closes; -1 stands for none.
int16_t annotationHandle = -1;
int32_t nextAnnotationTime = -1;
bool annotationOpened = false;
}  // namespace frame_internal

// The traces and the scratch buffer.
int16_t traceFile = -1;
bool timerTrace = false;
bool attackTrace = false;
bool aiTrace = false;
bool dsaTrace = false;
bool graphicTrace = false;
uint8_t* scratchBuffer = nullptr;
int32_t scratchBufferSize = 0;
namespace frame_internal {
bool traceFailureReported = false;
}  // namespace frame_internal

// The file layer.
FileTable fileTable;
std::string defaultDirectory;
std::string secondDirectory;
std::string programDirectory;
FileFaults fileFaults;
// Repeats the bytes of kDefaultCipherKey, from which ResetFrame restores the key. The two lists
// must change together, or files enciphered before and after a reset would use different keys.
uint8_t fileCipherKey[kFileCipherKeyLength] = {0x56, 0x79, 0x72, 0x2d, 0x68, 0x69, 0x64, 0x65};
namespace frame_internal {
std::string openRefusal;
std::string lastTemporary;
}  // namespace frame_internal

// The painter.
WindowPicture windowPicture;
PaintStatistics lastPaint;
uint8_t colourChannelRed[512], colourChannelGreen[512], colourChannelBlue[512];
namespace frame_internal {
// Not cleared by ResetFrame: palettesKnown going false is what marks these words as stale, so they
// must not be compared while it is false.
uint16_t lastPalettes[2][16];
bool palettesKnown = false;
// Differs from the 0 that screenType starts with, so a comparison of the two at the first paint
// finds a change.
int32_t lastScreenType = -1;
std::vector<uint8_t> keptPixels[kScreenAreaCount];
bool keptValid[kScreenAreaCount];
std::vector<uint8_t> owner;
bool areaUncovered[kScreenAreaCount];
std::vector<uint8_t> lastPaintedScreen;
// The paint numbers in keptPlaces count on this serial, so ResetFrame sets both back together. An
// old number kept beside a restarted serial could pass for a recent paint.
uint64_t paintSerial = 0;
KeptPlace keptPlaces[kScreenAreaCount];
}  // namespace frame_internal

// Messages and boxes.
PrintlineList printlineList;
bool cursorShown = true;
const char* searchPathHelp = nullptr;
namespace frame_internal {
bool fatalPending = false;
bool paintingUnderBox = false;
SystemErrorCode lastCode = 0;
}  // namespace frame_internal

// The helpers: the generator's counters, the allocator's test switch, the
// screen's base.
int32_t randomDrawCount = 0;
// A fixed seed, set again by ResetFrame, so SecondaryRandom gives the same sequence after each
// reset.
uint32_t secondarySeed = 12345;
uint32_t redrawRequestCount = 0;
namespace frame_internal {
// Counts down by one at each AllocateMemory or ReallocateMemory call that it makes fail; at 0 both
// work normally.
int failAllocations = 0;
void* screenBase = nullptr;
}  // namespace frame_internal

// The window.
std::string gameInformationText;
int32_t inPlay = 0;

// Kept by the reset: the backend (api), the registered routines (registry),
// the screen's base (screenBase), the colour channels (built once by the
// painter), the help text of the search path (searchPathHelp) and the
// version text (versionText), which start-up sets.
void ResetFrame() {
  using namespace frame_internal;
  // A variable defined above that is neither set below nor emptied by one of the calls carries its
  // value into the next run. A new variable therefore needs a line here or a place in the list of
  // kept ones.
  quitPosted = false;
  fatalPending = false;
  paintingUnderBox = false;
  lastCode = 0;

  depth = 0;
  eventCount = 0;
  RoutineResults = RoutineResultSlots();
  waitForVBLState = 0;
  waitForVBLSaved = 0;
  waitVBLsState = 0;
  waitVBLsCounter = 0;

  referenceTime = realBlanks = emulatedBlanks = 0;
  synchronised = false;
  lastTick = 0;
  tickHigh = 0;
  nothingWasDue = false;
  nothingDueAt = 0;
  vblPerTimerTick = 10;
  vblMultiplier = 1;
  quickPlay = 0;
  vblCount = 0;
  vblTaskEnabled = false;
  gameSpeed = 4;
  soundVolume = 0;
  InitPacingTables();

  uiDispatchEnabled = 1;
  lastStylusPoint = {0, 0};
  lastKeyDown = {0, 0};
  focusFreezePending = false;
  holdWindowX = holdWindowY = -1;
  holdTicks = 0;
  lastCharacter = 0;

  hideTime = hideMenu = hideTaskBar = regionMapping = false;
  displaySize = 1;
  inputContext = 1;
  recordRequested = recordStoppedByUser = false;
  playerClock = qkRules = noSound = directXOption = autoEnlarge = false;
  extraTicks = true;

  repeatPlayback = false;
  dungeonPath = "dungeon.dat";
  playFilePath = "Playfile.log";
  playOnStart = fullScreen = recordOnStart = noRecord = gameActive = false;
  for (int32_t& w : windowSizeWords) w = 0;
  configuredDirectory.clear();
  windowRectangle = WindowRectangle();
  playStarted = false;
  FreeKeyMapTable(&keyMapTable);

  // The indices meet at 0 again, while the codes still lying in keySlots are left as they are.
  readIndex = writeIndex = 0;

  for (int i = 0; i < kScreenAreaCount; ++i) screenAreas[i] = kBuiltInScreenAreas[i];
  currentScreenAreas = ScreenAreaList();
  screenType = 0;
  forceFullRepaint = false;

  // The close comes before the assignment, because a fresh RecordFile would no longer describe the
  // file that is open. ClosePlayback and the playback assignment below follow the same order.
  CloseRecordFile();
  recordFile = RecordFile();
  recordedCommandCount = 0;
  graphicsSignature = vyrGraphicsSignature = dungeonSignature = versionSignature = 0;
  queueFullWarned = false;

  graphicsSignatureSecond = vyrGraphicsSignatureSecond = 0;
  savedGraphicsSignature[0] = savedGraphicsSignature[1] = 0;
  expectedGraphicsCheck = 0;
  savedVyrGraphicsSignature[0] = savedVyrGraphicsSignature[1] = 0;
  expectedVyrGraphicsCheck = 0;
  vyrGraphicsCheckSuppressed = false;

  ClosePlayback();
  playback = Playback();
  InitTupleTable(&playTriples, 3);
  InitTupleTable(&playPairs, 2);
  InitTupleTable(&playChecks, 2);
  checkDungeonSignature = playbackEyePress = noSleep = false;
  for (bool& w : signatureWarned) w = false;
  // The handle is tested and closed before it is overwritten with -1; the other way round the file
  // would stay open with nothing left to name it.
  if (annotationHandle >= 0) textfile::Close(annotationHandle);
  annotationHandle = -1;
  nextAnnotationTime = -1;
  annotationOpened = false;

  // The record, play, annotation and trace files are closed by their own modules before
  // CloseEveryFile sweeps the table. After the sweep their handles would name freed entries.
  CloseTraceFile();
  traceFailureReported = false;
  timerTrace = attackTrace = aiTrace = dsaTrace = false;
  graphicTrace = false;
  FreeScratchBuffer();

  // Closes persistent files too, unlike CloseAllFiles. It must precede the loop below, since
  // FreeFileEntry forgets a stream without closing it; the loop also covers entry 0, which is
  // outside the handles 1 to 7.
  CloseEveryFile();
  for (FileEntry& e : fileTable.entries) FreeFileEntry(e);
  defaultDirectory.clear();
  secondDirectory.clear();
  programDirectory.clear();
  // Reset only after the closes above, which therefore still run under whatever fault counts a
  // test has left.
  fileFaults = FileFaults{};
  openRefusal.clear();
  lastTemporary.clear();
  std::memcpy(fileCipherKey, kDefaultCipherKey, sizeof fileCipherKey);

  windowPicture = WindowPicture();
  lastPaint = PaintStatistics();
  // This flag alone retires lastPalettes. The kept pixels, their places, the last screen and the
  // serial have to go as well, or an area could be judged unchanged from the picture of the
  // earlier run.
  palettesKnown = false;
  lastScreenType = -1;
  for (int i = 0; i < kScreenAreaCount; ++i) {
    keptPixels[i].clear();
    keptValid[i] = false;
    keptPlaces[i] = KeptPlace();
    areaUncovered[i] = false;
  }
  owner.clear();
  lastPaintedScreen.clear();
  paintSerial = 0;

  FreePrintlineList(&printlineList);
  cursorShown = true;
  randomDrawCount = 0;
  secondarySeed = 12345;
  redrawRequestCount = 0;
  // Set to 0 before ConstructGameRecord, so that a count left over from a test cannot make an
  // allocation fail there.
  failAllocations = 0;
  gameInformationText.clear();
  inPlay = 0;
  ConstructGameRecord();
}
