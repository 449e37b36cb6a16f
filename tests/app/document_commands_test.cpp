// New, Open, Save As, the recent files and the question about unsaved text, answered
// through the real message boxes and file dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QSpinBox>

#include <sys/stat.h>

#include "app/profile.h"
#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "shell_fixture.h"

namespace tevra::test {
namespace {

// Each test runs on a freshly started application whose configuration lives in a temporary folder,
// and the files the tests write go into that folder too.
class DocumentCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    app_ = std::make_unique<CTEVRAApp>();
    // With an empty argument list no file is opened, so every test begins on the untitled,
    // unmodified document; a failed start ends the test here.
    ASSERT_TRUE(app_->InitInstance({}));
  }
  // Writes the bytes under the temporary folder and returns the full path, so a test can open the
  // file and later read it back.
  std::filesystem::path File(const char* name, const std::string& bytes) {
    const auto path = config_.dir() / name;
    WriteFile(path, bytes);
    return path;
  }
  // Inserts at the cursor as typing would, which marks the document modified.
  void Type(const QString& text) { app_->View()->insertPlainText(text); }
  // Keeps only the visible File menu entries whose id lies in the four recent-file slots, so
  // hidden slots are skipped and the count equals the number of listed files.
  QStringList RecentMenu() const {
    QStringList texts;
    // The first menu-bar action carries the File menu.
    QMenu* file = app_->MainFrame()->menuBar()->actions().first()->menu();
    for (QAction* action : file->actions()) {
      const int id = action->data().toInt();
      if (action->isVisible() && id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4)
        texts.append(action->text());
    }
    return texts;
  }

  // Declared before app_, so it is constructed first and destroyed last, and the folder outlives
  // the application during teardown.
  TempConfig config_;
  std::unique_ptr<CTEVRAApp> app_;
};

// Cancel at the question leaves both the text and the modified flag; No discards the text and
// clears the flag; a third New then has nothing to ask about.
TEST_F(DocumentCommandsTest, SavePromptAnsweredNoDiscardsAndCancelKeepsTheText) {
  Type(QStringLiteral("survey"));
  {
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::Cancel);
    app_->OnFileNew();
    EXPECT_EQ(answers.Texts(), QStringList({"将改动保存到 无标题？"}));
    EXPECT_EQ(answers.Captions(), QStringList({"TEVRA"}));
  }
  EXPECT_EQ(app_->View()->toPlainText(), "survey");
  EXPECT_TRUE(app_->Document()->IsModified());
  {
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::No);
    app_->OnFileNew();
    // Done shows the queued No was used up, so the question was asked again.
    EXPECT_TRUE(answers.Done());
  }
  EXPECT_EQ(app_->View()->toPlainText(), "");
  EXPECT_FALSE(app_->Document()->IsModified());
  app_->OnFileNew();  // nothing changed: no question at all
}

// Yes leads into Save As; the chosen name has no extension and the file is written under exactly
// that name, with nothing appended.
TEST_F(DocumentCommandsTest, SavePromptAnsweredYesSavesUnderTheChosenNameWithoutExtension) {
  const auto target = config_.dir() / "points";
  Type(QStringLiteral("P1"));
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Yes);
  // The file choice is queued after the button, because the file dialog only appears once the
  // question is answered.
  answers.ChooseFile(Q(target));
  app_->OnFileNew();
  ASSERT_TRUE(answers.Done());
  // Index 0 is the question and index 1 is the caption of the Save As dialog that follows it.
  EXPECT_EQ(answers.Texts()[1], "保存为");
  EXPECT_EQ(answers.Filters()[0], "所有文件 (*.*)");
  EXPECT_EQ(ReadFile(target), "P1");
  EXPECT_FALSE(std::filesystem::exists(config_.dir() / "points.txt"));
  // Once the save succeeds, New goes on and empties the view.
  EXPECT_EQ(app_->View()->toPlainText(), "");
  // Saved under a new name: the file heads the recent files.
  EXPECT_EQ(app_->RecentFiles().Paths().value(0), Q(target));
}

// Yes followed by a rejected file dialog aborts New as a whole: the text and the modified flag
// both remain.
TEST_F(DocumentCommandsTest, SavePromptYesThenCancelledSaveAsStopsTheCommand) {
  Type(QStringLiteral("P1"));
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Yes);
  answers.Reject();
  app_->OnFileNew();
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(app_->View()->toPlainText(), "P1");
  EXPECT_TRUE(app_->Document()->IsModified());
}

// The order of the texts shows the file dialog comes first and the question second; No then drops
// the typed text and the file's contents replace it.
TEST_F(DocumentCommandsTest, OpenThroughTheDialogAsksAboutUnsavedTextAfterTheFileIsChosen) {
  const auto file = File("b.txt", "from disk");
  Type(QStringLiteral("typed"));
  ModalAnswerer answers;
  answers.ChooseFile(Q(file));
  answers.PressButton(QMessageBox::No);
  app_->OnFileOpen();
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts(), QStringList({"打开", "将改动保存到 无标题？"}));
  EXPECT_EQ(app_->View()->toPlainText(), "from disk");
}

// The question is answered No, then the failure box Ok; because the open fails, the typed text,
// the untitled name and the modified flag all survive.
TEST_F(DocumentCommandsTest, OpeningAFifoThroughTheDialogIsRefusedAndChangesNothing) {
  const auto fifo = config_.dir() / "pipe";
  // mkfifo makes a named pipe with owner read and write and returns 0 on success.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Type(QStringLiteral("typed"));
  ModalAnswerer answers;
  answers.ChooseFile(Q(fifo));
  answers.PressButton(QMessageBox::No);
  answers.PressButton(QMessageBox::Ok);
  app_->OnFileOpen();
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts(), QStringList({"打开", "将改动保存到 无标题？", "打开文档失败。"}));
  EXPECT_EQ(app_->View()->toPlainText(), "typed");
  EXPECT_EQ(app_->Document()->GetTitle(), "无标题");
  EXPECT_TRUE(app_->Document()->IsModified());
}

// Save of a file that the user made read-only becomes Save As; the file stays as it was.
TEST_F(DocumentCommandsTest, SaveOfAReadOnlyFileAsksForANewName) {
  const auto file = File("fixed.txt", "old");
  const auto copy = config_.dir() / "copy.txt";
  ASSERT_TRUE(app_->OpenDocumentFile(Q(file)));
  // The file is made read-only only after it has been opened, so the open itself still reads it.
  std::filesystem::permissions(file, std::filesystem::perms(0444));
  // The cursor is at the start after opening, so the text becomes "new old".
  Type(QStringLiteral("new "));
  {
    ModalAnswerer answers;
    answers.Reject();
    app_->OnFileSave();
    EXPECT_EQ(answers.Texts(), QStringList({"保存为"}));
  }
  // After the rejected dialog the file on disk is untouched and the document stays modified.
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_TRUE(app_->Document()->IsModified());
  {
    ModalAnswerer answers;
    answers.ChooseFile(Q(copy));
    app_->OnFileSave();
    EXPECT_EQ(answers.Texts(), QStringList({"保存为"}));
  }
  EXPECT_EQ(ReadFile(file), "old");
  // The copy holds the edited text; the original keeps its old content.
  EXPECT_EQ(ReadFile(copy), "new old");
  EXPECT_EQ(app_->Document()->GetTitle(), "copy.txt");
  EXPECT_FALSE(app_->Document()->IsModified());
  EXPECT_EQ(app_->RecentFiles().Paths().value(0), Q(copy));
}

// Printing is redirected to a file inside a folder that does not exist, so the print fails after
// the print dialog is accepted.
TEST_F(DocumentCommandsTest, APrintThatFailsIsReportedAndChangesNothing) {
  const auto unwritable = config_.dir() / "no such folder" / "out.pdf";
  // qgetenv returns a null array when the variable is unset, so the restore can tell unset apart
  // from empty.
  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
  qputenv("TEVRA_PRINT_FILE", QFile::encodeName(Q(unwritable)));
  Type(QStringLiteral("P1"));
  ModalAnswerer answers;
  answers.Accept();
  answers.PressButton(QMessageBox::Ok);
  app_->OnFilePrint();
  // The variable is restored before any ASSERT, because a failed ASSERT returns at once and would
  // leave it set for later tests.
  if (savedPrintFile.isNull()) qunsetenv("TEVRA_PRINT_FILE");
  else qputenv("TEVRA_PRINT_FILE", savedPrintFile);
  ASSERT_TRUE(answers.Done());
  // Text 0 is the print dialog and text 1 is the error box, which names the path.
  EXPECT_EQ(answers.Texts().value(1), "无法打印到 " + Q(unwritable) + "。");
  EXPECT_EQ(app_->View()->toPlainText(), "P1");
  EXPECT_TRUE(app_->Document()->IsModified());
}

// A page range in the print dialog that begins after the last page: no job, and the
// user hears why nothing came out.
TEST_F(DocumentCommandsTest, APrintRangePastTheEndSaysThereWasNothingToPrint) {
  const auto pdf = config_.dir() / "out.pdf";
  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
  qputenv("TEVRA_PRINT_FILE", QFile::encodeName(Q(pdf)));
  // The range 3 to 4 begins past the single page that this text fills.
  Type(QStringLiteral("P1"));  // one page
  ModalAnswerer answers;
  answers.Handle([](QWidget* dialog) {
    auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
    // A failed ASSERT inside the handler returns only from the handler itself.
    ASSERT_TRUE(range && from && to);
    range->setChecked(true);
    to->setValue(4);
    from->setValue(3);
    static_cast<QDialog*>(dialog)->accept();
  });
  answers.PressButton(QMessageBox::Ok);
  app_->OnFilePrint();
  if (savedPrintFile.isNull()) qunsetenv("TEVRA_PRINT_FILE");
  else qputenv("TEVRA_PRINT_FILE", savedPrintFile);
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts().value(1), "所选的页码范围内没有页，未打印任何内容。");
  // No job was started, so no file appears.
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The preview draws on the printer through its own engine: it shows the pages and
// writes no file, even where every print goes to a PDF file.
TEST_F(DocumentCommandsTest, ThePreviewShowsThePagesAndWritesNoPrintFile) {
  const auto pdf = config_.dir() / "out.pdf";
  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
  qputenv("TEVRA_PRINT_FILE", QFile::encodeName(Q(pdf)));
  Type(QStringLiteral("P1"));
  // Starts at -1, so a dialog without a preview widget leaves it there and the check below fails.
  int pages = -1;
  ModalAnswerer answers;
  answers.Handle([&pages](QWidget* dialog) {
    if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) pages = preview->pageCount();
    // Rejecting closes the preview without printing.
    static_cast<QDialog*>(dialog)->reject();
  });
  app_->OnFilePrintPreview();
  if (savedPrintFile.isNull()) qunsetenv("TEVRA_PRINT_FILE");
  else qputenv("TEVRA_PRINT_FILE", savedPrintFile);
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(pages, 1);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Three opens give a list with the newest entry first; the placeholder action is hidden once real
// entries exist.
TEST_F(DocumentCommandsTest, RecentFilesShowInTheMenuSurviveARestartAndDropADeletedFile) {
  const auto a = File("a.txt", "A"), b = File("b.txt", "B"), c = File("c.txt", "C");
  for (const auto& path : {a, b, c}) ASSERT_TRUE(app_->OpenDocumentFile(Q(path)));
  EXPECT_FALSE(app_->MainFrame()->GetAction(ID_FILE_MRU_FILE1)->isVisible());
  ASSERT_EQ(RecentMenu().size(), 3);
  EXPECT_TRUE(RecentMenu()[0].startsWith("&1 "));
  EXPECT_TRUE(RecentMenu()[0].endsWith("c.txt"));

  // The end of the program writes the list; the next start reads it back.
  app_->ExitInstance();
  app_ = std::make_unique<CTEVRAApp>();
  ASSERT_TRUE(app_->InitInstance({}));
  EXPECT_EQ(app_->RecentFiles().Paths(), QStringList({Q(c), Q(b), Q(a)}));

  std::filesystem::remove(b);
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  // The index counts from 0, so 1 picks b, the second entry; its file is gone, so an error box
  // names it and the entry is dropped.
  app_->OnOpenRecentFile(1);
  ASSERT_TRUE(answers.Done());
  EXPECT_TRUE(answers.Texts().value(0).contains(Q(b))) << answers.Texts().value(0).toStdString();
  EXPECT_EQ(app_->RecentFiles().Paths(), QStringList({Q(c), Q(a)}));
  EXPECT_EQ(RecentMenu().size(), 2);
  // The entries are renumbered, so a is now second with the "&2 " prefix.
  EXPECT_TRUE(RecentMenu()[1].startsWith("&2 "));

  // Index 1 is now a; opening it moves it to the head of the list.
  app_->OnOpenRecentFile(1);
  EXPECT_EQ(app_->View()->toPlainText(), "A");
  EXPECT_EQ(app_->RecentFiles().Paths().value(0), Q(a));
}

TEST_F(DocumentCommandsTest, PreviewPagesIsReadFromTheProfile) {
  // The setting is written before the new instance starts, because InitInstance is where the value
  // is read.
  WriteProfileInt("Settings", QStringLiteral("PreviewPages"), 2);
  app_ = std::make_unique<CTEVRAApp>();
  ASSERT_TRUE(app_->InitInstance({}));
  EXPECT_EQ(app_->PreviewPages(), 2);
}

}  // namespace
}  // namespace tevra::test
