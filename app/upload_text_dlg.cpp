/*
 * Builds the dialog that picks an upload format and a point source, either the panel or a points
 * file. The format combo lists only upload targets that have a writer, and each row carries a
 * pointer to its Format entry for ChosenFormat to cast back. The source radios and the path field
 * drive UpdateOk, which keeps OK disabled until a format exists and, for the file source, a path
 * is given.
 */
#include "app/upload_text_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/survey_wording.h"
#include "survey/format.h"

namespace tevra {
namespace {

// The points files' extensions, each after prefix, joined by separator: ".csv、.dat".
QString PointsFilePatterns(const QString& separator, const QString& prefix) {
  // With separator " " and prefix "*." this yields a file-dialog filter such as "*.csv *.dat".
  QStringList patterns;
  for (const QString& extension : PointsFileExtensions()) patterns.append(prefix + extension);
  return patterns.join(separator);
}

}  // namespace

CUploadTextDlg::CUploadTextDlg(bool panelHasPoints, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("生成上传数据"));

  m_format = new QComboBox(this);
  m_format->setObjectName(QStringLiteral("format"));
  for (const survey::Format& format : survey::Formats()) {
    if (format.Has(survey::kUploadTarget) && format.write) {
      m_format->addItem(FormatLabel(format),
                        QVariant::fromValue(static_cast<const void*>(&format)));
    }
  }

  m_fromPanel = new QRadioButton(QStringLiteral("坐标点面板中的点(&P)"), this);
  m_fromPanel->setObjectName(QStringLiteral("fromPanel"));
  m_fromFile =
      new QRadioButton(QStringLiteral("坐标文件（%1）(&I)：")
                           .arg(PointsFilePatterns(QStringLiteral("、"), QStringLiteral("."))),
                       this);
  m_fromFile->setObjectName(QStringLiteral("fromFile"));
  m_path = new QLineEdit(this);
  m_path->setObjectName(QStringLiteral("pointsFile"));
  m_path->setAccessibleName(QStringLiteral("坐标文件"));
  auto* browse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
  // Without panel points, the panel choice is disabled and the file choice starts checked, so
  // FromFile() stays true.
  m_fromPanel->setEnabled(panelHasPoints);
  (panelHasPoints ? m_fromPanel : m_fromFile)->setChecked(true);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(m_path, 1);
  fileRow->addWidget(browse);
  auto* source = new QGroupBox(QStringLiteral("坐标点"), this);
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->addWidget(m_fromPanel);
  sourceLayout->addWidget(m_fromFile);
  sourceLayout->addLayout(fileRow);

  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("格式(&F)："), m_format);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(source);
  layout->addWidget(m_buttons);

  connect(browse, &QPushButton::clicked, this, &CUploadTextDlg::Browse);
  connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only the file radio is connected: the two radios are exclusive, so choosing the panel also
  // toggles this one off and reruns UpdateOk.
  connect(m_fromFile, &QRadioButton::toggled, this, &CUploadTextDlg::UpdateOk);
  connect(m_path, &QLineEdit::textChanged, this, [this] {
    // Any non-empty path, whether typed or set by Browse, moves the choice to the file; clearing
    // the path leaves the choice as it was.
    if (!m_path->text().isEmpty()) m_fromFile->setChecked(true);
    UpdateOk();
  });
  UpdateOk();
}

const survey::Format* CUploadTextDlg::ChosenFormat() const {
  // With an empty combo, currentData() is an invalid QVariant and this yields null.
  return static_cast<const survey::Format*>(m_format->currentData().value<const void*>());
}

bool CUploadTextDlg::FromFile() const { return m_fromFile->isChecked(); }

QString CUploadTextDlg::FilePath() const { return m_path->text(); }

void CUploadTextDlg::Browse() {
  QFileDialog dialog(this, QStringLiteral("打开坐标文件"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("坐标文件 (%1)")
                             .arg(PointsFilePatterns(QStringLiteral(" "), QStringLiteral("*."))),
                         QStringLiteral("所有文件 (*)")});
  // A cancelled dialog leaves the path as it was; a chosen file goes through setText, so the
  // textChanged handler selects the file source.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    m_path->setText(dialog.selectedFiles().constFirst());
}

void CUploadTextDlg::UpdateOk() {
  const bool ready = m_format->count() > 0 && (!FromFile() || !m_path->text().isEmpty());
  m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

}  // namespace tevra
