#pragma once
// A text pane held in memory, following the pane rules that the workers rely on: a
// caret set beyond the end lands at the end, an insertion replaces the selection, and
// the read-only switch refuses the user and the clear, never the other operations.
// Every operation is written to an event log so that tests can check the order of what
// a worker did.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/text_pane.h"

namespace tevra::test {

// Events of a transfer, from the pane and from the message boxes, in the order in
// which they happened.
class EventLog {
 public:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool Contains(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// Shows line-break bytes so that logged insertions read on one line.
inline std::string Visible(std::string_view bytes) {
  if (bytes.size() > 64) return "<" + std::to_string(bytes.size()) + " bytes>";
  std::string shown;
  for (const char c : bytes) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else shown += c;
  }
  return shown;
}

class MemoryPane : public TextPane {
 public:
  explicit MemoryPane(EventLog& log) : log_(log) {}

  // Called as "SetReadOnly 0" is logged; returns what to append to that entry.
  std::function<std::string()> probeOnWritable;

  void ClearText() override {
    std::lock_guard lock(mutex_);
    if (!readOnly_) {
      text_.clear();
      start_ = end_ = 0;
    }
    log_.Add("ClearText");
  }
  void SelectAll() override {
    std::lock_guard lock(mutex_);
    start_ = 0;
    end_ = text_.size();
    log_.Add("SelectAll");
  }
  void SetCaret(std::size_t offset) override {
    std::lock_guard lock(mutex_);
    start_ = end_ = std::min(offset, text_.size());
    log_.Add("SetCaret " + std::to_string(offset));
  }
  void ScrollToCaret() override { log_.Add("ScrollToCaret"); }
  void InsertAtCaret(std::string_view text) override {
    std::lock_guard lock(mutex_);
    text_.replace(start_, end_ - start_, text);
    start_ = end_ = start_ + text.size();
    if (together_) ++groups_.back();
    else ++insertsAlone_;
    log_.Add("Insert " + Visible(text));
  }
  // Not logged: the operations inside are, in their order. Counts the insertions of
  // each group, to tell how the worker handed them over.
  void RunTogether(const std::function<void()>& steps) override {
    {
      std::lock_guard lock(mutex_);
      together_ = true;
      groups_.push_back(0);
    }
    steps();
    std::lock_guard lock(mutex_);
    together_ = false;
  }
  void SetReadOnly(bool readOnly) override {
    std::string probe;
    if (!readOnly && probeOnWritable) probe = probeOnWritable();
    std::lock_guard lock(mutex_);
    readOnly_ = readOnly;
    log_.Add(std::string("SetReadOnly ") + (readOnly ? "1" : "0") + probe);
  }
  bool IsTextModified() override {
    std::lock_guard lock(mutex_);
    return modified_;
  }
  std::string GetWholeText() override {
    std::lock_guard lock(mutex_);
    log_.Add("GetWholeText");
    return text_;
  }

  // What the user does, from the test's thread.
  void UserSetsText(std::string text, bool modified) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    start_ = end_ = 0;
    modified_ = modified;
  }
  std::string Text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  bool ReadOnly() const {
    std::lock_guard lock(mutex_);
    return readOnly_;
  }
  // Insertions per RunTogether, and those made outside one.
  std::vector<std::size_t> InsertGroups() const {
    std::lock_guard lock(mutex_);
    return groups_;
  }
  std::size_t InsertsAlone() const {
    std::lock_guard lock(mutex_);
    return insertsAlone_;
  }

 private:
  EventLog& log_;
  mutable std::mutex mutex_;
  std::string text_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool readOnly_ = false;
  bool modified_ = false;
  bool together_ = false;
  std::vector<std::size_t> groups_;
  std::size_t insertsAlone_ = 0;
};

}  // namespace tevra::test
