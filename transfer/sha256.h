#pragma once
// SHA-256 (FIPS 180-4) over a stream of bytes, for the fingerprint in a capture's
// report. Small enough to keep here rather than link a crypto library for one digest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tevra {

class Sha256 {
 public:
  Sha256();
  void Update(const unsigned char* bytes, std::size_t count);
  // The digest as 64 lower-case hex digits. Ends the stream: call once.
  std::string HexDigest();

 private:
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace tevra
