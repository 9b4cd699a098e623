/*
 * Checks the simulation object from solver-input text to status, stored frames and written files,
 * using one freely moving body. Except for the status-file test, the tests join block constants
 * into an input text and hand it to the Simulation fixture, which writes it to a temporary
 * directory, reads it back and feeds the blocks to a new object. They then call create, initialize
 * and start in that order and look at what each step left behind. Faulty input has to make create
 * return false with a message, and a start after that has to end in statusFailed.
 */
#include "SIM_SimulationObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DAT_ResultFrame.h"
#include "DAT_ResultManager.h"
#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "MBS_1D_DataObject.h"
#include "MBS_DataObject.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SIM_ModelInterface.h"
#include "SOL_Solver.h"
#include "TV_TempDir.h"

namespace {

// The body moves with velocity 1 along x and no force is listed, so x equals the time and the
// tests can check positions against times directly. The text "Mass = 2.0" is cut out again by
// ModelWithErrorsIsNotRun, so both places have to change together.
const char* const kBody =
    "Body Rigid_EulerParameter_PAI\n"
    "BodyName = Ball\n"
    "BodyID = 1\n"
    "Mass = 2.0\n"
    "Inertia = 1, 1, 1\n"
    "LocationCenterMass = 0, 0, 1\n"
    "OrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
    "InitialVelocityVector = 1, 0, 0\n"
    "InitialOmegaVector = 0, 0, 0\n"
    "EndBody\n";

// Rows fall on 0, 0.25, 0.5, 0.75 and 1, which gives the five frames the run tests count. A change
// of end time or step size changes the expected frame counts and indices too.
const char* const kSimulation =
    "Simulation Dynamic\n"
    "SimulationTimeEnd = 1.0\n"
    "OutputTimeBegin = 0.0\n"
    "OutputTimeStepSize = 0.25\n"
    "isExactOutputTimeEnforced = yes\n"
    "WriteStateResultFile = yes\n"
    "EndSimulation\n";

// The largest step of 0.05 is a fifth of the output interval, so a run takes several solver steps
// between two result rows.
const char* const kSolver =
    "Solver HHT\n"
    "Alpha = -0.3\n"
    "MaxNumberOfInnerIterations = 10, 0\n"
    "GlobalErrorTolerance = 1e-5\n"
    "SolverMaxTimeStep = 0.05\n"
    "EndSolver\n";

// The labels are in mixed case on purpose of the lookup checks, which ask for "gain" and "CURVE".
// The curve starts as y = x, so its value changes visibly once points of y = x^2 replace these.
const char* const kDataObjects =
    "DataObject Parameter\n"
    "Label = Gain\n"
    "VisualizationID = 1\n"
    "InitialValue = 1.5\n"
    "EndDataObject\n"
    "DataObject Spline_1D\n"
    "Label = Curve\n"
    "VisualizationID = 2\n"
    "NumDataPts = 3\n"
    "XData = 0, 1, 2\n"
    "YData = 0, 1, 2\n"
    "EndDataObject\n";

// A simulation object fed with the blocks of a solver-input text the way the solver program
// feeds it: the model blocks through a model interface, the first settings blocks directly.
struct Simulation {
  // The reader lives only as long as this constructor, while the object is used long after it, so
  // nothing here may depend on the reader later on.
  explicit Simulation(const std::string& tvs) {
    IO_TvsFileReader reader(dir.write("model.tvs", tvs));
    std::string name = reader.getModelName();
    std::string directory = reader.getModelDirectory();
    std::string mode = "FILE";
    object.reset(new SIM_SimulationObject(&name, &directory, &mode, true));
    IO_DataModel* dataModel = reader.getDataModel();
    SIM_ModelInterface modelInterface(object.get());
    for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
      IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
      // Settings blocks are kept out of the model. As only the first block of each settings type
      // is handed over below, a second one would be left out altogether.
      if (block->blockType != "Simulation" && block->blockType != "Solver")
        modelInterface.addModelObject(block);
    }
    // The lookup also runs for texts without such a block. That has to pass here without a crash,
    // since MissingSettingsBlocksAreReported expects to find the message after create.
    object->setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
    object->setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
  }

  std::string status() const { return tvtest::TempDir::read(dir.file("model.status")); }
  // The string is filled beforehand to show that getErrorString replaces its content: without
  // errors the result has to be empty, not "previous text".
  std::string error() const {
    std::string text = "previous text";
    object->getErrorString(&text);
    return text;
  }
  // Needs a solver, so it may be called only after create has built one; before that getSolver
  // returns null.
  double x() const { return object->getSolver()->q.wholeVector->data[0]; }
  // frames stored so far
  uint32_t frames() const { return object->getResultManager()->getSizeOfContainer(); }
  // time and x of a stored frame
  std::pair<double, double> stored(uint32_t index) const {
    // The object has one result frame, and each read overwrites its data. Whoever looks at the
    // frame afterwards sees the frame that was read last.
    DAT_ResultFrame* frame = object->getResultFrame();
    object->getResultManager()->readFrame(index, frame->frameData);
    return {frame->getTime(), frame->pointer2Q[0]};
  }
  MBS_InternalModel* model() const { return static_cast<MBS_InternalModel*>(object->getModel()); }

  // Members are destroyed in reverse order, so the simulation object goes first and the directory
  // with its files is still there while it does.
  tvtest::TempDir dir;
  std::unique_ptr<SIM_SimulationObject> object;
};

// Feeding the blocks only collects them. The model, the solver and the result manager stay null
// until create, so callers have to expect null pointers before it.
TEST(SIM_SimulationObject, NothingBuiltBeforeCreate) {
  Simulation simulation(std::string(kBody) + kSimulation + kSolver);
  EXPECT_EQ(simulation.object->getModel(), nullptr);
  EXPECT_EQ(simulation.object->getSolver(), nullptr);
  EXPECT_EQ(simulation.object->getResultManager(), nullptr);
  EXPECT_FALSE(simulation.object->isErrorOccured());
  EXPECT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusIdle);
  EXPECT_EQ(simulation.error(), "");
}

// Constructing the object is enough to empty an existing status file of the same name; no create
// or run is needed. Otherwise messages of an earlier run would mix with the new ones.
TEST(SIM_SimulationObject, StatusFileStartsEmpty) {
  tvtest::TempDir dir;
  dir.write("old.status", "text of an earlier run\n");
  std::string name = "old";
  std::string mode = "FILE";
  SIM_SimulationObject object(&name, &dir.path, &mode, false);
  EXPECT_EQ(tvtest::TempDir::read(dir.file("old.status")), "");
  EXPECT_EQ(object.getWarningString(), "");
}

TEST(SIM_SimulationObject, MissingSettingsBlocksAreReported) {
  Simulation simulation(kBody);
  EXPECT_FALSE(simulation.object->create());
  EXPECT_EQ(simulation.object->getModel(), nullptr);
  // The whole text is compared, so both missing blocks have to be reported in one go, in this
  // order and without further messages.
  const std::string expected =
      "ERROR: No <Simulation> block found! Please check your input file!\n"
      "ERROR: No <Solver> block found! Please check your input file!\n";
  EXPECT_EQ(simulation.error(), expected);
  EXPECT_EQ(simulation.status(), expected);
  simulation.object->start(false);
  EXPECT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFailed);
}

TEST(SIM_SimulationObject, ModelBuildErrorIsCaught) {
  Simulation simulation(std::string("DataObject Table\nLabel = t\nVisualizationID = 1\n"
                                    "EndDataObject\n") +
                        kBody + kSimulation + kSolver);
  // An unknown data object type has to come back as false from create; an exception leaving create
  // would fail the test.
  EXPECT_FALSE(simulation.object->create());
  EXPECT_NE(simulation.error().find("ERROR: Type of DataObject: Table not valid!\n"),
            std::string::npos);
  EXPECT_NE(simulation.status().find("ERROR: Type of DataObject: Table not valid!"),
            std::string::npos);
  EXPECT_EQ(simulation.object->getSolver(), nullptr);
}

TEST(SIM_SimulationObject, ModelWithErrorsIsNotRun) {
  std::string body = kBody;
  // 11 is the length of the mass line with its line break. If kBody no longer held that exact
  // line, find would return npos and erase would throw.
  body.erase(body.find("Mass = 2.0\n"), 11);
  Simulation simulation(body + kSimulation + kSolver);
  EXPECT_FALSE(simulation.object->create());
  // Unlike after a failed build, the model exists here although it has errors. A model pointer
  // that is not null therefore does not mean that create succeeded.
  EXPECT_NE(simulation.object->getModel(), nullptr);
  EXPECT_EQ(simulation.object->getSolver(), nullptr);
  const std::string error = simulation.error();
  EXPECT_NE(error.find("ERROR: Key <Mass> not found in read list of keys! Please check your "
                       "input file!\n"),
            std::string::npos);
  EXPECT_NE(error.find("ERROR: The model <model> has errors! The simulation is not started!"),
            std::string::npos);
  // Without a solver initialize has to return false instead of using the null pointer.
  EXPECT_FALSE(simulation.object->initialize());
}

// Both settings blocks are valid here, so the missing degrees of freedom are the sole reason for
// the failure, and the error text is compared as a whole.
TEST(SIM_SimulationObject, ModelWithoutBodiesIsNotRun) {
  Simulation simulation(std::string(kSimulation) + kSolver);
  EXPECT_FALSE(simulation.object->create());
  EXPECT_EQ(simulation.error(),
            "ERROR: The model <model> has no degrees of freedom! The simulation is not "
            "started!\n");
}

TEST(SIM_SimulationObject, FaultyTimeSettingsAreReported) {
  struct Case {
    std::string keys;
    std::string text;
  };
  // Each entry replaces the keys of the Simulation block and names the message it has to cause.
  // The last one, for example, begins output at 2 in a run that ends at 1.
  const Case cases[] = {
      {"OutputTimeStepSize = 0.1\n",
       "ERROR: Key <SimulationTimeEnd> not found in read list of keys! Please check your input "
       "file!\n"},
      {"SimulationTimeEnd = 1\nOutputTimeStepSize = 0\n",
       "ERROR: Key <OutputTimeStepSize> must be a positive number! Please check your input "
       "file!\n"},
      // output times that could not advance past rounding
      {"SimulationTimeEnd = 2\nOutputTimeStepSize = 1e-13\n",
       "ERROR: Key <OutputTimeStepSize> is too small for the simulation end time! Please check "
       "your input file!\n"},
      {"SimulationTimeEnd = -1\nOutputTimeStepSize = 0.1\n",
       "ERROR: Key <SimulationTimeEnd> must be a positive number! Please check your input "
       "file!\n"},
      {"SimulationTimeEnd = 1\nOutputTimeStepSize = 0.1\nOutputTimeBegin = 2\n",
       "ERROR: Key <OutputTimeBegin> must lie between 0 and the simulation end time! Please "
       "check your input file!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Simulation simulation(std::string(kBody) + "Simulation Dynamic\n" + c.keys + "EndSimulation\n" +
                          kSolver);
    EXPECT_FALSE(simulation.object->create());
    const std::string error = simulation.error();
    // Position 0 means that the text opens with the place in the input file, so the user reads
    // where to look before what is wrong.
    EXPECT_EQ(error.find("In Block <Simulation> prior to line number "), 0u);
    EXPECT_NE(error.find(c.text), std::string::npos);
    EXPECT_EQ(simulation.object->getSolver(), nullptr);
  }
}

// The minimum step lies below the maximum step, so the two do not contradict each other and the
// message about the end time is the one to expect.
TEST(SIM_SimulationObject, SolverStepTooSmallForTheEndTimeIsReported) {
  // 1e-300 per step would take 1e300 steps, and stops advancing the time near 1e-284
  Simulation simulation(std::string(kBody) + kSimulation +
                        "Solver HHT\nAlpha = -0.3\nMaxNumberOfInnerIterations = 10, 0\n"
                        "GlobalErrorTolerance = 1e-5\nSolverMaxTimeStep = 1e-300\n"
                        "SolverMinTimeStep = 1e-320\nEndSolver\n");
  EXPECT_FALSE(simulation.object->create());
  EXPECT_NE(simulation.error().find("In Block <Solver> prior to line number "), std::string::npos);
  EXPECT_NE(simulation.error().find("ERROR: Key <SolverMaxTimeStep> is too small for the "
                                    "simulation end time! Please check your input file!\n"),
            std::string::npos);
  simulation.object->start(false);
  EXPECT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFailed);
}

// Solver types are matched with their case: "hht" is refused where "HHT" is accepted, unlike the
// labels of data objects.
TEST(SIM_SimulationObject, UnknownSolverIsReported) {
  Simulation simulation(std::string(kBody) + kSimulation + "Solver hht\nAlpha = -0.3\nEndSolver\n");
  EXPECT_FALSE(simulation.object->create());
  EXPECT_NE(simulation.error().find("ERROR: Type of solver: hht not valid!\n"), std::string::npos);
}

TEST(SIM_SimulationObject, FaultySolverBlockIsNotRun) {
  Simulation simulation(std::string(kBody) + kSimulation +
                        "Solver HHT\nMaxNumberOfInnerIterations = 10, 0\n"
                        "GlobalErrorTolerance = 1e-5\nEndSolver\n");
  EXPECT_FALSE(simulation.object->create());
  // The solver object exists although its block lacks a key, so a solver pointer is no proof of
  // success either. The start below has to fail all the same.
  ASSERT_NE(simulation.object->getSolver(), nullptr);
  EXPECT_NE(simulation.error().find("ERROR: Key <Alpha> not found in read list of keys!"),
            std::string::npos);
  EXPECT_NE(simulation.status().find("ERROR: Failed to solve system."), std::string::npos);
  simulation.object->start(false);
  EXPECT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFailed);
}

TEST(SIM_SimulationObject, RunsResetsAndRunsOn) {
  Simulation simulation(std::string(kBody) + kSimulation + kSolver);
  ASSERT_TRUE(simulation.object->create()) << simulation.error();
  ASSERT_TRUE(simulation.object->initialize()) << simulation.error();
  SOL_Solver* solver = simulation.object->getSolver();

  // reset right after initialize keeps the initial state
  simulation.object->reset();
  simulation.object->start(false);
  ASSERT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFinished)
      << simulation.error();
  EXPECT_NEAR(solver->getCurrentTime(), 1.0, 1e-12);
  // x = x0 + v t with v = 1
  EXPECT_NEAR(simulation.x(), 1.0, 1e-9);
  // one stored frame per result row: t = 0, 0.25, ..., 1
  EXPECT_EQ(simulation.frames(), 5u);
  EXPECT_NEAR(simulation.stored(4).first, 1.0, 1e-12);
  EXPECT_NEAR(simulation.stored(4).second, 1.0, 1e-9);
  EXPECT_NEAR(simulation.stored(1).first, 0.25, 1e-12);
  EXPECT_NEAR(simulation.stored(1).second, 0.25, 1e-9);
  // the body entry: position, then the rotation matrix column by column
  DAT_ResultFrame* frame = simulation.object->getResultFrame();
  // The sum is 35. Seven is the number of the body's coordinates, three for the position and four
  // Euler parameters; twelve is the body entry, three position values and nine matrix elements.
  EXPECT_EQ(frame->getNumberOfDataPerTimeFrame(), 1u + 3 * 7 + 1 + 12);
  // The value is 0.25 and not 1.0 because stored(1) was the last read into the shared frame.
  // Swapping the checks above would break this one.
  EXPECT_NEAR(frame->vecOfBodyStates[0][0], 0.25, 1e-9);
  EXPECT_EQ(frame->vecOfBodyStates[0][2], 1.0);
  // The matrix starts at index 3, so its first two diagonal elements are at 3 and 7. Both stay
  // exactly 1 because the body does not rotate.
  EXPECT_EQ(frame->vecOfBodyStates[0][3], 1.0);
  EXPECT_EQ(frame->vecOfBodyStates[0][7], 1.0);

  // on from the current state
  simulation.object->stop();
  // Going on to 1.5 adds the rows 1.25 and 1.5. The row at 1.0 is not stored again, so five frames
  // become seven.
  simulation.object->setEndTime(1.5);
  simulation.object->start(true);
  ASSERT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFinished)
      << simulation.error();
  EXPECT_NEAR(solver->getCurrentTime(), 1.5, 1e-12);
  EXPECT_NEAR(simulation.x(), 1.5, 1e-9);
  EXPECT_EQ(simulation.frames(), 7u);
  EXPECT_NEAR(simulation.stored(6).first, 1.5, 1e-12);

  // again from the initial state
  simulation.object->reset();
  simulation.object->start(false);
  ASSERT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFinished)
      << simulation.error();
  EXPECT_NEAR(solver->getCurrentTime(), 1.0, 1e-12);
  EXPECT_NEAR(simulation.x(), 1.0, 1e-9);
  EXPECT_EQ(simulation.frames(), 5u);
  EXPECT_FALSE(simulation.object->isErrorOccured());
  // The status file still holds the message of the middle run after the later reset and run, so a
  // reset does not clear it.
  EXPECT_NE(simulation.status().find("Simulation finished successfully at time <1.5>."),
            std::string::npos);
}

TEST(SIM_SimulationObject, DataObjectsOfTheBuiltModelChange) {
  Simulation simulation(std::string(kDataObjects) + kBody + kSimulation + kSolver);
  SIM_ModelInterface modelInterface(simulation.object.get());
  std::string gain = "gain";
  // Before create there is no data object to change, so the call leaves a warning and has no
  // effect: the value read below is still the initial 1.5.
  modelInterface.modifyParameter(&gain, 2.0);
  EXPECT_NE(simulation.object->getWarningString().find("before the model is built"),
            std::string::npos);

  ASSERT_TRUE(simulation.object->create()) << simulation.error();
  // of the model blocks only the data objects' stay once the model is built
  EXPECT_EQ(simulation.object->getDataModel()->getNumOfBlocks(), 2);
  EXPECT_EQ(simulation.object->getDataModel()->getNumOfBlocksOfType("DataObject"), 2);
  MBS_InternalModel* model = simulation.model();
  ASSERT_EQ(model->dataObjects.size(), 2u);
  EXPECT_DOUBLE_EQ(model->dataObjects[0]->getValue(), 1.5);
  // The sum 0.1 + 0.2 is not the double 0.3. Comparing it exactly shows that the value arrives
  // unrounded.
  modelInterface.modifyParameter(&gain, 0.1 + 0.2);
  EXPECT_EQ(model->dataObjects[0]->getValue(), 0.1 + 0.2);

  // y = x^2 through four points; the spline passes through its points
  auto* curve = static_cast<MBS_1D_DataObject*>(model->dataObjects[1]);
  EXPECT_NEAR(curve->getValue(1.5), 1.5, 1e-12);
  double x[] = {0, 1, 2, 3};
  double y[] = {0, 1, 4, 9};
  std::string name = "CURVE";
  // The number of points grows from three to four, so the new data need not fit the old size. At x
  // = 2 the curve moves from 2 to 4.
  modelInterface.modifySpline(&name, 4, x, y);
  EXPECT_NEAR(curve->getValue(2.0), 4.0, 1e-12);

  // names that fit no data object of the kind change nothing
  const std::string warnings = simulation.object->getWarningString();
  // A data object named Gain exists but is a Parameter, so label and type both have to match.
  modelInterface.modifySpline(&gain, 4, x, y);
  std::string other = "other";
  modelInterface.modifyParameter(&other, 7.0);
  EXPECT_EQ(model->dataObjects[0]->getValue(), 0.1 + 0.2);
  EXPECT_EQ(simulation.object->getWarningString(),
            warnings +
                "WARNING: Data object <gain> of type <Spline_1D> not found!\n"
                "WARNING: Data object <other> of type <Parameter> not found!\n");
  // A name that is not found counts as a warning and leaves the error state alone, so a run can go
  // on.
  EXPECT_FALSE(simulation.model()->isErrorOccured());

  // a temporary interface leaves the simulation object as it is
  { SIM_ModelInterface temporary(simulation.object.get()); }
  // The interface does not own the simulation object; its end must neither delete nor rebuild the
  // model.
  EXPECT_EQ(simulation.object->getModel(), model);
}

}  // namespace

TEST(SIM_SimulationObject, LeavingTheModelToTheProcessEndKeepsEveryOutput) {
  // the same run, destroyed whole and with the model left: the same files, whole
  std::string status[2], results[2];
  // Pass 0 destroys the object as usual and pass 1 leaves the model behind. The two sets of files
  // are compared after the loop.
  for (int leave = 0; leave < 2; ++leave) {
    Simulation simulation(std::string(kBody) + kSimulation + kSolver);
    ASSERT_TRUE(simulation.object->create()) << simulation.error();
    ASSERT_TRUE(simulation.object->initialize()) << simulation.error();
    simulation.object->start(false);
    ASSERT_EQ(simulation.object->getSimulationStatus(), SIM_SimulationObject::statusFinished);
    if (leave == 1) simulation.object->leaveModelToProcessEnd();
    // Destroying the object before the files are read lets it finish its output. The fixture
    // itself stays alive, because it holds the directory.
    simulation.object.reset();
    status[leave] = simulation.status();
    results[leave] = tvtest::TempDir::read(simulation.dir.file("model.srf"));
    // the date line, after the model's name, aside
    std::string& r = results[leave];
    const std::size_t date = r.find("\nmodel\n");
    ASSERT_NE(date, std::string::npos);
    // The searched text has seven characters, so date + 7 is the start of the date line. The line
    // is emptied up to its line break, as the date may differ between the two runs.
    r.erase(date + 7, r.find('\n', date + 7) - (date + 7));
  }
  // Equal files could both lack their ends, so the closing summary and the last row are looked for
  // as well.
  EXPECT_NE(status[1].find("Total number of corrector updates"), std::string::npos);
  EXPECT_EQ(status[1], status[0]);
  EXPECT_EQ(results[1], results[0]);
  // the last row, t = 1, written
  EXPECT_NE(results[1].find("\n1.000000000000E+00\n1.000000000000E+00 "), std::string::npos);
}
