#include "transfer/capture/capture_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/files/file_ops.h"
#include "platform/files/user_folders.h"

namespace tevra {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRaw = ".raw";
constexpr std::string_view kReport = ".txt";
// "YYYYMMDD-HHMMSS-": what every capture name starts with.
constexpr std::size_t kStampSize = 16;
// A port text may be a long path; the file name must stay within NAME_MAX.
constexpr std::size_t kPortPartLimit = 128;

std::mutex g_limitsMutex;
CaptureLimits g_limits;  // guarded by g_limitsMutex

bool IsStamp(std::string_view name) {
  if (name.size() <= kStampSize) return false;
  for (std::size_t i = 0; i < kStampSize; ++i) {
    const char c = name[i];
    const bool wanted = (i == 8 || i == 15) ? c == '-' : (c >= '0' && c <= '9');
    if (!wanted) return false;
  }
  return true;
}

// The same-second number at the end of a stem: 1 when there is none.
unsigned long SameSecondNumber(std::string_view stem) {
  const std::size_t dash = stem.rfind('-');
  if (dash == std::string_view::npos || dash < kStampSize || dash + 1 == stem.size()) return 1;
  unsigned long n = 0;
  for (const char c : stem.substr(dash + 1)) {
    if (c < '0' || c > '9' || n > 1000000) return 1;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  return n;
}

// What stands on disk of one capture.
struct Capture {
  std::string stem;
  timespec written{};           // the newer modification time of its two files
  std::uint64_t bytes = 0;      // both files
  std::vector<fs::path> temps;  // reports being written, or left half-written by a kill
};

bool Newer(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The report's temporary files are ".STEM.txt.XXXXXX" (see download_capture.cpp).
std::string_view TempStem(std::string_view name) {
  if (!name.starts_with('.')) return {};
  name.remove_prefix(1);
  const std::size_t at = name.rfind(".txt.");
  return at == std::string_view::npos || !IsStamp(name.substr(0, at)) ? std::string_view()
                                                                      : name.substr(0, at);
}

// The captures newest first.
std::vector<Capture> Captures(const fs::path& folder) {
  std::map<std::string, Capture> found;
  std::map<std::string, std::vector<fs::path>> temps;
  std::error_code ec;
  // increment(ec), not a range-for: its ++ throws on a read error of the folder.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (const std::string_view stem = TempStem(name); !stem.empty()) {
      temps[std::string(stem)].push_back(it->path());
      continue;
    }
    if (!IsStamp(name)) continue;
    for (const std::string_view ext : {kRaw, kReport}) {
      if (name.size() <= kStampSize + ext.size() || !name.ends_with(ext)) continue;
      const std::string stem = name.substr(0, name.size() - ext.size());
      Capture& capture = found[stem];
      capture.stem = stem;
      struct stat info {};
      if (::lstat(it->path().c_str(), &info) == 0) {
        capture.bytes += static_cast<std::uint64_t>(info.st_size);
        if (Newer(info.st_mtim, capture.written)) capture.written = info.st_mtim;
      }
    }
  }
  std::vector<Capture> captures;
  for (auto& [stem, capture] : found) {
    if (const auto t = temps.find(stem); t != temps.end()) capture.temps = std::move(t->second);
    captures.push_back(std::move(capture));
  }
  std::sort(captures.begin(), captures.end(), [](const Capture& a, const Capture& b) {
    if (Newer(a.written, b.written) || Newer(b.written, a.written))
      return Newer(a.written, b.written);
    return std::make_tuple(std::string_view(a.stem).substr(0, kStampSize), SameSecondNumber(a.stem),
                           std::string_view(a.stem)) >
           std::make_tuple(std::string_view(b.stem).substr(0, kStampSize), SameSecondNumber(b.stem),
                           std::string_view(b.stem));
  });
  return captures;
}

// Removes a capture unless a download still writes it. False when it stays.
bool RemoveCapture(const fs::path& folder, const Capture& capture) {
  const fs::path raw = folder / (capture.stem + std::string(kRaw));
  // The lock is held while the files go, so that nobody takes the capture for running
  // or finished in between.
  const files::Fd fd(::open(raw.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  std::error_code ec;
  fs::remove(raw, ec);
  fs::remove(folder / (capture.stem + std::string(kReport)), ec);
  for (const fs::path& temp : capture.temps) fs::remove(temp, ec);
  return true;
}

}  // namespace

CaptureLimits CurrentCaptureLimits() {
  std::lock_guard lock(g_limitsMutex);
  return g_limits;
}

void SetCaptureLimits(const CaptureLimits& limits) {
  std::lock_guard lock(g_limitsMutex);
  g_limits = limits;
}

fs::path CaptureFolder() {
  return files::XdgBaseFolder("XDG_STATE_HOME", ".local/state") / "tevra" / "captures";
}

bool MakeCaptureFolder(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return false;
    // A folder someone opened up to others is the user's alone again before a capture
    // goes in; where that cannot be done, no capture goes in.
    return (st.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
  }
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    const fs::path parent = folder.parent_path();
    struct stat parentInfo {};
    if (::stat(parent.c_str(), &parentInfo) != 0 && !MakeCaptureFolder(parent)) return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Whatever the umask left, the folder is the user's alone.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ((st.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0);
}

std::string CaptureStem(std::time_t start, std::string_view port) {
  struct tm local {};
  localtime_r(&start, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &local);
  std::string stem = stamp;
  std::string portPart(port.substr(0, kPortPartLimit));
  std::replace(portPart.begin(), portPart.end(), '/', '_');
  return stem + portPart;
}

int CreateCaptureFile(const fs::path& folder, const std::string& baseStem, std::string* stem) {
  for (unsigned n = 1; n <= 1000; ++n) {
    const std::string candidate = n == 1 ? baseStem : baseStem + "-" + std::to_string(n);
    // A report without its raw file (the raw one was removed by hand) still claims the
    // name, so that a new pair never meets an old half.
    struct stat info {};
    const fs::path report = folder / (candidate + std::string(kReport));
    if (::lstat(report.c_str(), &info) == 0) continue;
    if (errno != ENOENT) return -1;
    const fs::path path = folder / (candidate + std::string(kRaw));
    files::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Another instance's retention may hold the new file's lock for a moment while it
    // looks at it; it leaves the newest captures alone, so the wait is short.
    int locked;
    while ((locked = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0 || ::fchmod(fd.get(), 0600) != 0) {
      ::unlink(path.c_str());
      return -1;
    }
    *stem = candidate;
    return fd.release();
  }
  return -1;
}

std::vector<std::string> CaptureStems(const fs::path& folder) {
  std::vector<std::string> stems;
  for (Capture& capture : Captures(folder)) stems.push_back(std::move(capture.stem));
  return stems;
}

void RemoveOldCaptures(const fs::path& folder, std::size_t keep, std::uint64_t bytes) {
  std::size_t kept = 0;
  std::uint64_t held = 0;
  for (const Capture& capture : Captures(folder)) {
    const bool fits = kept < keep && held + capture.bytes <= bytes;
    if (fits || !RemoveCapture(folder, capture)) {
      ++kept;
      held += capture.bytes;
    }
  }
}

}  // namespace tevra
