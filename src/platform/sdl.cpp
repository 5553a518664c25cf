/*
 * Opens the game's window with SDL and paints it with OpenGL and Dear ImGui. The functions share
 * the single State s. Translate and Render queue host events in s.pending, and GetEvent hands them
 * out one by one ahead of timer and paint events. PresentPicture stores a copy of the picture and
 * calls Render, which uploads it when it has changed and draws the menu over it. MessageBox and
 * TextDialog run loops of their own and pass Render a function that draws them. The drawing needs
 * a successful OpenWindow first; vyr_window_module hands the whole function table to the program.
 */
#include "platform/sdl.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace platform::sdl {
namespace {

// Also the longest sleep of one wait in GetEvent, which wakes when the next timer is due.
constexpr uint32_t kTimerMs = 50;

// Null or zero handles mean "not open", and the functions below test for that before they use one.
struct State {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GLuint texture = 0;
  int scale = 1;
  // Unscaled size, also the size of the texture; PresentPicture may change it while the window is
  // open.
  int width = 240, height = 320;  // the game's window picture
  std::vector<uint16_t> picture;
  // True while the picture is newer than the texture, so Render uploads each picture once. It
  // starts true to get the first, black picture uploaded.
  bool pictureChanged = true;
  std::vector<MenuPopup> menu;
  bool menuHidden = false;
  // Whether a popup was open in the last frame; Render compares it with the present frame to
  // notice an opening.
  bool menuWasOpen = false;
  std::deque<HostEvent> pending;
  // When the next Timer event is due, on the SDL_GetTicks64 clock.
  uint64_t nextTimer = 0;
  // A flag and not a count: several requests before the next Paint give a single Paint.
  bool invalidated = false;
  bool quit = false;
  int exitCode = 0;
  std::string about;
  bool aboutOpen = false;
  SDL_AudioDeviceID audio = 0;
  // The format the open device plays; PlayWave compares a new sound with it to see whether the
  // device can be kept.
  SDL_AudioSpec audioSpec{};
  bool noAudioNoted = false;  // the note that sounds are not heard, once a run
  std::string statusText;
  int statusX = 0, statusY = 0;
  std::vector<std::string> arguments;
  // Kept open on purpose, since closing the descriptor would give up the instance lock.
  int lockFd = -1;
  std::string openError;  // why the last OpenWindow failed
};
State s;

// Height of the menu bar in window pixels, by which the picture is moved down. It asks ImGui for
// the height, so an ImGui context must exist unless the menu is hidden.
int MenuBand() { return s.menuHidden ? 0 : static_cast<int>(ImGui::GetFrameHeight()); }

void Push(HostEventKind kind, int32_t a = 0, int32_t b = 0) { s.pending.push_back({kind, a, b}); }

// Draws the game picture, the menu bar and the About box.
void Render(bool modalOnTop = false, void (*modal)() = nullptr) {
  // Lets PresentPicture call this without a check of its own when no window is open.
  if (!s.window) return;
  // ImGui needs both backends' new-frame calls before its own, and all widgets between NewFrame
  // and ImGui::Render.
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  bool anyOpen = false;
  if (!s.menuHidden && ImGui::BeginMainMenuBar()) {
    for (const MenuPopup& popup : s.menu) {
      if (ImGui::BeginMenu(popup.title.c_str())) {
        anyOpen = true;
        for (const MenuItem& item : popup.items) {
          if (item.separatorBefore) ImGui::Separator();
          std::string label;
          for (char c : item.text)
            if (c != '&') label += c;  // the accelerator marks of the menu texts
          // Items are disabled while a modal box is up, so no command can be queued behind it.
          if (ImGui::MenuItem(label.c_str(), nullptr, item.checked, item.enabled && !modalOnTop))
            Push(HostEventKind::Command, item.id);
        }
        ImGui::EndMenu();
      }
    }
    ImGui::EndMainMenuBar();
  }
  // Queued only on the change from no open popup to an open one, not in each frame that the popup
  // stays open.
  if (anyOpen && !s.menuWasOpen) Push(HostEventKind::InitMenu);
  s.menuWasOpen = anyOpen;
  if (s.aboutOpen) {
    ImGui::SetNextWindowPos(ImVec2(10, 40), ImGuiCond_Appearing);
    // Passing the flag gives the window a close button that clears it, just as OK does.
    ImGui::Begin("About", &s.aboutOpen, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted(s.about.c_str());
    if (ImGui::Button("OK")) s.aboutOpen = false;
    ImGui::End();
  }
  // The box has to be built inside the ImGui frame, which is why it comes in as a function.
  if (modal) modal();
  // This only finishes the draw lists. They are drawn further down, after the picture, so that
  // menus and boxes lie on top of it.
  ImGui::Render();

  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(s.window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one drawable pixel and y grows downwards, as in the picture and in ImGui.
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, s.texture);
  if (s.pictureChanged && !s.picture.empty()) {
    // Rows are packed 16-bit pixels. With GL's default alignment of 4, a picture 241 wide (482
    // bytes a row) would be read in steps of 484 and come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    // This format pair reads blue from bits 0-4, green from 5-9 and red from 10-14, so RGB555
    // needs no conversion. Bit 15 would be alpha, which the RGB5 texture does not keep.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, s.width, s.height, 0, GL_BGRA,
                 GL_UNSIGNED_SHORT_1_5_5_5_REV, s.picture.data());
    s.pictureChanged = false;
  }
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  const float top = static_cast<float>(MenuBand());
  // At scale 2 a picture of 240 by 320 covers 480 by 640 window pixels below the menu band.
  const float gw = static_cast<float>(s.width * s.scale), gh = static_cast<float>(s.height * s.scale);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(0, top);
  glTexCoord2f(1, 0), glVertex2f(gw, top);
  glTexCoord2f(1, 1), glVertex2f(gw, top + gh);
  glTexCoord2f(0, 1), glVertex2f(0, top + gh);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(s.window);
}

// A window point in game window pixels (signed; the menu band taken off).
void WindowPoint(int x, int y, int32_t* gx, int32_t* gy) {
  *gx = x / s.scale;
  *gy = (y - MenuBand()) / s.scale;
  // Integer division rounds towards zero, so at scale 2 a point one pixel above the picture would
  // give -1 / 2 = 0, its top row. All points in the band are therefore reported as -1.
  if (y - MenuBand() < 0) *gy = -1;
}

// Feeds one SDL event to ImGui and then queues what the game should see of it, which may be
// nothing, one event or several.
void Translate(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  // The capture flags tell whether ImGui wants the mouse or the keyboard for its own widgets; they
  // were worked out in the last frame drawn.
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_QUIT:
      Push(HostEventKind::Close);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Push(HostEventKind::SetFocus);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Push(HostEventKind::KillFocus);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // The order matters: the erase has to reach the game before the paint.
        Push(HostEventKind::EraseBackground);
        Push(HostEventKind::Paint);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Clicks on the menu or the About box belong to ImGui and must not reach the game as well.
      if (io.WantCaptureMouse) break;
      int32_t x, y;
      WindowPoint(e.button.x, e.button.y, &x, &y);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT)
        Push(down ? HostEventKind::LButtonDown : HostEventKind::LButtonUp, x, y);
      else if (e.button.button == SDL_BUTTON_RIGHT)
        Push(down ? HostEventKind::RButtonDown : HostEventKind::RButtonUp, x, y);
      break;
    }
    case SDL_MOUSEMOTION: {
      int32_t x, y;
      WindowPoint(e.motion.x, e.motion.y, &x, &y);
      Push(HostEventKind::MouseMove, x, y);
      break;
    }
    case SDL_KEYDOWN: {
      if (io.WantCaptureKeyboard) break;
      // SDL's scancodes are the USB HID usages, so the value passes unchanged. The character is
      // left 0 for unknown.
      const keys::HostKey key{static_cast<int>(e.key.keysym.scancode), 0};
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      // Both shortcuts leave before the key translation, so the game gets the command without a
      // KeyDown or a control character beside it.
      if (ctrl && e.key.keysym.scancode == SDL_SCANCODE_A) {
        Push(HostEventKind::Command, 40003);  // Ctrl+A: About
        break;
      }
      if (ctrl && e.key.keysym.scancode == SDL_SCANCODE_Q) {
        Push(HostEventKind::Command, 1);  // Ctrl+Q: close
        break;
      }
      const int vk = keys::VirtualKey(key);
      // The mask takes off the 0x100 mark of extended keys: 0x148 is delivered as 0x48.
      if (vk) Push(HostEventKind::KeyDown, vk, keys::Scancode(key) & 0xff);
      // These characters do not arrive as SDL_TEXTINPUT, so they are queued here, after their
      // KeyDown.
      const int control = keys::ControlCharacter(key, ctrl);
      if (control) Push(HostEventKind::Char, control);
      break;
    }
    case SDL_TEXTINPUT: {
      if (io.WantCaptureKeyboard) break;
      // One Char for each Latin-1 byte. The cast keeps codes above 127 positive: 0xE9 arrives as
      // 233, not as -23.
      for (char c : keys::Utf8ToLatin1(e.text.text))
        Push(HostEventKind::Char, static_cast<unsigned char>(c));
      break;
    }
    default:
      break;
  }
}

// Fits the window to the scaled picture plus the menu band: 240 by 320 at scale 2 with a band of
// 19 gives 480 by 659.
void ResizeWindow() {
  if (!s.window) return;
  SDL_SetWindowSize(s.window, s.width * s.scale, s.height * s.scale + MenuBand());
}

// ---- the table of functions ---------------------------------------------------

// Notes what the video layer said, puts SDL back as it was and fails.
bool WindowFailed(const char* step) {
  // The error text is taken first, because the SDL calls below may replace it.
  s.openError = std::string(step) + ": " + SDL_GetError();
  // The context goes before the window it was made for.
  if (s.gl) SDL_GL_DeleteContext(s.gl);
  s.gl = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  SDL_Quit();
  return false;
}

// Starts SDL, then window, GL context, ImGui and texture, each needing the one before. The failing
// steps return through WindowFailed, which undoes what was made so far.
bool OpenWindow(const WindowSpec& spec) {
  s.openError.clear();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return WindowFailed("the video layer did not start");
  // When no display answers, SDL falls back to drivers that draw nowhere a
  // player could see: that is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  for (const char* hidden : {"offscreen", "dummy", "evdev"})
    if (driver && std::strcmp(driver, hidden) == 0) {
      // Stored as SDL's own error so that WindowFailed finds it with SDL_GetError and adds it to
      // the step's name.
      SDL_SetError("it fell back to its '%s' driver, which shows nothing", driver);
      return WindowFailed("the video layer reached no display");
    }
  // Started apart from the video, so that a machine without sound still gets its window.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) SDL_Log("no sound: %s", SDL_GetError());
  // The scale must be at least 1, since WindowPoint divides by it.
  s.scale = spec.scale > 0 ? spec.scale : 1;
  s.width = spec.width;
  s.height = spec.height;
  // A black picture, so there is something to upload before the first PresentPicture.
  s.picture.assign(static_cast<size_t>(s.width) * s.height, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The 20 extra pixels are provisional: the menu's height is known only after ImGui has run, and
  // ResizeWindow then corrects it.
  s.window = SDL_CreateWindow(keys::Latin1ToUtf8(spec.title).c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, s.width * s.scale, s.height * s.scale + 20,
                              SDL_WINDOW_OPENGL | (spec.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!s.window) return WindowFailed("no window could be created");
  s.gl = SDL_GL_CreateContext(s.window);
  if (!s.gl) return WindowFailed("no OpenGL context could be made");
  // No waiting for the display's refresh: Render runs after each batch of input and each timer,
  // and would hold up the event loop.
  SDL_GL_SetSwapInterval(0);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Keeps ImGui from writing its settings file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
  ImGui_ImplOpenGL2_Init();
  glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  // GL's default filter for shrinking expects mipmaps, which this texture lacks, and it could not
  // be drawn. Nearest also keeps scaled pixels sharp.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  Render();  // sizes the menu band
  ResizeWindow();
  SDL_StartTextInput();
  s.nextTimer = SDL_GetTicks64() + kTimerMs;
  // Only queued here; the game receives it from GetEvent.
  Push(HostEventKind::Create);
  return true;
}

// Does nothing when no window is open, so a second call is harmless. ImGui's backends are shut
// down while the GL context and the window they use still exist.
void CloseWindow() {
  if (!s.window) return;
  if (s.audio) SDL_CloseAudioDevice(s.audio);
  s.audio = 0;
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(s.gl);
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  SDL_Quit();
}

// One timer event every 50 ms; a late one is never followed by a backlog.
bool GetEvent(HostEvent* out) {
  for (;;) {
    // Queued events go first, then quit, timer and paint; only when none of these is due does the
    // loop wait for SDL.
    if (!s.pending.empty()) {
      *out = s.pending.front();
      s.pending.pop_front();
      return true;
    }
    // Tested after the queue, so events already queued are still delivered before the loop ends.
    if (s.quit) return false;
    const uint64_t now = SDL_GetTicks64();
    if (now >= s.nextTimer) {
      // Due at 1000 and seen at 1010, the next is due at 1050 and the beat is kept. Seen at 1120,
      // more than one period late, it is due at 1170 and the missed ticks are dropped.
      s.nextTimer = now - s.nextTimer > kTimerMs ? now + kTimerMs : s.nextTimer + kTimerMs;
      // Keeps menus and the About box up to date even when the game presents no new picture.
      Render();
      *out = {HostEventKind::Timer, 0, 0};
      return true;
    }
    if (s.invalidated) {
      // Cleared before the event is handed out, so a request made during the painting brings
      // another Paint.
      s.invalidated = false;
      *out = {HostEventKind::Paint, 0, 0};
      return true;
    }
    SDL_Event e;
    // The timeout is 1 to 50 ms here, since a timer already due has returned above.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(s.nextTimer - now))) {
      Translate(e);
      while (SDL_PollEvent(&e)) Translate(e);
      // One frame for the whole batch. A menu click becomes a Command inside this call, and the
      // next turn of the loop delivers it.
      Render();
    }
  }
}

void PostQuit(int exitCode) {
  // The first exit code stands; later calls do not change it.
  if (!s.quit) s.exitCode = exitCode;
  s.quit = true;
}

int ExitCode() { return s.exitCode; }

// GetEvent turns this into a Paint once the queue and the timer have been served. The erase wish
// is not needed, as Render clears and redraws the whole window.
void InvalidateWindow(bool) { s.invalidated = true; }

void ShowCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void SetMenu(const std::vector<MenuPopup>& popups, bool hidden) {
  s.menu = popups;
  // Only showing or hiding the bar changes the window's height; new items simply appear with the
  // next Render.
  if (hidden != s.menuHidden) {
    s.menuHidden = hidden;
    ResizeWindow();
  }
}

// One instance a user: a lock on a file that lives as long as the process.
bool ClaimSingleInstance(const std::string& title) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  // The user id keeps users apart in a shared folder. Title "vyr", user 1000 and no runtime
  // directory give /tmp/vyr-1000.lock.
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + title + "-" +
                           std::to_string(getuid()) + ".lock";
  // Close-on-exec keeps a started child program from inheriting the descriptor and holding the
  // lock after the game has ended.
  s.lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (s.lockFd < 0) return true;  // no lock to be had: do not stop the game for it
  // Non-blocking, so a second instance learns at once that the lock is taken and does not wait for
  // the first to end.
  if (flock(s.lockFd, LOCK_EX | LOCK_NB) == 0) return true;
  SDL_Log("%s is already running", title.c_str());
  return false;
}

// Keeps the low 32 bits, which wrap after about 49.7 days; unsigned differences between two
// readings stay right across the wrap.
uint32_t TickCount() { return static_cast<uint32_t>(SDL_GetTicks64()); }

// Copies the picture, so the caller may reuse its buffer after the call, and shows it at once.
void PresentPicture(const uint16_t* pixels, int width, int height, int stride) {
  if (width != s.width || height != s.height) {
    s.width = width;
    s.height = height;
    ResizeWindow();
  }
  s.picture.resize(static_cast<size_t>(width) * height);
  // Copying by rows drops the padding: with width 240 and stride 256, row 2 is read from pixel 512
  // and stored at 480.
  for (int y = 0; y < height; ++y)
    std::memcpy(&s.picture[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * stride,
                static_cast<size_t>(width) * 2);
  s.pictureChanged = true;
  Render();
}

// The status line goes into the window title: it shows without covering the game.
void DrawStatusText(int, int, const std::string& text, uint16_t) {
  // Leaves the title alone when the same text is sent again.
  if (!s.window || text == s.statusText) return;
  s.statusText = text;
  SDL_SetWindowTitle(s.window, ("vyr  " + keys::Latin1ToUtf8(text)).c_str());
}

// A message box drawn in the window with its own loop: nothing of the game
// runs until it is answered. Before the window exists the text goes to the
// log and the answer is the default.
struct BoxState {
  std::string caption, text;
  uint32_t style = 0;
  // -1 while the box is open; the BoxAnswer values are 0 or more and end the loop in MessageBox.
  int answer = -1;
};
// Shared through a variable because the function given to Render takes no arguments.
BoxState box;

void DrawMessageBox() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(size.x / 2, size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // In a window 480 wide the box may be 288 to 472 wide.
  ImGui::SetNextWindowSizeConstraints(ImVec2(size.x * 0.6f, 0), ImVec2(size.x - 8, size.y - 8));
  // With both icon bits set, the warning mark wins.
  const char* mark = (box.style & BOX_WARNINGICON) ? "(!) " : (box.style & BOX_ERRORICON) ? "(X) " : "";
  // ImGui takes the window's identity from "###box" alone, so it stays the same whatever the mark
  // and caption are.
  ImGui::Begin((std::string(mark) + box.caption + "###box").c_str(), nullptr,
               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
  ImGui::PushTextWrapPos(size.x - 24);
  ImGui::TextUnformatted(box.text.c_str());
  ImGui::PopTextWrapPos();
  if (box.style & BOX_YESNO) {
    if (ImGui::Button("Yes")) box.answer = BOX_ANSWER_YES;
    ImGui::SameLine();
    if (ImGui::Button("No")) box.answer = BOX_ANSWER_NO;
  } else if (ImGui::Button("OK")) {
    box.answer = BOX_ANSWER_OTHER;
  }
  ImGui::End();
}

// Shows the box and returns a BoxAnswer. Input that arrives meanwhile goes to ImGui and not
// through Translate, so none of it reaches the game later.
int MessageBox(const std::string& text, const std::string& caption, uint32_t style) {
  if (!s.window) {
    SDL_Log("%s: %s", caption.c_str(), text.c_str());
    return (style & BOX_YESNO) ? BOX_ANSWER_NO : BOX_ANSWER_OTHER;
  }
  box = BoxState{keys::Latin1ToUtf8(caption), keys::Latin1ToUtf8(text), style, -1};
  while (box.answer < 0) {
    SDL_Event e;
    // The timeout redraws the box about 20 times a second even without input.
    if (SDL_WaitEventTimeout(&e, 50)) {
      do {
        ImGui_ImplSDL2_ProcessEvent(&e);
        // Closing the window ends the box with the "other" answer, for a yes/no box too.
        if (e.type == SDL_QUIT) box.answer = BOX_ANSWER_OTHER;
      } while (SDL_PollEvent(&e));
    }
    Render(true, DrawMessageBox);
  }
  s.nextTimer = SDL_GetTicks64() + kTimerMs;  // no burst of timers after the box
  return box.answer;
}

// The text dialog runs its own loop: nothing of the game runs until it closes.
struct TextDialogState {
  std::string caption;
  // UTF-8, as ImGui edits it; TextDialog converts on the way in and out.
  std::string text;
  bool editable = false;
  int result = -1;  // -1 open, 0 cancel, 1 ok
};
TextDialogState dialog;

void DrawTextDialog() {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  const std::string title = keys::Latin1ToUtf8(dialog.caption.empty() ? "vyr" : dialog.caption);
  ImGui::Begin((title + "###textdialog").c_str(), nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
  // -1 takes the full width; the height leaves one row for the buttons.
  const ImVec2 room(-1, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing());
  ImGui::InputTextMultiline("##text", &dialog.text, room,
                            dialog.editable ? 0 : ImGuiInputTextFlags_ReadOnly);
  if (ImGui::Button("OK")) dialog.result = 1;
  // A read-only text has nothing to discard, so it gets OK alone.
  if (dialog.editable) {
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) dialog.result = 0;
  }
  ImGui::End();
}

// The caller's text is replaced only after OK in an editable dialog; Cancel, closing the window or
// having no window returns false and leaves it as it was.
bool TextDialog(const std::string& caption, std::string& text, bool editable) {
  if (!s.window) return false;
  dialog = TextDialogState{caption, keys::Latin1ToUtf8(text), editable, -1};
  while (dialog.result < 0) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 50)) {
      do {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) dialog.result = 0;
      } while (SDL_PollEvent(&e));
    }
    Render(true, DrawTextDialog);
  }
  s.nextTimer = SDL_GetTicks64() + kTimerMs;
  // Typed characters outside Latin-1 are lost here.
  if (dialog.result == 1 && editable) text = keys::Utf8ToLatin1(dialog.text);
  return dialog.result == 1;
}

// Only stores the text and raises the flag. Later Render calls draw the box, so the game is not
// held up.
void AboutBox(const std::string& text) {
  s.about = keys::Latin1ToUtf8(text);
  s.aboutOpen = true;
}

bool PlayWave(const uint8_t* image, size_t size, bool noStop) {
  // Bytes still waiting in the device's queue count as a sound still playing.
  if (noStop && s.audio && SDL_GetQueuedAudioSize(s.audio) > 0) return false;
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(size));
  // The 1 makes SDL close the stream itself, whether or not the load works.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) return false;
  spec.samples = 512;  // a short device buffer: a sound starts within some 50 ms
  // The device is reopened only when rate, sample format or channels differ from those of the last
  // sound.
  if (!s.audio || spec.freq != s.audioSpec.freq || spec.format != s.audioSpec.format ||
      spec.channels != s.audioSpec.channels) {
    if (s.audio) SDL_CloseAudioDevice(s.audio);
    // The 0 allows no changes to the format, so SDL converts where the hardware differs and
    // audioSpec matches the sound asked for.
    s.audio = SDL_OpenAudioDevice(nullptr, 0, &spec, &s.audioSpec, 0);
    if (s.audio) {
      // SDL opens devices paused; without this the queue would stay silent.
      SDL_PauseAudioDevice(s.audio, 0);
    } else if (!s.noAudioNoted) {
      // No sound device: the game plays on silently.
      s.noAudioNoted = true;
      SDL_Log("no audio device, sounds are not played: %s", SDL_GetError());
    }
  }
  // SDL copies the queued bytes, so the samples can be freed right after.
  const bool played = s.audio && SDL_QueueAudio(s.audio, samples, length) == 0;
  SDL_FreeWAV(samples);
  return played;
}

void StopSound() {
  if (s.audio) SDL_ClearQueuedAudio(s.audio);
}

std::string ProgramDirectory() { return platform::ExecutableDirectory(); }

std::vector<std::string> Arguments() { return s.arguments; }

// The clock is marked as moving because TickCount follows real time between events. Pictures are
// wanted at all times, since there is a window to show them.
const Api api = {
    .name = "sdl",
    .OpenWindow = OpenWindow,
    .CloseWindow = CloseWindow,
    .GetEvent = GetEvent,
    .PostQuit = PostQuit,
    .ExitCode = ExitCode,
    .InvalidateWindow = InvalidateWindow,
    .ShowCursor = ShowCursor,
    .SetMenu = SetMenu,
    .ClaimSingleInstance = ClaimSingleInstance,
    .TickCount = TickCount,
    .clockStandsStillBetweenEvents = false,
    .PresentPicture = PresentPicture,
    .PicturesWanted = [] { return true; },
    .DrawStatusText = DrawStatusText,
    .MessageBox = MessageBox,
    .TextDialog = TextDialog,
    .AboutBox = AboutBox,
    .PlayWave = PlayWave,
    .StopSound = StopSound,
    .ProgramDirectory = ProgramDirectory,
    .Arguments = Arguments,
};

}  // namespace

const Api& GetApi() { return api; }

// Arguments returns an empty list until this has been called.
void SetArguments(const std::vector<std::string>& arguments) { s.arguments = arguments; }

std::string OpenError() { return s.openError; }

}  // namespace platform::sdl

// The one name the program looks up in this module.
extern "C" __attribute__((visibility("default"))) const platform::sdl::WindowModule* vyr_window_module() {
  // Static, so the returned pointer stays good after the call. LoadWindowModule refuses the module
  // if one of these entries is null.
  static const platform::sdl::WindowModule module = {
      .api = &platform::sdl::GetApi(),
      .SetArguments = platform::sdl::SetArguments,
      .OpenError = platform::sdl::OpenError,
  };
  return &module;
}
