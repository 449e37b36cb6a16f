#pragma once
// The About box: the program's icon, its name and version, and one more line.
#include <QDialog>

namespace tevra {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tevra
