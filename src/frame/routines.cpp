/*
 * Runs long operations as a stack of resumable routines instead of nested C++ calls. A call pushes
 * a frame and posts an event, and the function itself runs only when an event is handed to
 * ResumeRoutine, which passes it to the top frame. A return stores its result, pops the frame and
 * posts another event, which wakes the caller beneath. The frames, the event stack and the result
 * slots are shared by all routines, and a pending fatal error stops calls, returns and resumptions
 * alike.
 */
#include "frame/routines.h"

#include <cstdio>
#include <cstring>

#include "frame/messages.h"
#include "frame/vbl.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

// Names and argument counts of the ids; -1 marks the ids without a routine.
constexpr RoutineInfo kInfo[kRoutineIdCount] = {
    {"(none)", -1},
    {"RunMainMenu", 0},
    {"PlayGame", 0},
    {"RunUtility", 0},
    {"RunHintSession", 0},
    {"ShowDialogBox", 9},
    {"OpenEntranceDoors", 0},
    {"(none)", -1},
    {"HandleSpellPanelClick", 1},
    {"SelectGameFile", 3},
    {"RunDungeonEntrance", 0},
    {"EatOrDrink", 0},
    {"TurnParty", 1},
    {"RunEndgame", 0},
    {"WaitUtilityEvent", 1},
    {"UtilityMessageBox", 4},
    {"ChooseSaveSlot", 2},
    {"CheckUniqueNames", 0},
    {"PromptSaveDisk", 1},
    {"LoadUtilityGame", 1},
    {"UtilityMainLoop", 0},
    {"CheckCanMakeNewAdventure", 0},
    {"CheckAdventureNotUtilized", 1},
    {"SAVEGAME", 1},
    {"FlashUtilityBox", 1},
    {"ShowUtilityMenu", 0},
    {"ShowChampionDetails", 2},
    {"PrepareChampionStrip", 1},
    {"DrawHintText", 5},
    {"WaitHintTicks", 5},
    {"FadeHintPalette", 5},
    {"StartHintProgram", 5},
    {"ServeHintFileRequest", 5},
    {"ReleaseHintData", 5},
    {"OpenHintFileWithPrompt", 5},
    {"LoadHintFileData", 5},
    {"ReadHintFileItem", 5},
    {"FetchHintText", 5},
    {"ShowHintPage", 5},
    {"FindHintTopicsHere", 5},
    {"ShowHintTopics", 5},
    {"TurnHintPage", 5},
    {"WaitHintButton", 5},
    {"DrawHintButtons", 5},
    {"FlashHintButton", 5},
    {"RedrawHintScreen", 5},
    {"ShowHintMessageObject", 5},
    {"ShowHintAlert", 5},
    {"ShowHintMessage", 5},
    {"RunHintFade", 5},
    {"EndHintProgram", 5},
    {"ExitHint", 5},
    {"PauseHint", 5},
    {"DrawHintLabel", 5},
    {"PrintHintMessage", 5},
    {"WaitHintInput", 5},
    {"EnterDungeon", 0},
    {"HandleInventoryPanelClick", 2},
    {"EnterChampionName", 1},
    {"RunEndgameTick", 0},
    {"ResurrectOrReincarnate", 1},
    {"GetDialogChoice", 4},
    {"LoadGame", 0},
    {"HandleCasterTabClick", 2},
    {"(none)", -1},
    {"(none)", -1},
    {"HandleActionAreaClick", 2},
    {"PressEye", 0},
    {"ShowPictureAndWait", 0},
    {"SaveGame", 0},
    {"ProcessCommands", 1},
    {"ExecuteAttack", 2},
    {"(none)", -1},
    {"FlashButton", 4},
    {"RunGameLoop", 0},
    {"ShowTitle", 0},
    {"FadePalette", 1},
    {"StartGame", 0},
    {"InitializeGame", 1},
    {"ShowEndOfGame", 1},
    {"WaitForVBL", 0},
    {"WaitVBLs", 1},
    {"UpdateActionArea", 0},
    {"DrawEntranceView", 0},
    {"AttemptFuse", 2},
    {"RunChosenAttack", 1},
    {"ShowAttackResult", 1},
};

// Gives GetRoutineInfo something to refer to for ids outside the table, so its callers can read a
// name without a test.
constexpr RoutineInfo kNoRoutine = {"(none)", -1};

bool Active(int32_t id) {
  for (int i = 0; i < depth; ++i)
    if (frames[i].routineId == id) return true;
  return false;
}

// The format must take the id as %d first and the name as %s second.
void Fatal(const char* format, int32_t id) {
  char text[200];
  std::snprintf(text, sizeof text, format, id, GetRoutineInfo(id).name);
  SystemError(0, text);
}

void Push(RoutineId id, const RoutineArg* args, int n) {
  // After a fatal error the stack stays frozen, and no further event is posted for it.
  if (FatalErrorPending()) return;
  if (depth >= kRoutineStackFrames) {
    Fatal("Routine stack overflow calling routine %d (%s)", id);
    return;
  }
  // The range test lets id 0 and ids outside the table past the duplicate check; ResumeRoutine
  // ignores such frames later.
  if (id > 0 && id < kRoutineIdCount && Active(id)) {
    Fatal("Routine %d (%s) called while it is already running", id);
    return;
  }
  RoutineFrame& f = frames[depth];
  f = RoutineFrame();  // the words a caller does not give read 0, never an older call's
  f.routineId = id;
  // Both halves of an argument are copied; the one not in use is 0 or null, as RoutineArg set it.
  // n must not exceed the nine words of a frame.
  for (int i = 0; i < n; ++i) {
    f.args[i] = args[i].value;
    f.pointerArgs[i] = args[i].pointer;
  }
  ++depth;
  // Without this event the new top frame would wait until something else posted one.
  PostEvent(UIM_CALL);
}

void Pop() {
  if (FatalErrorPending()) return;
  if (depth <= 0) {
    SystemError(0, "Routine stack underflow: a return with no routine running");
    return;
  }
  // The popped slot keeps its contents until the next Push overwrites it.
  --depth;
  PostEvent(UIM_RETURN);
}

}  // namespace

const RoutineInfo& GetRoutineInfo(int32_t id) {
  if (id < 0 || id >= kRoutineIdCount) return kNoRoutine;
  return kInfo[id];
}

void RegisterRoutine(RoutineId id, RoutineFunction fn) {
  // The ids without a routine (0, 7, 64, 65 and 72) are refused silently. Registering an id again
  // replaces its function.
  if (id <= 0 || id >= kRoutineIdCount || kInfo[id].argumentCount < 0) return;
  registry[id] = fn;
}

bool IsRoutineRegistered(int32_t id) {
  return id > 0 && id < kRoutineIdCount && registry[id] != nullptr;
}

void ClearRoutineRegistry() {
  for (auto& r : registry) r = nullptr;
}

void RegisterFrameRoutines() {
  RegisterRoutine(RID_WaitForVBL, WaitForVBL);
  RegisterRoutine(RID_WaitVBLs, WaitVBLs);
}

// The CallRoutine functions differ only in how many arguments they gather. Push copies them into
// the frame, so the local arrays may end with the call.
void CallRoutine0(RoutineId id) { Push(id, nullptr, 0); }
void CallRoutine1(RoutineId id, RoutineArg a1) {
  const RoutineArg a[] = {a1};
  Push(id, a, 1);
}
void CallRoutine2(RoutineId id, RoutineArg a1, RoutineArg a2) {
  const RoutineArg a[] = {a1, a2};
  Push(id, a, 2);
}
void CallRoutine3(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3) {
  const RoutineArg a[] = {a1, a2, a3};
  Push(id, a, 3);
}
void CallRoutine4(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3, RoutineArg a4) {
  const RoutineArg a[] = {a1, a2, a3, a4};
  Push(id, a, 4);
}
void CallRoutine5(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3, RoutineArg a4,
                  RoutineArg a5) {
  const RoutineArg a[] = {a1, a2, a3, a4, a5};
  Push(id, a, 5);
}
void CallRoutine9(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3, RoutineArg a4,
                  RoutineArg a5, RoutineArg a6, RoutineArg a7, RoutineArg a8, RoutineArg a9) {
  const RoutineArg a[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
  Push(id, a, 9);
}
void StartRoutine(RoutineId id) { Push(id, nullptr, 0); }

void ReturnFromRoutine() { Pop(); }
// The result is stored before the pop, so it is ready when the caller resumes. The slots are
// shared and the other two keep older values, so a caller should read its own before calling
// again.
void ReturnIntFromRoutine(int32_t v) {
  RoutineResults.intResult = v;
  Pop();
}
void ReturnShortFromRoutine(int16_t v) {
  RoutineResults.shortResult = v;
  Pop();
}
void ReturnPointerFromRoutine(void* p) {
  RoutineResults.pointerResult = p;
  Pop();
}

int PostEvent(int32_t kind) {
  // With 19 events pending the quit is posted and the new event still takes the last slot; with 20
  // the event is refused.
  if (eventCount >= kEventStackSlots - 1) PostQuit();
  if (eventCount >= kEventStackSlots) return eventCount;  // refused: the quit is on its way
  events[eventCount] = EngineEvent();
  events[eventCount].kind = kind;
  return ++eventCount;
}

// The newest event comes out first. On an empty stack *out is left unchanged.
bool PopEvent(EngineEvent* out) {
  if (eventCount == 0) return false;
  *out = events[--eventCount];
  return true;
}

int PendingEventCount() { return eventCount; }

void ResumeRoutine(const EngineEvent& e) {
  if (FatalErrorPending()) return;
  if (depth <= 0) return;  // nothing runs yet (before the window's creation): the event is dropped
  const RoutineFrame frame = frames[depth - 1];  // the routine may pop its own frame
  const int32_t id = frame.routineId;
  // Push accepts these ids, so they must be stopped before registry is indexed. The frame stays on
  // top.
  if (id <= 0 || id >= kRoutineIdCount || kInfo[id].argumentCount < 0)
    return;  // ids without a routine do nothing
  RoutineFunction fn = registry[id];
  if (!fn) {
    char what[160];
    std::snprintf(what, sizeof what, "the next part of the game (routine %d, %s)", id, GetRoutineInfo(id).name);
    ReportNotBuilt(what);
    return;
  }
  fn(frame, e);
}

int RoutineStackDepth() { return depth; }

// The pointer refers to the live stack, so a later pop and push can change what it shows.
const RoutineFrame* RoutineStackFrame(int index) {
  if (index < 0 || index >= depth) return nullptr;
  return &frames[index];
}

// ---- the blank waits -------------------------------------------------------

void WaitForVBL(const RoutineFrame&, const EngineEvent&) {
  // The count is saved only on first entry; saving it on each event would make the wait endless.
  // With 500 saved, events at 500 keep waiting and the first at 501 returns. Testing for a
  // difference, not for greater, also works when the counter wraps.
  if (waitForVBLState != 1) waitForVBLSaved = vblCount;
  if (vblCount == waitForVBLSaved) {
    waitForVBLState = 1;
    return;
  }
  waitForVBLState = 0;
  ReturnFromRoutine();
}

void WaitVBLs(const RoutineFrame& frame, const EngineEvent&) {
  // State 1 means that a WaitForVBL called from here has just returned, since events go to that
  // routine while it is on top. For an argument of 2 the counter runs 0, 1, 2, with a wait after
  // each of the first two values. Zero or less returns at once.
  if (waitVBLsState == 1)
    ++waitVBLsCounter;
  else
    waitVBLsCounter = 0;
  if (waitVBLsCounter < frame.Int(0)) {
    waitVBLsState = 1;
    CallRoutine0(RID_WaitForVBL);
    return;
  }
  // Cleared before returning, so the next call starts counting from 0.
  waitVBLsState = 0;
  ReturnFromRoutine();
}
