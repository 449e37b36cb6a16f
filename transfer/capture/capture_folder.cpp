#include "transfer/capture/capture_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <tuple>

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

}  // namespace

fs::path CaptureFolder() {
  return files::XdgBaseFolder("XDG_STATE_HOME", ".local/state") / "tevra" / "captures";
}

bool MakeCaptureFolder(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !MakeCaptureFolder(folder.parent_path()))
    return false;
  if (::mkdir(folder.c_str(), 0700) != 0) return errno == EEXIST;
  // Whatever the umask left, the folder is the user's alone.
  ::chmod(folder.c_str(), 0700);
  return true;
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
    if (fs::exists(folder / (candidate + std::string(kReport)))) continue;
    const fs::path path = folder / (candidate + std::string(kRaw));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);
      *stem = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

std::vector<std::string> CaptureStems(const fs::path& folder) {
  std::vector<std::string> stems;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsStamp(name)) continue;
    for (const std::string_view ext : {kRaw, kReport}) {
      if (name.size() > kStampSize + ext.size() && name.ends_with(ext))
        stems.push_back(name.substr(0, name.size() - ext.size()));
    }
  }
  std::sort(stems.begin(), stems.end());
  stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
  std::sort(stems.begin(), stems.end(), [](const std::string& a, const std::string& b) {
    return std::make_tuple(std::string_view(a).substr(0, kStampSize), SameSecondNumber(a), a) >
           std::make_tuple(std::string_view(b).substr(0, kStampSize), SameSecondNumber(b), b);
  });
  return stems;
}

void RemoveOldCaptures(const fs::path& folder, std::size_t keep) {
  const auto stems = CaptureStems(folder);
  for (std::size_t i = keep; i < stems.size(); ++i) {
    std::error_code ec;
    fs::remove(folder / (stems[i] + std::string(kRaw)), ec);
    fs::remove(folder / (stems[i] + std::string(kReport)), ec);
  }
}

}  // namespace tevra
