#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QGuiApplication>

#include "view/block_bytes.h"
#include "view/pane_clipboard.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

using PaneTest = ViewTest;

const std::string kChinese = "\xd6\xd0\xce\xc4";  // 中文

TEST_F(PaneTest, SetCaretTakesByteOffsets) {
  struct Case {
    std::size_t offset;
    std::string expected;  // after inserting "X" there
  };
  // "a中\r\nb": a=0, 中=1..2, CR LF=3..4, b=5.
  const Case cases[] = {
      {0, "Xa\xd6\xd0\r\nb"},
      {1, "aX\xd6\xd0\r\nb"},
      {2, "aX\xd6\xd0\r\nb"},  // inside 中: before it
      {3, "a\xd6\xd0X\r\nb"},
      {4, "a\xd6\xd0X\r\nb"},  // between CR and LF: before the line break
      {5, "a\xd6\xd0\r\nXb"},
      {6, "a\xd6\xd0\r\nbX"},
      {1000, "a\xd6\xd0\r\nbX"},  // beyond the end: at the end
  };
  for (const auto& c : cases) {
    view.SetWholeText("a\xd6\xd0\r\nb");
    view.SetCaret(c.offset);
    view.InsertAtCaret("X");
    EXPECT_EQ(view.GetWholeText(), c.expected) << "offset " << c.offset;
  }
}

TEST_F(PaneTest, InsertAtCaretBeyondTheEndAppendsLines) {
  view.SetWholeText(kChinese + "\r\n");
  for (int line = 0; line < 3; ++line) {
    view.SetCaret(1000000);
    view.ScrollToCaret();
    view.InsertAtCaret("P" + std::to_string(line) + " " + kChinese + "\r\n");
  }
  const std::string expected = kChinese + "\r\nP0 " + kChinese + "\r\nP1 " + kChinese + "\r\nP2 " +
                               kChinese + "\r\n";
  EXPECT_EQ(view.GetWholeText(), expected);
  EXPECT_EQ(view.TextLength(), expected.size());
  EXPECT_EQ(CaretOffset(), expected.size());
}

TEST_F(PaneTest, ReadOnlyRefusesTypingAndClearTextButNotInsertAtCaret) {
  view.SetReadOnly(true);
  Type("abc");
  Key(Qt::Key_Return);
  view.InsertAtCaret("line\r\n");
  view.Paste("pasted");
  view.ClearText();
  EXPECT_EQ(view.GetWholeText(), "line\r\n");
  view.InsertAtCaret("more\r\n");  // where the caret was before the clear
  EXPECT_EQ(view.GetWholeText(), "line\r\nmore\r\n");

  view.SetReadOnly(false);
  Type("ok");
  EXPECT_EQ(view.GetWholeText(), "line\r\nmore\r\nok");
}

TEST_F(PaneTest, SelectAllAndClearText) {
  view.SelectAll();
  EXPECT_EQ(CaretOffset(), 0u);
  EXPECT_EQ(AnchorOffset(), 0u);
  EXPECT_FALSE(view.textCursor().hasSelection());

  view.SetWholeText("a\r\n" + kChinese);
  view.SelectAll();
  EXPECT_EQ(AnchorOffset(), 0u);
  EXPECT_EQ(CaretOffset(), 7u);
  EXPECT_EQ(mbcs::PaneToBytes(view.textCursor().selectedText()), "a\r\n" + kChinese);

  // A selection is what InsertAtCaret replaces.
  view.InsertAtCaret("b");
  EXPECT_EQ(view.GetWholeText(), "b");

  view.ClearText();
  EXPECT_EQ(view.GetWholeText(), "");
  EXPECT_EQ(CaretOffset(), 0u);
}

TEST_F(PaneTest, TypingMakesCodePage936Bytes) {
  Type("A");
  Key(Qt::Key_Return);
  Type("B");
  Key(Qt::Key_Return, Qt::ShiftModifier);  // no separate "soft" line break
  Type(QStringLiteral("中\t\U0001F600"));
  EXPECT_EQ(view.GetWholeText(), "A\r\nB\r\n\xd6\xd0\t?");

  view.Paste(QStringLiteral("x\ny\u0E01"));
  EXPECT_EQ(view.GetWholeText(), "A\r\nB\r\n\xd6\xd0\t?x\r\ny?");
}

// Characters that look like the pane's stand-ins for bytes, typed or pasted from
// elsewhere, are characters without a code page form: "?", never the byte they look
// like (a pasted end mark would end an upload early, a NUL would cut a record).
TEST_F(PaneTest, LookAlikesOfStandInsTypedOrPastedAreNotBytes) {
  const QString lookAlikes = QStringLiteral("a\u2400b\u2411c\u2413d\u241A\u2421\u2880\u28FF");
  const std::string asBytes = "a?b?c?d????";
  Type(lookAlikes);
  EXPECT_EQ(view.GetWholeText(), asBytes);
  view.SelectAll();
  view.Paste(lookAlikes);
  EXPECT_EQ(view.GetWholeText(), asBytes);
  // Through the real clipboard, as another program leaves it: text only.
  view.SelectAll();
  QGuiApplication::clipboard()->setText(lookAlikes);
  view.paste();
  EXPECT_EQ(view.GetWholeText(), asBytes);
}

// The same rule for every other way in: a screen reader's insert, replace and whole
// text through the accessibility interface, an input method's commit, a drop. Only a
// download's stand-ins (and their return from the history) are bytes.
TEST_F(PaneTest, LookAlikesByAnyOtherWayInAreNotBytes) {
  const QString lookAlikes = QStringLiteral("\u2401\u2421\u28FF");
  view.InsertAtCaret(
      "A\x01"
      "B\r\n");  // a download: 0x01 shows as its stand-in
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(a11y, nullptr);
  QAccessibleEditableTextInterface* editable = a11y->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  editable->insertText(3, lookAlikes);  // after "A␁B"
  EXPECT_EQ(view.GetWholeText(),
            "A\x01"
            "B???\r\n");
  editable->replaceText(0, 1, QStringLiteral("\u2402"));  // "A"
  EXPECT_EQ(view.GetWholeText(),
            "?\x01"
            "B???\r\n");

  view.SetCaret(view.TextLength());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u2403"));
  QApplication::sendEvent(&view, &commit);
  EXPECT_EQ(view.GetWholeText(),
            "?\x01"
            "B???\r\n?");

  QMimeData dropped;
  dropped.setText(QStringLiteral("\u2404"));
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &drop);
  EXPECT_EQ(view.GetWholeText().substr(0, 1), "?");
  EXPECT_EQ(view.GetWholeText().find('\x04'), std::string::npos);
  EXPECT_NE(view.GetWholeText().find('\x01'), std::string::npos);

  // Deleting the download's stand-in and taking that back brings the byte back.
  view.SetWholeText(
      "A\x01"
      "B");
  view.SetCaret(2);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(view.GetWholeText(), "AB");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.GetWholeText(),
            "A\x01"
            "B");
  view.SetCaret(3);
  Key(Qt::Key_Backspace);
  view.Undo();
  EXPECT_EQ(view.GetWholeText(),
            "A\x01"
            "B");
  // And through the pane's own context menu.
  view.SetCaret(2);
  Key(Qt::Key_Backspace);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                              view.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(view.viewport(), &menuEvent);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* undo = menu->findChild<QAction*>(QStringLiteral("edit-undo"));
  ASSERT_NE(undo, nullptr);
  undo->trigger();
  menu->close();
  EXPECT_EQ(view.GetWholeText(),
            "A\x01"
            "B");

  // The whole text set through the accessibility interface.
  a11y->setText(QAccessible::Value, QStringLiteral("\u2405x"));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.GetWholeText(), "?x");
  EXPECT_EQ(view.toPlainText(), "?x");  // also as shown, once the change is laid out
}

// Text cut or copied in the pane and pasted back keeps the bytes its stand-ins stand
// for; the same text without the pane's own format (another program's copy of it, or
// a program that changed the text and kept the format) does not.
TEST_F(PaneTest, StandInsCopiedInThePaneStayBytesWhenPastedBack) {
  using namespace std::string_literals;
  const std::string bytes = "P1\0X\x11\r\n\x1A\x81\r"s + kChinese + "\rY\x7F";
  view.SetWholeText(bytes);
  view.SelectAll();
  view.copy();
  view.moveCursor(QTextCursor::End);
  view.paste();
  EXPECT_EQ(view.GetWholeText(), bytes + bytes);

  view.SelectAll();
  view.cut();
  EXPECT_EQ(view.GetWholeText(), "");
  view.paste();
  EXPECT_EQ(view.GetWholeText(), bytes + bytes);

  // Another program's copy of the same text: the look-alikes are no bytes.
  const QString shown = mbcs::BytesToPane(bytes);
  const std::string foreign = "P1?X?\r\n???" + kChinese + "?Y?";
  view.SelectAll();
  QGuiApplication::clipboard()->setText(shown);
  view.paste();
  EXPECT_EQ(view.GetWholeText(), foreign);

  // The pane's format beside a text that no longer matches it counts for nothing.
  QMimeData altered;
  altered.setText(shown + QStringLiteral("!"));
  altered.setData(QString::fromLatin1(kPaneBytesMimeType), QByteArray(bytes.data(), bytes.size()));
  view.SelectAll();
  view.insertFromMimeData(&altered);
  EXPECT_EQ(view.GetWholeText(), foreign + "!");
}

// Whatever a key carries, what it types goes through the code page mapping and the
// text limit, and what it does not type reaches Qt without its text.
TEST_F(PaneTest, EveryKeyThatTypesIsMappedAndHeldToTheLimit) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString shown;
  };
  const Case cases[] = {
      {"AltGr", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("x"),
       QStringLiteral("x")},
      {"format character", 0, Qt::NoModifier, QStringLiteral("\u200D"), QStringLiteral("?")},
      {"control after a letter", 0, Qt::NoModifier, QStringLiteral("a\x01"),
       QStringLiteral("a\u2401")},
      {"line separator after a letter", 0, Qt::NoModifier, QStringLiteral("a\u2028b"),
       QStringLiteral("a\nb")},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), QString()},
      {"Ctrl+letter", Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    view.SetWholeText("");
    QApplication::sendEvent(&view, &press);
    EXPECT_EQ(view.toPlainText(), c.shown);
    EXPECT_EQ(view.TextLength(), view.GetWholeText().size());
  }
  view.SetWholeText(std::string(kTextLimit, 'a'));
  view.moveCursor(QTextCursor::End);
  for (const auto& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QApplication::sendEvent(&view, &press);
    EXPECT_EQ(view.TextLength(), kTextLimit) << c.name;
  }
  // The keys' own work is still done.
  view.SetWholeText("ab");
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("ab"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(view.GetWholeText(), "");
}

TEST_F(PaneTest, UndoTakesBackTheUserButNotInsertAtCaret) {
  Type("ab");
  view.undo();
  EXPECT_EQ(view.GetWholeText(), "");

  Type("ab");
  view.InsertAtCaret("X");
  EXPECT_FALSE(view.document()->isUndoAvailable());
  view.undo();
  EXPECT_EQ(view.GetWholeText(), "abX");

  Type("c");
  view.undo();
  EXPECT_EQ(view.GetWholeText(), "abX");
}

TEST_F(PaneTest, ByteLengthFollowsEveryKindOfEdit) {
  view.SetWholeText("one\r\n" + kChinese + "\r\nthree\rfour\n");
  auto check = [&](const char* step) {
    EXPECT_EQ(view.TextLength(), view.GetWholeText().size()) << step;
  };
  check("load");
  view.moveCursor(QTextCursor::End);
  Type(QStringLiteral("五六"));
  check("typing");
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  check("enter");
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  check("backspace over a line break and a character");
  view.moveCursor(QTextCursor::Start);
  view.moveCursor(QTextCursor::Down, QTextCursor::KeepAnchor);
  view.moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
  Key(Qt::Key_Delete);
  check("deleting across lines");
  view.undo();
  check("undo");
  view.redo();
  check("redo");
  view.selectAll();
  view.Paste(QStringLiteral("a\nb\nc"));
  check("paste over everything");
  view.SetCaret(2);
  view.InsertAtCaret("\r\n\r\n");
  check("insert");
  view.ClearText();
  check("clear");
  EXPECT_EQ(view.TextLength(), 0u);
}

TEST_F(PaneTest, NothingGoesBeyondTheTextLimit) {
  view.SetWholeText(std::string(kTextLimit - 3, 'a'));
  view.moveCursor(QTextCursor::End);
  // Only whole characters go in: of 中文 (4 bytes) the first fits.
  view.InsertAtCaret(kChinese);
  EXPECT_EQ(view.TextLength(), kTextLimit - 1);
  // A line break is two bytes and is never cut.
  view.InsertAtCaret("\r\n");
  EXPECT_EQ(view.TextLength(), kTextLimit - 1);
  Type("xy");
  EXPECT_EQ(view.TextLength(), kTextLimit);
  Type("z");
  view.Paste("pasted");
  view.InsertAtCaret("w");
  const std::string text = view.GetWholeText();
  EXPECT_EQ(text.size(), kTextLimit);
  EXPECT_EQ(text.substr(text.size() - 3), "\xd6\xd0x");

  // Typing over a selection may use the bytes it frees.
  view.SelectAll();
  view.Paste("fresh");
  EXPECT_EQ(view.GetWholeText(), "fresh");
}

TEST_F(PaneTest, LongLinesWrapOnScreenOnly) {
  view.resize(200, 300);
  view.show();
  const std::string line(400, 'w');
  view.SetWholeText(line);
  QTextBlock block = view.document()->firstBlock();
  ASSERT_NE(block.layout(), nullptr);
  QTest::qWait(0);
  EXPECT_GT(block.layout()->lineCount(), 1);
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
  EXPECT_EQ(view.GetWholeText(), line);
}

// Wrapping at word boundaries searches each long run without one to its end for every
// screen line, which costs the square of its length; a pane that holds a block longer
// than BlockBytes::kLongBlock wraps anywhere instead, and goes back once it has none.
// Either way the long line shows wrapped and its bytes stay as they are.
TEST_F(PaneTest, ALongBlockWrapsAnywhereUntilItIsGone) {
  view.resize(200, 300);
  view.show();
  const std::string words = "P1 4500012.345 510023.456 102.100 the first record\r\n";
  const std::string noise(BlockBytes::kLongBlock + 1, 'x');
  view.SetWholeText(words);
  EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

  view.SetCaret(view.TextLength());
  view.InsertAtCaret(noise + "\r\n");
  EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAnywhere);
  QTest::qWait(0);
  const QTextBlock long_ = view.document()->findBlockByNumber(1);
  ASSERT_NE(long_.layout(), nullptr);
  EXPECT_GT(long_.layout()->lineCount(), 1);
  EXPECT_EQ(view.GetWholeText(), words + noise + "\r\n");

  // One character fewer is no long block; the words wrap at their spaces again.
  QTextCursor cursor(long_);
  cursor.deleteChar();
  EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  view.SelectAll();
  view.Paste(QString::fromStdString(noise + noise));
  EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAnywhere);
  view.SelectAll();
  Key(Qt::Key_Delete);
  EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(PaneTest, EveryTextChangeMarksTheDocument) {
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"typing", [&] { Type("a"); }},
      {"ClearText", [&] { view.ClearText(); }},
      {"InsertAtCaret", [&] { view.InsertAtCaret("x"); }},
      {"paste", [&] { view.Paste("p"); }},
      {"undo",
       [&] {
         Type("u");
         doc.SetModifiedFlag(false);
         view.undo();
       }},
  };
  for (const auto& step : steps) {
    view.SetWholeText("text");
    view.moveCursor(QTextCursor::End);
    doc.SetModifiedFlag(false);
    step.change();
    EXPECT_TRUE(view.IsTextModified()) << step.name;
  }
  // Reading the text or moving the caret changes nothing.
  doc.SetModifiedFlag(false);
  view.GetWholeText();
  view.SelectAll();
  view.SetCaret(2);
  view.ScrollToCaret();
  view.SetReadOnly(true);
  view.SetReadOnly(false);
  EXPECT_FALSE(view.IsTextModified());
}

}  // namespace
}  // namespace tevra::test
