#include <cstdint>
#include <optional>

#include "platform/comm/port_names.h"
#include "platform/ui/message_box.h"
#include "transfer/download_capture.h"
#include "transfer/left_out_tally.h"
#include "transfer/line_assembly.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

enum class Ending { ReadFailure, TimeOut, EndMark };

// The byte loop of a download, from the first read to whichever ending comes.
class Receiver {
 public:
  Receiver(TextPane* pane, win::HANDLE port, DownloadCapture& capture, LeftOutTally& tally)
      : pane_(pane), port_(port), capture_(capture), tally_(tally) {}

  Ending Run() {
    for (;;) {
      if (TransfersCancelled()) return Ending::ReadFailure;
      unsigned char byte = 0;
      win::DWORD count = 0;
      if (!win::ReadFile(port_, &byte, 1, &count, nullptr)) return Ending::ReadFailure;
      if (count == 0) return Ending::TimeOut;
      capture_.Append(&byte, 1);
      tally_.Read(&byte, 1);
      switch (lines_.Take(byte)) {
        case LineAssembly::Step::kEndMark:
          return Ending::EndMark;
        case LineAssembly::Step::kLine:
          InsertLine();
          break;
        case LineAssembly::Step::kMore:
          break;
      }
    }
  }

 private:
  void InsertLine() {
    if (const auto offset = lines_.offset()) {
      OnPane(pane_, [&](TextPane& p) {
        p.SetCaret(*offset);
        p.ScrollToCaret();
      });
    }
    OnPane(pane_, [&](TextPane& p) { p.InsertAtCaret(lines_.line()); });
    tally_.Inserted(lines_.line());
  }

  TextPane* pane_;
  win::HANDLE port_;
  DownloadCapture& capture_;
  LeftOutTally& tally_;
  LineAssembly lines_;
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
  const std::string& portText = job.settings.m_strPort;
  DownloadCapture capture(job.settings, win::ResolvePortName(portText).value_or(portText), port);
  LeftOutTally tally;

  OnPane(pane, [](TextPane& p) { p.SetReadOnly(true); });
  AfxMessageBox(texts::kDownloadPrompt, MB_OK);

  const Ending ending = Receiver(pane, port, capture, tally).Run();
  // Finished while the port is open: the driver's error counts are read from it. The
  // pane's length tells what its size limit refused.
  std::optional<std::uint64_t> paneLength;
  OnPane(pane, [&](TextPane& p) { paneLength = p.GetWholeText().size(); });
  capture.Finish(ending == Ending::EndMark  ? DownloadEnding::kEndMark
                 : ending == Ending::TimeOut ? DownloadEnding::kTimeOut
                 : TransfersCancelled()      ? DownloadEnding::kStopped
                                             : DownloadEnding::kFailure,
                 tally.Lines(), tally.LeftOut(ending == Ending::EndMark, paneLength));
  // Each ending releases the port and the pane in its own order: after a time-out the
  // port stays held until the user has read the message.
  switch (ending) {
    case Ending::ReadFailure:
      win::CloseHandle(port);
      AfxMessageBox(texts::kCommFailed, MB_OK);
      break;
    case Ending::TimeOut:
      AfxMessageBox(texts::kCommTimedOut, MB_OK);
      win::CloseHandle(port);
      break;
    case Ending::EndMark:
      win::CloseHandle(port);
      break;
  }
  OnPane(pane, [](TextPane& p) { p.SetReadOnly(false); });
  return 0;
}

}  // namespace tevra
