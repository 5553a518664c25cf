/*
 * Shows modal boxes, carries out the fatal stops and keeps the list of Printlines. The error
 * reports format a text, set the shared fatalPending flag, show their box through ShowMessageBox
 * and post the quit, then return, so their callers must still leave by themselves. Printlines are
 * appended at the tail and taken from the head, so they come out in the order they were added.
 */
#include "frame/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/dispatcher.h"
#include "frame/helpers.h"
#include "frame/host.h"
#include "frame/paint.h"
#include "platform/platform.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

// Box texts are formatted into 300 bytes; longer results are cut.
constexpr size_t kBoxText = 300;
}  // namespace

MessageBoxResult ShowMessageBox(const char* text, const char* caption, int32_t flags) {
  // Without a backend no box appears, and the answer is neither yes nor no.
  if (!HasPlatform()) return MBR_OTHER;
  uint32_t style = (flags & MBF_YESNO) ? platform::BOX_YESNO : platform::BOX_OK;
  if (flags & MBF_WARNINGICON)
    style |= platform::BOX_WARNINGICON;  // it wins when both icons are asked for
  else if (flags & MBF_ERRORICON)
    style |= platform::BOX_ERRORICON;
  // The box shows over the picture as it is now: the window is otherwise
  // painted only at blanks, and the last steps before the box would not show.
  if (!paintingUnderBox && !windowPicture.pixels.empty()) {
    // A box raised while this paint runs is shown without starting another paint, which could
    // otherwise recurse.
    paintingUnderBox = true;
    PaintWindow();
    paintingUnderBox = false;
  }
  const bool hiddenCursor = !cursorShown;
  if (hiddenCursor) Host().ShowCursor(true);
  // The value returned here has to go back to ResumeUIDispatch once the box is closed.
  const int saved = SuspendUIDispatch();
  const int answer = Host().MessageBox(text ? text : "", caption ? caption : "Error", style);
  ResumeUIDispatch(saved);
  if (hiddenCursor) Host().ShowCursor(false);
  if (answer == platform::BOX_ANSWER_YES) return MBR_YES;
  if (answer == platform::BOX_ANSWER_NO) return MBR_NO;
  return MBR_OTHER;
}

void PostQuit() { PostQuitMessage(0); }

void SystemError(SystemErrorCode code, const char* text) {
  if (!text || !*text) text = code == 141 ? "Too many files open" : "SystemError";
  char buffer[kBoxText];
  std::snprintf(buffer, sizeof buffer, "System Error  %d\n%s", code, text);
  // The first code is the one the program ends with; every error shows its
  // box, and none lets a routine resume (the dispatcher stops at the flag).
  if (!fatalPending) lastCode = code;
  // Set before the box opens, so the fatal state already holds while it is up. It must also follow
  // the test above, or the first code would not be stored.
  fatalPending = true;
  ShowMessageBox(buffer, nullptr, MBF_OK);
  if (code == 41 && searchPathHelp) ShowMessageBox(searchPathHelp, "Help", MBF_OK);
  PostQuitMessage(0);
}

void ReportNotBuilt(const char* what) {
  char buffer[kBoxText];
  std::snprintf(buffer, sizeof buffer,
                "This version of vyr stops here: %s is not built yet.\nThe game cannot go on without it, so it "
                "ends now.",
                what && *what ? what : "the next part of the game");
  // After an earlier fatal stop the box is left out, but the quit is still posted. No code is
  // stored here, and with the flag set a later SystemError does not store its own either.
  const bool first = !fatalPending;
  fatalPending = true;
  if (first) ShowMessageBox(buffer, "Not built yet", MBF_OK);
  PostQuitMessage(0);
}

void ReportUnusedCode(uint32_t place) {
  char buffer[kBoxText];
  std::snprintf(buffer, sizeof buffer,
                "You have encountered code at\nrelative address 0x%06x that I\nthought was "
                "unused.  I guess I\nwas wrong.  Please let me know\nabout it and the "
                "circumstances in\nwhich it happened.",
                place);
  // Unlike ReportNotBuilt, this shows its box even when a fatal error is already pending.
  fatalPending = true;
  ShowMessageBox(buffer, nullptr, MBF_OK);
  PostQuitMessage(0);
}

// Passes no real place, so the box shows 0x000000.
void ReportUnexpectedCode() { ReportUnusedCode(0); }

// Sets no flag and posts no quit: the program goes on after the box.
void PRINTLINE(const char* text) {
  char buffer[kBoxText];
  std::snprintf(buffer, sizeof buffer, "PRINTLINE\n%s", text ? text : "");
  ShowMessageBox(buffer, nullptr, MBF_OK);
}

bool FatalErrorPending() { return fatalPending; }
SystemErrorCode LastSystemErrorCode() { return lastCode; }
// Resets the flag and the code only; a quit already posted stays posted.
void ClearFatalError() {
  fatalPending = false;
  lastCode = 0;
}

void ShowCountedWarning(int* shown, int limit, const char* text, const char* caption) {
  if (limit < 1) limit = 1;
  if (*shown >= limit) return;
  // Counted before the box opens, so the same warning raised while it is up already sees the new
  // count.
  ++*shown;
  ShowMessageBox(text, caption, MBF_OK | MBF_WARNINGICON);
}

void AddPrintline(PrintlineList* list, int32_t colour, int16_t flag, const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  // The struct already has one character of text, which leaves room for the NUL: "abc" needs three
  // bytes more than the struct.
  auto* node = static_cast<PrintlineNode*>(AllocateMemory(sizeof(PrintlineNode) + length));
  // The list is unchanged and the line is lost. AllocateMemory has raised its own SystemError by
  // now, so the code below does not replace that one.
  if (!node) {
    SystemError(515747, "Cannot allocate Printline Memory");
    return;
  }
  node->next = nullptr;
  node->colour = colour;
  node->flag = flag;
  std::memcpy(node->text, text, length + 1);
  // Follows the links themselves rather than the nodes, so an empty list needs no special case:
  // the new node then goes straight into head.
  PrintlineNode** tail = &list->head;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

PrintlineNode* TakePrintline(PrintlineList* list) {
  PrintlineNode* node = list->head;
  if (node) {
    list->head = node->next;
    // Cut off from the rest, so the taker owns exactly one node.
    node->next = nullptr;
  }
  return node;
}

// Each node is unlinked before it is freed, so head never points at freed memory and ends as null.
void FreePrintlineList(PrintlineList* list) {
  while (PrintlineNode* node = TakePrintline(list)) FreeMemory(node);
}
