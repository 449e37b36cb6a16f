/*
 * ExportPoints asks for a path and a row of the export table, settles the row from the name's
 * extension or the chosen filter, and hands off to WritePlain for the engine's own formats or to
 * WriteGisFile for GIS formats. For a format that wants longitude and latitude, WriteGisFile first
 * runs Place to convert every point to WGS 84 and refuses on a unit mismatch or any point issue;
 * for grid output it only checks the unit against the CRS. Each refusal or failure is told in a
 * message box and gives false. Notes about changed names, rough conversion or replaced bytes are
 * shown only after a successful write.
 */
#include "app/points_export.h"

#include <algorithm>
#include <vector>

#include <QFile>

#include "app/file_output.h"
#include "app/survey_wording.h"
#include "geo/export_rows.h"
#include "geo/gis_writer.h"
#include "geo/latlon_csv.h"
#include "geo/to_wgs84.h"
#include "platform/files/whole_file.h"
#include "platform/ui/message_box.h"
#include "survey/format.h"
#include "survey/number.h"
#include "view/points/warning_words.h"

namespace tevra {
namespace {

// A long list would make a box taller than the screen.
constexpr std::size_t kChangesShown = 20;

// Takes the view's bytes by explicit length, so the view need not end in a null.
QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A row is either a plain engine format, labelled through FormatLabel, or otherwise a GIS format,
// labelled by its own UTF-8 label.
QString RowLabel(const geo::ExportRow& row) {
  return row.plain ? FormatLabel(*row.plain) : Utf8(row.gis->label);
}

// Names and codes the format made over are written so; the box says which, a line each.
void ReportChanges(const survey::Format& format, const survey::Warnings& changes) {
  if (changes.empty()) return;
  QString text = QStringLiteral("已写成 %1，其中 %2 处点名或编码有改动：\n")
                     .arg(FormatLabel(format))
                     .arg(changes.size());
  // At most kChangesShown lines are listed: with 35 changes, 20 lines appear and the tail says 另有
  // 15 处.
  const std::size_t shown = std::min(changes.size(), kChangesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    text +=
        QStringLiteral("\n第 %1 行：%2").arg(changes[i].line).arg(points::WarningWords(changes[i]));
  }
  if (changes.size() > shown) text += QStringLiteral("\n……另有 %1 处").arg(changes.size() - shown);
  AfxMessageBox(text.toStdString(), MB_OK | MB_ICONASTERISK);
}

bool WritePlain(const QString& path, const survey::Format& format,
                std::span<const survey::Point> points, survey::LinearUnit unit) {
  // When any point misfits the format, the report is shown and false returned before
  // WriteWholeFile runs.
  const survey::WriteResult result = format.write(points, survey::WriteContext{unit, {}});
  if (!result.misfits.empty()) {
    AfxMessageBox(MisfitReport(format, result.misfits).toStdString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Change warnings are reported only after a successful write.
  if (!WriteWholeFile(path, result.bytes)) return false;
  ReportChanges(format, result.warnings);
  return true;
}

// Turns one point's conversion problem into a sentence for the misfit report, naming the CRS.
QString IssueWords(const geo::PointIssue& issue, const survey::Point& p, const geo::Crs& crs) {
  const QString name = Utf8(crs.Name());
  switch (issue.problem) {
    case geo::PointProblem::ZoneNumber: {
      const geo::ZoneRule rule = geo::ZoneRuleOf(crs);
      const QString easting = QString::fromStdString(survey::FormatFixed(p.e, 4));
      // A positive zone gives the message that the easting lacks that zone prefix; otherwise the
      // message says the easting reached 1000000 in a CRS whose eastings carry no zone.
      if (rule.zone > 0)
        return QStringLiteral("东坐标 %1 不以 %2 的带号 %3 开头").arg(easting, name).arg(rule.zone);
      return QStringLiteral("东坐标 %1 达到 1000000，但 %2 的东坐标不带带号").arg(easting, name);
    }
    case geo::PointProblem::NotTransformed:
      return QStringLiteral("PROJ 无法把它换算到 WGS 84");
    case geo::PointProblem::OutsideArea:
      return QStringLiteral("在 %1 的适用范围之外").arg(name);
  }
  // Reached only for a problem value outside the three cases; gives an empty text.
  return {};
}

// Where each point is on the Earth, checked: false (a box said why, nothing written) where
// the data's unit is not the CRS's or a point does not fit it.
bool Place(const geo::Crs& crs, const QString& label, std::span<const survey::Point> points,
           survey::LinearUnit unit, std::vector<double>& lon, std::vector<double>& lat,
           bool& ballpark) {
  // placed.lon must hold one value per point; a shorter list is told as PROJ failing to convert,
  // and refused is checked first to tell a unit mismatch apart.
  geo::PointsOnWgs84 placed = geo::PointsToWgs84(crs, unit, points);
  if (placed.unit.refused || placed.lon.size() != points.size()) {
    const QString why = placed.unit.refused ? QStringLiteral("数据的长度单位与坐标系 %1 的不同。")
                                            : QStringLiteral("PROJ 无法从 %1 换算到 WGS 84。");
    AfxMessageBox((why.arg(Utf8(crs.Name())) + QStringLiteral("什么也没有写。")).toStdString(),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  lon = std::move(placed.lon);
  lat = std::move(placed.lat);
  const geo::Wgs84Result& result = placed.result;
  // Set before the issue check, so the caller learns of a rough conversion whenever Place
  // succeeds.
  ballpark = result.ballpark;
  if (result.issues.empty()) return true;
  std::vector<MisfitLine> misfits;
  for (const geo::PointIssue& issue : result.issues) {
    // issue.index points into the input span, so each report line carries the source line and name
    // of the point at fault.
    const survey::Point& p = points[issue.index];
    misfits.push_back({p.line, p.name, IssueWords(issue, p, crs)});
  }
  AfxMessageBox(MisfitReport(label, misfits).toStdString(), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool WriteGisFile(const QString& path, const geo::GisFormat& format,
                  std::span<const survey::Point> points, survey::LinearUnit unit,
                  const std::optional<geo::Crs>& crs) {
  const QString label = Utf8(format.label);
  // A format flagged kNeedsCrs cannot go out without a CRS; the box sends the user to choose one
  // in the points panel.
  if (format.Has(geo::kNeedsCrs) && !crs) {
    AfxMessageBox(QStringLiteral("%1 需要坐标系：经纬度要从坐标点所在的坐标系换算，而坐标点面板的"
                                 "坐标系是“无”。请先在坐标点面板中按“选择...”选定坐标系，"
                                 "再导出。什么也没有写。")
                      .arg(label)
                      .toStdString(),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::vector<double> lon, lat;
  bool ballpark = false;
  // lonlat decides what is written: converted longitude and latitude tagged EPSG:4326, or grid
  // east and north tagged with the CRS text, or with an empty text when there is no CRS.
  const bool lonlat = format.Has(geo::kLonLat);
  // Longitude and latitude need every point placed; grid values go out as they are, with
  // the CRS named, and what does not fit it is already among the panel's warnings.
  if (crs && lonlat && !Place(*crs, label, points, unit, lon, lat, ballpark)) return false;
  // For grid output only the unit is checked; a mismatch refuses the whole export.
  if (crs && !lonlat && geo::CheckUnit(unit, *crs).refused) {
    AfxMessageBox(QStringLiteral("数据的长度单位与坐标系 %1 的不同。什么也没有写。")
                      .arg(Utf8(crs->Name()))
                      .toStdString(),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The path in the file system's local encoding, used both for the read-only check and by the GIS
  // writer.
  const std::string file = QFile::encodeName(path).toStdString();
  // The rule of every save: a file the user made read-only stays as it is.
  if (files::IsReadOnlyFile(file)) {
    SayCannotWrite(path, FileErrorReason(files::kReadOnlyFile));
    return false;
  }
  std::vector<std::size_t> replaced;
  // An empty driver selects the built-in longitude and latitude CSV, fed with the vectors Place
  // filled.
  if (format.driver.empty()) {
    if (!WriteWholeFile(path, geo::WriteLatLonCsv(points, lon, lat))) return false;
  } else {
    // Starts as copies of the converted values; for grid output they are rebuilt from each point's
    // e and n in order, so index i names the same point in x, y and points.
    std::vector<double> x = lon, y = lat;
    if (!lonlat) {
      x.clear();
      y.clear();
      for (const survey::Point& p : points) {
        x.push_back(p.e);
        y.push_back(p.n);
      }
    }
    const geo::GisOutput output{std::string(format.driver), lonlat ? "EPSG:4326"
                                                            : crs  ? crs->Text()
                                                                   : std::string()};
    const geo::GisResult result = geo::WriteGis(file, points, x, y, output);
    if (!result.ok) {
      SayCannotWrite(path, Utf8(result.error));
      return false;
    }
    // Only the number of entries reaches the user.
    replaced = result.replaced_text;
  }
  QString notes;
  // The rough-conversion note is given only when converted coordinates were written.
  if (ballpark && lonlat)
    notes += QStringLiteral("\nPROJ 在这里只有粗略的换算，位置可能偏差数十米以上。");
  if (!replaced.empty())
    notes += QStringLiteral(
                 "\n%1 个点的点名或编码既不是 UTF-8 也不是 GBK，无法识别的字节写成了 "
                 "U+FFFD。")
                 .arg(replaced.size());
  // A successful export with nothing to note shows no box.
  if (!notes.isEmpty())
    AfxMessageBox((QStringLiteral("已写成 %1。").arg(label) + notes).toStdString(),
                  MB_OK | MB_ICONASTERISK);
  return true;
}

}  // namespace

// Empty input is refused before any dialog. The rows offered depend on whether a CRS is set, and
// filter i is built from rows[i].
bool ExportPoints(QWidget* parent, std::span<const survey::Point> points, survey::LinearUnit unit,
                  const std::optional<geo::Crs>& crs) {
  if (points.empty()) {
    AfxMessageBox("没有坐标点可以导出。", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const std::vector<geo::ExportRow> rows = geo::ExportRows(crs.has_value());
  std::vector<FileFilter> filters;
  for (const geo::ExportRow& row : rows) filters.push_back({RowLabel(row), Utf8(row.Extension())});
  QString path;
  int chosen = 0;
  if (!PromptSaveFile(parent, QStringLiteral("导出坐标"), filters, path, chosen)) return false;

  // The name's extension, where it tells, says what the file is; the filter otherwise.
  const geo::ExportChoice choice = geo::ChooseExport(QFile::encodeName(path).toStdString(), rows,
                                                     chosen);
  // A negative row means the extension matches several rows; choice.sharing lists them so the user
  // sees which formats share it, and nothing is written.
  if (choice.row < 0) {
    QStringList labels;
    for (const int shared : choice.sharing) labels.append(RowLabel(rows[shared]));
    SayExtensionShared(path, labels);
    return false;
  }
  const geo::ExportRow& row = rows[choice.row];
  return row.plain ? WritePlain(path, *row.plain, points, unit)
                   : WriteGisFile(path, *row.gis, points, unit, crs);
}

}  // namespace tevra
