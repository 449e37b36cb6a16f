#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

// One piece on the line. With a line delay the pause is a gap on the line, so it starts
// only once the piece has left the port. False when the line is gone.
bool SendPiece(std::string piece, win::HANDLE port, bool paced) {
  return SendLine(std::move(piece), port) && (!paced || win::DrainCommOutput(port));
}

}  // namespace

unsigned SendThreadProc(TransferJob job) {
  const bool xonXoff = job.settings.m_strFlowControl == "XonXoff";
  const win::HANDLE port =
      OpenCommPort(job.settings, xonXoff ? XonXoff::kOnSending : XonXoff::kOff);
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
  const auto delay = std::chrono::milliseconds(job.settings.m_nDelay);
  bool lineUp = true;
  for (std::size_t i = 0; i < pieces.size() && lineUp; ++i) {
    if (i > 0 && delay.count() > 0 && !PauseUnlessCancelled(delay)) break;
    if (TransfersCancelled()) break;
    lineUp = SendPiece(std::move(pieces[i]), port, delay.count() > 0);
  }

  // Close waits for the output to leave; output that cannot is a failure as well.
  lineUp = win::CloseHandle(port) != win::FALSE && lineUp;
  AfxMessageBox(lineUp ? texts::kCommFinished : texts::kCommFailed, MB_OK);
  return 0;
}

}  // namespace tevra
