// Any bytes as the store file: reading never fails on them, what the formatter writes
// reads back as the same tree, and a change through the file keeps everything else.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "same_tree.h"
#include "temp_config_home.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_file.h"

namespace fs = std::filesystem;
using tevra::win::store::RegTree;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseTempConfigHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tevra::win;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const store::ParsedStore parsed = store::ParseRegText(input);
  const std::string written = store::FormatRegText(parsed.tree);
  const store::ParsedStore reread = store::ParseRegText(written);
  FUZZ_CHECK(!reread.damaged);
  FUZZ_CHECK(SameTree(reread.tree, parsed.tree));
  FUZZ_CHECK(store::FormatRegText(reread.tree) == written);

  // The same bytes as the file on disk.
  const fs::path storePath = RegistryStorePath();
  fs::create_directories(storePath.parent_path());
  {
    std::ofstream out(storePath, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  FUZZ_CHECK(StoreIs(parsed.tree));

  // A change through the file leaves every other key and value as it was read.
  const LONG status = store::ModifyStore([](RegTree& tree, bool& changed) {
    tree.Create({"Software", "TEVRA"}, nullptr).SetValue("Fuzz", 1, std::string("x\0", 2));
    changed = true;
    return ERROR_SUCCESS;
  });
  FUZZ_CHECK(status == ERROR_SUCCESS);
  RegTree expected = store::ParseRegText(input).tree;
  expected.Create({"Software", "TEVRA"}, nullptr).SetValue("Fuzz", 1, std::string("x\0", 2));
  FUZZ_CHECK(StoreIs(expected));
  FUZZ_CHECK(FileIs(expected));

  // Damaged files are kept beside the store; clear them so they do not pile up.
  std::error_code ignored;
  fs::remove_all(storePath.parent_path(), ignored);
  return 0;
}
