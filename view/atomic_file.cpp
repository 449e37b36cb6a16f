#include "view/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tevra {
namespace {

// The file a save really replaces: the end of a chain of symbolic links, which need
// not exist yet (a dangling link makes its target).
std::filesystem::path ResolveLinks(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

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

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The save for a writable file in a folder that the user may not write to, where no
// temporary file can stand beside it. Not atomic, so it keeps what it can: the room
// for the new text is taken first where the file system can reserve it, so a full disk
// or the file size limit fails before the old text is touched; the old text's tail is
// cut off only after the new text is written.
int WriteFileInPlace(const std::filesystem::path& target, std::string_view bytes) {
  // Without blocking: whatever stands there now is checked before a byte is written.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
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
  if (::close(fd) != 0 && !error) error = errno;
  return error;
}

}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = ResolveLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A device, a FIFO or a folder would be replaced by a regular file (or, in place,
  // written to): neither is what a save of a document means.
  if (exists && !S_ISREG(old.st_mode)) return kNotRegularFile;

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string leaf = ".";
  leaf += target.filename().string();
  leaf += ".XXXXXX";
  std::string temp = (folder / leaf).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM)) return WriteFileInPlace(target, bytes);
    return error;
  }

  int error = 0;
  if (exists) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    if (!error && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Keeping the owner needs privileges; without them the file becomes the saver's.
    }
  } else if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
    error = errno;
  }
  if (!error) error = WriteAll(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  // Make the rename itself durable; a failure here leaves the new file in place.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

int ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  // Looked at before it is opened: opening a serial port alone raises its control
  // lines, and a socket cannot be opened at all.
  if (IsOtherThanRegularFile(path.c_str())) return kNotRegularFile;
  // Without blocking, for whatever stands there by the time it is opened: a FIFO
  // without a writer or a terminal would wait for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = kNotRegularFile;
  }
  if (error) {
    ::close(fd);
    return error;
  }
  std::size_t size = 0;
  bytes.resize(limit + 1);
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(error ? 0 : size);
  return error;
}

}  // namespace tevra
