// Runs the solver program on a driven wheel rolling on the flat road with MF 6.1 and PAC2002
// tyres and checks its steady state against the tyre model evaluated on its own; a vehicle on
// four tyres rolling, braking and steering, against an independent evaluation of the tyre
// equations; tyre blocks that are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <locale>
#include <map>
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
         text(T) +
         "\n\tAxis = 0, 1, 0\n\tAxisType = SpaceFixed\nEndForce\n"
         "Force TireForce\n\tForceID = tyre\n\tBodyIDs = 1, 0\n\tPath2TirePar = " +
         tirFile +
         "\n\tUnitSystem = meter\n\tTimeConstantSlipStates = 0\nEndForce\n"
         "Header talveroHeader\n% driven wheel\nEndHeader\n"
         "Simulation Dynamic\n\tSimulationTimeEnd = 0.05\n\tOutputTimeStepSize = 0.005\n"
         "\tWriteStateResultFile = yes\n\tWriteVelocityResultFile = yes\n"
         "\tWriteForceResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
         "\tGlobalErrorTolerance = 1e-10\n\tSolverMaxTimeStep = 2e-4\n\tModifyNewmark = yes\n"
         "EndSolver\n";
}

// The rows of a force result file, per output time, by force name.
using ForceRows = std::vector<std::map<std::string, std::vector<double>>>;
ForceRows forceRows(const std::string& path) {
  std::istringstream stream(TempDir::read(path));
  std::string line;
  while (std::getline(stream, line) && line != "Topology") {
  }
  std::getline(stream, line);
  std::getline(stream, line);
  std::vector<std::string> names;
  std::istringstream words(line);
  for (std::string name; words >> name;) names.push_back(name);
  while (std::getline(stream, line) && line != "Data") {
  }
  std::getline(stream, line);
  ForceRows rows;
  while (std::getline(stream, line)) {
    rows.emplace_back();
    for (const std::string& name : names)
      if (std::getline(stream, line)) rows.back()[name] = tvtest::numbersOf(line);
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
      double q[14] = {x[0], x[1], x[2], 1, 0,          0,          0,
                      w[0], w[1], w[2], 0, 0.5 * w[3], 0.5 * w[4], 0.5 * w[5]};
      double road[3] = {0, 0, 0};
      tyre->update(0.05, q, road);
      MBM_DenseStandAloneVector F(3, 0.0), M(3, 0.0);
      tyre->getForce(&F, true);
      tyre->getTorque(&M, false);
      // the drive balances the tyre's moment about the axle
      EXPECT_NEAR(M.data[1], -T, 1e-3 * std::fabs(T));
      // driving: positive slip rolling forwards, negative rolling backwards
      EXPECT_LT(direction * tyre->getLongitudinalSlip(), 0.0);

      const ForceRows rows = forceRows(dir.file("wheel.frf"));
      ASSERT_FALSE(rows.empty());
      const std::vector<double>& tyreRow = rows.back().at("tyre");
      ASSERT_EQ(tyreRow.size(), 24u);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tyreRow[3 + i], F.data[i], 1e-6 * std::fabs(F.data[2]));
      // the ground side of the row is zero
      for (int i = 12; i < 24; ++i) EXPECT_EQ(tyreRow[i], 0.0);
    }
}

// A locked wheel on a light carrier, sliding at 2 m/s, comes to rest on its tyre: finite
// results through the stop and after it.
TEST(TyreForce, LockedWheelSlidesToRest) {
  const double z = 0.3, v = -2.0;
  for (const char* file : {"mf61_205_60R15.tir", "pac2002_195_65R15.tir"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const std::string model =
        body("1", 10.0, z, v, 0.0) + body("2", 50.0, z, v, 0.0) +
        tvtest::genericLock("carrier", "2, 0", "0,0," + text(z), {"dy", "dz", "ax", "ay", "az"}) +
        tvtest::genericLock("lock", "1, 2", "0,0," + text(z),
                            {"dx", "dy", "dz", "ax", "ay", "az"}) +
        "Force TireForce\n\tForceID = tyre\n\tBodyIDs = 1, 0\n\tPath2TirePar = " +
        std::string(TV_TYRE_DATA_DIR) + "/" + file +
        "\n\tUnitSystem = meter\n\tTimeConstantSlipStates = 0\nEndForce\n"
        "Header talveroHeader\n% locked wheel\nEndHeader\n"
        "Simulation Dynamic\n\tSimulationTimeEnd = 0.2\n\tOutputTimeStepSize = 0.01\n"
        "\tWriteStateResultFile = yes\n\tWriteVelocityResultFile = yes\n"
        "\tWriteForceResultFile = yes\nEndSimulation\n"
        "Solver HHT\n\tAlpha = -0.3\n\tMaxNumberOfInnerIterations = 10, 4\n"
        "\tGlobalErrorTolerance = 1e-6\n\tSolverMaxTimeStep = 2e-3\n\tModifyNewmark = yes\n"
        "EndSolver\n";
    const std::string path = dir.write("wheel.tvs", model);
    ASSERT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile velocities = tvtest::readResultFile(dir.file("wheel.vrf"), 2);
    ASSERT_EQ(velocities.times.size(), 21u);
    // sliding at about the friction's deceleration, then at rest
    EXPECT_LT(velocities.rows[2][0][0], -0.5);
    EXPECT_NEAR(velocities.rows.back()[0][0], 0.0, 1e-3);
    for (const char* result : {"wheel.srf", "wheel.vrf", "wheel.frf"}) {
      const std::string content = TempDir::read(dir.file(result));
      EXPECT_EQ(content.find("nan"), std::string::npos) << result;
      EXPECT_EQ(content.find("inf"), std::string::npos) << result;
    }
  }
}

// A tyre block whose property file is missing, is not a tyre's or makes no sound tyre refuses
// the model with the tyre library's text; the solver does not start.
TEST(TyreForce, RefusedTyreBlockGivesTheTyreLibrarysText) {
  const std::string good = TempDir::read(std::string(TV_TYRE_DATA_DIR) + "/mf61_205_60R15.tir");
  ASSERT_FALSE(good.empty());
  std::string qdrp1Zero = good;
  qdrp1Zero.replace(qdrp1Zero.find("QDRP1 = 1"), 9, "QDRP1 = 0");
  struct Case {
    const char* what;
    const char* file;  // the property file written beside the model if not empty, or no key
    std::string content;
    std::string text;
  } cases[] = {
      {"no file named", nullptr, "",
       "ERROR: Key <Path2TirePar> not found in read list of keys! Please check your input file!"},
      {"missing file", "", "", "ERROR: Could not open file : "},
      {"other format", "other.tir", "[MODEL]\nFITTYP = 5\n",
       "ERROR: Tyre model <5> of tyre property file <"},
      {"truncated", "truncated.tir", good.substr(0, good.find("[LATERAL_COEFFICIENTS]")),
       "WARNING: Key <PCY1> not found in tyre property file <"},
      {"QDRP1 0", "qdrp1.tir", qdrp1Zero, "QDRP1 = 0.000000 is an even whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = c.file == nullptr || *c.file == 0 ? "missing.tir" : c.file;
    if (file != "missing.tir") dir.write(file, c.content);
    std::string model = drivenWheel(file, 0.3, -10.0, -32.8, 0.0);
    const std::string key = "\tPath2TirePar = missing.tir\n";
    if (c.file == nullptr) model.erase(model.find(key), key.size());
    const std::string path = dir.write("wheel.tvs", model);
    EXPECT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt")), 3);
    const std::string status = TempDir::read(dir.file("wheel.status"));
    for (const std::string& text :
         {c.text, std::string("ERROR in MBS_SingleRiBoTireForce: no tyre made from the block!"),
          std::string("ERROR: The model <wheel> has errors! The simulation is not started!")})
      EXPECT_NE(status.find(text), std::string::npos) << text << "\n---\n" << status;
  }
}

namespace {

// A chassis (body 5, centre of mass at x = y = 0) on four wheels, front left and right 1 and 2,
// rear 3 and 4, each on a revolute about its spin axis and with a tyre; the wheels' y axes
// point to -y, so that the tyres' forward direction is +x. Speed v along x, the wheels rolling
// without slip; the front wheels steered by the angle steer about z, each wheel braked by the
// torque brake.
const double kSpeed = 10.0, kWheelbase = 2.6, kTrack = 1.5, kWheelZ = 0.295, kRadius = 0.305;
const double kChassisMass = 1400.0, kWheelMass = 15.0, kWheelSpinInertia = 0.8;

std::string vehicle(const std::string& tirFile, double brake, double steer, double end) {
  std::string model =
      "Header talveroHeader\n% vehicle on four tyres\nEndHeader\n"
      "Body Rigid_EulerParameter_PAI\n\tBodyName = Chassis\n\tBodyID = 5\n"
      "\tInitialVelocityVector = " +
      text(kSpeed) +
      ",0,0\n\tInitialOmegaVector = 0,0,0\n"
      "\tMass = " +
      text(kChassisMass) +
      "\n\tLocationCenterMass = 0,0,0.5\n"
      "\tInertia = 400,1600,1800\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
  // NOLINTBEGIN(performance-inefficient-string-concatenation): model text, read as written
  for (int i = 1; i <= 4; ++i) {
    const std::string id = std::to_string(i);
    const double x = i <= 2 ? 0.5 * kWheelbase : -0.5 * kWheelbase;
    const double y = i % 2 == 1 ? 0.5 * kTrack : -0.5 * kTrack;
    const double delta = i <= 2 ? steer : 0.0, c = std::cos(delta), s = std::sin(delta);
    // the wheel axes: x back, y to the right, turned by the steer angle
    const std::string axes =
        text(-c) + "," + text(-s) + ",0," + text(s) + "," + text(-c) + ",0,0,0,1";
    const std::string centre = text(x) + "," + text(y) + "," + text(kWheelZ);
    const double spin = kSpeed / kRadius;
    model += "Body Rigid_EulerParameter_PAI\n\tBodyName = Wheel" + id + "\n\tBodyID = " + id +
             "\n\tInitialVelocityVector = " + text(kSpeed) +
             ",0,0\n\tInitialOmegaVector = " + text(-s * spin) + "," + text(c * spin) +
             ",0\n\tMass = " + text(kWheelMass) + "\n\tLocationCenterMass = " + centre +
             "\n\tInertia = 0.5," + text(kWheelSpinInertia) + ",0.5\n\tOrientationPAI = " + axes +
             "\nEndBody\n";
    model += tvtest::genericLock("axle" + id, id + ", 5", centre, {"dx", "dy", "dz", "ax", "az"});
    model.insert(model.size() - std::string("EndConstraint\n").size(),
                 "\tConstraintOrientation = " + axes + "\n");
    model += "Force TireForce\n\tForceID = tyre" + id + "\n\tBodyIDs = " + id +
             ", 0\n\tPath2TirePar = " + tirFile +
             "\n\tUnitSystem = meter\n\tTimeConstantSlipStates = 0\nEndForce\n";
    if (brake != 0.0)
      model += "Force GenericTorque\n\tForceID = brake" + id + "\n\tBodyIDs = " + id +
               ", 5\n\tTorqueExpression = " + text(-brake) +
               "\n\tAxis = 0, 1, 0\n\tAxisType = BodyFixed\nEndForce\n";
  }
  // NOLINTEND(performance-inefficient-string-concatenation)
  return model +
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
         "Simulation Dynamic\n\tSimulationTimeEnd = " +
         text(end) +
         "\n\tOutputTimeStepSize = 0.01\n\tWriteStateResultFile = yes\n"
         "\tWriteVelocityResultFile = yes\n\tWriteForceResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\tAlpha = -0.3\n\tMaxNumberOfInnerIterations = 10, 4\n"
         "\tGlobalErrorTolerance = 1e-5\n\tSolverMaxTimeStep = 5e-3\n\tModifyNewmark = yes\n"
         "EndSolver\n";
}

// A wheel state line of the independent evaluation: the name, then body b's state and velocity
// rows at output k.
std::string wheelLine(const std::string& name, const ResultFile& states,
                      const ResultFile& velocities, std::size_t k, std::size_t b) {
  std::string line = name;
  for (const std::vector<double>* row : {&states.rows[k][b], &velocities.rows[k][b]})
    for (double v : *row) line += " " + text(v);
  return line + "\n";
}

// The contact-patch force and torque at the wheel states of the lines by the independent
// evaluation of the tyre equations of the property file tir, by name; empty when it fails.
std::map<std::string, std::vector<double>> tyreEquations(const std::string& tir, const TempDir& dir,
                                                         const std::string& wheels) {
  const bool pac = tir.find("pac2002") != std::string::npos;
  const std::string command = "'" + std::string(TV_PYTHON) + "' '" + TV_TYRE_REFERENCE +
                              "' --wheels '" + tir + "' '" + dir.write("wheels.txt", wheels) +
                              "' " + (pac ? "pac2002_equations" : "mf61_equations") + " > '" +
                              dir.file("reference.txt") + "'";
  std::map<std::string, std::vector<double>> tyres;
  if (std::system(command.c_str()) != 0) return tyres;
  std::istringstream lines(TempDir::read(dir.file("reference.txt")));
  for (std::string name, line; lines >> name && std::getline(lines, line);)
    tyres[name] = tvtest::numbersOf(line);
  return tyres;
}

// A vehicle model run from a temporary folder, its results and the tyre property file tir.
struct VehicleRun {
  explicit VehicleRun(const std::string& tirFile) : tir(tirFile) {}
  VehicleRun(const std::string& tirFile, const std::string& tvs) : tir(tirFile) { run(tvs); }

  /// Writes the model as the file name, relative to the folder (its folders made), and runs
  /// it under that name from the folder.
  void run(const std::string& tvs, const std::string& name = "vehicle.tvs") {
    makeFolders(name);
    dir.write(name, tvs);
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, name, dir.file("console.txt"), dir.path);
    const std::string base = name.substr(0, name.size() - 4);
    states = tvtest::readResultFile(dir.file(base + ".srf"), 5);
    velocities = tvtest::readResultFile(dir.file(base + ".vrf"), 5);
    forces = forceRows(dir.file(base + ".frf"));
  }
  /// The folders of a file name relative to the folder.
  void makeFolders(const std::string& name) const {
    for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      ::mkdir(dir.file(name.substr(0, at)).c_str(), 0755);
  }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }

  // The contact-patch force and torque of each tyre at the wheels' final states by the
  // independent evaluation of the tyre equations, by force name.
  std::map<std::string, std::vector<double>> referenceTyres() const {
    std::string wheels;
    for (int i = 1; i <= 4; ++i)
      wheels +=
          wheelLine("tyre" + std::to_string(i), states, velocities, states.rows.size() - 1, i);
    return tyreEquations(tir, dir, wheels);
  }

  // The chassis' velocity along x and yaw rate at output k from the end (0 the last).
  double chassisSpeed(std::size_t k) const {
    return velocities.rows[velocities.rows.size() - 1 - k][0][0];
  }
  double yawRate(std::size_t k) const {
    return velocities.rows[velocities.rows.size() - 1 - k][0][5];
  }

  std::string tir;
  TempDir dir;
  int exitCode = -1;
  ResultFile states, velocities;
  ForceRows forces;
};

// Each tyre's force in its final result row is the independent evaluation's at the wheel's
// final state.
void expectForcesOfTheTyreEquations(const VehicleRun& run) {
  const std::map<std::string, std::vector<double>> reference = run.referenceTyres();
  ASSERT_EQ(reference.size(), 4u);
  for (const auto& [name, expected] : reference) {
    SCOPED_TRACE(name);
    ASSERT_EQ(expected.size(), 6u);
    const std::vector<double>& row = run.forces.back().at(name);
    // both evaluations converge their loops at the state they are given
    const double load = std::fabs(expected[2]), R0 = 0.3135;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(row[3 + k], expected[k], 1e-7 * load) << k;
      EXPECT_NEAR(row[9 + k], expected[3 + k], 1e-7 * load * R0) << k;
    }
  }
}

class Vehicle : public ::testing::TestWithParam<const char*> {
 protected:
  std::string tirFile() const { return std::string(TV_TYRE_DATA_DIR) + "/" + GetParam(); }
  static double mass() { return kChassisMass + 4.0 * kWheelMass; }
  // with the wheels' spin inertia at their rolling radius
  static double rollingMass() { return mass() + 4.0 * kWheelSpinInertia / (kWheelZ * kRadius); }
};

// Rolling freely, the vehicle slows down by the tyres' rolling resistance alone: the sum of
// their moments My over the loaded radii decelerates the rolling mass.
TEST_P(Vehicle, RollsDeceleratedByRollingResistance) {
  VehicleRun run(tirFile(), vehicle(tirFile(), 0.0, 0.0, 0.1));
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  ASSERT_EQ(run.velocities.times.size(), 11u);
  expectForcesOfTheTyreEquations(run);
  double drag = 0.0;
  for (int i = 1; i <= 4; ++i) {
    const std::vector<double>& row = run.forces.back().at("tyre" + std::to_string(i));
    const double loadedRadius = run.states.rows.back()[i][2];
    EXPECT_GT(row[10], 0.0);  // the patch torque about the spin axis brakes the wheel
    drag += row[10] / loadedRadius;
  }
  const double deceleration = (run.chassisSpeed(1) - run.chassisSpeed(0)) / 0.01;
  EXPECT_NEAR(deceleration, drag / rollingMass(), 0.02 * drag / rollingMass());
}

// A braking torque on each wheel: a steady Fx of about the torque over the loaded radius, the
// tyre equations' at the slip and load reached; the forces decelerate the vehicle's mass.
TEST_P(Vehicle, BrakesWithTheTyreEquationsForce) {
  const double brake = 300.0;
  VehicleRun run(tirFile(), vehicle(tirFile(), brake, 0.0, 0.1));
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  ASSERT_EQ(run.velocities.times.size(), 11u);
  expectForcesOfTheTyreEquations(run);
  double braking = 0.0;
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "tyre" + std::to_string(i);
    const double Fx = run.forces.back().at(name)[3];
    const double before = run.forces[run.forces.size() - 2].at(name)[3];
    EXPECT_NEAR(Fx, before, 0.01 * std::fabs(Fx));  // steady
    EXPECT_NEAR(Fx, -brake / kWheelZ, 0.05 * brake / kWheelZ);
    braking += Fx;
  }
  const double deceleration = (run.chassisSpeed(1) - run.chassisSpeed(0)) / 0.01;
  EXPECT_NEAR(deceleration, -braking / mass(), 0.01 * std::fabs(braking) / mass());
}

// Front wheels steered to the left: lateral forces to the left (-y of the contact patch), the
// tyre equations' at the slip angles reached, and a steady yaw rate near the kinematic
// v steer / wheelbase.
TEST_P(Vehicle, SteersWithTheTyreEquationsForce) {
  const double steer = 0.03;
  VehicleRun run(tirFile(), vehicle(tirFile(), 0.0, steer, 0.2));
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  ASSERT_EQ(run.velocities.times.size(), 21u);
  expectForcesOfTheTyreEquations(run);
  for (const char* name : {"tyre1", "tyre2", "tyre3", "tyre4"})
    EXPECT_LT(run.forces.back().at(name)[4], -100.0) << name;
  const double r = run.yawRate(0);
  EXPECT_NEAR(r, run.yawRate(1), 0.01 * r);
  EXPECT_NEAR(r, kSpeed * steer / kWheelbase, 0.1 * kSpeed * steer / kWheelbase);
}

INSTANTIATE_TEST_SUITE_P(TyreFiles, Vehicle,
                         ::testing::Values("mf61_205_60R15.tir", "pac2002_195_65R15.tir"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 4);
                         });

}  // namespace

// The shipped example, as it runs in build/examples/ named relative to the working folder, for
// its first 0.1 s: a braked vehicle turning left, its tyre forces the tyre equations'.
TEST(TyreForce, ShippedVehicleExampleBrakesInALeftTurn) {
  const std::string tir = "mbs/tire/tyrelib/test/data/mf61_205_60R15.tir";
  VehicleRun run(std::string(TV_TYRE_DATA_DIR) + "/mf61_205_60R15.tir");
  run.makeFolders(tir);
  run.dir.write(tir, TempDir::read(run.tir));
  std::string example = TempDir::read(std::string(TALVERO_EXAMPLES_DIR) + "/vehicle.tvs");
  const std::string end = "SimulationTimeEnd = 0.2\n";
  ASSERT_NE(example.find(end), std::string::npos);
  example.replace(example.find(end), end.size(), "SimulationTimeEnd = 0.1\n");
  run.run(example, "build/examples/vehicle.tvs");
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  ASSERT_EQ(run.velocities.times.size(), 11u);
  expectForcesOfTheTyreEquations(run);
  EXPECT_GT(run.yawRate(0), 0.05);
  EXPECT_LT(run.chassisSpeed(0), run.chassisSpeed(10) - 0.05);
  for (const char* name : {"tyre1", "tyre2", "tyre3", "tyre4"})
    EXPECT_LT(run.forces.back().at(name)[3], -250.0) << name;
}

namespace {

// A 15 kg wheel, upright, free to move along z (and along x and spin about y when rolling), on
// a tyre of the property file; gravity along -z.
std::string freeWheel(const std::string& tirFile, double z, double vx, double vz, double end) {
  std::vector<std::string> fixed = {"dy", "ax", "az"};
  if (vx == 0.0) fixed = {"dx", "dy", "ax", "ay", "az"};
  return "Header talveroHeader\n% wheel off the road\nEndHeader\n"
         "Body Rigid_EulerParameter_PAI\n\tBodyName = Wheel\n\tBodyID = 1\n"
         "\tInitialVelocityVector = " +
         text(vx) + ",0," + text(vz) + "\n\tInitialOmegaVector = 0," + text(vx / 0.305) +
         ",0\n\tMass = 15\n"
         "\tLocationCenterMass = 0,0," +
         text(z) + "\n\tInertia = 0.5,0.8,0.5\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n" +
         tvtest::genericLock("guide", "1, 0", "0,0," + text(z), fixed) +
         "Force TireForce\n\tForceID = tyre\n\tBodyIDs = 1, 0\n\tPath2TirePar = " + tirFile +
         "\n\tUnitSystem = meter\n\tTimeConstantSlipStates = 0\nEndForce\n"
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
         "Simulation Dynamic\n\tSimulationTimeEnd = " +
         text(end) +
         "\n\tOutputTimeStepSize = 0.005\n\tWriteStateResultFile = yes\n"
         "\tWriteVelocityResultFile = yes\n\tWriteForceResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\tAlpha = -0.3\n\tMaxNumberOfInnerIterations = 10, 4\n"
         "\tGlobalErrorTolerance = 1e-7\n\tSolverMaxTimeStep = 1e-3\n\tModifyNewmark = yes\n"
         "EndSolver\n";
}

double tirValue(const std::string& content, const std::string& key) {
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, equals;
    double value = 0.0;
    if (words >> name >> equals >> value && name == key && equals == "=") return value;
  }
  return std::nan("");
}

class TyreOffTheRoad : public ::testing::TestWithParam<const char*> {
 protected:
  // the property file beside the model, with its damping raised so that a bounce dies out
  std::string writeTir(TempDir& dir) const {
    std::string content = TempDir::read(std::string(TV_TYRE_DATA_DIR) + "/" + GetParam());
    const std::size_t at = content.find("VERTICAL_DAMPING");
    content.replace(at, content.find('\n', at) - at, "VERTICAL_DAMPING = 1500");
    radius = tirValue(content, "UNLOADED_RADIUS");
    const double factor = tirValue(content, "Q_RE0");
    freeRadius = std::isnan(factor) ? radius : factor * radius;
    stiffness = tirValue(content, "VERTICAL_STIFFNESS");
    dir.write(GetParam(), content);
    return GetParam();
  }
  mutable double radius = 0.0, freeRadius = 0.0, stiffness = 0.0;
};

// Released at rest 10.57 cm above the road, the wheel falls freely with no tyre force until it
// touches the road at about 0.147 s, then bounces, the tyre only ever pushing, and comes to
// rest on the tyre's static deflection.
TEST_P(TyreOffTheRoad, DroppedWheelFallsFreelyAndSettles) {
  TempDir dir;
  const std::string tir = writeTir(dir);
  const double gap = 0.1057, z0 = radius + gap, g = 9.81, mass = 15.0;
  const std::string path = dir.write("drop.tvs", freeWheel(tir, z0, 0.0, 0.0, 1.2));
  ASSERT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const ResultFile states = tvtest::readResultFile(dir.file("drop.srf"), 1);
  const ResultFile velocities = tvtest::readResultFile(dir.file("drop.vrf"), 1);
  const ForceRows forces = forceRows(dir.file("drop.frf"));
  ASSERT_EQ(forces.size(), states.times.size());
  const double touchDown = std::sqrt(2.0 * gap / g);
  bool bounced = false;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const double t = states.times[k], z = states.rows[k][0][2];
    const std::vector<double>& row = forces[k].at("tyre");
    SCOPED_TRACE(::testing::Message() << "t = " << t);
    if (t < touchDown - 0.002) {
      EXPECT_NEAR(z, z0 - 0.5 * g * t * t, 1e-6);
      for (int i : {3, 4, 5, 9, 10, 11}) EXPECT_EQ(row[i], 0.0) << i;
    }
    // along the contact-patch z axis, into the road: the tyre pushes or carries nothing
    EXPECT_LE(row[5], 0.0);
    if (z > radius + 1e-3 && t > touchDown + 0.01) bounced = true;
  }
  EXPECT_TRUE(bounced);
  // at rest on the tyre
  const double zEnd = states.rows.back()[0][2];
  EXPECT_NEAR(velocities.rows.back()[0][2], 0.0, 1e-3);
  EXPECT_NEAR(-forces.back().at("tyre")[5], mass * g, 1e-3 * mass * g);
  EXPECT_GT(freeRadius - zEnd, mass * g / stiffness);
  EXPECT_LT(freeRadius - zEnd, 1.3 * mass * g / stiffness);
}

// Rolling at 10 m/s, thrown upwards at 1 m/s: in the air the tyre carries nothing; it lands
// and rolls on, loaded again.
TEST_P(TyreOffTheRoad, RollingWheelLiftedOffLandsAndRollsOn) {
  TempDir dir;
  const std::string tir = writeTir(dir);
  const double z0 = radius - 15.0 * 9.81 / stiffness;
  const std::string path = dir.write("hop.tvs", freeWheel(tir, z0, 10.0, 1.0, 0.5));
  ASSERT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const ResultFile states = tvtest::readResultFile(dir.file("hop.srf"), 1);
  const ResultFile velocities = tvtest::readResultFile(dir.file("hop.vrf"), 1);
  const ForceRows forces = forceRows(dir.file("hop.frf"));
  ASSERT_EQ(forces.size(), states.times.size());
  int inTheAir = 0;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const std::vector<double>& row = forces[k].at("tyre");
    SCOPED_TRACE(::testing::Message() << "t = " << states.times[k]);
    EXPECT_LE(row[5], 0.0);
    if (states.rows[k][0][2] > radius + 1e-3) {
      ++inTheAir;
      for (int i : {3, 4, 5, 9, 10, 11}) EXPECT_EQ(row[i], 0.0) << i;
    }
  }
  EXPECT_GT(inTheAir, 20);
  // back on the road, rolling on
  EXPECT_LT(states.rows.back()[0][2], radius);
  EXPECT_LT(forces.back().at("tyre")[5], -50.0);
  EXPECT_NEAR(velocities.rows.back()[0][0], 10.0, 0.5);
  EXPECT_NEAR(velocities.rows.back()[0][4], velocities.rows.back()[0][0] / (radius - 0.005), 2.0);
}

INSTANTIATE_TEST_SUITE_P(TyreFiles, TyreOffTheRoad,
                         ::testing::Values("mf61_205_60R15.tir", "pac2002_195_65R15.tir"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 4);
                         });

}  // namespace

namespace {

// A wheel held in one state: so heavy (1e6 kg, 1e6 kg m^2) that its tyre hardly changes its
// motion. Moving along +x at the speed, its heading turned by alpha about the road normal and
// tilted by the camber about the heading, the centre at the deflection below the unloaded
// radius, spinning at (1 + kappa) times the rolling spin of a radius near the loaded one, the
// heading turning at the yaw rate.
struct HeldWheel {
  double kappa, alphaDegrees, camberDegrees, deflection, speed, yawRate;
};

std::string heldWheel(int id, const HeldWheel& w, const std::string& tirFile, double R0) {
  const double a = w.alphaDegrees * M_PI / 180.0, g = w.camberDegrees * M_PI / 180.0;
  // axes of the wheel: columns Rz(a) Rx(g) diag(-1, -1, 1)
  const double ca = std::cos(a), sa = std::sin(a), cg = std::cos(g), sg = std::sin(g);
  const double x[3] = {-ca, -sa, 0.0}, y[3] = {sa * cg, -ca * cg, -sg},
               z[3] = {-sa * sg, ca * sg, cg};
  const double spin = w.speed * ca * (1.0 + w.kappa) / (R0 - 0.01);
  std::string axes;
  for (const double* c : {x, y, z})
    for (int k = 0; k < 3; ++k) axes += (axes.empty() ? "" : ",") + text(c[k]);
  const std::string i = std::to_string(id);
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Wheel" + i + "\n\tBodyID = " + i +
         "\n\tInitialVelocityVector = " + text(w.speed) +
         ",0,0\n\tInitialOmegaVector = " + text(-spin * y[0]) + "," + text(-spin * y[1]) + "," +
         text(-spin * y[2] + w.yawRate) +
         "\n\tMass = 1e6\n\tLocationCenterMass = " + text(5.0 * id) + ",0," +
         text((R0 - w.deflection) * cg) + "\n\tInertia = 1e6,1e6,1e6\n\tOrientationPAI = " + axes +
         "\nEndBody\n"
         "Force TireForce\n\tForceID = tyre" +
         i + "\n\tBodyIDs = " + i + ", 0\n\tPath2TirePar = " + tirFile +
         "\n\tUnitSystem = meter\n\tTimeConstantSlipStates = 0\nEndForce\n";
}

}  // namespace

// Wheels held in states over slips, cambers of -3, 0 and 3 degrees, loads, speeds and a turn: at every output after
// the first step the tyre's force and moment are the independent evaluation's of the tyre
// equations at the output's wheel state, to 1e-7 of the load (times the unloaded radius for
// moments), for MF 6.1 with PECP1 0.5 and 0.8 and for PAC2002.
TEST(TyreForce, HeldWheelsCarryTheTyreEquationsForcesFromTheFirstStep) {
  const HeldWheel wheels[] = {
      {0.1, 0, 0, 0.012, 20, 0}, {-0.2, 0, 3, 0.028, 5, 0},    {0, 10, 0, 0.028, 20, 0},
      {0, -5, 3, 0.012, 5, 0},   {-0.1, 5, 3, 0.028, 20, 0.3}, {0.05, 8, 0, 0.012, 5, 0.3},
      {0, 0, 3, 0.012, 20, 0},   {0.2, -10, 3, 0.028, 20, 0},  {0, 5, -3, 0.028, 20, 0},
      {0.1, 0, -3, 0.012, 5, 0}, {-0.1, -8, -3, 0.012, 20, 0.3}, {0.05, 5, -3, 0.028, 5, 0},
  };
  const std::size_t n = sizeof wheels / sizeof wheels[0];
  struct File {
    const char* name;
    const char* pecp1;  // PECP1 set to this, or as in the file
  } files[] = {{"mf61_205_60R15.tir", nullptr},
               {"mf61_205_60R15.tir", "0.8"},
               {"pac2002_195_65R15.tir", nullptr}};
  for (const File& f : files) {
    SCOPED_TRACE(::testing::Message()
                 << f.name << (f.pecp1 ? " PECP1 " : "") << (f.pecp1 ? f.pecp1 : ""));
    TempDir dir;
    std::string content = TempDir::read(std::string(TV_TYRE_DATA_DIR) + "/" + f.name);
    if (f.pecp1 != nullptr) {
      const std::size_t at = content.find("\nPECP1 ");
      ASSERT_NE(at, std::string::npos);
      content.replace(at + 1, content.find('\n', at + 1) - at - 1,
                      std::string("PECP1 = ") + f.pecp1);
    }
    const std::string tir = dir.write(f.name, content);
    const double R0 = tirValue(content, "UNLOADED_RADIUS");
    std::string model = "Header talveroHeader\n% held wheels\nEndHeader\n";
    for (std::size_t i = 0; i < n; ++i)
      model += heldWheel(static_cast<int>(i + 1), wheels[i], f.name, R0);
    model +=
        "Simulation Dynamic\n\tSimulationTimeEnd = 0.02\n\tOutputTimeStepSize = 0.0025\n"
        "\tWriteStateResultFile = yes\n\tWriteVelocityResultFile = yes\n"
        "\tWriteForceResultFile = yes\nEndSimulation\n"
        "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
        "\tGlobalErrorTolerance = 1e-8\n\tSolverMaxTimeStep = 5e-3\n\tModifyNewmark = yes\n"
        "EndSolver\n";
    const std::string path = dir.write("held.tvs", model);
    ASSERT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile states = tvtest::readResultFile(dir.file("held.srf"), n);
    const ResultFile velocities = tvtest::readResultFile(dir.file("held.vrf"), n);
    const ForceRows forces = forceRows(dir.file("held.frf"));
    ASSERT_EQ(states.times.size(), 9u);
    ASSERT_EQ(forces.size(), 9u);
    std::string lines;
    for (std::size_t k = 1; k < states.times.size(); ++k)
      for (std::size_t i = 0; i < n; ++i)
        lines += wheelLine("tyre" + std::to_string(i + 1) + "@" + std::to_string(k), states,
                           velocities, k, i);
    const std::map<std::string, std::vector<double>> reference = tyreEquations(tir, dir, lines);
    ASSERT_EQ(reference.size(), n * (states.times.size() - 1));
    for (const auto& [name, expected] : reference) {
      SCOPED_TRACE(name);
      ASSERT_EQ(expected.size(), 6u);
      const std::size_t at = name.find('@');
      const std::vector<double>& row =
          forces[std::stoul(name.substr(at + 1))].at(name.substr(0, at));
      const double load = std::fabs(expected[2]);
      EXPECT_GT(load, 1000.0);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(row[3 + k], expected[k], 1e-7 * load) << k;
        EXPECT_NEAR(row[9 + k], expected[3 + k], 1e-7 * load * R0) << k;
      }
    }
  }
}
