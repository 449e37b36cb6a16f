/*
 * Shows the program's message boxes as QMessageBox dialogs. The installed presenter turns the
 * type's icon and button bits into Qt's, runs the box on the user-interface thread through
 * RunOnUiThread, and turns the pressed button back into an ID answer. The owner is held in a
 * QPointer, so once the owner is destroyed, later boxes have no owner.
 */
#include "platform/ui/qt_message_box.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_thread.h"

namespace tevra {
namespace {

// MB_ICONEXCLAMATION (0x30), no icon bits and any unlisted value all fall to Warning.
QMessageBox::Icon IconOf(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::Warning;
  }
}

QMessageBox::StandardButtons ButtonsOf(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

int AnswerOf(int button, unsigned type) {
  switch (button) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    // Any other result from exec gives the type's closed-without-choice answer.
    default:
      return DefaultAnswer(type);
  }
}

}  // namespace

void InstallQtMessageBoxPresenter(QWidget* owner, const QString& caption) {
  QPointer<QWidget> guardedOwner(owner);
  SetMessageBoxPresenter([guardedOwner, caption](const std::string& text, unsigned type) {
    // Starts as the default answer, so when RunOnUiThread declines to run the box (abandoned, or
    // no application), the caller still gets the closed-without-choice answer.
    int answer = DefaultAnswer(type);
    RunOnUiThread([&] {
      QMessageBox box(IconOf(type), caption, QString::fromStdString(text), ButtonsOf(type),
                      guardedOwner.data());
      // Closing a Yes/No box without a choice answers No, like the other kinds' Cancel.
      if ((type & MB_TYPEMASK) == MB_YESNO) box.setEscapeButton(QMessageBox::No);
      answer = AnswerOf(box.exec(), type);
    });
    return answer;
  });
}

}  // namespace tevra
