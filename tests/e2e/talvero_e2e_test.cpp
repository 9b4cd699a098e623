// Runs the solver program on solver-input files and checks its exit code, its result files
// against closed forms and its status texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TV_TempDir.h"

namespace {

using tvtest::TempDir;

const int kSuccess = 2;
const int kUsage = 1;
const int kInputFailed = 3;
const int kRunFailed = 4;

const double kPi = 3.14159265358979323846;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The status text's "WARNING: Key <...>" lines.
std::size_t keyWarnings(const std::string& status) {
  std::size_t warnings = 0;
  for (std::size_t at = 0; (at = status.find("WARNING: Key <", at)) != std::string::npos; ++at)
    ++warnings;
  return warnings;
}

// Runs the program with the arguments (each quoted) and returns its exit code; console output
// goes to the file.
int runTalvero(const std::vector<std::string>& arguments, const std::string& consoleFile) {
  std::string command = std::string("'") + TALVERO_PROGRAM + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " > '" + consoleFile + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One result file: the 18 header lines and, per row block, the time and one list of values
// per element.
struct ResultFile {
  std::vector<std::string> header;
  std::vector<double> times;
  std::vector<std::vector<std::vector<double>>> rows;
};

std::vector<double> numbersOf(const std::string& line) {
  std::istringstream stream(line);
  stream.imbue(std::locale::classic());
  std::vector<double> values;
  double value = 0.0;
  while (stream >> value) values.push_back(value);
  return values;
}

ResultFile readResultFile(const std::string& path, std::size_t numElements) {
  ResultFile file;
  std::istringstream stream(TempDir::read(path));
  std::string line;
  while (file.header.size() < 18 && std::getline(stream, line)) file.header.push_back(line);
  while (std::getline(stream, line)) {
    const std::vector<double> time = numbersOf(line);
    if (time.size() != 1) break;
    file.times.push_back(time[0]);
    file.rows.emplace_back();
    for (std::size_t i = 0; i < numElements && std::getline(stream, line); ++i)
      file.rows.back().push_back(numbersOf(line));
  }
  return file;
}

// The solver-input text of one rigid body (principal axes as columns of axes) and the
// settings; extra keys go into the simulation and solver blocks.
std::string rigidBodyModel(const std::string& velocity, const std::string& omega,
                           const std::string& axes = "1,0,0,0,1,0,0,0,1",
                           const std::string& simulationKeys = "",
                           const std::string& solverBlock = "") {
  return "Header talveroHeader\n"
         "% hand-written model\n"
         "EndHeader\n"
         "Body Rigid_EulerParameter_PAI\n"
         "\tBodyName = Body1\n"
         "\tBodyID = 1\n"
         "\tInitialVelocityVector = " +
         velocity +
         "\n"
         "\tInitialOmegaVector = " +
         omega +
         "\n"
         "\tMass = 2.0\n"
         "\tLocationCenterMass = 0.5,-1.0,2.0\n"
         "\tInertia = 0.1,0.2,0.3\n"
         "\tOrientationPAI = " +
         axes +
         "\n"
         "EndBody\n"
         "Simulation Dynamic\n"
         "\t SimulationTimeEnd = 1.0\n"
         "\t OutputTimeStepSize = 0.05\n"
         "\t WriteStateResultFile = yes\n"
         "\t WriteVelocityResultFile = yes\n"
         "\t WriteAccelerationResultFile = yes\n" +
         simulationKeys + "EndSimulation\n" +
         (solverBlock.empty() ? "Solver HHT\n"
                                "\t Alpha = -0.3\n"
                                "\t MaxNumberOfInnerIterations = 10, 4\n"
                                "\t GlobalErrorTolerance = 1e-7\n"
                                "\t SolverMaxTimeStep = 1e-2\n"
                                "\t ModifyNewmark = yes\n"
                                "EndSolver\n"
                              : solverBlock);
}

// A run of one model file in a fresh folder.
struct ModelRun {
  explicit ModelRun(const std::string& tvs, const std::string& name = "model") {
    path = dir.write(name + ".tvs", tvs);
    base = dir.file(name);
    exitCode = runTalvero({path, "SCREENANDFILE"}, dir.file("console.txt"));
  }
  std::string status() const { return TempDir::read(base + ".status"); }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }
  ResultFile result(const std::string& extension) const {
    return readResultFile(base + extension, 1);
  }
  bool exists(const std::string& extension) const {
    std::FILE* file = std::fopen((base + extension).c_str(), "r");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
  }

  TempDir dir;
  std::string path;
  std::string base;
  int exitCode;
};

// The shipped example, run once for the tests that read it.
class ShippedExample : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    run = new ModelRun(TempDir::read(std::string(TALVERO_EXAMPLES_DIR) + "/free_spin.tvs"),
                       "free_spin");
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  static ModelRun* run;
};

ModelRun* ShippedExample::run = nullptr;

TEST_F(ShippedExample, RunsAndWritesItsFiles) {
  const ModelRun& run = *ShippedExample::run;
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();

  for (const char* extension : {".srf", ".vrf", ".arf"}) {
    SCOPED_TRACE(extension);
    const ResultFile file = run.result(extension);
    ASSERT_EQ(file.header.size(), 18u);
    EXPECT_EQ(file.header[1], "Talvero Version");
    EXPECT_EQ(file.header[8], "free_spin");
    EXPECT_EQ(file.header[14], "1");
    // a row at the start, then every 0.01 up to the end time
    ASSERT_EQ(file.times.size(), 201u);
    for (std::size_t k = 0; k < file.times.size(); ++k)
      EXPECT_NEAR(file.times[k], 0.01 * static_cast<double>(k), 1e-12);
    EXPECT_EQ(file.times.back(), 2.0);
  }
  EXPECT_EQ(run.result(".srf").header[10], "State Result File (.srf)");
  EXPECT_FALSE(run.exists(".crf"));
  EXPECT_FALSE(run.exists(".frf"));

  const std::string status = run.status();
  for (const char* text : {"Simulation monitoring ...", "Finished computation of initial state.",
                           "Simulation finished successfully at time <2>.",
                           "Summary of computation \n", "Total number of corrector updates   = "})
    EXPECT_TRUE(contains(status, text)) << text;
  EXPECT_FALSE(contains(status, "ERROR"));
  // the console shows the same messages
  EXPECT_TRUE(contains(run.console(), "Simulation monitoring ..."));
}

TEST_F(ShippedExample, FreeFlightAndTorqueFreeSpinConserve) {
  // initial velocity and a spin near the axis of largest inertia
  const ModelRun& run = *ShippedExample::run;
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  const ResultFile states = run.result(".srf");
  const ResultFile velocities = run.result(".vrf");
  const ResultFile accelerations = run.result(".arf");
  ASSERT_EQ(states.times.size(), velocities.times.size());
  ASSERT_EQ(states.times.size(), accelerations.times.size());

  const double mass = 2.0;
  const double J[3] = {0.1, 0.2, 0.3};
  double energy0 = 0.0;
  double momentum0[3] = {0.0, 0.0, 0.0};
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "t = " << states.times[k]);
    const double t = states.times[k];
    const std::vector<double>& s = states.rows[k][0];
    const std::vector<double>& v = velocities.rows[k][0];
    const std::vector<double>& a = accelerations.rows[k][0];
    ASSERT_EQ(s.size(), 12u);
    ASSERT_EQ(v.size(), 6u);
    ASSERT_EQ(a.size(), 6u);
    // r = r0 + v0 t, rd = v0, rdd = 0
    EXPECT_NEAR(s[0], 1.0 * t, 1e-9);
    EXPECT_NEAR(s[1], 0.0, 1e-9);
    EXPECT_NEAR(s[2], 1.0 + 0.5 * t, 1e-9);
    EXPECT_NEAR(v[0], 1.0, 1e-9);
    EXPECT_NEAR(v[2], 0.5, 1e-9);
    EXPECT_NEAR(a[0], 0.0, 1e-9);
    EXPECT_NEAR(a[2], 0.0, 1e-9);

    // A column by column, omega body-fixed
    const double* A = &s[3];
    const double* w = &v[3];
    // T = m v.v / 2 + sum J_i w_i^2 / 2
    double energy = 0.5 * mass * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) energy += 0.5 * J[i] * w[i] * w[i];
    // H = A J w
    double momentum[3] = {0.0, 0.0, 0.0};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) momentum[row] += A[3 * col + row] * J[col] * w[col];
    // A stays a rotation
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double dot = 0.0;
        for (int r = 0; r < 3; ++r) dot += A[3 * i + r] * A[3 * j + r];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-6);
      }
    if (k == 0) {
      energy0 = energy;
      for (int i = 0; i < 3; ++i) momentum0[i] = momentum[i];
      // the start state is the input: w = (0.1, 0.2, 2 pi) with the body axes global
      EXPECT_NEAR(w[0], 0.1, 1e-12);
      EXPECT_NEAR(w[2], 6.283185, 1e-12);
    }
    // within the integration tolerance over 2000 steps
    EXPECT_NEAR(energy, energy0, 2e-4 * energy0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(momentum[i], momentum0[i], 1e-3 * 0.3 * 6.283185);
  }
}

TEST(Talvero, SpinAboutAPrincipalAxisKeepsItsRate) {
  // principal axes turned by 30 degrees about global x; spin w about the third axis
  const double c = std::cos(kPi / 6.0), s = std::sin(kPi / 6.0), w = 3.0;
  std::ostringstream axes, omega;
  axes.imbue(std::locale::classic());
  omega.imbue(std::locale::classic());
  axes.precision(17);
  omega.precision(17);
  axes << "1,0,0,0," << c << "," << s << ",0," << -s << "," << c;
  omega << 0.0 << "," << -s * w << "," << c * w;
  ModelRun run(rigidBodyModel("0,0,0", omega.str(), axes.str()));
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  const ResultFile states = run.result(".srf");
  const ResultFile velocities = run.result(".vrf");
  ASSERT_EQ(states.times.size(), 21u);

  const double A0[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "t = " << states.times[k]);
    const double angle = w * states.times[k];
    // A(t) = A0 Rz(w t), column by column
    const double Rz[9] = {
        std::cos(angle), std::sin(angle), 0, -std::sin(angle), std::cos(angle), 0, 0, 0, 1};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        double expected = 0.0;
        for (int m = 0; m < 3; ++m) expected += A0[3 * m + row] * Rz[3 * col + m];
        EXPECT_NEAR(states.rows[k][0][3 + 3 * col + row], expected, 1e-4);
      }
    const std::vector<double>& v = velocities.rows[k][0];
    EXPECT_NEAR(v[3], 0.0, 1e-9);
    EXPECT_NEAR(v[4], 0.0, 1e-9);
    EXPECT_NEAR(v[5], w, 1e-4 * w);
  }
}

TEST(Talvero, FailuresGiveTheirTextsAndExitCodes) {
  struct Case {
    const char* what;
    std::string tvs;
    int exitCode;
    std::vector<std::string> texts;
  };
  std::string noMass = rigidBodyModel("1,0,0", "0,0,1");
  noMass.erase(noMass.find("\tMass = 2.0\n"), 12);
  std::string noStep = rigidBodyModel("1,0,0", "0,0,1");
  noStep.erase(noStep.find("\t OutputTimeStepSize = 0.05\n"), 28);
  const std::string open = rigidBodyModel("1,0,0", "0,0,1");
  auto withElement = [&open](const std::string& element) {
    std::string tvs = open;
    return tvs.insert(tvs.find("EndBody\n") + 8, element);
  };
  const Case cases[] = {
      // refused elements whose own texts carry no "ERROR"
      {"motion on a measure that does not exist",
       withElement("Constraint TimeMotion\n\tConstraintID = push\n\tBodyIDs = 1, 0\n"
                   "\tPointOfApplication_Body1 = 0, 0, 0\n\tMeasure = NoSuch\n"
                   "\tMotionExpression = simtime[]\nEndConstraint\n"),
       kInputFailed,
       {"Given Measure for Motion <nosuch> does not exist!\n",
        "ERROR: The constraint of this block is not created!\n",
        "ERROR: The model <model> has errors! The simulation is not started!"}},
      {"force without direction type",
       withElement("Force GenericForce\n\tForceID = push\n\tBodyIDs = 1, 0\n"
                   "\tForceExpression = 1.0\n\tPointOfApplication_Body1 = 0, 0, 0\n"
                   "\tPointOfApplication_Body2 = 0, 0, 0\nEndForce\n"),
       kInputFailed,
       {"ForceDirectionType not available in input-file!\n",
        "ERROR: The force of this block is not created!\n",
        "ERROR: The model <model> has errors! The simulation is not started!"}},
      {"joint and force on a body that does not exist",
       withElement("Constraint Generic\n\tConstraintID = pivot\n\tBodyIDs = -1, 0\n"
                   "\tLocation = 0, 0, 0\n\tdxFixed = yes\nEndConstraint\n"
                   "Force GenericForce\n\tForceID = spring\n\tBodyIDs = 1, -1\n"
                   "\tForceExpression = 1.0\n\tForceDirectionType = SpaceFixed\n"
                   "\tForceDirection = 1, 0, 0\n\tPointOfApplication_Body1 = 0, 0, 0\n"
                   "\tPointOfApplication_Body2 = 0, 0, 0\nEndForce\n"),
       kInputFailed,
       {"ERROR: Body1 not found using bodyID: -1 of <pivot>!\n",
        "Body2 not found using bodyID: -1 of <spring>!\n",
        "ERROR: The model <model> has errors! The simulation is not started!"}},
      {"unknown solver",
       rigidBodyModel("1,0,0", "0,0,1", "1,0,0,0,1,0,0,0,1", "",
                      "Solver Hht\n\t Alpha = -0.1\nEndSolver\n"),
       kInputFailed,
       {"In Block <Solver> prior to line number ", "ERROR: Type of solver: Hht not valid!"}},
      {"HHT block without required keys",
       rigidBodyModel("1,0,0", "0,0,1", "1,0,0,0,1,0,0,0,1", "",
                      "Solver HHT\n\t SolverMaxTimeStep = 1e-2\nEndSolver\n"),
       kInputFailed,
       {"ERROR: Failed to solve system.",
        "ERROR: Key <Alpha> not found in read list of keys! Please check your input file!",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text over two lines
        "ERROR: Key <MaxNumberOfInnerIterations> not found in read list of keys! Please check "
        "your input file!",
        "ERROR: Key <GlobalErrorTolerance> not found in read list of keys! Please check your "
        "input file!",
        "Computation will be terminated!"}},
      {"Alpha out of range",
       rigidBodyModel("1,0,0", "0,0,1", "1,0,0,0,1,0,0,0,1", "",
                      "Solver HHT\n\t Alpha = 0.2\n\t MaxNumberOfInnerIterations = 10, 4\n"
                      "\t GlobalErrorTolerance = 1e-7\nEndSolver\n"),
       kInputFailed,
       {"ERROR: Failed to solve system.", "Alpha"}},
      {"kinematic block without required keys",
       rigidBodyModel("1,0,0", "0,0,1", "1,0,0,0,1,0,0,0,1", "", "Solver Newton\nEndSolver\n"),
       kInputFailed,
       {"ERROR: Key <EpsForNormOfPhysicalAndConstraintDOFs> not found in read list of keys! "
        "Please check your input file!",
        "ERROR: Key <ScaleNormQDelta> not found in read list of keys!",
        "ERROR: Key <ScaleNormC> not found in read list of keys!"}},
      {"body without mass",
       noMass,
       kInputFailed,
       {"ERROR: Key <Mass> not found in read list of keys! Please check your input file!",
        "ERROR: The model <model> has errors! The simulation is not started!"}},
      {"simulation without output step",
       noStep,
       kInputFailed,
       {"In Block <Simulation> prior to line number ",
        "ERROR: Key <OutputTimeStepSize> not found in read list of keys! Please check your "
        "input file!"}},
      {"no solver block",
       open.substr(0, open.find("Solver HHT")),
       kInputFailed,
       {"ERROR: No <Solver> block found! Please check your input file!"}},
      {"block without end",
       open.substr(0, open.find("EndSolver")),
       kInputFailed,
       {"ERROR: Could not find end of block. Error in line number "}},
      {"minimum step larger than the maximum step",
       rigidBodyModel("1,0,0", "0,0,1", "1,0,0,0,1,0,0,0,1", "",
                      "Solver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 4\n"
                      "\t GlobalErrorTolerance = 1e-7\n\t SolverMinTimeStep = 1e-2\n"
                      "\t SolverMaxTimeStep = 1e-3\nEndSolver\n"),
       kRunFailed,
       {"ERROR: Size is smaller than the user-prescribed minimum step size! \nDesired "
        "simulation end time is not reached.",
        "ERROR: Simulation stopped at time <"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelRun run(c.tvs);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.console();
    const std::string status = run.status();
    for (const std::string& text : c.texts) EXPECT_TRUE(contains(status, text)) << text;
    EXPECT_FALSE(contains(status, "Simulation finished successfully"));
  }
}

namespace {

// The state, velocity and acceleration files of a run of one body hold whole rows up to one
// common last time, which the status file names; returns that time (-1 when a file holds no row).
double checkWholeRowsToOneTime(const TempDir& dir, const std::string& statusText) {
  std::vector<double> lastTimes;
  for (const char* extension : {".srf", ".vrf", ".arf"}) {
    SCOPED_TRACE(extension);
    const std::string text = TempDir::read(dir.file(std::string("model") + extension));
    EXPECT_FALSE(text.empty());
    if (text.empty()) return -1.0;
    EXPECT_EQ(text.back(), '\n');
    const ResultFile file = readResultFile(dir.file(std::string("model") + extension), 1);
    EXPECT_GT(file.times.size(), 10u);
    if (file.times.empty()) return -1.0;
    for (const auto& row : file.rows) {
      EXPECT_EQ(row.size(), 1u);
      if (row.size() == 1u) {
        EXPECT_EQ(row[0].size(), file.rows[0][0].size());
      }
    }
    // nothing after the last whole row
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<long>(file.header.size() + 2 * file.times.size()));
    lastTimes.push_back(file.times.back());
  }
  EXPECT_EQ(lastTimes[0], lastTimes[1]);
  EXPECT_EQ(lastTimes[0], lastTimes[2]);
  std::ostringstream last;
  last.imbue(std::locale::classic());
  last.precision(10);
  last << lastTimes[0];
  EXPECT_TRUE(contains(statusText, "The result files end at time <" + last.str() + ">."))
      << statusText;
  EXPECT_FALSE(contains(statusText, "Simulation finished successfully"));
  return lastTimes[0];
}

// A model that runs for ever, with an output row every 0.01 s.
std::string endlessModel() {
  std::string tvs = rigidBodyModel("1,0,0", "0,0,1");
  tvs.replace(tvs.find("SimulationTimeEnd = 1.0"), 23, "SimulationTimeEnd = 1e6");
  tvs.replace(tvs.find("OutputTimeStepSize = 0.05"), 25, "OutputTimeStepSize = 0.01");
  return tvs;
}

// Starts the solver program on the input with its console in consoleFile; fileSizeLimit > 0
// sets the child's limit on the size of the files it writes.
pid_t startTalvero(const std::string& path, const std::string& consoleFile,
                   rlim_t fileSizeLimit = 0) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    if (fileSizeLimit > 0) {
      const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execl(TALVERO_PROGRAM, TALVERO_PROGRAM, path.c_str(), "SCREENANDFILE", nullptr);
    _exit(127);
  }
  return child;
}

// The child's wait status once it has ended; false (the child killed) when it has not ended
// within the time given.
bool waitForEnd(pid_t child, std::chrono::seconds most, int* status) {
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + most;
  while ((ended = waitpid(child, status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended != 0) return true;
  kill(child, SIGKILL);
  waitpid(child, status, 0);
  return false;
}

}  // namespace

// A signal ends a long run after its current step: every result file holds whole rows up to one
// common last time, which the status file names, and the exit code is the run-failure code.
TEST(Talvero, StopSignalsEndTheRunWithWholeRows) {
  const std::pair<int, const char*> signals[] = {
      {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& [number, name] : signals) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir.write("model.tvs", endlessModel());
    const std::string console = dir.file("console.txt");
    const pid_t child = startTalvero(path, console);
    ASSERT_GE(child, 0);
    // rows have reached the files (their buffers were written out at least once)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    struct stat info {};
    while (std::chrono::steady_clock::now() < deadline &&
           !(stat(dir.file("model.arf").c_str(), &info) == 0 && info.st_size > 20000))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(kill(child, number), 0);
    int status = 0;
    ASSERT_TRUE(waitForEnd(child, std::chrono::seconds(120), &status))
        << "the run did not end after " << name;
    ASSERT_TRUE(WIFEXITED(status)) << TempDir::read(console);
    EXPECT_EQ(WEXITSTATUS(status), kRunFailed) << TempDir::read(console);

    const std::string statusText = TempDir::read(dir.file("model.status"));
    EXPECT_TRUE(contains(statusText,
                         std::string("ERROR: Simulation interrupted by ") + name + " at time <"))
        << statusText;
    checkWholeRowsToOneTime(dir, statusText);
  }
}

// The file-size limit ends the run as a full disk does: the write fails, no signal kills the
// process, the files keep their whole rows and the status file names the file.
TEST(Talvero, FileSizeLimitEndsTheRunWithWholeRows) {
  TempDir dir;
  const std::string path = dir.write("model.tvs", endlessModel());
  const std::string console = dir.file("console.txt");
  // large enough for the status file and a few dozen rows, and not a whole number of rows
  const rlim_t limit = 12345;
  const pid_t child = startTalvero(path, console, limit);
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_TRUE(waitForEnd(child, std::chrono::seconds(120), &status))
      << "the run did not end at the limit";
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), kRunFailed) << TempDir::read(console);

  const std::string statusText = TempDir::read(dir.file("model.status"));
  EXPECT_TRUE(contains(statusText, "ERROR: Could not write to result file : " + dir.file("model.")))
      << statusText;
  EXPECT_TRUE(contains(statusText, "ERROR: The result files could not be written at time <"))
      << statusText;
  checkWholeRowsToOneTime(dir, statusText);
  for (const char* extension : {".srf", ".vrf", ".arf"}) {
    struct stat info {};
    ASSERT_EQ(stat(dir.file(std::string("model") + extension).c_str(), &info), 0);
    EXPECT_LE(info.st_size, static_cast<off_t>(limit)) << extension;
  }
}

TEST(Talvero, UnreadableFileAndUsageErrors) {
  TempDir dir;
  const std::string missing = dir.file("missing.tvs");
  EXPECT_EQ(runTalvero({missing, "SCREENANDFILE"}, dir.file("console.txt")), kInputFailed);
  const std::string text = "ERROR: Could not open file : " + missing;
  EXPECT_TRUE(contains(TempDir::read(dir.file("missing.status")), text));
  EXPECT_TRUE(contains(TempDir::read(dir.file("console.txt")), text));

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{missing},
        std::vector<std::string>{missing, "SCREEN"},
        std::vector<std::string>{missing, "SCREENANDFILE", "extra"}}) {
    EXPECT_EQ(runTalvero(arguments, dir.file("usage.txt")), kUsage);
    EXPECT_EQ(TempDir::read(dir.file("usage.txt")),
              "Usage: talvero <solver-input file (.tvs)> SCREENANDFILE\n");
  }
}

TEST(Talvero, WindowsFormsOfPathAndLineEnds) {
  // CRLF lines and a path written with backslashes
  std::string tvs = rigidBodyModel("1,0,0", "0,0,1");
  std::string crlf;
  for (char ch : tvs) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  TempDir dir;
  std::string path = dir.write("crlf.tvs", crlf);
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  ASSERT_EQ(runTalvero({path, "SCREENANDFILE"}, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const ResultFile states = readResultFile(dir.file("crlf.srf"), 1);
  ASSERT_EQ(states.times.size(), 21u);
  EXPECT_NEAR(states.rows.back()[0][0], 0.5 + 1.0, 1e-9);
}

TEST(Talvero, NewtonSolversOnAFreeBody) {
  // a body without forces is in equilibrium and fulfils its constraints already: one row at
  // the start and one at the solution, at the solver's pseudo-time
  struct Case {
    const char* solverBlock;
    double solutionTime;
  };
  const Case cases[] = {
      {"Solver NEWTON\n\t Mode = pardiso\nEndSolver\n", 0.1},
      {"Solver Newton\n\t EpsForNormOfPhysicalAndConstraintDOFs = 1e-8\n"
       "\t ScaleNormQDelta = 1\n\t ScaleNormC = 1\nEndSolver\n",
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.solverBlock);
    // the output-time switch, which the studio writes for every simulation, is no warning
    ModelRun run(rigidBodyModel("0,0,0", "0,0,0", "1,0,0,0,1,0,0,0,1",
                                "\t isExactOutputTimeEnforced = yes\n", c.solverBlock));
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    EXPECT_EQ(run.status().find("WARNING: Key <"), std::string::npos) << run.status();
    const ResultFile states = run.result(".srf");
    ASSERT_EQ(states.times.size(), 2u);
    EXPECT_EQ(states.times[0], 0.0);
    EXPECT_NEAR(states.times[1], c.solutionTime, 1e-12);
    EXPECT_NEAR(states.rows[1][0][0], 0.5, 1e-12);
    EXPECT_NEAR(states.rows[1][0][2], 2.0, 1e-12);
  }
}

// A time or tolerance key that is no finite number refuses the model in every solver kind,
// also where the solver does not use the key.
TEST(Talvero, NonFiniteTimesAndTolerancesAreRefused) {
  const std::string hht =
      "Solver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 4\n"
      "\t GlobalErrorTolerance = 1e-7\n\t SolverMaxTimeStep = 1e-2\nEndSolver\n";
  const std::string newton = "Solver NEWTON\n\t Mode = pardiso\nEndSolver\n";
  const std::string kinematic =
      "Solver Newton\n\t EpsForNormOfPhysicalAndConstraintDOFs = 1e-8\n"
      "\t ScaleNormQDelta = 1\n\t ScaleNormC = 1\nEndSolver\n";
  auto with = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* what;
    std::string solverBlock;
    std::string from, to, text;
  };
  const Case cases[] = {
      {"static end time", newton, "SimulationTimeEnd = 1.0", "SimulationTimeEnd = -nan",
       "ERROR: In definition of key <SimulationTimeEnd>: \nNot able to convert < -nan> to double"},
      {"static output begin", newton, "OutputTimeStepSize = 0.05",
       "OutputTimeStepSize = 0.05\n\t OutputTimeBegin = 1e400",
       "ERROR: In definition of key <OutputTimeBegin>: \nNot able to convert < 1e400> to double"},
      {"kinematic output step", kinematic, "OutputTimeStepSize = 0.05", "OutputTimeStepSize = inf",
       "ERROR: In definition of key <OutputTimeStepSize>: \nNot able to convert < inf> to double"},
      {"dynamic alpha", hht, "Alpha = -0.1", "Alpha = nan",
       "ERROR: In definition of key <Alpha>: \nNot able to convert < nan> to double"},
      {"kinematic weight", kinematic, "ScaleNormC = 1", "ScaleNormC = -inf",
       "ERROR: In definition of key <ScaleNormC>: \nNot able to convert < -inf> to double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tvs =
        rigidBodyModel("0,0,0", "0,0,0", "1,0,0,0,1,0,0,0,1", "", c.solverBlock);
    ModelRun run(with(tvs, c.from, c.to));
    EXPECT_EQ(run.exitCode, kInputFailed) << run.console();
    EXPECT_TRUE(contains(run.status(), c.text)) << run.status();
  }
}

// A key that no reader asks for (a misspelt optional key, which would take its default) is named
// with its block in a warning; the run goes on.
TEST(Talvero, UnusedKeysAreNamedInWarnings) {
  std::string tvs =
      rigidBodyModel("1,0,0", "0,0,1", "1,0,0,0,1,0,0,0,1", "\t WriteVelocityResultFle = yes\n");
  tvs.replace(tvs.find("ModifyNewmark"), 13, "ModifyNewmarck");
  tvs.insert(tvs.find("EndBody"), "\tColour = red\n");
  // a force whose header line was lost: its first line reads as the header
  tvs.insert(tvs.find("Simulation Dynamic"),
             "ForceID = brake\n\tGravityAccVector = 0,0,-9.81\nEndForce\n");
  ModelRun run(tvs);
  EXPECT_EQ(run.exitCode, kSuccess) << run.console();
  const std::string status = run.status();
  EXPECT_TRUE(contains(status,
                       "WARNING: Key <Colour> of block <Body Rigid_EulerParameter_PAI> "
                       "before line 14 is not used! Please check your input file!\n"))
      << status;
  EXPECT_TRUE(
      contains(status, "WARNING: Key <WriteVelocityResultFle> of block <Simulation Dynamic>"))
      << status;
  EXPECT_TRUE(contains(status, "WARNING: Key <ModifyNewmarck> of block <Solver HHT>")) << status;
  EXPECT_TRUE(contains(status, "WARNING: Key <GravityAccVector> of block <ForceID = brake>"))
      << status;
  // the keys that are read give none
  EXPECT_EQ(keyWarnings(status), 4u) << status;
}

// The studio writes a few keys into every measure and motion block of a kind, also where the
// element made from it has no use for them (a velocity's second point, a rate's offset switch, a
// single-body motion's ground point): they give no warning, a misspelt key beside them does.
TEST(Talvero, KeysTheStudioWritesForEveryBlockOfAKindGiveNoWarning) {
  std::string tvs = rigidBodyModel("1,0,0", "0,0,0");
  const std::string offset = "\t UseInitialValueAsOffset = yes\n";
  const std::string points =
      "\t MeasureLocation_Body1 = 0.5,-1,2\n"
      "\t MeasureLocation_Body2 = 0,0,0\n";
  const std::string vectors =
      "\t MeasureVec = 1,0,0\n\t MeasurePlaneVec1 = 1,0,0\n"
      "\t MeasurePlaneVec2 = 0,1,0\n";
  tvs.insert(
      tvs.find("Simulation Dynamic"),
      "Measure Translational\n\t MeasureName = speed\n\t MeasureID = 1\n\t BodyIDs = 1,0\n"
      "\t MeasureMode = vel\n\t MeasureCoordinate = X\n" +
          points + offset +
          "\t MeasureLocation_Body3 = 0,0,0\nEndMeasure\n"
          "Measure Translational\n\t MeasureName = heave\n\t MeasureID = 2\n\t BodyIDs = 1,0\n"
          "\t MeasureMode = acc\n\t MeasureCoordinate = Z\n" +
          points + offset +
          "EndMeasure\n"
          "Measure Rotational\n\t MeasureName = turn\n\t MeasureID = 3\n\t BodyIDs = 1,0\n"
          "\t MeasureCoordinate = Angle\n" +
          vectors +
          "\t UseInitialValueAsOffset = no\n"
          "EndMeasure\n"
          "Measure Rotational\n\t MeasureName = rate\n\t MeasureID = 4\n\t BodyIDs = 1,0\n"
          "\t MeasureCoordinate = AngleVel\n" +
          vectors + offset +
          "EndMeasure\n"
          "Constraint TimeMotion\n\t ConstraintID = 1\n"
          "\t PointOfApplication_Body1 =  0.5, -1, 2\n\t PointOfApplication_Body2 =  0, 0, 0\n"
          "\t BodyIDs = 1, 0\n\t Measure = turn\n\t MotionExpression = 0\n"
          "\t ActivationPeriod = 0.1\nEndConstraint\n");
  ModelRun run(tvs);
  EXPECT_EQ(run.exitCode, kSuccess) << run.console();
  const std::string status = run.status();
  EXPECT_TRUE(contains(status,
                       "WARNING: Key <MeasureLocation_Body3> of block <Measure "
                       "Translational>"))
      << status;
  EXPECT_EQ(keyWarnings(status), 1u) << status;
}

}  // namespace
