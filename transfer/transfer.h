#pragma once
// The two transfers with the instrument. Each runs on a detached worker thread of its
// own and reaches the editor only through the TextPane it is given.
#include <chrono>
#include <string>
#include <vector>

#include "platform/comm/comm.h"
#include "settings/comm_settings.h"
#include "transfer/progress_sink.h"
#include "transfer/text_pane.h"

namespace tevra {

// What a command hands to its own worker: a consistent copy of the settings, and for
// an upload the snapshot of the text. Passing it by value keeps two quick transfers
// from seeing each other's data.
struct TransferJob {
  CommSettings settings;
  std::string text;
  TextPane* pane = nullptr;
  ProgressSink* progress = nullptr;  // none: the transfer shows no progress
};

// Software flow control is the session's to choose: a download never has it, so XON
// and XOFF reach it as data; an upload honours the instrument's XON/XOFF only when the
// flow-control text is "XonXoff".
enum class XonXoff { kOff, kOnSending };

// Opens and configures the port; reports its own failures. INVALID_HANDLE_VALUE when
// the set-up failed (nothing is then left open).
win::HANDLE OpenCommPort(const CommSettings& settings, XonXoff xonXoff = XonXoff::kOff);

// The command handlers' logic, on the user-interface thread: the unsaved-text
// question, then a detached worker. Return at once.
void OnCommDownload(TextPane& pane, const CommSettings& settings, ProgressSink* progress = nullptr);
// The snapshot of the text that the upload sends is also kept in *snapshot, which a
// declined question leaves as it was.
void OnCommUpload(TextPane& pane, const CommSettings& settings, std::string* snapshot = nullptr,
                  ProgressSink* progress = nullptr);

unsigned ReceiveThreadProc(TransferJob job);
unsigned SendThreadProc(TransferJob job);

void SplitText(std::vector<std::string>& pieces, std::string text, std::string separator);
// Writes the piece and CR LF and hands them to the line. False when the line is gone
// (hang-up, device removed, I/O error, cancelled): nothing more can reach the instrument.
bool SendLine(std::string piece, win::HANDLE port);

// Program exit: no more message boxes, every blocked port call fails at once, and the
// call waits up to `wait` for running workers to end. True when none is left.
bool CancelRunningTransfers(std::chrono::milliseconds wait);

}  // namespace tevra
