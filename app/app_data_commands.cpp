// The data commands of the application: export, upload text and the plan's picture.
// The points and the plan are the points panel's; printing the plan is in
// app_printing.cpp beside the other printing.
#include <chrono>
#include <cstdint>

#include <QEventLoop>
#include <QTimer>

#include "app/file_output.h"
#include "app/main_frame.h"
#include "app/plan_output.h"
#include "app/points_export.h"
#include "app/site_fit_dialog.h"
#include "app/tevra_app.h"
#include "app/upload_text.h"
#include "platform/ui/message_box.h"
#include "view/points/plan_widget.h"
#include "view/points/points_panel.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra {
namespace {

// Far longer than reading the largest text the editor holds takes.
constexpr std::chrono::seconds kReadWait{10};

}  // namespace

// The panel reads only while it is shown, and a reading that was running when the
// command came may predate the last keystrokes: the command waits for a reading of the
// text as it stands now (or of more, where a download adds lines meanwhile).
bool CTEVRAApp::UpdatePointsPanel() {
  const std::uint64_t now = m_pPointsPanel->TextVersion();
  if (!m_pPointsPanel->Shows(now)) {
    QEventLoop loop;
    connect(m_pPointsPanel, &CPointsPanel::pointsChanged, &loop, [this, &loop, now] {
      if (m_pPointsPanel->Shows(now)) loop.quit();
    });
    QTimer::singleShot(kReadWait, &loop, &QEventLoop::quit);
    m_pPointsPanel->Refresh();
    if (!m_pPointsPanel->Shows(now)) loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (m_pPointsPanel->Shows(now)) return true;
  AfxMessageBox("坐标点还没有读完，请稍后再试。", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// A copy: a reading that ends while a dialog is open replaces the panel's points.
std::vector<survey::Point> CTEVRAApp::PanelPoints() const { return m_pPointsPanel->Points(); }

survey::LinearUnit CTEVRAApp::PanelUnit() const { return m_pPointsPanel->Unit(); }

PlanPainter CTEVRAApp::PanelPlan() const {
  return [panel = m_pPointsPanel](QPainter& painter, const QRectF& target) {
    panel->DrawPlan(painter, target);
  };
}

// Twice the plan's size on the screen, as a screen of twice the density would show it.
QSize CTEVRAApp::PanelPlanSize() const { return m_pPointsPanel->Plan()->size() * 2; }

// The plan commands save or print what the user sees, so the panel shows first.
bool CTEVRAApp::ShowPlan() {
  if (m_pPointsPanel->isHidden()) OnDataPoints();
  if (!UpdatePointsPanel()) return false;
  if (!m_pPointsPanel->Points().empty()) return true;
  AfxMessageBox("平面图上没有坐标点。", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// A file too large for the editor goes to the panel alone; the panel shows it once it
// has been read, and says why where it cannot (CreatePointsPanel shows that box).
// Both are barred while a download holds the pane, whose lines the panel then follows;
// a trigger queued before it began finds nothing to do.
void CTEVRAApp::OnDataOpenPoints() {
  if (m_pView->isReadOnly()) return;
  QString path;
  if (!PromptOpenPointsFile(m_pMainFrame.get(), QStringLiteral("打开坐标文件"), path)) return;
  if (m_pPointsPanel->isHidden()) OnDataPoints();
  m_pPointsPanel->OpenFile(path);
}

void CTEVRAApp::OnDataEditorPoints() {
  if (m_pView->isReadOnly()) return;
  if (m_pPointsPanel->isHidden()) OnDataPoints();
  m_pPointsPanel->ShowEditorText();
}

// The fit takes the points as read: parameters already in use are taken off first, so
// that a second fit is not made on the first one's grid values.
void CTEVRAApp::OnDataSiteFit() {
  if (m_pPointsPanel->isHidden()) OnDataPoints();
  if (!UpdatePointsPanel()) return;
  if (m_pPointsPanel->Points().empty()) {
    AfxMessageBox("没有坐标点可以转换。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CSiteFitDialog dialog(m_pPointsPanel->LocalPoints(), m_pMainFrame.get());
  if (dialog.exec() != QDialog::Accepted || !dialog.Fit()) return;
  m_pPointsPanel->SetSite(dialog.Fit()->parameters, dialog.Description());
}

void CTEVRAApp::OnDataExport() {
  if (!UpdatePointsPanel()) return;
  const std::vector<survey::Point> points = PanelPoints();
  ExportPoints(m_pMainFrame.get(), points, PanelUnit(), m_pPointsPanel->Crs());
}

void CTEVRAApp::OnDataUploadText() {
  // Also reached by key or a queued trigger while a download runs.
  if (m_pView->isReadOnly()) return;
  if (!UpdatePointsPanel()) return;
  const std::vector<survey::Point> points = PanelPoints();
  const std::optional<std::string> text = MakeUploadText(m_pMainFrame.get(), points, PanelUnit());
  if (!text || !SaveModified()) return;
  // A new document as 新建 makes it, holding the text as if it had been typed, so that
  // closing or replacing it asks first.
  m_pDocument->OnNewDocument();
  m_pView->SetWholeText(*text);
  m_pDocument->SetModifiedFlag(true);
}

void CTEVRAApp::OnDataSavePlan() {
  if (!ShowPlan()) return;
  SavePlanPicture(m_pMainFrame.get(), PanelPlan(), PanelPlanSize());
}

}  // namespace tevra
