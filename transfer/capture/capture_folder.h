#pragma once
// Where the raw captures of downloads live, how each is named, and how many are kept.
//
// A capture is a pair of files with one stem: STEM.raw (the bytes as read) and STEM.txt
// (its report). The stem is the local start time and the port text with every "/" made
// "_", e.g. 20261215-142233-COM1; a second capture in the same second with the same
// port gets -2, -3 ...
//
// A running download holds an exclusive lock (flock) on its open STEM.raw until its
// report is written: retention, in this process or another, never removes a locked
// capture. Nothing here throws for what it finds on disk.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tevra {

// How much the captures may hold. Tests lower them through SetCaptureLimits.
struct CaptureLimits {
  std::uint64_t captureBytes = 256ull << 20;  // one capture; later bytes are not kept
  std::uint64_t folderBytes = 1ull << 30;     // all captures, reports included
  std::size_t count = 100;                    // captures
};
CaptureLimits CurrentCaptureLimits();
void SetCaptureLimits(const CaptureLimits& limits);

// $XDG_STATE_HOME/tevra/captures, or ~/.local/state/tevra/captures when the variable is
// unset or not an absolute path. Read from the environment on every call.
std::filesystem::path CaptureFolder();

// Creates the folder with its parents, each new one 0700, and makes the folder itself
// 0700 should it have been left wider. False when it cannot be made or kept private.
bool MakeCaptureFolder(const std::filesystem::path& folder);

// The stem for a capture started at `start` on the port text `port`, without the
// number that tells apart captures of the same second.
std::string CaptureStem(std::time_t start, std::string_view port);

// Creates STEM.raw (or STEM-2.raw ...) with O_EXCL, mode 0600, for writing, and locks
// it: two downloads started in the same second never share a file. The open
// descriptor, or -1 with *stem untouched; *stem gets the stem actually used.
int CreateCaptureFile(const std::filesystem::path& folder, const std::string& baseStem,
                      std::string* stem);

// The stems of the captures in the folder (either file of the pair present), newest
// first: by the time the capture was last written (the file's own time, which needs no
// time zone), and within the same time by the name.
std::vector<std::string> CaptureStems(const std::filesystem::path& folder);

// Removes the oldest captures, both files, until at most `keep` remain and they hold
// at most `bytes` together. A running capture (locked) is never removed but counts.
void RemoveOldCaptures(const std::filesystem::path& folder, std::size_t keep, std::uint64_t bytes);

}  // namespace tevra
