#pragma once
// A points file read whole into a reading for the panel, off the user-interface thread,
// in place of the editor's text: the files a day of robotic surveying leaves are far
// larger than the editor holds. The read looks at a stop flag between steps and counts
// the bytes it has read, so that the panel can show how far it is and drop it at once.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "survey/reduction.h"
#include "view/points/points_reading.h"

namespace tevra::points {

struct PointsFileReading {
  PointsReading reading;
  int error = 0;  // errno of the failing step, files::kNotRegularFile, or 0
  bool outOfMemory = false;
  bool stopped = false;
};

// path is the system's bytes. A file of any size is read while memory lasts, as
// tevra-survey reads it; the reading holds no line offsets (no editor shows its lines).
PointsFileReading ReadPointsFile(const std::string& path, std::string_view format,
                                 const survey::ReadOptions& options, const Placement& placement,
                                 const std::atomic<bool>& stop,
                                 std::atomic<std::int64_t>& bytesRead);

}  // namespace tevra::points
