#pragma once
// Names of keys and values are byte strings in code page 936. Letter case is folded
// only on single-byte letters: the second byte of a double-byte character may look
// like a letter or a backslash and is never changed or split at. Comparing and hashing
// fold as they go, so finding a name allocates nothing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tevra::win::store {

bool SameName(std::string_view a, std::string_view b);
// Agrees with SameName: names that are the same hash alike.
std::size_t NameHash(std::string_view name);

// For hash maps keyed by name that are searched with any string_view.
struct NameHasher {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return NameHash(name); }
};
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

// Splits "a\b\c" into its parts. Returns false for a path with an empty part (a
// leading or doubled backslash), a part over 255 bytes, a control byte in a part (also
// right after a lead byte), a path that ends in a lone lead byte, or more than
// kDeepestKey parts. One trailing backslash is allowed. An empty path gives no parts.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts);

// As deep as keys go (the desktop registry's own limit); it also keeps a hand-made
// file from building a tree too deep to walk.
constexpr std::size_t kDeepestKey = 512;

}  // namespace tevra::win::store
