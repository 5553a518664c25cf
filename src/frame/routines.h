// Resumable routines: the routine stack of frames, the event stack that tells
// the dispatcher something should run, the call and return operations, the
// result slots and the two blank-waiting routines of the frame.
//
// A routine keeps its progress in a static state word of its own (0 when it is
// not active), so it stands at most once on the stack. To call another routine
// it sets its state word to the continuation, calls CallRoutineN and returns at
// once; it is resumed by every event while it is on top, and tests its
// condition again each time.
#pragma once

#include <cstdint>

#include "frame/ui_message.h"

// The routine identifiers shared by all subsystems.
enum RoutineId : int32_t {
  RID_None = 0,
  RID_RunMainMenu = 1,
  RID_PlayGame = 2,
  RID_RunUtility = 3,
  RID_RunHintSession = 4,
  RID_ShowDialogBox = 5,
  RID_OpenEntranceDoors = 6,
  RID_HandleSpellPanelClick = 8,
  RID_SelectGameFile = 9,
  RID_RunDungeonEntrance = 10,
  RID_EatOrDrink = 11,
  RID_TurnParty = 12,
  RID_RunEndgame = 13,
  RID_WaitUtilityEvent = 14,
  RID_UtilityMessageBox = 15,
  RID_ChooseSaveSlot = 16,
  RID_CheckUniqueNames = 17,
  RID_PromptSaveDisk = 18,
  RID_LoadUtilityGame = 19,
  RID_UtilityMainLoop = 20,
  RID_CheckCanMakeNewAdventure = 21,
  RID_CheckAdventureNotUtilized = 22,
  RID_SAVEGAME = 23,
  RID_FlashUtilityBox = 24,
  RID_ShowUtilityMenu = 25,
  RID_ShowChampionDetails = 26,
  RID_PrepareChampionStrip = 27,
  RID_DrawHintText = 28,
  RID_WaitHintTicks = 29,
  RID_FadeHintPalette = 30,
  RID_StartHintProgram = 31,
  RID_ServeHintFileRequest = 32,
  RID_ReleaseHintData = 33,
  RID_OpenHintFileWithPrompt = 34,
  RID_LoadHintFileData = 35,
  RID_ReadHintFileItem = 36,
  RID_FetchHintText = 37,
  RID_ShowHintPage = 38,
  RID_FindHintTopicsHere = 39,
  RID_ShowHintTopics = 40,
  RID_TurnHintPage = 41,
  RID_WaitHintButton = 42,
  RID_DrawHintButtons = 43,
  RID_FlashHintButton = 44,
  RID_RedrawHintScreen = 45,
  RID_ShowHintMessageObject = 46,
  RID_ShowHintAlert = 47,
  RID_ShowHintMessage = 48,
  RID_RunHintFade = 49,
  RID_EndHintProgram = 50,
  RID_ExitHint = 51,
  RID_PauseHint = 52,
  RID_DrawHintLabel = 53,
  RID_PrintHintMessage = 54,
  RID_WaitHintInput = 55,
  RID_EnterDungeon = 56,
  RID_HandleInventoryPanelClick = 57,
  RID_EnterChampionName = 58,
  RID_RunEndgameTick = 59,
  RID_ResurrectOrReincarnate = 60,
  RID_GetDialogChoice = 61,
  RID_LoadGame = 62,
  RID_HandleCasterTabClick = 63,
  RID_HandleActionAreaClick = 66,
  RID_PressEye = 67,
  RID_ShowPictureAndWait = 68,
  RID_SaveGame = 69,
  RID_ProcessCommands = 70,
  RID_ExecuteAttack = 71,
  RID_FlashButton = 73,
  RID_RunGameLoop = 74,
  RID_ShowTitle = 75,
  RID_FadePalette = 76,
  RID_StartGame = 77,
  RID_InitializeGame = 78,
  RID_ShowEndOfGame = 79,
  RID_WaitForVBL = 80,
  RID_WaitVBLs = 81,
  RID_UpdateActionArea = 82,
  RID_DrawEntranceView = 83,
  RID_AttemptFuse = 84,
  RID_RunChosenAttack = 85,
  RID_ShowAttackResult = 86,
};

constexpr int kRoutineIdCount = 87;  // ids 0 to 86
constexpr int kRoutineStackFrames = 20;
constexpr int kEventStackSlots = 20;

// One frame of the routine stack: the id and up to nine argument words.
// Routines read the words as 32-bit, 16-bit or pointer-sized values; a
// pointer argument is kept in a side slot of the frame, since pointers are
// wider than the argument words on this host.
struct RoutineFrame {
  int32_t routineId = 0;
  int32_t args[9] = {};
  void* pointerArgs[9] = {};

  int32_t Int(int i) const { return args[i]; }
  int16_t Short(int i) const { return static_cast<int16_t>(args[i]); }
  template <typename T>
  T* Pointer(int i) const { return static_cast<T*>(pointerArgs[i]); }
};

// One entry of the event stack: a kind and six words nobody reads.
struct EngineEvent {
  int32_t kind = 0;
  int32_t words[6] = {};
};

// Where a returning routine leaves its result for its caller.
struct RoutineResultSlots {
  void* pointerResult = nullptr;
  int16_t shortResult = 0;
  int32_t intResult = 0;
};
extern RoutineResultSlots RoutineResults;

// A routine receives its own frame and the event that resumed it.
using RoutineFunction = void (*)(const RoutineFrame& frame, const EngineEvent& event);

// Static description of an id: its name and its argument count (-1 for the
// ids that have no routine).
struct RoutineInfo {
  const char* name;
  int argumentCount;
};
const RoutineInfo& GetRoutineInfo(int32_t id);

// Registration at start-up: each subsystem registers the routines it builds.
// An id of the table whose routine is not registered is a fault when resumed.
void RegisterRoutine(RoutineId id, RoutineFunction fn);
bool IsRoutineRegistered(int32_t id);
void RegisterFrameRoutines();  // WaitForVBL and WaitVBLs
void ClearRoutineRegistry();   // tests

// A pointer argument for CallRoutineN: kept in the frame's pointer side slot.
struct RoutinePointerArg {
  void* p;
};
struct RoutineArg {
  int32_t value;
  void* pointer;
  RoutineArg(int32_t v) : value(v), pointer(nullptr) {}  // NOLINT: implicit on purpose
  RoutineArg(RoutinePointerArg a) : value(0), pointer(a.p) {}  // NOLINT
};
inline RoutinePointerArg PointerArg(void* p) { return {p}; }

void CallRoutine0(RoutineId id);
void CallRoutine1(RoutineId id, RoutineArg a1);
void CallRoutine2(RoutineId id, RoutineArg a1, RoutineArg a2);
void CallRoutine3(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3);
void CallRoutine4(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3, RoutineArg a4);
void CallRoutine5(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3, RoutineArg a4,
                  RoutineArg a5);
void CallRoutine9(RoutineId id, RoutineArg a1, RoutineArg a2, RoutineArg a3, RoutineArg a4,
                  RoutineArg a5, RoutineArg a6, RoutineArg a7, RoutineArg a8, RoutineArg a9);
void StartRoutine(RoutineId id);

void ReturnFromRoutine();
void ReturnIntFromRoutine(int32_t v);
void ReturnShortFromRoutine(int16_t v);
void ReturnPointerFromRoutine(void* p);

// Pushes an event; returns the new count. With 19 or more pending the quit is
// posted first; a post into a full stack is refused (the quit is pending).
int PostEvent(int32_t kind);
// The dispatcher's side of the event stack.
bool PopEvent(EngineEvent* out);
int PendingEventCount();

// Runs the routine of the top frame with the event.
void ResumeRoutine(const EngineEvent& e);

// Inspection (diagnostics and tests).
int RoutineStackDepth();
const RoutineFrame* RoutineStackFrame(int index);  // 0 is the bottom

// The blank waits of the frame.
void WaitForVBL(const RoutineFrame& frame, const EngineEvent& e);
void WaitVBLs(const RoutineFrame& frame, const EngineEvent& e);
