// The file layer: every file of the game is opened through one small table of
// handles. A handle is 1 to 7; -1 means failure. A name is looked up in three
// search directories and new files go to the first known one. A handle can be
// switched to a position-keyed stream cipher, so that files can be kept
// enciphered on disk while the rest of the program sees plain bytes.
//
// Names: '\' separates directories as well as '/', an absolute name is used
// as it is, and every directory and file name is matched regardless of case
// (the game's stored names mix cases), an exact match winning.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "frame/whole_files.h"

constexpr int kFileTableEntries = 8;  // entry 0 is never used
constexpr int kFirstHandle = 1;
constexpr int kLastHandle = 7;

// Who owns an open file. Releasing the game's memory closes the files that the
// game owns; persistent files (record, play and trace files) keep their
// handles until their owners close them or the program ends.
enum FileOwner : uint8_t {
  FILE_OWNER_GAME = 0,
  FILE_OWNER_PERSISTENT = 1,
};

enum FileSeekOrigin : int {
  FILE_SEEK_SET = 0,
  FILE_SEEK_CUR = 1,
  FILE_SEEK_END = 2,
};

// The stream buffer of each open file: large reads and writes keep the system
// calls few.
constexpr size_t kFileStreamBufferBytes = size_t{1} << 16;

struct FileEntry {
  FILE* stream;        // null when the entry is free
  bool enciphered;     // the cipher is applied to reads and writes
  bool appending;      // opened to append: every write goes to the end
  FileOwner owner;
  uint64_t cipherKey;  // the key as the keystream uses it
  // The stream's position as the reads and writes have moved it, so that they
  // need not ask the stream; -1 when it must be asked (after a failed seek, a
  // short read or write, a line read, once the stream was handed out, and
  // always for appending files).
  int64_t position;
  std::unique_ptr<char[]> buffer;  // the stream's buffer, freed after the close
  std::string name;    // the full path that was opened; empty when free
};

struct FileTable {
  FileEntry entries[kFileTableEntries];
};
extern FileTable fileTable;
// An entry back to free: no stream, no cipher, owned by the game, no position,
// buffer or name. It does not close the stream.
void FreeFileEntry(FileEntry& e);

// ---- search directories ---------------------------------------------------------
// Each is empty while unknown; a known directory ends in '/'.
//  - defaultDirectory: from DIRECTORY= on the command line or in config.txt;
//  - secondDirectory: the parent of the default directory (set with it; for a
//    default of one relative component, "./");
//  - programDirectory: the directory of the program file.
extern std::string defaultDirectory;
extern std::string secondDirectory;
extern std::string programDirectory;

// Sets the default directory (and the second, its parent); null or empty
// makes both unknown. '\' becomes '/', and a missing final '/' is added.
void SetDefaultDirectory(const char* directory);
void SetProgramDirectory(const char* directory);
// The directory part of the program file's full path.
void SetProgramDirectoryFromPath(const char* programPath);

// The candidate paths of one name: default, second, program directory (each
// empty when its directory is unknown or the name is empty). An absolute name
// is its own single candidate, in place 0.
struct SearchPaths {
  std::string candidates[3];
  std::string openedName;
};
SearchPaths BuildSearchPaths(const char* name);

// ---- operations ------------------------------------------------------------------
// Opens the first candidate that opens with the mode ("r", "rb", ...). The
// entry keeps the full path; not enciphered. -1 when none opens (no message;
// the caller reports) or when seven files are open ("Too many files open").
// A mode that reads an existing file opens only a regular file of at most
// maxBytes: the first candidate that exists but is a directory, a device, a
// FIFO or too large is refused, and LastOpenRefusal says why.
int OpenFile(const char* name, const char* mode, FileOwner owner = FILE_OWNER_GAME,
             int64_t maxBytes = kMaxGameFileBytes);
// One line naming the file the last OpenFile refused and what it is ("... is a
// directory"); empty when that call found no file or opened one.
const std::string& LastOpenRefusal();
// Creates (opens with the mode) the first candidate only. -1 when that fails;
// with mustSucceed also the fatal "Cannot create %s".
int CreateFile(const char* name, const char* mode, bool mustSucceed, FileOwner owner = FILE_OWNER_GAME);
// 0, or -1 for a handle with no stream or a failed close (the entry is freed
// either way).
int CloseFile(int handle);
// Writes the stream's buffered bytes out and asks the system to put them on
// the disk. 0, or -1 for a handle with no stream or when either step failed.
int FlushFile(int handle);
// The number of bytes read (fewer at the end of the file), -1 for a handle
// with no stream.
int32_t ReadFile(int handle, int32_t n, void* buffer);
// The number of bytes written (fewer when the write failed part way), -1 for a
// handle with no stream or a failed write. The caller's bytes are never
// changed, enciphered or not.
int32_t WriteFile(int handle, int32_t n, const void* data);
// The new position, or -1.
int64_t SeekFile(int64_t offset, int handle, int whence);
int64_t TellFile(int handle);
// One line as fgets reads it; null for a handle with no stream or at the end.
char* ReadFileLine(char* buffer, int size, int handle);
// The open stream, for callers that read or write it directly; the entry then
// asks the stream for its position at the next read or write.
FILE* GetFileStream(int handle);
const char* GetFileName(int handle);  // null when free
bool IsFileOpen(int handle);
// The last-write time of the open file (nanoseconds since 1970), 0 when it
// cannot be found.
uint64_t GetOpenFileTime(int handle);
// Renames the file where it exists: the first search place in which the old
// name is found, to the new name in that same place (an existing file of the
// new name is replaced). 0, or -1.
int RenameFile(const char* oldName, const char* newName);
// Deletes the file where it exists (the first search place that has it). 0, or
// -1 when there is none or it cannot be deleted.
int DeleteFile(const char* name);
int DeleteFileQuietly(const char* name);
// A text file found in the search directories, read whole; false when it
// cannot be opened (or is no regular file of at most maxBytes) or read.
bool ReadTextFile(const char* name, std::string* text, int64_t maxBytes = kMaxConfigFileBytes);
void SetFileOwner(int handle, FileOwner owner);
// Releasing the game's memory: closes every file the game owns.
void CloseAllFiles();
// Program exit: closes every entry, from 7 down to 1.
void CloseEveryFile();
// The existing file a path names, its components matched regardless of case;
// empty when there is none.
std::string FindExistingPath(const std::string& path);

// ---- the file cipher ---------------------------------------------------------------
// A keystream XOR in which each keystream byte is a function of the key and
// the byte's position in the file only, so any stretch deciphers on its own
// and enciphering twice gives the plain bytes back.
//
// The cipher HIDES the contents of game files from casual eyes; it does NOT
// protect them: the key is known to every copy of the program. Damage and
// tampering are caught by the checksums of the file formats, not here. The key
// is never written to logs or traces.
void EncipherFile(int handle, const uint8_t* key, int keyLength);
// Switches an open file's cipher on (with the key it was given) or off, so
// that its bytes can be read as they lie on disk; the earlier state.
bool SetFileCipherOn(int handle, bool on);
uint64_t MakeCipherKey(const uint8_t* key, int keyLength);
uint8_t CipherByte(uint64_t key, uint64_t position);
// XORs the keystream into n bytes that lie at position in the file: one
// keystream block for each 8 positions, applied a word at a time.
void ApplyFileCipher(uint64_t key, uint64_t position, uint8_t* bytes, size_t n);

// The key the game's files are enciphered with: a setting, with a built-in
// default.
constexpr int kFileCipherKeyLength = 8;
extern uint8_t fileCipherKey[kFileCipherKeyLength];
// From a setting's text of 16 hexadecimal digits; false (key unchanged) for
// any other text.
bool SetFileCipherKeyText(const char* text);

// ---- fault injection (tests) ----------------------------------------------------------
// Each count makes that many of the next calls of its kind fail: an open or
// create finds nothing, a read returns half the bytes asked for, a write
// writes nothing, a flush, close or rename reports failure. The pass counts
// let that many calls of the kind succeed before the faults begin, so a test
// can hit the n-th write of an operation.
struct FileFaults {
  int failOpens;
  int shortReads;
  int failWrites;
  int failCloses;
  int failRenames;
  int failFlushes;
  int passOpens;
  int passReads;
  int passWrites;
  int passCloses;
  int passRenames;
  int passFlushes;
};
extern FileFaults fileFaults;
