// Resident memory of the benchmark process, read from /proc/self.
#pragma once

#include <fstream>
#include <locale>
#include <sstream>
#include <string>

namespace bench {

// Field "VmHWM:" (peak) or "VmRSS:" (now) of /proc/self/status in KB; 0 when it cannot be read
inline double residentKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size(), field) != 0) continue;
    std::istringstream fields(line.substr(field.size()));
    fields.imbue(std::locale::classic());
    double kilobytes = 0.0;
    fields >> kilobytes;
    return kilobytes;
  }
  return 0.0;
}

// Lowers the resident high-water mark to the present resident size, so that VmHWM tells the
// peak from here on; false when the kernel refuses
inline bool resetResidentPeak() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  return static_cast<bool>(clearRefs.flush());
}

}  // namespace bench
