// The per-user store cannot be written at all: the view still starts with the default
// settings, a changed record stays in memory for the next transfer, the save reports
// its failure (the settings command shows the box) and nothing is created in the
// store's place.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "settings/comm_settings.h"
#include "support/recorded_boxes.h"
#include "support/temp_config.h"
#include "view/tevra_view.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

struct BrokenStore {
  const char* name;
  std::function<void(const TempConfig&)> breakIt;
  std::function<bool(const TempConfig&)> stillBroken;
};

TEST(UnwritableStore, SettingsWorkInMemoryAndNothingIsShown) {
  const BrokenStore cases[] = {
      {"store file is a folder", [](const TempConfig& c) { fs::create_directories(c.storeFile()); },
       [](const TempConfig& c) { return fs::is_directory(c.storeFile()); }},
      {"store folder is a file",
       [](const TempConfig& c) { std::ofstream(c.storeFile().parent_path()) << "x"; },
       [](const TempConfig& c) { return fs::is_regular_file(c.storeFile().parent_path()); }},
      // Not even root may create folders here.
      {"configuration home cannot hold folders",
       [](const TempConfig&) { setenv("XDG_CONFIG_HOME", "/proc/self", 1); },
       [](const TempConfig&) { return !fs::exists("/proc/self/tevra"); }},
  };
  for (const BrokenStore& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfig config;
    c.breakIt(config);
    RecordedBoxes boxes;

    CTEVRAView view;
    EXPECT_EQ(view.CopyCommSettings(), CommSettings());
    CommSettings changed = view.CopyCommSettings();
    changed.m_strPort = "COM4";
    changed.m_nTimeout = 30;
    EXPECT_FALSE(changed.SaveCommSettings());
    view.StoreCommSettings(changed);
    EXPECT_EQ(view.CopyCommSettings(), changed);

    CommSettings reloaded;
    reloaded.LoadCommSettings();
    EXPECT_EQ(reloaded, CommSettings());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(c.stillBroken(config));
  }
}

}  // namespace
}  // namespace tevra::test
