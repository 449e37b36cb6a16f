/*
 * Offers the Qt save and open dialogs for the data commands, the message boxes that report a
 * refused name or a failed write, and the write itself. PromptSaveFile gives back a path and a
 * filter index for the caller to use. A write goes through files::SaveFile, and any nonzero code
 * it returns is turned into words by FileErrorReason and shown by SayCannotWrite.
 */
#include "app/file_output.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStringList>

#include "platform/ui/message_box.h"
#include "platform/files/whole_file.h"

namespace tevra {
namespace {

// For example, label "PNG 图像" with extension "png" gives "PNG 图像 (*.png)"; PromptSaveFile maps the
// chosen text back to an index by matching this exact string.
QString FilterText(const FileFilter& filter) {
  return QStringLiteral("%1 (*.%2)").arg(filter.label, filter.extension);
}

}  // namespace

bool PromptSaveFile(QWidget* parent, const QString& title, std::span<const FileFilter> filters,
                    QString& path, int& filter) {
  QFileDialog dialog(parent, title);
  // Qt's own dialog, so that it speaks the program's language on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList texts;
  for (const FileFilter& f : filters) texts.append(FilterText(f));
  dialog.setNameFilters(texts);
  // An index out of range preselects the first filter, e.g. 5 with three filters gives 0; the same
  // index stands in when the dialog's answer matches no text.
  const int first = filter >= 0 && filter < texts.size() ? filter : 0;
  dialog.selectNameFilter(texts.value(first));
  // The earlier path, if any, is preselected so that the dialog opens on it.
  if (!path.isEmpty()) dialog.selectFile(path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // indexOf gives -1 when the returned text is not one of the built texts.
  filter = static_cast<int>(texts.indexOf(dialog.selectedNameFilter()));
  if (filter < 0) filter = first;
  path = dialog.selectedFiles().constFirst();
  // The dialog asked about replacing the name as typed; a name that gets the filter's
  // extension here names another file, which is asked about in the same words.
  if (QFileInfo(path).suffix().isEmpty()) {
    // For example, "plan" typed under the "svg" filter becomes "plan.svg".
    path += QLatin1Char('.') + filters[filter].extension;
    if (QFileInfo::exists(path)) {
      const QString question =
          QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(path));
      if (AfxMessageBox(question.toStdString(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    }
  }
  return true;
}

bool PromptOpenPointsFile(QWidget* parent, const QString& title, QString& path) {
  QFileDialog dialog(parent, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QStringLiteral("所有文件 (*)"));
  if (auto* model = dialog.findChild<QFileSystemModel*>())
    model->setNameFilters({QStringLiteral("*")});
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().constFirst();
  return true;
}

// The labels are joined with "、", and the last is joined with " 或 ": A, B, C gives "A、B 或 C", and
// one label stands alone.
void SayExtensionShared(const QString& path, const QStringList& filterLabels) {
  QString choices = filterLabels.value(0);
  for (qsizetype i = 1; i < filterLabels.size(); ++i)
    choices += (i + 1 == filterLabels.size() ? QStringLiteral(" 或 ") : QStringLiteral("、")) +
               filterLabels[i];
  AfxMessageBox(QStringLiteral("无法从扩展名 .%1 判断 %2 的格式，什么也没有写。\n\n"
                               "请在文件类型中选择 %3，再保存一次。")
                    .arg(QFileInfo(path).suffix(), QDir::toNativeSeparators(path), choices)
                    .toStdString(),
                MB_OK | MB_ICONEXCLAMATION);
}

// The two codes of files are checked first; any other value is read as an errno and worded by
// strerror in the locale's encoding.
QString FileErrorReason(int error) {
  return error == files::kNotRegularFile ? QStringLiteral("这不是一个普通文件。")
         : error == files::kReadOnlyFile ? QStringLiteral("该文件是只读的。")
                                         : QString::fromLocal8Bit(std::strerror(error));
}

void SayCannotWrite(const QString& path, const QString& reason) {
  AfxMessageBox(QStringLiteral("无法写入 %1。\n\n%2")
                    .arg(QDir::toNativeSeparators(path), reason)
                    .toStdString(),
                MB_OK | MB_ICONEXCLAMATION);
}

bool WriteWholeFile(const QString& path, std::string_view bytes) {
  // The rule of document saves: a file the user made read-only stays as it is.
  const int error = files::SaveFile(QFile::encodeName(path).toStdString(), bytes);
  // Zero from SaveFile means the file was written.
  if (error == 0) return true;
  SayCannotWrite(path, FileErrorReason(error));
  return false;
}

}  // namespace tevra
