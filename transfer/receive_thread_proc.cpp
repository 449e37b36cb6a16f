#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/comm/port_names.h"
#include "platform/ui/message_box.h"
#include "transfer/capture/download_capture.h"
#include "transfer/capture/left_out_tally.h"
#include "transfer/line_assembly.h"
#include "transfer/transfer.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

// Completed lines wait for the pane only while more received bytes are already there
// to be read: then several go over in one step. The bound keeps one step short enough
// for painting and input to come in between.
constexpr std::size_t kBatchLines = 128;
constexpr std::size_t kBatchBytes = 64 * 1024;

// The byte loop of a download, from the first read to whichever ending comes.
class Receiver {
 public:
  Receiver(TextPane* pane, win::HANDLE port, const StoppableTransfer& stoppable,
           DownloadProgress& progress, DownloadCapture& capture, LeftOutTally& tally)
      : pane_(pane),
        port_(port),
        stoppable_(stoppable),
        progress_(progress),
        capture_(capture),
        tally_(tally) {}

  // Every line completed before the ending that fitted is in the pane when this
  // returns.
  DownloadEnding Run() {
    const DownloadEnding ending = Read();
    ShowLines();
    return ending;
  }

  // Lines completed once the pane was full, which it did not get.
  std::size_t LinesLeftOut() const { return linesLeftOut_; }

 private:
  struct Line {
    std::optional<std::size_t> offset;
    std::string text;
  };

  DownloadEnding Read() {
    for (;;) {
      if (TransfersCancelled()) return DownloadEnding::kFailure;
      // The next read could wait for the line: what has been completed goes first.
      if (!batch_.empty() && waiting_ == 0 && (waiting_ = BytesWaiting()) == 0) ShowLines();
      unsigned char byte = 0;
      win::DWORD count = 0;
      if (!win::ReadFile(port_, &byte, 1, &count, nullptr))
        return stoppable_.StopRequested() ? DownloadEnding::kStopped : DownloadEnding::kFailure;
      if (count == 0) return DownloadEnding::kTimeOut;
      if (waiting_ > 0) --waiting_;

      // Every byte read passes here, and only here.
      progress_.ByteRead();
      capture_.Append(&byte, 1);
      tally_.Read(&byte, 1);

      switch (lines_.Take(byte)) {
        case LineAssembly::Step::kEndMark:
          return DownloadEnding::kEndMark;
        case LineAssembly::Step::kLine:
          Hold();
          break;
        case LineAssembly::Step::kMore:
          break;
      }
    }
  }

  std::size_t BytesWaiting() const {
    win::COMSTAT stat{};
    return win::ClearCommError(port_, nullptr, &stat) ? stat.cbInQue : 0;
  }

  // Only whole lines go into the pane: a cut one would read as a shorter valid record.
  // Once one does not fit, none after it goes in, so that the pane never skips a line.
  void Hold() {
    if (paneFull_ || paneBytes_ + lines_.line().size() > kPaneTextLimit) {
      if (!paneFull_) tally_.PaneFull();
      paneFull_ = true;
      ++linesLeftOut_;
      return;
    }
    paneBytes_ += lines_.line().size();
    batch_.push_back({lines_.offset(), lines_.line()});
    batchBytes_ += lines_.line().size();
    if (batch_.size() >= kBatchLines || batchBytes_ >= kBatchBytes) ShowLines();
  }

  // One hand-off for all held lines; each keeps its caret, scroll and insertion.
  void ShowLines() {
    if (batch_.empty()) return;
    OnPane(pane_, [&](TextPane& p) {
      p.RunTogether([&] {
        for (const Line& line : batch_) {
          if (line.offset) {
            p.SetCaret(*line.offset);
            p.ScrollToCaret();
          }
          p.InsertAtCaret(line.text);
        }
      });
    });
    progress_.LinesShown(batch_.size());
    for (const Line& line : batch_) tally_.Inserted(line.text);
    batch_.clear();
    batchBytes_ = 0;
  }

  TextPane* pane_;
  win::HANDLE port_;
  const StoppableTransfer& stoppable_;
  DownloadProgress& progress_;
  DownloadCapture& capture_;
  LeftOutTally& tally_;
  LineAssembly lines_;
  std::vector<Line> batch_;
  std::size_t batchBytes_ = 0;
  std::size_t waiting_ = 0;  // bytes known to wait, counted down as they are read
  // What this download has put into the pane, which it cleared: the pane holds no
  // more than its limit, and the user cannot change it meanwhile.
  std::size_t paneBytes_ = 0;
  bool paneFull_ = false;
  std::size_t linesLeftOut_ = 0;
};

}  // namespace

unsigned ReceiveThreadProc(TransferJob job) {
  TextPane* pane = job.pane;
  OnPane(pane, [](TextPane& p) { p.ClearText(); });

  const win::HANDLE port = OpenCommPort(job.settings);
  if (port == win::INVALID_HANDLE_VALUE) return 0;
  if (TransfersCancelled()) {
    win::CloseHandle(port);
    return 0;
  }
  const auto progress = std::make_shared<DownloadProgress>();
  ProgressReport report(job.progress, progress);
  DownloadEnding ending = DownloadEnding::kFailure;
  DownloadFigures figures;
  // Whatever goes wrong in here (memory, a file system that throws) ends this download
  // as a failure of the line would: the port and the pane are released, the user is
  // told. The program goes on.
  try {
    const std::string& portText = job.settings.m_strPort;
    DownloadCapture capture(job.settings, win::ResolvePortName(portText).value_or(portText), port);
    LeftOutTally tally;

    OnPane(pane, [](TextPane& p) { p.SetReadOnly(true); });
    AfxMessageBox(texts::kDownloadPrompt, MB_OK);

    std::size_t linesLeftOut = 0;
    {
      const StoppableTransfer stoppable(port);
      report.Begin();
      Receiver receiver(pane, port, stoppable, *progress, capture, tally);
      ending = receiver.Run();
      linesLeftOut = receiver.LinesLeftOut();
    }

    // The capture ends while the port is open: the driver's error counts are read from
    // it. Program exit counts as a stop there, not as a failure of the line.
    const DownloadEnding captured = ending == DownloadEnding::kFailure && TransfersCancelled()
                                        ? DownloadEnding::kStopped
                                        : ending;
    const CaptureResult kept = capture.Finish(
        captured, {tally.Lines(), linesLeftOut, tally.LeftOut(ending == DownloadEnding::kEndMark)});
    figures.linesLeftOut = linesLeftOut;
    figures.captureMissing = !kept.saved;
    figures.reportMissing = kept.reportMissing;
    if (kept.capped) figures.capturedOnly = kept.captured;
    figures.errors = kept.errors;
  } catch (...) {
    ending = DownloadEnding::kFailure;
    figures.captureMissing = true;
  }
  figures.lines = progress->Lines();
  figures.bytes = progress->Bytes();
  report.End(DownloadSummaryText(ending, figures));

  // Each ending releases the port and the pane in its own order: after a time-out the
  // port stays held until the user has read the message. A stop ends as the end mark
  // does.
  switch (ending) {
    case DownloadEnding::kFailure:
      win::CloseHandle(port);
      AfxMessageBox(texts::kCommFailed, MB_OK);
      break;
    case DownloadEnding::kTimeOut:
      AfxMessageBox(texts::kCommTimedOut, MB_OK);
      win::CloseHandle(port);
      break;
    case DownloadEnding::kEndMark:
    case DownloadEnding::kStopped:
      win::CloseHandle(port);
      break;
  }
  OnPane(pane, [](TextPane& p) { p.SetReadOnly(false); });
  return 0;
}

}  // namespace tevra
