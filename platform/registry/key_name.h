#pragma once
// Names of keys and values are byte strings in code page 936. Letter case is folded
// only on single-byte letters: the second byte of a double-byte character may look
// like a letter or a backslash and is never changed or split at.
#include <string>
#include <string_view>
#include <vector>

namespace tevra::win::store {

std::string FoldCase(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// Splits "a\b\c" into its parts. Returns false for a path with an empty part (a
// leading or doubled backslash), a part over 255 bytes, a control byte in a part (also
// right after a lead byte) or a path that ends in a lone lead byte.
// One trailing backslash is allowed. An empty path gives no parts.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts);

}  // namespace tevra::win::store
