#pragma once
// Whole files read and written, as documents, exports and the survey command do it.
// Only regular files are documents: a FIFO, a terminal or other device, a socket or a
// folder is refused before anything is read or written, and without blocking. Names are
// the system's bytes.
#include <string>
#include <string_view>

namespace tevra::files {

// Returned for a path that names something other than a regular file. errno values are
// positive, so it is never mistaken for one.
constexpr int kNotRegularFile = -1;
// Returned by SaveFile for a file that the user made read-only.
constexpr int kReadOnlyFile = -2;

// True for an existing regular file whose mode grants nobody write access (as
// "chmod a-w" leaves it), whoever asks, root included; and, for a user other than
// root, for one that denies this user write access. Judged from the file's mode, not
// from whether the system would let root write it anyway.
bool IsReadOnlyFile(const std::string& path);

// Replaces the file at path with bytes so that a failure at any point leaves the old
// file whole: a temporary file in the same folder, written and flushed to disk, then
// renamed over the old one. The old file's permissions (and owner where allowed) are
// kept; a new file gets the usual permissions under the umask. A symbolic link stays a
// link: the file it points to is replaced. An existing file in a folder where no
// temporary file can be made is written in place instead (see the source). Returns
// errno of the failing step, kNotRegularFile, or 0.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// What every save does: a read-only file (IsReadOnlyFile) stays as it is, whoever saves,
// and kReadOnlyFile says so; anything else as ReplaceFileAtomically.
int SaveFile(const std::string& path, std::string_view bytes);

// Reads at most limit + 1 bytes of the file, so that a caller can tell "too big"
// without reading all of a huge file. Returns errno of the failing step,
// kNotRegularFile, or 0.
int ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes);

// Appends everything `fd` gives until its end (a pipe or a device too), growing `bytes`
// as the data come. errno of a failed read, or 0; std::bad_alloc when memory runs out.
int ReadToEnd(int fd, std::string& bytes);

}  // namespace tevra::files
