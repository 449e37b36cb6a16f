#include "platform/registry/store_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_ops.h"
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

using files::Fd;

// What identifies one version of the file without reading it.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileStamp Of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }
  bool operator==(const FileStamp& other) const {
    auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
  }
};

struct RawStore {
  LONG status = ERROR_SUCCESS;
  bool exists = false;
  std::string text;
  bool tooLarge = false;
  FileStamp stamp;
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
  raw.stamp = FileStamp::Of(info);
  if (info.st_size > kLargestReadableStore) {
    raw.tooLarge = true;
    return raw;
  }
  raw.text.reserve(static_cast<std::size_t>(info.st_size));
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

LONG MakeFolder(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return ERROR_SUCCESS;
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (LONG status = MakeFolder(dir.parent_path()); status != ERROR_SUCCESS) return status;
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

// Copies the file's bytes into a new file of its own.
bool CopyInto(const std::string& from, int to) {
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  char buffer[65536];
  while (true) {
    ssize_t n = read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return fsync(to) == 0;
    if (files::WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(n))) != 0)
      return false;
  }
}

// Keeps an unreadable store beside itself under a name of its own before it is
// replaced, so that nothing the user had is silently lost.
LONG KeepDamaged(const std::string& path) {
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
    // No hard links here: copy the bytes instead.
    Fd fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return ErrorFromErrno(errno);
    }
    if (!CopyInto(path, fd.get())) {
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

// Replaces the file at `target`, the end of any symbolic links (a store kept among
// dotfiles stays a link to it).
LONG WriteReplacing(const fs::path& target, const std::string& text) {
  const std::string tempPrefix = target.filename().string() + ".tmp-";
  RemoveStaleTemps(target.parent_path(), tempPrefix);

  files::ReplacingFile file;
  if (const int error = file.Create(target, 0600, tempPrefix)) return ErrorFromErrno(error);
  Step(StoreWriteStep::kTempCreated);
  const std::string_view bytes(text);
  const std::size_t half = bytes.size() / 2;
  if (const int error = files::WriteAll(file.fd(), bytes.substr(0, half)))
    return ErrorFromErrno(error);
  Step(StoreWriteStep::kTempHalfWritten);
  if (const int error = files::WriteAll(file.fd(), bytes.substr(half)))
    return ErrorFromErrno(error);
  Step(StoreWriteStep::kTempWritten);
  if (const int error = file.Sync()) return ErrorFromErrno(error);
  Step(StoreWriteStep::kTempSynced);
  if (const int error = file.Commit()) return ErrorFromErrno(error);
  Step(StoreWriteStep::kRenamed);
  Step(StoreWriteStep::kDirSynced);
  return ERROR_SUCCESS;
}

// The store as last read or written by this process. g_mutex guards it; a batch
// holds g_mutex for its whole life, and t_batch tells its thread so.
struct KeptStore {
  bool valid = false;
  std::string path;
  bool exists = false;
  FileStamp stamp;
  std::size_t contentHash = 0;
  timespec readAt{};  // when the bytes behind the tree were last seen in the file
  RegTree tree;
  bool damaged = false;
};

std::mutex g_mutex;
// Never destroyed: taking a large store apart at exit would only cost time.
KeptStore& g_kept = *new KeptStore;
thread_local Batch::State* t_batch = nullptr;

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::size_t HashBytes(std::string_view bytes) { return std::hash<std::string_view>()(bytes); }

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether the file could change again without its times showing it. Its times come
// from the kernel's coarse clock, which lags the real one by up to a tick (a few
// milliseconds), and some file systems keep whole seconds only: times that close to
// the moment the bytes were seen may be given to a later change as well.
bool Racy(const KeptStore& kept) {
  const bool wholeSeconds = kept.stamp.changed.tv_nsec == 0 && kept.stamp.modified.tv_nsec == 0;
  const std::int64_t margin = wholeSeconds ? 2'000'000'000 : 50'000'000;
  const std::int64_t limit = Nanoseconds(kept.readAt) - margin;
  return Nanoseconds(kept.stamp.changed) >= limit || Nanoseconds(kept.stamp.modified) >= limit;
}

void Forget() {
  g_kept.valid = false;
  g_kept.tree = RegTree();
}

void KeepMissing(const std::string& path) {
  Forget();
  g_kept.valid = true;
  g_kept.path = path;
  g_kept.exists = false;
  g_kept.damaged = false;
}

// Brings g_kept up to the file at path. The caller holds g_mutex.
LONG Refresh(const std::string& path) {
  const bool kept = g_kept.valid && g_kept.path == path;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      Forget();
      return ErrorFromErrno(errno);
    }
    if (!kept || g_kept.exists) KeepMissing(path);
    return ERROR_SUCCESS;
  }
  if (kept && g_kept.exists && FileStamp::Of(info) == g_kept.stamp && !Racy(g_kept)) {
    return ERROR_SUCCESS;
  }

  const timespec readAt = Now();
  RawStore raw = ReadRaw(path);
  if (raw.status != ERROR_SUCCESS) {
    Forget();
    return raw.status;
  }
  if (!raw.exists) {
    KeepMissing(path);
    return ERROR_SUCCESS;
  }
  const std::size_t hash = HashBytes(raw.text);
  if (kept && g_kept.exists && !raw.tooLarge && raw.stamp.size == g_kept.stamp.size &&
      hash == g_kept.contentHash) {
    // The same bytes as before: only the times moved on.
    g_kept.stamp = raw.stamp;
    g_kept.readAt = readAt;
    return ERROR_SUCCESS;
  }
  ParsedStore parsed = ParseRegText(raw.text);
  g_kept.valid = true;
  g_kept.path = path;
  g_kept.exists = true;
  g_kept.stamp = raw.stamp;
  g_kept.contentHash = hash;
  g_kept.readAt = readAt;
  g_kept.tree = std::move(parsed.tree);
  g_kept.damaged = parsed.damaged || raw.tooLarge;
  return ERROR_SUCCESS;
}

// The file's lock, taken by every writer of any process.
class WriteLock {
 public:
  LONG Take(const std::string& path) {
    if (LONG status = MakeFolder(fs::path(path).parent_path()); status != ERROR_SUCCESS) {
      return status;
    }
    // flock locks belong to an open file description, so this excludes other threads
    // of this process as well as other processes.
    fd_.reset(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd_.get() < 0) return ErrorFromErrno(errno);
    while (flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return ErrorFromErrno(errno);
    }
    Step(StoreWriteStep::kLocked);
    return ERROR_SUCCESS;
  }

 private:
  Fd fd_;
};

// Writes g_kept's tree as the file at path, keeping a damaged file aside first. The
// caller holds g_mutex and the write lock. On failure the kept tree, which holds
// changes the file does not, is forgotten.
LONG WriteKept(const std::string& path) {
  Step(StoreWriteStep::kRead);
  const fs::path target = files::ResolveLinks(path);
  if (g_kept.exists && g_kept.damaged) {
    if (LONG status = KeepDamaged(target.string()); status != ERROR_SUCCESS) {
      Forget();
      return status;
    }
    files::SyncFolder(target.parent_path());
    Step(StoreWriteStep::kDamagedKept);
  }
  const std::string text = FormatRegText(g_kept.tree);
  if (LONG status = WriteReplacing(target, text); status != ERROR_SUCCESS) {
    Forget();
    return status;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    Forget();
    return ERROR_SUCCESS;  // written all the same; the next read finds out what is there
  }
  g_kept.exists = true;
  g_kept.damaged = false;
  g_kept.stamp = FileStamp::Of(info);
  g_kept.contentHash = HashBytes(text);
  g_kept.readAt = Now();
  return ERROR_SUCCESS;
}

}  // namespace

struct Batch::State {
  std::unique_lock<std::mutex> guard{g_mutex};
  WriteLock lock;
  std::string path = RegistryStorePath();
  bool dirty = false;
};

Batch::Batch() {
  if (t_batch) return;  // joins the batch that the thread already has
  auto state = std::make_unique<State>();
  startStatus_ = state->lock.Take(state->path);
  if (startStatus_ == ERROR_SUCCESS) startStatus_ = Refresh(state->path);
  if (startStatus_ != ERROR_SUCCESS) return;
  state_ = std::move(state);
  t_batch = state_.get();
}

Batch::~Batch() {
  if (!state_) return;
  // Dropped: the kept tree holds changes that never reached the file.
  if (state_->dirty) Forget();
  t_batch = nullptr;
}

LONG Batch::Commit() {
  if (!state_) return startStatus_;
  LONG status = state_->dirty ? WriteKept(state_->path) : ERROR_SUCCESS;
  state_->dirty = false;
  t_batch = nullptr;
  state_.reset();
  return status;
}

void SetStoreWriteHook(StoreWriteHook hook) { g_writeHook.store(hook); }

LONG ReadStore(const std::function<LONG(const RegTree&)>& look) {
  if (t_batch) return look(g_kept.tree);
  std::lock_guard guard(g_mutex);
  if (LONG status = Refresh(RegistryStorePath()); status != ERROR_SUCCESS) return status;
  return look(g_kept.tree);
}

LONG ModifyStore(const std::function<LONG(RegTree&, bool& changed)>& change) {
  bool changed = false;
  if (t_batch) {
    LONG status = change(g_kept.tree, changed);
    t_batch->dirty = t_batch->dirty || changed;
    return status;
  }
  std::lock_guard guard(g_mutex);
  const std::string path = RegistryStorePath();
  WriteLock lock;
  if (LONG status = lock.Take(path); status != ERROR_SUCCESS) return status;
  // Never replace what we cannot read.
  if (LONG status = Refresh(path); status != ERROR_SUCCESS) return status;
  LONG status = change(g_kept.tree, changed);
  if (status != ERROR_SUCCESS || !changed) {
    if (changed) Forget();
    return status;
  }
  return WriteKept(path);
}

}  // namespace tevra::win::store
