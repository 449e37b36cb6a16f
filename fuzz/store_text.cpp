// Any bytes as the store file: reading never fails on them, what the formatter writes
// reads back as the same tree, and a change through the file keeps everything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "fuzz_check.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_file.h"

namespace {

namespace fs = std::filesystem;
using tevra::win::store::RegNode;
using tevra::win::store::RegTree;

fs::path g_configHome;

bool SameNode(const RegNode& a, const RegNode& b) {
  if (a.name != b.name || a.values.size() != b.values.size() ||
      a.children.size() != b.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    const auto& x = a.values[i];
    const auto& y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameNode(*a.children[i], *b.children[i])) return false;
  }
  return true;
}

bool SameTree(const RegTree& a, const RegTree& b) { return SameNode(a.root(), b.root()); }

void RemoveConfigHome() {
  std::error_code ignored;
  fs::remove_all(g_configHome, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A folder of our own in memory when there is one: every input is written to disk.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "tevra-fuzz-store-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_configHome = pattern;
  setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);
  std::atexit(RemoveConfigHome);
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
  RegTree fromFile;
  FUZZ_CHECK(store::ReadStore(fromFile) == ERROR_SUCCESS);
  FUZZ_CHECK(SameTree(fromFile, parsed.tree));

  // A change through the file leaves every other key and value as it was read.
  const LONG status = store::ModifyStore([](RegTree& tree, bool& changed) {
    tree.Create({"Software", "TEVRA"}, nullptr).SetValue("Fuzz", 1, std::string("x\0", 2));
    changed = true;
    return ERROR_SUCCESS;
  });
  FUZZ_CHECK(status == ERROR_SUCCESS);
  RegTree expected = store::ParseRegText(input).tree;
  expected.Create({"Software", "TEVRA"}, nullptr).SetValue("Fuzz", 1, std::string("x\0", 2));
  FUZZ_CHECK(store::ReadStore(fromFile) == ERROR_SUCCESS);
  FUZZ_CHECK(SameTree(fromFile, expected));

  // Damaged files are kept beside the store; clear them so they do not pile up.
  std::error_code ignored;
  fs::remove_all(storePath.parent_path(), ignored);
  return 0;
}
