#include "view/atomic_file.h"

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

namespace tevra {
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
  files::Fd file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
  if (!error) error = files::WriteAll(fd, bytes);
  if (!error && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  const int closed = file.Close();
  return error ? error : closed;
}

}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = files::ResolveLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A device, a FIFO or a folder would be replaced by a regular file (or, in place,
  // written to): neither is what a save of a document means.
  if (exists && !S_ISREG(old.st_mode)) return kNotRegularFile;

  files::ReplacingFile file;
  int error = file.Create(target, exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask()));
  if (error && file.fd() < 0 && exists && (error == EACCES || error == EPERM))
    return WriteFileInPlace(target, bytes);
  if (!error && exists && ::fchown(file.fd(), old.st_uid, old.st_gid) != 0) {
    // Keeping the owner needs privileges; without them the file becomes the saver's.
  }
  if (!error) error = files::WriteAll(file.fd(), bytes);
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
  const files::Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return errno;
  const int fd = file.get();
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return kNotRegularFile;
  int error = 0;
  std::size_t size = 0;
  // The size the file has now and one byte more, which finds its end (or that it grew)
  // in the same loop; a buffer of `limit` would be zero-filled to that size on every
  // read, however small the file.
  const auto now = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  bytes.resize(std::min(now, limit) + 1);
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    // A file that grew while it was read: room for more, up to the limit and one byte.
    if (size == bytes.size() && size <= limit)
      bytes.resize(std::min(std::max(bytes.size() * 2, std::size_t{4096}), limit + 1));
  }
  bytes.resize(error ? 0 : size);
  return error;
}

}  // namespace tevra
