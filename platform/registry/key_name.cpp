#include "platform/registry/key_name.h"

#include <cstdint>

namespace tevra::win::store {

namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

unsigned char FoldByte(unsigned char b) {
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x) && i + 1 < a.size()) {
      // Folding never makes a lead byte, so a lead byte here is one in b as well, and
      // the character must match byte for byte.
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldByte(x) != FoldByte(y)) {
      return false;
    }
  }
  return true;
}

std::size_t NameHash(std::string_view name) {
  // FNV-1a over the folded bytes.
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(b) && i + 1 < name.size()) {
      hash = (hash ^ b) * 1099511628211ull;
      b = static_cast<unsigned char>(name[++i]);
    } else {
      b = FoldByte(b);
    }
    hash = (hash ^ b) * 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  std::string part;
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto b = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(b)) {
      // A lone lead byte at the end would take the backslash after the name along when
      // the store file is read back, and one before a control byte would put that byte
      // into the file's section line: neither name can be kept, so neither is taken.
      if (i + 1 == path.size()) return false;
      const auto trail = static_cast<unsigned char>(path[i + 1]);
      if (trail < 0x20 || trail == 0x7F) return false;
      part += path[i];
      part += path[++i];
    } else if (b == '\\') {
      if (part.empty() || parts.size() == kDeepestKey) return false;
      parts.push_back(std::move(part));
      part.clear();
      continue;
    } else if (b < 0x20 || b == 0x7F) {
      return false;
    } else {
      part += path[i];
    }
    if (part.size() > 255) return false;
  }
  if (!part.empty()) {
    if (parts.size() == kDeepestKey) return false;
    parts.push_back(std::move(part));
  }
  return true;
}

}  // namespace tevra::win::store
