#include "platform/registry/store_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry/reg_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_write_seam.h"

namespace tevra::win::store {

namespace {

namespace fs = std::filesystem;

// Bigger than any store this program writes by far; a file beyond it is not read
// (and kept aside before the first rewrite) rather than swallowing the memory.
constexpr off_t kLargestReadableStore = 64 * 1024 * 1024;

std::atomic<StoreWriteHook> g_writeHook{nullptr};

void Step(StoreWriteStep step) {
  if (StoreWriteHook hook = g_writeHook.load()) hook(step);
}

LONG ErrorFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_CANTWRITE;
  }
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

struct RawStore {
  LONG status = ERROR_SUCCESS;
  bool exists = false;
  std::string text;
  bool tooLarge = false;
};

RawStore ReadRaw(const std::string& path) {
  RawStore raw;
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) raw.status = ErrorFromErrno(errno);
    return raw;
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    raw.status = ERROR_ACCESS_DENIED;
    return raw;
  }
  raw.exists = true;
  if (info.st_size > kLargestReadableStore) {
    raw.tooLarge = true;
    return raw;
  }
  char buffer[65536];
  while (true) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      raw.status = ErrorFromErrno(errno);
      raw.text.clear();
      return raw;
    }
    if (n == 0) break;
    raw.text.append(buffer, static_cast<std::size_t>(n));
    if (raw.text.size() > static_cast<std::size_t>(kLargestReadableStore)) {
      raw.tooLarge = true;
      raw.text.clear();
      break;
    }
  }
  return raw;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const std::string& dir) {
  // Some file systems refuse fsync on a folder; the rename itself has happened then.
  Fd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(fd.get());
}

LONG MakeFolder(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return ERROR_SUCCESS;
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (LONG status = MakeFolder(dir.parent_path()); status != ERROR_SUCCESS) return status;
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

// Keeps an unreadable store beside itself under a name of its own before it is
// replaced, so that nothing the user had is silently lost.
LONG KeepDamaged(const std::string& path, const RawStore& raw) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".damaged-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (link(path.c_str(), name.c_str()) == 0) return ERROR_SUCCESS;
    if (errno == EEXIST) continue;
    // No hard links here: copy the bytes we read instead (all of them unless the
    // file was too large to read, in which case we refuse to replace it).
    if (raw.tooLarge) return ERROR_CANTWRITE;
    Fd fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return ErrorFromErrno(errno);
    }
    if (!WriteAll(fd.get(), raw.text.data(), raw.text.size()) || fsync(fd.get()) != 0) {
      unlink(name.c_str());
      return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
  }
  return ERROR_CANTWRITE;
}

// A writer that died mid-write leaves its temporary file; whoever holds the lock next
// knows that no write is under way and clears them away.
void RemoveStaleTemps(const fs::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

LONG WriteReplacing(const std::string& path, const std::string& text) {
  const fs::path storePath(path);
  const std::string dir = storePath.parent_path().string();
  const std::string tempPrefix = storePath.filename().string() + ".tmp-";
  RemoveStaleTemps(storePath.parent_path(), tempPrefix);

  std::string temp = dir + "/" + tempPrefix + "XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return ErrorFromErrno(errno);
  Step(StoreWriteStep::kTempCreated);

  auto fail = [&](int error) {
    unlink(temp.c_str());
    return ErrorFromErrno(error);
  };
  if (fchmod(fd.get(), 0600) != 0) return fail(errno);
  std::size_t half = text.size() / 2;
  if (!WriteAll(fd.get(), text.data(), half)) return fail(errno);
  Step(StoreWriteStep::kTempHalfWritten);
  if (!WriteAll(fd.get(), text.data() + half, text.size() - half)) return fail(errno);
  Step(StoreWriteStep::kTempWritten);
  if (fsync(fd.get()) != 0) return fail(errno);
  Step(StoreWriteStep::kTempSynced);
  if (close(fd.release()) != 0) return fail(errno);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  Step(StoreWriteStep::kRenamed);
  SyncFolder(dir);
  Step(StoreWriteStep::kDirSynced);
  return ERROR_SUCCESS;
}

}  // namespace

void SetStoreWriteHook(StoreWriteHook hook) { g_writeHook.store(hook); }

LONG ReadStore(RegTree& tree) {
  tree = RegTree();
  RawStore raw = ReadRaw(RegistryStorePath());
  if (raw.status != ERROR_SUCCESS) return raw.status;
  tree = std::move(ParseRegText(raw.text).tree);
  return ERROR_SUCCESS;
}

LONG ModifyStore(const std::function<LONG(RegTree&, bool& changed)>& change) {
  const std::string path = RegistryStorePath();
  const fs::path dir = fs::path(path).parent_path();
  if (LONG status = MakeFolder(dir); status != ERROR_SUCCESS) return status;

  // flock locks belong to an open file description, so this excludes other threads of
  // this process as well as other processes.
  Fd lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return ErrorFromErrno(errno);
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
  Step(StoreWriteStep::kLocked);

  RawStore raw = ReadRaw(path);
  if (raw.status != ERROR_SUCCESS) return raw.status;  // never replace what we cannot read
  ParsedStore parsed = ParseRegText(raw.text);
  bool damaged = parsed.damaged || raw.tooLarge;

  bool changed = false;
  if (LONG status = change(parsed.tree, changed); status != ERROR_SUCCESS) return status;
  if (!changed) return ERROR_SUCCESS;
  Step(StoreWriteStep::kRead);

  if (raw.exists && damaged) {
    if (LONG status = KeepDamaged(path, raw); status != ERROR_SUCCESS) return status;
    SyncFolder(dir.string());
    Step(StoreWriteStep::kDamagedKept);
  }
  return WriteReplacing(path, FormatRegText(parsed.tree));
}

}  // namespace tevra::win::store
