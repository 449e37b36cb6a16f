#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

// The pieces with their line delays; false when the user stopped the upload.
bool SendPieces(std::vector<std::string>& pieces, win::HANDLE port, std::chrono::milliseconds delay,
                UploadProgress& progress, ProgressReport& report) {
  const StoppableTransfer stoppable(port);
  report.Begin();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && delay.count() > 0 && !stoppable.Pause(delay)) break;
    if (TransfersCancelled() || stoppable.StopRequested()) break;
    progress.Sending(i);
    SendLine(std::move(pieces[i]), port);
    if (stoppable.StopRequested()) break;
    progress.Sent(i);
  }
  return !stoppable.StopRequested();
}

}  // namespace

unsigned SendThreadProc(TransferJob job) {
  const win::HANDLE port = OpenCommPort(job.settings);
  if (port == win::INVALID_HANDLE_VALUE) return 0;
  if (TransfersCancelled()) {
    win::CloseHandle(port);
    return 0;
  }

  // An XOFF from the instrument may still hold the transmitter from an earlier
  // session; act as if its XON had come last.
  if (job.settings.m_strFlowControl == "XonXoff") {
    win::EscapeCommFunction(port, win::SETXOFF);
    win::EscapeCommFunction(port, win::SETXON);
  }

  AfxMessageBox(texts::kUploadPrompt, MB_OK);
  OnPane(job.pane, [](TextPane& p) {
    p.SelectAll();
    p.ScrollToCaret();
  });

  // The snapshot that the command took, not the pane: edits made from now on do not
  // change what goes out.
  std::vector<std::string> pieces;
  SplitText(pieces, std::move(job.text), "\n");
  const auto progress = std::make_shared<UploadProgress>(pieces, job.settings);
  ProgressReport report(job.progress, progress);
  const bool stopped =
      !SendPieces(pieces, port, std::chrono::milliseconds(job.settings.m_nDelay), *progress, report);

  // A stopped port was cancelled: closing it discards what is still queued.
  win::CloseHandle(port);
  report.End(progress->Summary(stopped ? UploadEnding::kStopped : UploadEnding::kDone));
  if (!stopped) AfxMessageBox(texts::kCommFinished, MB_OK);
  return 0;
}

}  // namespace tevra
