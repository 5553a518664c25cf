// The host platform: one window, its messages, a millisecond clock, painting of
// a 16-bit picture, message boxes, the menu's item states, two dialogs and
// WAVE sound. Only the frame (src/frame) includes this header; the rest of the
// game reaches the host through the frame.
//
// A backend is a table of plain functions (no virtual operations), chosen once
// at start-up: the headless backend for tests and batch runs, the SDL2 backend
// for a real window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What the host delivers. The frame's window procedure turns these into the
// game's UI messages.
enum class HostEventKind : uint32_t {
  None = 0,
  Create,           // the window exists
  Timer,            // the 50 ms window timer
  KeyDown,          // a = virtual key (Windows codes), b = scancode (PC set 1)
  Char,             // a = 8-bit character (control characters included)
  SetFocus,         // the window got the keyboard focus
  KillFocus,        // the window lost it
  LButtonDown,      // a, b = signed window point (stylus or left mouse button)
  LButtonUp,
  RButtonDown,
  RButtonUp,
  Command,          // a = menu or accelerator command id
  InitMenu,         // a menu popup is about to open: a = its menu-bar command id
  MouseMove,        // a, b = signed window point
  Paint,            // the window needs painting
  EraseBackground,  // the window was exposed: erase, then paint
  Close,            // the user closed the window
};

struct HostEvent {
  HostEventKind kind = HostEventKind::None;
  int32_t a = 0;
  int32_t b = 0;
};

// Message box styles and answers, as the frame's ShowMessageBox passes them.
enum BoxStyle : uint32_t {
  BOX_OK = 1,
  BOX_YESNO = 2,
  BOX_ERRORICON = 4,
  BOX_WARNINGICON = 8,
};
enum BoxAnswer : int { BOX_ANSWER_OTHER = 0, BOX_ANSWER_YES = 1, BOX_ANSWER_NO = 2 };

struct WindowSpec {
  std::string title;
  int x = 0, y = 0;          // placement
  int width = 240;           // client size in window pixels
  int height = 320;
  int scale = 1;             // window pixels per game-window pixel
  bool fullScreen = false;
};

// One menu item as the frame's menu model describes it; the host draws the
// menu and reports the chosen id as a Command event.
struct MenuItem {
  int id = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool separatorBefore = false;
};
struct MenuPopup {
  std::string title;
  std::vector<MenuItem> items;
};

struct Api {
  const char* name;

  // Window and message loop.
  bool (*OpenWindow)(const WindowSpec& spec);
  void (*CloseWindow)();
  // Waits for the next event; false once the quit has been posted and the
  // host has nothing more to deliver (the message loop then ends).
  bool (*GetEvent)(HostEvent* out);
  void (*PostQuit)(int exitCode);
  int (*ExitCode)();
  void (*InvalidateWindow)(bool erase);
  void (*ShowCursor)(bool shown);
  void (*SetMenu)(const std::vector<MenuPopup>& popups, bool hidden);
  // One instance of the program at a time: false when another runs (it has
  // been brought to the front, and this one should end).
  bool (*ClaimSingleInstance)(const std::string& title);

  // Time: milliseconds since an arbitrary start, wrapping at 2^32.
  uint32_t (*TickCount)();
  // True when the clock is virtual and moves only as GetEvent delivers events:
  // between two events it stands still, so waiting on it cannot see time pass.
  bool clockStandsStillBetweenEvents;

  // Painting: the whole client area as RGB555 pixels (x1 bits 0-4 blue,
  // 5-9 green, 10-14 red), row by row, stride in pixels.
  void (*PresentPicture)(const uint16_t* pixels, int width, int height, int stride);
  // Whether the host shows or keeps the pictures it is given; while it says
  // no (a headless run that writes no picture), the painter converts none.
  bool (*PicturesWanted)();
  // One line of status text in the window at a window point, opaque.
  void (*DrawStatusText)(int x, int y, const std::string& text, uint16_t rgb555);

  // Modal boxes and dialogs. While one is up, the host keeps the window
  // alive but delivers no events to the game.
  int (*MessageBox)(const std::string& text, const std::string& caption, uint32_t style);
  // The text dialog (multi-line edit with OK and Cancel). Returns true for OK,
  // with the edited text in text.
  bool (*TextDialog)(const std::string& caption, std::string& text, bool editable);
  // The About box: not modal; the game goes on running under it.
  void (*AboutBox)(const std::string& text);

  // Sound: an in-memory RIFF WAVE image, played asynchronously. With noStop a
  // sound still playing is not interrupted and the call returns false.
  bool (*PlayWave)(const uint8_t* image, size_t size, bool noStop);
  void (*StopSound)();

  // The program's own directory (with a trailing '/') and its arguments
  // (without the program name).
  std::string (*ProgramDirectory)();
  std::vector<std::string> (*Arguments)();
};

// The folder of the running program, ending in '/' ("./" when it cannot be
// told); both backends give it as their program directory.
std::string ExecutableDirectory();

}  // namespace platform
