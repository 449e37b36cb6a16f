#pragma once
// Answers the program's modal windows as a user would: each step waits for the next
// modal window to come up, records what it said and closes it in its own way.
#include <deque>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace tevra::test {

class ModalAnswerer {
 public:
  ModalAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  // The next message box is answered with this button; its text is recorded.
  void PressButton(QMessageBox::StandardButton button) {
    steps_.push_back([this, button](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return false;
      texts_.append(box->text());
      captions_.append(box->windowTitle());
      box->button(button)->click();
      return true;
    });
  }
  // The next file dialog is given this path (and this filter, where one is named) and
  // accepted; its title is recorded.
  void ChooseFile(const QString& path, const QString& filter = {}) {
    steps_.push_back([this, path, filter](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return false;
      texts_.append(dialog->windowTitle());
      filters_.append(dialog->nameFilters().join(QLatin1Char(';')));
      if (!filter.isEmpty()) dialog->selectNameFilter(filter);
      dialog->selectFile(path);
      // As the dialog's own button does; queued, because accepting may bring up a
      // question of the dialog's own (replace the file?), and this timer does not fire
      // again until its handler returns.
      QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
      return true;
    });
  }
  // The next dialog is accepted as its own OK button would; its title is recorded.
  void Accept() {
    steps_.push_back([this](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog || qobject_cast<QMessageBox*>(modal)) return false;
      texts_.append(dialog->windowTitle());
      dialog->accept();
      return true;
    });
  }
  // The next modal window of any kind is rejected; its title is recorded.
  void Reject() {
    steps_.push_back([this](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog) return false;
      texts_.append(dialog->windowTitle());
      dialog->reject();
      return true;
    });
  }

  // The next modal window is handed to answer, which closes it as a user would; its
  // title is recorded.
  void Handle(std::function<void(QWidget*)> answer) {
    steps_.push_back([this, answer](QWidget* modal) {
      texts_.append(modal->windowTitle());
      answer(modal);
      return true;
    });
  }

  // The next dialog of type D is filled in by fill, which closes it too; its title is
  // recorded.
  template <typename D>
  void Fill(std::function<void(D*)> fill) {
    steps_.push_back([this, fill](QWidget* modal) {
      auto* dialog = qobject_cast<D*>(modal);
      if (!dialog) return false;
      texts_.append(dialog->windowTitle());
      fill(dialog);
      return true;
    });
  }

  const QStringList& Texts() const { return texts_; }
  const QStringList& Captions() const { return captions_; }
  const QStringList& Filters() const { return filters_; }
  bool Done() const { return steps_.empty(); }

 private:
  void Poll() {
    if (steps_.empty()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_) return;
    if (steps_.front()(modal)) {
      last_ = modal;
      steps_.pop_front();
    }
  }

  QTimer timer_;
  std::deque<std::function<bool(QWidget*)>> steps_;
  QPointer<QWidget> last_;
  QStringList texts_;
  QStringList captions_;
  QStringList filters_;
};

}  // namespace tevra::test
