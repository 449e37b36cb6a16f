// String values through a key handle that closes itself: any length, strings only.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/string_value.h"
#include "store_helpers.h"
#include "support/temp_config.h"

namespace tevra::win {
namespace {

using namespace std::string_literals;

// Every value in these tests is stored under this one key of the fresh config.
constexpr const char* kKey = "Software\\TEVRA\\Strings";

TEST(StringValue, TextsOfAnyLengthGoAndComeBack) {
  test::TempConfig config;
  // Covers the empty text, a 255-byte text, texts over 300 and 5000 bytes, and bytes that are not
  // ASCII.
  const std::vector<std::string> texts = {
      "",
      "/dev/ttyUSB0",
      std::string(255, 'a'),
      "/home/" + std::string(300, 'p') + "/job.txt",
      std::string(5000, 'z'),
      "\xCA\xFD\x5C\xBC\xC6"s,
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string name = "v" + std::to_string(i);
    ASSERT_EQ(WriteStringValue(kKey, name.c_str(), texts[i]), ERROR_SUCCESS) << name;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The names are read back as "V0", "V1"… after being written as "v0"…, so this also checks
    // that value names match whatever their case.
    const std::string name = "V" + std::to_string(i);
    EXPECT_EQ(ReadStringValue(kKey, name.c_str()), texts[i]) << name;
  }
  // Seen through the raw helper, the written string carries its terminating zero.
  EXPECT_EQ(test::GetValue(kKey, "v1"), (test::StoredValue{REG_SZ, "/dev/ttyUSB0\0"s}));
}

// String types are read. A string with no terminator is read whole, and one with a zero inside is
// cut at its first zero. DWORD, binary and multi-string values, a missing value and a missing key
// all give nullopt.
TEST(StringValue, OnlyStringTypesAreRead) {
  test::TempConfig config;
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
    std::optional<std::string> read;
  } cases[] = {
      {"expand", REG_EXPAND_SZ, "%HOME%\0"s, "%HOME%"},
      {"no terminator", REG_SZ, "COM1"s, "COM1"},
      {"zero inside", REG_SZ, "a\0b\0"s, "a"},
      {"dword", REG_DWORD, "\x2F\0\0\0"s, std::nullopt},
      {"binary", REG_BINARY, "/dev/x\0"s, std::nullopt},
      {"multi", REG_MULTI_SZ, "/a\0\0"s, std::nullopt},
  };
  for (const auto& c : cases)
    ASSERT_EQ(test::PutValue(kKey, c.name, c.type, c.data), ERROR_SUCCESS);
  for (const auto& c : cases) EXPECT_EQ(ReadStringValue(kKey, c.name), c.read) << c.name;
  EXPECT_EQ(ReadStringValue(kKey, "missing"), std::nullopt);
  EXPECT_EQ(ReadStringValue("Software\\TEVRA\\Nowhere", "expand"), std::nullopt);
}

// Open on a missing key fails and reports ERROR_FILE_NOT_FOUND. A move leaves the source empty,
// and the handle is closed when its holder leaves scope, so closing the raw handle again is
// refused.
TEST(StringValue, KeyClosesItselfAndSaysWhyItDidNotOpen) {
  test::TempConfig config;
  HKEY raw = nullptr;
  {
    const ScopedKey missing = ScopedKey::Open(kKey);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.status(), ERROR_FILE_NOT_FOUND);
    ScopedKey key = ScopedKey::Create(kKey);
    ASSERT_TRUE(key);
    ScopedKey moved = std::move(key);
    EXPECT_FALSE(key);
    raw = moved.get();
    EXPECT_EQ(moved.WriteString("v", "x"), ERROR_SUCCESS);
  }
  EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE) << "still open after its scope";
}

}  // namespace
}  // namespace tevra::win
