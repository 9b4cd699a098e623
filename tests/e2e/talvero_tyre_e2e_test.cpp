// Runs the solver program on a driven wheel rolling on the flat road with an MF 6.1 tyre and
// checks its steady state against the tyre model evaluated on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseStandAloneVector.h"
#include "TIR_ExportTire.h"
#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::ResultFile;
using tvtest::TempDir;

const int kSuccess = 2;

std::string text(double x) {
  std::ostringstream o;
  o.imbue(std::locale::classic());
  o.precision(17);
  o << x;
  return o.str();
}

std::string body(const std::string& id, double mass, double z, double vx, double omegaY) {
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" + id + "\n\tBodyID = " + id +
         "\n\tInitialVelocityVector = " + text(vx) + ",0,0\n\tInitialOmegaVector = 0," +
         text(omegaY) + ",0\n\tMass = " + text(mass) + "\n\tLocationCenterMass = 0,0," + text(z) +
         "\n\tInertia = 0.5,0.8,0.5\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
}

// wheel 1 on a revolute about y to carrier 2, which is heavy and held at the wheel centre's
// height z, so that its speed v along x hardly changes; spin omega and drive torque T about y
std::string drivenWheel(const std::string& tirFile, double z, double v, double omega, double T) {
  return body("1", 10.0, z, v, omega) + body("2", 1.0e7, z, v, 0.0) +
         tvtest::genericLock("carrier", "2, 0", "0,0," + text(z), {"dy", "dz", "ax", "ay", "az"}) +
         tvtest::genericLock("axle", "1, 2", "0,0," + text(z), {"dx", "dy", "dz", "ax", "az"}) +
         "Force GenericTorque\n\tForceID = drive\n\tBodyIDs = 1, 2\n\tTorqueExpression = " +
         text(T) + "\n\tAxis = 0, 1, 0\n\tAxisType = SpaceFixed\nEndForce\n"
         "Force TireForce\n\tForceID = tyre\n\tBodyIDs = 1, 0\n\tPath2TirePar = " + tirFile +
         "\n\tUnitSystem = meter\n\tTimeConstantSlipStates = 0\nEndForce\n"
         "Header talveroHeader\n% driven wheel\nEndHeader\n"
         "Simulation Dynamic\n\tSimulationTimeEnd = 0.05\n\tOutputTimeStepSize = 0.005\n"
         "\tWriteStateResultFile = yes\n\tWriteVelocityResultFile = yes\n"
         "\tWriteForceResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
         "\tGlobalErrorTolerance = 1e-10\n\tSolverMaxTimeStep = 2e-4\n\tModifyNewmark = yes\n"
         "EndSolver\n";
}

std::vector<std::vector<double>> forceRows(const TempDir& dir, std::size_t forces) {
  std::istringstream stream(TempDir::read(dir.file("wheel.frf")));
  std::string line;
  while (std::getline(stream, line) && line != "Data") {
  }
  std::getline(stream, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(stream, line)) {
    for (std::size_t i = 0; i < forces && std::getline(stream, line); ++i)
      rows.push_back(tvtest::numbersOf(line));
  }
  return rows;
}

}  // namespace

// the spin settles where the tyre's moment about the axle balances the drive, and the force
// row is the tyre model's force at the wheel's final state
TEST(TyreForce, DrivenWheelReachesTheTyreModelsSteadySlip) {
  // rolling along -x (spin about -y), driven by a torque about -y; and along +x, backwards
  // relative to the tyre's own forward direction, driven about +y
  const double z = 0.3, speed = 10.0, drive = 60.0;
  for (double direction : {-1.0, 1.0})
  for (const char* file : {"mf61_205_60R15.tir", "pac2002_195_65R15.tir"}) {
  SCOPED_TRACE(::testing::Message() << file << ", direction " << direction);
  const double v = direction * speed, T = direction * drive;
  const std::string tirFile = std::string(TV_TYRE_DATA_DIR) + "/" + file;
  TempDir dir;
  // the property file beside the model, named relative to it
  dir.write(file, TempDir::read(tirFile));
  const std::string path = dir.write("wheel.tvs", drivenWheel(file, z, v, v / 0.305, T));
  const int exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
  ASSERT_EQ(exitCode, kSuccess) << TempDir::read(dir.file("console.txt"));
  const ResultFile states = tvtest::readResultFile(dir.file("wheel.srf"), 2);
  const ResultFile velocities = tvtest::readResultFile(dir.file("wheel.vrf"), 2);
  ASSERT_EQ(velocities.times.size(), 11u);
  const std::vector<double>& x = states.rows.back()[0];
  const std::vector<double>& w = velocities.rows.back()[0];
  const std::vector<double>& wBefore = velocities.rows[velocities.rows.size() - 2][0];
  ASSERT_GE(w.size(), 6u);
  // steady spin
  EXPECT_NEAR(w[4], wBefore[4], 1e-6 * std::fabs(w[4]));

  // the tyre on its own at the wheel's final state; the spin angle does not matter on a flat
  // road: Euler parameters (1, 0, 0, 0), rates (0, w / 2)
  IO_DataModelBlock block("Force", "1", "tyre", "");
  block.addKeyValue("Path2TirePar", tirFile);
  block.addKeyValue("UnitSystem", "meter");
  block.addKeyValue("TimeConstantSlipStates", "0");
  std::unique_ptr<TIR_ExportTire> tyre(TIR_ExportTire::makeTire(&block));
  ASSERT_NE(tyre, nullptr) << block.getErrorString();
  double q[14] = {x[0], x[1], x[2], 1, 0, 0, 0, w[0], w[1], w[2], 0, 0.5 * w[3], 0.5 * w[4], 0.5 * w[5]};
  double road[3] = {0, 0, 0};
  tyre->update(0.05, q, road);
  MBM_DenseStandAloneVector F(3, 0.0), M(3, 0.0);
  tyre->getForce(&F, true);
  tyre->getTorque(&M, false);
  // the drive balances the tyre's moment about the axle
  EXPECT_NEAR(M.data[1], -T, 1e-3 * std::fabs(T));
  // driving: positive slip rolling forwards, negative rolling backwards
  EXPECT_LT(direction * tyre->getLongitudinalSlip(), 0.0);

  const std::vector<std::vector<double>> rows = forceRows(dir, 2);
  ASSERT_FALSE(rows.empty());
  const std::vector<double>& tyreRow = rows.back();
  ASSERT_EQ(tyreRow.size(), 24u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tyreRow[3 + i], F.data[i], 1e-6 * std::fabs(F.data[2]));
  // the ground side of the row is zero
  for (int i = 12; i < 24; ++i) EXPECT_EQ(tyreRow[i], 0.0);
  }
}
