#pragma once
// Where the raw captures of downloads live, how each is named, and how many are kept.
//
// A capture is a pair of files with one stem: STEM.raw (the bytes as read) and STEM.txt
// (its report). The stem is the local start time and the port text with every "/" made
// "_", e.g. 20261215-142233-COM1; a second capture in the same second with the same
// port gets -2, -3 ...
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tevra {

// How many captures are kept; older ones go when a new one starts.
inline constexpr std::size_t kCapturesKept = 100;

// $XDG_STATE_HOME/tevra/captures, or ~/.local/state/tevra/captures when the variable is
// unset or not an absolute path. Read from the environment on every call.
std::filesystem::path CaptureFolder();

// Creates the folder with its parents, each new one 0700. False when it cannot be made.
bool MakeCaptureFolder(const std::filesystem::path& folder);

// The stem for a capture started at `start` on the port text `port`, without the
// number that tells apart captures of the same second.
std::string CaptureStem(std::time_t start, std::string_view port);

// Creates STEM.raw (or STEM-2.raw ...) with O_EXCL, mode 0600, for writing: two
// downloads started in the same second never share a file. The open descriptor, or
// -1 with *stem untouched; *stem gets the stem actually used.
int CreateCaptureFile(const std::filesystem::path& folder, const std::string& baseStem,
                      std::string* stem);

// The stems of the captures in the folder (either file of the pair present), newest
// first: by start time in the name, then by the same-second number.
std::vector<std::string> CaptureStems(const std::filesystem::path& folder);

// Removes both files of every capture beyond the `keep` newest.
void RemoveOldCaptures(const std::filesystem::path& folder, std::size_t keep = kCapturesKept);

}  // namespace tevra
