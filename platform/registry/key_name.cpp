#include "platform/registry/key_name.h"

namespace tevra::win::store {

namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    auto b = static_cast<unsigned char>(folded[i]);
    if (IsLeadByte(b) && i + 1 < folded.size()) {
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      folded[i] = static_cast<char>(b - 'A' + 'a');
    }
  }
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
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
      if (part.empty()) return false;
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
  if (!part.empty()) parts.push_back(std::move(part));
  return true;
}

}  // namespace tevra::win::store
