#pragma once
// Whether a save may replace a file, as the desktop's read-only attribute decides.
#include <string>

namespace tevra {

// True for an existing regular file whose mode grants nobody write access (as
// "chmod a-w" leaves it), whoever asks, root included; and, for a user other than
// root, for one that denies this user write access. Judged from the file's mode, not
// from whether the system would let root write it anyway.
bool IsReadOnlyFile(const std::string& path);

}  // namespace tevra
