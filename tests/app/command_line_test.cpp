// The command line: a file to open, printing with "p" and removing the profile.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include "app/profile.h"
#include "modal_answerer.h"
#include "platform/registry/string_value.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"

namespace tevra::test {
namespace {

using namespace win;

bool KeyExists(const char* path) { return static_cast<bool>(ScopedKey::Open(path)); }

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  TempConfig config_;
};

TEST_F(CommandLineTest, AFileNameOpensThatFile) {
  const auto file = config_.dir() / "job 7.txt";
  WriteFile(file, "L1\r\nL2");
  CTEVRAApp app;
  ASSERT_TRUE(app.InitInstance({Q(file)}));
  EXPECT_EQ(app.MainFrame()->windowTitle(), "job 7.txt - TEVRA");
  EXPECT_EQ(app.View()->toPlainText(), "L1\nL2");
  EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST_F(CommandLineTest, AFileThatCannotBeOpenedEndsTheProgramAfterTheMessage) {
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  CTEVRAApp app;
  EXPECT_FALSE(app.InitInstance({Q(config_.dir() / "missing.txt")}));
  EXPECT_NE(app.ExitCode(), 0);
  EXPECT_TRUE(answers.Done());
}

// Qt's own options (a style, a session) are Qt's, never a file name of ours.
TEST_F(CommandLineTest, PrintSwitchPrintsTheFileWithoutAWindowAndEnds) {
  const auto file = config_.dir() / "stations.txt";
  const auto pdf = config_.dir() / "out.pdf";
  WriteFile(file, "STATION 1001 NORTH\r\nSTATION 1002 EAST\r\n");
  const QStringList commandLines[] = {
      {"/p", Q(file)},
      {"-p", Q(file)},
      {"-style", "Fusion", "-p", Q(file)},
      {"-p", Q(file), "-session", "tevra-1"},
  };
  for (const QStringList& args : commandLines) {
    SCOPED_TRACE(args.join(' ').toStdString());
    std::filesystem::remove(pdf);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", Q(config_.dir()));
    env.insert("TEVRA_PRINT_FILE", Q(pdf));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TEVRA_EXE), args);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {Q(pdf), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("STATION 1001 NORTH")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("STATION 1002 EAST")) << printed.toStdString();
  }
  // The printed file joined the recent files like any opened file.
  EXPECT_EQ(GetProfileString("Recent File List", QStringLiteral("File1")), Q(file));
}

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
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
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
  EXPECT_FALSE(std::filesystem::exists(unwritable.parent_path()));
}

TEST_F(CommandLineTest, PrintingWithNoPrinterAtAllIsReportedAndEndsWithStatusOne) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  const auto file = config_.dir() / "stations.txt";
  WriteFile(file, "STATION 1001\r\n");
  const QByteArray savedPrintFile = qgetenv("TEVRA_PRINT_FILE");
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
  settings.SaveCommSettings();
  for (bool otherApplication : {false, true}) {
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
    EXPECT_EQ(app.MainFrame(), nullptr);
  }
}

}  // namespace
}  // namespace tevra::test
