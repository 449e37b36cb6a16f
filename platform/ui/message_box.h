#pragma once
// The one message-box call of the program. It knows no widgets: the program installs
// how a box is shown (the Qt presenter of the main window), tests install one that
// records the texts and answers. Callable from any thread.
#include <functional>
#include <string>

namespace tevra {

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// text is UTF-8. Returns the button that closed the box.
using MessageBoxPresenter = std::function<int(const std::string& text, unsigned type)>;

// Replaces the presenter; returns the previous one. Without one, boxes are not shown
// and the call answers as if the box had been closed without a choice.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Once the main window is gone no box may appear: from then on every call answers at
// once without showing anything. Not undone.
void SuppressMessageBoxes();

int AfxMessageBox(const std::string& text, unsigned type = MB_OK);

// The answer a box gives when it is closed without a choice (or suppressed):
// IDOK for MB_OK, IDNO for MB_YESNO, IDCANCEL for the kinds that have Cancel.
int DefaultAnswer(unsigned type);

}  // namespace tevra
