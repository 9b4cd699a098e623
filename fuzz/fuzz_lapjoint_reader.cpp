// Lap-joint contact data folder: the input holds the eight files of a data set one after
// another, each ended by a line "#"; a file missing at the end of the input is not written.
// The data read are evaluated once, with a linear contact law and Coulomb friction.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CC_ModalForceCalculator.h"
#include "MBM_DenseStandAloneVector.h"
#include "TV_TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tvtest::TempDir dir;
  static const bool folder = mkdir(dir.file("ContactData").c_str(), 0755) == 0;
  if (!folder) return 0;
  const char* suffixes[] = {".gap0", ".SlaveLabels", ".PhiPS", ".PhiSlave",
                            ".A",    ".Q",           ".N",     ".PhiMaster"};
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t begin = 0;
  for (const char* suffix : suffixes) {
    const std::string name = "ContactData/joint" + std::string(suffix);
    if (begin > input.size()) {
      std::remove(dir.file(name).c_str());
      continue;
    }
    std::size_t end = input.find("\n#\n", begin);
    if (end == std::string::npos) end = input.size();
    dir.write(name, input.substr(begin, end - begin));
    begin = end + 3;
  }

  CC_ModalForceCalculator calculator;
  calculator.readContactData(dir.path + "/joint");
  if (!calculator.isDataRead) return 0;
  const unsigned m = calculator.numOfModes;
  calculator.setContactModel(0, 1e6, {});
  calculator.setFrictionModel(0, {0.3, 1e5, 0.0});
  MBM_DenseStandAloneVector q(m, 1e-3), f(m, 0.0);
  calculator.computeModalContactForces(q, f);
  std::vector<double> jacobian(static_cast<std::size_t>(m) * m, 0.0);
  calculator.computeNormalJacobian(jacobian.data());
  return 0;
}
