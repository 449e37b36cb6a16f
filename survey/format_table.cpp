// Every format TEVRA knows, one row each. A row's place matters only where two
// detectors give the same score: the earlier row wins.
#include "survey/format.h"

#include "survey/output_choice.h"
#include "survey/readers/readers.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

// clang-format off
constexpr unsigned kPointList = kPointsFile | kHoldsCodes | kHoldsHeights;
// Upload targets also keep codes and heights, but unlike kPointList they lack kPointsFile, so a
// search asking for plain point lists passes them over.
constexpr unsigned kUpload = kUploadTarget | kHoldsCodes | kHoldsHeights;
constexpr unsigned kSurvey = kHoldsCodes | kHoldsHeights;
// Several rows share one extension ("gsi" for gsi, gsi8 and gsi16; "txt" for gts7 and gtsstream).
// Write-only rows have no reader or detector, so detection never picks them.
constexpr Format kFormats[] = {
    {"csv", "TEVRA points CSV (name,code,kind,E,N,H,line)", "TEVRA 坐标点 CSV", "csv", kPointList,
     ReadCsv, WriteCsv, DetectCsv},
    {"dat", "Chinese CAD point list (name,code,E,N,H)", "坐标数据 dat（点名,编码,E,N,H）", "dat",
     kPointList | kUploadTarget, ReadDat, WriteDat, DetectDat},
    {"gsi", "Leica GSI-8 and GSI-16 blocks, mixed", "徕卡 GSI-8 / GSI-16 数据", "gsi", kSurvey,
     ReadGsi, nullptr, DetectGsi},
    {"gsi8", "Leica GSI-8 coordinate blocks for upload", "GSI-8", "gsi", kUpload,
     nullptr, WriteGsi8, nullptr},
    {"gsi16", "Leica GSI-16 coordinate blocks for upload", "GSI-16", "gsi", kUpload,
     nullptr, WriteGsi16, nullptr},
    {"sdr", "Sokkia SDR33 and SDR2x", "索佳 SDR33 / SDR2x 数据", "sdr", kSurvey,
     ReadSdr, nullptr, DetectSdr},
    {"sdr33", "Sokkia SDR33 coordinate records for upload", "SDR33", "sdr", kUpload,
     nullptr, WriteSdr33, nullptr},
    {"gts7", "GTS-7 keyword records and name,E,N,H,code lists", "GTS-7 坐标列表", "txt",
     kUpload, ReadGts7, WriteGts7, DetectGts7},
    {"gtsstream", "STX/ETX block stream sent by total stations", "全站仪 STX/ETX 数据流", "txt",
     kSurvey | kRecordsShareLines, ReadGtsStream, nullptr, DetectGtsStream},
    {"are", "Trimble/Geodimeter ARE label lines", "ARE", "are", kUpload,
     ReadAre, WriteAre, DetectAre},
    {"dxf", "AutoCAD R12 DXF: 3-D points on layers by code, labelled by name", "AutoCAD R12 DXF",
     "dxf", kSurvey, nullptr, WriteDxf, nullptr},
    {"geojson", "GeoJSON points in the data's own grid coordinates", "GeoJSON 平面坐标",
     "geojson json", kSurvey, nullptr, WriteGeoJson, nullptr},
    {"nikon", "Nikon RAW v2.00 (and its dialects)", "Nikon RAW", "raw", kSurvey,
     ReadNikon, nullptr, DetectNikon},
    {"rw5", "Carlson RW5 raw data", "Carlson RW5", "rw5", kSurvey, ReadRw5, nullptr, DetectRw5},
    {"m5", "Zeiss/Trimble M5", "蔡司 / 天宝 M5", "m5", kSurvey, ReadM5, nullptr, DetectM5},
    {"zeiss", "Zeiss R4, R5 and REC500", "蔡司 R4、R5、REC500", "rec", kSurvey,
     ReadZeiss, nullptr, DetectZeiss},
    {"sta", "two-line STA/SC/SD/SA export", "STA/SC/SD/SA 两行格式", "sta", kSurvey,
     ReadSta, nullptr, DetectSta},
    {"landxml", "LandXML 1.x points and raw observations", "LandXML", "xml",
     kSurvey | kRecordsShareLines, ReadLandXml, nullptr, DetectLandXml},
};
// clang-format on

}  // namespace

// The span covers the static table, so the Format pointers handed out here and below stay valid
// for the whole run.
std::span<const Format> Formats() { return kFormats; }

// A linear search by exact, case-sensitive name: "GSI" finds nothing, "gsi" finds the mixed GSI
// reader's row.
const Format* FindFormat(std::string_view name) {
  for (const Format& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

bool Format::UsesExtension(std::string_view ext) const {
  return ExtensionsInclude(extensions, ext);
}

const Format* DetectFormat(std::string_view input, unsigned traits) {
  const Format* best = nullptr;
  // Starting one below the threshold means a row is chosen only when its score is at least
  // kDetectThreshold.
  int bestScore = kDetectThreshold - 1;
  for (const Format& format : kFormats) {
    // A row must carry every bit in `traits`, and traits 0 lets all rows through. With kPointsFile
    // alone, only csv and dat qualify.
    if (!format.read || !format.detect || (format.traits & traits) != traits) continue;
    const int score = format.detect(input);
    // The comparison is strict, so on a tie the earlier row keeps its place: if dat and gts7 both
    // score 60, dat wins.
    if (score > bestScore) {
      best = &format;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace survey
