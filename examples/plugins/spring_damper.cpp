// Example user force plug-in: a linear spring-damper on two measures, m0 a displacement and m1
// its rate (the element's "Measure_0" and "Measure_1"):
//   s = -(k (m0 - L0) + c m1),  force = s d,  torque = s n,
// with the parameter file ("Path2Par") holding k, c, L0, the direction d (x y z) and,
// optionally, the torque axis n (x y z, else zero), all finite numbers; a file that cannot be
// read, is cut or holds a value that is not finite is refused by an exception from the create
// entry, whose text the solver reports. Missing measures count as zero.
// The vectors are taken in the frame of the element's "ForceDirectionType"; for two bodies
// they act on body 1 and their negatives on body 2.
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Instance {
  int numOfMeasures = 0;
  double k = 0.0, c = 0.0, length = 0.0;
  double direction[3] = {0.0, 0.0, 0.0};
  double axis[3] = {0.0, 0.0, 0.0};
  // the vectors of the last call, for the result file
  double force[3] = {0.0, 0.0, 0.0};
  double torque[3] = {0.0, 0.0, 0.0};
};

std::vector<Instance> instances;

Instance& instanceOf(const int* id) {
  static Instance none;
  if (*id >= 0 && static_cast<std::size_t>(*id) < instances.size()) return instances[*id];
  none = Instance();
  return none;
}

double measure(const Instance& p, const double* values, int i) {
  return i < p.numOfMeasures ? values[i] : 0.0;
}

void scaled(const double* v, double s, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = s * v[i];
}

// s, and ds/dm_i for index (-1: none)
double factor(const Instance& p, const double* values, int index) {
  if (index == 0) return -p.k;
  if (index == 1) return -p.c;
  if (index >= 0) return 0.0;
  return -(p.k * (measure(p, values, 0) - p.length) + p.c * measure(p, values, 1));
}

}  // namespace

PLUGIN_EXPORT void createExteralSubroutine(int* numOfMeasures, char* parameterFilePath,
                                           int* subroutineId) {
  Instance p;
  p.numOfMeasures = *numOfMeasures;
  const std::string path = parameterFilePath != nullptr ? parameterFilePath : "";
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot open the parameter file <" + path + ">");
  double* const values[9] = {
      &p.k,       &p.c,       &p.length, &p.direction[0], &p.direction[1], &p.direction[2],
      &p.axis[0], &p.axis[1], &p.axis[2]};
  for (int i = 0; i < 9; ++i) {
    // the torque axis may be left out as a whole
    if (i == 6 && (file >> std::ws).eof()) break;
    if (!(file >> *values[i]) || !std::isfinite(*values[i]))
      throw std::runtime_error("the parameter file <" + path +
                               "> does not hold six or nine finite numbers (number " +
                               std::to_string(i + 1) + ")");
  }
  instances.push_back(p);
  *subroutineId = static_cast<int>(instances.size()) - 1;
}

PLUGIN_EXPORT void get3x1ForceVector(int* id, double*, double* values, double* force3) {
  Instance& p = instanceOf(id);
  scaled(p.direction, factor(p, values, -1), force3);
  scaled(force3, 1.0, p.force);
}

PLUGIN_EXPORT void get3x1TorqueVector(int* id, double*, double* values, double* torque3) {
  Instance& p = instanceOf(id);
  scaled(p.axis, factor(p, values, -1), torque3);
  scaled(torque3, 1.0, p.torque);
}

PLUGIN_EXPORT void get3x1ForceDerivative(int* id, double*, double* values, int* measureIndex,
                                         double* dForce3) {
  scaled(instanceOf(id).direction, factor(instanceOf(id), values, *measureIndex), dForce3);
}

PLUGIN_EXPORT void get3x1TorqueDerivative(int* id, double*, double* values, int* measureIndex,
                                          double* dTorque3) {
  scaled(instanceOf(id).axis, factor(instanceOf(id), values, *measureIndex), dTorque3);
}

// the result file shows the force and torque of the last call
PLUGIN_EXPORT void get3x1ForceAndTorqueVector4ResultFile(int* id, double* force3, double* torque3) {
  scaled(instanceOf(id).force, 1.0, force3);
  scaled(instanceOf(id).torque, 1.0, torque3);
}

PLUGIN_EXPORT void setTimeOfLastSuccessfulStep(int*, double*) {}
