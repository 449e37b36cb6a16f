// Document bytes shown in the pane and written back: every string without a zero byte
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
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // A document holding a zero byte is refused before it reaches the pane.
  if (bytes.find('\0') != std::string::npos) return 0;

  const QString pane = BytesToPane(bytes);
  FUZZ_CHECK(PaneToBytes(pane) == bytes);

  std::size_t counted = 0;
  for (const QChar ch : pane) counted += PaneCharBytes(ch);
  FUZZ_CHECK(counted == bytes.size());
  return 0;
}
