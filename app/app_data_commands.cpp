// The data commands of the application: export, upload text and the plan's picture.
// The points and the plan are the points panel's; printing the plan is in
// app_printing.cpp beside the other printing.
#include "app/main_frame.h"
#include "app/plan_output.h"
#include "app/points_export.h"
#include "app/tevra_app.h"
#include "app/upload_text.h"
#include "platform/ui/message_box.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra {

void CTEVRAApp::OnDataExport() { ExportPoints(m_pMainFrame.get(), PanelPoints(), PanelUnit()); }

void CTEVRAApp::OnDataUploadText() {
  // Also reached by key or a queued trigger while a download runs.
  if (m_pView->isReadOnly()) return;
  const std::optional<std::string> text = MakeUploadText(m_pMainFrame.get(), PanelPoints(),
                                                         PanelUnit());
  if (!text || !SaveModified()) return;
  // A new document as 新建 makes it, holding the text as if it had been typed, so that
  // closing or replacing it asks first.
  m_pDocument->OnNewDocument();
  m_pView->SetWholeText(*text);
  m_pDocument->SetModifiedFlag(true);
}

void CTEVRAApp::OnDataSavePlan() {
  if (PanelPoints().empty()) {
    AfxMessageBox("平面图上没有坐标点。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SavePlanPicture(m_pMainFrame.get(), PanelPlan(), PanelPlanSize());
}

}  // namespace tevra

// Until the points panel is in the window.
namespace tevra {
std::span<const survey::Point> CTEVRAApp::PanelPoints() const { return {}; }
survey::LinearUnit CTEVRAApp::PanelUnit() const { return survey::LinearUnit::Unknown; }
PlanPainter CTEVRAApp::PanelPlan() const {
  return [](QPainter&, const QRectF&) {};
}
QSize CTEVRAApp::PanelPlanSize() const { return {}; }
}  // namespace tevra
