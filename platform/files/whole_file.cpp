#include "platform/files/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_ops.h"

namespace tevra::files {
namespace {

// The process's umask, read without changing it (umask() would race other threads).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

// Appends what fd gives, up to `most` bytes in all, into the string's spare room, which
// doubles only when it is full: nothing is zero-filled beyond what was read.
int ReadAtMost(int fd, std::size_t most, std::string& bytes) {
  constexpr std::size_t kFirstRoom = 64 * 1024;
  while (bytes.size() < most) {
    const std::size_t used = bytes.size();
    std::size_t room = std::max(bytes.capacity(), used + kFirstRoom) - used;
    room = std::min(room, most - used);
    bytes.resize(used + room);
    const ssize_t got = ::read(fd, bytes.data() + used, room);
    if (got < 0) {
      bytes.resize(used);
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.resize(used + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  return 0;
}

bool IsOtherThanRegularFile(const char* path) {
  struct stat status {};
  return ::stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

// The save for a writable file in a folder that the user may not write to, where no
// temporary file can stand beside it. Not atomic, so it keeps what it can: the room
// for the new text is taken first where the file system can reserve it, so a full disk
// or the file size limit fails before the old text is touched; the old text's tail is
// cut off only after the new text is written.
int WriteFileInPlace(const std::filesystem::path& target, std::string_view bytes) {
  // Without blocking: whatever stands there now is checked before a byte is written.
  Fd file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return errno;
  const int fd = file.get();
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = kNotRegularFile;
  } else if (!bytes.empty() && ::fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 &&
             errno != EOPNOTSUPP && errno != ENOSYS) {
    error = errno;
  }
  if (!error) error = WriteAll(fd, bytes);
  if (!error && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  const int closed = file.Close();
  return error ? error : closed;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  if (::geteuid() == 0) return false;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

int SaveFile(const std::string& path, std::string_view bytes) {
  // The system would let root replace it; the user's "read-only" holds for root too.
  return IsReadOnlyFile(path) ? kReadOnlyFile : ReplaceFileAtomically(path, bytes);
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = ResolveLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A device, a FIFO or a folder would be replaced by a regular file (or, in place,
  // written to): neither is what a save of a document means.
  if (exists && !S_ISREG(old.st_mode)) return kNotRegularFile;

  ReplacingFile file;
  int error = file.Create(target, exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask()));
  if (error && file.fd() < 0 && exists && (error == EACCES || error == EPERM))
    return WriteFileInPlace(target, bytes);
  if (!error && exists && ::fchown(file.fd(), old.st_uid, old.st_gid) != 0) {
    // Keeping the owner needs privileges; without them the file becomes the saver's.
  }
  if (!error) error = WriteAll(file.fd(), bytes);
  if (!error) error = file.Sync();
  // A failure of the folder's sync after the rename leaves the new file in place.
  if (!error) error = file.Commit();
  return error;
}

int ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  // Looked at before it is opened: opening a serial port alone raises its control
  // lines, and a socket cannot be opened at all.
  if (IsOtherThanRegularFile(path.c_str())) return kNotRegularFile;
  // Without blocking, for whatever stands there by the time it is opened: a FIFO
  // without a writer or a terminal would wait for ever.
  const Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return errno;
  const int fd = file.get();
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return kNotRegularFile;
  // The file's own size first, so a small file costs a small buffer; a file that grows
  // meanwhile still stops at limit + 1.
  const std::size_t most = limit + 1;
  bytes.reserve(std::min(most, static_cast<std::size_t>(status.st_size) + 1));
  const int error = ReadAtMost(fd, most, bytes);
  if (error) bytes.clear();
  return error;
}

int ReadToEnd(int fd, std::string& bytes) {
  return ReadAtMost(fd, std::string().max_size(), bytes);
}

}  // namespace tevra::files
