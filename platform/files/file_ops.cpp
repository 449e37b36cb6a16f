/*
 * Implements the shared file helpers. Fd owns one descriptor and closes it on reset or
 * destruction, and WriteAll loops until every byte is written. ReplacingFile carries a new version
 * through Create, writes to fd(), Sync and Commit, in that order. Commit refuses until Sync has
 * closed the descriptor, so the rename installs only a file already flushed; a ReplacingFile
 * dropped before Commit unlinks its temporary file. ReplaceFile runs the whole sequence and stops
 * at the first errno.
 */
#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tevra::files {
namespace fs = std::filesystem;

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int Fd::Close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close fails: never close it twice.
  const int result = ::close(release());
  // errno is read only when close reported failure, since a successful close need not set it.
  return result == 0 ? 0 : errno;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing from a nonempty buffer would otherwise loop for ever.
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void SyncFolder(const fs::path& folder) {
  Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

fs::path ResolveLinks(fs::path path) {
  // As many hops as the kernel itself follows before it gives up on a loop.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return path;
    // A relative target counts from the link's own folder: a link a/b pointing to c continues at
    // a/c.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

ReplacingFile::~ReplacingFile() {
  fd_.reset();
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

int ReplacingFile::Create(const fs::path& target, mode_t mode, std::string tempPrefix) {
  target_ = target;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + s + ".".
  if (tempPrefix.empty()) {
    tempPrefix.push_back('.');
    tempPrefix.append(target.filename().string());
    tempPrefix.push_back('.');
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp = (folder / (tempPrefix + "XXXXXX")).string();
  // mkostemp fills in the six X's in place, so temp holds the real name afterwards.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  fd_.reset(fd);
  temp_ = std::move(temp);
  // temp_ and fd_ are already set, so if fchmod fails the destructor still removes the temporary
  // file.
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int ReplacingFile::Sync() {
  if (!fd_) return EBADF;
  if (::fsync(fd_.get()) != 0) return errno;
  return fd_.Close();
}

int ReplacingFile::Commit() {
  if (fd_ || temp_.empty()) return EBADF;  // not synced yet, or never created
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  committed_ = true;
  SyncFolder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
  return 0;
}

int ReplaceFile(const fs::path& target, std::string_view bytes, mode_t mode) {
  ReplacingFile file;
  int error = file.Create(target, mode);
  if (!error) error = WriteAll(file.fd(), bytes);
  if (!error) error = file.Sync();
  if (!error) error = file.Commit();
  return error;
}

}  // namespace tevra::files
