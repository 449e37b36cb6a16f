// What a large store file costs, and whether the cost grows with its size only.
// Two kinds of file, each at 1x, 4x and 16x:
//   keys:   hand-merged keys (100,000 at 16x, about 5 MB) around the program's own
//   damage: the program's own keys, then random bytes (20 MB at 16x)
// For each, in fresh processes (nothing kept from an earlier read):
//   store:       the registry calls of one start-up and one `tevra --list-ports`
//                (settings, profile, every port map entry): processor time inside
//                the process, so that other work on the machine does not count
//   list-ports:  `tevra --list-ports`, the whole process
//   start-up:    TEVRA's start-up to the first paint of its main window
// The growth is reported as the ratio of the store's cost at 4x and 16x to 1x (linear:
// 4 and 16); the 16x processes are reported in wall-clock time (what the user waits)
// beside the same process on a store of the program's keys only, with a target of one
// second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "app/profile.h"
#include "app/recent_file_list.h"
#include "bench/support/first_paint.h"
#include "platform/comm/port_list.h"
#include "platform/comm/port_names.h"
#include "settings/comm_settings.h"

namespace {

using tevra::bench::Clock;
using tevra::bench::Median;
using tevra::bench::MicrosecondsSince;

const char kOwnKeys[] =
    "[HKEY_CURRENT_USER\\Software\\TEVRA\\TotalStation]\n"
    "\"port\"=\"COM3\"\n\"timeout\"=\"10\"\n\"baudrate\"=\"9600\"\n\"bytesize\"=\"8\"\n"
    "\"stopbits\"=\"1\"\n\"parity\"=\"None\"\n\"delay\"=\"100\"\n\"Xonoff\"=\"XonXoff\"\n\n"
    "[HKEY_CURRENT_USER\\Software\\TEVRA\\Ports]\n\"COM3\"=\"/dev/tevra-bench-port\"\n\n"
    "[HKEY_CURRENT_USER\\Software\\Local AppWizard-Generated Applications\\TEVRA\\"
    "Recent File List]\n\"File1\"=\"/tmp/points.txt\"\n\n";

std::string KeysStore(int keys) {
  std::string text = "REGEDIT4\n\n";
  for (int k = 0; k < keys; ++k) {
    text += "[HKEY_CURRENT_USER\\Software\\V" + std::to_string(k % 64) + "\\K" + std::to_string(k) +
            "]\n\"v\"=\"" + std::to_string(k) + "\"\n";
  }
  return text + kOwnKeys;
}

std::string DamagedStore(std::size_t bytes) {
  std::string text = std::string("REGEDIT4\n\n") + kOwnKeys;
  std::mt19937_64 random(20);
  const std::size_t start = text.size();
  text.resize(start + bytes);
  for (std::size_t i = start; i < text.size(); ++i) text[i] = static_cast<char>(random() & 0xFF);
  return text;
}

// The child processes.

// Processor time of this process: the machine may be busy with other work, and the
// growth with the file's size is what this figure is for.
double CpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

int RunStoreCalls() {
  const double start = CpuMicroseconds();
  tevra::CommSettings settings;
  settings.LoadCommSettings();
  tevra::CRecentFileList recent(4, 30);
  recent.ReadList();
  tevra::GetProfileInt("Settings", QStringLiteral("PreviewPages"), 0);
  int mapped = 0;
  for (unsigned n = 1; n <= tevra::win::kListedPortLimit; ++n)
    mapped += tevra::win::PortMapEntry(n).has_value();
  const double us = CpuMicroseconds() - start;
  // The program's own keys must have been found, or the figure means nothing.
  if (settings.m_strPort != "COM3" || mapped != 1 || recent.Paths().size() != 1) return 2;
  std::printf("%.0f\n", us);
  return 0;
}

// The parent.

// Microseconds that `mode` took in a child, or -1.
double RunChild(const QString& self, const char* mode) {
  return tevra::bench::RunChildMicroseconds(self, mode, 120000);
}

double RunListPorts() {
  QProcess child;
  const auto start = Clock::now();
  child.start(QStringLiteral(TEVRA_PROGRAM), {QStringLiteral("--list-ports")});
  if (!child.waitForFinished(120000) || child.exitCode() != 0) return -1;
  const double us = MicrosecondsSince(start);
  return child.readAllStandardOutput().contains("/dev/tevra-bench-port") ? us : -1;
}

struct Figures {
  double store = 0, listPorts = 0, startup = 0;
};

bool g_failed = false;

double MedianOf(int runs, const std::function<double()>& once, const char* what) {
  std::vector<double> values;
  for (int i = 0; i < runs; ++i) {
    const double v = once();
    if (v < 0) {
      std::fprintf(stderr, "%s failed\n", what);
      g_failed = true;
      return 0;
    }
    values.push_back(v);
  }
  return Median(values);
}

Figures Measure(const QString& self, const QString& storeFile, const std::string& text,
                bool processes, int runs) {
  QFile file(storeFile);
  QDir().mkpath(QFileInfo(storeFile).path());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(storeFile));
    std::exit(1);
  }
  file.close();
  Figures f;
  f.store = MedianOf(
      runs, [&] { return RunChild(self, "store"); }, "store calls");
  if (processes) {
    f.listPorts = MedianOf(runs, RunListPorts, "tevra --list-ports");
    f.startup = MedianOf(
        runs, [&] { return RunChild(self, "startup"); }, "start-up");
  }
  return f;
}

void Ratio(const char* name, double value, double baseline, double target) {
  std::printf("BENCH %s %.1f %.1f %.2f <=%.0f\n", name, value / 1000, baseline / 1000,
              value / baseline, target);
}

void Seconds(const char* name, double value, double baseline) {
  std::printf("BENCH %s %.3f %.3f - <=1\n", name, value / 1e6, baseline / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    if (std::strcmp(argv[2], "store") == 0) return RunStoreCalls();
    return tevra::bench::RunTevraToFirstPaint(Clock::now(), 1, argv);
  }
  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const QString self = QString::fromLocal8Bit(argv[0]);
  const QString storeFile = config.path() + QStringLiteral("/tevra/user.reg");

  const std::string empty = std::string("REGEDIT4\n\n") + kOwnKeys;
  const Figures none = Measure(self, storeFile, empty, true, runs);
  std::printf("program's keys only: store calls %.1f ms, --list-ports %.1f ms, start-up %.1f ms\n",
              none.store / 1000, none.listPorts / 1000, none.startup / 1000);

  const int scales[] = {1, 4, 16};
  Figures keys[3], damage[3];
  for (int i = 0; i < 3; ++i) {
    const std::string k = KeysStore(6250 * scales[i]);
    keys[i] = Measure(self, storeFile, k, scales[i] == 16, runs);
    std::printf("%2dx keys   (%6d keys, %5.1f MB): store calls %7.1f ms\n", scales[i],
                6250 * scales[i], k.size() / 1e6, keys[i].store / 1000);
    const std::string d = DamagedStore((5u << 20) / 4 * static_cast<unsigned>(scales[i]));
    damage[i] = Measure(self, storeFile, d, scales[i] == 16, runs);
    std::printf("%2dx damage (%5.1f MB of random bytes):  store calls %7.1f ms\n", scales[i],
                (d.size() - empty.size()) / 1e6, damage[i].store / 1000);
  }
  std::printf("16x keys:   --list-ports %.1f ms, start-up %.1f ms\n", keys[2].listPorts / 1000,
              keys[2].startup / 1000);
  std::printf("16x damage: --list-ports %.1f ms, start-up %.1f ms\n", damage[2].listPorts / 1000,
              damage[2].startup / 1000);

  // One line per figure for bench/run: name, figure, baseline, ratio, target. Linear
  // growth gives 4 and 16; the targets leave room for noise, not for a square.
  Ratio("store_keys_4x_vs_1x_ms", keys[1].store, keys[0].store, 6);
  Ratio("store_keys_16x_vs_1x_ms", keys[2].store, keys[0].store, 24);
  Ratio("store_damage_4x_vs_1x_ms", damage[1].store, damage[0].store, 6);
  Ratio("store_damage_16x_vs_1x_ms", damage[2].store, damage[0].store, 24);
  Seconds("list_ports_100k_keys_s", keys[2].listPorts, none.listPorts);
  Seconds("list_ports_20MB_damage_s", damage[2].listPorts, none.listPorts);
  Seconds("startup_100k_keys_s", keys[2].startup, none.startup);
  Seconds("startup_20MB_damage_s", damage[2].startup, none.startup);
  return g_failed ? 1 : 0;
}
