#include "frame/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "frame/messages.h"
#include "frame/trace.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

std::string Slashed(const char* text) {
  std::string s = text ? text : "";
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string AsDirectory(const char* text) {
  std::string s = Slashed(text);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// The parent of a directory that ends in '/'.
std::string ParentDirectory(const std::string& dir) {
  if (dir.empty()) return dir;
  std::string s = dir;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s == "/") return s;
  const size_t cut = s.rfind('/');
  if (cut == std::string::npos) return "./";
  return s.substr(0, cut + 1);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of directory dir (ending in '/', or empty for the current one)
// that matches name regardless of case: the exact name when it exists, else
// the first match in byte order. Empty when none.
std::string MatchInDirectory(const std::string& dir, const std::string& name) {
  if (name == "." || name == ".." || Exists(dir + name)) return name;
  DIR* dp = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!dp) return std::string();
  std::string best;
  while (dirent* e = ::readdir(dp)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
  }
  ::closedir(dp);
  return best;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// The path to create: the directories matched regardless of case, and an
// existing file of the same name regardless of case taken over.
std::string PathForCreate(const std::string& path) {
  const size_t cut = path.rfind('/');
  std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string leaf = cut == std::string::npos ? path : path.substr(cut + 1);
  if (!dir.empty() && dir != "/") {
    const std::string found = FindExistingPath(dir.substr(0, dir.size() - 1));
    if (!found.empty()) dir = found + "/";
  }
  const std::string match = MatchInDirectory(dir, leaf);
  return dir + (match.empty() ? leaf : match);
}

bool ReadsExisting(const char* mode) { return mode && mode[0] == 'r'; }

FileEntry* EntryOf(int handle) {
  if (handle < kFirstHandle || handle > kLastHandle) return nullptr;
  FileEntry* e = &fileTable.entries[handle];
  return e->stream ? e : nullptr;
}

// The lowest free entry; "Too many files open" and -1 when there is none.
int TakeFreeEntry() {
  for (int h = kFirstHandle; h <= kLastHandle; ++h)
    if (!fileTable.entries[h].stream) return h;
  SystemError(141, nullptr);
  return -1;
}

bool InjectedFailure(int& count, int& pass) {
  if (count <= 0) return false;
  if (pass > 0) {
    --pass;
    return false;
  }
  --count;
  return true;
}

// refused: a file of the name is there but is no file to read (a directory,
// a device, a FIFO, too large); openRefusal then says so.
FILE* OpenCandidate(const std::string& candidate, const char* mode, int64_t maxBytes, std::string* opened,
                    bool* refused = nullptr) {
  const bool reading = ReadsExisting(mode);
  const std::string path = reading ? FindExistingPath(candidate) : PathForCreate(candidate);
  if (path.empty()) return nullptr;
  bool wrongFile = false;
  std::string why;
  FILE* f = reading ? OpenRegularStream(path, mode, maxBytes, &why, &wrongFile) : std::fopen(path.c_str(), mode);
  if (f) *opened = path;
  if (wrongFile) openRefusal = why;
  if (refused) *refused = wrongFile;
  return f;
}

int Install(int handle, FILE* f, const std::string& path, FileOwner owner) {
  FileEntry& e = fileTable.entries[handle];
  FreeFileEntry(e);
  e.stream = f;
  e.owner = owner;
  e.name = path;
  // The entry's own buffer (the C library keeps its small default when asked
  // for a size without one). Nothing has been read or written yet.
  e.buffer.reset(new char[kFileStreamBufferBytes]);
  std::setvbuf(f, e.buffer.get(), _IOFBF, kFileStreamBufferBytes);
  const int flags = ::fcntl(::fileno(f), F_GETFL);
  e.appending = flags >= 0 && (flags & O_APPEND);
  e.position = e.appending ? -1 : 0;
  return handle;
}

// The stream's position: the kept one, or the stream's own (kept from then
// on, except for appending files, whose writes go to the end).
int64_t KnownPosition(FileEntry& e) {
  if (e.position >= 0) return e.position;
  const int64_t p = static_cast<int64_t>(::ftello(e.stream));
  if (p >= 0 && !e.appending) e.position = p;
  return p;
}

// After a read or write that moved the stream by done of the asked bytes; a
// short one (an error, the end of the file) leaves the stream to say where it is.
void Advance(FileEntry& e, size_t done, size_t asked) {
  if (e.position < 0) return;
  if (done < asked || e.appending)
    e.position = -1;
  else
    e.position += static_cast<int64_t>(done);
}

uint64_t Mix64(uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The keystream of the 8 positions from 8 * index: byte k of the block (from
// the least significant) belongs to position 8 * index + k.
inline uint64_t CipherBlock(uint64_t key, uint64_t index) { return Mix64(key ^ Mix64(index)); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void FreeFileEntry(FileEntry& e) {
  e.stream = nullptr;
  e.enciphered = false;
  e.appending = false;
  e.owner = FILE_OWNER_GAME;
  e.cipherKey = 0;
  e.position = -1;
  e.buffer.reset();
  e.name.clear();
}

// ---- directories and names ---------------------------------------------------------

void SetDefaultDirectory(const char* directory) {
  defaultDirectory = AsDirectory(directory);
  secondDirectory = ParentDirectory(defaultDirectory);
}

void SetProgramDirectory(const char* directory) { programDirectory = AsDirectory(directory); }

void SetProgramDirectoryFromPath(const char* programPath) {
  const std::string s = Slashed(programPath);
  const size_t cut = s.rfind('/');
  programDirectory = cut == std::string::npos ? std::string("./") : s.substr(0, cut + 1);
}

SearchPaths BuildSearchPaths(const char* name) {
  SearchPaths p;
  const std::string n = Slashed(name);
  if (n.empty()) return p;
  if (n[0] == '/') {
    p.candidates[0] = n;
    return p;
  }
  const std::string* dirs[3] = {&defaultDirectory, &secondDirectory, &programDirectory};
  for (int i = 0; i < 3; ++i)
    if (!dirs[i]->empty()) p.candidates[i] = *dirs[i] + n;
  return p;
}

std::string FindExistingPath(const std::string& path) {
  if (path.empty()) return path;
  std::string out = path[0] == '/' ? "/" : "";
  const std::vector<std::string> parts = Components(path);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string match = MatchInDirectory(out, parts[i]);
    if (match.empty()) return std::string();
    out += match;
    if (i + 1 < parts.size()) out += '/';
  }
  return Exists(out) ? out : std::string();
}

// The entry that takes the stream gives it its buffer.

// ---- opening and closing -------------------------------------------------------------

const std::string& LastOpenRefusal() { return openRefusal; }

int OpenFile(const char* name, const char* mode, FileOwner owner, int64_t maxBytes) {
  openRefusal.clear();
  const int handle = TakeFreeEntry();
  if (handle < 0) return -1;
  if (InjectedFailure(fileFaults.failOpens, fileFaults.passOpens)) return -1;
  SearchPaths p = BuildSearchPaths(name);
  for (const std::string& c : p.candidates) {
    if (c.empty()) continue;
    bool refused = false;
    FILE* f = OpenCandidate(c, mode, maxBytes, &p.openedName, &refused);
    if (refused) return -1;  // the file the name means is not one to read
    if (f) {
      Install(handle, f, p.openedName, owner);
      if (timerTrace) {
        if (FILE* t = GetFileStream(traceFile)) std::fprintf(t, "Opened %s\n", p.openedName.c_str());
      }
      return handle;
    }
  }
  return -1;
}

int CreateFile(const char* name, const char* mode, bool mustSucceed, FileOwner owner) {
  const int handle = TakeFreeEntry();
  if (handle < 0) return -1;
  const SearchPaths p = BuildSearchPaths(name);
  FILE* f = nullptr;
  std::string opened;
  const bool injected = InjectedFailure(fileFaults.failOpens, fileFaults.passOpens);
  for (const std::string& c : p.candidates) {
    if (c.empty()) continue;
    if (!injected) f = OpenCandidate(c, mode, -1, &opened);
    break;  // only the first known place
  }
  if (!f) {
    if (mustSucceed) {
      char text[300];
      std::snprintf(text, sizeof text, "Cannot create %s", name ? name : "");
      SystemError(0, text);
    }
    return -1;
  }
  return Install(handle, f, opened, owner);
}

int CloseFile(int handle) {
  FileEntry* e = EntryOf(handle);
  if (!e) return -1;
  const int result = std::fclose(e->stream);
  FreeFileEntry(*e);
  if (InjectedFailure(fileFaults.failCloses, fileFaults.passCloses)) return -1;
  return result == 0 ? 0 : -1;
}

int FlushFile(int handle) {
  FileEntry* e = EntryOf(handle);
  if (!e) return -1;
  if (InjectedFailure(fileFaults.failFlushes, fileFaults.passFlushes)) return -1;
  if (std::fflush(e->stream) != 0) return -1;
  return ::fsync(::fileno(e->stream)) == 0 ? 0 : -1;
}

void SetFileOwner(int handle, FileOwner owner) {
  if (FileEntry* e = EntryOf(handle)) e->owner = owner;
}

void CloseAllFiles() {
  for (int h = kFirstHandle; h <= kLastHandle; ++h) {
    FileEntry* e = EntryOf(h);
    if (e && e->owner == FILE_OWNER_GAME) CloseFile(h);
  }
}

void CloseEveryFile() {
  for (int h = kLastHandle; h >= kFirstHandle; --h)
    if (EntryOf(h)) CloseFile(h);
}

// ---- reading and writing ---------------------------------------------------------------

int32_t ReadFile(int handle, int32_t n, void* buffer) {
  FileEntry* e = EntryOf(handle);
  if (!e || n < 0 || (n > 0 && !buffer)) return -1;
  const int64_t position = e->enciphered ? KnownPosition(*e) : 0;
  if (position < 0) return -1;
  int32_t want = n;
  if (InjectedFailure(fileFaults.shortReads, fileFaults.passReads)) want = n / 2;
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(want), e->stream);
  Advance(*e, got, static_cast<size_t>(want));
  if (e->enciphered) ApplyFileCipher(e->cipherKey, static_cast<uint64_t>(position), static_cast<uint8_t*>(buffer), got);
  return static_cast<int32_t>(got);
}

int32_t WriteFile(int handle, int32_t n, const void* data) {
  FileEntry* e = EntryOf(handle);
  if (!e || n < 0 || (n > 0 && !data)) return -1;
  if (InjectedFailure(fileFaults.failWrites, fileFaults.passWrites)) return -1;
  if (!e->enciphered) {
    const size_t put = std::fwrite(data, 1, static_cast<size_t>(n), e->stream);
    Advance(*e, put, static_cast<size_t>(n));
    return put == 0 && n > 0 ? -1 : static_cast<int32_t>(put);
  }
  const int64_t start = KnownPosition(*e);
  if (start < 0) return -1;
  // Encipher a copy, a piece at a time: the caller's bytes stay as they are.
  const uint8_t* source = static_cast<const uint8_t*>(data);
  uint8_t piece[4096];
  int32_t done = 0;
  while (done < n) {
    const size_t len = std::min<size_t>(sizeof piece, static_cast<size_t>(n - done));
    std::memcpy(piece, source + done, len);
    ApplyFileCipher(e->cipherKey, static_cast<uint64_t>(start) + static_cast<uint64_t>(done), piece, len);
    const size_t put = std::fwrite(piece, 1, len, e->stream);
    Advance(*e, put, len);
    done += static_cast<int32_t>(put);
    if (put < len) break;
  }
  return done == 0 && n > 0 ? -1 : done;
}

int64_t SeekFile(int64_t offset, int handle, int whence) {
  FileEntry* e = EntryOf(handle);
  if (!e) return -1;
  int origin = SEEK_SET;
  switch (whence) {
    case FILE_SEEK_SET: origin = SEEK_SET; break;
    case FILE_SEEK_CUR: origin = SEEK_CUR; break;
    case FILE_SEEK_END: origin = SEEK_END; break;
    default: return -1;
  }
  e->position = -1;
  if (::fseeko(e->stream, static_cast<off_t>(offset), origin) != 0) return -1;
  return KnownPosition(*e);
}

int64_t TellFile(int handle) {
  FileEntry* e = EntryOf(handle);
  return e ? KnownPosition(*e) : -1;
}

char* ReadFileLine(char* buffer, int size, int handle) {
  FileEntry* e = EntryOf(handle);
  if (!e || !buffer || size <= 0) return nullptr;
  e->position = -1;
  return std::fgets(buffer, size, e->stream);
}

FILE* GetFileStream(int handle) {
  FileEntry* e = EntryOf(handle);
  if (!e) return nullptr;
  e->position = -1;
  return e->stream;
}

const char* GetFileName(int handle) {
  FileEntry* e = EntryOf(handle);
  return e ? e->name.c_str() : nullptr;
}

bool IsFileOpen(int handle) { return EntryOf(handle) != nullptr; }

uint64_t GetOpenFileTime(int handle) {
  FileEntry* e = EntryOf(handle);
  if (!e) return 0;
  std::fflush(e->stream);
  struct stat st;
  if (::stat(e->name.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
}

// ---- renaming and deleting ----------------------------------------------------------------

int RenameFile(const char* oldName, const char* newName) {
  const SearchPaths from = BuildSearchPaths(oldName);
  const SearchPaths to = BuildSearchPaths(newName);
  for (int i = 0; i < 3; ++i) {
    if (from.candidates[i].empty()) continue;
    const std::string existing = FindExistingPath(from.candidates[i]);
    if (existing.empty()) continue;
    if (to.candidates[i].empty()) return -1;
    if (InjectedFailure(fileFaults.failRenames, fileFaults.passRenames)) return -1;
    const std::string target = PathForCreate(to.candidates[i]);
    return std::rename(existing.c_str(), target.c_str()) == 0 ? 0 : -1;
  }
  return -1;
}

int DeleteFile(const char* name) {
  const SearchPaths p = BuildSearchPaths(name);
  for (const std::string& c : p.candidates) {
    if (c.empty()) continue;
    const std::string existing = FindExistingPath(c);
    if (existing.empty()) continue;
    return std::remove(existing.c_str()) == 0 ? 0 : -1;
  }
  return -1;
}

int DeleteFileQuietly(const char* name) { return DeleteFile(name); }

// ---- the cipher ------------------------------------------------------------------------------

uint64_t MakeCipherKey(const uint8_t* key, int keyLength) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the key bytes, then mixed
  for (int i = 0; key && i < keyLength; ++i) {
    h ^= key[i];
    h *= 0x100000001b3ull;
  }
  return Mix64(h ^ static_cast<uint64_t>(keyLength));
}

// Eight keystream bytes for each aligned group of eight positions.
uint8_t CipherByte(uint64_t key, uint64_t position) {
  return static_cast<uint8_t>(CipherBlock(key, position >> 3) >> (8 * (position & 7)));
}

void ApplyFileCipher(uint64_t key, uint64_t position, uint8_t* bytes, size_t n) {
  size_t i = 0;
  // The bytes before the first whole block, from their block's keystream.
  if ((position & 7) != 0 && n > 0) {
    const uint64_t block = CipherBlock(key, position >> 3);
    for (unsigned k = position & 7; k < 8 && i < n; ++k, ++i) bytes[i] ^= static_cast<uint8_t>(block >> (8 * k));
  }
  // Whole blocks: a word of the file's bytes, its first byte at the low end.
  uint64_t index = (position + i) >> 3;
  for (; n - i >= 8; i += 8, ++index) {
    uint64_t block = CipherBlock(key, index);
    if constexpr (std::endian::native == std::endian::big) block = __builtin_bswap64(block);
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    word ^= block;
    std::memcpy(bytes + i, &word, 8);
  }
  if (i < n) {
    const uint64_t block = CipherBlock(key, index);
    for (unsigned k = 0; i < n; ++k, ++i) bytes[i] ^= static_cast<uint8_t>(block >> (8 * k));
  }
}

void EncipherFile(int handle, const uint8_t* key, int keyLength) {
  FileEntry* e = EntryOf(handle);
  if (!e) return;
  e->cipherKey = MakeCipherKey(key, keyLength);
  e->enciphered = true;
}

bool SetFileCipherOn(int handle, bool on) {
  FileEntry* e = EntryOf(handle);
  if (!e) return false;
  const bool was = e->enciphered;
  e->enciphered = on;
  return was;
}

bool SetFileCipherKeyText(const char* text) {
  if (!text || std::strlen(text) != 2 * kFileCipherKeyLength) return false;
  uint8_t key[kFileCipherKeyLength];
  for (int i = 0; i < kFileCipherKeyLength; ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    key[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  std::memcpy(fileCipherKey, key, sizeof key);
  return true;
}

bool ReadTextFile(const char* name, std::string* text, int64_t maxBytes) {
  const int h = OpenFile(name, "r", FILE_OWNER_GAME, maxBytes);
  if (h < 0) return false;
  text->clear();
  char chunk[4096];
  int32_t n;
  while ((n = ReadFile(h, sizeof chunk, chunk)) > 0) text->append(chunk, static_cast<size_t>(n));
  const bool failed = n < 0 || std::ferror(GetFileStream(h));
  CloseFile(h);
  return !failed;
}
