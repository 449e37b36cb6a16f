#include <chrono>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {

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
  const auto delay = std::chrono::milliseconds(job.settings.m_nDelay);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && delay.count() > 0 && !PauseUnlessCancelled(delay)) break;
    if (TransfersCancelled()) break;
    SendLine(std::move(pieces[i]), port);
  }

  win::CloseHandle(port);
  AfxMessageBox(texts::kCommFinished, MB_OK);
  return 0;
}

}  // namespace tevra
