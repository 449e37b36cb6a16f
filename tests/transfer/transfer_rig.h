#pragma once
// What a transfer test needs around a worker: an instrument on a real pseudo-terminal,
// a pane in memory, and message boxes that are logged with the state of the port and
// the pane at the moment they appear.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "memory_pane.h"
#include "instrument.h"
#include "platform/comm/comm.h"
#include "platform/ui/message_box.h"
#include "settings/comm_settings.h"
#include "support/wait_until.h"
#include "transfer/worker_lifetime.h"

namespace tevra::test {

class TransferRig {
 public:
  TransferRig() : pane(log) {
    settings.m_strPort = instrument.path();
    settings.m_strFlowControl = "None";
    settings.m_nTimeout = 0;
    pane.probeOnWritable = [this] { return " [" + PortState() + "]"; };
    previous_ = SetMessageBoxPresenter(
        [this](const std::string& text, unsigned type) { return ShowBox(text, type); });
  }
  ~TransferRig() {
    Release();
    // No worker may outlive the pane and the pseudo-terminal it uses.
    WaitUntil([] { return LiveTransferCount() == 0; }, std::chrono::seconds(30));
    SetMessageBoxPresenter(previous_);
  }
  TransferRig(const TransferRig&) = delete;
  TransferRig& operator=(const TransferRig&) = delete;

  // Whether another session could open the port right now.
  std::string PortState() const {
    // The device disappears with the pseudo-terminal's master.
    if (::access(instrument.path().c_str(), F_OK) != 0) return "port gone";
    const win::HANDLE h = win::CreateFileA(instrument.path().c_str(),
                                           win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                           win::OPEN_EXISTING, 0, nullptr);
    if (h == win::INVALID_HANDLE_VALUE) return "port held";
    win::CloseHandle(h);
    return "port free";
  }

  // The next box with this text stays open until Release().
  void HoldBox(const std::string& text) {
    std::lock_guard lock(mutex_);
    held_.insert(text);
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }
  void Answer(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }

  bool WaitForEvent(const std::string& event) {
    return WaitUntil([&] { return log.Contains(event); });
  }
  bool WaitForBox(const std::string& text) { return WaitForEvent(BoxEvent(text)); }
  bool WaitForWorkersToEnd() {
    return WaitUntil([] { return LiveTransferCount() == 0; }, std::chrono::seconds(30));
  }

  static std::string BoxEvent(const std::string& text) { return "box " + text; }

  // Boxes and read-only switches only, with the port and pane states they record.
  std::vector<std::string> Endings() const {
    std::vector<std::string> endings;
    for (const auto& e : log.Events())
      if (e.starts_with("box ") || e.starts_with("at box") || e.starts_with("SetReadOnly"))
        endings.push_back(e);
    return endings;
  }

  EventLog log;
  Instrument instrument;
  MemoryPane pane;
  CommSettings settings;

 private:
  int ShowBox(const std::string& text, unsigned type) {
    log.Add(BoxEvent(text));
    log.Add("at box: " + PortState() + ", " + (pane.ReadOnly() ? "read-only" : "writable"));
    std::unique_lock lock(mutex_);
    if (held_.count(text)) changed_.wait(lock, [&] { return held_.count(text) == 0; });
    if (answers_.empty()) return DefaultAnswer(type);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> held_;
  std::deque<int> answers_;
  MessageBoxPresenter previous_;
};

}  // namespace tevra::test
