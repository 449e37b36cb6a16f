#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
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

// The pieces with their line delays, and the drain that sees the last of them out: at
// line rate, perhaps held by the instrument's XOFF for long, so a stop ends it as well
// (what is still queued is then discarded). With a line delay the pause is a gap on
// the line, so it starts only once the piece has left the port.
UploadEnding SendPieces(std::vector<std::string>& pieces, win::HANDLE port,
                        std::chrono::milliseconds delay, UploadProgress& progress,
                        const StoppableTransfer& stoppable) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && delay.count() > 0 && !stoppable.Pause(delay)) break;
    if (TransfersCancelled() || stoppable.StopRequested()) break;
    progress.Sending(i);
    const bool lineUp = SendLine(std::move(pieces[i]), port) &&
                        (delay.count() == 0 || win::DrainCommOutput(port));
    if (stoppable.StopRequested()) return UploadEnding::kStopped;
    if (!lineUp) return UploadEnding::kFailure;
  }
  if (stoppable.StopRequested()) return UploadEnding::kStopped;
  // Output that cannot leave is a failure as well.
  const bool drained = win::DrainCommOutput(port) != win::FALSE;
  if (stoppable.StopRequested()) return UploadEnding::kStopped;
  return drained ? UploadEnding::kDone : UploadEnding::kFailure;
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

  UploadEnding ending = UploadEnding::kFailure;
  std::uint64_t sent = 0;
  std::shared_ptr<UploadProgress> progress;
  std::optional<ProgressReport> report;
  // Whatever goes wrong in here (memory, a pane operation that throws) ends this upload
  // as a failure of the line would: the port is released, the status bar ends the
  // transfer, the user is told. The program goes on.
  try {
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
    progress = std::make_shared<UploadProgress>(pieces, job.settings);
    report.emplace(job.progress, progress);
    const StoppableTransfer stoppable(port);
    report->Begin();
    ending = SendPieces(pieces, port, std::chrono::milliseconds(job.settings.m_nDelay), *progress,
                        stoppable);
  } catch (...) {
    ending = UploadEnding::kFailure;
  }
  // Counted before the close, which discards what a stopped or failed upload left
  // queued: the summary promises only what left the port.
  win::GetCommOutputSent(port, &sent);
  win::CloseHandle(port);
  if (report) report->End(progress->Summary(ending, sent));
  if (ending == UploadEnding::kDone) AfxMessageBox(texts::kCommFinished, MB_OK);
  if (ending == UploadEnding::kFailure) AfxMessageBox(texts::kCommFailed, MB_OK);
  return 0;
}

}  // namespace tevra
