#pragma once
// The points panel beside the editor: the points the editor's text holds, as a table, a
// plan and a list of warnings. The text is read off the user-interface thread a short
// moment after it stops changing, and a few times a second while a download appends to
// it; a reading of text that has been edited since (anything but lines added at the
// end) is dropped. The panel reads only while it is shown.
//
// Choosing a point in the table or on the plan selects it in the other and selects its
// line in the editor; moving the editor's caret onto a line of a point's record selects
// that point.
//
// The panel can instead show a points file of any size that the editor would refuse
// (OpenFile): it is read off the user-interface thread, with its progress and a stop
// button in the panel, and shown in place of the editor's points until ShowEditorText.
// While a file is shown, edits of the editor's text leave the panel as it is, and a
// change of the format or origin reads the file again.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDockWidget>

#include "geo/crs.h"
#include "geo/to_wgs84.h"
#include "survey/point.h"
#include "survey/reduction.h"
#include "view/points/points_file.h"
#include "view/points/points_reading.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPainter;
class QPushButton;
class QTimer;
class QTableView;

namespace tevra {

class CTEVRAView;

namespace points {
class PlanWidget;
class PointTableModel;
class WarningListModel;
}  // namespace points

class CPointsPanel : public QDockWidget {
  Q_OBJECT
 public:
  // The store key that keeps the reader ("Format": "auto" or a reader's name), the
  // origin for stations without coordinates ("Origin": "E,N,H") and the coordinate
  // system the points are in ("CRS": as PROJ takes it, e.g. "EPSG:4549"; empty or
  // absent: none, a local grid).
  static constexpr const char* kStoreKey = "Software\\TEVRA\\Survey";

  explicit CPointsPanel(CTEVRAView* view, QWidget* parent = nullptr);
  ~CPointsPanel() override;

  // The latest reading shown: its points in input order, whatever the table's sort;
  // the linear unit its data declare.
  const std::vector<survey::Point>& Points() const;
  survey::LinearUnit Unit() const;
  // The coordinate system the points are in; none: a local grid.
  const std::optional<geo::Crs>& Crs() const { return placement_.crs; }
  // Names the coordinate system (none: a local grid), keeps it in the store and reads
  // the points again.
  void SetCrs(std::optional<geo::Crs> crs);
  // WGS 84 longitude and latitude (degrees) of a grid position, on this thread; nothing
  // without a coordinate system, or where the easting breaks its zone rule or PROJ gives
  // no position.
  std::optional<std::pair<double, double>> LonLat(double e, double n) const;
  // Carries the points onto a grid by the parameters of a site fit (none: ends the
  // transformation) and reads them again; the editor's text stays as it is. name says
  // where the parameters come from, for the heading line ("control.txt（4 点，RMS 0.004）").
  void SetSite(std::optional<geo::SiteParameters> site, const QString& name);
  const std::optional<geo::SiteParameters>& Site() const { return placement_.site; }
  // The points shown as they were read, before any site parameters carried them.
  std::vector<survey::Point> LocalPoints() const;
  // The plan as it is shown (its zoom, pan, rays and selection), fitted into target.
  void DrawPlan(QPainter& painter, const QRectF& target) const;
  // Reads the text again now, also while the panel is hidden (nothing while it shows a
  // file).
  void Refresh();

  // Starts reading a points file (any name, its stand-ins kept) to show in place of the
  // editor's points; what is shown stays until it has been read. A file that cannot be
  // read, is in no known format or holds no point leaves the panel as it was and says
  // why through fileRefused; a stop (the panel's 停止 button, StopFileRead) too, and
  // the panel's heading says it stopped.
  void OpenFile(const QString& path);
  void StopFileRead();
  // Goes back to the editor's text, dropping a file shown or being read.
  void ShowEditorText();
  // The file shown, empty while the panel shows the editor's text.
  QString ShownFile() const { return file_; }
  bool IsReadingFile() const { return fileRead_ != nullptr; }
  // Whether the points shown are those of the text as it stands.
  bool IsCurrent() const;
  // Counts every change of the text and of the reading's settings.
  std::uint64_t TextVersion() const { return version_; }
  // Whether the reading shown is of the text as it stood at `version`, or of that text
  // with lines added since.
  // While a file is shown, whether it has been read with the settings as they are.
  bool Shows(std::uint64_t version) const {
    if (!file_.isEmpty()) return shown_ && !fileRead_;
    return shown_ && shownVersion_ >= version && shownVersion_ >= rewritten_;
  }

  // The chosen point (index into Points()), -1 for none; choosing one does what
  // choosing it in the table does.
  int SelectedPoint() const { return selected_; }
  void SelectPoint(int point);

  // Parts, for the tests and screen readers.
  QTableView* Table() const { return table_; }
  points::PlanWidget* Plan() const { return plan_; }
  QListView* WarningList() const { return warnings_; }
  QComboBox* FormatBox() const { return formatBox_; }
  QLineEdit* OriginEdit() const { return originEdit_; }
  QLabel* Summary() const { return summary_; }
  QPushButton* StopButton() const { return stopButton_; }
  QLabel* CrsLabel() const { return crsName_; }
  QPushButton* CrsButton() const { return crsButton_; }
  QCheckBox* LonLatBox() const { return lonLatBox_; }
  QLabel* SiteLabel() const { return siteLabel_; }
  QPushButton* EndSiteButton() const { return endSite_; }

 signals:
  // A new reading is shown.
  void pointsChanged();
  // A file was not shown: why, in words for a message box.
  void fileRefused(const QString& why);
  // The pointer is over the plan at world position (E, N); it has left the plan.
  void pointerMoved(double e, double n);
  void pointerLeft();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  enum class From { Table, Plan, Editor, Program };

  void BuildWidgets();
  QHBoxLayout* BuildSettingsRow(QWidget* body, QPushButton* fit);
  QHBoxLayout* BuildCrsRow(QWidget* body);
  void BuildTable(QWidget* parent);
  // Shows the coordinate system in use and makes its single-point transformation.
  void ShowCrs();
  void ChooseCrs();
  void ConnectParts(QPushButton* fit);
  void LoadStore();
  void OnContentsChange(int from, int removed, int added);
  void OnCaretMoved();
  void OnFormatChosen();
  void OnOriginEdited();
  // The settings changed: what is shown or being read is of no use any more.
  void SettingsChanged();
  void ScheduleRead();
  void StartRead();
  void ReadDone(std::uint64_t version, std::shared_ptr<const points::PointsReading> reading);
  struct FileRead;
  void StartFileRead(const QString& path, bool opening);
  void FileReadDone(std::uint64_t serial, points::PointsFileReading result);
  void ShowFileProgress();
  void EndFileRead();
  void Show(std::shared_ptr<const points::PointsReading> reading);
  void ShowSummary();
  void Choose(int point, From from);
  void SelectLineInEditor(long line);

  CTEVRAView* view_;
  points::PointTableModel* model_ = nullptr;
  points::WarningListModel* warningModel_ = nullptr;
  QTableView* table_ = nullptr;
  points::PlanWidget* plan_ = nullptr;
  QListView* warnings_ = nullptr;
  QComboBox* formatBox_ = nullptr;
  QLineEdit* originEdit_ = nullptr;
  QCheckBox* raysBox_ = nullptr;
  QLabel* crsName_ = nullptr;
  QPushButton* crsButton_ = nullptr;
  QCheckBox* lonLatBox_ = nullptr;  // the 纬度 and 经度 columns, with a coordinate system
  QLabel* summary_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QLabel* siteLabel_ = nullptr;  // the transformation in use
  QPushButton* endSite_ = nullptr;
  QTimer* progress_ = nullptr;  // shows how far a file's read is
  QTimer* quiet_ = nullptr;     // the text has stopped changing
  QTimer* longest_ = nullptr;   // the text keeps changing (a download): read anyway

  std::string format_{points::kAutoFormat};
  points::Placement placement_;
  std::optional<geo::ToWgs84> toWgs84_;  // placement_.crs's, for single positions
  survey::ReadOptions options_;
  std::shared_ptr<const points::PointsReading> shown_;
  // Every change of the text counts up; an edit other than lines added at the end also
  // moves rewritten_, after which readings of older text are stale.
  std::uint64_t version_ = 0;
  std::uint64_t rewritten_ = 0;
  std::uint64_t shownVersion_ = 0;
  bool reading_ = false;    // a read is running
  bool readAgain_ = false;  // the text changed while it ran
  int selected_ = -1;
  bool choosing_ = false;               // Choose is moving the parts; their signals are its own
  QString file_;                        // the file shown; empty: the editor's text
  std::unique_ptr<FileRead> fileRead_;  // the file being read, if any
  std::uint64_t fileReads_ = 0;         // counts file reads, so a dropped one is known
};

}  // namespace tevra
