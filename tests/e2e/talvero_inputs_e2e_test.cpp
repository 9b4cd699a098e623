// Runs the solver program on broken inputs and on a force that divides by a measure: every
// broken model gives its text and a non-success exit code, never a crash or a silent run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::readResultFile;
using tvtest::ResultFile;
using tvtest::TempDir;

// A good run exits with 2, not with the usual 0, so a program that ends with 0 without doing its
// work fails these tests as well.
const int kSuccess = 2;
const int kInputFailed = 3;
const int kRunFailed = 4;

// Passes no working directory; the spline test calls runSolverProgram itself because it has to set
// one.
int runTalvero(const std::string& input, const std::string& consoleFile) {
  return tvtest::runSolverProgram(TALVERO_PROGRAM, input, consoleFile);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa". Checking for exactly one hit shows that a message is not repeated, which
// contains() cannot tell.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The block is ten lines long, and the line numbers in the expected error texts depend on that.
// The name is "Body" plus the identifier, so a message that names a body as "Body2" can be told
// from one that uses the identifier "2".
std::string body(const std::string& id, const std::string& location,
                 const std::string& velocity = "0,0,0") {
  return "Body Rigid_EulerParameter_PAI\n"
         "\tBodyName = Body" +
         id +
         "\n"
         "\tBodyID = " +
         id +
         "\n"
         "\tInitialVelocityVector = " +
         velocity +
         "\n"
         "\tInitialOmegaVector = 0,0,0\n"
         "\tMass = 1.0\n"
         "\tLocationCenterMass = " +
         location +
         "\n"
         "\tInertia = 1,1,1\n"
         "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
         "EndBody\n";
}

// With the end at 1.0 and a step of 0.1 the result files hold 11 output times, from 0 to 1. The
// cases below edit these lines by exact text, so a change of spacing or value here must be
// repeated in their search strings.
const std::string kSimulation =
    "Simulation Dynamic\n"
    "\t SimulationTimeEnd = 1.0\n"
    "\t OutputTimeStepSize = 0.1\n"
    "\t WriteStateResultFile = yes\n"
    "\t WriteVelocityResultFile = yes\n"
    "EndSimulation\n";

// Cases either replace a line of this block or add a key before its end line. As with the
// simulation block, the search strings must match this text exactly.
const std::string kSolver =
    "Solver HHT\n"
    "\t Alpha = -0.1\n"
    "\t MaxNumberOfInnerIterations = 10, 4\n"
    "\t GlobalErrorTolerance = 1e-8\n"
    "\t SolverMaxTimeStep = 1e-2\n"
    "\t ModifyNewmark = yes\n"
    "EndSolver\n";

// Body 1 at rest at the origin, body 2 at rest 2 m along x; the elements between the bodies
// and the settings blocks follow.
std::string twoBodies(const std::string& elements, const std::string& simulation = kSimulation,
                      const std::string& solver = kSolver) {
  return "Header talveroHeader\nEndHeader\n" + body("1", "0,0,0") + body("2", "2,0,0") + elements +
         simulation + solver;
}

// The two measured points are the bodies' centres of mass at the start, so the measure begins at 2
// and the force can divide by it from the first step.
const std::string kGapMeasure =
    "Measure Translational\n"
    "\tMeasureID = gapx\n"
    "\tMeasureName = gapx\n"
    "\tBodyIDs = 1, 2\n"
    "\tMeasureMode = disp\n"
    "\tMeasureCoordinate = X\n"
    "\tMeasureLocation_Body1 = 0, 0, 0\n"
    "\tMeasureLocation_Body2 = 2, 0, 0\n"
    "EndMeasure\n";

// a pull on body 2 towards body 1 of 1/gap
const std::string kGapForce =
    "Force GenericForce\n"
    "\tForceID = pull\n"
    "\tBodyIDs = 2, 0\n"
    "\tForceExpression = -1/meaval[gapx]\n"
    "\tPointOfApplication_Body1 = 2, 0, 0\n"
    "\tPointOfApplication_Body2 = 2, 0, 0\n"
    "\tForceDirectionType = SpaceFixed\n"
    "\tForceDirection = 1, 0, 0\n"
    "EndForce\n";

// Changes the first occurrence only, and returns the text unchanged when the search string is
// absent. A search string that no longer matches therefore leaves a valid model, which shows up as
// a failure only because the case expects an error text or another exit code.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A run of one model file in a fresh folder.
struct ModelRun {
  // The program has already finished when the constructor returns. Its outputs lie beside the
  // model under the same stem, such as model.status and model.srf, which is why the tests build
  // their paths from dir.
  explicit ModelRun(const std::string& tvs) {
    path = dir.write("model.tvs", tvs);
    exitCode = runTalvero(path, dir.file("console.txt"));
  }
  std::string status() const { return TempDir::read(dir.file("model.status")); }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }

  TempDir dir;
  std::string path;
  int exitCode;
};

// The force acts between body 2 and the ground, so body 1 feels no reaction and stays at the
// origin. The gap is then simply the x of body 2, which makes the one-body solution below valid.
TEST(TalveroInputs, ForceDividingByARelativeMeasure) {
  // m x'' = -1/x from x0 = 2 at rest, m = 1: energy gives x' = -sqrt(2 ln(x0/x)), and with
  // u = sqrt(ln(x0/x)) the time is t = x0 sqrt(pi/2) erf(u)
  ModelRun run(twoBodies(kGapMeasure + kGapForce));
  // Stops the test on failure, since the result files read next would mean nothing without a
  // finished run.
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  EXPECT_FALSE(contains(run.status(), "ERROR"));
  const ResultFile states = readResultFile(run.dir.file("model.srf"), 2);
  const ResultFile velocities = readResultFile(run.dir.file("model.vrf"), 2);
  ASSERT_EQ(states.times.size(), 11u);
  ASSERT_EQ(velocities.times.size(), 11u);
  const double x0 = 2.0, pi = 3.14159265358979323846;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const double t = states.times[k];
    SCOPED_TRACE(testing::Message() << "t = " << t);
    // erf(u) = t / (x0 sqrt(pi/2)) by Newton's method
    const double target = t / (x0 * std::sqrt(pi / 2.0));
    // Starting at the target itself is close enough, because erf(u) is nearly 1.13 u for small u
    // and the target stays below 0.4. At t = 1 the target is 0.3989 and u becomes about 0.3697,
    // giving x = 1.744 and a velocity of -0.523.
    double u = target;
    for (int i = 0; i < 50; ++i)
      u -= (std::erf(u) - target) / (2.0 / std::sqrt(pi) * std::exp(-u * u));
    // Both bodies' rows must be there before they are indexed; a truncated file would otherwise be
    // read past its end.
    ASSERT_EQ(states.rows[k].size(), 2u);
    ASSERT_EQ(velocities.rows[k].size(), 2u);
    EXPECT_NEAR(states.rows[k][0].at(0), 0.0, 1e-12);
    EXPECT_NEAR(states.rows[k][1].at(0), x0 * std::exp(-u * u), 5e-6);
    // From x = x0 exp(-u^2) follows ln(x0/x) = u^2, so the speed sqrt(2 ln(x0/x)) is sqrt(2) u;
    // the sign is negative because the gap closes.
    EXPECT_NEAR(velocities.rows[k][1].at(0), -std::sqrt(2.0) * u, 1e-5);
  }
}

TEST(TalveroInputs, BrokenModelsGiveTheirTextsAndExitCodes) {
  struct Case {
    const char* what;
    std::string tvs;
    int exitCode;
    // Each fragment must appear both in the status file and on the console. The list is empty for
    // a model that must run through.
    std::vector<std::string> texts;
  };
  // Begins with the closing bracket because the cases put "ERROR: Key <" and the key's name in
  // front of it.
  const std::string positive = "> must be a positive number! Please check your input file!";
  const std::string pin =
      "Constraint Generic\n\tConstraintID = pin\n\tBodyIDs = 1, 0\n\tLocation = 0, 0, 0\n"
      "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\nEndConstraint\n";
  const std::string withoutBodyEnd = replaced(twoBodies(pin), "EndBody\nConstraint", "Constraint");
  const std::string withoutJointEnd = twoBodies(replaced(pin, "EndConstraint\n", "") + kGapMeasure);
  // Switches on the measure output, so that the distance cases evaluate the measure and write it
  // to model.mrf.
  const std::string measureSimulation =
      replaced(kSimulation, "EndSimulation", "\t WriteMeasureResultFile = yes\nEndSimulation");
  // Meant for keys that kSolver does not hold yet. A key already there, such as
  // GlobalErrorTolerance, is replaced in place instead, so that the block does not hold it twice.
  const auto solverWith = [](const std::string& key, const std::string& value) {
    return twoBodies("", kSimulation,
                     replaced(kSolver, "EndSolver", key + " = " + value + "\nEndSolver"));
  };
  // The two distance cases lie on either side of overflow: 1e308 is representable, while the 2e308
  // between -1e308 and 1e308 exceeds the largest double, about 1.8e308, and stops the run at time
  // 0. In the last case the position 1e308 (1 + t) passes that limit near t = 0.8, before the end
  // time; its texts break off at the time because that depends on the steps taken.
  const Case cases[] = {
      {"result-file switch that is not yes or no",
       twoBodies(
           "", replaced(kSimulation, "WriteStateResultFile = yes", "WriteStateResultFile = true")),
       kInputFailed,
       {"In Block <Simulation> prior to line number 28:\n"
        "ERROR: In definition of key <WriteStateResultFile>: \nNot able to convert < true> to "
        "bool value!"}},
      {"solver switch that is not yes or no",
       twoBodies("", kSimulation, replaced(kSolver, "ModifyNewmark = yes", "ModifyNewmark = 1")),
       kInputFailed,
       {"ERROR: In definition of key <ModifyNewmark>"}},
      {"body without end line before a joint",
       withoutBodyEnd,
       kInputFailed,
       {"ERROR: Block <Body Rigid_EulerParameter_PAI> has no end line: line number 22 reads as "
        "the header of block <Constraint Generic>!"}},
      {"joint without end line before a measure",
       withoutJointEnd,
       kInputFailed,
       {"ERROR: Block <Constraint Generic> has no end line: line number 30 reads as the header "
        "of block <Measure Translational>!"}},
      {"empty body identifier",
       replaced(twoBodies(""), "BodyID = 2", "BodyID ="),
       kInputFailed,
       {"In Block <Body> prior to line number 22:\n"
        "ERROR: Key <BodyID> not found in read list of keys! Please check your input file!",
        "ERROR: The model <model> has errors! The simulation is not started!"}},
      {"blank measure identifier",
       twoBodies(replaced(kGapMeasure, "MeasureID = gapx", "MeasureID = \t ")),
       kInputFailed,
       {"ERROR: Key <MeasureID> not found in read list of keys!"}},
      // identifier lines of the result files are split at blanks
      {"identifier with a blank inside",
       twoBodies(replaced(pin, "ConstraintID = pin", "ConstraintID = 1 2")),
       kInputFailed,
       {"In Block <Constraint> prior to line number 30:\n"
        "ERROR: Key <ConstraintID> holds white space or a control character! Please check your "
        "input file!",
        "ERROR: The model <model> has errors! The simulation is not started!"}},
      {"identifier with a control character",
       twoBodies(replaced(kGapMeasure, "MeasureID = gapx", "MeasureID = gap\x01x")),
       kInputFailed,
       {"ERROR: Key <MeasureID> holds white space or a control character!"}},
      // |(1e308, 0, 0) - (2, 0, 0)| is representable, its square is not
      {"distance measure of 1e308",
       twoBodies(replaced(replaced(kGapMeasure, "MeasureCoordinate = X", "MeasureCoordinate = XYZ"),
                          "MeasureLocation_Body1 = 0, 0, 0", "MeasureLocation_Body1 = 1e308, 0, 0"),
                 measureSimulation),
       kSuccess,
       {}},
      {"measure that overflows",
       twoBodies(
           replaced(
               replaced(replaced(kGapMeasure, "MeasureCoordinate = X", "MeasureCoordinate = XYZ"),
                        "MeasureLocation_Body1 = 0, 0, 0", "MeasureLocation_Body1 = -1e308, 0, 0"),
               "MeasureLocation_Body2 = 2, 0, 0", "MeasureLocation_Body2 = 1e308, 0, 0"),
           measureSimulation),
       kRunFailed,
       {"ERROR: The value of measure <gapx> is not finite at time <0>!",
        "ERROR: Simulation stopped at time <0> before the end time <1> was reached!"}},
      {"minimum step 0",
       solverWith("SolverMinTimeStep", "0"),
       kInputFailed,
       {"ERROR: Key <SolverMinTimeStep" + positive}},
      {"negative minimum step",
       solverWith("SolverMinTimeStep", "-1e-6"),
       kInputFailed,
       {"ERROR: Key <SolverMinTimeStep" + positive}},
      {"minimum step below the smallest double",
       solverWith("SolverMinTimeStep", "1e-400"),
       kInputFailed,
       {"ERROR: Key <SolverMinTimeStep" + positive}},
      {"tolerance 0",
       twoBodies("", kSimulation,
                 replaced(kSolver, "GlobalErrorTolerance = 1e-8", "GlobalErrorTolerance = 0")),
       kInputFailed,
       {"ERROR: Key <GlobalErrorTolerance" + positive}},
      {"coordinate and velocity of 1e308",
       "Header talveroHeader\nEndHeader\n" + body("1", "1e308,0,0", "1e308,0,0") + kSimulation +
           kSolver,
       kRunFailed,
       {"ERROR: The position of body <1> is not finite at time <",
        "ERROR: Simulation stopped at time <"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelRun run(c.tvs);
    // A mismatch is recorded without leaving the loop, so one broken case does not hide the
    // others.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.console();
    const std::string status = run.status();
    for (const std::string& text : c.texts) {
      EXPECT_TRUE(contains(status, text)) << text << "\n---\n" << status;
      EXPECT_TRUE(contains(run.console(), text)) << text;
    }
    // Checks both directions: the success line must be present after a good run and absent after
    // any failure.
    EXPECT_EQ(contains(status, "Simulation finished successfully"), c.exitCode == kSuccess);
    // no result row holds a value that is not finite
    for (const char* file : {"model.srf", "model.mrf"}) {
      // Both spellings are searched because printf writes them in capitals or small letters
      // depending on the conversion. The search covers the header lines too, so an identifier
      // containing "inf" or "nan" would fail here.
      const std::string rows = TempDir::read(run.dir.file(file));
      EXPECT_FALSE(contains(rows, "INF") || contains(rows, "NAN") || contains(rows, "inf") ||
                   contains(rows, "nan"))
          << file << "\n"
          << rows;
    }
  }
}

// The status output names a body by its "BodyName" line, which the reader makes the block's name.
TEST(TalveroInputs, WarningNamesTheBodyByItsBodyName) {
  // The axes (1,0,0), (0,1,0), (0,0,-1) have determinant -1, a reflection and no rotation. The
  // added line stands ahead of the body's own OrientationPAI line, so the block holds the key
  // twice. The run must still succeed, with a warning only.
  const std::string leftHanded = replaced(twoBodies(""), "BodyID = 2\n",
                                          "BodyID = 2\n\tOrientationPAI = 1,0,0,0,1,0,0,0,-1\n");
  ModelRun run(leftHanded);
  EXPECT_EQ(run.exitCode, kSuccess) << run.console();
  const std::string text = "WARNING: Key <OrientationPAI> of body <Body2> is not finite";
  EXPECT_TRUE(contains(run.status(), text)) << run.status();
  EXPECT_TRUE(contains(run.console(), text));
  EXPECT_FALSE(contains(run.status(), "noName"));
}

// A spline's table file lies beside the model file, wherever the program runs; its data and the
// bodies' masses are checked before any step.
TEST(TalveroInputs, SplineDataAndMassesAreCheckedBeforeTheRun) {
  // The label is the name by which the force expression and the error texts refer to the spline.
  // The keys passed in decide whether its data comes from a file or stands inline.
  const auto spline = [](const std::string& keys) {
    return "DataObject Spline_1D\n\tLabel = table\n\tVisualizationID = 1\n" + keys +
           "EndDataObject\n";
  };
  const std::string fromFile = spline(
      "\tPathToSplineData = table.txt\n\tNumberOfHeaderLines = 1\n\tColumnXData = 0\n"
      "\tColumnYData = 1\n");
  // a push on body 2 along x by the spline of the time
  const std::string push =
      "Force GenericForce\n\tForceID = push\n\tBodyIDs = 2, 0\n"
      "\tForceExpression = akispl[simtime[],table]\n\tPointOfApplication_Body1 = 2, 0, 0\n"
      "\tPointOfApplication_Body2 = 2, 0, 0\n\tForceDirectionType = SpaceFixed\n"
      "\tForceDirection = 1, 0, 0\nEndForce\n";
  const std::string table = "t f\n0 0\n0.5 1\n1 0\n";
  // Points count from 1 in this message. With x values 0, 1, 0.5 or 0, 0.5, 0.5 the third is the
  // first that does not increase, hence the "3)!" in both cases.
  const std::string rising = "needs x values that increase from point to point (point ";
  struct Case {
    const char* what;
    std::string tvs;
    std::string table;  // the table beside the model; empty: none
    int exitCode;
    std::vector<std::string> texts;  // "<dir>" stands for the model's folder
  };
  // The case without mass searches from "BodyID = 2" onwards, since "Mass = 1.0" alone would hit
  // body 1 first. The inertia case does hit body 1, as its text says. Both models are read without
  // error and fail only as the run starts, so they expect kRunFailed.
  const Case cases[] = {
      {"table beside the model", twoBodies(fromFile + push), table, kSuccess, {}},
      {"no table beside the model",
       twoBodies(fromFile + push),
       "",
       kInputFailed,
       {"File <dir>/table.txt not found.\nERROR in MBS_Spline_1D: files containing spline data "
        "does not exist!"}},
      {"nan in the table",
       twoBodies(fromFile + push),
       "t f\n0 0\n0.5 nan\n1 0\n",
       kInputFailed,
       {"ERROR in line number 3 while reading file <dir>/table.txt.\nValue in column 2 is no "
        "finite number."}},
      {"word in the table",
       twoBodies(fromFile + push),
       "t f\n0 0\nabc 1\n1 0\n",
       kInputFailed,
       {"ERROR in line number 3 while reading file <dir>/table.txt.\nValue in column 1"}},
      {"falling x in the table",
       twoBodies(fromFile + push),
       "t f\n0 0\n1 1\n0.5 0\n",
       kInputFailed,
       {"ERROR in MBS_Spline_1D: Spline <table> " + rising + "3)!"}},
      {"equal x inline",
       twoBodies(spline("\tNumDataPts = 3\n\tXData = 0, 0.5, 0.5\n\tYData = 0, 1, 0\n") + push),
       "",
       kInputFailed,
       {"ERROR in MBS_Spline_1D: Spline <table> " + rising + "3)!"}},
      {"body without mass",
       replaced(twoBodies(""),
                "BodyID = 2\n\tInitialVelocityVector = 0,0,0\n"
                "\tInitialOmegaVector = 0,0,0\n\tMass = 1.0",
                "BodyID = 2\n\tInitialVelocityVector = 0,0,0\n"
                "\tInitialOmegaVector = 0,0,0\n\tMass = 0"),
       "",
       kRunFailed,
       {"ERROR: The mass matrix of body <Body2> is singular (mass 0, inertia 1, 1, 1)"}},
      {"body without inertia",
       replaced(twoBodies(""), "\tInertia = 1,1,1\n", "\tInertia = 0,0,0\n"),
       "",
       kRunFailed,
       {"ERROR: The mass matrix of body <Body1> is singular (mass 1, inertia 0, 0, 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Running in a second folder shows which table is opened. If the path were taken relative to
    // the working directory, the good case would fail on the decoy, and the case without a table
    // would report bad data instead of a missing file.
    TempDir dir, elsewhere;
    // the working directory holds a table that would be refused
    elsewhere.write("table.txt", "t f\nnot a table\n");
    const std::string input = dir.write("model.tvs", c.tvs);
    if (!c.table.empty()) dir.write("table.txt", c.table);
    const int exitCode =
        tvtest::runSolverProgram(TALVERO_PROGRAM, input, dir.file("console.txt"), elsewhere.path);
    EXPECT_EQ(exitCode, c.exitCode) << TempDir::read(dir.file("console.txt"));
    const std::string status = TempDir::read(dir.file("model.status"));
    // Copies each text because the placeholder is replaced in place and the cases are const. The
    // folder's path is known only once the folder exists, so it cannot be written into the table
    // of cases.
    for (std::string text : c.texts) {
      for (std::size_t at = text.find("<dir>"); at != std::string::npos; at = text.find("<dir>"))
        text.replace(at, 5, dir.path);
      EXPECT_TRUE(contains(status, text)) << text << "\n---\n" << status;
    }
    EXPECT_EQ(contains(status, "Simulation finished successfully"), c.exitCode == kSuccess);
  }
}

TEST(TalveroInputs, DirectoryAsInputIsAReadError) {
  TempDir dir;
  const std::string input = dir.file("model.tvs");
  // A directory can be opened for reading on Linux, and only the read fails, with the system's
  // text "Is a directory". The program must therefore check the read and not just the opening.
  ASSERT_EQ(mkdir(input.c_str(), 0700), 0);
  EXPECT_EQ(runTalvero(input, dir.file("console.txt")), kInputFailed);
  const std::string text = "ERROR: Could not read file : " + input + " (Is a directory)";
  EXPECT_TRUE(contains(TempDir::read(dir.file("model.status")), text));
  const std::string console = TempDir::read(dir.file("console.txt"));
  EXPECT_TRUE(contains(console, text)) << console;
  // The run must end at the read error; going on with an empty text would add a misleading
  // complaint about a lacking block.
  EXPECT_FALSE(contains(console, "No <Simulation> block found"));
}

TEST(TalveroInputs, StatusFileOnAFullDevice) {
  // Opening /dev/full succeeds but writes to it fail as on a full disk. The probe skips the test
  // on systems that lack the device.
  std::FILE* probe = std::fopen("/dev/full", "w");
  if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  TempDir dir;
  const std::string input = dir.write("model.tvs", twoBodies(kGapMeasure + kGapForce));
  // The link must exist before the run, so that the program's own status file path leads to the
  // full device.
  ASSERT_EQ(symlink("/dev/full", dir.file("model.status").c_str()), 0);
  // the run itself is sound; only its status file cannot be written
  EXPECT_EQ(runTalvero(input, dir.file("console.txt")), kSuccess);
  const std::string console = TempDir::read(dir.file("console.txt"));
  // Many status lines may fail to be written, but the warning must come exactly once, and the exit
  // code still reports the simulation's own success.
  EXPECT_EQ(occurrences(console, "WARNING: Status file <" + dir.file("model.status") +
                                     "> could not be written!\n"),
            1u)
      << console;
  EXPECT_TRUE(contains(console, "Simulation finished successfully"));
}

}  // namespace
