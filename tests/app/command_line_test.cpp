// The command line: a file to open, printing with "p" and removing the profile.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/profile.h"
#include "modal_answerer.h"
#include "platform/mbcs/file_name.h"
#include "platform/registry/string_value.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"

namespace tevra::test {
namespace {

using namespace win;

// The tests give the program its command line in two ways: in this process through
// CTEVRAApp::InitInstance, whose return value and ExitCode are checked, and as a child process
// started from TEVRA_EXE with an offscreen Qt platform, a config home in the test's temporary
// directory, and TEVRA_PRINT_FILE naming the PDF a print goes to, which pdftotext then reads back.
// ModalAnswerer answers message boxes ahead of time and records their texts for comparison. A test
// that changes TEVRA_PRINT_FILE in this process puts the earlier value back afterwards. KeyExists
// tells whether a registry key opens, which is how the unregister test checks what was removed.
bool KeyExists(const char* path) { return static_cast<bool>(ScopedKey::Open(path)); }

// Each test gets its own TempConfig directory, built as a member before SetUp runs.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  TempConfig config_;
};

TEST_F(CommandLineTest, AFileNameOpensThatFile) {
  const auto file = config_.dir() / "job 7.txt";
  WriteFile(file, "L1\r\nL2");
  CTEVRAApp app;
  // The argument list holds only the arguments, without the program name.
  ASSERT_TRUE(app.InitInstance({Q(file)}));
  EXPECT_EQ(app.MainFrame()->windowTitle(), "job 7.txt - TEVRA");
  // The file's CRLF line ends show as "\n" in the view's plain text.
  EXPECT_EQ(app.View()->toPlainText(), "L1\nL2");
  EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST_F(CommandLineTest, AFileThatCannotBeOpenedEndsTheProgramAfterTheMessage) {
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  CTEVRAApp app;
  // A file that cannot be opened makes InitInstance return false with a nonzero exit code, but
  // only after the one box has been answered.
  EXPECT_FALSE(app.InitInstance({Q(config_.dir() / "missing.txt")}));
  EXPECT_NE(app.ExitCode(), 0);
  EXPECT_TRUE(answers.Done());
}

// Qt's own options (a style, a session) are Qt's, never a file name of ours.
TEST_F(CommandLineTest, PrintSwitchPrintsTheFileWithoutAWindowAndEnds) {
  const auto file = config_.dir() / "stations.txt";
  const auto pdf = config_.dir() / "out.pdf";
  WriteFile(file, "STATION 1001 NORTH\r\nSTATION 1002 EAST\r\n");
  // Both the slash and the dash spelling, with Qt's -style before the switch and -session after
  // the file, to show that Qt's options and their values are never read as file names.
  const QStringList commandLines[] = {
      {"/p", Q(file)},
      {"-p", Q(file)},
      {"-style", "Fusion", "-p", Q(file)},
      {"-p", Q(file), "-session", "tevra-1"},
  };
  for (const QStringList& args : commandLines) {
    SCOPED_TRACE(args.join(' ').toStdString());
    // The PDF left by the previous command line is removed, so it cannot pass this round's check.
    std::filesystem::remove(pdf);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Pointing the config home at the temporary directory keeps the recent-file list checked below
    // to this test.
    env.insert("XDG_CONFIG_HOME", Q(config_.dir()));
    env.insert("TEVRA_PRINT_FILE", Q(pdf));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TEVRA_EXE), args);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QProcess text;
    // With "-" as the output, pdftotext writes the text to its standard output.
    text.start(QStringLiteral("pdftotext"), {Q(pdf), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("STATION 1001 NORTH")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("STATION 1002 EAST")) << printed.toStdString();
  }
  // The printed file joined the recent files like any opened file.
  EXPECT_EQ(GetProfileString("Recent File List", QStringLiteral("File1")), Q(file));
}

// A name in code page 936, as archives made on Chinese Windows give them: 点号 7.txt.
const std::string kGbkName = "\xb5\xe3\xba\xc5 7.txt";

// The bytes of argv reach the file, after Qt has taken its own switches: QProcess would
// pass the name as UTF-8, so a shell hands the bytes on.
TEST_F(CommandLineTest, AFileNameThatIsNotUtf8IsPrintedByItsBytes) {
  // The name is written as its raw bytes, not as UTF-8.
  WriteFile(config_.dir() / kGbkName, "STATION 1001 NORTH\r\n");
  const auto pdf = config_.dir() / "out.pdf";
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_CONFIG_HOME", Q(config_.dir()));
  env.insert("TEVRA_PRINT_FILE", Q(pdf));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(Q(config_.dir()));
  // $0 is the executable; the printf octal escapes are the same bytes as kGbkName, so the
  // program's argv gets them unchanged.
  program.start("/bin/sh",
                {"-c", R"sh(exec "$0" -style Fusion -p "$(printf '\265\343\272\305 7.txt')")sh",
                 QStringLiteral(TEVRA_EXE)});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {Q(pdf), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  EXPECT_TRUE(text.readAllStandardOutput().contains("STATION 1001 NORTH"));
  // The recent-file list holds the same bytes, so the file opens from there too.
  EXPECT_EQ(FileNameBytes(GetProfileString("Recent File List", QStringLiteral("File1"))),
            QByteArray::fromStdString((config_.dir() / kGbkName).string()));
}

TEST_F(CommandLineTest, AFileNameThatIsNotUtf8IsShownReadableAndSavedToTheSameFile) {
  const auto file = config_.dir() / kGbkName;
  WriteFile(file, "L1");
  CTEVRAApp app;
  // FileNameFromBytes turns the raw bytes into the argument string the program receives, as main
  // would.
  ASSERT_TRUE(app.InitInstance({FileNameFromBytes(QByteArray::fromStdString(file.string()))}));
  // The title shows the decoded name, while saving must still reach the file by its original
  // bytes.
  EXPECT_EQ(app.MainFrame()->windowTitle(), "点号 7.txt - TEVRA");
  EXPECT_EQ(app.View()->toPlainText(), "L1");
  app.View()->SetWholeText("L2");
  app.OnFileSave();
  EXPECT_FALSE(app.Document()->IsModified());
  EXPECT_EQ(ReadFile(file), "L2");
  // No second file under a mangled name.
  for (const auto& entry : std::filesystem::directory_iterator(config_.dir()))
    if (entry.is_regular_file()) {
      // Only the original file may remain in the directory.
      EXPECT_EQ(entry.path().filename(), kGbkName);
    }
  app.ExitInstance();
}

// Any switch that is not ours once Qt has taken its own, and a print without what it
// prints, are usage errors: status 2 and the usage, before any window or print.
TEST_F(CommandLineTest, UnknownSwitchesAndIncompletePrintsAreUsageErrors) {
  const auto file = config_.dir() / "stations.txt";
  const auto pdf = config_.dir() / "out.pdf";
  WriteFile(file, "STATION 1001\r\n");
  const struct {
    QStringList args;
    const char* error;
  } cases[] = {
      {{"-x", Q(file)}, "unknown option -x"},
      {{"--bogus", Q(file)}, "unknown option --bogus"},
      {{"-pt", Q(file)}, "-pt needs a printer name"},
      {{"-style", "Fusion", "-pt", Q(file)}, "-pt needs a printer name"},
      {{"-p"}, "-p needs a file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", Q(config_.dir()));
    env.insert("TEVRA_PRINT_FILE", Q(pdf));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TEVRA_EXE), c.args);
    // A program still running after the timeout has shown a window or started a print; it is
    // killed so it does not outlive the test.
    if (!program.waitForFinished(30000)) {
      program.kill();
      program.waitForFinished();
      ADD_FAILURE() << "still running: a window or a print came up";
      continue;
    }
    EXPECT_EQ(program.exitCode(), 2);
    const QByteArray error = program.readAllStandardError();
    // The error line comes first and the usage text follows it directly.
    EXPECT_TRUE(error.contains("tevra: " + QByteArray(c.error) + "\nUsage: tevra"))
        << error.toStdString();
    // A usage error must stop before anything is printed.
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

// A real small file system, filled: the PDF does not fit. Mounting needs root (as in
// the project's CI); elsewhere the test says it was skipped.
TEST_F(CommandLineTest, APrintFileThatDoesNotFitIsReportedAndLeavesNoCutFile) {
  const auto disk = config_.dir() / "disk";
  std::filesystem::create_directory(disk);
  // When mounting fails, for example without root, the test is skipped and errno says why.
  if (::mount("tevra-test", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::filesystem::path at;
    // MNT_DETACH unmounts even while the mount is busy; the destructor runs on every way out of
    // the test, skips included.
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  const auto pdf = disk / "out.pdf";
  // An earlier print that a failed print must leave exactly as it was.
  WriteFile(pdf, "the last print");
  {
    // Fill the disk but for 16 KiB, far less than the pages below need.
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Blocks are written until a write or a flush fails, which means the disk is full.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  // Cutting 16384 bytes off the filler leaves that much space free.
  std::filesystem::resize_file(disk / "filler",
                               std::filesystem::file_size(disk / "filler") - 16384);
  std::string text;
  // 3000 lines give many pages, far more than the free space can hold.
  for (int line = 1; line <= 3000; ++line) text += "STATION " + std::to_string(line) + " NORTH\r\n";
  const auto file = config_.dir() / "stations.txt";
  WriteFile(file, text);

  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
  // The in-process program reads TEVRA_PRINT_FILE from this process's environment, so it is set
  // here and restored right after InitInstance.
  qputenv("TEVRA_PRINT_FILE", QFile::encodeName(Q(pdf)));
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  CTEVRAApp app;
  EXPECT_FALSE(app.InitInstance({"-p", Q(file)}));
  if (savedPrintFile.isNull()) qunsetenv("TEVRA_PRINT_FILE");
  else qputenv("TEVRA_PRINT_FILE", savedPrintFile);
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(answers.Texts(), QStringList({"无法打印到 " + Q(pdf) + "。"}));
  const std::string now = ReadFile(pdf);
  // On failure only the size is printed, not the file's bytes.
  EXPECT_TRUE(now == "the last print") << "the file now holds " << now.size() << " bytes";
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk)) ++files;
  // The disk holds out.pdf and filler.
  EXPECT_EQ(files, 2);  // no temporary file left behind
}

// --help must finish without a display: with xcb and no DISPLAY or WAYLAND_DISPLAY, any attempt to
// open a window would fail.
TEST_F(CommandLineTest, TerminalSwitchesNeedNoDisplay) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(TEVRA_EXE), {"--help"});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardOutput().startsWith("Usage: tevra"));
}

// A print or an open that cannot be done: the program's message, then status 1.
TEST_F(CommandLineTest, WhatCannotBeOpenedOrPrintedIsReportedAndEndsWithStatusOne) {
  const auto file = config_.dir() / "stations.txt";
  WriteFile(file, "STATION 1001\r\n");
  const auto fifo = config_.dir() / "pipe";
  // A FIFO is a path that exists but is not a regular file, both for printing and for opening.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The parent folder does not exist, so the PDF cannot be written.
  const auto unwritable = config_.dir() / "no such folder" / "out.pdf";
  struct Case {
    const char* name;
    QStringList args;
    QString printFile;  // TEVRA_PRINT_FILE, unset when empty
    QString message;
  };
  const Case cases[] = {
      {"print file that cannot be written",
       {"-p", Q(file)},
       Q(unwritable),
       "无法打印到 " + Q(unwritable) + "。"},
      {"printer that does not exist",
       {"-pt", Q(file), "TEVRA No Such Printer"},
       {},
       "找不到打印机 TEVRA No Such Printer。"},
      {"printing a FIFO", {"-p", Q(fifo)}, Q(config_.dir() / "out.pdf"), "打开文档失败。"},
      {"opening a FIFO", {Q(fifo)}, {}, "打开文档失败。"},
  };
  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For an empty printFile the variable is unset, so the program looks for a real printer.
    if (c.printFile.isEmpty()) qunsetenv("TEVRA_PRINT_FILE");
    else qputenv("TEVRA_PRINT_FILE", QFile::encodeName(c.printFile));
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::Ok);
    CTEVRAApp app;
    EXPECT_FALSE(app.InitInstance(c.args));
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_EQ(answers.Texts(), QStringList({c.message}));
  }
  if (savedPrintFile.isNull()) qunsetenv("TEVRA_PRINT_FILE");
  else qputenv("TEVRA_PRINT_FILE", savedPrintFile);
  // The failed print must not have created the missing folder.
  EXPECT_FALSE(std::filesystem::exists(unwritable.parent_path()));
}

TEST_F(CommandLineTest, PrintingWithNoPrinterAtAllIsReportedAndEndsWithStatusOne) {
  // Only a machine with no printer at all can show this message.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  const auto file = config_.dir() / "stations.txt";
  WriteFile(file, "STATION 1001\r\n");
  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
  // Without a print file, the program must find a real printer.
  qunsetenv("TEVRA_PRINT_FILE");
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  CTEVRAApp app;
  EXPECT_FALSE(app.InitInstance({"-p", Q(file)}));
  EXPECT_EQ(app.ExitCode(), 1);
  EXPECT_EQ(answers.Texts(), QStringList({"找不到打印机。"}));
  if (!savedPrintFile.isNull()) qputenv("TEVRA_PRINT_FILE", savedPrintFile);
}

TEST_F(CommandLineTest, UnregisterRemovesTheProfileButKeepsTheCommunicationSettings) {
  CommSettings settings;
  settings.m_strPort = "COM3";
  // Saved once before both rounds; the unregistering in each round must leave it in place.
  settings.SaveCommSettings();
  // The first round has no other application under the parent key, so the parent goes too; the
  // second round adds one, so the parent stays.
  for (bool otherApplication : {false, true}) {
    // These profile entries are written again each round so that there is something to remove.
    WriteProfileInt("Settings", QStringLiteral("PreviewPages"), 2);
    ReplaceProfileSection("Recent File List", QStringLiteral("File%1"),
                          {QStringLiteral("/tmp/a.txt")});
    if (otherApplication) {
      ASSERT_TRUE(ScopedKey::Create("Software\\Local AppWizard-Generated Applications\\Other"));
    }

    ModalAnswerer answers;
    answers.PressButton(QMessageBox::Ok);
    CTEVRAApp app;
    EXPECT_FALSE(
        app.InitInstance({QString::fromLatin1(otherApplication ? "-Unregserver" : "/Unregister")}));
    // InitInstance returns false because no window opens, but the exit code is 0 for success.
    EXPECT_EQ(app.ExitCode(), 0);
    EXPECT_EQ(answers.Texts(),
              QStringList({"系统注册项已被移除并且相应的 INI 文件（假如存在）也被删除。"}));
    EXPECT_EQ(answers.Captions(), QStringList({"TEVRA"}));
    EXPECT_FALSE(KeyExists(kProfileKey));
    // The key above goes only when nothing else is left in it.
    EXPECT_EQ(KeyExists(kRegistryKeyPath), otherApplication);
    CommSettings loaded;
    loaded.LoadCommSettings();
    EXPECT_EQ(loaded.m_strPort, "COM3");
    // Unregistering creates no main window.
    EXPECT_EQ(app.MainFrame(), nullptr);
  }
}

}  // namespace
}  // namespace tevra::test
