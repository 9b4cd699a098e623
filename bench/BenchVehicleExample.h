// The shipped vehicle example in a folder of its own, for the runs that compare its tyres'
// evaluations.
#pragma once

#include <sys/stat.h>

#include <string>

#include "TV_TempDir.h"

namespace bench {

// examples/vehicle.tvs of the source tree as it runs from build/examples/, its tyre property
// file where its path points, ending at endTime; the path of the model file, empty when the
// example has no end time to replace.
inline std::string writeVehicleExample(const tvtest::TempDir& dir, const std::string& sourceDir,
                                       const std::string& endTime) {
  using tvtest::TempDir;
  std::string example = TempDir::read(sourceDir + "/examples/vehicle.tvs");
  const std::string end = "SimulationTimeEnd = 0.2\n";
  const std::size_t at = example.find(end);
  if (at == std::string::npos) return "";
  example.replace(at, end.size(), "SimulationTimeEnd = " + endTime + "\n");
  for (const char* folder : {"build", "build/examples", "mbs", "mbs/tire", "mbs/tire/tyrelib",
                             "mbs/tire/tyrelib/test", "mbs/tire/tyrelib/test/data"})
    ::mkdir(dir.file(folder).c_str(), 0755);
  const std::string tir = "mbs/tire/tyrelib/test/data/mf61_205_60R15.tir";
  dir.write(tir, TempDir::read(sourceDir + "/" + tir));
  return dir.write("build/examples/vehicle.tvs", example);
}

}  // namespace bench
