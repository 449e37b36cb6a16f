#include "app/survey_wording.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/mbcs/pane_codec.h"

namespace tevra {
namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 11> kLabels = {{
    {"csv", "TEVRA 坐标点 CSV"},
    {"dat", "坐标数据 dat（点名,编码,E,N,H）"},
    {"dxf", "AutoCAD R12 DXF"},
    {"geojson", "GeoJSON 平面坐标"},
    {"gsi8", "GSI-8"},
    {"gsi16", "GSI-16"},
    {"gts7", "GTS-7 坐标列表"},
    {"sdr33", "SDR33"},
    {"are", "ARE"},
    {"landxml", "LandXML"},
    {"nikon", "Nikon RAW"},
}};

// A long list would make a box taller than the screen.
constexpr std::size_t kMisfitLinesShown = 20;

QString ReasonText(survey::MisfitReason reason) {
  switch (reason) {
    case survey::MisfitReason::NameEmpty:
      return QStringLiteral("没有点名");
    case survey::MisfitReason::NameTooLong:
      return QStringLiteral("点名太长");
    case survey::MisfitReason::NameCharacters:
      return QStringLiteral("点名含有该格式不能存放的字符");
    case survey::MisfitReason::CodeTooLong:
      return QStringLiteral("编码太长");
    case survey::MisfitReason::CodeCharacters:
      return QStringLiteral("编码含有该格式不能存放的字符");
    case survey::MisfitReason::ValueTooLarge:
      return QStringLiteral("坐标超出该格式的位数，或不是数字");
  }
  return {};
}

}  // namespace

QString FormatLabel(const survey::Format& format) {
  for (const auto& [name, label] : kLabels)
    if (name == format.name) return QString::fromUtf8(label);
  return QString::fromUtf8(format.description.data(),
                           static_cast<qsizetype>(format.description.size()));
}

QString MisfitReport(const survey::Format& format, std::span<const survey::Misfit> misfits) {
  QString text = QStringLiteral("%1 个点不能写成 %2，什么也没有写：\n")
                     .arg(misfits.size())
                     .arg(FormatLabel(format));
  const std::size_t shown = std::min(misfits.size(), kMisfitLinesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const survey::Misfit& misfit = misfits[i];
    // Names are shown as the editor shows the same bytes.
    text += QStringLiteral("\n第 %1 行 %2：%3")
                .arg(misfit.line)
                .arg(mbcs::BytesToPane(misfit.name), ReasonText(misfit.reason));
  }
  if (misfits.size() > shown) text += QStringLiteral("\n……另有 %1 个").arg(misfits.size() - shown);
  return text;
}

}  // namespace tevra
