// Export, upload text and the plan's pictures and print, through the real dialogs and
// message boxes, with every file read back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableView>

#include <sys/stat.h>

#include "app/main_frame.h"
#include "app/plan_output.h"
#include "app/points_export.h"
#include "app/upload_text.h"
#include "app/upload_text_dlg.h"
#include "geo/crs.h"
#include "modal_answerer.h"
#include "shell_fixture.h"
#include "app/resource_ids.h"
#include "support/wait_until.h"
#include "survey/format.h"
#include "view/points/plan_widget.h"
#include "view/points/point_table_model.h"
#include "view/points/points_panel.h"
// GDAL defines TRUE and FALSE as macros: after the headers that declare them.
#include <gdal.h>
#include <ogr_api.h>

namespace tevra::test {
namespace {

survey::Point P(std::string name, std::string code, double e, double n, std::optional<double> h,
                long line) {
  survey::Point point;
  point.name = std::move(name);
  point.code = std::move(code);
  point.e = e;
  point.n = n;
  point.h = h;
  point.line = line;
  return point;
}

// Names out of alphabetical order, so that input order shows.
const std::vector<survey::Point> kPoints = {
    P("K7", "FENCE", 512.345, 1234.567, 10.5, 1),
    P("A1", "", 600.001, 1300.002, std::nullopt, 2),
    P("B20", "TREE", 498.9, 1111.111, -2.25, 3),
};

std::vector<survey::Point> ReadBack(std::string_view reader, const std::string& bytes) {
  return survey::FindFormat(reader)->read(bytes, {}).points;
}

void ExpectSamePoints(const std::vector<survey::Point>& got,
                      const std::vector<survey::Point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << i;
    EXPECT_NEAR(got[i].e, want[i].e, 0.0005) << i;
    EXPECT_NEAR(got[i].n, want[i].n, 0.0005) << i;
    EXPECT_EQ(got[i].h.has_value(), want[i].h.has_value()) << i;
    if (got[i].h && want[i].h) {
      EXPECT_NEAR(*got[i].h, *want[i].h, 0.0005) << i;
    }
  }
}

class DataOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    app_ = std::make_unique<CTEVRAApp>();
    ASSERT_TRUE(app_->InitInstance({}));
  }
  QWidget* Window() const { return app_->MainFrame(); }
  std::filesystem::path Dir() const { return config_.dir(); }

  TempConfig config_;
  std::unique_ptr<CTEVRAApp> app_;
};

TEST_F(DataOutputTest, ExportWritesTheChosenFormatAndGivesABareNameItsExtension) {
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;
    const char* reader;
  };
  const Case cases[] = {
      {"GSI-16 (*.gsi)", "stakeout", "stakeout.gsi", "gsi"},
      {"TEVRA 坐标点 CSV (*.csv)", "points", "points.csv", "csv"},
      {"GTS-7 坐标列表 (*.txt)", "list.gts", "list.gts", "gts7"},
      {"SDR33 (*.sdr)", "job", "job.sdr", "sdr"},
  };
  int writers = 0;
  for (const survey::Format& format : survey::Formats()) writers += format.write != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    ModalAnswerer answers;
    answers.ChooseFile(Q(Dir() / c.typed), QString::fromUtf8(c.filter));
    EXPECT_TRUE(ExportPoints(Window(), kPoints, survey::LinearUnit::Metre));
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts(), QStringList({"导出坐标"}));
    // Beside survey's writers, the map formats: GeoPackage, Shapefile, KML and the lat/lon
    // CSV (GeoJSON in longitude and latitude only with a coordinate system).
    EXPECT_EQ(answers.Filters()[0].split(u';').size(), writers + 4);
    ExpectSamePoints(ReadBack(c.reader, ReadFile(Dir() / c.written)), kPoints);
  }
  EXPECT_FALSE(std::filesystem::exists(Dir() / "stakeout"));
}

// A typed extension that names one format writes that format whatever the filter; one
// that several formats share (.gsi) needs the filter to be one of them.
TEST_F(DataOutputTest, ExportWritesTheFormatTheNameAsksFor) {
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;  // the format found in the file; nothing: refused
  };
  const Case cases[] = {
      {"TEVRA 坐标点 CSV (*.csv)", "pts.dxf", "dxf"},
      {"GSI-16 (*.gsi)", "pts.are", "are"},
      {"GSI-8 (*.gsi)", "pts.gsi", "gsi8"},
      {"TEVRA 坐标点 CSV (*.csv)", "pts.gsi", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto file = Dir() / c.typed;
    std::filesystem::remove(file);
    ModalAnswerer answers;
    answers.ChooseFile(Q(file), QString::fromUtf8(c.filter));
    if (!c.written) answers.PressButton(QMessageBox::Ok);
    const bool written = ExportPoints(Window(), kPoints, survey::LinearUnit::Metre);
    ASSERT_TRUE(answers.Done());
    ASSERT_EQ(written, c.written != nullptr);
    if (!c.written) {
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_EQ(answers.Texts().last(),
                QStringLiteral("无法从扩展名 .gsi 判断 %1 的格式，什么也没有写。\n\n"
                               "请在文件类型中选择 GSI-8 或 GSI-16，再保存一次。")
                    .arg(Q(file)));
      continue;
    }
    const std::string bytes = ReadFile(file);
    const std::string_view format = c.written;
    if (format == "dxf") {
      // No DXF reader here: its sections and a layer named after a code tell it.
      EXPECT_NE(bytes.find("ENTITIES"), std::string::npos);
      EXPECT_NE(bytes.find("FENCE"), std::string::npos);
      EXPECT_EQ(bytes.find("name,code"), std::string::npos);
    } else {
      ExpectSamePoints(ReadBack(format == "gsi8" ? "gsi" : format, bytes), kPoints);
      if (format == "gsi8") {
        EXPECT_NE(bytes.substr(0, 1), "*");  // GSI-16 lines start with *
      }
    }
  }
}

TEST_F(DataOutputTest, PointsAFormatCannotHoldAreListedAndNothingIsWritten) {
  // A 7-digit northing does not fit GSI-8's eight digits with millimetres; 点1 is not ASCII.
  std::vector<survey::Point> points = kPoints;
  points.push_back(P("N7", "", 500000.0, 3012345.678, 1.0, 4));
  points.push_back(P("\xb5\xe3\x31", "", 1.0, 2.0, std::nullopt, 9));
  const auto target = Dir() / "old.gsi";
  WriteFile(target, "keep");
  ModalAnswerer answers;
  answers.ChooseFile(Q(target), QStringLiteral("GSI-8 (*.gsi)"));
  answers.PressButton(QMessageBox::Yes);  // the dialog's question: replace old.gsi?
  answers.PressButton(QMessageBox::Ok);
  EXPECT_FALSE(ExportPoints(Window(), points, survey::LinearUnit::Metre));
  ASSERT_TRUE(answers.Done());
  const QString box = answers.Texts().last();
  EXPECT_TRUE(box.startsWith(QStringLiteral("2 个点不能写成 GSI-8，什么也没有写：")))
      << box.toStdString();
  EXPECT_TRUE(box.contains(QStringLiteral("第 4 行 N7：坐标超出该格式的位数")));
  EXPECT_TRUE(box.contains(QStringLiteral("第 9 行 点1：点名含有该格式不能存放的字符")));
  EXPECT_EQ(ReadFile(target), "keep");
}

TEST_F(DataOutputTest, ExportToSomethingThatIsNotAFileSaysWhy) {
  const auto fifo = Dir() / "pipe.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ModalAnswerer answers;
  answers.ChooseFile(Q(fifo), QStringLiteral("TEVRA 坐标点 CSV (*.csv)"));
  answers.PressButton(QMessageBox::Yes);
  answers.PressButton(QMessageBox::Ok);
  EXPECT_FALSE(ExportPoints(Window(), kPoints, survey::LinearUnit::Metre));
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts().last(),
            QStringLiteral("无法写入 %1。\n\n这不是一个普通文件。").arg(Q(fifo)));
}

// Codes that the DXF layers make over are written so, and the box after the export
// says which, on their lines.
TEST_F(DataOutputTest, ExportSaysWhichCodesTheFormatMadeOver) {
  const std::vector<survey::Point> points = {P("A", "a b", 1, 2, 3, 4), P("B", "a_b", 1, 2, 3, 5)};
  ModalAnswerer answers;
  answers.ChooseFile(Q(Dir() / "plan.dxf"), QStringLiteral("AutoCAD R12 DXF (*.dxf)"));
  answers.PressButton(QMessageBox::Ok);
  EXPECT_TRUE(ExportPoints(Window(), points, survey::LinearUnit::Metre));
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts().last(),
            QStringLiteral("已写成 AutoCAD R12 DXF，其中 2 处点名或编码有改动：\n"
                           "\n第 4 行：编码“a b”写作图层“a_b”"
                           "\n第 5 行：编码“a_b”与编码“a b”落在同一图层"));
  EXPECT_NE(ReadFile(Dir() / "plan.dxf").find("a_b"), std::string::npos);
}

// Fills in the upload text dialog and presses OK.
void ChooseUpload(ModalAnswerer& answers, const QString& format, const QString& file = {}) {
  answers.Fill<CUploadTextDlg>([format, file](CUploadTextDlg* dialog) {
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("format"));
    list->setCurrentIndex(list->findText(format));
    if (!file.isEmpty()) dialog->findChild<QLineEdit*>(QStringLiteral("pointsFile"))->setText(file);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
}

TEST_F(DataOutputTest, UploadTextOfTheGivenPointsOrOfAPointsFile) {
  {
    ModalAnswerer answers;
    ChooseUpload(answers, QStringLiteral("SDR33"));
    const auto text = MakeUploadText(Window(), kPoints, survey::LinearUnit::Metre);
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts(), QStringList({"生成上传数据"}));
    ASSERT_TRUE(text);
    ExpectSamePoints(ReadBack("sdr", *text), kPoints);
  }
  // A .dat file (name,code,E,N,H) holds a point the panel's list does not.
  const auto file = Dir() / "list.dat";
  WriteFile(file, "K7,FENCE,512.345,1234.567,10.500\r\nA1,,600.001,1300.002,\r\n");
  ModalAnswerer answers;
  ChooseUpload(answers, QStringLiteral("GSI-16"), Q(file));
  const auto text = MakeUploadText(Window(), kPoints, survey::LinearUnit::Metre);
  ASSERT_TRUE(answers.Done());
  ASSERT_TRUE(text);
  ExpectSamePoints(ReadBack("gsi", *text), {kPoints[0], kPoints[1]});
}

TEST_F(DataOutputTest, UploadTextRefusesWhatItCannotMake) {
  const auto csv = Dir() / "far.csv";
  WriteFile(csv, "name,code,kind,E,N,H,line\r\nFAR,,PT,1.0,30000000.0,,1\r\n");
  const auto note = Dir() / "note.txt";
  WriteFile(note, "not a list of points\r\n");
  struct Case {
    QString format;
    QString file;
    QString box;
  };
  const Case cases[] = {
      {"GSI-8", Q(csv),
       "1 个点不能写成 GSI-8，什么也没有写：\n\n第 2 行 FAR：坐标超出该格式的位数，或不是数字"},
      {"ARE", Q(note), QStringLiteral("%1 不是坐标文件（.csv、.dat）。").arg(Q(note))},
      {"ARE", Q(Dir() / "none.csv"),
       QStringLiteral("无法读取 %1。\n\nNo such file or directory").arg(Q(Dir() / "none.csv"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    ModalAnswerer answers;
    ChooseUpload(answers, c.format, c.file);
    answers.PressButton(QMessageBox::Ok);
    EXPECT_FALSE(MakeUploadText(Window(), kPoints, survey::LinearUnit::Metre));
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts().last(), c.box);
  }
}

TEST_F(DataOutputTest, APointsFileWithDamagedLinesIsUsedOnlyWhenTheUserAgrees) {
  const auto csv = Dir() / "damaged.csv";
  WriteFile(csv,
            "name,code,kind,E,N,H,line\r\nK7,FENCE,PT,512.345,1234.567,10.5,1\r\n"
            "B20,TREE,PT,not a number,1111.111,,2\r\n");
  for (const auto button : {QMessageBox::Cancel, QMessageBox::Ok}) {
    ModalAnswerer answers;
    ChooseUpload(answers, QStringLiteral("ARE"), Q(csv));
    answers.PressButton(button);
    const auto text = MakeUploadText(Window(), {}, survey::LinearUnit::Metre);
    ASSERT_TRUE(answers.Done());
    EXPECT_TRUE(answers.Texts().last().contains(QStringLiteral("1 处无法读取")));
    EXPECT_TRUE(answers.Texts().last().contains(QStringLiteral("第 3 行")));
    ASSERT_EQ(text.has_value(), button == QMessageBox::Ok);
    if (text) ExpectSamePoints(ReadBack("are", *text), {kPoints[0]});
  }
}

// Excel's "CSV UTF-8" puts a byte order mark first: the header is still the header.
TEST_F(DataOutputTest, APointsFileWithAUtf8MarkReads) {
  const auto csv = Dir() / "excel.csv";
  WriteFile(csv,
            "\xEF\xBB\xBFname,code,kind,E,N,H,line\r\nK7,FENCE,PT,512.345,1234.567,10.5,1\r\n");
  ModalAnswerer answers;
  ChooseUpload(answers, QStringLiteral("ARE"), Q(csv));
  const auto text = MakeUploadText(Window(), {}, survey::LinearUnit::Metre);
  ASSERT_TRUE(answers.Done());
  ASSERT_TRUE(text.has_value());
  ExpectSamePoints(ReadBack("are", *text), {kPoints[0]});
}

// A plan of two marks: a red square filling the target and a label.
void DrawTestPlan(QPainter& painter, const QRectF& target) {
  painter.fillRect(target, Qt::red);
  painter.setPen(Qt::black);
  QFont font = painter.font();
  font.setPointSize(24);
  painter.setFont(font);
  painter.drawText(target, Qt::AlignCenter, QStringLiteral("PLAN-P1"));
}

QString PdfText(const QString& pdf) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  EXPECT_TRUE(pdftotext.waitForFinished(30000));
  return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(DataOutputTest, PlanPicturesAreWrittenInTheirOwnFormats) {
  const QSize size(400, 300);
  const char* filters[] = {"PNG 图像 (*.png)", "SVG 图像 (*.svg)", "PDF 文档 (*.pdf)"};
  for (const char* filter : filters) {
    ModalAnswerer answers;
    answers.ChooseFile(Q(Dir() / "plan"), QString::fromUtf8(filter));
    EXPECT_TRUE(SavePlanPicture(Window(), DrawTestPlan, size));
    ASSERT_TRUE(answers.Done()) << filter;
  }
  const QImage png(Q(Dir() / "plan.png"), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), size);
  EXPECT_EQ(png.pixelColor(5, 5), QColor(Qt::red));

  QSvgRenderer svg(Q(Dir() / "plan.svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBoxF(), QRectF(QPointF(0, 0), size));
  QImage drawn(size, QImage::Format_ARGB32);
  drawn.fill(Qt::white);
  QPainter painter(&drawn);
  svg.render(&painter);
  painter.end();
  EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::red));

  EXPECT_EQ(ReadFile(Dir() / "plan.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(PdfText(Q(Dir() / "plan.pdf")).contains(QStringLiteral("PLAN-P1")));
}

// A file the user made read-only is refused as document saves refuse it, whoever
// writes (root too), after the dialog's own question; it keeps its bytes and its mode.
// 导出坐标 and 保存平面图 alike.
TEST_F(DataOutputTest, ExportAndPlanRefuseAReadOnlyFile) {
  // GDAL's files are written beside the target and renamed over it, which a read-only
  // file would not stop by itself.
  const auto points = Dir() / "fixed.csv", map = Dir() / "fixed.gpkg", plan = Dir() / "fixed.png";
  for (const auto& target : {points, map, plan}) {
    SCOPED_TRACE(target.string());
    WriteFile(target, "keep");
    std::filesystem::permissions(target, std::filesystem::perms(0444));
    ModalAnswerer answers;
    if (target == points) {
      answers.ChooseFile(Q(target), QStringLiteral("TEVRA 坐标点 CSV (*.csv)"));
    } else if (target == map) {
      answers.ChooseFile(Q(target), QStringLiteral("GeoPackage 地理数据包 (*.gpkg)"));
    } else {
      answers.ChooseFile(Q(target), QStringLiteral("PNG 图像 (*.png)"));
    }
    answers.PressButton(QMessageBox::Yes);
    answers.PressButton(QMessageBox::Ok);
    if (target != plan) {
      EXPECT_FALSE(ExportPoints(Window(), kPoints, survey::LinearUnit::Metre));
    } else {
      EXPECT_FALSE(SavePlanPicture(Window(), DrawTestPlan, QSize(40, 30)));
    }
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts().last(),
              QStringLiteral("无法写入 %1。\n\n该文件是只读的。").arg(Q(target)));
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
  }
}

// A map's format needs the coordinate system the points are in: without one the box says
// so and how to choose it, and nothing is written.
TEST_F(DataOutputTest, AMapFormatWithoutACoordinateSystemSaysWhyAndWritesNothing) {
  ModalAnswerer answers;
  answers.ChooseFile(Q(Dir() / "site.kml"), QStringLiteral("KML (Google 地球) (*.kml)"));
  answers.PressButton(QMessageBox::Ok);
  EXPECT_FALSE(ExportPoints(Window(), kPoints, survey::LinearUnit::Metre, std::nullopt));
  ASSERT_TRUE(answers.Done());
  const QString box = answers.Texts().last();
  EXPECT_TRUE(box.contains(QStringLiteral("需要坐标系"))) << box.toStdString();
  EXPECT_TRUE(box.contains(QStringLiteral("选择..."))) << box.toStdString();
  EXPECT_FALSE(std::filesystem::exists(Dir() / "site.kml"));
}

struct OgrPoint {
  std::string name;
  double x = 0, y = 0;
};

// Every feature of the file's first layer, through OGR.
std::vector<OgrPoint> ReadThroughOgr(const std::filesystem::path& path) {
  GDALAllRegister();
  std::vector<OgrPoint> got;
  GDALDatasetH data = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                                 nullptr);
  if (!data) return got;
  OGRLayerH layer = GDALDatasetGetLayer(data, 0);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH point = OGR_F_GetGeometryRef(feature);
    const int name = OGR_F_GetFieldIndex(feature, "Name");
    got.push_back({name >= 0 ? OGR_F_GetFieldAsString(feature, name) : "", OGR_G_GetX(point, 0),
                   OGR_G_GetY(point, 0)});
    OGR_F_Destroy(feature);
  }
  GDALClose(data);
  return got;
}

// KML goes out in WGS 84 longitude and latitude, carried from the points' CRS by PROJ; a
// point that the CRS cannot hold is listed and nothing is written.
TEST_F(DataOutputTest, KmlIsWrittenInLongitudeAndLatitudeOfThePointsCrs) {
  const std::optional<geo::Crs> crs = geo::Crs::Create("EPSG:4549", nullptr);
  ASSERT_TRUE(crs);
  const std::vector<survey::Point> points = {P("GP1", "", 500000, 3400000, 12.5, 1),
                                             P("GP2", "", 512345.678, 3456789.012, 20, 2)};
  {
    std::vector<survey::Point> zoned = points;
    zoned.push_back(P("Z40", "", 40500000, 3400000, 1, 3));  // a zone number CM 120E lacks
    ModalAnswerer answers;
    answers.ChooseFile(Q(Dir() / "zoned.kml"), QStringLiteral("KML (Google 地球) (*.kml)"));
    answers.PressButton(QMessageBox::Ok);
    EXPECT_FALSE(ExportPoints(Window(), zoned, survey::LinearUnit::Metre, crs));
    ASSERT_TRUE(answers.Done());
    const QString box = answers.Texts().last();
    EXPECT_TRUE(box.startsWith(QStringLiteral("1 个点不能写成 KML (Google 地球)，什么也没有写")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("第 3 行 Z40：东坐标"))) << box.toStdString();
    EXPECT_FALSE(std::filesystem::exists(Dir() / "zoned.kml"));
    // A GeoPackage holds grid values with the CRS named: the same points go out as they are.
    ModalAnswerer grid;
    grid.ChooseFile(Q(Dir() / "zoned.gpkg"), QStringLiteral("GeoPackage 地理数据包 (*.gpkg)"));
    EXPECT_TRUE(ExportPoints(Window(), zoned, survey::LinearUnit::Metre, crs));
    ASSERT_TRUE(grid.Done());
    const std::vector<OgrPoint> kept = ReadThroughOgr(Dir() / "zoned.gpkg");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2].name, "Z40");
    EXPECT_EQ(kept[2].x, 40500000);
  }
  ModalAnswerer answers;
  answers.ChooseFile(Q(Dir() / "site"), QStringLiteral("KML (Google 地球) (*.kml)"));
  EXPECT_TRUE(ExportPoints(Window(), points, survey::LinearUnit::Metre, crs));
  ASSERT_TRUE(answers.Done());
  // printf '3400000 500000\n3456789.012 512345.678\n' |
  //     cs2cs -f %.9f EPSG:4549 EPSG:4326          (northing first in, latitude first out)
  //   30.720617456	120.000000000 0.000000000
  //   31.232769081	120.129584126 0.000000000
  const std::vector<OgrPoint> got = ReadThroughOgr(Dir() / "site.kml");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "GP1");
  EXPECT_NEAR(got[0].x, 120.000000000, 1e-9);
  EXPECT_NEAR(got[0].y, 30.720617456, 1e-9);
  EXPECT_EQ(got[1].name, "GP2");
  EXPECT_NEAR(got[1].x, 120.129584126, 1e-9);
  EXPECT_NEAR(got[1].y, 31.232769081, 1e-9);
}

// The name's extension says which picture is written, whatever the filter.
TEST_F(DataOutputTest, PlanPicturesFollowTheTypedExtension) {
  const QSize size(400, 300);
  ModalAnswerer answers;
  answers.ChooseFile(Q(Dir() / "plan.pdf"), QStringLiteral("PNG 图像 (*.png)"));
  EXPECT_TRUE(SavePlanPicture(Window(), DrawTestPlan, size));
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(ReadFile(Dir() / "plan.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(PdfText(Q(Dir() / "plan.pdf")).contains(QStringLiteral("PLAN-P1")));

  // An extension no picture uses keeps the filter's kind.
  ModalAnswerer svg;
  svg.ChooseFile(Q(Dir() / "plan.bak"), QStringLiteral("SVG 图像 (*.svg)"));
  EXPECT_TRUE(SavePlanPicture(Window(), DrawTestPlan, size));
  ASSERT_TRUE(svg.Done());
  EXPECT_TRUE(QSvgRenderer(Q(Dir() / "plan.bak")).isValid());
}

TEST_F(DataOutputTest, PlanPrintsOnOnePage) {
  const QString pdf = Q(Dir() / "printed.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(PrintPlan(&printer, DrawTestPlan, QSize(400, 300)));
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("PLAN-P1")));
  EXPECT_EQ(text.count(u'\f'), 1);  // one page
}

// The commands of the menu, with the points the panel reads from the editor's text.
class DataCommandsTest : public DataOutputTest {
 protected:
  // kPoints as a .dat text, typed into the editor.
  static constexpr const char* kDatText =
      "K7,FENCE,512.345,1234.567,10.500\r\nA1,,600.001,1300.002,\r\n"
      "B20,TREE,498.900,1111.111,-2.250\r\n";
  void SetUp() override {
    DataOutputTest::SetUp();
    app_->View()->insertPlainText(QString::fromLatin1(kDatText).replace("\r\n", "\n"));
  }
  QAction* Action(int id) const { return app_->MainFrame()->GetAction(id); }
  static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
};

TEST_F(DataCommandsTest, ExportTakesTheEditorsPointsAlsoWithThePanelHidden) {
  ASSERT_TRUE(app_->PointsPanel()->isHidden());
  ModalAnswerer answers;
  answers.ChooseFile(Q(Dir() / "out"), QStringLiteral("TEVRA 坐标点 CSV (*.csv)"));
  Action(ID_DATA_EXPORT)->trigger();
  ASSERT_TRUE(answers.Done());
  const std::string csv = ReadFile(Dir() / "out.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "name,code,kind,E,N,H,line\r\n");
  ExpectSamePoints(ReadBack("csv", csv), kPoints);
}

TEST_F(DataCommandsTest, UploadTextBecomesANewUntitledChangedDocumentInInputOrder) {
  CPointsPanel* panel = app_->PointsPanel();
  Action(ID_DATA_POINTS)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, std::chrono::seconds(10), Pump));
  // A1, B20, K7: not the input's order
  panel->Table()->sortByColumn(points::PointTableModel::kName, Qt::AscendingOrder);
  const std::string typed = app_->View()->GetWholeText();
  {
    // Cancel at the save question keeps the text.
    ModalAnswerer answers;
    ChooseUpload(answers, QStringLiteral("GSI-16"));
    answers.PressButton(QMessageBox::Cancel);
    Action(ID_DATA_UPLOAD_TEXT)->trigger();
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts().last(), "将改动保存到 无标题？");
    EXPECT_EQ(app_->View()->GetWholeText(), typed);
  }
  ModalAnswerer answers;
  ChooseUpload(answers, QStringLiteral("GSI-16"));
  answers.PressButton(QMessageBox::No);
  Action(ID_DATA_UPLOAD_TEXT)->trigger();
  ASSERT_TRUE(answers.Done());
  const std::string text = app_->View()->GetWholeText();
  EXPECT_EQ(text.substr(0, 1), "*");  // a GSI-16 line
  ExpectSamePoints(ReadBack("gsi", text), kPoints);
  EXPECT_EQ(app_->Document()->GetTitle(), "无标题");
  EXPECT_TRUE(app_->Document()->GetPathName().isEmpty());
  EXPECT_TRUE(app_->Document()->IsModified());
}

TEST_F(DataCommandsTest, UploadTextIsDisabledWhileADownloadHoldsThePane) {
  for (const int id : {ID_DATA_UPLOAD_TEXT, ID_DATA_OPEN_POINTS, ID_DATA_EDITOR_POINTS}) {
    SCOPED_TRACE(id);
    QAction* command = Action(id);
    EXPECT_TRUE(command->isEnabled());
    app_->View()->SetReadOnly(true);  // what a download does while it writes
    EXPECT_FALSE(command->isEnabled());
    app_->View()->SetReadOnly(false);
    EXPECT_TRUE(command->isEnabled());
  }
  app_->View()->SetReadOnly(true);
  // Queued triggers find nothing to do: no dialog comes up.
  app_->OnDataUploadText();
  app_->OnDataOpenPoints();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  app_->View()->SetReadOnly(false);
}

TEST_F(DataCommandsTest, ThePlanAsShownIsSavedAndPrinted) {
  {
    ModalAnswerer answers;
    answers.ChooseFile(Q(Dir() / "plan"), QStringLiteral("PNG 图像 (*.png)"));
    Action(ID_DATA_SAVE_PLAN)->trigger();
    ASSERT_TRUE(answers.Done());
  }
  // The panel came up to show what is saved.
  EXPECT_FALSE(app_->PointsPanel()->isHidden());
  const QImage png(Q(Dir() / "plan.png"), "PNG");
  ASSERT_FALSE(png.isNull());
  // Twice the plan on the screen, which may settle a pixel after the reading is shown.
  const QSize twice = app_->PointsPanel()->Plan()->size() * 2;
  EXPECT_NEAR(png.width(), twice.width(), 4);
  EXPECT_NEAR(png.height(), twice.height(), 4);

  const auto pdf = Dir() / "plan-printed.pdf";
  setenv("TEVRA_PRINT_FILE", pdf.c_str(), 1);
  ModalAnswerer answers;
  answers.Accept();
  Action(ID_DATA_PRINT_PLAN)->trigger();
  unsetenv("TEVRA_PRINT_FILE");
  ASSERT_TRUE(answers.Done());
  const QString text = PdfText(Q(pdf));
  for (const char* name : {"K7", "A1", "B20"}) EXPECT_TRUE(text.contains(name)) << name;
}

TEST_F(DataCommandsTest, PlanCommandsWithoutPointsSaySo) {
  app_->View()->clear();
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  Action(ID_DATA_SAVE_PLAN)->trigger();
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts(), QStringList({"平面图上没有坐标点。"}));
}

}  // namespace
}  // namespace tevra::test
