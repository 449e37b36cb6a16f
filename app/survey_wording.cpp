/*
 * Turns the survey engine's formats and misfit points into the texts that the data commands show:
 * a format's label and extension, the extensions of the points-file formats, and the report box
 * for points a format cannot hold. The format-based MisfitReport maps each reason to its Chinese
 * wording and passes the lines to the label-based overload. That overload writes the report and
 * lists at most kMisfitLinesShown of the points.
 */
#include "app/survey_wording.h"

#include <algorithm>
#include <vector>

#include "platform/mbcs/pane_codec.h"

namespace tevra {
namespace {

// A long list would make a box taller than the screen.
constexpr std::size_t kMisfitLinesShown = 20;

// One phrase per reason; a value outside the listed enumerators falls through the switch and gives
// an empty text.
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
  // Decoded as UTF-8 with its explicit length, so the label does not need a terminating null.
  return QString::fromUtf8(format.label.data(), static_cast<qsizetype>(format.label.size()));
}

QString FormatExtension(const survey::Format& format) {
  const std::string_view extension = format.Extension();
  return QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
}

QStringList PointsFileExtensions() {
  QStringList extensions;
  // The extensions are added in the order that survey::Formats() lists the formats.
  for (const survey::Format& format : survey::Formats())
    if (format.Has(survey::kPointsFile)) extensions.append(FormatExtension(format));
  return extensions;
}

QString MisfitReport(const survey::Format& format, std::span<const survey::Misfit> misfits) {
  std::vector<MisfitLine> lines;
  for (const survey::Misfit& misfit : misfits)
    lines.push_back({misfit.line, misfit.name, ReasonText(misfit.reason)});
  return MisfitReport(FormatLabel(format), lines);
}

QString MisfitReport(const QString& formatLabel, std::span<const MisfitLine> misfits) {
  // The header gives the full count, not the number of lines listed.
  QString text =
      QStringLiteral("%1 个点不能写成 %2，什么也没有写：\n").arg(misfits.size()).arg(formatLabel);
  const std::size_t shown = std::min(misfits.size(), kMisfitLinesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const MisfitLine& misfit = misfits[i];
    // Names are shown as the editor shows the same bytes.
    text += QStringLiteral("\n第 %1 行 %2：%3")
                .arg(misfit.line)
                .arg(mbcs::BytesToPane(misfit.name), misfit.reason);
  }
  // With 25 misfits, 20 lines are listed and the report ends "……另有 5 个".
  if (misfits.size() > shown) text += QStringLiteral("\n……另有 %1 个").arg(misfits.size() - shown);
  return text;
}

}  // namespace tevra
