// Compiled into every test program: before any test runs, the program's state (the raw
// captures of downloads) is pointed at a scratch folder of this process, so that a test
// that downloads without a TempConfig of its own never writes under the real home.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

class ScratchStateHome {
 public:
  ScratchStateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tevra-state-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    setenv("XDG_STATE_HOME", dir_.c_str(), 1);
  }
  ~ScratchStateHome() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};

const ScratchStateHome scratch;

}  // namespace
