// The pane operations and message boxes called from worker threads while the
// user-interface thread runs its event loop.
#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <thread>

#include "platform/ui/message_box.h"
#include "platform/ui/qt_message_box.h"
#include "platform/ui/ui_thread.h"
#include "support/wait_until.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

using ThreadsTest = ViewTest;

// The worker clears the pane, makes it read-only and appends 200 lines, then reads it back. The
// read-only flag is sampled on the user-interface thread before it is lifted, so the test shows
// that InsertAtCaret still writes while typing would be refused.
TEST_F(ThreadsTest, AWorkerDrivesThePaneLikeADownload) {
  view.SetWholeText("old text");
  doc.SetModifiedFlag(false);
  std::string whole;
  bool modified = false;
  std::atomic<bool> readOnlyDuring{false};
  RunWorker([&] {
    TextPane& pane = *g_pView;
    pane.ClearText();
    pane.SetReadOnly(true);
    for (int line = 0; line < 200; ++line) {
      if (line > 0) {
        // The first line needs no move because the cleared pane's caret is already at 0. After
        // that, an offset far past the end lands at the end, as SetCaret does for 1000, so each
        // line is appended.
        pane.SetCaret(1u << 30);
        pane.ScrollToCaret();
      }
      pane.InsertAtCaret("\xb5\xe3 " + std::to_string(line) + "\r\n");
    }
    // The widget is read on the user-interface thread, not from the worker.
    RunOnUiThread([&] { readOnlyDuring = view.isReadOnly(); });
    pane.SetReadOnly(false);
    whole = pane.GetWholeText();
    modified = pane.IsTextModified();
    pane.SelectAll();
  });
  std::string expected;
  for (int line = 0; line < 200; ++line) expected += "\xb5\xe3 " + std::to_string(line) + "\r\n";
  EXPECT_EQ(whole, expected);
  EXPECT_TRUE(modified);
  EXPECT_TRUE(readOnlyDuring);
  EXPECT_FALSE(view.isReadOnly());
  EXPECT_EQ(AnchorOffset(), 0u);
  EXPECT_EQ(CaretOffset(), expected.size());
}

// A download's group of operations is handed over once: inside it, every operation
// finds itself on the user-interface thread and runs at once, in order.
TEST_F(ThreadsTest, OperationsRunTogetherAsOneStep) {
  // Caret trace: "A\r\n" is 3 bytes, and inserting at 3 makes 6. The caret moves to 6 and "C\r\n"
  // makes 9, so the caret ends at 9.
  view.SetWholeText("A\r\n");
  std::atomic<bool> onUiThread{false};
  RunWorker([&] {
    TextPane& pane = *g_pView;
    pane.RunTogether([&] {
      onUiThread = OnUiThread();
      pane.SetCaret(3);
      pane.ScrollToCaret();
      pane.InsertAtCaret("B\r\n");
      pane.SetCaret(6);
      pane.InsertAtCaret("C\r\n");
    });
  });
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(view.GetWholeText(), "A\r\nB\r\nC\r\n");
  EXPECT_EQ(CaretOffset(), 9u);
}

// Each of the two settings pairs a port with its own timeout. A copy whose port and timeout come
// from different settings, such as "COM2" with 3, was read halfway through a store.
TEST_F(ThreadsTest, SettingsCopiesAreConsistent) {
  CommSettings a;
  a.m_strPort = "COM2";
  a.m_nTimeout = 2;
  CommSettings b;
  b.m_strPort = "/dev/ttyUSB0";
  b.m_nTimeout = 3;
  std::atomic<bool> torn{false};
  std::thread reader([&] {
    for (int i = 0; i < 2000; ++i) {
      const CommSettings copy = view.CopyCommSettings();
      if ((copy.m_strPort == "COM2") != (copy.m_nTimeout == 2)) torn = true;
    }
  });
  for (int i = 0; i < 2000; ++i) view.StoreCommSettings(i % 2 ? a : b);
  reader.join();
  EXPECT_FALSE(torn);
}

// Finds the modal box of the user-interface thread, records it and presses a button.
struct BoxSeen {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QWidget* parent = nullptr;
};

// The box opens later, from a worker, so the timer polls every 5 ms and ticks do nothing until a
// modal box exists. Once it has answered, the timer stops and deletes itself.
void AnswerNextBox(BoxSeen& seen, QMessageBox::StandardButton press) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, &seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The box is recorded before the click, which closes it.
    seen = {box->windowTitle(), box->text(), box->icon(), box->parentWidget()};
    box->button(press)->click();
    timer->stop();
    timer->deleteLater();
  });
  timer->start(5);
}

TEST_F(ThreadsTest, MessageBoxesFromAWorkerShowOnTheMainWindow) {
  QWidget owner;
  InstallQtMessageBoxPresenter(&owner, QStringLiteral("TEVRA"));
  struct Case {
    unsigned type;
    QMessageBox::StandardButton press;
    int answer;
    QMessageBox::Icon icon;
  };
  // Plain MB_OK and MB_YESNO, with no icon flag, are expected to show a warning icon. Each icon
  // flag picks its own icon.
  const Case cases[] = {
      {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::Warning},
      {MB_YESNO, QMessageBox::No, IDNO, QMessageBox::Warning},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES, QMessageBox::Question},
      {MB_OK | MB_ICONHAND, QMessageBox::Ok, IDOK, QMessageBox::Critical},
      {MB_OKCANCEL | MB_ICONASTERISK, QMessageBox::Cancel, IDCANCEL, QMessageBox::Information},
  };
  for (const auto& c : cases) {
    BoxSeen seen;
    AnswerNextBox(seen, c.press);
    int answer = 0;
    // The worker blocks in AfxMessageBox until the timer clicks. Meanwhile RunWorker keeps the
    // event loop turning so that the box can show.
    RunWorker([&] { answer = AfxMessageBox("通讯结束", c.type); });
    EXPECT_EQ(answer, c.answer) << c.type;
    EXPECT_EQ(seen.caption, QStringLiteral("TEVRA"));
    EXPECT_EQ(seen.text, QStringLiteral("通讯结束"));
    EXPECT_EQ(seen.icon, c.icon) << c.type;
    EXPECT_EQ(seen.parent, &owner);
  }
  // The owner lives only in this test, so the presenter is cleared before it goes.
  SetMessageBoxPresenter({});
}

TEST_F(ThreadsTest, PaneCallsGoOnWhileAWorkersBoxIsOpen) {
  QWidget owner;
  InstallQtMessageBoxPresenter(&owner, QStringLiteral("TEVRA"));
  // This worker stays blocked until the other worker clicks Ok.
  std::thread boxWorker([] { AfxMessageBox("请先在微机上回车,然后在全站仪上回车!"); });
  // The box's own event loop carries out another worker's pane calls.
  std::string text;
  RunWorker([&] {
    // Whether a box is open is asked on the user-interface thread, where the widgets live.
    auto boxIsOpen = [] {
      bool open = false;
      RunOnUiThread([&] { open = QApplication::activeModalWidget() != nullptr; });
      return open;
    };
    ASSERT_TRUE(WaitUntil(boxIsOpen));
    g_pView->InsertAtCaret("during the box\r\n");
    text = g_pView->GetWholeText();
    // Clicking Ok ends the box, which lets boxWorker return so that the join below can finish.
    RunOnUiThread([] {
      qobject_cast<QMessageBox*>(QApplication::activeModalWidget())
          ->button(QMessageBox::Ok)
          ->click();
    });
  });
  boxWorker.join();
  EXPECT_EQ(text, "during the box\r\n");
  SetMessageBoxPresenter({});
}

}  // namespace
}  // namespace tevra::test
