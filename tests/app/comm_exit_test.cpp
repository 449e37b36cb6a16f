// Closing the main window while a download waits for more lines. A binary of its own:
// leaving cancels transfers and window calls for the rest of the process.
#include <chrono>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include <QAction>

#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "platform/ui/message_box.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"
#include "support/wait_until.h"
#include "tools/station_process.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra::test {
namespace {

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

TEST(CommExit, ClosingTheWindowStopsARunningDownloadWhenToldAndReleasesThePort) {
  EnsureApplication();
  TempConfig config;
  WriteFile(config.dir() / "points.txt", "P1\nP2\n");
  // No end mark: only the program's exit can end this download.
  StationProcess station({"--com", "4", "send", (config.dir() / "points.txt").string(), "--now"});
  const std::string path = station.Path();
  ASSERT_TRUE(WaitUntil([&] { return PortMapValue(4) == path; }));

  CTEVRAApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CommSettings settings = app.View()->CopyCommSettings();
  settings.m_strPort = "COM4";
  settings.m_nTimeout = 0;
  app.View()->StoreCommSettings(settings);

  // Every box that reaches the screen, noted before the window's own presenter shows it.
  std::mutex mutex;
  QStringList asked;
  MessageBoxPresenter shown;
  shown = SetMessageBoxPresenter([&](const std::string& text, unsigned type) {
    {
      std::lock_guard lock(mutex);
      asked.append(QString::fromStdString(text));
    }
    return shown(text, type);
  });

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  app.MainFrame()->GetAction(ID_COMM_DOWNLOAD)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return app.View()->GetWholeText() == "P1\r\nP2\r\n"; },
                        std::chrono::seconds(20), Pump));
  ASSERT_EQ(LiveTransferCount(), 1u);

  // Closing asks whether to stop the download (是), then about the text it left, which
  // is not saved.
  answers.PressButton(QMessageBox::Yes);
  answers.PressButton(QMessageBox::No);
  app.MainFrame()->close();

  EXPECT_FALSE(app.MainFrame()->isVisible());
  EXPECT_EQ(LiveTransferCount(), 0u);
  // The station saw the port closed.
  EXPECT_EQ(station.WaitForExit(), 0);
  for (int i = 0; i < 20; ++i) Pump();
  // Nothing after the save prompt: the stopped download's ending shows no box.
  const QStringList expected(
      {texts::kDownloadPrompt, "正在下载。要停止下载并关闭窗口吗？", "将改动保存到 无标题？"});
  EXPECT_EQ(answers.Texts(), expected);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(asked, expected);
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  SetMessageBoxPresenter(shown);
}

}  // namespace
}  // namespace tevra::test
