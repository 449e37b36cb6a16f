#include "app/points_export.h"

#include <vector>

#include <QFile>

#include "app/file_output.h"
#include "app/survey_wording.h"
#include "platform/ui/message_box.h"
#include "survey/format.h"
#include "survey/output_choice.h"

namespace tevra {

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
  return WriteWholeFile(path, result.bytes);
}

}  // namespace tevra
