#include "app/upload_text.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>

#include "app/survey_wording.h"
#include "app/upload_text_dlg.h"
#include "platform/ui/message_box.h"
#include "survey/format.h"
#include "survey/input.h"
#include "platform/files/whole_file.h"
#include "view/tevra_view.h"

namespace tevra {
namespace {

// Far more than any coordinate list whose upload text fits the editor.
constexpr std::size_t kPointsFileLimit = 64u << 20;
// Damaged lines named in the box before it says how many more there are.
constexpr std::size_t kLinesNamed = 10;

void Say(const QString& text) { AfxMessageBox(text.toStdString(), MB_OK | MB_ICONEXCLAMATION); }

// The points of a points file (the formats that are plain lists of points), told apart
// by their content. A file with damaged
// lines is used only when the user agrees to go on without them.
std::optional<survey::ReadResult> ReadPointsFile(const QString& path) {
  const QString shown = QDir::toNativeSeparators(path);
  std::string bytes;
  const int error = files::ReadFileUpTo(QFile::encodeName(path).toStdString(), kPointsFileLimit,
                                        bytes);
  if (error) {
    Say(QStringLiteral("无法读取 %1。\n\n%2")
            .arg(shown, error == files::kNotRegularFile
                            ? QStringLiteral("这不是一个普通文件。")
                            : QString::fromLocal8Bit(std::strerror(error))));
    return std::nullopt;
  }
  if (bytes.size() > kPointsFileLimit) {
    Say(QStringLiteral("%1 太大，无法读取。").arg(shown));
    return std::nullopt;
  }
  // Through the readers' one way in, so that a file saved as "CSV UTF-8" reads too.
  survey::InputReading reading = survey::ReadInput(bytes, nullptr, survey::ReadOptions{},
                                                   survey::kPointsFile);
  if (reading.problem == survey::InputProblem::Utf16) {
    Say(QStringLiteral("%1 是 UTF-16 文本，无法读取：请另存为 UTF-8 或 GBK。").arg(shown));
    return std::nullopt;
  }
  if (reading.problem != survey::InputProblem::None) {
    Say(QStringLiteral("%1 不是坐标文件（.%2）。")
            .arg(shown, PointsFileExtensions().join(QStringLiteral("、."))));
    return std::nullopt;
  }
  survey::ReadResult read = std::move(reading.result);
  if (read.points.empty()) {
    Say(QStringLiteral("%1 中没有坐标点。").arg(shown));
    return std::nullopt;
  }
  if (!read.warnings.empty()) {
    QStringList lines;
    for (std::size_t i = 0; i < std::min(read.warnings.size(), kLinesNamed); ++i)
      lines.append(QString::number(read.warnings[i].line));
    if (read.warnings.size() > kLinesNamed) lines.append(QStringLiteral("……"));
    const QString question =
        QStringLiteral("%1 有 %2 处无法读取，这些点不会写入（第 %3 行）。\n\n仍然生成上传数据？")
            .arg(shown)
            .arg(read.warnings.size())
            .arg(lines.join(QStringLiteral("、")));
    if (AfxMessageBox(question.toStdString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return std::nullopt;
  }
  return read;
}

}  // namespace

std::optional<std::string> MakeUploadText(QWidget* parent, std::span<const survey::Point> points,
                                          survey::LinearUnit unit) {
  CUploadTextDlg dialog(!points.empty(), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const survey::Format* format = dialog.ChosenFormat();
  if (!format || !format->write) return std::nullopt;

  std::optional<survey::ReadResult> file;
  if (dialog.FromFile()) {
    file = ReadPointsFile(dialog.FilePath());
    if (!file) return std::nullopt;
    points = file->points;
    unit = file->unit;
  }
  survey::WriteResult written = format->write(points, survey::WriteContext{unit, {}});
  if (!written.misfits.empty()) {
    Say(MisfitReport(*format, written.misfits));
    return std::nullopt;
  }
  if (written.bytes.size() > kTextLimit) {
    Say(QStringLiteral("生成的数据有 %1 字节，超出编辑区能容纳的 %2 字节。")
            .arg(written.bytes.size())
            .arg(kTextLimit));
    return std::nullopt;
  }
  return std::move(written.bytes);
}

}  // namespace tevra
