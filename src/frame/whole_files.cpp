/*
 * Reads whole files under a size limit and replaces files through a temporary one. The readers and
 * OpenRegularStream go through OpenRegularFile, which checks the kind and size on the open
 * descriptor, so the file checked is the file read. WriteWholeFile is a thin layer over
 * WriteFileAtomically, which leaves the contents to a callback. Failures return false, null or -1
 * and put one line in why when it is given.
 */
#include "frame/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/message_text.h"
#include "frame/files.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

std::string Named(const std::string& path) { return EscapeControlBytes(path); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

template <typename Bytes>
bool ReadInto(const std::string& path, int64_t maxBytes, Bytes* bytes, std::string* why) {
  bytes->clear();
  const int fd = OpenRegularFile(path, false, maxBytes, why);
  if (fd < 0) return false;
  struct stat st;
  const size_t size = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  bytes->resize(size);
  size_t done = 0;
  bool ok = true;
  // A file that grows while it is read is read only to its size at the open;
  // one that shrinks ends early.
  while (done < size) {
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(bytes->data()) + done, size - done);
    // A signal interrupted the read before it delivered data; the same position is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Cuts off the unfilled tail: a file of 100 bytes at the open that ends after 60 gives 60 bytes.
  bytes->resize(done);
  if (!ok && why) *why = Named(path) + " cannot be read";
  return ok;
}

// The permission bits a new file gets: those of the file it replaces, or the
// usual ones under the process's mask.
mode_t NewFileMode(const std::string& path) {
  // An existing file's permissions carry over, because the rename would otherwise leave the target
  // with those of the temporary file.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  // The mask can only be read by setting it, so the second call puts it back. A mask of 022 gives
  // new files 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int OpenRegularFile(const std::string& path, bool forWriting, int64_t maxBytes, std::string* why, bool* refused) {
  if (refused) *refused = false;
  // Not blocking on the open: a FIFO with no writer would otherwise wait for
  // ever before it could be refused.
  const int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Opening a directory for writing fails here with EISDIR; for reading, the open succeeds and
    // the kind check below refuses it.
    const bool folder = errno == EISDIR;
    if (why) *why = Named(path) + (folder ? " is a directory" : " cannot be opened");
    if (refused) *refused = folder;
    return -1;
  }
  struct stat st;
  std::string refusal;
  bool wrongFile = true;
  if (::fstat(fd, &st) != 0) {
    refusal = " cannot be opened";
    wrongFile = false;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = std::string(" is ") + KindOf(st.st_mode);
  } else if (maxBytes >= 0 && st.st_size > maxBytes) {
    // A file of exactly maxBytes passes, and a negative maxBytes means no limit.
    refusal = " is larger than " + std::to_string(maxBytes) + " bytes";
  }
  if (!refusal.empty()) {
    ::close(fd);
    if (why) *why = Named(path) + refusal;
    if (refused) *refused = wrongFile;
    return -1;
  }
  // Non-blocking mode was wanted for the open alone, so callers get an ordinary blocking
  // descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularStream(const std::string& path, const char* mode, int64_t maxBytes, std::string* why,
                             bool* refused) {
  // "rb" opens read-only and "r+b" for reading and writing. Neither creates nor truncates the
  // file, since the open passes no flag for it.
  const bool writing = mode && std::strchr(mode, '+');
  const int fd = OpenRegularFile(path, writing, maxBytes, why, refused);
  if (fd < 0) return nullptr;
  // On success the stream owns the descriptor, and closing the stream closes both; on failure it
  // is still ours to close.
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    ::close(fd);
    if (why) *why = Named(path) + " cannot be opened";
    return nullptr;
  }
  return f;
}

bool ReadWholeFile(const std::string& path, int64_t maxBytes, std::string* bytes, std::string* why) {
  return ReadInto(path, maxBytes, bytes, why);
}

bool ReadWholeFile(const std::string& path, int64_t maxBytes, std::vector<uint8_t>* bytes, std::string* why) {
  return ReadInto(path, maxBytes, bytes, why);
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         std::string* why) {
  const size_t cut = path.rfind('/');
  // The folder keeps its slash: "data/a.dat" gives the template "data/.a.dat.XXXXXX". Staying in
  // the target's folder keeps the final rename within one directory.
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string leaf = cut == std::string::npos ? path : path.substr(cut + 1);
  std::string temp = folder + "." + leaf + ".XXXXXX";
  lastTemporary.clear();
  const auto fail = [&](const char* what) {
    if (why) *why = Named(path) + what;
    return false;
  };
  if (leaf.empty()) return fail(" cannot be created");
  // A target that exists must be a regular file: writing over a directory or
  // a device is not what a data file is for.
  struct stat st;
  // lstat looks at a symbolic link itself; a link is let through, and the rename replaces the
  // link, not the file it points to.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return fail((std::string(" is ") + KindOf(st.st_mode)).c_str());
  const mode_t mode = NewFileMode(path);
  // mkstemp writes the chosen name over the X's in temp, so the later unlink and rename use the
  // real name.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(" cannot be created");
  lastTemporary = temp;
  ::fchmod(fd, mode);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(" cannot be created");
  }
  std::setvbuf(f, nullptr, _IOFBF, kFileStreamBufferBytes);
  bool ok = write(f);
  // Each step runs only if those before it succeeded, and the sync comes before the rename so that
  // the new name does not appear ahead of its data. fclose stands on the left of its && because
  // the stream has to be closed in either case.
  ok = ok && !std::ferror(f);
  ok = ok && std::fflush(f) == 0;
  ok = ok && ::fsync(::fileno(f)) == 0;
  ok = (std::fclose(f) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(" cannot be written");
  }
  return true;
}

// A size of 0 succeeds without touching data and leaves an empty file.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* why) {
  return WriteFileAtomically(
      path, [&](std::FILE* f) { return size == 0 || std::fwrite(data, 1, size, f) == size; }, why);
}

const std::string& LastTemporaryFileName() { return lastTemporary; }
