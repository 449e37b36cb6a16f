// A port text from the settings is only ever a device name: it never reaches a shell,
// and a name that turns out not to be a terminal is refused without being written to.
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "support/port_map.h"
#include "support/recorded_boxes.h"
#include "support/temp_config.h"
#include "transfer/transfer.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

const std::string kNoPort = "无法创建通讯口!";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens the port as a transfer does; true when it was refused with the one message.
::testing::AssertionResult RefusedWithItsMessage(const std::string& port) {
  RecordedBoxes boxes;
  CommSettings settings;
  settings.m_strPort = port;
  const win::HANDLE h = OpenCommPort(settings);
  if (h != win::INVALID_HANDLE_VALUE) {
    win::CloseHandle(h);
    return ::testing::AssertionFailure() << "opened";
  }
  if (boxes.Texts() != std::vector<std::string>{kNoPort})
    return ::testing::AssertionFailure() << boxes.Texts().size() << " boxes";
  return ::testing::AssertionSuccess();
}

TEST(PortText, ShellWordsAreNeverRun) {
  TempConfig config;
  const std::string marker = (config.dir() / "ran").string();
  const std::string touch = "touch " + marker;
  const std::string texts[] = {
      "$(" + touch + ")",      "`" + touch + "`",
      "COM1; " + touch,        "/dev/null; " + touch,
      "/dev/null && " + touch, "| " + touch,
      "COM1\n" + touch,        "; rm -rf " + config.dir().string(),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(RefusedWithItsMessage(text));
    // The same text as the device that a port name stands for.
    MapPort("COM7", text);
    EXPECT_TRUE(RefusedWithItsMessage("COM7"));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::exists(config.dir()));
  }
}

TEST(PortText, ThingsThatAreNotTerminalsAreRefusedAndLeftAlone) {
  TempConfig config;
  const fs::path file = config.dir() / "points.txt";
  std::ofstream(file) << "P1,1,2\r\n";
  fs::create_symlink(file, config.dir() / "ttyLink");
  const fs::path fifo = config.dir() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socketPath = config.dir() / "socket";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const std::string& port :
       std::vector<std::string>{"/dev/null", "/dev/zero", "/dev/full", fifo.string(),
                                socketPath.string(), (config.dir() / "ttyLink").string(),
                                file.string(), config.dir().string()}) {
    SCOPED_TRACE(port);
    EXPECT_TRUE(RefusedWithItsMessage(port));
    MapPort("COM7", port);
    EXPECT_TRUE(RefusedWithItsMessage("COM7"));
  }
  EXPECT_EQ(ReadAll(file), "P1,1,2\r\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  ::close(listener);
}

}  // namespace
}  // namespace tevra::test
