// Example user force plug-in: a constant force and torque, read from the parameter file
// ("Path2Par"): six finite numbers, the force x y z and the torque x y z; all zero without a
// file. A file that cannot be read, holds fewer numbers or one that is not finite is refused
// by an exception from the create entry, whose text the solver reports.
// The common entry names serve every element, the single-body and the two-body kind, where
// body 2 receives the negated vectors.
//
// Built with BODY_NAMES the same plug-in exports the "_Body1" and "_Body2" names instead, body
// 2 taking -0.5 times the vectors; built with INCOMPLETE it lacks the result-file and the
// torque-derivative entries; built with THROWING it throws from its create entry without a
// parameter file and from its force entry after the time 0.5. The variants are for tests.
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Instance {
  double force[3] = {0.0, 0.0, 0.0};
  double torque[3] = {0.0, 0.0, 0.0};
};

// one instance per element; an element's subroutineId is its index
std::vector<Instance> instances;

const Instance& instanceOf(const int* id) {
  static const Instance none;
  return *id >= 0 && static_cast<std::size_t>(*id) < instances.size() ? instances[*id] : none;
}

void copy(const double* from, double scale, double* to) {
  for (int i = 0; i < 3; ++i) to[i] = scale * from[i];
}

void zero(double* to) { to[0] = to[1] = to[2] = 0.0; }

}  // namespace

PLUGIN_EXPORT void createExteralSubroutine(int* /*numOfMeasures*/, char* parameterFilePath,
                                           int* subroutineId) {
  Instance instance;
  const std::string path = parameterFilePath != nullptr ? parameterFilePath : "";
#ifdef THROWING
  if (path.empty()) throw std::runtime_error("no parameter file");
#endif
  if (!path.empty()) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open the parameter file <" + path + ">");
    double* const values[6] = {&instance.force[0],  &instance.force[1],  &instance.force[2],
                               &instance.torque[0], &instance.torque[1], &instance.torque[2]};
    for (int i = 0; i < 6; ++i)
      if (!(file >> *values[i]) || !std::isfinite(*values[i]))
        throw std::runtime_error("the parameter file <" + path +
                                 "> does not hold six finite numbers (number " +
                                 std::to_string(i + 1) + ")");
  }
  instances.push_back(instance);
  *subroutineId = static_cast<int>(instances.size()) - 1;
}

PLUGIN_EXPORT void setTimeOfLastSuccessfulStep(int* /*subroutineId*/, double* /*time*/) {}

#ifndef INCOMPLETE
PLUGIN_EXPORT void get3x1ForceAndTorqueVector4ResultFile(int* subroutineId, double* force3,
                                                         double* torque3) {
  copy(instanceOf(subroutineId).force, 1.0, force3);
  copy(instanceOf(subroutineId).torque, 1.0, torque3);
}
#endif

#ifndef BODY_NAMES
PLUGIN_EXPORT void get3x1ForceVector(int* subroutineId, double* time, double* /*measureValues*/,
                                     double* force3) {
#ifdef THROWING
  if (*time > 0.5) throw std::runtime_error("no force defined after the time 0.5");
#else
  (void)time;
#endif
  copy(instanceOf(subroutineId).force, 1.0, force3);
}

PLUGIN_EXPORT void get3x1TorqueVector(int* subroutineId, double* /*time*/,
                                      double* /*measureValues*/, double* torque3) {
  copy(instanceOf(subroutineId).torque, 1.0, torque3);
}

PLUGIN_EXPORT void get3x1ForceDerivative(int* /*subroutineId*/, double* /*time*/,
                                         double* /*measureValues*/, int* /*measureIndex*/,
                                         double* dForce3) {
  zero(dForce3);
}

#ifndef INCOMPLETE
PLUGIN_EXPORT void get3x1TorqueDerivative(int* /*subroutineId*/, double* /*time*/,
                                          double* /*measureValues*/, int* /*measureIndex*/,
                                          double* dTorque3) {
  zero(dTorque3);
}
#endif

#else
PLUGIN_EXPORT void get3x1ForceVector_Body1(int* subroutineId, double*, double*, double* force3) {
  copy(instanceOf(subroutineId).force, 1.0, force3);
}
PLUGIN_EXPORT void get3x1ForceVector_Body2(int* subroutineId, double*, double*, double* force3) {
  copy(instanceOf(subroutineId).force, -0.5, force3);
}
PLUGIN_EXPORT void get3x1TorqueVector_Body1(int* subroutineId, double*, double*, double* torque3) {
  copy(instanceOf(subroutineId).torque, 1.0, torque3);
}
PLUGIN_EXPORT void get3x1TorqueVector_Body2(int* subroutineId, double*, double*, double* torque3) {
  copy(instanceOf(subroutineId).torque, -0.5, torque3);
}
PLUGIN_EXPORT void get3x1ForceDerivative_Body1(int*, double*, double*, int*, double* d) { zero(d); }
PLUGIN_EXPORT void get3x1ForceDerivative_Body2(int*, double*, double*, int*, double* d) { zero(d); }
PLUGIN_EXPORT void get3x1TorqueDerivative_Body1(int*, double*, double*, int*, double* d) {
  zero(d);
}
PLUGIN_EXPORT void get3x1TorqueDerivative_Body2(int*, double*, double*, int*, double* d) {
  zero(d);
}
#endif
