#include "app/upload_text_dlg.h"

#include <array>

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

#include "survey/format.h"

namespace tevra {
namespace {

// The formats an instrument takes for stakeout, as surveyors call them.
struct UploadFormat {
  std::string_view name;  // the engine's writer
  const char* label;
};
constexpr std::array kUploadFormats = {
    UploadFormat{"gsi8", "GSI-8"},
    UploadFormat{"gsi16", "GSI-16"},
    UploadFormat{"gts7", "GTS-7 坐标列表"},
    UploadFormat{"sdr33", "SDR33"},
    UploadFormat{"are", "ARE"},
    UploadFormat{"dat", ".dat"},
};

}  // namespace

CUploadTextDlg::CUploadTextDlg(bool panelHasPoints, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("生成上传数据"));

  m_format = new QComboBox(this);
  m_format->setObjectName(QStringLiteral("format"));
  for (const UploadFormat& format : kUploadFormats) {
    if (const survey::Format* row = survey::FindFormat(format.name); row && row->write)
      m_format->addItem(QString::fromUtf8(format.label),
                        QString::fromLatin1(format.name.data(), format.name.size()));
  }

  m_fromPanel = new QRadioButton(QStringLiteral("坐标点面板中的点(&P)"), this);
  m_fromPanel->setObjectName(QStringLiteral("fromPanel"));
  m_fromFile = new QRadioButton(QStringLiteral("坐标文件，CSV 或 .dat(&I)："), this);
  m_fromFile->setObjectName(QStringLiteral("fromFile"));
  m_path = new QLineEdit(this);
  m_path->setObjectName(QStringLiteral("pointsFile"));
  m_path->setAccessibleName(QStringLiteral("坐标文件"));
  auto* browse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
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
  connect(m_fromFile, &QRadioButton::toggled, this, &CUploadTextDlg::UpdateOk);
  connect(m_path, &QLineEdit::textChanged, this, [this] {
    if (!m_path->text().isEmpty()) m_fromFile->setChecked(true);
    UpdateOk();
  });
  UpdateOk();
}

std::string_view CUploadTextDlg::FormatName() const {
  const QString name = m_format->currentData().toString();
  for (const UploadFormat& format : kUploadFormats)
    if (name == QLatin1String(format.name.data(), format.name.size())) return format.name;
  return {};
}

bool CUploadTextDlg::FromFile() const { return m_fromFile->isChecked(); }

QString CUploadTextDlg::FilePath() const { return m_path->text(); }

void CUploadTextDlg::Browse() {
  QFileDialog dialog(this, QStringLiteral("打开坐标文件"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("坐标文件 (*.csv *.dat)"), QStringLiteral("所有文件 (*)")});
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    m_path->setText(dialog.selectedFiles().constFirst());
}

void CUploadTextDlg::UpdateOk() {
  const bool ready = m_format->count() > 0 && (!FromFile() || !m_path->text().isEmpty());
  m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

}  // namespace tevra
