#include "app/points_export.h"

#include <algorithm>
#include <vector>

#include <QFile>

#include "app/file_output.h"
#include "app/survey_wording.h"
#include "platform/ui/message_box.h"
#include "survey/format.h"
#include "survey/output_choice.h"
#include "view/points/warning_words.h"

namespace tevra {
namespace {

// A long list would make a box taller than the screen.
constexpr std::size_t kChangesShown = 20;

// Names and codes the format made over are written so; the box says which, a line each.
void ReportChanges(const survey::Format& format, const survey::Warnings& changes) {
  if (changes.empty()) return;
  QString text = QStringLiteral("已写成 %1，其中 %2 处点名或编码有改动：\n")
                     .arg(FormatLabel(format))
                     .arg(changes.size());
  const std::size_t shown = std::min(changes.size(), kChangesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    text +=
        QStringLiteral("\n第 %1 行：%2").arg(changes[i].line).arg(points::WarningWords(changes[i]));
  }
  if (changes.size() > shown) text += QStringLiteral("\n……另有 %1 处").arg(changes.size() - shown);
  AfxMessageBox(text.toStdString(), MB_OK | MB_ICONASTERISK);
}

}  // namespace

bool ExportPoints(QWidget* parent, std::span<const survey::Point> points, survey::LinearUnit unit) {
  if (points.empty()) {
    AfxMessageBox("没有坐标点可以导出。", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::vector<const survey::Format*> writers;
  std::vector<FileFilter> filters;
  for (const survey::Format& format : survey::Formats()) {
    if (!format.write) continue;
    writers.push_back(&format);
    filters.push_back({FormatLabel(format), FormatExtension(format)});
  }
  QString path;
  int chosen = 0;
  if (!PromptSaveFile(parent, QStringLiteral("导出坐标"), filters, path, chosen)) return false;

  // The name's extension, where it tells, says what the file is; the filter otherwise.
  const survey::WriterChoice choice = survey::ChooseWriter(QFile::encodeName(path).toStdString(),
                                                           *writers[chosen]);
  if (!choice.format) {
    QStringList labels;
    for (const survey::Format* shared : choice.sharing) labels.append(FormatLabel(*shared));
    SayExtensionShared(path, labels);
    return false;
  }
  const survey::Format& format = *choice.format;
  const survey::WriteResult result = format.write(points, survey::WriteContext{unit, {}});
  if (!result.misfits.empty()) {
    AfxMessageBox(MisfitReport(format, result.misfits).toStdString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!WriteWholeFile(path, result.bytes)) return false;
  ReportChanges(format, result.warnings);
  return true;
}

}  // namespace tevra
