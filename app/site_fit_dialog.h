#pragma once
// 坐标转换: the panel's points (a site grid) fitted onto control points known on the grid,
// by four parameters. The control points come from a points file in any format TEVRA
// reads; the points both name are matched as tevra-survey fit matches them. Each common
// point shows its residuals and can be left out, and the fit follows at once.
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "geo/site_fit.h"
#include "survey/point.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tevra {

class CSiteFitDialog : public QDialog {
  Q_OBJECT
 public:
  // local: the panel's points as read, before any site parameters.
  CSiteFitDialog(std::vector<survey::Point> local, QWidget* parent);

  // Reads the control points (the file's name as the system has it); false, with the
  // reason shown in the dialog, where the file gives none.
  bool LoadControlFile(const QString& path);

  // After 应用: the parameters, and where they come from for the panel's heading
  // ("control.txt（4 点，RMS 0.004）").
  const std::optional<geo::SiteFit>& Fit() const { return fit_; }
  QString Description() const;

  // Parts, for the tests and screen readers.
  QTableWidget* Table() const { return table_; }
  QLabel* Parameters() const { return parameters_; }
  QLabel* Message() const { return message_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* ChooseButton() const { return choose_; }
  QComboBox* HeightsBox() const { return heights_; }
  QDoubleSpinBox* ToleranceBox() const { return tolerance_; }

 private:
  void BuildWidgets();
  void ChooseControlFile();
  void FillTable();
  void Refit();
  void ShowResiduals();
  void ShowParameters();
  void SaveParameters();

  std::vector<survey::Point> local_;
  std::vector<survey::Point> control_;
  std::vector<survey::Point> commonLocal_, commonGrid_;
  QString controlName_;
  std::optional<geo::SiteFit> fit_;
  std::vector<int> used_;  // indices into the common points that took part in fit_

  QLineEdit* file_ = nullptr;
  QPushButton* choose_ = nullptr;
  QComboBox* heights_ = nullptr;
  QDoubleSpinBox* tolerance_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* parameters_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* save_ = nullptr;
  bool filling_ = false;  // FillTable is changing the check boxes
};

}  // namespace tevra
