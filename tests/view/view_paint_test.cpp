// Painting while a worker streams lines into a shown pane. Not in the thread-sanitizer
// run: painting a shown window starts Qt's own pooled threads, whose hand-overs the
// sanitizer cannot see into.
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/ui/ui_thread.h"
#include "support/wait_until.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

using PaintTest = ViewTest;

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

TEST_F(PaintTest, PaintingWaitsWhileAWorkerStreamsLinesThenCatchesUp) {
  view.resize(400, 300);
  view.show();
  PaintCounter paints(view.viewport());
  std::atomic<bool> heldDuring{false};
  int before = 0;  // paints up to the last line; read on the user-interface thread only
  RunWorker([&] {
    TextPane& pane = *g_pView;
    for (int line = 0; line < 50; ++line) {
      pane.InsertAtCaret("P" + std::to_string(line) + "\r\n");
      // Just after an operation of a worker painting waits (unless the short hold has
      // already run out on a busy machine, hence any of the lines).
      RunOnUiThread([&] {
        if (!view.updatesEnabled()) heldDuring = true;
        before = paints.count;
      });
    }
  });
  EXPECT_TRUE(heldDuring);
  // The user sees the last line shortly afterwards, without any further operation. (The
  // count is taken at the last line, not here: the catch-up paint may already have come
  // while the worker ended.)
  EXPECT_TRUE(WaitUntil([&] { return view.updatesEnabled() && paints.count > before; },
                        std::chrono::seconds(5),
                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
}

}  // namespace
}  // namespace tevra::test
