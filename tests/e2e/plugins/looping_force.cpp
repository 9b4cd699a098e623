// Test plug-in: a force that never returns. Its force entry, once past the time 0.05, creates
// the file "<parameter file>.looping" and then waits forever, so that a run hangs inside a
// step. Every other entry gives zeros.
#include <unistd.h>

#include <fstream>
#include <string>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string parameterFile;

void zero(double* to) { to[0] = to[1] = to[2] = 0.0; }

}  // namespace

PLUGIN_EXPORT void createExteralSubroutine(int* /*numOfMeasures*/, char* parameterFilePath,
                                           int* subroutineId) {
  parameterFile = parameterFilePath;
  *subroutineId = 0;
}

PLUGIN_EXPORT void setTimeOfLastSuccessfulStep(int* /*subroutineId*/, double* /*time*/) {}

PLUGIN_EXPORT void get3x1ForceAndTorqueVector4ResultFile(int* /*subroutineId*/, double* force3,
                                                         double* torque3) {
  zero(force3);
  zero(torque3);
}

PLUGIN_EXPORT void get3x1ForceVector(int* /*subroutineId*/, double* time, double* /*measureValues*/,
                                     double* force3) {
  if (*time > 0.05) {
    std::ofstream(parameterFile + ".looping") << "looping\n";
    for (;;) usleep(10000);
  }
  zero(force3);
}

PLUGIN_EXPORT void get3x1TorqueVector(int* /*subroutineId*/, double* /*time*/,
                                      double* /*measureValues*/, double* torque3) {
  zero(torque3);
}

PLUGIN_EXPORT void get3x1ForceDerivative(int* /*subroutineId*/, double* /*time*/,
                                         double* /*measureValues*/, int* /*measureIndex*/,
                                         double* dForce3) {
  zero(dForce3);
}

PLUGIN_EXPORT void get3x1TorqueDerivative(int* /*subroutineId*/, double* /*time*/,
                                          double* /*measureValues*/, int* /*measureIndex*/,
                                          double* dTorque3) {
  zero(dTorque3);
}
