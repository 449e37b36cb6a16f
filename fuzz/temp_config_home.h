#pragma once
// A store folder of the fuzzer's own, under $TEVRA_FUZZ_SCRATCH (which scripts/fuzz.sh
// sets and clears away) or else in memory when there is such a place: every input goes
// through the file on disk. libFuzzer may end the process without running exit
// handlers, so the removal at exit is a courtesy only.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::filesystem::path& FuzzConfigHome() {
  static std::filesystem::path home;
  return home;
}

inline void UseTempConfigHome() {
  namespace fs = std::filesystem;
  const char* scratch = std::getenv("TEVRA_FUZZ_SCRATCH");
  const fs::path base = scratch && *scratch            ? fs::path(scratch)
                        : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
  std::string pattern = (base / "tevra-fuzz-store-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  FuzzConfigHome() = pattern;
  setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(FuzzConfigHome(), ignored);
  });
}
