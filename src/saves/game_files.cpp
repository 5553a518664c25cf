/*
 * Lets the player pick a save file and keeps the chosen save and backup names. SelectGameFile runs
 * in steps, with selectState holding the place between calls: BuildLines and LetterByAge prepare
 * the dialog's lines, and SetNames turns the answer into file names that d points to. The other
 * functions answer questions about slots and files, or build names and disk messages.
 */
#include "saves/game_files.h"

#include <cstring>
#include <string>

#include "common/game_record.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "display/view_service.h"
#include "saves/saves_state_internal.h"

using namespace saves_internal;  // this module's variables (defined in saves_state.cpp)

namespace {

// The index is the slot number; the dialog's choices count from 1, so choice 1 is slot 0.
constexpr const char* kSlotNames[kSaveSlotCount] = {"VYRGAME.DAT", "VYRGAME2.DAT", "VYRGAME3.DAT", "VYRGAME4.DAT"};
// The largest value, so a missing file loses each comparison with a real time in LetterByAge.
constexpr uint64_t kNoTime = ~0ull;

}  // namespace

// Makes lines such as "  VYRGAME2.DAT", whose first column is kept free for the letter from
// LetterByAge.
void saves_internal::BuildLines() {
  for (int32_t i = 0; i < kSaveSlotCount; ++i) {
    std::memset(slotLines[i], 0, kSlotLineSize);
    slotLines[i][0] = ' ';
    slotLines[i][1] = ' ';
    // Room for the two blanks and a final zero, which the memset has already put there, so a cut
    // name still ends properly.
    std::strncpy(slotLines[i] + 2, kSlotNames[i], kSlotLineSize - 3);
    blanked[i] = false;
  }
}

namespace {

// Letters the files from the smallest time up. Times 30, none, 10, 20 give slot 2 'A', slot 3 'B'
// and slot 0 'C', while slot 1 gets no letter.
void LetterByAge(bool blankMissing) {
  uint64_t times[kSaveSlotCount];
  for (int32_t i = 0; i < kSaveSlotCount; ++i) {
    times[i] = kNoTime;
    const int h = OpenFile(kSlotNames[i], "rb");
    if (h >= 0) {
      times[i] = GetOpenFileTime(h);
      CloseFile(h);
    } else if (blankMissing) {
      std::memset(slotLines[i], 0, kSlotLineSize);
      std::memcpy(slotLines[i], "   ", 3);
      blanked[i] = true;
    }
  }
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    int32_t oldest = 0;
    // The strict comparison gives equal times to the lower slot first.
    for (int32_t i = 1; i < kSaveSlotCount; ++i)
      if (times[i] < times[oldest]) oldest = i;
    // When even the smallest is kNoTime, the remaining slots have no file.
    if (times[oldest] == kNoTime) break;
    slotLines[oldest][0] = static_cast<char>('A' + k);
    // Takes the lettered slot out of the next rounds.
    times[oldest] = kNoTime;
  }
}

// A line without a letter is shown from the name on, skipping its two blanks; a blanked one is
// shown as blanks.
const char* LineShown(int32_t i) {
  if (blanked[i] || slotLines[i][0] != ' ') return slotLines[i];
  return slotLines[i] + 2;
}

// The slot must be in range, which both callers check. d receives pointers to chosenName and
// backupName and not copies, so a later choice changes what it sees.
void SetNames(int32_t slot) {
  chosenSlot = slot;
  std::strncpy(chosenName, kSlotNames[slot], kGameFileNameSize - 1);
  // strncpy writes no final zero when the name fills the space.
  chosenName[kGameFileNameSize - 1] = 0;
  MakeSiblingName(chosenName, "BAK", backupName);
  d.saveFileName = reinterpret_cast<uint8_t*>(chosenName);
  d.backupFileName = reinterpret_cast<uint8_t*>(backupName);
}

}  // namespace

const char* SlotFileName(int32_t slot) { return slot >= 0 && slot < kSaveSlotCount ? kSlotNames[slot] : nullptr; }

// Replaces all from the first '.' on: "VYRGAME2.DAT" with "BAK" gives "VYRGAME2.BAK". The
// extension is cut to three characters and a long name is shortened, so the result fits with its
// final zero.
void MakeSiblingName(const char* name, const char* ext, char out[kGameFileNameSize]) {
  const size_t extLength = std::strlen(ext) > 3 ? 3 : std::strlen(ext);
  const size_t room = kGameFileNameSize - 1 - extLength;  // for the name and its '.'
  size_t n = 0;
  while (name[n] && name[n] != '.' && n + 1 < room) ++n;
  std::memcpy(out, name, n);
  out[n++] = '.';
  std::memcpy(out + n, ext, extLength);
  out[n + extLength] = 0;
}

bool GameFileExists(const char* name) {
  const SearchPaths p = BuildSearchPaths(name);
  for (const std::string& c : p.candidates)
    if (!c.empty() && !FindExistingPath(c).empty()) return true;
  return false;
}

// A blank stands for a slot without a letter as well as for a number out of range.
char SlotLabel(int32_t slot) { return slot >= 0 && slot < kSaveSlotCount ? slotLines[slot][0] : ' '; }
bool SlotBlanked(int32_t slot) { return slot >= 0 && slot < kSaveSlotCount && blanked[slot]; }
int32_t ChosenSlot() { return chosenSlot; }
// Sets the file names too; a slot out of range changes nothing.
void SetChosenSlot(int32_t slot) {
  if (slot >= 0 && slot < kSaveSlotCount) SetNames(slot);
}

// Each call does one step, sets selectState and asks for another routine, then returns; the next
// call goes on from there. The state must be set before the routine is requested.
void SelectGameFile(const RoutineFrame& frame, const EngineEvent&) {
  const int32_t layout = frame.Short(0);
  const bool blankMissing = frame.Short(1) != 0;
  const bool readTimes = frame.Short(2) != 0;
  switch (selectState) {
    case SelectStep::kStart:
      BuildLines();
      if (blankMissing || readTimes) LetterByAge(blankMissing);
      view.HideMousePointer(0);
      selectState = SelectStep::kDialogShown;
      CallRoutine9(RID_ShowDialogBox, PointerArg(nullptr), PointerArg(const_cast<char*>("SELECT GAME FILE")),
                   PointerArg(const_cast<char*>(LineShown(0))), PointerArg(const_cast<char*>(LineShown(1))),
                   PointerArg(const_cast<char*>(LineShown(2))), PointerArg(const_cast<char*>(LineShown(3))), layout,
                   layout, layout);
      return;
    case SelectStep::kDialogShown:
      view.ShowMousePointer();
      selectState = SelectStep::kActOnChoice;
      CallRoutine4(RID_GetDialogChoice, 4, layout, 2, 1);
      return;
    case SelectStep::kActOnChoice: {
      view.HideMousePointer(0);
      const int32_t choice = RoutineResults.shortResult;
      // Back to the start before returning, so the next selection builds its lines afresh.
      selectState = SelectStep::kStart;
      if (choice >= 1 && choice <= kSaveSlotCount) {
        SetNames(choice - 1);
      } else {
        // No slot: a name that opens nothing, and the diagnostic.
        std::strncpy(chosenName, "Huh", kGameFileNameSize);
        MakeSiblingName(chosenName, "BAK", backupName);
        d.saveFileName = reinterpret_cast<uint8_t*>(chosenName);
        d.backupFileName = reinterpret_cast<uint8_t*>(backupName);
        // Marks that no slot is chosen.
        chosenSlot = -1;
        ReportUnusedCode(0x9);
      }
      view.ShowMousePointer();
      ReturnFromRoutine();
      return;
    }
    default:
      selectState = SelectStep::kStart;
      ReturnFromRoutine();
      return;
  }
}

void SetDiskNamesToDrive() {
  d.driveNamesUsed = 1;
  // With both names alike, BuildDiskMessage gives the same text for either mode.
  driveNames[0] = driveNames[1] = kDriveName;
}

// Puts the drive name in place of the first '~': "Disk in ~?" with a drive named "X" gives "Disk
// in X?". A text that is null or has no '~' leaves the buffer empty.
void BuildDiskMessage(char* buffer, int32_t size, const char* text, int32_t mode) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  const char* tilde = text ? std::strchr(text, '~') : nullptr;
  if (!tilde) return;
  const char* drive = (d.driveNamesUsed || mode == 1) ? driveNames[1] : driveNames[0];
  std::string out(text, static_cast<size_t>(tilde - text));
  out += drive ? drive : "";
  out += tilde + 1;
  // Cuts the message to size - 1 characters to leave room for the final zero; a size of 1 gives an
  // empty text.
  const size_t n = out.size() < static_cast<size_t>(size - 1) ? out.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, out.data(), n);
  buffer[n] = 0;
}
