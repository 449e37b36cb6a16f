// Document bytes shown in the pane and written back: every string, zero bytes included,
// comes back unchanged, and the pane's byte count per character adds up to its length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <QString>

#include "fuzz_check.h"
#include "platform/mbcs/pane_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tevra::mbcs;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const QString pane = BytesToPane(bytes);
  FUZZ_CHECK(PaneToBytes(pane) == bytes);

  std::size_t counted = 0;
  for (const QChar ch : pane) counted += PaneCharBytes(ch);
  FUZZ_CHECK(counted == bytes.size());
  return 0;
}
