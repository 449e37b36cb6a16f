// The three communication commands: they work on this view's settings and pane, so
// the command routing ends here.
#include <QWidget>

#include "settings/comm_settings_dlg.h"
#include "transfer/transfer.h"
#include "view/tevra_view.h"

namespace tevra {

void CTEVRAView::OnCommUpload() {
  tevra::OnCommUpload(*this, CopyCommSettings(), &m_strSendText, m_pProgress);
}

void CTEVRAView::OnCommDownload() { tevra::OnCommDownload(*this, CopyCommSettings(), m_pProgress); }

// The dialog's fields are stored whichever button closed it.
void CTEVRAView::OnCommSettings() {
  CommSettings settings = CopyCommSettings();
  RunCommSettingsDialog(settings, window());
  StoreCommSettings(settings);
}

}  // namespace tevra
