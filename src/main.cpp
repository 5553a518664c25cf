// vyr: the game.
//
// With a display (and the SDL2 backend built) the game opens its window;
// otherwise, or with --headless, it runs on the headless backend on a virtual
// clock (bounded by --seconds, or until the game ends) and says what it did.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "champions/end_screen.h"
#include "common/game_record.h"
#include "common/champion_fields.h"
#include "common/message_text.h"
#include "display/game_tables.h"
#include "display/sections.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/vbl.h"
#include "frame/whole_files.h"
#include "frame/window.h"
#include "game/timer_queue.h"
#include "platform/headless.h"
#include "program_state.h"
#include "startup.h"
#ifdef VYR_HAVE_SDL
#include "platform/sdl.h"
#endif

namespace {

// A fault inside the game cannot be survived on this host: say so with
// async-signal-safe calls and end.
extern "C" void OnFault(int sig) {
  static const char text[] = "vyr: fatal fault inside the game; the program ends.\n";
  (void)!write(2, text, sizeof text - 1);
  _exit(128 + sig);
}

#if defined(__SANITIZE_ADDRESS__)
#define VYR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYR_SANITIZED 1
#endif
#endif

// Sanitizer builds keep their own reports.
void InstallFaultGuard() {
#ifndef VYR_SANITIZED
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFault);
#endif
}

constexpr const char* kUsage =
    "usage: vyr [--headless] [--seconds N] [--state FILE] [--frame FILE] [--frame-at TIME FILE]\n"
    "           [KEY=value ...]\n"
    "  --headless   run without a window, on a virtual clock\n"
    "  --seconds N  end a headless run after N seconds of virtual time (1 to 86400);\n"
    "               without it a headless run lasts until the game ends\n"
    "  --state FILE write the state a headless run ends in (the party and its champions,\n"
    "               game time, the generator, the timers and the boxes shown) to FILE\n"
    "  --frame FILE write the last picture a headless run showed to FILE (a PPM image)\n"
    "  --frame-at TIME FILE\n"
    "               write the picture a headless run shows once the game time reaches\n"
    "               TIME (in ticks, 0 to 4294967295) to FILE; may be given more than once\n"
    "  --help, -h   this text\n"
    "  KEY=value    DIRECTORY, DUNGEON, PLAY, RECORD, NORECORD, QUICK, VBLMULTIPLIER,\n"
    "               SIZE (FULL, EXTRALARGE, VERYLARGE, LARGE, SMALL), REPEAT, DIRECTX\n"
    "config.txt and the data files are looked for in DIRECTORY, then in its parent,\n"
    "then in the folder that holds the vyr program.\n";

constexpr long kLargestSeconds = 86400;

// A refused command line: what is wrong, then the usage, on standard error.
int Refuse(const std::string& what) {
  std::fprintf(stderr, "vyr: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// Whole decimal seconds, 1 to kLargestSeconds; anything else is refused.
bool ParseSeconds(const char* text, long* seconds) {
  if (!text || !*text) return false;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > kLargestSeconds) return false;
  }
  if (value < 1) return false;
  *seconds = value;
  return true;
}

// Whole decimal ticks, 0 to 2^32 - 1; anything else is refused.
bool ParseGameTime(const char* text, uint32_t* time) {
  if (!text || !*text) return false;
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > 0xffffffffu) return false;
  }
  *time = static_cast<uint32_t>(value);
  return true;
}

void WriteLastFrame(const std::string& path);

// Before each event: the pictures whose game time has come (once there is a
// picture at all).
void WriteDuePictures() {
  for (auto& picture : platform::headless::Get().picturesAt)
    if (!picture.written && d.gameTime >= picture.gameTime && !platform::headless::Get().lastFrame.pixels.empty()) {
      WriteLastFrame(picture.path);
      picture.written = true;
    }
}

// A headless run without --seconds goes on until the game ends; one that plays
// a file back also ends once that playback is over, or once the end screen
// waits for a player (the rest of the file is never read then).
bool PlaybackNotOver() {
  WriteDuePictures();
  bool& seen = platform::headless::Get().playbackSeen;
  if (IsPlaybackActive()) seen = true;
  if (seen && EndScreenAwaitsPlayer()) return false;
  return !seen || IsPlaybackActive();
}

// A run bounded by --seconds goes on until its timers are used up.
bool UntilTheTimersEnd() {
  WriteDuePictures();
  return true;
}

// The state a headless run ends in, as text: the party, game time, the
// generator, every queued timer, the champions (who they are, what they
// carry, who leads and casts), the doors and groups of the party's level
// (each group's fear and how many things it carries) and every box shown.
// Two runs of one game give the same text.
void WriteEndState(const std::string& path) {
  const auto write = [](FILE* f) {
    std::fprintf(f, "party level %d x %d y %d facing %d\n", d.partyLevel, d.partyX, d.partyY, d.partyFacing);
    std::fprintf(f, "game time %u\nrandom %08x\n", static_cast<unsigned>(d.gameTime),
                 static_cast<unsigned>(d.RandomNumber));
    std::fprintf(f, "game won %d\n", d.gameWon);
    std::fprintf(f, "timers %d\n", timerQueue.count);
    for (int i = 0; i < timerQueue.count; ++i) {
      const TimerRecord& r = timerQueue.timers[timerQueue.timerIndex[i]];
      std::fprintf(f, "timer %u type %d time %u level %d x %d y %d\n", timerQueue.timerIndex[i], r.type,
                   static_cast<unsigned>(TimerTime(r)), TimerLevel(r), r.x, r.y);
    }
    // With a party: each champion, and the doors and groups of its level.
    for (int c = 0; c < d.characterCount && c < 4; ++c) {
      const Character& ch = d.characters[c];
      uint32_t experience = 0;
      for (int k = 0; k < kSkillCount; ++k) experience += GetSkillExperience(ch, k);
      std::fprintf(f, "champion %d health %d stamina %d mana %d flags %04x action %d experience %u\n", c,
                   ch.health, ch.stamina, ch.mana, ch.flags, ch.currentAction, static_cast<unsigned>(experience));
    }
    // Who they are and what they carry (each possession's slot and record).
    for (int c = 0; c < d.characterCount && c < 4; ++c) {
      const Character& ch = d.characters[c];
      std::fprintf(f, "champion %d name \"%.*s\" title \"%.*s\" id %d\n", c,
                   static_cast<int>(strnlen(ch.name, sizeof ch.name)), ch.name,
                   static_cast<int>(strnlen(ch.title, sizeof ch.title)), ch.title, ch.id);
      for (int s = 0; s < kPossessionCount; ++s)
        if (const RN o = GetPossession(ch, s); o != RNnul)
          std::fprintf(f, "champion %d slot %d record %04x\n", c, s, static_cast<unsigned>(o));
    }
    if (d.characterCount > 0) std::fprintf(f, "leader %d caster %d\n", d.leader, d.spellCaster);
    // With a party: its light and shields, and what each champion holds in
    // its hands (database, object type and, for a potion, its power).
    if (d.characterCount > 0) {
      const Party& p = d.party;
      std::fprintf(f, "light index %d magical light %d\n", d.lightPaletteIndex, p.magicalLight);
      std::fprintf(f, "shields party %d fire %d spell %d\n", p.partyShield, p.fireShield, p.spellShield);
    }
    for (int c = 0; c < d.characterCount && c < 4; ++c)
      for (int slot : {SLOT_READY_HAND, SLOT_ACTION_HAND}) {
        const RN r = d.characters[c].possessions[slot];
        if (r == RNnul || r == RNeof) continue;
        std::fprintf(f, "hand %d slot %d db %d type %d", c, slot, GetDBNumber(r), GetObjectType(r));
        if (GetDBNumber(r) == DB_POTION) std::fprintf(f, " power %d", GetPotionRecord(r)->Power());
        std::fprintf(f, "\n");
      }
    // What each champion carries: food, water, wisdom and load, then each
    // filled slot's object type, a chest's contents after it in chain order.
    for (int c = 0; c < d.characterCount && c < 4; ++c) {
      const Character& ch = d.characters[c];
      std::fprintf(f, "champion %d food %d water %d wisdom %d/%d load %d\n", c, ch.food, ch.water,
                   GetAttributeCurrent(ch, ATTR_WISDOM), GetAttributeMaximum(ch, ATTR_WISDOM), ch.load);
      for (int slot = 0; slot < kPossessionCount; ++slot) {
        const RN object = GetPossession(ch, slot);
        if (object == RNnul) continue;
        std::fprintf(f, "champion %d slot %d type %d", c, slot, GetDisplayedObjectType(object));
        if (GetDBNumber(object) == DB_CHEST) {
          std::fprintf(f, " holds");
          RN r = GetChestRecord(object)->Contents();
          for (int steps = 0; r != RNeof && r != RNnul && steps < 64; ++steps) {
            std::fprintf(f, " %d", GetDisplayedObjectType(r));
            r = LoadWord(GetRecordAddress(r));
          }
        }
        std::fprintf(f, "\n");
      }
    }
    if (d.objectInHand != RNnul) std::fprintf(f, "hand type %d\n", GetDisplayedObjectType(d.objectInHand));
    for (int y = 0; d.characterCount > 0 && y < LevelHeight(d.partyLevel); ++y)
      for (int x = 0; x < LevelWidth(d.partyLevel); ++x) {
        const CellFlags cell = GetCellFlagsOnLevel(d.partyLevel, x, y);
        if (RoomTypeOf(cell) == ROOM_DOOR) std::fprintf(f, "door x %d y %d state %d\n", x, y, cell & 7);
        const RN group = FindMonsterGroupOnLevel(d.partyLevel, x, y);
        const MonsterRecord* m = group == RNeof ? nullptr : GetMonsterRecord(group);
        if (m == nullptr) continue;
        std::fprintf(f, "group x %d y %d type %d hit points", x, y, m->MonsterType());
        for (int k = 0; k <= m->IndexOfLastMonster(); ++k) std::fprintf(f, " %d", m->HitPoints(k));
        std::fprintf(f, "\n");
        int carried = 0;
        for (RN p = m->Possessions(); p != RNeof && p != RNnul && carried < 1000; p = NextObject(p)) ++carried;
        std::fprintf(f, "group x %d y %d fear %d carries %d\n", x, y, m->FearFactor(), carried);
      }
    // The creatures killed, by cause and creature type: the four counters of
    // each kill count in the keyed store.
    for (uint32_t cause = 0; d.characterCount > 0 && cause < 256; ++cause)
      for (uint32_t type = 0; type < 256; ++type) {
        int32_t* counts = nullptr;
        if (FindKeyedRecord(KEY_KILL_COUNT + cause * 256 + type, &counts) < 4 || counts == nullptr) continue;
        std::fprintf(f, "kills cause %u type %u: %d %d %d %d\n", cause, type, counts[0], counts[1], counts[2],
                     counts[3]);
      }
    // The sounds the host was given to play: each image's size and FNV-1a hash.
    for (const auto& sound : platform::headless::Get().sounds) {
      if (!sound.accepted) continue;
      uint32_t hash = 2166136261u;
      for (uint8_t byte : sound.image) hash = (hash ^ byte) * 16777619u;
      std::fprintf(f, "sound %zu bytes hash %08x\n", sound.image.size(), static_cast<unsigned>(hash));
    }
    for (const auto& box : platform::headless::Get().boxes)
      std::fprintf(f, "box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
    return true;
  };
  std::string why;
  if (!WriteFileAtomically(path, write, &why)) std::printf("vyr: %s\n", why.c_str());
}

// The last picture the headless host was shown (painted whenever a window
// would be), as a binary PPM (the 5-bit channels widened to 8 bits as a
// window shows them).
void WriteLastFrame(const std::string& path) {
  const auto& frame = platform::headless::Get().lastFrame;
  const auto write = [&frame](FILE* f) {
    std::fprintf(f, "P6\n%d %d\n255\n", frame.width, frame.height);
    for (uint16_t p : frame.pixels) {
      const int r = p >> 10 & 31, g = p >> 5 & 31, b = p & 31;
      const unsigned char rgb[3] = {static_cast<unsigned char>(r << 3 | r >> 2), static_cast<unsigned char>(g << 3 | g >> 2),
                                    static_cast<unsigned char>(b << 3 | b >> 2)};
      if (std::fwrite(rgb, 1, 3, f) != 3) return false;
    }
    return true;
  };
  std::string why;
  if (!WriteFileAtomically(path, write, &why)) std::printf("vyr: %s\n", why.c_str());
}

int RunHeadless(const std::vector<std::string>& arguments, long seconds, const char* why,
                const std::string& statePath, const std::string& framePath,
                const std::vector<platform::headless::State::PictureAt>& picturesAt) {
  namespace hl = platform::headless;
  hl::Reset();
  hl::Get().arguments = arguments;
  hl::Get().programDirectory = platform::ExecutableDirectory();
  // A run that writes no picture has none converted.
  hl::Get().picturesWanted = !framePath.empty() || !picturesAt.empty();
  hl::Get().picturesAt = picturesAt;
  // Painting costs time, so only a run that writes pictures paints as a
  // window does (each picture is then what a window would show).
  hl::Get().paintWhenInvalidated = hl::Get().picturesWanted;
  if (seconds > 0) {
    hl::QueueTimers(static_cast<int>(seconds * 20));
    hl::Get().keepRunning = UntilTheTimersEnd;
  } else {
    hl::Get().endlessTimers = true;
    hl::Get().keepRunning = PlaybackNotOver;
  }
  int code = RunProgram(&hl::GetApi());
  FreeCustomDesignsAtExit();
  if (FatalErrorPending() && code == 0) code = 1;  // a fatal error is a failed run
  std::printf("vyr: %s, so the game ran headless on a virtual clock.\n", why);
  std::printf("vyr: %u ms of virtual time, %u emulated vertical blanks, %zu message box(es).\n",
              static_cast<unsigned>(hl::Get().clock), static_cast<unsigned>(vblCount),
              hl::Get().boxes.size());
  for (const auto& box : hl::Get().boxes)
    std::printf("vyr: box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
  if (d.gameTime != 0 || d.gameRunning != 0)
    std::printf("vyr: the party's last square: level %d, x %d, y %d, facing %d; game time %u.\n", d.partyLevel,
                d.partyX, d.partyY, d.partyFacing, static_cast<unsigned>(d.gameTime));
  if (!statePath.empty()) WriteEndState(statePath);
  if (!framePath.empty()) WriteLastFrame(framePath);
  for (const auto& picture : hl::Get().picturesAt)
    if (!picture.written) {
      std::printf("vyr: the run ended at game time %u, before game time %u: no picture written to %s.\n",
                  static_cast<unsigned>(d.gameTime), static_cast<unsigned>(picture.gameTime), picture.path.c_str());
      if (code == 0) code = 1;
    }
  std::printf("vyr: ended with exit code %d.\n", code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultGuard();
  // A write past a file-size limit fails and is reported like any failed
  // write (a save keeps its old file) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  long seconds = 0;  // 0: no bound
  bool headless = false;
  std::string statePath;
  std::string framePath;
  std::vector<platform::headless::State::PictureAt> picturesAt;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      headless = true;
    } else if (a == "--seconds") {
      if (i + 1 >= argc) return Refuse("--seconds needs a number of seconds (1 to 86400)");
      if (!ParseSeconds(argv[++i], &seconds))
        return Refuse("--seconds needs a whole number of seconds from 1 to 86400, not " + QuotedInput(argv[i]));
    } else if (a == "--frame") {
      if (i + 1 >= argc) return Refuse("--frame needs the name of a file to write");
      framePath = argv[++i];
    } else if (a == "--frame-at") {
      if (i + 2 >= argc) return Refuse("--frame-at needs a game time and the name of a file to write");
      platform::headless::State::PictureAt picture;
      if (!ParseGameTime(argv[i + 1], &picture.gameTime))
        return Refuse("--frame-at needs a whole number of ticks from 0 to 4294967295, not " + QuotedInput(argv[i + 1]));
      picture.path = argv[i + 2];
      i += 2;
      picturesAt.push_back(picture);
      headless = true;
    } else if (a == "--state") {
      if (i + 1 >= argc) return Refuse("--state needs the name of a file to write");
      statePath = argv[++i];
      headless = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      return Refuse("unknown option " + QuotedInput(a));
    } else {
      rest.push_back(a);  // KEY=value pairs keep the command line's own rules
    }
  }
  // The same reset every test fixture and fuzz target runs: no table is used
  // before it is set up.
  ResetProgramState();
  RegisterSubsystems();
#ifdef VYR_HAVE_SDL
  if (!headless && platform::sdl::DisplayAvailable()) {
    std::string why;
    const platform::sdl::WindowModule* window = platform::sdl::LoadWindowModule(&why);
    if (!window) {
      std::fprintf(stderr,
                   "vyr: cannot open the game's window: %s.\n"
                   "vyr: build vyr again (its window module is built with it), or play without a window: "
                   "vyr --headless\n",
                   why.c_str());
      return kNoWindowExitCode;
    }
    window->SetArguments(rest);
    int code = RunProgram(window->api);
    FreeCustomDesignsAtExit();
    if (code == kNoWindowExitCode) {
      std::fprintf(stderr,
                   "vyr: cannot open the game's window on %s (%s).\n"
                   "vyr: check that the display is running and reachable, or play without a window: "
                   "vyr --headless\n",
                   platform::sdl::DisplayName().c_str(), window->OpenError().c_str());
      return code;
    }
    if (FatalErrorPending() && code == 0) code = 1;
    return code;
  }
  return RunHeadless(rest, seconds,
                     headless ? "--headless was given" : "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)",
                     statePath, framePath, picturesAt);
#else
  return RunHeadless(rest, seconds, headless ? "--headless was given" : "this vyr was built without the SDL2 window",
                     statePath, framePath, picturesAt);
#endif
}
