#pragma once
// Runs the settings command for real (modal dialog, store in a temporary folder) and
// lets a test act on the open dialog while the command waits for it to close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "settings/comm_settings.h"
#include "settings/comm_settings_dlg.h"
#include "settings/comm_settings_dlg_template.h"
#include "support/recorded_boxes.h"
#include "support/temp_config.h"

namespace tevra::test {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "settings_dialog_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};

class DialogTest : public ::testing::Test {
 protected:
  using Script = std::function<void(CCommSettingsDlg&)>;

  // The script must close the dialog; one that leaves it open fails the test.
  void Run(CommSettings& record, const Script& script) {
    bool scripted = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<CCommSettingsDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr) << "the settings dialog is not open";
      script(*dlg);
      scripted = true;
      if (dlg->isVisible()) {
        ADD_FAILURE() << "the dialog is still open";
        dlg->done(IDCANCEL);
      }
    });
    RunCommSettingsDialog(record, nullptr);
    EXPECT_TRUE(scripted);
  }

  static CommSettings Stored() {
    CommSettings stored;
    stored.LoadCommSettings();
    return stored;
  }

  static QComboBox* List(CCommSettingsDlg& dlg, int id) {
    return qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
  }
  static QLineEdit* Edit(CCommSettingsDlg& dlg, int id) {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
  }
  static QPushButton* Button(CCommSettingsDlg& dlg, int id) {
    return qobject_cast<QPushButton*>(dlg.GetDlgItem(id));
  }
  static void Pick(CCommSettingsDlg& dlg, int id, const char* item) {
    QComboBox* list = List(dlg, id);
    const int index = list->findText(QString::fromLatin1(item));
    ASSERT_GE(index, 0) << item;
    list->setCurrentIndex(index);
  }

  TempConfig config_;
  RecordedBoxes boxes_;
};

}  // namespace tevra::test
