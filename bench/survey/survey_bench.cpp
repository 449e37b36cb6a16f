// The survey readers on large files of 1,000,000 records each: a GSI-16 download (a
// station, then shots that carry the instrument's own coordinates, so each is reduced
// and checked), a dat point list, and SDR33, Nikon RAW and RW5 setups of a station, its
// backsight and 995 shots. Each is timed from its file to its points, as MB/s against a
// plain std::getline loop over the same file in the same run (the median of five rounds
// each; target: at least 0.5 of it for gsi and dat, 0.25 for the raw formats), and its
// peak memory beyond the input's own bytes, per point (target: at most 200). Every
// reading is checked: its number of points, no warning, and its first and last point
// where the generator put them. Then `tevra-survey read` of 200,000 GSI-16 records into
// a CSV file, end to end, against a getline loop that writes each line out again
// (target: at least 0.25). Every reader measurement runs in a child process of its own,
// so that what one leaves allocated does not hide the next one's peak. Exit 1 when a
// target is missed, 2 when a reader is missing or reads the file wrong.
// TEVRA_BENCH_SURVEY_ONLY=gsi (or dat, sdr, nikon, rw5, command) runs that one alone.
//
// The timed rounds keep the allocator's memory between rounds (no mmap, no trimming):
// the getline loop reuses its one buffer, and on a virtual machine the first touch of
// each page can cost more than reading the whole file, which says nothing about the
// reader. The peak memory is measured first, in a fresh child, from the first touch on.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "survey/format.h"

namespace {

constexpr long kRecords = 1000000;
// The command's file: 200,000 GSI-16 records.
constexpr long kCommandRecords = 200000;
constexpr int kRounds = 5;

std::string ScratchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tevra-survey-bench-" +
         std::to_string(getpid()) + "-" + name;
}

// What a file's reading must give: how many points, and its first and last point, worked
// out by the generator from the numbers it wrote (a shot at Hz α, zenith 90°, slope s
// from a station oriented to north lands at E + s·sin α, N + s·cos α).
struct Expected {
  long points = 0;
  survey::Point first, last;
};

survey::Point Known(std::string name, double e, double n, double h) {
  survey::Point p;
  p.name = std::move(name);
  p.e = e;
  p.n = n;
  p.h = h;
  return p;
}

// Degrees as DMS text "ddd.mmss" for whole degrees.
constexpr double kDegree = 3.14159265358979323846 / 180;

// The GSI-16 download of a station (ST17) and shots carrying the instrument's own
// coordinates, which agree with the recomputed shot.
Expected WriteGsi(const std::string& path, long records) {
  std::ofstream out(path, std::ios::binary);
  out << "*110001+000000000000ST17 84..10+0000000001519659 85..10+0000000002465244 "
         "86..10+0000000000012412 88..10+0000000000001350 \r\n";
  char line[512];
  for (long i = 2; i <= records; ++i) {
    const int n = std::snprintf(line, sizeof line,
                                "*11%04ld+%016ld 21.322+0000000028199190 22.322+0000000009784250 "
                                "31..00+0000000000072875 87..10+0000000000001300 "
                                "81..00+0000000001449720 82..00+0000000002444915 "
                                "83..00+0000000000014931 \r\n",
                                i % 10000, i);
    out.write(line, n);
  }
  return {records, Known("ST17", 1519.659, 2465.244, 12.412),
          Known(std::to_string(records), 1449.720, 2444.915, 14.931)};
}

double DatE(long i) { return 365000 + i % 997 + (i % 1000) / 1000.0; }
double DatN(long i) { return 2936000 + i % 991 + ((i * 7) % 1000) / 1000.0; }
double DatH(long i) { return 1100 + i % 37 + ((i * 3) % 1000) / 1000.0; }

Expected WriteDat(const std::string& path, long records) {
  std::ofstream out(path, std::ios::binary);
  char line[128];
  for (long i = 1; i <= records; ++i) {
    const int n = std::snprintf(line, sizeof line, "K%ld,%s,%ld.%03ld,%ld.%03ld,%ld.%03ld\r\n", i,
                                i % 3 ? "" : "JD", 365000 + i % 997, i % 1000, 2936000 + i % 991,
                                (i * 7) % 1000, 1100 + i % 37, (i * 3) % 1000);
    out.write(line, n);
  }
  return {records, Known("K1", DatE(1), DatN(1), DatH(1)),
          Known("K" + std::to_string(records), DatE(records), DatN(records), DatH(records))};
}

// The shots of the three raw formats: Hz in whole degrees, zenith 90°, t = i, from a
// station at E 1000, N 2000, H 50 oriented on a backsight due north.
long ShotDegrees(long i) { return (i * 37) % 360; }
double ShotSlope(long i) { return 10 + static_cast<double>(i % 1000) / 100; }
survey::Point ShotPoint(long i) {
  const double a = static_cast<double>(ShotDegrees(i)) * kDegree;
  return Known("P" + std::to_string(i), 1000 + ShotSlope(i) * std::sin(a),
               2000 + ShotSlope(i) * std::cos(a), 50);
}
constexpr long kShotsPerSetup = 995;

// SDR33, degrees, metres, N-E order. Every setup has an 01 instrument record without the
// vertical zero in its column: the reader takes it from the note at the end of the file.
Expected WriteSdr(const std::string& path, long records) {
  std::ofstream out(path, std::ios::binary);
  out << "00NMSDR33 V04-04.02     01-Mar-25 10:00 111111\r\n"
         "08KI              B12100.000        1000.000        50.000          \r\n";
  Expected expected;
  expected.points = 1;
  expected.first = Known("B1", 1000, 2100, 50);
  char line[256];
  long written = 2;
  for (long i = 1; written + 5 < records - 1;) {
    out << "01NMSET530R V33-12 LONG MODEL NAME             \r\n"
           "02KI              S12000.000        1000.000        50.000          1.500           "
           "\r\n"
           "03NM1.500\r\n"
           "07KI              S1              B1                0.0000          \r\n";
    written += 4;
    ++expected.points;
    for (long k = 0; k < kShotsPerSetup && written < records - 1; ++k, ++i, ++written) {
      const int n = std::snprintf(line, sizeof line,
                                  "09F1              S1%16s%-16.3f%-16s%-16s%-16s\r\n",
                                  ("P" + std::to_string(i)).c_str(), ShotSlope(i), "90.0000",
                                  (std::to_string(ShotDegrees(i)) + ".0000").c_str(), "CODE");
      out.write(line, n);
      ++expected.points;
      expected.last = ShotPoint(i);
    }
  }
  out << "13NMZero VA: Zenith\r\n";
  return expected;
}

// Nikon RAW v2.00, DMS text, zenith, N-E order; a new ST every kShotsPerSetup shots.
Expected WriteNikon(const std::string& path, long records) {
  std::ofstream out(path, std::ios::binary);
  out << "CO,Dist Units: Metres\r\nCO,Angle Units: DDDMMSS\r\nCO,Zero VA: Zenith\r\n"
         "CO,Coord Order: NEZ\r\nMP,S1,,2000.000,1000.000,50.000,\r\n"
         "MP,B1,,2100.000,1000.000,50.000,\r\n";
  Expected expected;
  expected.points = 2;
  expected.first = Known("S1", 1000, 2000, 50);
  char line[256];
  long written = 6;
  for (long i = 1; written + 1 < records;) {
    out << "ST,S1,,B1,,1.500,0.0000,0.0000\r\n";
    ++written;
    ++expected.points;
    for (long k = 0; k < kShotsPerSetup && written < records; ++k, ++i, ++written) {
      const int n = std::snprintf(line, sizeof line,
                                  "SS,P%ld,1.500,%.3f,%ld.0000,90.0000,10:00:00,CODE\r\n", i,
                                  ShotSlope(i), ShotDegrees(i));
      out.write(line, n);
      ++expected.points;
      expected.last = ShotPoint(i);
    }
  }
  return expected;
}

// Carlson RW5 in metres and DMS text; the station and backsight again every
// kShotsPerSetup shots.
Expected WriteRw5(const std::string& path, long records) {
  std::ofstream out(path, std::ios::binary);
  out << "MO,AD0,UN1,SF1.00000000,EC0,EO0.0,AU0\r\n"
         "SP,PNS1,N 2000.0000,E 1000.0000,EL50.0000\r\n"
         "SP,PNB1,N 2100.0000,E 1000.0000,EL50.0000\r\n";
  Expected expected;
  expected.points = 2;
  expected.first = Known("S1", 1000, 2000, 50);
  char line[256];
  long written = 3;
  for (long i = 1; written + 3 < records;) {
    out << "OC,OPS1,N 2000.0000,E 1000.0000,EL50.0000\r\nBK,OPS1,BPB1,BS0.0000,BC0.0000\r\n"
           "LS,HI1.500,HR1.500\r\n";
    written += 3;
    ++expected.points;
    for (long k = 0; k < kShotsPerSetup && written < records; ++k, ++i, ++written) {
      const int n = std::snprintf(line, sizeof line,
                                  "SS,OPS1,FPP%ld,AR%ld.0000,ZE90.0000,SD%.3f,--CODE\r\n", i,
                                  ShotDegrees(i), ShotSlope(i));
      out.write(line, n);
      ++expected.points;
      expected.last = ShotPoint(i);
    }
  }
  return expected;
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of kRounds of the getline loop, which reads each line and, for the
// command's baseline, writes it out again.
double GetlineSeconds(const std::string& path, const std::string& copy = {}) {
  std::vector<double> rounds;
  for (int round = 0; round <= kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::ofstream out;
    if (!copy.empty()) out.open(copy, std::ios::binary);
    std::string line;
    long lines = 0;
    while (std::getline(in, line)) {
      ++lines;
      if (!copy.empty()) out << line << '\n';
    }
    out.close();
    if (lines == 0) return -1;
    if (round > 0) rounds.push_back(Seconds(std::chrono::steady_clock::now() - start));
  }
  return Median(rounds);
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

bool Same(const survey::Point& got, const survey::Point& want) {
  return got.name == want.name && std::fabs(got.e - want.e) < 5e-5 &&
         std::fabs(got.n - want.n) < 5e-5 && got.h.has_value() == want.h.has_value() &&
         (!want.h || std::fabs(*got.h - *want.h) < 5e-5);
}

// "" when the reading is what the generator wrote, else what is wrong with it.
std::string Check(const survey::ReadResult& result, const Expected& want) {
  char text[256];
  if (static_cast<long>(result.points.size()) != want.points || !result.warnings.empty()) {
    std::snprintf(text, sizeof text, "%zu points and %zu warnings, wanted %ld and none",
                  result.points.size(), result.warnings.size(), want.points);
    return text;
  }
  for (const auto& [got, wanted] : {std::pair{&result.points.front(), &want.first},
                                    std::pair{&result.points.back(), &want.last}}) {
    if (!Same(*got, *wanted)) {
      std::snprintf(text, sizeof text, "point %s at %.4f %.4f, wanted %s at %.4f %.4f",
                    got->name.c_str(), got->e, got->n, wanted->name.c_str(), wanted->e, wanted->n);
      return text;
    }
  }
  return {};
}

// Peak memory of one read beyond the input's bytes, the points and warnings it made,
// and whether the points are the ones written.
std::string MeasurePeak(const survey::Format& format, const std::string& path, std::size_t fileSize,
                        const Expected& want) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts at now
  const long before = StatusBytes("VmRSS");
  const FileBytes input = Slurp(path);
  const survey::ReadResult result = format.read(input.view(), {});
  const long peak = StatusBytes("VmHWM") - before - static_cast<long>(fileSize);
  const std::string wrong = Check(result, want);
  return std::to_string(peak) + " " + (wrong.empty() ? "ok" : wrong);
}

// The reader from file to points, the median of kRounds after one warm-up round; each
// round's points are checked, so that no round can be skipped.
std::string MeasureTime(const survey::Format& format, const std::string& path,
                        const Expected& want) {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::vector<double> rounds;
  for (int round = 0; round <= kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const FileBytes input = Slurp(path);
    const survey::ReadResult result = format.read(input.view(), {});
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (result.points.empty() || !Same(result.points.back(), want.last)) return {};
    if (round > 0) rounds.push_back(seconds);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", Median(rounds));
  return text;
}

int MeasureReader(const survey::Format& format, const std::string& path, const Expected& want,
                  std::size_t fileSize, double target) {
  const std::string name(format.name);
  const std::string memory = InChild([&] { return MeasurePeak(format, path, fileSize, want); });
  long peak = 0;
  int used = 0;
  if (std::sscanf(memory.c_str(), "%ld %n", &peak, &used) != 1) {
    std::printf("%s: the reader's child failed\n", name.c_str());
    return 2;
  }
  if (memory.substr(static_cast<std::size_t>(used)) != "ok") {
    std::printf("%s: read wrong: %s\n", name.c_str(), memory.c_str() + used);
    return 2;
  }
  const double seconds = std::atof(
      InChild([&] { return MeasureTime(format, path, want); }).c_str());
  if (seconds <= 0) {
    std::printf("%s: the reader's child failed\n", name.c_str());
    return 2;
  }
  const double baseline = GetlineSeconds(path);
  const double mb = static_cast<double>(fileSize) / 1e6;
  const double ratio = baseline / seconds;
  const double perPoint = static_cast<double>(peak) / static_cast<double>(want.points);
  std::printf(
      "%s: %ld points from %.1f MB in %.3f s (%.1f MB/s); getline loop %.3f s (%.1f MB/s)\n",
      name.c_str(), want.points, mb, seconds, mb / seconds, baseline, mb / baseline);
  std::printf("%s: peak memory beyond the input %.1f MB, %.0f bytes per point\n", name.c_str(),
              static_cast<double>(peak) / 1e6, perPoint);
  std::printf("BENCH survey_%s_read_MB/s %.1f %.1f %.2f >=%.2f\n", name.c_str(), mb / seconds,
              mb / baseline, ratio, target);
  std::printf("BENCH survey_%s_peak_bytes/point %.0f - - <=200\n", name.c_str(), perPoint);
  return ratio >= target && perPoint <= 200 ? 0 : 1;
}

// `tevra-survey read FILE` into a CSV file, end to end (start, read, reduce, write), the
// median of kRounds; -1 when it fails or writes other than a header and one row a point.
double CommandSeconds(const std::string& input, const std::string& output, const Expected& want) {
  std::vector<double> rounds;
  for (int round = 0; round <= kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      if (!std::freopen(output.c_str(), "wb", stdout) || !std::freopen("/dev/null", "w", stderr))
        _exit(127);
      execl(TEVRA_SURVEY_PATH, "tevra-survey", "read", input.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (round > 0) rounds.push_back(seconds);
  }
  // The last row is the last point: "name,code,kind,E,N,H,line".
  std::ifstream csv(output, std::ios::binary);
  std::string line, last;
  long rows = 0;
  while (std::getline(csv, line)) {
    last = line;
    ++rows;
  }
  char wanted[128];
  std::snprintf(wanted, sizeof wanted, "%s,,PO,%.4f,%.4f,%.4f,", want.last.name.c_str(),
                want.last.e, want.last.n, *want.last.h);
  if (rows != want.points + 1 || !last.starts_with(wanted)) {
    std::printf("command: %ld rows, the last '%s', wanted %ld and '%s...'\n", rows, last.c_str(),
                want.points + 1, wanted);
    return -1;
  }
  return Median(rounds);
}

int MeasureCommand() {
  const std::string path = ScratchPath("command.gsi");
  const std::string output = ScratchPath("command.csv");
  const Expected want = WriteGsi(path, kCommandRecords);
  const double mb = static_cast<double>(Slurp(path).size) / 1e6;
  const double seconds = CommandSeconds(path, output, want);
  const double baseline = GetlineSeconds(path, output);
  std::remove(path.c_str());
  std::remove(output.c_str());
  if (seconds <= 0 || baseline <= 0) {
    std::printf("command: tevra-survey read failed\n");
    return 2;
  }
  const double ratio = baseline / seconds;
  std::printf(
      "command: tevra-survey read of %ld records (%.1f MB) to CSV in %.3f s; "
      "getline read and write loop %.3f s\n",
      kCommandRecords, mb, seconds, baseline);
  std::printf("BENCH survey_command_read_to_csv_MB/s %.1f %.1f %.2f >=0.25\n", mb / seconds,
              mb / baseline, ratio);
  return ratio >= 0.25 ? 0 : 1;
}

}  // namespace

int main() {
  struct Case {
    const char* format;
    Expected (*write)(const std::string&, long);
    double target;  // of the getline loop
  };
  const Case cases[] = {{"gsi", WriteGsi, 0.5},
                        {"dat", WriteDat, 0.5},
                        {"sdr", WriteSdr, 0.25},
                        {"nikon", WriteNikon, 0.25},
                        {"rw5", WriteRw5, 0.25}};
  const char* only = std::getenv("TEVRA_BENCH_SURVEY_ONLY");  // one case, when measuring by hand
  int worst = 0;
  for (const Case& c : cases) {
    if (only && *only && std::string(only) != c.format) continue;
    const survey::Format* format = survey::FindFormat(c.format);
    if (!format || !format->read) {
      std::printf("no %s reader\n", c.format);
      worst = 2;
      continue;
    }
    const std::string path = ScratchPath(c.format);
    const Expected want = c.write(path, kRecords);
    const std::size_t size = Slurp(path).size;
    const int status = MeasureReader(*format, path, want, size, c.target);
    std::remove(path.c_str());
    worst = std::max(worst, status);
    std::fflush(stdout);
  }
  if (!only || !*only || std::string(only) == "command") worst = std::max(worst, MeasureCommand());
  std::fflush(stdout);
  return worst;
}
