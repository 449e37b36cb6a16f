// A points file opened into the panel alone (数据 → 打开坐标文件): its points in the
// table and the data commands, the editor's text untouched, a stop, files refused with a
// box, and the way back to the editor's text (数据 → 读取编辑器文本).
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QThreadPool>

#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "platform/mbcs/file_name.h"
#include "shell_fixture.h"
#include "support/wait_until.h"
#include "view/points/point_table_model.h"
#include "view/points/points_file.h"
#include "view/points/points_panel.h"

namespace tevra::test {
namespace {

using std::chrono::seconds;

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// Events for a while, longer than the pause after which the panel reads edited text.
void PumpFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) Pump();
}

// A dat file: name, code, E, N, H a line.
const char* const kFilePoints =
    "F1,KERB,1000.000,2000.000,10.000\r\n"
    "F2,,1010.000,2005.000,11.000\r\n"
    "F3,TREE,1020.000,2010.000,12.000\r\n";
const char* const kEditorPoints = "ED1,,5.000,6.000,7.000\r\n";

class PointsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(app_.InitInstance({}));
    panel_ = app_.PointsPanel();
    app_.MainFrame()->GetAction(ID_DATA_POINTS)->trigger();
    app_.View()->SetWholeText(kEditorPoints);
    ASSERT_TRUE(ShowsEditorPoints());
  }
  void Trigger(int id) { app_.MainFrame()->GetAction(id)->trigger(); }
  // Opens through the menu and its file dialog, and waits for the read to end.
  void OpenThroughMenu(const std::filesystem::path& file, ModalAnswerer& answers) {
    answers.ChooseFile(Q(file));
    Trigger(ID_DATA_OPEN_POINTS);
    ASSERT_TRUE(
        WaitUntil([&] { return !panel_->IsReadingFile() && answers.Done(); }, seconds(20), Pump));
  }
  bool ShowsEditorPoints() {
    return WaitUntil([&] { return panel_->IsCurrent(); }, seconds(10), Pump) &&
           panel_->ShownFile().isEmpty() && panel_->Points().size() == 1 &&
           panel_->Points()[0].name == "ED1";
  }
  std::string Names() const {
    std::string names;
    for (const survey::Point& p : panel_->Points()) names += p.name + " ";
    return names;
  }

  TempConfig config_;
  CTEVRAApp app_;
  CPointsPanel* panel_ = nullptr;
};

TEST_F(PointsFileTest, AFileGoesToThePanelAloneAndTheDataCommandsTakeIt) {
  const auto file = config_.dir() / "day-one.dat";
  WriteFile(file, kFilePoints);
  ModalAnswerer answers;
  OpenThroughMenu(file, answers);
  EXPECT_EQ(answers.Texts(), QStringList({"打开坐标文件"}));

  EXPECT_EQ(panel_->ShownFile(), Q(file));
  EXPECT_EQ(Names(), "F1 F2 F3 ");
  QAbstractItemModel* table = panel_->Table()->model();
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->index(2, points::PointTableModel::kName).data().toString(), "F3");
  EXPECT_TRUE(panel_->Summary()->text().contains("day-one.dat"))
      << panel_->Summary()->text().toStdString();
  EXPECT_EQ(app_.View()->GetWholeText(), kEditorPoints);

  // Edits of the editor's text, read or not, leave the file's points in the panel.
  app_.View()->moveCursor(QTextCursor::End);
  app_.View()->insertPlainText("ED2,,8.000,9.000,1.000\r\n");
  PumpFor(600);
  EXPECT_EQ(Names(), "F1 F2 F3 ");
  EXPECT_TRUE(panel_->IsCurrent());

  const auto out = config_.dir() / "exported.csv";
  ModalAnswerer exportAnswers;
  exportAnswers.ChooseFile(Q(out));
  Trigger(ID_DATA_EXPORT);
  ASSERT_TRUE(exportAnswers.Done());
  const std::string written = ReadFile(out);
  EXPECT_NE(written.find("F3,TREE"), std::string::npos) << written;
  EXPECT_EQ(written.find("ED"), std::string::npos) << written;

  // Back to the editor's text as it stands now, the file no longer named.
  Trigger(ID_DATA_EDITOR_POINTS);
  ASSERT_TRUE(WaitUntil([&] { return panel_->IsCurrent(); }, seconds(10), Pump));
  EXPECT_TRUE(panel_->ShownFile().isEmpty());
  EXPECT_EQ(Names(), "ED1 ED2 ");
  EXPECT_FALSE(panel_->Summary()->text().contains("day-one.dat"));
}

// The panel's format list and origin apply to the file shown: it is read again, and a
// format that finds no points in it shows none until 自动 reads it once more.
TEST_F(PointsFileTest, TheFileShownIsReadAgainWithThePanelsSettings) {
  const auto file = config_.dir() / "day-two.dat";
  WriteFile(file, kFilePoints);
  ModalAnswerer answers;
  OpenThroughMenu(file, answers);
  ASSERT_EQ(Names(), "F1 F2 F3 ");
  QComboBox* format = panel_->FormatBox();
  format->setCurrentIndex(format->findData(QStringLiteral("gsi")));
  ASSERT_TRUE(WaitUntil([&] { return panel_->IsCurrent(); }, seconds(10), Pump));
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(panel_->ShownFile(), Q(file));
  EXPECT_TRUE(panel_->Summary()->text().contains("day-two.dat — gsi：没有读到坐标点"))
      << panel_->Summary()->text().toStdString();
  format->setCurrentIndex(format->findData(QStringLiteral("auto")));
  ASSERT_TRUE(WaitUntil([&] { return panel_->IsCurrent(); }, seconds(10), Pump));
  EXPECT_EQ(Names(), "F1 F2 F3 ");
  EXPECT_EQ(app_.View()->GetWholeText(), kEditorPoints);
}

// A name in code page 936, as archives made on Windows bring them: opened by its bytes
// and shown in its characters ("测点" is B2 E2 B5 E3 in GBK).
TEST_F(PointsFileTest, AFileNamedInCodePage936IsReadAndNamed) {
  const std::string name = "\xB2\xE2\xB5\xE3.dat";
  WriteFile(config_.dir() / name, kFilePoints);
  panel_->OpenFile(FileNameFromBytes(QByteArray::fromStdString((config_.dir() / name).string())));
  ASSERT_TRUE(WaitUntil([&] { return !panel_->IsReadingFile(); }, seconds(20), Pump));
  EXPECT_EQ(Names(), "F1 F2 F3 ");
  EXPECT_TRUE(panel_->Summary()->text().contains(QStringLiteral("测点.dat")))
      << panel_->Summary()->text().toStdString();
}

// Each file is refused with a box that names it and says why, and the panel keeps
// what it showed: first the editor's points, then a file shown before.
TEST_F(PointsFileTest, AFileThatGivesNoPointsIsRefusedAndThePanelKeepsWhatItHad) {
  const auto shown = config_.dir() / "shown.dat";
  WriteFile(shown, kFilePoints);
  const auto prose = config_.dir() / "letter.txt";
  WriteFile(prose, "Dear surveyor,\nthe fence moved.\n");
  const auto empty = config_.dir() / "empty.gsi";
  WriteFile(empty, "");
  const auto missing = config_.dir() / "gone.gsi";
  std::filesystem::create_directory(config_.dir() / "folder");
  struct Case {
    std::filesystem::path file;
    const char* why;
  };
  const Case cases[] = {
      {prose, "无法识别它的数据格式"},
      {empty, "文件是空的"},
      {missing, "无法读取：No such file or directory"},
      {config_.dir() / "folder", "它不是普通文件"},
  };
  for (const bool fileShown : {false, true}) {
    if (fileShown) {
      ModalAnswerer answers;
      OpenThroughMenu(shown, answers);
      ASSERT_EQ(panel_->ShownFile(), Q(shown));
    }
    const std::string before = Names();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file.string());
      ModalAnswerer answers;
      answers.PressButton(QMessageBox::Ok);
      panel_->OpenFile(Q(c.file));
      ASSERT_TRUE(WaitUntil([&] { return answers.Done(); }, seconds(20), Pump));
      const QString text = answers.Texts().value(0);
      EXPECT_TRUE(text.contains(Q(c.file.filename()))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.why))) << text.toStdString();
      EXPECT_EQ(Names(), before);
      EXPECT_EQ(panel_->ShownFile(), fileShown ? Q(shown) : QString());
    }
  }
}

// Stopped at once, a read of a large file never reaches the panel, even when the
// worker finishes its step afterwards; the heading says it stopped.
TEST_F(PointsFileTest, AStoppedReadKeepsWhatThePanelShowed) {
  const auto large = config_.dir() / "robotic-day.dat";
  {
    std::string text;
    for (int i = 0; i < 400000; ++i)
      text += "P" + std::to_string(i) + ",,1000.000,2000.000,10.000\r\n";
    WriteFile(large, text);
  }
  panel_->OpenFile(Q(large));
  ASSERT_TRUE(panel_->IsReadingFile());
  EXPECT_TRUE(panel_->StopButton()->isVisibleTo(panel_));
  EXPECT_TRUE(panel_->Summary()->text().contains("robotic-day.dat"));
  panel_->StopButton()->click();
  EXPECT_FALSE(panel_->IsReadingFile());
  EXPECT_FALSE(panel_->StopButton()->isVisibleTo(panel_));
  QThreadPool::globalInstance()->waitForDone();
  PumpFor(100);
  EXPECT_TRUE(ShowsEditorPoints());
  EXPECT_TRUE(panel_->Summary()->text().contains("已停止读取 robotic-day.dat"))
      << panel_->Summary()->text().toStdString();

  // The worker itself gives up at its next step: nothing read, no points made.
  std::atomic<bool> stop{true};
  std::atomic<std::int64_t> bytes{0};
  const points::PointsFileReading read = points::ReadPointsFile(large.string(), "auto", {}, {},
                                                                stop, bytes);
  EXPECT_TRUE(read.stopped);
  EXPECT_TRUE(read.reading.points.empty());
  EXPECT_EQ(bytes.load(), 0);

  // Not stopped, the same file is shown whole.
  panel_->OpenFile(Q(large));
  ASSERT_TRUE(WaitUntil([&] { return !panel_->IsReadingFile(); }, seconds(60), Pump));
  EXPECT_EQ(panel_->Points().size(), 400000u);
  EXPECT_EQ(panel_->Table()->model()->rowCount(), 400000);
}

}  // namespace
}  // namespace tevra::test
