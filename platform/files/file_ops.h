#pragma once
// The file operations that saves, the settings store and the download captures share:
// a descriptor that closes itself, whole writes, a folder's sync, and replacing a file
// through a temporary one beside it so that a failure or a kill leaves the old file
// whole. Errors are errno values; 0 is success.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tevra::files {

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1);
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now, for the caller that must know whether the close failed (a network
  // file system may report a failed write only there). errno, or 0.
  int Close();

 private:
  int fd_;
};

// Writes every byte, going on after interrupted and partial writes. errno, or 0; a
// write that takes nothing counts as ENOSPC.
int WriteAll(int fd, std::string_view bytes);

// Makes a folder's entries (a rename, a new file) durable. Some file systems refuse
// fsync on a folder; the change itself has happened then.
void SyncFolder(const std::filesystem::path& folder);

// The file that a write to `path` really replaces: the end of its chain of symbolic
// links, which need not exist yet (a dangling link makes its target).
std::filesystem::path ResolveLinks(std::filesystem::path path);

// A new version of a file, written to a temporary file in the same folder and renamed
// over the file only once it is whole on disk. Dropped without Commit, the temporary
// file goes.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file for `target` (no links are followed: see
  // ResolveLinks) with `mode`, named tempPrefix followed by six random characters;
  // the default prefix is "." and the target's name and ".". errno, or 0.
  int Create(const std::filesystem::path& target, mode_t mode, std::string tempPrefix = {});
  // The temporary file, for the caller's writes.
  int fd() const { return fd_.get(); }
  const std::string& tempPath() const { return temp_; }
  // Flushes the temporary file to disk and closes it. errno, or 0.
  int Sync();
  // Renames it over the target (after Sync) and syncs the folder. errno, or 0.
  int Commit();

 private:
  Fd fd_;
  std::filesystem::path target_;
  std::string temp_;
  bool committed_ = false;
};

// Creates, writes, syncs and commits in one: the file at `target` holds `bytes`, or is
// as it was. errno, or 0.
int ReplaceFile(const std::filesystem::path& target, std::string_view bytes, mode_t mode);

}  // namespace tevra::files
