#pragma once
// Dialog data exchange: a dialog's fields go into its controls when it opens and come
// back from them when the user confirms. Each call moves one field in the direction
// that the exchange object names; the first refused control stops the whole exchange,
// and every later call does nothing, so a dialog lists its calls one after another.
#include <cstdint>
#include <optional>

#include <QString>

class QComboBox;
class QLineEdit;

namespace tevra {

class CDataExchange {
 public:
  // true: controls -> fields, validating (OK); false: fields -> controls (opening).
  explicit CDataExchange(bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}

  const bool m_bSaveAndValidate;

  bool Failed() const { return m_bFailed; }
  void Fail() { m_bFailed = true; }

 private:
  bool m_bFailed = false;
};

// The framework's own prompt for a text that is not an integer.
inline constexpr const char* kParseIntPrompt = "请键入一个整数。";

// Drop-down list <-> text. Opening selects the first item, in the order shown, that
// begins with the text without regard to case; an empty text or no such item leaves the
// list without a selection. Confirming yields the selected item's text, or the empty
// text when nothing is selected.
void DDX_CBString(CDataExchange& dx, QComboBox* list, QString& value);

// Edit field <-> signed 32-bit integer. Opening writes the decimal text. Confirming
// reads it with ParseDialogInteger; a refusal shows kParseIntPrompt, puts the focus on
// the field with its whole text selected and fails the exchange.
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::int32_t& value);

// The item that opening would select, or -1.
int FindStringPrefix(const QComboBox* list, const QString& text);

// Reads the first 31 characters: blanks (spaces and tabs), an optional sign, decimal
// digits, blanks, nothing else. Values beyond the 32-bit range become the nearest
// bound. A zero counts only when it is written with a leading "0", so an empty text,
// blanks alone and a signed zero are refused (nullopt).
std::optional<std::int32_t> ParseDialogInteger(const QString& text);

}  // namespace tevra
