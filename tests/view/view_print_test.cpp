// Printing to a PDF file, read back with pdftotext.
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "view_fixture.h"

namespace tevra::test {
namespace {

class PrintTest : public ViewTest {
 protected:
  // Prints the pane and returns pdftotext's reading of the file (with -bbox when asked:
  // words with their positions).
  // With from > 0 only the pages from..to, as the print dialog's range asks.
  QString PrintAndRead(const QStringList& options = {"-layout"}, int from = 0, int to = 0) {
    const QString pdf = QString::fromStdString((config.dir() / "out.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from, to);
    }
    EXPECT_EQ(view.PrintText(&printer), CTEVRAView::PrintResult::Printed);
    QProcess pdftotext;
    pdftotext.start("pdftotext", QStringList(options) << pdf << "-");
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
  }
};

TEST_F(PrintTest, PrintsFromTheTopWithoutHeaderOrFooter) {
  std::string text = "\xb5\xe3\xba\xc5 top line\r\n";  // 点号
  for (int line = 2; line <= 150; ++line) text += "line " + std::to_string(line) + "\r\n";
  view.SetWholeText(text);
  doc.SetModifiedFlag(false);
  const QString read = PrintAndRead();
  const QStringList pages = read.split(u'\f', Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].trimmed().startsWith(QStringLiteral("点号 top line")))
      << pages[0].left(80).toStdString();
  EXPECT_TRUE(pages[1].trimmed().startsWith(QStringLiteral("line ")))
      << pages[1].left(80).toStdString();
  for (int line = 2; line <= 150; ++line) {
    EXPECT_TRUE(read.contains(QRegularExpression(QStringLiteral("^\\s*line %1\\s*$").arg(line),
                                                 QRegularExpression::MultilineOption)))
        << line;
  }
  // Nothing but the text: no page number or title on any page.
  for (const QString& page : pages) {
    for (const QString& printed : page.split(u'\n', Qt::SkipEmptyParts)) {
      const QString trimmed = printed.trimmed();
      EXPECT_TRUE(trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("line ")) ||
                  trimmed.startsWith(QStringLiteral("点号")))
          << trimmed.toStdString();
    }
  }
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(PrintTest, PrintsOnlyThePagesOfTheRange) {
  std::string text;
  for (int line = 1; line <= 250; ++line) text += "line " + std::to_string(line) + "\r\n";
  view.SetWholeText(text);
  const QStringList all = PrintAndRead().split(u'\f', Qt::SkipEmptyParts);
  ASSERT_GE(all.size(), 4);
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{2, 3}, Case{1, 1}, Case{3, 1000}}) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    const QStringList printed =
        PrintAndRead({"-layout"}, c.from, c.to).split(u'\f', Qt::SkipEmptyParts);
    EXPECT_EQ(printed, all.mid(c.from - 1, std::min<qsizetype>(c.to, all.size()) - c.from + 1));
  }
}

// A range that begins after the last page starts no job: no file, and the caller hears
// that there was nothing to print rather than success.
TEST_F(PrintTest, ARangePastTheEndPrintsNothingAndSaysSo) {
  view.SetWholeText("line 1\r\nline 2\r\n");  // one page
  const auto pdf = config.dir() / "range.pdf";
  for (const int from : {2, 5}) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(from, from + 1);
    EXPECT_EQ(view.PrintText(&printer), CTEVRAView::PrintResult::NothingInRange) << from;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << from;
  }
}

TEST_F(PrintTest, APrinterThatCannotStartIsReportedToTheCaller) {
  view.SetWholeText("text\r\n");
  for (const auto& file : {config.dir() / "no such folder" / "out.pdf", config.dir()}) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    EXPECT_EQ(view.PrintText(&printer), CTEVRAView::PrintResult::Failed) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(config.dir() / "no such folder"));
}

// A PDF file the user made read-only stays as it is, whoever prints (root included), as
// a document save leaves it.
TEST_F(PrintTest, AReadOnlyPdfFileIsLeftAsItIs) {
  view.SetWholeText("text\r\n");
  const std::filesystem::path pdf = config.dir() / "kept.pdf";
  { std::ofstream(pdf) << "old"; }
  std::filesystem::permissions(pdf, std::filesystem::perms::owner_read |
                                        std::filesystem::perms::group_read |
                                        std::filesystem::perms::others_read);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  EXPECT_EQ(view.PrintText(&printer), CTEVRAView::PrintResult::ReadOnlyFile);
  std::ifstream in(pdf);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "old");
}

TEST_F(PrintTest, WrapsLongLinesAtSpaces) {
  std::string line;
  for (int word = 0; word < 120; ++word) line += "word" + std::to_string(word) + " ";
  view.SetWholeText(line + "\r\nend");
  const QString read = PrintAndRead({});
  QStringList printed;
  for (const QString& l : read.split(u'\n', Qt::SkipEmptyParts)) {
    if (!l.trimmed().isEmpty() && !l.startsWith(u'\f')) printed << l.trimmed();
  }
  ASSERT_GE(printed.size(), 3);   // the long line took more than one printed line
  EXPECT_LT(printed.size(), 30);  // ...but lines as wide as the page
  EXPECT_EQ(printed.last(), QStringLiteral("end"));
  // Every word arrives whole and in order.
  const QStringList words =
      printed.mid(0, printed.size() - 1).join(u' ').split(u' ', Qt::SkipEmptyParts);
  ASSERT_EQ(words.size(), 120);
  for (int word = 0; word < 120; ++word) EXPECT_EQ(words[word], QStringLiteral("word%1").arg(word));

  // ...and inside the page.
  const QString boxes = PrintAndRead({"-bbox"});
  const double pageWidth = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\""))
                               .match(boxes)
                               .captured(1)
                               .toDouble();
  ASSERT_GT(pageWidth, 500);
  int seen = 0;
  for (const auto& match :
       QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"")).globalMatch(boxes)) {
    EXPECT_LT(match.captured(1).toDouble(), pageWidth);
    ++seen;
  }
  EXPECT_EQ(seen, 121);
}

TEST_F(PrintTest, UsesThePanesTabStops) {
  view.SetWholeText("A\tX1\r\nAAAAAAAAA\tX2\r\n\tX3");
  const QString boxes = PrintAndRead({"-bbox"});
  auto left = [&](const QString& word) {
    const QRegularExpression pattern(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(word));
    const auto match = pattern.match(boxes);
    EXPECT_TRUE(match.hasMatch()) << word.toStdString();
    return match.captured(1).toDouble();
  };
  const double margin = left("A");
  const double firstStop = left("X1") - margin;
  EXPECT_GT(firstStop, 0);
  EXPECT_NEAR(left("X3") - margin, firstStop, 0.5);
  EXPECT_NEAR(left("X2") - margin, 2 * firstStop, 0.5);  // nine characters pass the first stop
}

}  // namespace
}  // namespace tevra::test
