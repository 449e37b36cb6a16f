#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

// The pieces with their line delays. With a line delay the pause is a gap on the line,
// so it starts only once the piece has left the port.
UploadEnding SendPieces(std::vector<std::string>& pieces, win::HANDLE port,
                        std::chrono::milliseconds delay, UploadProgress& progress,
                        ProgressReport& report) {
  const StoppableTransfer stoppable(port);
  report.Begin();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && delay.count() > 0 && !stoppable.Pause(delay)) break;
    if (TransfersCancelled() || stoppable.StopRequested()) break;
    progress.Sending(i);
    const bool lineUp = SendLine(std::move(pieces[i]), port) &&
                        (delay.count() == 0 || win::DrainCommOutput(port));
    if (stoppable.StopRequested()) return UploadEnding::kStopped;
    if (!lineUp) return UploadEnding::kFailure;
    progress.Sent(i);
  }
  return stoppable.StopRequested() ? UploadEnding::kStopped : UploadEnding::kDone;
}

}  // namespace

unsigned SendThreadProc(TransferJob job) {
  const bool xonXoff = job.settings.m_strFlowControl == "XonXoff";
  const win::HANDLE port = OpenCommPort(job.settings,
                                        xonXoff ? XonXoff::kOnSending : XonXoff::kOff);
  if (port == win::INVALID_HANDLE_VALUE) return 0;
  if (TransfersCancelled()) {
    win::CloseHandle(port);
    return 0;
  }

  // An XOFF from the instrument may still hold the transmitter from an earlier
  // session; act as if its XON had come last.
  if (xonXoff) {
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
  UploadEnding ending = SendPieces(pieces, port, std::chrono::milliseconds(job.settings.m_nDelay),
                                   *progress, report);

  // Close waits for the output to leave; output that cannot is a failure as well. A
  // stopped port was cancelled: closing it discards what is still queued.
  const bool delivered = win::CloseHandle(port) != win::FALSE;
  if (ending == UploadEnding::kDone && !delivered) ending = UploadEnding::kFailure;
  report.End(progress->Summary(ending));
  if (ending == UploadEnding::kDone) AfxMessageBox(texts::kCommFinished, MB_OK);
  if (ending == UploadEnding::kFailure) AfxMessageBox(texts::kCommFailed, MB_OK);
  return 0;
}

}  // namespace tevra
