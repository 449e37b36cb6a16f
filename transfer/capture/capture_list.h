#pragma once
// `tevra --captures`: the captures newest first, one line each, tab-separated, no
// header: start, port, bytes, lines, ending, frame/parity/overrun/break, sha256, path.
#include <filesystem>
#include <ostream>

#include "transfer/capture/capture_folder.h"

namespace tevra {

// Prints the list of the captures in `folder`; returns the program's exit status (0).
int PrintCaptureList(std::ostream& out, const std::filesystem::path& folder = CaptureFolder());

}  // namespace tevra
