// The shell's rules on text: shortened recent-file names and the command line.
#include <gtest/gtest.h>

#include "app/command_line_info.h"
#include "app/recent_file_list.h"

namespace tevra::test {
namespace {

// Every row uses width 30. The second path is too long, and "/.../" plus "2024/site-a/day1.txt"
// comes to 25 characters; taking "survey/" as well would make 32. The third comes to exactly 30. A
// file name longer than the width is shown alone, with no root and no ellipsis. A relative path
// starts its ellipsis without a slash.
TEST(AbbreviatePath, KeepsRootAndAsMuchOfTheEndAsFits) {
  const struct {
    const char* path;
    const char* shown;
  } table[] = {
      {"/home/ann/a.txt", "/home/ann/a.txt"},
      {"/home/ann/survey/2024/site-a/day1.txt", "/.../2024/site-a/day1.txt"},
      {"/home/ann/survey/2024/site-a/very-long-name.txt", "/.../site-a/very-long-name.txt"},
      {"/x/a-file-name-longer-than-thirty-chars.txt", "a-file-name-longer-than-thirty-chars.txt"},
      {"relative/folder/deeper/again/and/file.txt", ".../deeper/again/and/file.txt"},
  };
  for (const auto& row : table) {
    const QString shown = AbbreviatePath(QString::fromUtf8(row.path), 30);
    // The path is streamed into the failure message so that a failing row names itself.
    EXPECT_EQ(shown, QString::fromUtf8(row.shown)) << row.path;
  }
}

TEST(RecentFileList, MostRecentFirstAtMostFourAndNumberedWithAmpersandsDoubled) {
  CRecentFileList list(4, 30);
  for (const char* name : {"/d/1", "/d/2", "/d/3", "/d/4", "/d/5"})
    list.Add(QString::fromUtf8(name));
  // Five adds go into a list of four: the newest is first and /d/1, the oldest, falls off.
  EXPECT_EQ(list.Paths(), QStringList({"/d/5", "/d/4", "/d/3", "/d/2"}));
  list.Add(QStringLiteral("/d/3"));  // already there: moves to the top
  EXPECT_EQ(list.Paths(), QStringList({"/d/3", "/d/5", "/d/4", "/d/2"}));
  // A fifth distinct entry again drops the last one, /d/2, which leaves R&D.txt, /d/3, /d/5 and
  // /d/4.
  list.Add(QStringLiteral("/d/R&D.txt"));
  // In Qt menu text the leading "&1" makes the number the shortcut key. The path's own & is
  // doubled so that it shows as a literal ampersand.
  EXPECT_EQ(list.MenuText(0), "&1 /d/R&&D.txt");
  EXPECT_EQ(list.MenuText(3), "&4 /d/4");
  // Index 0 is the newest entry, so the R&D.txt path is the one removed.
  list.Remove(0);
  EXPECT_EQ(list.Paths().size(), 3);
}

TEST(CommandLine, SwitchesAfterSlashOrDashAndFileNames) {
  using C = CCommandLineInfo;
  // error defaults to empty, so rows without a fifth field expect no usage error. Only -pt fills
  // printer: it takes file, printer, driver and port in that order, and only the printer is kept.
  // An unknown dash word is a usage error, but an unknown slash word such as /x is taken as a
  // path, and "--" ends the switches.
  const struct {
    QStringList args;
    C::ShellCommand command;
    const char* file;
    const char* printer;
    const char* error = "";
  } table[] = {
      {{}, C::FileNew, "", ""},
      {{"a.txt"}, C::FileOpen, "a.txt", ""},
      {{"/home/ann/a.txt"}, C::FileOpen, "/home/ann/a.txt", ""},
      {{"/p", "a.txt"}, C::FilePrint, "a.txt", ""},
      {{"-P", "a.txt"}, C::FilePrint, "a.txt", ""},
      {{"a.txt", "-p"}, C::FilePrint, "a.txt", ""},
      {{"-pt", "a.txt", "Office", "drv", "port"}, C::FilePrintTo, "a.txt", "Office"},
      {{"/Unregister"}, C::AppUnregister, "", ""},
      {{"-unregserver"}, C::AppUnregister, "", ""},
      {{"--help"}, C::ShowHelp, "", ""},
      {{"--version"}, C::ShowVersion, "", ""},
      {{"--list-ports"}, C::ListPorts, "", ""},
      {{"--captures"}, C::ListCaptures, "", ""},
      {{"--frobnicate"}, C::BadOption, "", "", "unknown option --frobnicate"},
      {{"--", "-p"}, C::FileOpen, "-p", ""},
      // Usage errors: what is not ours once Qt has taken its own, and a print without
      // what it prints; a terminal request still answers.
      {{"-x", "a.txt"}, C::BadOption, "", "", "unknown option -x"},
      {{"a.txt", "-p", "-style"}, C::BadOption, "", "", "unknown option -style"},
      {{"-x", "--help"}, C::ShowHelp, "", ""},
      {{"-pt", "a.txt"}, C::BadOption, "", "", "-pt needs a printer name"},
      {{"/pt"}, C::BadOption, "", "", "-pt needs a file name"},
      {{"-p"}, C::BadOption, "", "", "-p needs a file name"},
      {{"/x"}, C::FileOpen, "/x", ""},  // a path, not a switch
  };
  for (const auto& row : table) {
    const C info = ParseCommandLine(row.args);
    // The joined arguments label each failed expectation with the row that produced it.
    const std::string where = row.args.join(' ').toStdString();
    EXPECT_EQ(info.m_nShellCommand, row.command) << where;
    EXPECT_EQ(info.m_strFileName, QString::fromUtf8(row.file)) << where;
    EXPECT_EQ(info.m_strPrinterName, QString::fromUtf8(row.printer)) << where;
    EXPECT_EQ(info.m_strUsageError, QString::fromUtf8(row.error)) << where;
  }
}

}  // namespace
}  // namespace tevra::test
