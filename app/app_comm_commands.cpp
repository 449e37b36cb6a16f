// The three communication commands: the routing ends at the view, whose settings and
// pane they work on.
#include "app/main_frame.h"
#include "app/tevra_app.h"
#include "settings/comm_settings_dlg.h"
#include "transfer/transfer.h"
#include "view/tevra_view.h"

namespace tevra {

void CTEVRAApp::OnCommUpload() {
  m_pView->m_strSendText = m_pView->GetWholeText();
  tevra::OnCommUpload(*m_pView, m_pView->CopyCommSettings());
}

void CTEVRAApp::OnCommDownload() { tevra::OnCommDownload(*m_pView, m_pView->CopyCommSettings()); }

void CTEVRAApp::OnCommSettings() {
  CommSettings settings = m_pView->CopyCommSettings();
  RunCommSettingsDialog(settings, m_pMainFrame.get());
  m_pView->StoreCommSettings(settings);
}

}  // namespace tevra
