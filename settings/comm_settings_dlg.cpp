#include "settings/comm_settings_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "platform/comm/port_device.h"
#include "platform/ui/message_box.h"
#include "settings/comm_settings.h"
#include "settings/comm_settings_dlg_template.h"

namespace tevra {
namespace {

// The lists only ever hold ASCII items, so no byte of a stored text beyond ASCII can
// begin one; Latin-1 keeps every byte as one distinct character and folds none of them
// onto an ASCII letter.
QString FromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text) { return text.toLatin1().toStdString(); }

void ExchangeText(CDataExchange& dx, QComboBox* list, std::string& field) {
  QString text = FromBytes(field);
  DDX_CBString(dx, list, text);
  if (dx.m_bSaveAndValidate && !dx.Failed()) field = ToBytes(text);
}

// A sorted list places each added item before the first one that sorts after it,
// letters compared without regard to case.
void AddSortedString(QComboBox* list, const QString& item) {
  int at = 0;
  while (at < list->count() && QString::compare(list->itemText(at), item, Qt::CaseInsensitive) <= 0)
    ++at;
  list->insertItem(at, item);
}

// Each port item's tooltip says which device the name stands for at the moment the
// dialog opens; the list itself stays the fixed COM1 ... COM6.
constexpr const char* kNoDevice = "没有设备";
constexpr const char* kFromPortMap = "端口映射";

QString PortToolTip(const std::optional<win::PortDevice>& device) {
  const QString map = QString::fromUtf8(kFromPortMap);
  if (!device) return QString::fromUtf8(kNoDevice);
  const QString path = QString::fromLocal8Bit(device->path.c_str());
  if (!device->present) {
    // A port map entry whose device is not plugged in: say both.
    return QString::fromUtf8(kNoDevice) +
           (device->fromPortMap ? QStringLiteral(" (%1: %2)").arg(map, path) : QString());
  }
  QString text = path;
  if (!device->description.empty())
    text += QStringLiteral(" — ") + QString::fromStdString(device->description);
  if (device->fromPortMap) text += QStringLiteral(" (%1)").arg(map);
  return text;
}

void SetPortToolTips(QComboBox* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i) names.push_back(ToBytes(list->itemText(i)));
  const auto devices = win::FindPortDevices(names);
  for (int i = 0; i < list->count(); ++i)
    list->setItemData(i, PortToolTip(devices[static_cast<std::size_t>(i)]), Qt::ToolTipRole);
}

}  // namespace

CCommSettingsDlg::CCommSettingsDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromUtf8(kCommSettingsTemplate.caption));
  QFont font = QApplication::font();
  font.setPointSize(kCommSettingsTemplate.pointSize);
  setFont(font);
  const DialogUnits units(font);

  QWidget* previousStop = nullptr;
  for (const DialogControl& c : kCommSettingsControls) {
    const QString text = QString::fromUtf8(c.text);
    QRect place = units.Map(c.x, c.y, c.cx, c.cy);
    QWidget* widget = nullptr;
    switch (c.kind) {
      case DialogControl::Kind::DefaultButton:
      case DialogControl::Kind::Button: {
        auto* button = new QPushButton(text, this);
        button->setDefault(c.kind == DialogControl::Kind::DefaultButton);
        connect(button, &QPushButton::clicked, this,
                c.id == IDOK ? &CCommSettingsDlg::OnOK : &CCommSettingsDlg::OnCancel);
        widget = button;
        break;
      }
      case DialogControl::Kind::Label: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
      case DialogControl::Kind::DropDownList: {
        auto* list = new QComboBox(this);
        list->setEditable(false);
        // The template's height counts the dropped-down part; the closed box keeps the
        // height of one line, and the drop-down shows as many items as fit below it.
        const int closed = std::min(list->sizeHint().height(), place.height());
        const int itemHeight = std::max(1, list->fontMetrics().height());
        list->setMaxVisibleItems(std::max(1, (place.height() - closed) / itemHeight));
        place.setHeight(closed);
        widget = list;
        break;
      }
      case DialogControl::Kind::Edit:
        widget = new QLineEdit(this);
        break;
    }
    widget->setGeometry(place);
    m_controls.push_back(widget);
    if (c.id != IDC_STATIC) m_byId[c.id] = widget;
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previousStop) QWidget::setTabOrder(previousStop, widget);
      previousStop = widget;
    }
  }
  setFixedSize(units.X(kCommSettingsTemplate.cx), units.Y(kCommSettingsTemplate.cy));
}

CCommSettingsDlg::~CCommSettingsDlg() = default;

QWidget* CCommSettingsDlg::GetDlgItem(int id) const {
  auto found = m_byId.find(id);
  return found == m_byId.end() ? nullptr : found->second;
}

QComboBox* CCommSettingsDlg::List(int id) const { return static_cast<QComboBox*>(GetDlgItem(id)); }
QLineEdit* CCommSettingsDlg::Edit(int id) const { return static_cast<QLineEdit*>(GetDlgItem(id)); }

void CCommSettingsDlg::DoDataExchange(CDataExchange& dx) {
  ExchangeText(dx, List(IDC_PORT), m_strPort);
  ExchangeText(dx, List(IDC_BAUDRATE), m_strBaudRate);
  ExchangeText(dx, List(IDC_BYTESIZE), m_strByteSize);
  ExchangeText(dx, List(IDC_PARITY), m_strParity);
  ExchangeText(dx, List(IDC_STOPBITS), m_strStopBits);
  ExchangeText(dx, List(IDC_FLOWCONTROL), m_strFlowControl);
  DDX_Text(dx, Edit(IDC_TIMEOUT), m_nTimeout);
  DDX_Text(dx, Edit(IDC_DELAY), m_nDelay);
}

bool CCommSettingsDlg::UpdateData(bool saveAndValidate) {
  CDataExchange dx(saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

bool CCommSettingsDlg::OnInitDialog() {
  for (const DialogListItems& list : kCommSettingsListItems) {
    QComboBox* box = List(list.id);
    box->clear();
    for (const char* item : list.items)
      if (item) AddSortedString(box, QString::fromLatin1(item));
  }
  SetPortToolTips(List(IDC_PORT));
  const bool exchanged = UpdateData(false);
  GetDlgItem(IDOK)->setFocus(Qt::OtherFocusReason);
  return exchanged;
}

int CCommSettingsDlg::DoModal() {
  if (!OnInitDialog()) return -1;
  return exec();
}

void CCommSettingsDlg::OnOK() {
  if (UpdateData(true)) done(IDOK);
}

void CCommSettingsDlg::OnCancel() { done(IDCANCEL); }

void CCommSettingsDlg::accept() { OnOK(); }
void CCommSettingsDlg::reject() { OnCancel(); }

void RunCommSettingsDialog(CommSettings& record, QWidget* owner) {
  CCommSettingsDlg dlg(owner);
  static_cast<CommSettings&>(dlg) = record;
  dlg.DoModal();  // closed by OK or Cancel alike: the fields say what to keep
  record = static_cast<const CommSettings&>(dlg);
  if (!record.SaveCommSettings()) AfxMessageBox(kSettingsNotStored, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace tevra
