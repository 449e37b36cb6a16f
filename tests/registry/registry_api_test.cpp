/*
 * Exercises the registry calls (RegOpenKeyExA, RegQueryValueExA and the rest) against a store kept
 * as a REGEDIT4-style text file at RegistryStorePath(). Each test gets a fresh TempConfig from the
 * fixture, so it starts with no store file. Values go in through PutValue and come back through
 * GetValue or the raw calls. Several tests also read the store file itself, either by exact text
 * or through ParseRegText, to show that what the calls report is what was written to disk.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/registry/reg_text.h"
#include "platform/registry/registry.h"
#include "support/temp_config.h"
#include "store_helpers.h"

namespace tevra::win {
namespace {

using test::GetValue;
using test::PutValue;
using test::StoredValue;
using namespace std::string_literals;

// Each test owns its own TempConfig; while it lives, RegistryStorePath() names its store file, as
// the first test checks.
class RegistryApi : public ::testing::Test {
 protected:
  test::TempConfig config_;
};

// The nested TempConfig moves the store while it lives, and the outer path returns once it is
// gone. A path cached on first use would fail the last check.
TEST_F(RegistryApi, StorePathFollowsTheEnvironmentOnEveryCall) {
  EXPECT_EQ(RegistryStorePath(), config_.storeFile().string());
  {
    test::TempConfig other;
    EXPECT_EQ(RegistryStorePath(), other.storeFile().string());
  }
  EXPECT_EQ(RegistryStorePath(), config_.storeFile().string());
}

// Covers text with and without a terminator, embedded zeros, escapes, double-byte bytes, and an
// unknown type. The 1000-byte value is long enough that its hex spans continuation lines in the
// file.
TEST_F(RegistryApi, EveryValueReadsBackWithItsTypeAndBytes) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"plain", REG_SZ, "COM1\0"s},
      {"empty text", REG_SZ, "\0"s},
      {"no data", REG_SZ, ""s},
      {"quote and backslash", REG_SZ, "a\"b\\c\\\0"s},
      // Second bytes 0x5C and 0x22-free: the characters U+6570 and U+8BA1 in GBK.
      {"gbk", REG_SZ, "\xCA\xFD\x5C\xBC\xC6\0"s},
      {"no terminator", REG_SZ, "COM1"s},
      {"two zeros", REG_SZ, "a\0b\0"s},
      {"line breaks", REG_SZ, "a\r\nb\0"s},
      {"tab", REG_SZ, "\tx\0"s},
      {"expand", REG_EXPAND_SZ, "%HOME%\0"s},
      {"multi", REG_MULTI_SZ, "a\0b\0\0"s},
      {"dword", REG_DWORD, "\x0a\0\0\0"s},
      {"short dword", REG_DWORD, "\x0a\0"s},
      {"binary", REG_BINARY, std::string("\x00\xFF\x5C\x22\x0A", 5)},
      {"none", REG_NONE, ""s},
      {"odd type", 0x12345678, "xyz"s},
      {"long", REG_BINARY, std::string(1000, '\xA5')},
      {"\xCA\xFD\x5C name", REG_SZ, "v\0"s},
  };
  // Every value is written before any is read, so the reads also show that later writes to the
  // same key kept the earlier values.
  for (const auto& c : cases) {
    ASSERT_EQ(PutValue("Software\\Test", c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
  }
  for (const auto& c : cases) {
    EXPECT_EQ(GetValue("Software\\Test", c.name), (StoredValue{c.type, c.data})) << c.name;
  }
  // The calls above may answer from the tree kept in memory; the file itself must
  // hold the same, read whole and undamaged.
  const store::ParsedStore onDisk = store::ParseRegText(test::ReadWholeFile(config_.storeFile()));
  EXPECT_FALSE(onDisk.damaged);
  const store::RegNode* key = onDisk.tree.Find({"Software", "Test"});
  ASSERT_NE(key, nullptr);
  // Values are compared by position, so the file must hold them in the order they were first put.
  ASSERT_EQ(key->values().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const store::RegValue& value = key->values()[i];
    EXPECT_EQ(value.name, cases[i].name);
    EXPECT_EQ((StoredValue{value.type, value.data}), (StoredValue{cases[i].type, cases[i].data}))
        << cases[i].name;
  }
}

// The second put differs from the first only in case, so it overwrites the same key and value.
TEST_F(RegistryApi, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  ASSERT_EQ(PutValue("Software\\Mixed\\Key", "Delay", REG_SZ, "1\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("SOFTWARE\\mixed\\KEY", "delay", REG_SZ, "2\0"s), ERROR_SUCCESS);
  EXPECT_EQ(GetValue("software\\MIXED\\key", "DELAY"), (StoredValue{REG_SZ, "2\0"s}));
  std::string file = test::ReadWholeFile(config_.storeFile());
  // The new data "2" is stored under the first spelling of every key and value name.
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Mixed\\Key]\n\"Delay\"=\"2\"\n"),
            std::string::npos)
      << file;
  // Neither later spelling may appear anywhere in the file.
  EXPECT_EQ(file.find("delay"), std::string::npos);
  EXPECT_EQ(file.find("SOFTWARE"), std::string::npos);
}

// 0xB0 is a lead byte, so 0x41 and 0x61 here are trail bytes. Folding them as ASCII letters would
// merge two distinct names into one.
TEST_F(RegistryApi, CaseFoldingLeavesDoubleByteCharactersAlone) {
  // 0xB0 0x41 and 0xB0 0x61 are two different characters, not one in two cases.
  ASSERT_EQ(PutValue("Software\\Test", "\xB0\x41", REG_SZ, "upper\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\Test", "\xB0\x61", REG_SZ, "lower\0"s), ERROR_SUCCESS);
  EXPECT_EQ(GetValue("Software\\Test", "\xB0\x41"), (StoredValue{REG_SZ, "upper\0"s}));
  EXPECT_EQ(GetValue("Software\\Test", "\xB0\x61"), (StoredValue{REG_SZ, "lower\0"s}));
  // A second byte 0x5C inside a key name does not split the path.
  ASSERT_EQ(PutValue("Software\\\xCA\x5C", "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD subKeys = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key, &subKeys, nullptr), ERROR_SUCCESS);
  // The two subkeys are Test and the double-byte name.
  EXPECT_EQ(subKeys, 2u);
  RegCloseKey(key);
}

// v255 holds 254 'x' plus a NUL, 255 bytes, which exactly fills the buffer. v256 needs one byte
// more.
TEST_F(RegistryApi, QueryIntoATooSmallBufferFailsWithTheSizeNeeded) {
  ASSERT_EQ(PutValue("Software\\Test", "v255", REG_SZ, std::string(254, 'x') + '\0'),
            ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\Test", "v256", REG_SZ, std::string(255, 'x') + '\0'),
            ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE buffer[255];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "v255", nullptr, &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 255u);
  // The failed call below sets size to 256, so it is reset before each further query.
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "v256", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  // On ERROR_MORE_DATA the size is set to what the value needs.
  EXPECT_EQ(size, 256u);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  // A non-null reserved pointer is refused even though it points at zero and the value exists.
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExA(key, "v255", &reserved, &type, buffer, &size),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryApi, OpeningAMissingKeyFailsAndCreatingMakesItsParents) {
  // Starts non-null so the check below proves a failed open clears the handle.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // The failed open must not create an empty store file.
  EXPECT_FALSE(std::filesystem::exists(config_.storeFile()));  // reading made nothing

  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, "", 0, KEY_WRITE, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\a\\b", 0, "", 0, KEY_WRITE, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  // A differently cased path finds the key made above rather than creating a second one.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  for (const char* path : {"Software", "Software\\A", "Software\\A\\B"}) {
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    RegCloseKey(key);
  }
  // Each missing parent is written as its own empty section, outermost first, and no section
  // appears twice.
  EXPECT_EQ(test::ReadWholeFile(config_.storeFile()),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\A]\n\n"
            "[HKEY_CURRENT_USER\\Software\\A\\B]\n\n");
}

TEST_F(RegistryApi, RelativeOpenAndBadPaths) {
  ASSERT_EQ(PutValue("Software\\A\\B", "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
  HKEY software = nullptr;
  HKEY b = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  // Opening "A\\B" relative to a key handle resolves below that key.
  ASSERT_EQ(RegOpenKeyExA(software, "A\\B", 0, KEY_READ, &b), ERROR_SUCCESS);
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyA(b, nullptr, &values), ERROR_SUCCESS);
  EXPECT_EQ(values, 1u);
  RegCloseKey(b);
  // A lone lead byte at the end, or one before a control byte, makes a name that the
  // store file could not give back.
  for (const char* bad : {"\\A", "A\\\\B", "A\\\nB", "A\x81", "A\x81\x01", "A\xFE\x7F"}) {
    EXPECT_EQ(RegOpenKeyExA(software, bad, 0, KEY_READ, &b), ERROR_INVALID_PARAMETER) << bad;
  }
  RegCloseKey(software);
}

TEST_F(RegistryApi, HandlesAreCheckedForValidityAndAccess) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, "", 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  BYTE buffer[8];
  DWORD size = sizeof buffer;
  // A handle opened with KEY_WRITE alone may not read.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, buffer, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, KEY_READ, &key), ERROR_SUCCESS);
  // A handle opened with KEY_READ may not write.
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Closing the same handle twice fails the second time; a closed handle is also refused by the
  // other calls.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApi, DeleteTreeRemovesAKeyWithEverythingBelowIt) {
  ASSERT_EQ(PutValue("Software\\Gone\\Deep\\Deeper", "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\Gone", "w", REG_SZ, "x\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\Kept", "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software),
            ERROR_SUCCESS);
  // The subkey name is matched without case, and the second call shows the whole tree has gone.
  EXPECT_EQ(RegDeleteTreeA(software, "GONE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(software, "Gone"), ERROR_FILE_NOT_FOUND);
  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyA(software, &subKeys, nullptr), ERROR_SUCCESS);
  // Only Kept is left under Software.
  EXPECT_EQ(subKeys, 1u);
  EXPECT_FALSE(GetValue("Software\\Gone\\Deep\\Deeper", "v"));
  EXPECT_TRUE(GetValue("Software\\Kept", "v"));

  // With no subkey the key itself goes; its handle then finds nothing.
  EXPECT_EQ(RegDeleteTreeA(software, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryInfoKeyA(software, &subKeys, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueExA(software, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(software);
  // Deleting Software itself took Kept with it, leaving only the header.
  EXPECT_EQ(test::ReadWholeFile(config_.storeFile()), "REGEDIT4\n\n");
}

TEST_F(RegistryApi, StoreFileIsPrivateToTheUser) {
  ASSERT_EQ(PutValue("Software\\T", "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
  struct stat info {};
  ASSERT_EQ(stat(config_.storeFile().c_str(), &info), 0);
  // The store file is readable and writable only by its owner, and its folder is accessible only
  // by its owner.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(config_.storeFile().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Shows the export encoding. The parent Software section is written even though it holds no
// values. Quotes and backslashes in text are escaped. The empty name is written as @. The DWORD
// bytes 10 32 54 76 are read little-endian and printed as dword:76543210. Other types are written
// as hex(n) with n in lowercase hex: 7 for the multi-string and 1b for 0x1B. After 25 bytes a line
// ends with ",\" and continues on an indented line.
TEST_F(RegistryApi, StoreWrittenInTheExportFormat) {
  ASSERT_EQ(PutValue("Software\\T", "text", REG_SZ, "a \"q\" \\ b\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\T", "", REG_SZ, "default\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\T", "num", REG_DWORD, "\x10\x32\x54\x76"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\T", "bin", REG_BINARY, "\x01\xAB"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\T", "multi", REG_MULTI_SZ, "a\0\0"s), ERROR_SUCCESS);
  ASSERT_EQ(PutValue("Software\\T", "long", 0x1B, std::string(26, '\x01')), ERROR_SUCCESS);
  EXPECT_EQ(test::ReadWholeFile(config_.storeFile()),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\T]\n"
            "\"text\"=\"a \\\"q\\\" \\\\ b\"\n"
            "@=\"default\"\n"
            "\"num\"=dword:76543210\n"
            "\"bin\"=hex:01,ab\n"
            "\"multi\"=hex(7):61,00,00\n"
            "\"long\"=hex(1b):01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,"
            "01,01,01,01,01,\\\n  01\n\n");
}

// Shows what the reader accepts: CRLF line ends, ';' comment lines, spaces around '=', an
// uppercase DWORD tag and continuation across CRLF. A second section naming the same key in
// another case adds to that key rather than replacing it.
TEST_F(RegistryApi, ReadsAnExportWrittenByHand) {
  test::WriteWholeFile(config_.storeFile(),
                       "REGEDIT4\r\n\r\n"
                       "; kept by hand\r\n"
                       "[HKEY_CURRENT_USER\\Software\\T]\r\n"
                       "\"a\" = \"x\"\r\n"
                       "\"b\"=DWORD:FF\r\n"
                       "\"c\"=hex(2):41,\\\r\n"
                       "    42,00\r\n"
                       "[hkey_current_user\\software\\t]\r\n"
                       "\"d\"=hex:\r\n");
  EXPECT_EQ(GetValue("Software\\T", "a"), (StoredValue{REG_SZ, "x\0"s}));
  // dword:FF is widened to four little-endian bytes.
  EXPECT_EQ(GetValue("Software\\T", "b"), (StoredValue{REG_DWORD, "\xFF\0\0\0"s}));
  EXPECT_EQ(GetValue("Software\\T", "c"), (StoredValue{REG_EXPAND_SZ, "AB\0"s}));
  // An empty hex list gives a binary value with no data.
  EXPECT_EQ(GetValue("Software\\T", "d"), (StoredValue{REG_BINARY, ""s}));
}

}  // namespace
}  // namespace tevra::win
