#include "view/points/points_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/files/file_ops.h"
#include "platform/files/whole_file.h"

namespace tevra::points {
namespace {

// Small enough that a stop is seen within a few milliseconds of disk reading.
constexpr std::size_t kChunk = 4u << 20;

// The file's bytes, reading chunk by chunk until its end or a stop.
int ReadBytes(const std::string& path, const std::atomic<bool>& stop,
              std::atomic<std::int64_t>& bytesRead, std::string& bytes) {
  // Looked at before it is opened: opening a serial port alone raises its control lines.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return errno;
  if (!S_ISREG(named.st_mode)) return files::kNotRegularFile;
  const files::Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return errno;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return files::kNotRegularFile;
  // The whole size at once, so the buffer never peaks at twice the file while it grows.
  bytes.reserve(static_cast<std::size_t>(status.st_size) + 1);
  while (!stop.load(std::memory_order_relaxed)) {
    const std::size_t had = bytes.size();
    // Within the room reserved, so that the last chunk does not grow the buffer.
    const std::size_t room = bytes.capacity() - had;
    const std::size_t want = room > 0 ? std::min(kChunk, room) : kChunk;
    bytes.resize(had + want);
    const ssize_t got = ::read(file.get(), bytes.data() + had, want);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (got < 0) return errno;
    bytes.resize(had + static_cast<std::size_t>(got));
    bytesRead.store(static_cast<std::int64_t>(bytes.size()), std::memory_order_relaxed);
    if (got == 0) break;
  }
  return 0;
}

}  // namespace

PointsFileReading ReadPointsFile(const std::string& path, std::string_view format,
                                 const survey::ReadOptions& options, const Placement& placement,
                                 const std::atomic<bool>& stop,
                                 std::atomic<std::int64_t>& bytesRead) {
  PointsFileReading result;
  try {
    std::string bytes;
    result.error = ReadBytes(path, stop, bytesRead, bytes);
    if (result.error) return result;
    if (stop.load()) {
      result.stopped = true;
      return result;
    }
    result.reading = ReadPoints(std::move(bytes), format, options, placement, LineOffsets::Without);
    result.stopped = stop.load();
  } catch (const std::bad_alloc&) {
    result = {};
    result.outOfMemory = true;
  }
  return result;
}

}  // namespace tevra::points
