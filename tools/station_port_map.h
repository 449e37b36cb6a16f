#pragma once
// Enters the station's device in the user's port map as COMn for as long as the
// station runs, so that the program can be pointed at "COMn" like a real port.
#include <optional>
#include <string>

namespace station {

class PortMapEntry {
 public:
  PortMapEntry(unsigned n, const std::string& path);
  ~PortMapEntry();  // puts back what the map held before
  PortMapEntry(const PortMapEntry&) = delete;
  PortMapEntry& operator=(const PortMapEntry&) = delete;

  bool entered() const { return entered_; }
  const std::optional<std::string>& previous() const { return previous_; }

 private:
  std::string name_;
  std::optional<std::string> previous_;
  bool entered_ = false;
};

}  // namespace station
