/*
 * Tests how the serial settings are loaded from and saved to the per-user store, which is reached
 * through Win32-style registry calls under one key. The fixture gives each test a fresh
 * TempConfig. PutText and PutValue seed values, and Loaded() then reads them into a record
 * pre-filled with sentinels, so any field that a load fails to set shows up. The cases cover a
 * missing key, missing values, trimming and length limits, atoi-style numbers, value types, name
 * case, the exact file text, a single-write save, and stores that refuse writes or are read-only.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../registry/as_other_user.h"
#include "../registry/store_helpers.h"
#include "platform/registry/store_write_seam.h"
#include "settings/comm_settings.h"
#include "support/temp_config.h"

namespace tevra {
namespace {

using namespace std::string_literals;
using test::GetValue;
using test::PutValue;
using test::StoredValue;
using win::REG_SZ;

// This key is shared by the tests and the settings code. In the store file it appears as a section
// under HKEY_CURRENT_USER.
constexpr const char* kKey = "Software\\TEVRA\\TotalStation";

// "unset" and -99 are not defaults. A test that compares the result with CommSettings() or an
// empty record therefore catches any load that leaves a field untouched.
CommSettings Loaded() {
  CommSettings settings;
  settings.m_strPort = "unset";  // loading must replace whatever was there
  settings.m_nTimeout = -99;
  settings.LoadCommSettings();
  return settings;
}

// The text is stored as REG_SZ with an explicit terminating zero, matching what a save writes (for
// example "300\0"). An ASSERT in a void helper returns only from this helper, so the calling test
// goes on.
void PutText(const char* name, const std::string& text) {
  ASSERT_EQ(PutValue(kKey, name, REG_SZ, text + '\0'), win::ERROR_SUCCESS);
}

// gtest builds the fixture anew for each TEST_F, so every test starts with a TempConfig and store
// of its own.
class CommSettingsStore : public ::testing::Test {
 protected:
  test::TempConfig config_;
};

// With no key at all, a load gives the constructor defaults. Listing each field also pins down
// what those defaults are.
TEST_F(CommSettingsStore, NoKeyGivesTheDefaults) {
  CommSettings settings = Loaded();
  EXPECT_EQ(settings, CommSettings());
  EXPECT_EQ(settings.m_strPort, "COM1");
  EXPECT_EQ(settings.m_strBaudRate, "9600");
  EXPECT_EQ(settings.m_strByteSize, "8");
  EXPECT_EQ(settings.m_strParity, "None");
  EXPECT_EQ(settings.m_strStopBits, "1");
  EXPECT_EQ(settings.m_strFlowControl, "XonXoff");
  EXPECT_EQ(settings.m_nTimeout, 10);
  EXPECT_EQ(settings.m_nDelay, 100);
}

// Here the key exists but holds no values. Every field is still read, and each comes back empty or
// zero rather than keeping its sentinel or falling back to a default. Adding one value then
// changes only its own field.
TEST_F(CommSettingsStore, EveryReadReplacesItsFieldEvenWhenTheValueIsMissing) {
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, kKey, 0, "", 0, win::KEY_WRITE, nullptr,
                                 &key, nullptr),
            win::ERROR_SUCCESS);
  win::RegCloseKey(key);
  CommSettings empty;
  empty.m_strPort = empty.m_strBaudRate = empty.m_strByteSize = "";
  empty.m_strParity = empty.m_strStopBits = empty.m_strFlowControl = "";
  empty.m_nTimeout = empty.m_nDelay = 0;
  EXPECT_EQ(Loaded(), empty);

  PutText("port", "COM3");
  CommSettings onlyPort = empty;
  onlyPort.m_strPort = "COM3";
  EXPECT_EQ(Loaded(), onlyPort);
}

// The value names are as the store spells them, with "Xonoff" for flow control. The aggregate
// follows the field order port, baud rate, byte size, parity, stop bits, flow control, time-out,
// delay. A negative delay is kept as it is.
TEST_F(CommSettingsStore, EachValueGoesToItsOwnField) {
  PutText("port", "/dev/ttyUSB0");
  PutText("baudrate", "115200");
  PutText("bytesize", "7");
  PutText("parity", "Even");
  PutText("stopbits", "2");
  PutText("Xonoff", "None");
  PutText("timeout", "25");
  PutText("delay", "-40");
  CommSettings expected{"/dev/ttyUSB0", "115200", "7", "Even", "2", "None", 25, -40};
  EXPECT_EQ(Loaded(), expected);
}

// Trimming cuts spaces in front and spaces or line feeds behind, so "\r" and a leading tab stay.
// For length: 254 characters plus the zero make 255 bytes and load whole, while 255 characters
// need 256 bytes and the field comes back empty rather than cut short.
TEST_F(CommSettingsStore, StoredTextsLoadTrimmed) {
  struct Case {
    std::string stored;
    std::string port;
  };
  const Case cases[] = {
      {"  COM2 \n", "COM2"},
      {"COM2\r\n", "COM2\r"},
      {"\tCOM2", "\tCOM2"},
      {"    ", ""},
      {std::string(254, 'p'), std::string(254, 'p')},  // 255 bytes with its zero: fits
      {std::string(255, 'p'), ""},                     // 256 bytes: too long, empty
      {std::string(300, 'p'), ""},
      {"\xB4\xAE\xBF\xDA\x5C", "\xB4\xAE\xBF\xDA\x5C"},
  };
  for (const auto& c : cases) {
    PutText("port", c.stored);
    EXPECT_EQ(Loaded().m_strPort, c.port) << '"' << c.stored << '"';
  }
}

// Numbers follow atoi. Leading spaces are skipped, parsing stops at the first non-digit ("15s"
// gives 15), text with no digits gives 0, and both 32-bit extremes load unchanged.
TEST_F(CommSettingsStore, NumbersLoadAsTheCLibraryReadsThem) {
  struct Case {
    std::string stored;
    std::int32_t value;
  };
  const Case cases[] = {
      {"  15", 15},
      {"15s", 15},
      {"abc", 0},
      {"-3", -3},
      {"", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) {
    PutText("timeout", c.stored);
    PutText("delay", c.stored);
    CommSettings settings = Loaded();
    EXPECT_EQ(settings.m_nTimeout, c.value) << '"' << c.stored << '"';
    EXPECT_EQ(settings.m_nDelay, c.value) << '"' << c.stored << '"';
  }
}

// The value's type is ignored and its bytes are read as text up to the first zero. The DWORD 10 is
// the bytes 0x0a 0 0 0, which read as the text "\n". Trimming removes it, so the time-out becomes
// 0.
TEST_F(CommSettingsStore, AValueOfAnyTypeIsTakenAsTextUpToItsFirstZero) {
  ASSERT_EQ(PutValue(kKey, "timeout", win::REG_DWORD, "\x0a\0\0\0"s), win::ERROR_SUCCESS);
  ASSERT_EQ(PutValue(kKey, "port", win::REG_BINARY, "COM4\0junk"s), win::ERROR_SUCCESS);
  ASSERT_EQ(PutValue(kKey, "parity", win::REG_SZ, "Odd"s), win::ERROR_SUCCESS);  // no zero
  CommSettings settings = Loaded();
  EXPECT_EQ(settings.m_nTimeout, 0);  // a line feed, trimmed away
  EXPECT_EQ(settings.m_strPort, "COM4");
  EXPECT_EQ(settings.m_strParity, "Odd");
}

// Value names match in any case on load. A save then writes into the existing value under its
// stored spelling: the file keeps, say, "DELAY"="300", and the key ends with eight values rather
// than gaining a ninth. A fresh TempConfig for each spelling keeps the rounds apart.
TEST_F(CommSettingsStore, DelayIsFoundUnderAnySpellingAndSavedIntoTheSameValue) {
  for (const char* spelling : {"Delay", "DELAY", "deLAY"}) {
    test::TempConfig fresh;
    PutText(spelling, "250");
    CommSettings settings = Loaded();
    EXPECT_EQ(settings.m_nDelay, 250) << spelling;
    settings.m_nDelay = 300;
    settings.SaveCommSettings();
    EXPECT_EQ(GetValue(kKey, "delay"), (StoredValue{REG_SZ, "300\0"s}));
    std::string file = test::ReadWholeFile(fresh.storeFile());
    EXPECT_NE(file.find("\""s + spelling + "\"=\"300\"\n"), std::string::npos) << file;
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kKey, 0, win::KEY_READ, &key),
              win::ERROR_SUCCESS);
    win::DWORD values = 0;
    win::RegQueryInfoKeyA(key, nullptr, &values);
    win::RegCloseKey(key);
    EXPECT_EQ(values, 8u) << spelling;
  }
}

// This pins down the whole file: a REGEDIT4 header, one section per parent key, then the eight
// values as quoted texts in save order, and a closing blank line.
TEST_F(CommSettingsStore, DefaultsSavedIntoAnEmptyStoreGiveExactlyTheEightTexts) {
  CommSettings().SaveCommSettings();
  EXPECT_EQ(test::ReadWholeFile(config_.storeFile()),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\TEVRA]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\TEVRA\\TotalStation]\n"
            "\"port\"=\"COM1\"\n"
            "\"timeout\"=\"10\"\n"
            "\"baudrate\"=\"9600\"\n"
            "\"bytesize\"=\"8\"\n"
            "\"stopbits\"=\"1\"\n"
            "\"parity\"=\"None\"\n"
            "\"delay\"=\"100\"\n"
            "\"Xonoff\"=\"XonXoff\"\n"
            "\n");
}

// The hook below counts into this global. Its lambda captures nothing.
int g_fileWrites = 0;

// All eight values are saved in a single kRenamed step, not one step per value. A value the
// settings do not own ("other") survives the save. An empty port, high bytes, negative numbers and
// INT32_MIN are all written as text and load back equal.
TEST_F(CommSettingsStore, SaveRewritesTheEightInOneWriteAndLeavesOtherValuesAlone) {
  PutText("other", "kept");
  PutText("port", "COM6");
  CommSettings settings;
  settings.m_strPort = "";
  settings.m_strBaudRate = "\xB4\xAE\x5C";
  settings.m_nTimeout = -5;
  settings.m_nDelay = INT32_MIN;
  g_fileWrites = 0;
  win::store::SetStoreWriteHook([](win::store::StoreWriteStep step) {
    if (step == win::store::StoreWriteStep::kRenamed) ++g_fileWrites;
  });
  settings.SaveCommSettings();
  // The hook is cleared so it does not outlive this test.
  win::store::SetStoreWriteHook(nullptr);
  EXPECT_EQ(g_fileWrites, 1);
  EXPECT_EQ(GetValue(kKey, "other"), (StoredValue{REG_SZ, "kept\0"s}));
  EXPECT_EQ(GetValue(kKey, "port"), (StoredValue{REG_SZ, "\0"s}));
  EXPECT_EQ(GetValue(kKey, "baudrate"), (StoredValue{REG_SZ, "\xB4\xAE\x5C\0"s}));
  EXPECT_EQ(GetValue(kKey, "timeout"), (StoredValue{REG_SZ, "-5\0"s}));
  EXPECT_EQ(GetValue(kKey, "delay"), (StoredValue{REG_SZ, "-2147483648\0"s}));
  EXPECT_EQ(Loaded(), settings);
}

// The store path is made a folder, so the save cannot write there. The record keeps its value, the
// folder is left as it was, and a later load finds no store and gives the defaults.
TEST_F(CommSettingsStore, SettingsSurviveInMemoryWhenTheStoreRefusesWrites) {
  std::filesystem::create_directories(config_.storeFile());  // the store is a folder
  CommSettings settings;
  settings.m_strPort = "COM5";
  settings.SaveCommSettings();
  EXPECT_EQ(settings.m_strPort, "COM5");
  EXPECT_TRUE(std::filesystem::is_directory(config_.storeFile()));
  EXPECT_EQ(Loaded(), CommSettings());
}

// Folder mode 0500 lets the store be read but not changed. Root can write whatever the mode bits
// say, so the body runs without root powers. The load still sees COM2 and the save leaves the file
// byte for byte as before. If the powers cannot be dropped, the test is skipped.
TEST_F(CommSettingsStore, ReadOnlyStoreLoadsAndSavesNothing) {
  PutText("port", "COM2");
  const std::string before = test::ReadWholeFile(config_.storeFile());
  std::filesystem::permissions(config_.storeFile().parent_path(), std::filesystem::perms(0500));
  bool ran = test::RunWithoutRootPowers(config_.dir(), [&] {
    CommSettings settings = Loaded();
    EXPECT_EQ(settings.m_strPort, "COM2");
    settings.m_strPort = "COM3";
    settings.SaveCommSettings();
    EXPECT_EQ(test::ReadWholeFile(config_.storeFile()), before);
  });
  if (!ran) GTEST_SKIP() << "cannot drop root powers here";
}

}  // namespace
}  // namespace tevra
