// The survey readers on large files: a 1,000,000-record GSI-16 download (a station, then
// shots that carry the instrument's own coordinates, so each is reduced and checked) and
// a 1,000,000-line dat point list. Each is timed from its file to its points, as MB/s
// against a plain std::getline loop over the same file in the same run (target: at least
// 0.25 of it), and its peak memory beyond the input's own bytes, per point (target: at
// most 200). Every measurement runs in a child process of its own, so that what one
// leaves allocated does not hide the next one's peak. Exit 1 when a target is missed,
// 2 when a reader is missing or reads the file wrong.
//
// The timed rounds keep the allocator's memory between rounds (no mmap, no trimming):
// the getline loop reuses its one buffer, and on a virtual machine the first touch of
// each page can cost more than reading the whole file, which says nothing about the
// reader. The peak memory is measured first, in a fresh child, from the first touch on.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "survey/format.h"

namespace {

constexpr long kRecords = 1000000;
constexpr int kRounds = 3;

std::string ScratchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tevra-survey-bench-" +
         std::to_string(getpid()) + "-" + name;
}

// The GSI-16 download of Example 4: station ST17, then one shot per line, each with the
// instrument's coordinates (which agree with the recomputed shot).
void WriteGsi(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "*110001+000000000000ST17 84..10+0000000001519659 85..10+0000000002465244 "
         "86..10+0000000000012412 88..10+0000000000001350 \r\n";
  char line[512];
  for (long i = 2; i <= kRecords; ++i) {
    const int n = std::snprintf(line, sizeof line,
                                "*11%04ld+%016ld 21.322+0000000028199190 22.322+0000000009784250 "
                                "31..00+0000000000072875 87..10+0000000000001300 "
                                "81..00+0000000001449720 82..00+0000000002444915 "
                                "83..00+0000000000014931 \r\n",
                                i % 10000, i);
    out.write(line, n);
  }
}

void WriteDat(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  char line[128];
  for (long i = 1; i <= kRecords; ++i) {
    const int n = std::snprintf(line, sizeof line, "K%ld,%s,%ld.%03ld,%ld.%03ld,%ld.%03ld\r\n", i,
                                i % 3 ? "" : "JD", 365000 + i % 997, i % 1000, 2936000 + i % 991,
                                (i * 7) % 1000, 1100 + i % 37, (i * 3) % 1000);
    out.write(line, n);
  }
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A value from /proc/self/status in bytes ("VmRSS", "VmHWM").
long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == std::string(key) + ":") {
      long kb = 0;
      status >> kb;
      return kb * 1024;
    }
  }
  return -1;
}

// The file's bytes in a buffer left uninitialised before the read, as the command's
// QFile::readAll leaves it.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

FileBytes Slurp(const std::string& path) {
  FileBytes bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.size = static_cast<std::size_t>(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    bytes.data.reset(new char[bytes.size]);
    if (std::fread(bytes.data.get(), 1, bytes.size, f) != bytes.size) bytes.size = 0;
    std::fclose(f);
  }
  return bytes;
}

// Best of kRounds: the getline loop's time.
double GetlineSeconds(const std::string& path, long& lines) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    lines = 0;
    while (std::getline(in, line)) ++lines;
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// Runs `work` in a child process and returns the line it wrote, or "" when it failed.
template <typename Work>
std::string InChild(Work work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::string line = work();
    if (write(fds[1], line.data(), line.size()) < 0) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// Peak memory of one read beyond the input's bytes, the points and warnings it made.
std::string MeasurePeak(const survey::Format& format, const std::string& path,
                        std::size_t fileSize) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts at now
  const long before = StatusBytes("VmRSS");
  const FileBytes input = Slurp(path);
  const survey::ReadResult result = format.read(input.view(), {});
  const long peak = StatusBytes("VmHWM") - before - static_cast<long>(fileSize);
  return std::to_string(peak) + " " + std::to_string(result.points.size()) + " " +
         std::to_string(result.warnings.size());
}

// The reader from file to points, best of kRounds after one warm-up round.
std::string MeasureTime(const survey::Format& format, const std::string& path) {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  double best = 1e30;
  for (int round = 0; round <= kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const FileBytes input = Slurp(path);
    const survey::ReadResult result = format.read(input.view(), {});
    if (round > 0) best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", best);
  return text;
}

int MeasureReader(const survey::Format& format, const std::string& path, long wanted,
                  std::size_t fileSize) {
  const std::string name(format.name);
  long peak = 0;
  std::size_t points = 0, warnings = 0;
  const std::string memory = InChild([&] { return MeasurePeak(format, path, fileSize); });
  if (std::sscanf(memory.c_str(), "%ld %zu %zu", &peak, &points, &warnings) != 3) {
    std::printf("%s: the reader's child failed\n", name.c_str());
    return 2;
  }
  if (static_cast<long>(points) != wanted || warnings != 0) {
    std::printf("%s: %zu points and %zu warnings, wanted %ld and none\n", name.c_str(), points,
                warnings, wanted);
    return 2;
  }
  const double seconds = std::atof(InChild([&] { return MeasureTime(format, path); }).c_str());
  if (seconds <= 0) {
    std::printf("%s: the reader's child failed\n", name.c_str());
    return 2;
  }
  long lines = 0;
  const double baseline = GetlineSeconds(path, lines);
  const double mb = static_cast<double>(fileSize) / 1e6;
  const double ratio = baseline / seconds;
  const double perPoint = static_cast<double>(peak) / static_cast<double>(points);
  std::printf(
      "%s: %zu points from %.1f MB in %.3f s (%.1f MB/s); getline loop %.3f s (%.1f MB/s)\n",
      name.c_str(), points, mb, seconds, mb / seconds, baseline, mb / baseline);
  std::printf("%s: peak memory beyond the input %.1f MB, %.0f bytes per point\n", name.c_str(),
              static_cast<double>(peak) / 1e6, perPoint);
  std::printf("BENCH survey_%s_read_MB/s %.1f %.1f %.2f >=0.25\n", name.c_str(), mb / seconds,
              mb / baseline, ratio);
  std::printf("BENCH survey_%s_peak_bytes/point %.0f - - <=200\n", name.c_str(), perPoint);
  return ratio >= 0.25 && perPoint <= 200 ? 0 : 1;
}

}  // namespace

int main() {
  struct Case {
    const char* format;
    void (*write)(const std::string&);
    long points;  // the station row and every shot
  };
  const Case cases[] = {{"gsi", WriteGsi, kRecords}, {"dat", WriteDat, kRecords}};
  int worst = 0;
  for (const Case& c : cases) {
    const survey::Format* format = survey::FindFormat(c.format);
    if (!format || !format->read) {
      std::printf("no %s reader\n", c.format);
      worst = 2;
      continue;
    }
    const std::string path = ScratchPath(c.format);
    c.write(path);
    const std::size_t size = Slurp(path).size;
    const int status = MeasureReader(*format, path, c.points, size);
    std::remove(path.c_str());
    worst = std::max(worst, status);
  }
  std::fflush(stdout);
  return worst;
}
