// The four save slots and their backups, the slot chooser and the disk
// prompts.
//
// A slot is one file, "VYRGAME.DAT" to "VYRGAME4.DAT"; its backup has the
// same name with the extension BAK and holds the slot's previous save. A save
// is written under the slot's temporary name (extension TMP) and only renamed
// into place once it is complete, so the slot and its backup always hold whole
// games.
#pragma once

#include <cstdint>

struct RoutineFrame;
struct EngineEvent;

constexpr int32_t kSaveSlotCount = 4;
// "VYRGAMEx.BAK" and its zero byte.
constexpr int32_t kGameFileNameSize = 13;

// The file name of slot 0 to 3; null outside.
const char* SlotFileName(int32_t slot);
// The slot's name up to and including its first '.', then ext (at most three
// letters), into a buffer of kGameFileNameSize bytes. A name without '.' gets
// ".ext" at its end; the result never runs past the buffer.
void MakeSiblingName(const char* name, const char* ext, char out[kGameFileNameSize]);
// Whether a file of that name is in one of the search places.
bool GameFileExists(const char* name);

// The chooser: routine 9, (layout, blankMissing, readTimes). It shows the
// four slots, the existing files lettered A to D by age (A the oldest), and
// leaves d.saveFileName and d.backupFileName naming the chosen slot's file
// and its backup. blankMissing shows a missing slot as a blank line; the
// choice still names that slot.
void SelectGameFile(const RoutineFrame& frame, const EngineEvent& event);

// The labels of the slot lines as the chooser built them last ('A' to 'D',
// or ' '), and whether a line was blanked (tests and the loader).
char SlotLabel(int32_t slot);
bool SlotBlanked(int32_t slot);
// The chosen slot (0-3), -1 before any choice.
int32_t ChosenSlot();
// Chooses a slot without the dialog (the loader's retries and tests).
void SetChosenSlot(int32_t slot);

// The floppy-era disk prompts: '~' in a text stands for a drive name, which
// is "DRIVE." once the game has started.
void SetDiskNamesToDrive();
// buffer (size bytes) becomes the text with the drive name in place of its
// first '~' (the second name when d.driveNamesUsed is set or mode is 1);
// empty when the text holds no '~'.
void BuildDiskMessage(char* buffer, int32_t size, const char* text, int32_t mode);
