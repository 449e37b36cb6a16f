#pragma once
// Installs a message-box presenter that records every text and answers from a queue
// of prepared answers (or the box's default answer when the queue is empty). Thread
// safe: workers show boxes from their own threads.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"

namespace tevra::test {

class RecordedBoxes {
 public:
  struct Box {
    std::string text;
    unsigned type;
  };

  RecordedBoxes() {
    previous_ = SetMessageBoxPresenter([this](const std::string& text, unsigned type) {
      std::unique_lock lock(mutex_);
      boxes_.push_back({text, type});
      changed_.notify_all();
      if (hold_) changed_.wait(lock, [this] { return !hold_; });
      if (answers_.empty()) return DefaultAnswer(type);
      int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  ~RecordedBoxes() {
    Release();
    SetMessageBoxPresenter(previous_);
  }

  void Answer(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }
  // While held, a box stays "open": the thread that shows it waits until Release().
  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }

  std::vector<std::string> Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& b : boxes_) texts.push_back(b.text);
    return texts;
  }
  std::vector<Box> Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }
  // Waits until at least n boxes have been shown; false at the deadline.
  bool WaitForCount(std::size_t n, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return boxes_.size() >= n; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Box> boxes_;
  std::deque<int> answers_;
  bool hold_ = false;
  MessageBoxPresenter previous_;
};

}  // namespace tevra::test
