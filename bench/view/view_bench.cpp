// Figures of the edit view with a document as large as it may be (1,048,575 bytes of
// code page 936 text in 20,000 lines), each against a baseline measured in this run:
//   - open and save against QPlainTextEdit::setPlainText + toPlainText of the same text
//   - the download's append pattern: its last 2,000 calls against its first 2,000
//   - the memory the full document takes against the same view holding nothing
// Runs on the offscreen platform unless another is chosen. Exit status 1 when a
// target is missed; 2 when an open or a save fails or what it gives back is wrong.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "platform/mbcs/pane_codec.h"
#include "platform/ui/message_box.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace {

using tevra::kTextLimit;

std::string Document() {
  const char* words[] = {"\xb5\xe3\xba\xc5", "\xb2\xe2\xd5\xbe", "N", "E", "Z",
                         "1234.567",         "\xb8\xdf\xb3\xcc"};
  std::mt19937 random(936);
  std::string text;
  const std::size_t perLine = kTextLimit / 20000;  // bytes per line, CR LF included
  for (int line = 0; line < 20000; ++line) {
    std::string body = std::to_string(line + 1);
    while (body.size() + 2 < perLine) {
      body += ',';
      body += words[random() % 7];
    }
    body.resize(perLine - 2);
    if (static_cast<unsigned char>(body.back()) >= 0x81) body.back() = 'x';  // no half character
    text += body + "\r\n";
  }
  text.resize(kTextLimit, 'x');
  return text;
}

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

double Ms(QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(2);
}

bool Check(const char* what, double ratio, double target) {
  const bool ok = ratio <= target;
  std::printf("  %-44s %6.2f (target <= %.1f) %s\n", what, ratio, target, ok ? "ok" : "MISSED");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tevra::SetMessageBoxPresenter([](const std::string& text, unsigned) {
    std::fprintf(stderr, "box: %s\n", text.c_str());
    return tevra::IDOK;
  });
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tevra-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  qputenv("XDG_CONFIG_HOME", folder.string().c_str());
  qputenv("XDG_STATE_HOME", folder.string().c_str());
  const std::string bytes = Document();
  const QString in = QString::fromStdString((folder / "in.txt").string());
  const QString out = QString::fromStdString((folder / "out.txt").string());
  std::ofstream(folder / "in.txt", std::ios::binary) << bytes;
  bool ok = true;

  // Memory first, while the process has held nothing bigger.
  auto* view = new tevra::CTEVRAView;
  tevra::CTEVRADoc doc(view);
  view->resize(800, 600);
  view->show();
  QApplication::processEvents();
  const long emptyKiB = RssKiB();
  if (!doc.OnOpenDocument(in)) Fail("the document did not open");
  QApplication::processEvents();
  const long fullKiB = RssKiB();
  std::printf(
      "memory: empty view %ld KiB, full document %ld KiB, difference %.1f MiB (target <= 40)\n",
      emptyKiB, fullKiB, (fullKiB - emptyKiB) / 1024.0);
  ok &= (fullKiB - emptyKiB) <= 40 * 1024;
  // One line per figure for bench/run: name, figure, baseline, ratio, target ("-": none).
  std::printf("BENCH view_document_memory_MiB %.1f - - <=40\n", (fullKiB - emptyKiB) / 1024.0);

  // Open + save against Qt's own editor, best of five each.
  const QString plain = tevra::mbcs::BytesToPane(bytes);
  QPlainTextEdit baseline;
  double baseMs = 1e9, oursMs = 1e9, wholeMs = 1e9;
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer timer;
    timer.start();
    baseline.setPlainText(plain);
    const QString back = baseline.toPlainText();
    baseMs = std::min(baseMs, Ms(timer));
    if (back != plain) Fail("Qt's editor did not give its text back");

    doc.OnNewDocument();
    std::filesystem::remove(folder / "out.txt");
    timer.restart();
    const bool opened = doc.OnOpenDocument(in);
    const bool saved = doc.OnSaveDocument(out);
    oursMs = std::min(oursMs, Ms(timer));
    if (!opened || !saved)
      Fail(opened ? "the document was not saved" : "the document did not open");
    if (ReadFile(folder / "out.txt") != bytes) Fail("the saved file is not the file opened");

    timer.restart();
    const std::string whole = view->GetWholeText();
    wholeMs = std::min(wholeMs, Ms(timer));
    if (whole != bytes) Fail("the text did not come back byte for byte");
  }
  std::printf("open+save %.1f ms, Qt setPlainText+toPlainText %.1f ms, GetWholeText %.1f ms\n",
              oursMs, baseMs, wholeMs);
  ok &= Check("open+save / Qt setPlainText+toPlainText", oursMs / baseMs, 3.0);
  std::printf("BENCH view_open_save_ms %.1f %.1f %.2f <=3.0\n", oursMs, baseMs, oursMs / baseMs);

  // The download's pattern on an emptied pane.
  doc.OnNewDocument();
  const std::string line = "1,\xb5\xe3\xba\xc5,1234.567,2345.678,12.345\r\n";
  double firstMs = 0, lastMs = 0, totalMs = 0;
  QElapsedTimer all;
  all.start();
  for (int block = 0; block < 10; ++block) {
    QElapsedTimer timer;
    timer.start();
    for (int call = 0; call < 2000; ++call) {
      view->SetCaret(view->TextLength() + line.size());
      view->InsertAtCaret(line);
    }
    if (block == 0) firstMs = Ms(timer);
    if (block == 9) lastMs = Ms(timer);
  }
  totalMs = Ms(all);
  std::printf("append 20,000 lines %.1f ms: first 2,000 %.1f ms, last 2,000 %.1f ms\n", totalMs,
              firstMs, lastMs);
  ok &= Check("append: last 2,000 / first 2,000", lastMs / firstMs, 1.5);
  std::printf("BENCH view_append_last_2000_ms %.1f %.1f %.2f <=1.5\n", lastMs, firstMs,
              lastMs / firstMs);
  std::string appended;
  for (int call = 0; call < 20000; ++call) appended += line;
  if (view->GetWholeText() != appended) Fail("the pane does not hold the lines appended");

  delete view;
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
