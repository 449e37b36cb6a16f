#pragma once
// A view and its document on a fresh settings folder, and helpers to act as the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/mbcs/pane_codec.h"
#include "support/temp_config.h"
#include "support/wait_until.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra::test {

// Reaches the paste path that the clipboard and drops take.
class TestView : public CTEVRAView {
 public:
  using CTEVRAView::insertFromMimeData;
  void Paste(const QString& text) {
    QMimeData data;
    data.setText(text);
    insertFromMimeData(&data);
  }
};

class ViewTest : public testing::Test {
 protected:
  TempConfig config;
  TestView view;
  CTEVRADoc doc{&view};

  // One key press per character (a surrogate pair is one key), as a keyboard or an
  // input method delivers them.
  void Type(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, length));
      QApplication::sendEvent(&view, &press);
      i += length - 1;
    }
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&view, key, modifiers);
  }
  // What the caret and selection are, in bytes of the text.
  std::size_t CaretOffset() { return Before(view.textCursor().position()).size(); }
  std::size_t AnchorOffset() { return Before(view.textCursor().anchor()).size(); }
  std::string Before(int position) {
    QTextCursor cursor(view.document());
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    return mbcs::PaneToBytes(cursor.selectedText());
  }
};

// Runs the event loop until work, started on a thread of its own, has finished.
inline void RunWorker(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(30),
                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  worker.join();
}

}  // namespace tevra::test
