#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kEndMark = 0x1A;

enum class Ending { ReadFailure, TimeOut, EndMark };

std::string WithoutLineBreakBytes(const std::string& line) {
  std::string text;
  text.reserve(line.size() + 2);
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != kLF && byte != kCR) text.push_back(c);
  }
  return text;
}

// The byte loop of a download, from the first read to whichever ending comes.
class Receiver {
 public:
  Receiver(TextPane* pane, win::HANDLE port) : pane_(pane), port_(port) {}

  Ending Run() {
    bool firstByte = true;
    for (;;) {
      if (TransfersCancelled()) return Ending::ReadFailure;
      unsigned char byte = 0;
      win::DWORD count = 0;
      if (!win::ReadFile(port_, &byte, 1, &count, nullptr)) return Ending::ReadFailure;
      if (count == 0) return Ending::TimeOut;
      if (firstByte) {
        firstByte = false;
        if (byte == kLF) continue;  // the tail of the instrument's previous line end
      }
      if (byte == kEndMark) return Ending::EndMark;
      line_.push_back(static_cast<char>(byte));
      ++received_;
      if (byte == kCR) InsertLine();
    }
  }

 private:
  void InsertLine() {
    std::string text = WithoutLineBreakBytes(line_);
    text += "\r\n";
    if (firstLine_) {
      // The first line goes where clearing the pane left the caret.
      firstLine_ = false;
    } else {
      // The offset counts the bytes received before this CR. With LF in the line ends
      // it lies at or beyond the end of this session's lines, so the line is appended;
      // with CR alone it would fall short and split an earlier line, so the line goes
      // after everything this session has inserted.
      const std::size_t offset = std::max(received_ - 1, inserted_);
      OnPane(pane_, [&](TextPane& p) {
        p.SetCaret(offset);
        p.ScrollToCaret();
      });
    }
    OnPane(pane_, [&](TextPane& p) { p.InsertAtCaret(text); });
    inserted_ += text.size();
    line_.clear();
  }

  TextPane* pane_;
  win::HANDLE port_;
  std::string line_;           // bytes since the previous CR, line-break bytes included
  std::size_t received_ = 0;   // bytes taken into lines this session
  std::size_t inserted_ = 0;   // bytes this session has put into the pane
  bool firstLine_ = true;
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

  OnPane(pane, [](TextPane& p) { p.SetReadOnly(true); });
  AfxMessageBox(texts::kDownloadPrompt, MB_OK);

  // Each ending releases the port and the pane in its own order: after a time-out the
  // port stays held until the user has read the message.
  switch (Receiver(pane, port).Run()) {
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
