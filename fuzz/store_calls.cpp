// Keys and values made through the registry calls, with any names and data the calls
// accept: the file they leave reads back whole (nothing damaged) and holds exactly the
// tree that the accepted calls describe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "same_tree.h"
#include "temp_config_home.h"
#include "platform/registry/key_name.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_file.h"

namespace {

namespace fs = std::filesystem;
using namespace tevra::win;

constexpr int kMostCalls = 8;

// A text for a call: what the provider gives, up to its first zero byte.
std::string CallText(FuzzedDataProvider& in, std::size_t most) {
  std::string text = in.ConsumeRandomLengthString(most);
  return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseTempConfigHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  store::RegTree expected;
  HKEY current = HKEY_CURRENT_USER;
  std::vector<std::string> currentPath;
  std::vector<HKEY> opened;

  for (int call = 0; call < kMostCalls && in.remaining_bytes() > 0; ++call) {
    if (in.ConsumeBool()) {
      // A key below the root or below the key made last.
      const bool fromRoot = in.ConsumeBool();
      const std::string subKey = CallText(in, 64);
      HKEY key = nullptr;
      const LONG status = RegCreateKeyExA(fromRoot ? HKEY_CURRENT_USER : current, subKey.c_str(), 0,
                                          "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                          &key, nullptr);
      std::vector<std::string> parts;
      const bool validPath = store::SplitKeyPath(subKey, parts);
      FUZZ_CHECK((status == ERROR_SUCCESS) == validPath);
      if (status != ERROR_SUCCESS) continue;
      std::vector<std::string> path = fromRoot ? std::vector<std::string>{} : currentPath;
      path.insert(path.end(), parts.begin(), parts.end());
      expected.Create(path, nullptr);
      opened.push_back(key);
      current = key;
      currentPath = path;
    } else {
      const std::string name = CallText(in, 32);
      const auto type = in.ConsumeIntegral<DWORD>() % 12;
      const std::string bytes = in.ConsumeRandomLengthString(80);
      const LONG status = RegSetValueExA(current, name.c_str(), 0, type,
                                         reinterpret_cast<const BYTE*>(bytes.data()),
                                         static_cast<DWORD>(bytes.size()));
      if (status != ERROR_SUCCESS) continue;
      expected.Find(currentPath)->SetValue(name, type, bytes);
    }
  }

  FUZZ_CHECK(StoreIs(expected));
  FUZZ_CHECK(FileIs(expected));

  for (HKEY key : opened) RegCloseKey(key);
  std::error_code ignored;
  fs::remove_all(fs::path(RegistryStorePath()).parent_path(), ignored);
  return 0;
}
