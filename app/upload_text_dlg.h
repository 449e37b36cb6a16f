#pragma once
// 生成上传数据's dialog: which instrument format, and whose points (the points panel's
// or a points file's).
#include <QDialog>

namespace survey {
struct Format;
}

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

namespace tevra {

class CUploadTextDlg : public QDialog {
  Q_OBJECT

 public:
  // Without points in the panel, the file is the only source offered.
  explicit CUploadTextDlg(bool panelHasPoints, QWidget* parent = nullptr);

  // The chosen format's row: an upload target with a writer.
  const survey::Format* ChosenFormat() const;
  bool FromFile() const;
  QString FilePath() const;

 private:
  void Browse();
  void UpdateOk();

  QComboBox* m_format = nullptr;
  QRadioButton* m_fromPanel = nullptr;
  QRadioButton* m_fromFile = nullptr;
  QLineEdit* m_path = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace tevra
