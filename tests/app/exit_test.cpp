// Leaving the program: the question about unsaved text, then the profile is written.
// In a binary of its own, because leaving stops every later call onto the window.
#include <gtest/gtest.h>

#include "app/profile.h"
#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "shell_fixture.h"

namespace tevra::test {
namespace {

TEST(Exit, CancelKeepsTheWindowNoLeavesAndWritesTheProfile) {
  EnsureApplication();
  TempConfig config;
  const auto file = config.dir() / "a.txt";
  WriteFile(file, "A");
  CTEVRAApp app;
  ASSERT_TRUE(app.InitInstance({Q(file)}));
  app.View()->insertPlainText(QStringLiteral("more"));
  {
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::Cancel);
    app.OnAppExit();
    EXPECT_EQ(answers.Texts(), QStringList({"将改动保存到 a.txt？"}));
  }
  EXPECT_TRUE(app.MainFrame()->isVisible());
  EXPECT_EQ(GetProfileString("Recent File List", QStringLiteral("File1")), QString());
  {
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::No);
    app.OnAppExit();
    EXPECT_TRUE(answers.Done());
  }
  EXPECT_FALSE(app.MainFrame()->isVisible());
  EXPECT_EQ(GetProfileString("Recent File List", QStringLiteral("File1")), Q(file));
  EXPECT_EQ(ReadFile(file), "A");
}

}  // namespace
}  // namespace tevra::test
