#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

bool GoOnDespiteUnsavedText(TextPane& pane) {
  if (!pane.IsTextModified()) return true;
  return AfxMessageBox(texts::kTextNotSaved, MB_YESNO) != IDNO;
}

// The last resort of a worker whose transfer threw past its own handling: the
// transfer ends as a failure of the line does, not the program.
void EndFailedWorker() noexcept {
  try {
    if (!TransfersCancelled()) AfxMessageBox(texts::kCommFailed, MB_OK);
  } catch (...) {
  }
}

// The worker owns its job and its lease; the thread is never joined. A thread that
// cannot be started is not reported, as nothing has changed.
template <class Proc>
void StartWorker(Proc proc, TransferJob job) {
  if (TransfersCancelled()) return;
  WorkerLease lease;
  try {
    std::thread([proc, job = std::move(job), lease = std::move(lease)]() mutable {
      try {
        proc(std::move(job));
      } catch (...) {
        EndFailedWorker();
      }
    }).detach();
  } catch (const std::exception&) {
  }
}

}  // namespace

void OnCommDownload(TextPane& pane, const CommSettings& settings, ProgressSink* progress) {
  if (!GoOnDespiteUnsavedText(pane)) return;
  StartWorker(ReceiveThreadProc, TransferJob{settings, {}, &pane, progress});
}

void OnCommUpload(TextPane& pane, const CommSettings& settings, std::string* snapshot,
                  ProgressSink* progress) {
  if (!GoOnDespiteUnsavedText(pane)) return;
  std::string text = pane.GetWholeText();
  if (snapshot) *snapshot = text;
  StartWorker(SendThreadProc, TransferJob{settings, std::move(text), &pane, progress});
}

}  // namespace tevra
