// Prints the results of a tyre at the wheel states of a states file, one line per
// state: name, contact-patch force and torque, global force and torque, passes of the loop.
// Used by mf61_reference.py, which compares them with its own evaluation.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "IO_DataModelBlock.h"
#include "MBM_DenseStandAloneVector.h"
#include "TIR_CoupledTire.h"
#include "TIR_ExportTire.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s tyre.tir states.txt\n", argv[0]);
    return 2;
  }
  IO_DataModelBlock block("Force", "1", "tyre", "");
  block.addKeyValue("Path2TirePar", argv[1]);
  block.addKeyValue("UnitSystem", "meter");
  block.addKeyValue("TimeConstantSlipStates", "0");
  std::string messages;
  std::unique_ptr<TIR_ExportTire> moving(TIR_ExportTire::makeTire(&block, &messages));
  if (!moving) {
    std::fprintf(stderr, "no tyre: %s%s\n", messages.c_str(), block.errorString.c_str());
    return 1;
  }
  std::ifstream states(argv[2]);
  std::string line;
  MBM_DenseStandAloneVector out(3);
  double road[3] = {0.0, 0.0, 0.0};
  while (std::getline(states, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name;
    int which = 0;
    double q[14];
    in >> name >> which;
    for (double& v : q) in >> v;
    std::unique_ptr<TIR_ExportTire> fresh;
    TIR_ExportTire* tyre = moving.get();
    if (which == 1) {
      fresh.reset(TIR_ExportTire::makeTire(&block));
      tyre = fresh.get();
    }
    tyre->update(1.0, q, road);
    std::printf("%s", name.c_str());
    for (int frame = 1; frame >= 0; --frame) {
      tyre->getForce(&out, frame == 1);
      for (int k = 0; k < 3; ++k) std::printf(" %.17g", out.data[k]);
      tyre->getTorque(&out, frame == 1);
      for (int k = 0; k < 3; ++k) std::printf(" %.17g", out.data[k]);
    }
    std::printf(" %d\n", static_cast<TIR_CoupledTire*>(tyre)->passes);
  }
  return 0;
}
