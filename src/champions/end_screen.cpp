/*
 * Runs the end of the game as a chain of steps: ShowEndOfGame stores the next step in endScreen,
 * calls a wait, a fade or another routine, and goes on from that step when it is entered again. A
 * nonzero flag leads to the victory screen or the death picture, a zero flag straight to the end
 * picture. After a death comes the offer to restart, which either times out into the end picture
 * or passes through Restart into the dungeon. The pictures lie in d.workBuffer, and endScreen
 * holds views of them, so that buffer must stay untouched while they are shown.
 */
#include "champions/end_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "champions/joining_state.h"
#include "champions/skills.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/expand.h"
#include "display/graphics_file.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/sound_service.h"
#include "display/viewport.h"
#include "dungeon/game_memory.h"
#include "dungeon/script_data.h"
#include "frame/config.h"
#include "frame/game_record_reset.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/screen_areas.h"
#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/process_commands.h"

namespace {

// The steps of the end screen.
enum EndStep : int16_t {
  // kBegin has no case of its own in ShowEndOfGame; it falls to the default, which sets the screen
  // up.
  kBegin = 0,
  kLoad = 1,
  kDarken = 2,
  kDarkened = 3,
  kChoosePicture = 4,
  kVictoryShown = 5,
  kDeathShown = 6,
  kOffer = 7,
  kCountdownStart = 8,
  kCountdown = 9,
  kRestartFade = 10,
  kRestartLight = 11,
  kEndPicture = 12,
  kEndPictureShown = 13,
  kDeathAgain = 14,
  kCommandsDone = 15,
  kOfferOver = 16,
  kRestartCommands = 17,
  kEntered = 18,
  kWaitForChoice = 19,
  kEndPictureStays = 20,
  kOfferShown = 21,
  kCommandsReset = 22,
  kSaved = 23,
  kVictoryStays = 24,
  kEnter = 25,
};

constexpr int16_t kStride = 160;
constexpr int32_t kWorkBufferBytes = 14208;
constexpr int32_t kEndScreenBytes = 32000;
// Added to an item's number, this bit makes LoadGraphic deliver the stored bytes without expanding
// them.
constexpr uint16_t kRaw = 0x8000;
constexpr int16_t kRestartCommand = 215;

using EndPicture = EndPictureView;

// Blank, Fade and Commands store the step before they call the routine, and the caller must return
// right after: the work goes on at that step in a later entry.
void Blank(EndStep next) {
  endScreen.step = next;
  CallRoutine0(RID_WaitForVBL);
}
// Only a pointer to the palette is passed on, so it has to outlive this call. The palettes used
// here live in endScreen or d, not on the stack.
void Fade(const uint16_t* palette, EndStep next) {
  endScreen.step = next;
  CallRoutine1(RID_FadePalette, PointerArg(const_cast<uint16_t*>(palette)));
}
void Commands(int32_t mode, EndStep next) {
  endScreen.step = next;
  CallRoutine1(RID_ProcessCommands, mode);
}

// The size of an item's expanded picture from its header; false when the
// item has none.
bool PictureSize(uint16_t item, int32_t* width, int32_t* height) {
  uint8_t header[4] = {};
  // Four raw bytes are enough: width and height, high byte first, so 01 40 00 C8 reads as 320 by
  // 200.
  if (LoadGraphic(static_cast<uint16_t>(item | kRaw), header, 0, 0, 4) != 4) return false;
  *width = header[0] << 8 | header[1];
  *height = header[2] << 8 | header[3];
  return *width > 0 && *height > 0 && *width <= 320 && *height <= 200;
}

// The pictures into the work buffer one after the other at their real
// sizes; false, with the box shown, when they do not fit.
bool LoadPictures(bool flag) {
  // All views are emptied first, so a picture that is absent or fails to load keeps null bytes,
  // which the drawing code tests before use.
  endScreen.gameOver = endScreen.frame = endScreen.endPicture = EndPicture{};
  uint8_t* at = d.workBuffer;
  if (at == nullptr) return false;  // no game memory: whatever stopped it has said so
  int32_t used = 0;
  bool fits = true;
  // An absent or unreadable picture is just passed over. Only one that doesn't fit makes the whole
  // load fail, and then the later ones aren't tried.
  auto place = [&](uint16_t item, EndPicture& p, bool expanded) {
    if (!fits) return;
    if (expanded) {
      if (!PictureSize(item, &p.width, &p.height)) return;
      p.size = p.Stride() * p.height;
    } else {
      p.size = GetUnpackedGraphicSize(item);
    }
    if (p.size <= 0) return;
    if (used + p.size > kWorkBufferBytes) {
      fits = false;
      return;
    }
    const int32_t n = LoadGraphic(expanded ? item : static_cast<uint16_t>(item | kRaw), at + used, 0, 0, p.size);
    if (n < 0) {
      p = EndPicture{};
      return;
    }
    p.bytes = at + used;
    // The fill mark moves only after a successful load, so a failed picture leaves its room to the
    // next.
    used += p.size;
  };
  if (flag) {
    place(6, endScreen.gameOver, true);
    if (d.gameWon) place(208, endScreen.frame, true);
  }
  // Kept packed, since a full screen of 32000 bytes would not fit the work buffer; kEndPicture
  // expands it straight onto the screen.
  place(5, endScreen.endPicture, false);
  if (!fits) ShowMessageBox("The pictures of the end of the game in graphics.dat are too large.", "Error", MBF_OK);
  return fits;
}

// A rectangle of a picture: as the table gives it, no larger than the picture.
ScreenRect Fitted(ScreenRect r, const EndPicture& p) {
  // Keeps the blit from reading past the picture: a table rectangle of columns 0 to 319 with a
  // picture 200 wide ends at column 199.
  if (r.Width() > p.width) r.x2 = static_cast<int16_t>(r.x1 + p.width - 1);
  if (r.Height() > p.height) r.y2 = static_cast<int16_t>(r.y1 + p.height - 1);
  return r.ClippedTo(320, 200);
}

ScreenRect TableRect(const WordRect& w) { return ScreenRect{w.x1, w.x2, w.y1, w.y2}; }

void ShowDeathPicture() {
  if (d.screen != nullptr) {
    std::memset(d.screen, 0, kEndScreenBytes);
    const EndPicture& p = endScreen.gameOver;
    if (p.bytes != nullptr) {
      const ScreenRect r = Fitted(TableRect(d.tablesItem562.gameOverRect), p);
      if (!r.Empty()) BlitToScreen(p.bytes, r, p.Stride(), -1);
    }
  }
  // Palette A makes all colours the same dark tone, so fading to it hides the screen. Palette B
  // differs in colour 15 alone, which lets the picture appear while the rest stays dark.
  std::fill(std::begin(endScreen.paletteA), std::end(endScreen.paletteA), uint16_t{0x002});
  std::memcpy(endScreen.paletteB, endScreen.paletteA, sizeof endScreen.paletteB);
  endScreen.paletteB[15] = 0x777;
  ForceFullRepaint();
  screenType = 5;
  Fade(endScreen.paletteB, kDeathShown);
}

void ShowVictory() {
  if (d.screen != nullptr) FillBitmap(d.screen, 12, 4000);
  for (int32_t i = 0; i < d.characterCount && i < 4 && d.screen != nullptr; ++i) {
    const Character& ch = d.characters[i];
    // Each champion has a band of 48 rows, so four of them take 192 of the 200 rows.
    const int16_t y0 = static_cast<int16_t>(48 * i);
    ScreenRect fr = TableRect(d.tablesItem562.endFrameRect);
    ScreenRect pr = TableRect(d.tablesItem562.endPortraitRect);
    fr.y1 = static_cast<int16_t>(fr.y1 + y0), fr.y2 = static_cast<int16_t>(fr.y2 + y0);
    pr.y1 = static_cast<int16_t>(pr.y1 + y0), pr.y2 = static_cast<int16_t>(pr.y2 + y0);
    if (endScreen.frame.bytes != nullptr) {
      const ScreenRect r = Fitted(fr, endScreen.frame);
      if (!r.Empty()) BlitToScreen(endScreen.frame.bytes, r, endScreen.frame.Stride(), 10);
    }
    // A portrait is 32 by 29 pixels at 16 bytes a row, which makes the 464 bytes.
    const ScreenRect p = Fitted(pr, EndPicture{ch.portrait, 32, 29, 464});
    if (!p.Empty()) BlitToScreen(ch.portrait, p, 16, 1);
    const int32_t nameLength = static_cast<int32_t>(strnlen(ch.name, sizeof ch.name));
    DrawEndScreenText(87, static_cast<int16_t>(y0 + 14), 9, ch.name, static_cast<int32_t>(sizeof ch.name));
    // The title follows the name at 6 pixels a letter: a name of five letters ends at 117. A title
    // that starts with a comma, semicolon or dash joins on there, any other gets 5 pixels of
    // space.
    int16_t x = static_cast<int16_t>(87 + 6 * nameLength);
    if (ch.title[0] != ',' && ch.title[0] != ';' && ch.title[0] != '-') x = static_cast<int16_t>(x + 5);
    DrawEndScreenText(x, static_cast<int16_t>(y0 + 14), 9, ch.title, static_cast<int32_t>(sizeof ch.title));
    int16_t y = static_cast<int16_t>(y0 + 15);
    for (int32_t c = 0; c < 4; ++c) {
      const int32_t m = std::min(16, DetermineMastery(i, c | kMasteryBase, nullptr));
      if (m == 1) continue;
      if (m <= 0) {
        SystemError(static_cast<SystemErrorCode>(36169), "Mastery = 0");
        return;
      }
      char line[52];
      const char* level = d.masteryNames[m - 2] != nullptr ? d.masteryNames[m - 2] : "";
      const char* name = d.classNames[c] != nullptr ? d.classNames[c] : "";
      std::snprintf(line, sizeof line, "%s %s", level, name);
      // The row moves on only for a printed line, so skills without a title leave no gap.
      y = static_cast<int16_t>(y + 8);
      DrawEndScreenText(105, y, 13, line);
    }
  }
  d.viewportMode = 0;
  screenType = 7;
  // The palette kept at kLoad is used, since the current ones may have been darkened since.
  Fade(endScreen.keptPalette, kVictoryShown);
}

void Restart() {
  FreeGameMemory(0);
  if (endScreen.wasRecording) {
    OnGameRunning(true);
    OpenRecordFile();
    RecordEventValues(256, 84, 201);
  }
  ResetGameRecord();
  // The step is set after the reset of the game record; once the game is initialized again, kEnter
  // goes on into the dungeon.
  endScreen.step = kEnter;
  CallRoutine1(RID_InitializeGame, 0);
}

// Where a restart is possible the death picture comes back, and with first off it makes its offer
// at once, without the wait of 300 blanks. Otherwise the end picture stays.
void Choose(int32_t flag) {
  if (d.restartAvailable && flag) {
    endScreen.first = false;
    Fade(endScreen.paletteA, kDeathAgain);
    return;
  }
  endScreen.counter = 0;
  Blank(kEndPictureStays);
}

void Finish() {
  endScreen.step = kBegin;
  ReturnFromRoutine();
}

}  // namespace

uint16_t DarkenColour(uint16_t colour) {
  uint16_t c = colour;
  // Each of the three colour parts falls by one step and stops at zero, without borrowing from its
  // neighbour: 0x437 becomes 0x326.
  for (int shift = 0; shift <= 8; shift += 4)
    if ((c >> shift) & 7) c = static_cast<uint16_t>(c - (1 << shift));
  return c;
}

void DrawEndScreenText(int16_t x, int16_t y, int16_t colour, const char* text, int32_t length) {
  char buffer[52];
  int32_t n = 0;
  // Stops at the length as well as at a zero, so a name that fills its whole array without an end
  // mark is fine. Longer texts are cut to 51 characters.
  for (; n < 51 && n < length && text[n] != 0; ++n) {
    const char c = text[n];
    // Capitals are turned into the codes 1 to 26, 'A' becoming 1; other characters pass as they
    // are.
    buffer[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 1) : c;
  }
  buffer[n] = 0;
  DrawScreenText(x, y, colour, 12, buffer, 0);
}

bool EndScreenAwaitsPlayer() {
  if (repeatPlayback) return false;  // the screen leaves itself after a while
  return endScreen.step == kVictoryStays || endScreen.step == kEndPictureStays || endScreen.step == kWaitForChoice;
}

void ShowEndOfGame(const RoutineFrame& f, const EngineEvent&) {
  const int32_t flag = f.Int(0);
  // Inside the loop, continue runs the next step at once, while return gives way to the routine
  // just called.
  for (;;) {
    switch (endScreen.step) {
      case kLoad:
        OpenGraphicsFile();
        // Without room for the pictures the end screen can't go on, so the whole game ends here.
        if (!LoadPictures(flag != 0)) {
          CloseGraphicsFile();
          gameEnded = true;
          return Finish();
        }
        CloseGraphicsFile();
        if (d.viewportMode != 0) {
          std::memcpy(endScreen.keptPalette, d.palettes[0], sizeof endScreen.keptPalette);
          endScreen.darkenSteps = 0;
          return Blank(kDarken);
        }
        std::memcpy(endScreen.keptPalette, d.palettes[0], sizeof endScreen.keptPalette);
        return Fade(d.palettes[2], kChoosePicture);
      case kDarken:
        for (int i = 0; i < 16; ++i) {
          d.palettes[1][i] = DarkenColour(d.palettes[1][i]);
          d.palettes[0][i] = DarkenColour(d.palettes[0][i]);
        }
        d.paletteChanged = 1;
        // Eight rounds in all, enough to bring a colour part from its highest value of 7 down to
        // 0.
        return Blank(++endScreen.darkenSteps > 7 ? kDarkened : kDarken);
      case kDarkened:
        // Palette 0 gets its colours back from the copy; palette 1 stays dark.
        std::memcpy(d.palettes[0], endScreen.keptPalette, sizeof endScreen.keptPalette);
        endScreen.step = kChoosePicture;
        continue;
      case kChoosePicture:
        if (flag == 0) {
          endScreen.step = kEndPicture;
          continue;
        }
        return d.gameWon ? ShowVictory() : ShowDeathPicture();
      case kVictoryShown:
        endScreen.counter = 0;
        return Blank(kVictoryStays);
      case kVictoryStays:
        // Outside a repeated playback the count has no effect and the victory stays up.
        if (++endScreen.counter >= 2000 && repeatPlayback) {
          gameEnded = true;
          return Finish();
        }
        return Blank(kVictoryStays);
      case kDeathShown:
        if (endScreen.first) {
          // The first time, the picture stands alone for 300 blanks before the offer is drawn.
          endScreen.step = kOffer;
          CallRoutine1(RID_WaitVBLs, 300);
          return;
        }
        endScreen.step = kOffer;
        continue;
      case kOffer:
        if (d.restartAvailable == 0) return Fade(endScreen.paletteA, kEndPicture);
        d.byteRects = 0;
        if (d.screen != nullptr)
          FillRectangle(d.screen, TableRect(d.tablesItem562.restartBoxRect).ClippedTo(320, 200), 1, kStride);
        ForceFullRepaint();
        return Blank(kOfferShown);
      case kOfferShown: {
        if (d.screen != nullptr)
          FillRectangle(d.screen, TableRect(d.tablesItem562.restartTextRect).ClippedTo(320, 200), 0, kStride);
        DrawScreenText(110, 154, 4, 0, "RESTART THIS GAME", 0);
        // Up to here colours 1 and 4 had the same tone as the ground, so the box and its text,
        // though drawn already, come into view only with this fade.
        endScreen.paletteB[1] = 0x437;
        endScreen.paletteB[4] = 0x777;
        ClickZone* zones = d.clickZoneData.endScreenZones;
        zones[0].command = kRestartCommand;
        zones[0].x1 = 103, zones[0].x2 = 217, zones[0].y1 = 145, zones[0].y2 = 159;
        d.mouseZones1 = zones;
        // Input queued before the offer was visible must not answer it.
        FlushCommandQueue();
        ShowMousePointer();
        if (IsPlaybackActive()) ClosePlayback();
        return Fade(endScreen.paletteB, kCountdownStart);
      }
      case kCountdownStart:
        endScreen.countdown = 900;
        endScreen.step = kCountdown;
        continue;
      case kCountdown:
        // The count falls once for each pass through this step, so the offer lasts 900 passes
        // unless d.reloading ends it sooner.
        --endScreen.countdown;
        return Commands(kResetProcessCommands, endScreen.countdown == 0 || d.reloading ? kOfferOver : kCommandsReset);
      case kCommandsReset:
        // Bit 0 of the result means the command routine has to be called again. First the reset is
        // repeated until the bit is clear, then kCommandsDone does the same for the commands
        // themselves.
        if ((RoutineResults.intResult & 1) == 0) return Commands(0, kCommandsDone);
        return Commands(kResetProcessCommands, kCommandsReset);
      case kCommandsDone:
        if (RoutineResults.intResult & 1) return Commands(0, kCommandsDone);
        // A save may be made during the offer; the countdown stands still meanwhile.
        if (saveRequested) {
          endScreen.step = kSaved;
          CallRoutine0(RID_SaveGame);
          return;
        }
        return Blank(kCountdown);
      case kSaved:
        return Blank(kCountdown);
      case kOfferOver:
        HideMousePointer(33);
        ForceFullRepaint();
        if (d.reloading == 0) return Fade(endScreen.paletteA, kEndPicture);
        // Noted now because kRestartLight closes the record file, and Restart has to know whether
        // to open it again.
        endScreen.wasRecording = IsRecording() || recordFile.queuedLines >= 0;
        return Fade(endScreen.paletteA, kRestartFade);
      case kRestartFade:
        // Cleared while all colours are equally dark, so the change isn't seen.
        if (d.screen != nullptr) std::memset(d.screen, 0, kEndScreenBytes);
        return Fade(d.tablesItem562.lightPalettes[0], kRestartLight);
      case kRestartLight:
        std::memcpy(d.palettes[1], d.tablesItem562.lightPalettes[0], sizeof d.palettes[1]);
        d.newGame = 0;
        if (endScreen.wasRecording) {
          // A recording starts over with the game: the file is closed, and message times and both
          // clocks go back to zero before the commands are reset.
          CloseRecordFile();
          RebaseMessageTimes(0);
          d.gameTime = 0;
          dsaTickCount = 0;
          return Commands(kResetProcessCommands, kRestartCommands);
        }
        return Restart();
      case kRestartCommands:
        if (RoutineResults.intResult & 1) return Commands(kResetProcessCommands, kRestartCommands);
        return Restart();
      case kEnter:
        endScreen.step = kEntered;
        CallRoutine0(RID_EnterDungeon);
        return;
      case kEntered:
        // d.reloading has steered the restart up to here and is cleared only now that the dungeon
        // has been entered.
        d.reloading = 0;
        ShowMousePointer();
        FlushCommandQueue();
        return Finish();
      case kEndPicture:
        // An absent picture is no error: the fade and the wait for the player follow all the same.
        if (d.screen != nullptr && endScreen.endPicture.bytes != nullptr)
          ExpandGraphic(endScreen.endPicture.bytes, static_cast<size_t>(endScreen.endPicture.size), d.screen, 0, 0,
                        kEndScreenBytes);
        return Fade(d.tablesItem562.endPicturePalette, kEndPictureShown);
      case kEndPictureShown:
        endScreen.counter = 1;
        // A mouse button that is already down counts as the choice.
        if (d.MouseSwitches != 0) return Choose(flag);
        return Blank(kWaitForChoice);
      case kWaitForChoice:
        if (!repeatPlayback) {
          if (IsKeyAvailable()) return Choose(flag);
          ++endScreen.counter;
          if (d.MouseSwitches != 0) return Choose(flag);
          return Blank(kWaitForChoice);
        }
        // In a repeated playback the keyboard isn't looked at; the count ends the wait by itself.
        if (endScreen.counter >= 2000) return Choose(flag);
        ++endScreen.counter;
        if (d.MouseSwitches != 0) return Choose(flag);
        return Blank(kWaitForChoice);
      case kDeathAgain:
        ShowMousePointer();
        HideMousePointer(50);
        return ShowDeathPicture();
      case kEndPictureStays:
        // A repeated playback goes back into the dungeon after the count; otherwise this picture
        // stays.
        if (++endScreen.counter >= 2000 && repeatPlayback) {
          endScreen.step = kEntered;
          CallRoutine0(RID_EnterDungeon);
          return;
        }
        return Blank(kEndPictureStays);
      default:
        endScreen.first = true;
        ShowArrowOrHandPointer(false);
        HideMousePointer(50);
        // The game's click zones and key tables are taken away, so they can't give commands during
        // the end screen; kOfferShown later puts in its own zone.
        d.mouseZones1 = nullptr;
        d.mouseZones2 = nullptr;
        d.keyTable1 = nullptr;
        d.keyTable2 = nullptr;
        // A death is heard first and gets 240 blanks before the pictures load; a victory or a zero
        // flag loads at once.
        if (flag != 0 && d.gameWon == 0) {
          sound.RequestSound(SoundId::kGameOver, Square{d.partyX, d.partyY}, SoundMode::kAnyLevel);
          endScreen.step = kLoad;
          CallRoutine1(RID_WaitVBLs, 240);
          return;
        }
        endScreen.step = kLoad;
        continue;
    }
  }
}
