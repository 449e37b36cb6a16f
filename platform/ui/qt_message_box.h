#pragma once
// Shows AfxMessageBox calls as QMessageBox, from any thread.
#include <QString>

class QWidget;

namespace tevra {

// Installs the QMessageBox presenter: the given caption, the exclamation icon unless
// the type names another, owned (and made modal) by owner. A call from another thread
// shows its box on the user-interface thread and waits for the answer. Once owner is
// destroyed, boxes have no owner.
void InstallQtMessageBoxPresenter(QWidget* owner, const QString& caption);

}  // namespace tevra
