// Runs the solver program on models with user-subroutine forces from the example plug-ins and
// checks the result files against closed forms, and the texts of models that cannot load
// their plug-in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::readResultFile;
using tvtest::ResultFile;
using tvtest::TempDir;

const int kSuccess = 2;
const int kInputFailed = 3;
const int kRunFailed = 4;

std::string plugin(const std::string& name) {
  return std::string(TALVERO_PLUGIN_DIR) + "/lib" + name + ".so";
}

std::string body(const std::string& id, const std::string& position, double mass,
                 const std::string& orientation = "1,0,0,0,1,0,0,0,1") {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" << id << "\n\tBodyID = " << id
       << "\n\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = " << mass
       << "\n\tLocationCenterMass = " << position
       << "\n\tInertia = 0.5,0.5,0.5\n\tOrientationPAI = " << orientation << "\nEndBody\n";
  return text.str();
}

std::string extSub(const std::string& bodies, const std::string& type, const std::string& keys) {
  return "Force ExternalSubroutine\n\tForceID = user\n\tBodyIDs = " + bodies +
         "\n\tForceDirectionType = " + type + "\n" + keys + "EndForce\n";
}

// no gravity; HHT over endTime with output every 0.1
std::string model(const std::string& elements, const std::string& endTime) {
  return "Header talveroHeader\n% hand-written model\nEndHeader\n" + elements +
         "Simulation Dynamic\n\t SimulationTimeEnd = " + endTime +
         "\n\t OutputTimeStepSize = 0.1\n\t WriteStateResultFile = yes\n"
         "\t WriteForceResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 4\n"
         "\t GlobalErrorTolerance = 1e-10\n\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = yes\n"
         "EndSolver\n";
}

struct ModelRun {
  explicit ModelRun(const std::string& tvs,
                    const std::vector<std::pair<std::string, std::string>>& files = {}) {
    for (const auto& f : files) dir.write(f.first, f.second);
    const std::string path = dir.write("model.tvs", tvs);
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
  }
  std::string status() const { return TempDir::read(dir.file("model.status")); }
  // the one force's row per output time of the force result file
  std::vector<std::vector<double>> forceRows() const {
    std::istringstream stream(TempDir::read(dir.file("model.frf")));
    std::string line;
    while (std::getline(stream, line) && line != "Data") {
    }
    std::getline(stream, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(stream, line) && std::getline(stream, line))
      rows.push_back(tvtest::numbersOf(line));
    return rows;
  }
  ResultFile states(std::size_t bodies) const {
    return readResultFile(dir.file("model.srf"), bodies);
  }

  TempDir dir;
  int exitCode;
};

}  // namespace

TEST(PlugInForces, ConstantLoadsMoveTheBodiesAsTheClosedFormSays) {
  // F = (1, 2, -0.5) at the centres of mass, body 1 of mass 2 turned 90 degrees about z
  // (body-fixed F is (-2, 1, -0.5) in global axes), body 2 of mass 4 getting -F; or the torque
  // (0, 0, 0.3) alone on body 1 (inertia 0.5): angle 0.3 t^2 / (2 * 0.5) about z.
  struct Case {
    std::string bodies, type, parameters;
    // global acceleration of body 1 (body 2: -a m1 / m2) and angular acceleration about z
    double a[3], alpha;
  };
  const std::vector<Case> cases = {
      {"1, 0", "SpaceFixed", "1 2 -0.5 0 0 0", {0.5, 1.0, -0.25}, 0.0},
      {"1, 0", "BodyFixed", "1 2 -0.5 0 0 0", {-1.0, 0.5, -0.25}, 0.0},
      {"1, 2", "SpaceFixed", "1 2 -0.5 0 0 0", {0.5, 1.0, -0.25}, 0.0},
      {"1, 2", "BodyFixed", "1 2 -0.5 0 0 0", {-1.0, 0.5, -0.25}, 0.0},
      {"1, 0", "SpaceFixed", "0 0 0 0 0 0.3", {0.0, 0.0, 0.0}, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodies + " " + c.type + ": " + c.parameters);
    const bool two = c.bodies == "1, 2";
    const std::string bodies =
        body("1", "0,0,0", 2.0, c.alpha == 0.0 ? "0,1,0,-1,0,0,0,0,1" : "1,0,0,0,1,0,0,0,1") +
        (two ? body("2", "3,0,0", 4.0) : "");
    // "name.dll" loads libname.so beside it; the parameter file is relative to the model
    const std::string keys = "\tPath2Dll = " + std::string(TALVERO_PLUGIN_DIR) +
                             "/tv_constant_force.dll\n\tPath2Par = constant.par\n"
                             "\tPointOfApplication_Body1 = 0,0,0\n"
                             "\tPointOfApplication_Body2 = 3,0,0\n";
    ModelRun run(model(bodies + extSub(c.bodies, c.type, keys), "1"),
                 {{"constant.par", c.parameters}});
    ASSERT_EQ(run.exitCode, kSuccess) << run.status();
    // the second point, which the studio writes also for a force on one body, is a known key
    EXPECT_EQ(run.status().find("WARNING: Key <"), std::string::npos) << run.status();
    const ResultFile states = run.states(two ? 2 : 1);
    ASSERT_EQ(states.times.size(), 11u);
    double worst = 0.0;
    for (std::size_t k = 0; k < states.times.size(); ++k) {
      const double t = states.times[k];
      const std::vector<double>& s1 = states.rows[k][0];
      ASSERT_GE(s1.size(), 7u);
      for (int i = 0; i < 3; ++i) worst = std::fmax(worst, std::fabs(s1[i] - 0.5 * c.a[i] * t * t));
      if (c.alpha != 0.0) {
        const double phi = 0.5 * c.alpha * t * t;
        // the first column of the rotation matrix
        worst = std::fmax(worst, std::fabs(s1[3] - std::cos(phi)));
        worst = std::fmax(worst, std::fabs(s1[4] - std::sin(phi)));
      }
      if (!two) continue;
      const std::vector<double>& s2 = states.rows[k][1];
      ASSERT_GE(s2.size(), 3u);
      const double x0[3] = {3.0, 0.0, 0.0};
      for (int i = 0; i < 3; ++i)
        worst = std::fmax(worst, std::fabs(s2[i] - x0[i] + 0.25 * c.a[i] * t * t));
    }
    EXPECT_LT(worst, 5e-9);

    // the force result rows: the plug-in's vectors as it writes them, body 2 the negatives,
    // zeros where a single-body force has no second side
    const std::vector<std::vector<double>> rows = run.forceRows();
    ASSERT_EQ(rows.size(), 11u);
    const std::vector<double> given = tvtest::numbersOf(c.parameters);
    for (const std::vector<double>& row : rows) {
      ASSERT_EQ(row.size(), 24u);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(row[3 + i], given[i]);
        EXPECT_EQ(row[9 + i], given[3 + i]);
        EXPECT_EQ(row[15 + i], two ? -given[i] : 0.0);
        EXPECT_EQ(row[21 + i], two ? -given[3 + i] : 0.0);
        if (!two) {
          EXPECT_EQ(row[12 + i], 0.0);
        }
      }
    }
  }
}

TEST(PlugInForces, SpringDamperBetweenTwoBodiesGivesTheDampedOscillation) {
  // m1 = 1 at x = 0, m2 = 3 at x = L0 + s0; the spring-damper acts on s = x2 - x1 - L0:
  // mu s'' + c s' + k s = 0, mu = m1 m2 / (m1 + m2); the centre of mass stays at rest.
  const double m1 = 1.0, m2 = 3.0, k = 30.0, c = 0.6, L0 = 1.5, s0 = 0.1;
  const std::string measures =
      "Measure Translational\n\tMeasureID = ds\n\tMeasureName = ds\n\tBodyIDs = 1, 2\n"
      "\tMeasureMode = disp\n\tMeasureCoordinate = X\n\tMeasureLocation_Body1 = 0,0,0\n"
      "\tMeasureLocation_Body2 = 1.6,0,0\nEndMeasure\n"
      "Measure Translational\n\tMeasureID = vs\n\tMeasureName = vs\n\tBodyIDs = 1, 2\n"
      "\tMeasureMode = vel\n\tMeasureCoordinate = X\n\tMeasureLocation_Body1 = 0,0,0\n"
      "\tMeasureLocation_Body2 = 1.6,0,0\nEndMeasure\n";
  // F on body 1 = -(k (ds - L0) + c vs) (-1, 0, 0)
  std::ostringstream parameters;
  parameters << k << " " << c << " " << L0 << " -1 0 0\n";
  for (const char* type : {"SpaceFixed", "BodyFixed"}) {
    SCOPED_TRACE(type);
    const std::string keys = "\tPath2Dll = " + plugin("tv_spring_damper") +
                             "\n\tPath2Par = spring.par\n\tPointOfApplication_Body1 = 0,0,0\n"
                             "\tPointOfApplication_Body2 = 1.6,0,0\n"
                             "\tMeasure_0 = ds\n\tMeasure_1 = vs\n";
    ModelRun run(model(body("1", "0,0,0", m1) + body("2", "1.6,0,0", m2) + measures +
                           extSub("1, 2", type, keys),
                       "2"),
                 {{"spring.par", parameters.str()}});
    ASSERT_EQ(run.exitCode, kSuccess) << run.status();
    const ResultFile states = run.states(2);
    ASSERT_EQ(states.times.size(), 21u);

    const double mu = m1 * m2 / (m1 + m2);
    const double w0 = std::sqrt(k / mu), zeta = c / (2.0 * std::sqrt(k * mu));
    const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
    double worst = 0.0, worstCentre = 0.0;
    for (std::size_t i = 0; i < states.times.size(); ++i) {
      const double t = states.times[i];
      const double x1 = states.rows[i][0][0], x2 = states.rows[i][1][0];
      const double s =
          s0 * std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
      worst = std::fmax(worst, std::fabs(x2 - x1 - L0 - s));
      worstCentre = std::fmax(worstCentre, std::fabs(m1 * x1 + m2 * x2 - m2 * (L0 + s0)));
    }
    // HHT at h = 1e-3 on a period of 1 s: phase error of order (w0 h)^2
    EXPECT_LT(worst, 5e-5 * s0);
    EXPECT_LT(worstCentre, 1e-9);
  }
}

TEST(PlugInForces, ModelsThatCannotLoadTheirPlugInAreRefused) {
  TempDir folder;
  folder.write("text.so", "no library\n");
  const std::string incomplete = plugin("tv_constant_force_incomplete");
  struct Case {
    std::string path;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"missing.so",
       {"File ", "/missing.so not found.\n",
        "ERROR in MBS_Single_RiBo_ExtSubForceObject: path to dll does not exist!"}},
      {folder.path,
       {"ERROR in MBS_Single_RiBo_ExtSubForceObject: path to dll <" + folder.path +
        "> is not a regular file!\n"}},
      {folder.file("text.so"),
       {"ERROR: Could not load the dynamic library <" + folder.file("text.so") + "> (" +
        folder.file("text.so") + ": file too short)!\n"}},
      {incomplete,
       {"ERROR in MBS_Single_RiBo_ExtSubForceObject: the dynamic library <" + incomplete +
        "> does not export <get3x1ForceAndTorqueVector4ResultFile>!\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ModelRun run(
        model(body("1", "0,0,0", 2.0) +
                  extSub("1, 0", "SpaceFixed",
                         "\tPath2Dll = " + c.path + "\n\tPointOfApplication_Body1 = 0,0,0\n"),
              "1"));
    EXPECT_EQ(run.exitCode, kInputFailed);
    const std::string status = run.status();
    for (const std::string& text : c.texts) EXPECT_NE(status.find(text), std::string::npos) << text;
    EXPECT_NE(status.find("The simulation is not started!"), std::string::npos);
  }
}

// What a plug-in throws stops at the call into it: at model build the model is refused, during
// the run the run fails, and either way its text is in the status file.
TEST(PlugInForces, ExceptionsOfThePlugInEndTheRunWithTheirText) {
  const std::string throwing = plugin("tv_constant_force_throwing");
  const std::string keys = "\tPath2Dll = " + throwing + "\n\tPointOfApplication_Body1 = 0,0,0\n";
  const std::string withPar = keys + "\tPath2Par = force.par\n";
  struct Case {
    const char* what;
    std::string keys;
    int exitCode;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"at create",
       keys,
       kInputFailed,
       {"ERROR in MBS_Single_RiBo_ExtSubForceObject: the dynamic library <" + throwing +
            "> threw an exception in <createExteralSubroutine>: no parameter file!",
        "The simulation is not started!"}},
      {"during the run",
       withPar,
       kRunFailed,
       {"ERROR: A user-subroutine plug-in threw an exception at time <",
        ">: no force defined after the time 0.5!", "ERROR: Simulation stopped at time <"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelRun run(model(body("1", "0,0,0", 2.0) + extSub("1, 0", "SpaceFixed", c.keys), "1"),
                 {{"force.par", "1 0 0 0 0 0\n"}});
    EXPECT_EQ(run.exitCode, c.exitCode) << TempDir::read(run.dir.file("console.txt"));
    const std::string status = run.status();
    for (const std::string& text : c.texts) EXPECT_NE(status.find(text), std::string::npos) << text;
    EXPECT_EQ(status.find("Simulation finished successfully"), std::string::npos);
  }
}

namespace {

// Whether the signal waits for delivery to the process (/proc/<pid>/status, "ShdPnd" and
// "SigPnd").
// Whether the signal stands in one of the masks of the process' status whose names are given.
bool inSignalMask(pid_t pid, int number, std::initializer_list<const char*> masks) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool set = false;
  while (std::getline(status, line))
    for (const char* mask : masks)
      if (line.rfind(mask, 0) == 0)
        set = set || (std::stoull(line.substr(7), nullptr, 16) >> (number - 1) & 1u) != 0;
  return set;
}

bool isSignalPending(pid_t pid, int number) {
  return inSignalMask(pid, number, {"ShdPnd:", "SigPnd:"});
}

}  // namespace

// A run that hangs inside a step does not reach the check after it: the first SIGTERM is taken,
// the second ends the process at once by the default action.
TEST(PlugInForces, SecondSigtermEndsARunThatHangsInAPlugIn) {
  TempDir dir;
  const std::string parameters = dir.write("loop.par", "\n");
  const std::string keys = "\tPath2Dll = " + plugin("tv_looping_force") +
                           "\n\tPath2Par = " + parameters +
                           "\n\tPointOfApplication_Body1 = 0,0,0\n";
  const std::string path = dir.write(
      "model.tvs", model(body("1", "0,0,0", 2.0) + extSub("1, 0", "SpaceFixed", keys), "1"));
  const std::string console = dir.file("console.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    execl(TALVERO_PROGRAM, TALVERO_PROGRAM, path.c_str(), "SCREENANDFILE", nullptr);
    _exit(127);
  }
  struct Reap {
    pid_t pid;
    ~Reap() {
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reap{child};
  const auto waitFor = [](const std::function<bool()>& condition, std::chrono::milliseconds most) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  };
  struct stat info {};
  const std::string marker = parameters + ".looping";
  ASSERT_TRUE(waitFor([&] { return stat(marker.c_str(), &info) == 0; }, std::chrono::seconds(120)))
      << TempDir::read(console);

  // the run takes the first signal itself; a process that ends on it fails here, not by a race
  ASSERT_TRUE(inSignalMask(child, SIGTERM, {"SigCgt:"}));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  // delivered: a second one is not merged into the first
  ASSERT_TRUE(waitFor([&] { return !isSignalPending(child, SIGTERM); }, std::chrono::seconds(60)));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the first SIGTERM ended the run";

  ASSERT_EQ(kill(child, SIGTERM), 0);
  pid_t ended = 0;
  EXPECT_TRUE(waitFor([&] { return (ended = waitpid(child, &status, WNOHANG)) == child; },
                      std::chrono::seconds(2)))
      << "the run did not end within 2 s of the second SIGTERM";
  if (ended != child) return;
  reap.pid = 0;
  ASSERT_TRUE(WIFSIGNALED(status)) << TempDir::read(console);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
