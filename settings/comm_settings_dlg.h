#pragma once
// The communication settings dialog: six drop-down lists and two integer fields bound to
// its own copy of the settings by dialog data exchange. It adds nothing beyond that
// exchange: OK exchanges and closes, Cancel (also Esc and the close box) just closes.
#include <map>
#include <vector>

#include <QDialog>

#include "platform/ui/dialog_data_exchange.h"
#include "settings/comm_settings.h"

class QComboBox;
class QLineEdit;

namespace tevra {

// The eight fields are the dialog's copy of the settings; their texts are bytes in code
// page 936, as the settings hold them.
class CCommSettingsDlg : public QDialog, public CommSettings {
  Q_OBJECT

 public:
  // With an owner the dialog is centred over it and the owner takes no input while the
  // dialog runs.
  explicit CCommSettingsDlg(QWidget* owner = nullptr);
  ~CCommSettingsDlg() override;

  // Opens the dialog and waits until it closes: IDOK or IDCANCEL.
  int DoModal();
  // Fills the lists and exchanges the fields into the controls, with the focus on OK;
  // DoModal calls it before showing. False when the exchange failed.
  bool OnInitDialog();

  // The control with the given id, null for none (labels share IDC_STATIC).
  QWidget* GetDlgItem(int id) const;
  // Every control, in template order.
  const std::vector<QWidget*>& Controls() const { return m_controls; }

 public slots:
  void OnOK();
  void OnCancel();

 protected:
  virtual void DoDataExchange(CDataExchange& dx);
  // Enter on the default button, and QDialog's own ways to accept or dismiss (Esc, the
  // close box), lead to OnOK and OnCancel.
  void accept() override;
  void reject() override;

 private:
  bool UpdateData(bool saveAndValidate);
  QComboBox* List(int id) const;
  QLineEdit* Edit(int id) const;

  std::vector<QWidget*> m_controls;
  std::map<int, QWidget*> m_byId;
};

// Said when the store could not take the settings (UTF-8).
constexpr const char* kSettingsNotStored =
    "无法保存通讯参数。所选的参数在本次运行中仍然有效，下次启动时将不再保留。";

// The settings command: runs the dialog over the record, copies all eight fields back
// whichever way it closed, and stores them. A store that fails says so in a box; the
// record keeps the dialog's values all the same.
void RunCommSettingsDialog(CommSettings& record, QWidget* owner);

}  // namespace tevra
