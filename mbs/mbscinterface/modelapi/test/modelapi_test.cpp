/*
 * Drives the exported functions on small models and checks their status codes, texts, stored
 * frames, matrices, result files, heap use and handling of plug-in exceptions. A Model writes its
 * text into a temporary folder, creates the model and makes it the active one. The exports that
 * solve and read take no model id but work on the active model, so a test with two models has to
 * switch with activate. The usual order is creation, computeInitialConditions, a solve, then
 * frames read by an index from 1. Statuses often start at kUnset, which shows an export that left
 * them alone.
 */
#include "modelapi.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ModelRegistry.h"
#include "PCM_TestMeshes.h"
#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

namespace {

using tvtest::TempDir;

// The tests edit this example with replaced and count on its contents, for instance on its end
// time of 0.5 s and its output step of 0.05 s. Changing the example file changes expected numbers
// here.
std::string pendulum() {
  return TempDir::read(std::string(TALVERO_EXAMPLES_DIR) + "/pendulum.tvs");
}

// Replaces the first occurrence only. A text that is not found fails the test but comes back
// unchanged, because EXPECT, unlike ASSERT, can be used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// six locks and one more: one row too many for the initial state
std::string overconstrained() {
  return replaced(pendulum(), "\tdzFixed = yes\nEndConstraint",
                  "\tdzFixed = yes\n\taxFixed = yes\n\tayFixed = yes\n\tazFixed = yes\n"
                  "EndConstraint\nConstraint Generic\n\tConstraintID = extra\n\tBodyIDs = 1, 0\n"
                  "\tLocation = 1, 0, 0\n\tdxFixed = yes\nEndConstraint");
}

// Looks at no more than 512 characters, so a buffer without a terminator gives a wrong text
// instead of a read without end.
std::string text(const char* buffer) { return std::string(buffer, strnlen(buffer, 512)); }

// A model created from a text in a fresh folder; deleted with the fixture.
struct Model {
  // A failed creation does not stop here: id is then negative and creationText holds the reason,
  // which the failure tests read. The new model becomes the active one, replacing the model before
  // it.
  explicit Model(const std::string& tvs, const std::string& name = "model.tvs") {
    path = dir.write(name, tvs);
    char buffer[MODELAPI_TEXT_SIZE];
    createTalveroModel(path.c_str(), "FILE", &id, buffer);
    creationText = text(buffer);
    activate();
  }
  // Only a positive id is deleted. Tests that delete the model themselves set id to -1 afterwards.
  ~Model() {
    int ok = 0;
    if (id > 0) deleteTalveroModel(&id, &ok);
  }
  void activate() {
    int ok = 0;
    setModelAsActiv(&id, &ok);
  }
  // Returns the status of the step that ended it: if the initial state fails, that status comes
  // back and no run is started.
  int initialAndSolve() {
    int ok = 0;
    computeInitialConditions(&ok);
    if (ok == 1) solveEoM(&ok);
    return ok;
  }
  // Reads the text of the active model, which is this one only as long as no other model was
  // created or activated since. The same holds for warning.
  std::string error() const {
    char buffer[MODELAPI_TEXT_SIZE];
    int ok = 0;
    getModelErrorString(buffer, &ok);
    return text(buffer);
  }
  std::string warning() const {
    char buffer[MODELAPI_TEXT_SIZE];
    int ok = 0;
    getModelWarningString(buffer, &ok);
    return text(buffer);
  }

  // Members are destroyed after the destructor's body, so the folder is still there while the
  // model is being deleted.
  TempDir dir;
  std::string path;
  int id = -1;
  std::string creationText;
};

// the state of the pendulum: q (7), qd, qdd, lambda (1 + 3)
struct State {
  // The body stands at 1, 0, 0 and is not rotated: the last four values of q are the Euler
  // parameters 1, 0, 0, 0. Everything else is at rest.
  double t = 0.0;
  std::vector<double> q = {1, 0, 0, 1, 0, 0, 0}, qd = std::vector<double>(7, 0.0),
                      qdd = std::vector<double>(7, 0.0), lambda = std::vector<double>(4, 0.0);
};

// The statuses expected in the tests are -1, 0 and 1, so a 77 after a call means that the export
// did not write its status.
const int kUnset = 77;

// Runs the solver program and the interface example as separate processes on the same model text
// and compares what they write.
TEST(modelapi, ExampleGetsTheStatesOfTheSolverProgram) {
  TempDir viaSolver, viaInterface;
  const std::string reference = viaSolver.write("pendulum.tvs", pendulum());
  // The paths stand in single quotes for the shell, and the console output goes to a file that is
  // shown when the run fails.
  const std::string command = std::string("'") + TALVERO_PROGRAM + "' '" + reference +
                              "' SCREENANDFILE > '" + viaSolver.file("console.txt") + "' 2>&1";
  // On Linux std::system returns the wait status, which holds the exit code in its second byte: 2
  // << 8 = 512 stands for exit code 2, the code expected here.
  ASSERT_EQ(std::system(command.c_str()), 2 << 8) << TempDir::read(viaSolver.file("console.txt"));
  const std::string input = viaInterface.write("pendulum.tvs", pendulum());
  const std::string example = std::string("'") + MODELAPI_EXAMPLE + "' '" + input + "' '" +
                              viaInterface.file("states.txt") + "' > '" +
                              viaInterface.file("console.txt") + "' 2>&1";
  ASSERT_EQ(std::system(example.c_str()), 0) << TempDir::read(viaInterface.file("console.txt"));
  // the data rows of the state result file follow its 18 header lines
  std::string srf = TempDir::read(viaSolver.file("pendulum.srf"));
  std::size_t at = 0;
  for (int line = 0; line < 18; ++line) at = srf.find('\n', at) + 1;
  const std::string states = TempDir::read(viaInterface.file("states.txt"));
  // The rows are compared as text, so both programs must agree in every printed digit and in the
  // number of rows.
  EXPECT_EQ(states, srf.substr(at));
  // Guards against two outputs that agree because both stopped early: the row of the end time 0.5
  // must be there.
  EXPECT_NE(states.find("5.000000000000E-01\n"), std::string::npos);
  const std::string console = TempDir::read(viaInterface.file("console.txt"));
  EXPECT_NE(console.find("stepped on: 13 frames"), std::string::npos) << console;
  EXPECT_NE(console.find("mass matrix: 7 x 7"), std::string::npos) << console;
}

// A caller may hold on to the id of a deleted model, so that id must not lead to a model created
// later.
TEST(modelapi, IdsAreNeverReused) {
  Model first(pendulum());
  Model second(pendulum());
  // Ids count up by one. The first id depends on the tests that ran before in this process, so
  // only differences are checked.
  EXPECT_EQ(second.id, first.id + 1);
  int ok = 0;
  deleteTalveroModel(&first.id, &ok);
  EXPECT_EQ(ok, 1);
  // deleting again is no error; the slot stays empty
  deleteTalveroModel(&first.id, &ok);
  EXPECT_EQ(ok, 1);
  Model third(pendulum());
  // The slot of the first model is free by now, yet the third model gets the next number after the
  // second.
  EXPECT_EQ(third.id, second.id + 1);
  second.activate();
  EXPECT_EQ(second.initialAndSolve(), 1);
  // Making a deleted id active is accepted; the refusal comes with the call that needs the model.
  first.activate();
  solveEoM(&ok);
  EXPECT_EQ(ok, 0);
  // The model is already gone, so the destructor must have nothing to delete.
  first.id = -1;
}

TEST(modelapi, CreationReportsItsFailures) {
  struct Case {
    const char* what;
    std::string tvs;
    std::string text;
  };
  const std::string structure = "ERROR in tvs file structure!\n";
  // An empty text marks the case that must succeed. In the last case the measure height is 0 in
  // the starting position, so 1/meaval[height] divides by zero while the model is built.
  const std::vector<Case> cases = {
      {"good", pendulum(), ""},
      {"no solver block", replaced(pendulum(), "Solver HHT", "Other HHT"), structure},
      {"empty file", "", structure},
      // the frames of the file would not fit the model built from the blocks before it
      {"body after the settings",
       pendulum() + "Body Rigid_EulerParameter_PAI\nBodyID = 9\nEndBody\n",
       "ERROR: The result frames of the file <"},
      {"model error", replaced(pendulum(), "parval[push]", "1/meaval[height]"),
       "ERROR: Evaluation of function expression results in INF!"},
  };
  for (const Case& c : cases) {
    Model model(c.tvs);
    // Checks both directions at once: an id without an expected text, or a text without a failed
    // id, is an error.
    EXPECT_EQ(model.id < 0, !c.text.empty()) << c.what;
    if (c.text.empty()) {
      EXPECT_EQ(model.creationText, "") << c.what;
    } else {
      EXPECT_NE(model.creationText.find(c.text), std::string::npos)
          << c.what << ": " << model.creationText;
    }
  }
  // no path; no text buffer
  int id = 0;
  char buffer[MODELAPI_TEXT_SIZE];
  // A missing path must still give an id and a text, with id changed from 0 to -1.
  createTalveroModel(nullptr, nullptr, &id, buffer);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(text(buffer), "ERROR: No solver-input file given!\n");
  // Creation must cope with a null text buffer and still report the failure through the id.
  createTalveroModel("/no/such/file.tvs", "FILE", &id, nullptr);
  EXPECT_EQ(id, -1);
}

TEST(modelapi, TextBuffersAreTerminatedAndBounded) {
  // The lengths lie around the limit: 511 characters just fit beside the terminator, 512 is the
  // first length that loses one.
  for (std::size_t length : {0u, 1u, 511u, 512u, 2000u}) {
    // The 8 extra bytes stand behind the size that the function may fill; they must still be '#'
    // afterwards.
    char buffer[MODELAPI_TEXT_SIZE + 8];
    std::memset(buffer, '#', sizeof buffer);
    copyTextToBuffer(std::string(length, 'x'), buffer);
    // For 2000 characters 511 are kept and the byte at 511 is the terminator; for 1 character the
    // bytes 1 to 511 are zero.
    const std::size_t kept = std::min<std::size_t>(length, 511);
    EXPECT_EQ(std::string(buffer), std::string(kept, 'x')) << length;
    // The whole rest of the buffer is expected to be zero, not just one terminator. ASSERT stops
    // at the first wrong byte instead of reporting hundreds.
    for (std::size_t i = kept; i < MODELAPI_TEXT_SIZE; ++i) ASSERT_EQ(buffer[i], '\0') << length;
    for (std::size_t i = MODELAPI_TEXT_SIZE; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');
  }
  // a long error text of a real model arrives cut and terminated
  std::string broken = "Header talveroHeader\nEndHeader\n";
  // Twenty bodies that have nothing but an id make an error text longer than the buffer.
  for (int i = 0; i < 20; ++i)
    broken += "Body Rigid_EulerParameter_PAI\n\tBodyID = b" + std::to_string(i) + "\nEndBody\n";
  Model model(broken + "Simulation Dynamic\nEndSimulation\nSolver HHT\nEndSolver\n");
  EXPECT_EQ(model.id, -1);
  // 511 characters mean that the text was cut at the limit and still ends with a terminator.
  EXPECT_EQ(model.creationText.size(), 511u);
}

// Runs every export with no usable model: the active id names no model.
TEST(modelapi, EveryExportRefusesWithoutAModel) {
  // Created only to get an id that was once valid and no longer names a model.
  Model deleted(pendulum());
  int ok = 0;
  deleteTalveroModel(&deleted.id, &ok);
  // Covers an id that was not given out, a deleted one, one far past the last and a negative one.
  // Setting any of them as active is accepted with 1, so each export has to make the check itself.
  for (int active : {0, deleted.id, 1000, INT_MIN}) {
    setModelAsActiv(&active, &ok);
    EXPECT_EQ(ok, 1);
    State s;
    // The 5.0 values and the text in buffer are markers: both are compared at the end of the round
    // to show that no export wrote its output.
    std::vector<double> out(7, 5.0);
    char buffer[MODELAPI_TEXT_SIZE] = "untouched";
    struct Case {
      const char* name;
      std::function<void(int*)> call;
      int expected;
    };
    unsigned index = 1;
    int mode = 2, kinds = 101, zero = 0, count = 3;
    unsigned one = 1;
    double scaling = 1.0, value = 2.0;
    int flags[7] = {0, 0, 0, 0, 0, 0, 1};
    // The expected values differ on purpose: some exports answer 0, others leave the status at
    // kUnset, and createModelRelatedMatrix answers with the index -1. Callers can depend on these
    // differences, so a new export needs its own row.
    const std::vector<Case> cases = {
        {"computeInitialConditions", [](int* r) { computeInitialConditions(r); }, 0},
        {"solveEoM", [](int* r) { solveEoM(r); }, 0},
        {"solveTimeInterval", [&](int* r) { solveTimeInterval(&s.t, r); }, 0},
        {"getModelErrorString", [&](int* r) { getModelErrorString(buffer, r); }, 0},
        {"getModelWarningString", [&](int* r) { getModelWarningString(buffer, r); }, 0},
        {"modifyDataObject",
         [&](int* r) { modifyDataObject("push", &mode, &value, &count, nullptr, nullptr, r); },
         kUnset},
        {"updateSystem",
         [&](int* r) {
           updateSystem(&s.t, s.q.data(), s.qd.data(), s.qdd.data(), s.lambda.data(), r);
         },
         0},
        {"getPhysicalDofRelatedVector",
         [&](int* r) {
           getPhysicalDofRelatedVector("MBS_CONSTRFORCE", &s.t, s.q.data(), s.qd.data(),
                                       s.qdd.data(), s.lambda.data(), out.data(), r);
         },
         kUnset},
        {"getLagrangeMultiplierRelatedVector",
         [&](int* r) {
           getLagrangeMultiplierRelatedVector("MBS_CONSTRERROR", &s.t, s.q.data(), s.qd.data(),
                                              s.qdd.data(), s.lambda.data(), out.data(), r);
         },
         kUnset},
        {"getMeasureValueWithMeasureName",
         [&](int* r) { getMeasureValueWithMeasureName("height", &value, r); }, 0},
        {"getMeasureDerivative",
         [&](int* r) {
           getMeasureDerivative("height", &s.t, s.q.data(), s.qd.data(), s.qdd.data(),
                                s.lambda.data(), out.data(), r);
         },
         0},
        {"writeResultFile",
         [&](int* r) {
           // Mode 0 is none of the known modes and would leave the status alone on a model; the 0
           // expected here shows that the model is tested first.
           writeResultFile(&zero, nullptr, flags, &s.t, s.q.data(), s.qd.data(), s.qdd.data(),
                           s.lambda.data(), r);
         },
         0},
        {"createModelRelatedMatrix",
         [&](int* r) {
           createModelRelatedMatrix(&one, &one, &one, &kinds, &zero, &zero, &scaling, r);
         },
         -1},
        {"getMeasureInformation",
         [&](int* r) { getMeasureInformation(&index, &mode, r, nullptr, buffer); }, kUnset},
        {"getNumberOfSolutionTimeSteps", [&](int* r) { getNumberOfSolutionTimeSteps(r); }, 0},
        {"getModelInfos", [&](int* r) { getModelInfos(r, r, r, r, r, r, r, r); }, kUnset},
        {"getStatesViaTimeIndexOfSolverResult2",
         [&](int*) {
           // This export has no status, so the unchanged time is the sign of the refusal. The
           // unused status argument stays at kUnset.
           double t = 9.0;
           getStatesViaTimeIndexOfSolverResult2(&index, &t, out.data(), out.data(), out.data(),
                                                out.data());
           EXPECT_EQ(t, 9.0);
         },
         kUnset},
    };
    for (const Case& c : cases) {
      // Set again for each case, so that a status from the case before cannot pass for an answer.
      int result = kUnset;
      c.call(&result);
      EXPECT_EQ(result, c.expected) << c.name << " with active id " << active;
    }
    EXPECT_EQ(std::string(buffer), "untouched");
    EXPECT_EQ(out, std::vector<double>(7, 5.0));
  }
  // Already deleted above, so the destructor has to skip it.
  deleted.id = -1;
}

TEST(modelapi, StatusCodesOnAModel) {
  Model model(pendulum());
  ASSERT_GT(model.id, 0) << model.creationText;
  int count = kUnset;
  getNumberOfSolutionTimeSteps(&count);
  // A model that has not run yet has no frames, and the count must be written as 0 instead of
  // being left at 77.
  EXPECT_EQ(count, 0);

  int ok = kUnset;
  computeInitialConditions(&ok);
  EXPECT_EQ(ok, 1);
  solveEoM(&ok);
  EXPECT_EQ(ok, 1);
  getNumberOfSolutionTimeSteps(&count);
  // An end time of 0.5 s with a frame every 0.05 s gives 10 frames, and the one at time 0 makes
  // 11.
  EXPECT_EQ(count, 11);
  ModelInfo info;
  getModelInfoStruct(&info);
  // the three locks of the joint are three constraints of the model
  const std::vector<int> expected = {7 + 1 + 3, 12, 1, 3, 1, 3, 2, 1};
  // The expected figures stand in the order of the arguments: 11 dofs as 7 physical, 1 inner and 3
  // external constraint dofs, then 12 body state values, 1, 3, 1 body, 3 external constraints, 2
  // forces and 1 measure.
  std::vector<int> infos(8, kUnset);
  getModelInfos(&infos[0], &infos[1], &infos[2], &infos[3], &infos[4], &infos[5], &infos[6],
                &infos[7]);
  EXPECT_EQ(infos, expected);
  EXPECT_EQ(info.numOfAllDofInModel, 11);
  EXPECT_EQ(info.numOfMeasures, 1);

  // stored frames: index 3, then 0 and 12 deliver the frame read last
  struct Read {
    unsigned index;
    double time;
  };
  // The order of the list counts. Index 3 is the frame at 2 * 0.05 = 0.1 s; 0 and 12 lie outside 1
  // to 11 and must repeat it, while 1 and 11 then show that reading goes on.
  for (const Read& r : {Read{3, 0.1}, Read{0, 0.1}, Read{12, 0.1}, Read{1, 0.0}, Read{11, 0.5}}) {
    double t = -1.0;
    State s;
    unsigned at = r.index;
    getStatesViaTimeIndexOfSolverResult2(&at, &t, s.q.data(), s.qd.data(), s.qdd.data(),
                                         s.lambda.data());
    EXPECT_NEAR(t, r.time, 1e-12) << r.index;
    std::vector<double> states(12);
    getStatesViaTimeIndexOfSolverResult(&at, &t, states.data());
    // Both exports read the same frame, so the first body state must equal the first coordinate
    // exactly.
    EXPECT_EQ(states[0], s.q[0]);
    double height = 5.0;
    getMeasuresViaTimeIndexOfSolverResult(&at, &t, &height);
    // The measure height is the z position of the body, which is the third body state.
    EXPECT_NEAR(height, states[2], 1e-12) << r.index;
  }

  State s;
  // The outputs start at 5.0, so that zeros found later were really written by an export.
  std::vector<double> out(7, 5.0), row(7, 5.0), lambdaOut(4, 5.0);
  double value = 0.0;
  int kind = 2, points = 0;
  struct Case {
    const char* name;
    std::function<void(int*)> call;
    int expected;
  };
  // The cases run from top to bottom and share kind, value and points, so a case that needs
  // certain values sets them itself. Moving a case can change what the next one passes.
  const std::vector<Case> cases = {
      {"updateSystem",
       [&](int* r) {
         updateSystem(&s.t, s.q.data(), s.qd.data(), s.qdd.data(), s.lambda.data(), r);
       },
       1},
      {"updateSystem, null lambda",
       [&](int* r) { updateSystem(&s.t, s.q.data(), s.qd.data(), s.qdd.data(), nullptr, r); }, 0},
      {"vector, known name",
       [&](int* r) {
         getPhysicalDofRelatedVector("MBS_SUMOFALLFORCES", &s.t, s.q.data(), s.qd.data(),
                                     s.qdd.data(), s.lambda.data(), out.data(), r);
       },
       1},
      {"vector, null lambda",
       [&](int* r) {
         getPhysicalDofRelatedVector("MBS_ELASTICFORCES", &s.t, s.q.data(), s.qd.data(),
                                     s.qdd.data(), nullptr, out.data(), r);
       },
       kUnset},
      {"vector, parameter name",
       [&](int* r) {
         // push is no quantity name, so it is taken as a parameter and the derivative of the
         // forces is delivered with status 1.
         getPhysicalDofRelatedVector("push", &s.t, s.q.data(), s.qd.data(), s.qdd.data(),
                                     s.lambda.data(), out.data(), r);
       },
       1},
      {"constraint vector",
       [&](int* r) {
         getLagrangeMultiplierRelatedVector("MBS_CONSTRERROR", &s.t, s.q.data(), s.qd.data(),
                                            s.qdd.data(), s.lambda.data(), lambdaOut.data(), r);
       },
       1},
      {"constraint vector, unknown name",
       [&](int* r) {
         // The constraint force belongs to the physical dofs and is therefore unknown to this
         // export.
         getLagrangeMultiplierRelatedVector("MBS_CONSTRFORCE", &s.t, s.q.data(), s.qd.data(),
                                            s.qdd.data(), s.lambda.data(), lambdaOut.data(), r);
       },
       -1},
      {"measure, other case", [&](int* r) { getMeasureValueWithMeasureName("HEIGHT", &value, r); },
       1},
      {"measure, unknown",
       [&](int* r) {
         // The 3.0 makes the 0.0 checked below a value that the call has written.
         value = 3.0;
         getMeasureValueWithMeasureName("depth", &value, r);
         EXPECT_EQ(value, 0.0);
       },
       -1},
      {"measure derivative",
       [&](int* r) {
         getMeasureDerivative("height", &s.t, s.q.data(), s.qd.data(), s.qdd.data(),
                              s.lambda.data(), row.data(), r);
         // The height is z, the third coordinate, so its derivative is 1 there and 0 in the other
         // six places.
         EXPECT_EQ(row, (std::vector<double>{0, 0, 1, 0, 0, 0, 0}));
       },
       1},
      {"measure derivative, unknown",
       [&](int* r) {
         getMeasureDerivative("depth", &s.t, s.q.data(), s.qd.data(), s.qdd.data(), s.lambda.data(),
                              row.data(), r);
         // row still holds the 1 of the case before, so the zeros show that the array is cleared
         // even for an unknown name.
         EXPECT_EQ(row, std::vector<double>(7, 0.0));
       },
       -1},
      {"parameter",
       [&](int* r) {
         kind = 2;
         value = 0.25;
         modifyDataObject("push", &kind, &value, &points, nullptr, nullptr, r);
       },
       1},
      {"parameter, unknown",
       [&](int* r) {
         kind = 2;
         // No data object is called pull. The refusal adds a warning whose text is checked after
         // the loop, and that added text is what turns the status into 0.
         modifyDataObject("pull", &kind, &value, &points, nullptr, nullptr, r);
       },
       0},
      {"spline, no points",
       [&](int* r) {
         // points is 0 and both arrays are null, so the change must be refused before a point is
         // read.
         kind = 1;
         modifyDataObject("push", &kind, &value, &points, nullptr, nullptr, r);
       },
       0},
      {"data object, other kind",
       [&](int* r) {
         kind = 3;
         modifyDataObject("push", &kind, &value, &points, nullptr, nullptr, r);
       },
       -1},
      {"error text",
       [&](int* r) {
         char b[MODELAPI_TEXT_SIZE];
         getModelErrorString(b, r);
         EXPECT_EQ(text(b), "");
       },
       1},
      {"initial state again", [](int* r) { computeInitialConditions(r); }, 1},
  };
  for (const Case& c : cases) {
    int result = kUnset;
    c.call(&result);
    EXPECT_EQ(result, c.expected) << c.name;
  }
  // The last call with this array used the unknown name, so the zeros also show what such a call
  // leaves behind.
  EXPECT_EQ(lambdaOut, std::vector<double>(4, 0.0));
  EXPECT_NE(model.warning().find("WARNING: Data object <pull> of type <Parameter> not found!"),
            std::string::npos);
  // d(applied forces)/d(push): the unit force along y on the body's y
  getPhysicalDofRelatedVector("push", &s.t, s.q.data(), s.qd.data(), s.qdd.data(), s.lambda.data(),
                              out.data(), &ok);
  // out was last filled with forces or derivatives of the cases above; the call before this line
  // overwrites it with the derivative alone, without the current value of push.
  EXPECT_NEAR(out[1], 1.0, 1e-9);
  EXPECT_NEAR(out[0], 0.0, 1e-9);

  // from the new initial state on to 0.6 s: a frame at 0 and every 0.05 s
  double end = 0.6;
  solveTimeInterval(&end, &ok);
  EXPECT_EQ(ok, 1);
  // 0.6 / 0.05 = 12 steps and the frame at time 0 give 13.
  getNumberOfSolutionTimeSteps(&count);
  EXPECT_EQ(count, 13);
  solveTimeInterval(nullptr, &ok);
  EXPECT_EQ(ok, 0);
  // a new run from the initial state starts the store again
  solveEoM(&ok);
  EXPECT_EQ(ok, 1);
  // 11 and not 24: the frames of the interval before are gone.
  getNumberOfSolutionTimeSteps(&count);
  EXPECT_EQ(count, 11);
}

TEST(modelapi, SteppedRunStoresTheFramesOfAWholeRun) {
  Model whole(pendulum());
  // The first model is solved before the second is created, because creation makes the second one
  // active.
  ASSERT_EQ(whole.initialAndSolve(), 1);
  Model stepped(pendulum());
  int ok = 0;
  computeInitialConditions(&ok);
  // Stops at the first failed interval, so the assertion after the loop reports that failure and
  // its text.
  for (int k = 1; k <= 10 && ok == 1; ++k) {
    // The end time is computed from k instead of being summed up, so rounding does not build up
    // over the ten intervals.
    double end = 0.05 * k;
    solveTimeInterval(&end, &ok);
  }
  ASSERT_EQ(ok, 1) << stepped.error();
  int count = 0;
  getNumberOfSolutionTimeSteps(&count);
  ASSERT_EQ(count, 11);
  // Frame k belongs to the time 0.05 * (k - 1): index 1 is the start and index 11 is 0.5 s.
  for (unsigned k = 1; k <= 11; ++k) {
    double t[2];
    std::vector<double> states[2] = {std::vector<double>(12), std::vector<double>(12)};
    for (int m = 0; m < 2; ++m) {
      (m == 0 ? whole : stepped).activate();
      getStatesViaTimeIndexOfSolverResult(&k, &t[m], states[m].data());
    }
    EXPECT_NEAR(t[1], 0.05 * (k - 1), 1e-12);
    // The times must match exactly, while the states may differ by 1e-9.
    EXPECT_EQ(t[1], t[0]);
    for (int j = 0; j < 12; ++j) EXPECT_NEAR(states[1][j], states[0][j], 1e-9) << k;
  }
}

// A flexible body's frame entry takes the modes of the built body; its block has no mode key.
TEST(modelapi, FlexibleBodyFramesHoldItsModes) {
  // A beam of 6 elements with 3 modes; the number of modes returns below in the size of the body
  // states and in the modal coordinates.
  tvtest::BeamSpec spec;
  spec.elements = 6;
  spec.modes = 3;
  spec.interfaceNode = 0;
  TempDir mtx;
  tvtest::writeBeamMtx(tvtest::buildBeamModel(spec), mtx.file("beam.mtx"),
                       tvtest::MtxStorage::FullRows, false);
  const std::string tvs =
      "Body Rigid_EulerParameter_PAI\n\tBodyID = 1\n\tMass = 0.5\n\tInertia = 0.01,0.01,0.01\n"
      "\tLocationCenterMass = -0.5,0,0\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
      "\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\nEndBody\n"
      "Body MBS_FlexBody_Full\n\tBodyID = 2\n\tIs_Itf_active = "
      "yes\n\tIs_QuadraticTermOF_Itt_active = yes\n"
      "\tGlobalDampingFactor = 0.0\n\tPath2MtxFile = " +
      mtx.file("beam.mtx") +
      "\n\tLocationCenterMass = 0,0,0\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
      "\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\nEndBody\n"
      "Constraint Generic\n\tConstraintID = ground\n\tBodyIDs = 1, 0\n\tLocation = -0.5,0,0\n"
      "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n\tayFixed = yes\n"
      "\tazFixed = yes\nEndConstraint\n"
      "Constraint FixRiBoFleBo\n\tConstraintID = root\n\tBodyIDs = 1, 2\n\tLocation = -0.5,0,0\n"
      "\tInterfaceNode = " +
      std::to_string(tvtest::buildBeamModel(spec).nodeLabels[0]) +
      "\nEndConstraint\n"
      "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0,0,-9.81\nEndForce\n"
      "Simulation Dynamic\n\tSimulationTimeEnd = 0.01\n\tOutputTimeStepSize = 0.005\n"
      "EndSimulation\nSolver HHT\n\tAlpha = -0.3\n\tMaxNumberOfInnerIterations = 10, 0\n"
      "\tGlobalErrorTolerance = 1e-6\n\tSolverMaxTimeStep = 1e-3\nEndSolver\n";
  Model model(tvs);
  ASSERT_GT(model.id, 0) << model.creationText;
  ModelInfo info;
  getModelInfoStruct(&info);
  // Twelve values for the rigid body, and twelve plus one for each of the 3 modes for the flexible
  // body: 27.
  EXPECT_EQ(info.numOfBodyStateData, 12 + 12 + 3);
  // Two inner constraints, one per body for its Euler parameters, then 6 locks to the ground and 6
  // for the connection of the two bodies.
  EXPECT_EQ(info.numOfInnerConstraintDof + info.numOfExternalConstraintDof, 2 + 6 + 6);
  ASSERT_EQ(model.initialAndSolve(), 1) << model.error();
  int count = 0;
  getNumberOfSolutionTimeSteps(&count);
  // Frames at 0, 0.005 and 0.01 s.
  ASSERT_EQ(count, 3);
  unsigned last = 3;
  double t = 0.0;
  // Each body has 7 coordinates for position and rotation, so the modal coordinates start at
  // q[14], while in the body states they follow the first 24 values.
  std::vector<double> q(14 + 5), qd(19), qdd(19), lambda(14), states(27);
  getStatesViaTimeIndexOfSolverResult2(&last, &t, q.data(), qd.data(), qdd.data(), lambda.data());
  getStatesViaTimeIndexOfSolverResult(&last, &t, states.data());
  EXPECT_NEAR(t, 0.01, 1e-12);
  // the body entry ends with the modal coordinates of q, and the beam sags under gravity
  for (int i = 0; i < 3; ++i) EXPECT_EQ(states[24 + i], q[14 + i]) << i;
  // The sum of the absolute values is above zero as soon as one mode has moved; which one, and in
  // which direction, is left open.
  EXPECT_GT(std::fabs(q[14]) + std::fabs(q[15]) + std::fabs(q[16]), 0.0)
      << q[14] << " " << q[15] << " " << q[16];
}

// Covers two kinds of failure: an initial state that cannot be computed, and a run that starts but
// does not reach its end time.
TEST(modelapi, FailedInitialisationAndRunReportFailure) {
  Model over(overconstrained());
  ASSERT_GT(over.id, 0) << over.creationText;
  int ok = kUnset;
  computeInitialConditions(&ok);
  // The failing computation itself answers -1. Later calls answer 0, since a model in error is
  // refused before any work is done.
  EXPECT_EQ(ok, -1);
  EXPECT_NE(over.error().find("ERROR: The initial state of model <model> could not be computed!"),
            std::string::npos)
      << over.error();
  // a model in error neither runs nor counts frames
  solveEoM(&ok);
  EXPECT_EQ(ok, 0);
  computeInitialConditions(&ok);
  EXPECT_EQ(ok, 0);
  int count = kUnset;
  getNumberOfSolutionTimeSteps(&count);
  // The count must be written as 0, although the model is in error.
  EXPECT_EQ(count, 0);

  // lifted to a height the pendulum cannot reach: the run stops early
  Model lifted(replaced(pendulum(), "Force GenericForce",
                        "Constraint TimeMotion\n\tConstraintID = lift\n\tBodyIDs = 1, 0\n"
                        "\tPointOfApplication_Body1 = 1, 0, 0\n\tMeasure = height\n"
                        "\tMotionExpression = 5\nEndConstraint\nForce GenericForce"));
  ASSERT_GT(lifted.id, 0) << lifted.creationText;
  // The run is started without a call of computeInitialConditions before it.
  solveEoM(&ok);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(lifted.error().find("before the end time"), std::string::npos) << lifted.error();
}

TEST(modelapi, MatrixRequestsAreValidated) {
  Model model(pendulum());
  ASSERT_GT(model.id, 0);
  struct Request {
    const char* what;
    unsigned rows, cols;
    std::vector<int> kinds, blockRows, blockCols;
    bool accepted;
  };
  // Each cell of the block grid is given by one entry of blockRows and blockCols, counted from 0.
  // In the saddle point request 101 and 104 share cell (0, 0), 201 stands at (0, 1) and 301 at (1,
  // 0), and cell (1, 1) stays empty. The refused requests differ from a valid one in one respect
  // each.
  const std::vector<Request> requests = {
      {"mass matrix", 1, 1, {101}, {0}, {0}, true},
      {"saddle point", 2, 2, {101, 104, 201, 301}, {0, 0, 0, 1}, {0, 0, 1, 0}, true},
      {"no entries", 1, 1, {}, {}, {}, false},
      {"empty grid", 0, 1, {101}, {0}, {0}, false},
      {"unknown kind", 1, 1, {150}, {0}, {0}, false},
      {"negative kind", 1, 1, {-101}, {0}, {0}, false},
      {"row outside the grid", 1, 1, {101}, {1}, {0}, false},
      {"negative column", 1, 1, {101}, {0}, {-1}, false},
      {"two classes in a cell", 1, 1, {101, 201}, {0, 0}, {0, 0}, false},
      {"unused block column", 1, 2, {101}, {0}, {0}, false},
      {"huge grid", 4000000000u, 4000000000u, {101}, {0}, {0}, false},
      {"row extents differ", 2, 1, {101, 201}, {0, 1}, {0, 0}, false},
  };
  int created = 0;
  for (const Request& r : requests) {
    // n is taken before the arrays get their extra element, so the export sees the true number of
    // entries.
    unsigned rows = r.rows, cols = r.cols, n = static_cast<unsigned>(r.kinds.size());
    std::vector<int> kinds = r.kinds, blockRows = r.blockRows, blockCols = r.blockCols;
    // The extra element makes data() point to something even for the request without entries,
    // which must be refused because of its count and not because of a null pointer.
    kinds.push_back(0);
    blockRows.push_back(0);
    blockCols.push_back(0);
    std::vector<double> scalings(n + 1, 1.0);
    int index = kUnset;
    createModelRelatedMatrix(&rows, &cols, &n, kinds.data(), blockRows.data(), blockCols.data(),
                             scalings.data(), &index);
    if (r.accepted) {
      EXPECT_GE(index, 0) << r.what << ": " << model.warning();
      ++created;
    } else {
      // The index must change from 77 to -1, so a refusal is always written and cannot be mistaken
      // for a matrix.
      EXPECT_EQ(index, -1) << r.what;
    }
  }
  EXPECT_NE(model.warning().find("WARNING: The model-related matrix is refused: entry 0 has the "
                                 "unknown kind 150!"),
            std::string::npos)
      << model.warning();

  // the mass matrix of the first request at the initial state: m on the translations
  State s;
  int ok = 0;
  // The model is evaluated at the state s first; the matrix read further down is expected to hold
  // the values of that state.
  updateSystem(&s.t, s.q.data(), s.qd.data(), s.qdd.data(), s.lambda.data(), &ok);
  int index = -1;
  unsigned one = 1, entries = 1;
  int kind = 101, zero = 0;
  // A scaling other than 1 shows that the factor reaches the values: a mass of 1 must appear as 2.
  double scaling = 2.0;
  createModelRelatedMatrix(&one, &one, &entries, &kind, &zero, &zero, &scaling, &index);
  int rows = 0, cols = 0, nnz = 0;
  getDimOfModelRelatedMatrix(&index, &rows, &cols, &nnz);
  ASSERT_EQ(rows, 7);
  ASSERT_EQ(cols, 7);
  // Rows are stored in compressed form: 7 rows need 8 row pointers, and colIdx and values have one
  // element for each of the nnz entries.
  std::vector<int> rowPtr(8), colIdx(static_cast<std::size_t>(nnz));
  std::vector<double> values(static_cast<std::size_t>(nnz));
  getModelRelatedMatrix(&index, rowPtr.data(), colIdx.data(), values.data());
  // Row pointers and column numbers count from 1, so the first pointer is 1 and the last is nnz +
  // 1.
  EXPECT_EQ(rowPtr[0], 1);
  EXPECT_EQ(rowPtr[7], nnz + 1);
  for (int row = 0; row < 3; ++row) {
    // One entry per translation row, on the diagonal. For row 1 the pointer is 2, so the entry
    // sits at position 2 - 1 = 1 of the arrays and its column number is 2.
    ASSERT_EQ(rowPtr[row + 1] - rowPtr[row], 1) << row;
    EXPECT_EQ(colIdx[rowPtr[row] - 1], row + 1);
    EXPECT_DOUBLE_EQ(values[rowPtr[row] - 1], 2.0 * 1.0);
  }

  // unknown indices and the matrices of a deleted model have no size and no output
  const int past = index + 1;
  for (int bad : {-1, past}) {
    // The marker 77 shows that the sizes are set to 0 and not just left alone.
    rows = cols = nnz = kUnset;
    getDimOfModelRelatedMatrix(&bad, &rows, &cols, &nnz);
    EXPECT_EQ(std::vector<int>({rows, cols, nnz}), std::vector<int>({0, 0, 0})) << bad;
  }
  // A null index also sets the sizes to 0.
  getDimOfModelRelatedMatrix(nullptr, &rows, &cols, &nnz);
  EXPECT_EQ(rows, 0);
  // Deleting the model takes its matrices with it, so the index that worked above must now behave
  // like an unknown one.
  deleteTalveroModel(&model.id, &ok);
  model.id = -1;
  getDimOfModelRelatedMatrix(&index, &rows, &cols, &nnz);
  EXPECT_EQ(std::vector<int>({rows, cols, nnz}), std::vector<int>({0, 0, 0}));
  // With size 0 the caller would have no room for output, so the reading export must not write
  // anything; the 77s prove it.
  rowPtr.assign(8, kUnset);
  getModelRelatedMatrix(&index, rowPtr.data(), colIdx.data(), values.data());
  EXPECT_EQ(rowPtr, std::vector<int>(8, kUnset));
}

TEST(modelapi, MeasuresAndResultFiles) {
  Model model(pendulum());
  ASSERT_GT(model.id, 0);
  unsigned index = 0;
  int mode = 2, count = kUnset;
  char label[MODELAPI_TEXT_SIZE];
  getMeasureInformation(&index, &mode, &count, nullptr, label);
  EXPECT_EQ(count, 1);
  mode = 1;
  getMeasureInformation(&index, &mode, &count, nullptr, label);
  EXPECT_EQ(text(label), "height");
  // The model has one measure, so 5 is past the end and must replace the old label with an empty
  // text.
  index = 5;
  getMeasureInformation(&index, &mode, &count, nullptr, label);
  EXPECT_EQ(text(label), "");

  struct Case {
    const char* what;
    int mode;
    int expected;
  };
  State s;
  // No run of the model is made here, so the time 0.5 in the file can come only from the rows
  // written below.
  s.t = 0.5;
  // Switches on the velocity, measure and state result files by their places 0, 5 and 6.
  int flags[7] = {1, 0, 0, 0, 0, 1, 1};
  // The steps depend on each other: a row before the opening and an unknown mode leave the status
  // at 77, two rows at the same time are both accepted, and closing twice answers 1 both times.
  for (const Case& c : {Case{"row before open", 2, kUnset}, Case{"open", 1, 1}, Case{"row", 2, 1},
                        Case{"same time again", 2, 1}, Case{"other mode", 4, kUnset},
                        Case{"close", 3, 1}, Case{"close again", 3, 1}}) {
    int m = c.mode, ok = kUnset;
    writeResultFile(&m, nullptr, flags, &s.t, s.q.data(), s.qd.data(), s.qdd.data(),
                    s.lambda.data(), &ok);
    EXPECT_EQ(ok, c.expected) << c.what;
  }
  // the rows of the files the caller asked for, after those of the model's own run (none)
  const std::string srf = TempDir::read(model.dir.file("model.srf"));
  // Counts the rows by their printed time, which starts each state row of 0.5 s.
  std::size_t rows = 0;
  for (std::size_t at = srf.find("5.000000000000E-01\n"); at != std::string::npos;
       at = srf.find("5.000000000000E-01\n", at + 1))
    ++rows;
  // One row each for the two writes at 0.5 s: the second one neither replaces the first nor is
  // dropped.
  EXPECT_EQ(rows, 2u);
  EXPECT_NE(TempDir::read(model.dir.file("model.vrf")), "");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro when AddressSanitizer is on, Clang answers through __has_feature. The two
// tests are nested because a preprocessor without __has_feature could not parse it in the same
// condition.
#define TV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_UNDER_ASAN 1
#endif
#endif

#ifdef TV_UNDER_ASAN
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime's own name
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes of the heap in use: AddressSanitizer's allocator replaces malloc's, whose figures it
// leaves at 0.
std::size_t heapInUse() {
#ifdef TV_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  // mallinfo2 is a glibc function; uordblks is the number of bytes handed out and not yet freed.
  return mallinfo2().uordblks;
#endif
}

// Creates, solves (two frames) and deletes the model of the file `times` times: the heap in
// use after the last model is within 256 kB of that after the 100th.
void expectFlatHeap(const std::string& path, int times) {
  // times must be at least 100. With fewer models the first figure stays 0 and the assertion after
  // the loop fails.
  std::size_t heapAt100 = 0;
  for (int i = 0; i < times; ++i) {
    int id = -1, ok = 0, count = 0;
    char text[MODELAPI_TEXT_SIZE];
    createTalveroModel(path.c_str(), "FILE", &id, text);
    ASSERT_GT(id, 0) << text;
    setModelAsActiv(&id, &ok);
    // Starts straight from the created model; the run must deal with the initial state itself.
    solveEoM(&ok);
    if (ok != 1) {
      // Reuses ok for the status of the text call, which is fine because FAIL leaves the function
      // right after it.
      getModelErrorString(text, &ok);
      FAIL() << text;
    }
    getNumberOfSolutionTimeSteps(&count);
    // One frame at the start and one at 0.002 s. The check makes sure that each round really
    // solved something.
    ASSERT_EQ(count, 2);
    deleteTalveroModel(&id, &ok);
    ASSERT_EQ(ok, 1);
    // i counts from 0, so 99 is the 100th model. It is measured after the deletion, and what the
    // first 100 models leave behind is not held against the test.
    if (i == 99) heapAt100 = heapInUse();
  }
  const std::size_t heapAtEnd = heapInUse();
  // A platform whose heap figure is 0 would pass the comparison below without measuring anything.
  ASSERT_GT(heapAt100, 0u) << "the heap figure is not measured";
  // The bound is 262144 bytes. For 1000 models it is shared by the last 900, so a leak of 300
  // bytes per model, 270000 in all, would already fail.
  EXPECT_LT(heapAtEnd, heapAt100 + 256u * 1024u) << heapAt100;
}

// Creating, stepping and deleting many models frees everything each time.
TEST(modelapi, ThousandModelsKeepMemoryFlat) {
  // one free body, one step of 2 ms, no result files
  const std::string tiny =
      "Body Rigid_EulerParameter_PAI\n\tBodyID = 1\n\tMass = 1\n\tInertia = 1,1,1\n"
      "\tLocationCenterMass = 0,0,0\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
      "\tInitialVelocityVector = 1,0,0\n\tInitialOmegaVector = 0,0,0\nEndBody\n"
      "Simulation Dynamic\n\tSimulationTimeEnd = 0.002\n\tOutputTimeStepSize = 0.002\n"
      "EndSimulation\nSolver HHT\n\tAlpha = -0.3\n\tMaxNumberOfInnerIterations = 10, 0\n"
      "\tGlobalErrorTolerance = 1e-5\n\tSolverMaxTimeStep = 0.002\nEndSolver\n";
  TempDir dir;
  // every model leaves one empty registry slot behind, nothing else
  expectFlatHeap(dir.write("tiny.tvs", tiny), 1000);
}

// A ball of 3,480 triangles and radius 0.05 pressed 0.5 mm into a fixed floor, two frames;
// the model file and its surfaces in dir.
std::string ballOnFloorModel(TempDir& dir) {
  // The sphere has 2 * 60 * (30 - 1) = 3480 triangles.
  const std::string ball = dir.write("ball.obj", pcmtest::sphereObj(0.05, 30, 60));
  // The top of the box lies at z = 0, which is the floor surface.
  const std::string floor = dir.write("floor.obj", pcmtest::boxObj(-1, 1, -1, 1, -0.1, 0));
  // Builds the block of one body at height z. Numbers are passed as text, so they stand in the
  // model file exactly as written here.
  const auto body = [](const char* id, const char* z, const char* mass) {
    return std::string("Body Rigid_EulerParameter_PAI\n\tBodyID = ") + id + "\n\tMass = " + mass +
           "\n\tInertia = 0.001,0.001,0.001\n\tLocationCenterMass = 0,0," + z +
           "\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n\tInitialVelocityVector = 0,0,0\n"
           "\tInitialOmegaVector = 0,0,0\nEndBody\n";
  };
  // The ball's centre is at 0.0495 and its radius is 0.05, so its lowest point is at -0.0005, half
  // a millimetre inside the floor. The model has no gravity, so the contact is what moves the
  // ball.
  const std::string tvs =
      body("1", "0.0495", "1") + body("2", "-0.05", "100") +
      "Constraint Generic\n\tConstraintID = floor\n\tBodyIDs = 2, 0\n\tLocation = 0,0,-0.05\n"
      "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n\tayFixed = yes\n"
      "\tazFixed = yes\nEndConstraint\n"
      "Force RigidContact\n\tForceID = touch\n\tBodyIDs = 1, 2\n\tPath2ContactSurface1 = " +
      ball + "\n\tPath2ContactSurface2 = " + floor +
      "\n\tYoungsModulus1 = 1e6\n\tYoungsModulus2 = 1e6\n\tPoissonsRatio1 = 0\n"
      "\tPoissonsRatio2 = 0\n\tLayerThickness1 = 0.01\n\tLayerThickness2 = 0.01\n"
      "\tIsNumericJacobiRequired = yes\n\tTask = -2\n\tMaxPenetration = 0.02\n"
      "\tDampingCompression = 0\n\tDampingExpansion = 0\n\tModeOfDampingTransition = 0\n"
      "\tDepthOfDampingTransition = 0\n\tSlidingFrictionCoeff = 0\n"
      "\tFrictionRegularizationVelocity = 0.01\n\tPositionContactGraphics1 = 0,0,0.0495\nEndForce\n"
      "Simulation Dynamic\n\tSimulationTimeEnd = 0.002\n\tOutputTimeStepSize = 0.002\n"
      "EndSimulation\nSolver HHT\n\tAlpha = -0.3\n\tMaxNumberOfInnerIterations = 10, 0\n"
      "\tGlobalErrorTolerance = 1e-5\n\tSolverMaxTimeStep = 0.001\nEndSolver\n";
  return dir.write("contact.tvs", tvs);
}

// A model with a rigid contact gives its contact and surfaces back when it is deleted.
TEST(modelapi, ContactModelsKeepMemoryFlat) {
  // The folder has to outlive the loop, since each round reads the model file and both surfaces
  // again. 200 leaked contact cores after the 100th model would add about 140 MB, far above the
  // bound of 256 kB.
  TempDir dir;
  // one model's contact core alone is about 0.7 MB
  expectFlatHeap(ballOnFloorModel(dir), 300);
}

// Two models share the surfaces of one file: deleting one leaves the other's contact running.
TEST(modelapi, DeletingAContactModelLeavesAnotherRunning) {
  TempDir dir;
  const std::string path = ballOnFloorModel(dir);
  // Each model gets its own folder for the model file, but the text names the surfaces by their
  // paths in dir, so both use the same two files.
  Model first(TempDir::read(path)), second(TempDir::read(path));
  ASSERT_GT(first.id, 0) << first.creationText;
  ASSERT_GT(second.id, 0) << second.creationText;
  int ok = 0;
  deleteTalveroModel(&first.id, &ok);
  first.id = -1;
  // The second model was already active since its creation; saying so again keeps the test
  // independent of what the deletion does to the active id.
  second.activate();
  EXPECT_EQ(second.initialAndSolve(), 1) << second.error();
  // the ball sinks into the floor under the contact force alone: pushed up
  int count = 0;
  getNumberOfSolutionTimeSteps(&count);
  ASSERT_EQ(count, 2);
  unsigned last = 2;
  double t = 0.0;
  // Two bodies with 7 coordinates each, and 2 inner plus 6 external constraints.
  std::vector<double> q(14), qd(14), qdd(14), lambda(8);
  getStatesViaTimeIndexOfSolverResult2(&last, &t, q.data(), qd.data(), qdd.data(), lambda.data());
  // The ball is the first body, so qd[2] is its speed along z, and a positive value means that it
  // moves away from the floor.
  EXPECT_GT(qd[2], 0.0);
}

}  // namespace

// Changes and runs that cannot be applied answer failure with their reason, and the model stays
// usable; a file that cannot be opened is named as such.
TEST(modelapi, RefusedChangesAndIntervalsAnswerFailure) {
  // The spline is put in front of the existing parameter, so the model has one data object of each
  // kind: table and push.
  const std::string withSpline =
      replaced(pendulum(), "DataObject Parameter",
               "DataObject Spline_1D\n\tLabel = table\n\tNumDataPts = 3\n"
               "\tXData = 0, 1, 2\n\tYData = 0, 1, 4\nEndDataObject\nDataObject Parameter");
  Model model(withSpline);
  ASSERT_GT(model.id, 0) << model.creationText;
  const double nan = std::nan(""), inf = HUGE_VAL;
  // an interval must end after the current time
  int ok = 0;
  computeInitialConditions(&ok);
  ASSERT_EQ(ok, 1) << model.error();
  // The current time is 0, so 0.0 is equal to it and -1.0 lies before it. NaN makes every
  // comparison false, so a test written as end <= current would let it through.
  for (double end : {0.0, -1.0, nan}) {
    solveTimeInterval(&end, &ok);
    EXPECT_EQ(ok, -1) << end;
  }
  EXPECT_NE(model.warning().find("WARNING: The end time <0> of the interval is not after the "
                                 "current time <0>!"),
            std::string::npos)
      << model.warning();
  double end = 0.1;
  solveTimeInterval(&end, &ok);
  EXPECT_EQ(ok, 1) << model.error();
  // The end time 0.1 is now the current time, so the same call that worked before must be refused.
  solveTimeInterval(&end, &ok);
  EXPECT_EQ(ok, -1);
  end = 0.2;
  solveTimeInterval(&end, &ok);
  // The refusal in between must not have put the model into error.
  EXPECT_EQ(ok, 1) << model.error();

  // value is used for kind 2 only, x and y for kind 1 only. An empty warning means that no text is
  // checked.
  struct Case {
    const char* what;
    int kind;
    double value;
    std::vector<double> x, y;
    int ok;
    const char* warning;
  };
  // Points are counted from 1 in the messages: for the x values 0, 2, 1 the third is the first
  // that does not increase. The successful spline has 4 points, one more than the table of the
  // model, so a change of length is covered too.
  const Case cases[] = {
      {"parameter", 2, 0.25, {}, {}, 1, ""},
      {"parameter NaN", 2, nan, {}, {}, 0, "WARNING: Parameter <push> cannot take <nan>"},
      {"parameter infinite", 2, -inf, {}, {}, 0, "WARNING: Parameter <push> cannot take <-inf>"},
      {"spline", 1, 0, {0, 1, 2, 3}, {0, 1, 0, 1}, 1, ""},
      {"spline of 2 points",
       1,
       0,
       {0, 1},
       {0, 1},
       0,
       "WARNING: Spline <table> needs at least 3 points! It is not changed."},
      {"spline with NaN",
       1,
       0,
       {0, 1, 2},
       {0, nan, 1},
       0,
       "WARNING: Spline <table> has a point that is no finite number (point 2)!"},
      {"spline with equal x",
       1,
       0,
       {0, 1, 1},
       {0, 1, 2},
       0,
       "WARNING: Spline <table> needs x values that increase from point to point (point 3)!"},
      {"spline with falling x", 1, 0, {0, 2, 1}, {0, 1, 2}, 0, "(point 3)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // the warning text is read through a bounded buffer: one model per change
    Model changed(withSpline);
    // -5 is no status of the export, so a status that was not written fails the comparison. The
    // number of points follows from x, which has to be as long as y.
    int kind = c.kind, points = static_cast<int>(c.x.size()), ok = -5;
    double value = c.value;
    std::vector<double> x = c.x, y = c.y;
    modifyDataObject(c.kind == 2 ? "push" : "table", &kind, &value, &points, x.data(), y.data(),
                     &ok);
    EXPECT_EQ(ok, c.ok);
    if (*c.warning != '\0') {
      EXPECT_NE(changed.warning().find(c.warning), std::string::npos) << changed.warning();
    }
  }

  int id = 0;
  char buffer[MODELAPI_TEXT_SIZE];
  createTalveroModel("/no/such/file.tvs", "FILE", &id, buffer);
  EXPECT_EQ(id, -1);
  // The message carries the path and replaces any other error text, so the whole buffer is
  // compared.
  EXPECT_EQ(text(buffer), "ERROR: Could not open file : /no/such/file.tvs\n");
}

// What a plug-in throws while the model is evaluated for a caller ends that call with -1 and
// the plug-in's text; the caller's process goes on.
TEST(modelapi, PlugInExceptionsEndTheCallWithTheirText) {
  // The plug-in used here delivers its force up to the time 0.5 and throws after it.
  const std::string force =
      "Force ExternalSubroutine\n\tForceID = user\n\tBodyIDs = 1, 0\n"
      "\tForceDirectionType = SpaceFixed\n\tPath2Dll = " +
      std::string(TALVERO_PLUGIN_DIR) +
      "/libtv_constant_force_throwing.so\n\tPath2Par = force.par\n"
      "\tPointOfApplication_Body1 = 0, 0, 0\nEndForce\n";
  // A Model would choose its own folder and create the model at once, but the file force.par is
  // named without a folder and has to lie beside the model file before creation. The test
  // therefore calls the exports itself.
  TempDir dir;
  dir.write("force.par", "1 0 0 0 0 0\n");
  const std::string path =
      dir.write("model.tvs", replaced(pendulum(), "Force Gravity", force + "Force Gravity"));
  int id = -1, ok = 0;
  char buffer[MODELAPI_TEXT_SIZE];
  createTalveroModel(path.c_str(), "FILE", &id, buffer);
  ASSERT_GT(id, 0) << text(buffer);
  setModelAsActiv(&id, &ok);
  int dof = 0, state = 0, inner = 0, external = 0, bodies = 0, constraints = 0, forces = 0,
      measures = 0;
  getModelInfos(&dof, &state, &inner, &external, &bodies, &constraints, &forces, &measures);
  // The first figure counts the constraint dofs as well, so q, qd and qdd are longer than the
  // export needs, which does no harm. lambda gets the inner and the external constraints.
  std::vector<double> q(dof, 0.0), qd(dof, 0.0), qdd(dof, 0.0), lambda(inner + external, 0.0);
  // The first Euler parameter is 1, which means no rotation; four zeros would describe none at
  // all.
  q[3] = 1.0;
  // Later than 0.5, so the plug-in throws during the evaluation.
  double t = 1.0;
  updateSystem(&t, q.data(), qd.data(), qdd.data(), lambda.data(), &ok);
  EXPECT_EQ(ok, -1);
  getModelErrorString(buffer, &ok);
  EXPECT_NE(text(buffer).find("ERROR: A user-subroutine plug-in threw an exception at time <1>: "
                              "no force defined after the time 0.5!"),
            std::string::npos)
      << text(buffer);
  // Back in the range of the plug-in the same model answers 1, so the error text recorded before
  // does not block further evaluations.
  t = 0.25;
  updateSystem(&t, q.data(), qd.data(), qdd.data(), lambda.data(), &ok);
  EXPECT_EQ(ok, 1);
  // No fixture owns this model, so it is deleted by hand.
  deleteTalveroModel(&id, &ok);
}

// A run that fails part-way answers failure with its text and keeps the frames stored before
// the failure, those of the earlier interval included, readable.
TEST(modelapi, FramesStoredBeforeAFailureStayReadable) {
  // The parameter file is written by its full path into a folder of its own, which works here
  // because the model names that path.
  TempDir parameters;
  const std::string force =
      "Force ExternalSubroutine\n\tForceID = user\n\tBodyIDs = 1, 0\n"
      "\tForceDirectionType = SpaceFixed\n\tPath2Dll = " +
      std::string(TALVERO_PLUGIN_DIR) + "/libtv_constant_force_throwing.so\n\tPath2Par = " +
      parameters.write("force.par", "1 0 0 0 0 0\n") +
      "\n\tPointOfApplication_Body1 = 0, 0, 0\nEndForce\n";
  // The inner call adds the plug-in force and the outer one doubles the end time, so the run gets
  // past 0.5, where the plug-in gives up.
  Model model(replaced(replaced(pendulum(), "Force Gravity", force + "Force Gravity"),
                       "SimulationTimeEnd = 0.5", "SimulationTimeEnd = 1.0"));
  ASSERT_GT(model.id, 0) << model.creationText;
  int ok = kUnset;
  computeInitialConditions(&ok);
  ASSERT_EQ(ok, 1);
  // frames at 0, 0.05, ..., 0.2
  double end = 0.2;
  solveTimeInterval(&end, &ok);
  ASSERT_EQ(ok, 1) << model.error();
  int count = 0;
  getNumberOfSolutionTimeSteps(&count);
  ASSERT_EQ(count, 5);
  // Copies of the first five frames, each with its 12 states and the time as 13th value, for the
  // comparison after the failure.
  std::vector<std::vector<double>> before;
  for (unsigned k = 1; k <= 5; ++k) {
    double t = -1.0;
    std::vector<double> states(12);
    getStatesViaTimeIndexOfSolverResult(&k, &t, states.data());
    states.push_back(t);
    before.push_back(states);
  }

  // the plug-in throws once the run steps past 0.5
  end = 1.0;
  solveTimeInterval(&end, &ok);
  // A run that fails answers 0, whereas an interval refused for its end time answers -1.
  EXPECT_EQ(ok, 0);
  EXPECT_NE(model.error().find("no force defined after the time 0.5!"), std::string::npos)
      << model.error();
  getNumberOfSolutionTimeSteps(&count);
  // the frames up to 0.5 of the failing call: 0.25, ..., 0.5
  ASSERT_EQ(count, 11);
  // Frames 1 to 5 come from the first interval and 6 to 11 from the failing one: frame 11 is at
  // 0.05 * 10 = 0.5 s.
  for (unsigned k = 1; k <= 11; ++k) {
    double t = -1.0;
    std::vector<double> states(12, 0.0), q(7), qd(7), qdd(7), lambda(4);
    getStatesViaTimeIndexOfSolverResult(&k, &t, states.data());
    EXPECT_NEAR(t, 0.05 * (k - 1), 1e-12) << k;
    // The early frames are compared exactly, because a stored frame must not change when a later
    // interval fails.
    if (k <= 5) {
      states.push_back(t);
      EXPECT_EQ(states, before[k - 1]) << k;
    }
    // Set back to -1, so the time checked next must come from the second export.
    t = -1.0;
    getStatesViaTimeIndexOfSolverResult2(&k, &t, q.data(), qd.data(), qdd.data(), lambda.data());
    EXPECT_NEAR(t, 0.05 * (k - 1), 1e-12) << k;
    EXPECT_EQ(q[0], states[0]) << k;
  }
  // a model in error runs no more
  solveTimeInterval(&end, &ok);
  EXPECT_EQ(ok, 0);
}

// What a plug-in throws while it is created or while a run steps past its last time stays
// inside the library: the model is refused or the run stops, each with the plug-in's text.
TEST(modelapi, PlugInExceptionsInABuildOrARunStayInside) {
  // Declared before the models, so the folder is removed only after they are deleted.
  TempDir parameters;
  const std::string parameterFile = parameters.write("force.par", "1 0 0 0 0 0\n");
  // without a parameter file the plug-in throws from its create entry
  auto withPlugin = [](const std::string& parameterKey) {
    // parameterKey is either a complete line with its line end or empty, which leaves the Path2Par
    // line out of the block.
    const std::string force =
        "Force ExternalSubroutine\n\tForceID = user\n\tBodyIDs = 1, 0\n"
        "\tForceDirectionType = SpaceFixed\n\tPath2Dll = " +
        std::string(TALVERO_PLUGIN_DIR) + "/libtv_constant_force_throwing.so\n" + parameterKey +
        "\tPointOfApplication_Body1 = 0, 0, 0\nEndForce\n";
    return replaced(replaced(pendulum(), "Force Gravity", force + "Force Gravity"),
                    "SimulationTimeEnd = 0.5", "SimulationTimeEnd = 1.0");
  };
  Model run(withPlugin("\tPath2Par = " + parameterFile + "\n"));
  ASSERT_GT(run.id, 0) << run.creationText;
  // The initial state lies before 0.5 and is computed; the run itself then fails with 0.
  EXPECT_EQ(run.initialAndSolve(), 0);
  EXPECT_NE(run.error().find("ERROR: A user-subroutine plug-in threw an exception at time <"),
            std::string::npos)
      << run.error();
  // The text names the plug-in's own reason as well as the library's message around it.
  EXPECT_NE(run.error().find("no force defined after the time 0.5!"), std::string::npos);

  Model build(withPlugin(""));
  // The exception comes while the model is built, so no id is given out and the text is found in
  // creationText, not in the error text of a model.
  EXPECT_EQ(build.id, -1);
  EXPECT_NE(build.creationText.find(
                "threw an exception in <createExteralSubroutine>: no parameter file!"),
            std::string::npos)
      << build.creationText;
}
