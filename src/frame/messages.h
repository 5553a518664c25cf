// Message boxes, fatal errors, diagnostic boxes, counted warnings and the
// Printline list.
#pragma once

#include <cstdint>

enum MessageBoxFlags : int32_t {
  MBF_OK = 1,
  MBF_YESNO = 2,
  MBF_ERRORICON = 4,
  MBF_WARNINGICON = 8,
};

enum MessageBoxResult : int32_t {
  MBR_OTHER = 0,
  MBR_YES = 1,
  MBR_NO = 2,
};

using SystemErrorCode = int32_t;

// A modal box; a null caption means "Error". No UI message is dispatched
// while it is up.
MessageBoxResult ShowMessageBox(const char* text, const char* caption = nullptr,
                                int32_t flags = MBF_OK);

// A failure that cannot be survived: shows "System Error  %d\n%s", posts the
// quit and returns. From then on the dispatcher resumes no routine and drops
// every pending event, so nothing goes on using what failed; the program ends
// once control is back in the message loop.
void SystemError(SystemErrorCode code, const char* text);
void PostQuit();

// A piece of the game this version does not have yet: a box captioned
// "Not built yet" that says so in a player's words, then the quit (as
// SystemError, without its number). `what` names the piece.
void ReportNotBuilt(const char* what);

// Code that was expected never to run: a box, then the quit (as SystemError).
void ReportUnusedCode(uint32_t place);
void ReportUnexpectedCode();

// The loader's "PRINTLINE\n%s" box.
void PRINTLINE(const char* text);

// The help text about the three search directories, which SystemError 41
// shows in a box captioned "Help" after its own. The file layer sets it.
extern const char* searchPathHelp;

// True once SystemError, ReportUnusedCode or a fatal diagnostic has run.
bool FatalErrorPending();
SystemErrorCode LastSystemErrorCode();
void ClearFatalError();  // tests, and a new run of the frame

// A warning that could repeat: shown at most `limit` times per run (0 = once).
// The counter lives with the caller: `static int shown;`.
void ShowCountedWarning(int* shown, int limit, const char* text, const char* caption = "Warning");

// The Printline list: lines for the message area, taken one a tick.
struct PrintlineNode {
  PrintlineNode* next;
  int32_t colour;
  int32_t flag;
  char text[1];  // NUL-terminated, stored inline
};
struct PrintlineList {
  PrintlineNode* head = nullptr;
};
extern PrintlineList printlineList;

void AddPrintline(PrintlineList* list, int32_t colour, int16_t flag, const char* text);
PrintlineNode* TakePrintline(PrintlineList* list);  // the taker frees it with FreeMemory
void FreePrintlineList(PrintlineList* list);

// Whether the system cursor is shown (kept by the window procedure).
extern bool cursorShown;
