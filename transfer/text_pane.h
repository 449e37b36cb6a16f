#pragma once
// The text pane operations: the only way in which the transfer workers touch the
// editor. The view implements them; each may be called from any thread and runs on
// the user-interface thread while the caller waits. Offsets and texts are bytes of
// code page 936.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tevra {

// The most bytes the pane holds (one less than 1 MiB).
inline constexpr std::size_t kPaneTextLimit = 0xFFFFF;

class TextPane {
 public:
  virtual ~TextPane() = default;
  virtual void ClearText() = 0;
  virtual void SelectAll() = 0;
  virtual void SetCaret(std::size_t offset) = 0;  // beyond the end: at the end
  virtual void ScrollToCaret() = 0;
  virtual void InsertAtCaret(std::string_view text) = 0;  // cannot be undone
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual bool IsTextModified() = 0;
  virtual std::string GetWholeText() = 0;

  // Runs `steps`, a few of the operations above, as one step of the user-interface
  // thread: the caller hands them over once and nothing else of the pane's (painting,
  // the user's input) comes between them. They keep their order and meaning.
  virtual void RunTogether(const std::function<void()>& steps) { steps(); }
};

}  // namespace tevra
