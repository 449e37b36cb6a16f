#pragma once
// Whole files read and replaced safely.
#include <string>
#include <string_view>

namespace tevra {

// Replaces the file at path with bytes so that a failure at any point leaves the old
// file whole: a temporary file in the same folder, written and flushed to disk, then
// renamed over the old one. The old file's permissions (and owner where allowed) are
// kept; a new file gets the usual permissions under the umask. A symbolic link stays a
// link: the file it points to is replaced. Returns errno of the failing step, or 0.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Reads at most limit + 1 bytes of the file, so that a caller can tell "too big"
// without reading all of a huge file. Returns errno of the failing step, or 0.
int ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes);

}  // namespace tevra
