// Every format TEVRA knows, one row each. A row's place matters only where two
// detectors give the same score: the earlier row wins.
#include "survey/format.h"

#include "survey/readers/readers.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

// clang-format off
constexpr Format kFormats[] = {
    {"csv", "TEVRA points CSV (name,code,kind,E,N,H,line)", "csv", ReadCsv, WriteCsv, DetectCsv},
    {"dat", "Chinese CAD point list (name,code,E,N,H)", "dat", ReadDat, WriteDat, DetectDat},
    {"gsi", "Leica GSI-8 and GSI-16 blocks, mixed", "gsi", ReadGsi, nullptr, DetectGsi},
    {"gsi8", "Leica GSI-8 coordinate blocks for upload", "gsi", nullptr, WriteGsi8, nullptr},
    {"gsi16", "Leica GSI-16 coordinate blocks for upload", "gsi", nullptr, WriteGsi16, nullptr},
    {"sdr", "Sokkia SDR33 and SDR2x", "sdr", ReadSdr, nullptr, DetectSdr},
    {"sdr33", "Sokkia SDR33 coordinate records for upload", "sdr", nullptr, WriteSdr33, nullptr},
    {"gts7", "GTS-7 keyword records and name,E,N,H,code lists", "txt", ReadGts7, WriteGts7, DetectGts7},
    {"gtsstream", "STX/ETX block stream sent by total stations", "txt", ReadGtsStream, nullptr, DetectGtsStream},
    {"are", "Trimble/Geodimeter ARE label lines", "are", ReadAre, WriteAre, DetectAre},
};
// clang-format on

}  // namespace

std::span<const Format> Formats() { return kFormats; }

const Format* FindFormat(std::string_view name) {
  for (const Format& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const Format* DetectFormat(std::string_view input) {
  const Format* best = nullptr;
  int bestScore = kDetectThreshold - 1;
  for (const Format& format : kFormats) {
    if (!format.read || !format.detect) continue;
    const int score = format.detect(input);
    if (score > bestScore) {
      best = &format;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace survey
