// A file name from the command line is only ever opened as a file: a name that looks
// like a switch (after "--") or is full of shell characters opens that very file, and
// nothing in it is run.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/shell_fixture.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

// Relative names are taken from the current folder: run in the temporary one.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST(CommandLineFiles, NamesOpenAsFilesAndNothingRuns) {
  EnsureApplication();
  TempConfig config;
  InFolder here(config.dir());
  const fs::path marker = config.dir() / "ran";
  struct Case {
    QStringList args;
    std::string file;  // the file that must be open afterwards
  };
  const Case cases[] = {
      {{"--", "-p"}, "-p"},
      {{"--", "--help"}, "--help"},
      {{"--", "/p"}, "/p"},
      // Run in this folder, any of these would leave the marker "ran" here.
      {{"$(touch ran).txt"}, "$(touch ran).txt"},
      {{"; touch ran"}, "; touch ran"},
      {{"`touch ran`|x&y>z.txt"}, "`touch ran`|x&y>z.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = config.dir() / c.file;
    const std::string contents = "L1 " + c.file + "\r\nL2";
    WriteFile(file, contents);
    CTEVRAApp app;
    ASSERT_TRUE(app.InitInstance(c.args));
    EXPECT_EQ(app.View()->toPlainText().toStdString(), "L1 " + c.file + "\nL2");
    EXPECT_EQ(fs::canonical(app.Document()->GetPathName().toStdString()), fs::canonical(file));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(ReadFile(file), contents);
    fs::remove(file);
  }
}

}  // namespace
}  // namespace tevra::test
