/*
 * Tests how a studio model is written to and read from its model file (.tvd), and how the solver
 * input (.tvs) is made from it. Models are built in code through the shared fixtures, saved into a
 * temporary folder, loaded into a second database, and compared by file text, record fields and
 * recorded messages. Broken texts, moved folders, a file size limit and different umasks then
 * check what a load or save leaves behind when conditions are bad. Many expected texts are exact,
 * so a change to a written format, an element's numbering or a message wording has to be made here
 * too. The tables of expected parts are matched by index to the list that studioModels() returns,
 * so both must keep the same order.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "DATABASE.h"
#include "StudioModels.h"
#include "TV_TempDir.h"

using namespace studiotest;
using tvtest::TempDir;

namespace {

// Nine matrix entries with eight decimals, as the solver input writes an orientation. The identity
// equals its own transpose, so blocks using this text cannot show swapped rows and columns; the
// rigid-body and constraint rows with 0, 1 and -1 entries do that.
const std::string kIdentity =
    "1.00000000,0.00000000,0.00000000,0.00000000,1.00000000,0.00000000,0.00000000,0.00000000,"
    "1.00000000";

// Plain substring search, so an expected part may begin or end in the middle of a line and says
// nothing about how often it occurs.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Writes the solver input and reads it back from the path put together from modelDirectory and
// analysisName. Nothing is inserted between the two, so modelDirectory has to end in a slash. On a
// refused write the returned marker text matches none of the expected blocks, so the calling test
// fails on its content checks instead of reading an older file.
std::string solverInputOf(DATABASE& db) {
  if (!db.WriteSolverInput()) return "(not written)";
  return TempDir::read(db.modelDirectory + db.analysisName + ".tvs");
}

}  // namespace

// Every kind of element survives save, load, save: the second file is byte-identical to the
// first, and the loaded model writes the same solver input as the model built in code.
TEST(ModelDatabaseFile, RoundTripOfEveryElementKind) {
  // One row for each model of studioModels(), in the same order. The parts are only samples of the
  // first saved file; the byte comparison further down covers the rest of it. They also pin
  // spacing that differs between lines, such as no blank after "z_axis:" and three blanks before
  // the last number of a colour.
  const std::vector<std::string> tvdParts[] = {
      {"$RIGID_BODY:\nname: front wheel\ngeometry: Box 1.000000 2.500000 3.000000\n",
       "z_axis:0.00000000, 0.00000000, 1.00000000\ncolor: 10 20 30   255\ntransparency: 40\n",
       "geometry: hull with blanks.stl\n", "geometry: Sphere 10.000000\n"},
      {"$FLEX_BODY:\nname: beam\nmtx: beam.mtx\nmesh: beam faces.rpt\nposition:",
       "z_axis: 0.00000000, 0.00000000, 1.00000000\ncolor: 200 200 200   200\n",
       "int_nodes: 1:2 5 \n", "position: 0.000000, 0.000000, 0.000000\nint_node: 5\nx_axis:"},
      {"dx: 1\ndy: 1\ndz: 1\nax: 1\nay: 0\naz: 0\nposition: 0.500000, 0.000000, 0.000000\nx_axis:"},
      {"$GEAR:\nname: pair\n", "GearRatio: 1.000000, 2.000000\n\n",
       "measure: turn\nMotionExpression: 2*t\nActivationPeriod: 0.500000\n"},
      {"mode: In-line-of-sight\ndirection: 0.000000, 0.000000, 0.000000\n"
       "ForceExpression: -10*(dist-1)\n\n$FORCE_GenericForce:\nname: push\n",
       "$FORCE_GenericTorque:\nname: twist\nbody1: mass\nbody2: GROUND\nmode: Body fixed\n"},
      {"$FORCE_ExternalSubroutine:\nname: user force\n",
       "IsPath2ParUsed:  1\npath2par: /models/force.par\nnumofmea: 3\nm one\nm2\nm3\n\n",
       "IsPath2ParUsed:  0\nnumofmea: 0\n\n$FORCE_TireForce:\nname: tyre\nbody1: wheel\n",
       "Task: -2\nIsNumericJacobiRequired: 1\n", "ModeOfDampingTransition: 1\n"},
      {"ColumnXData: 1\nColumnYData: 2\n", "$DATAOBJECT_PARAMETER:\nname: stiffness\n"},
      {"type: angular velocity\nvector_body1:",
       "type: euler parameter\nEulerParameterIndex: 2\n\n"},
      {"UsePositionIniConditionsFromFile: /models/start positions.srf\n"
       "IsInitialVelocityFromFileUsed:  0\nMode: pardiso\n",
       "bounding mode: 2\nSTL file: /models/ground.stl\ncolor: 1 2 3   4\ntransparency: "
       "30.000000\n",
       "gravity_vector: 0.000, -1.500, -9.810\nEnd of activation period: 0.250000\n\n"},
      {"Alpha: -0.300000\nMaxNumberOfInnerIterations: 10, 3\n",
       "bounding mode: 1\nbox dim: 10.000000, 20.000000, 30.000000\nCOG marker scale:"},
  };
  const std::vector<StudioModel> models = studioModels();
  // Stops here when a model was added without its row, because the loop indexes both lists with
  // the same number and would read past the end of tvdParts.
  ASSERT_EQ(models.size(), std::size(tvdParts));
  for (std::size_t m = 0; m < models.size(); ++m) {
    SCOPED_TRACE(models[m].kind);
    TempDir dir;
    Studio built;
    models[m].build(built.db, built.view, dir.path);
    ASSERT_TRUE(built.db.SaveModelDatabase(dir.file("model.tvd")));
    const std::string first = TempDir::read(dir.file("model.tvd"));
    for (const std::string& part : tvdParts[m]) EXPECT_TRUE(contains(first, part)) << part;
    // Taken after the save, which has set the folder and the name that the solver input path is
    // made of.
    const std::string builtInput = solverInputOf(built.db);

    // A second database that shares nothing with the built one, so whatever it knows comes from
    // the file. An empty message list also shows that the files the load opens were found through
    // the paths stored in the model file.
    Studio loaded;
    ASSERT_TRUE(loaded.db.LoadModelDatabase(dir.file("model.tvd"))) << loaded.messages.all();
    EXPECT_TRUE(loaded.messages.shown.empty()) << loaded.messages.all();
    EXPECT_EQ(loaded.db.analysisName, "model");
    // Saved into the same folder, so paths inside it are shortened the same way as in the first
    // file. The save under a new name also changes the analysis name from "model" to "again", so
    // the comparison of solver inputs below further requires that their text does not depend on
    // that name.
    ASSERT_TRUE(loaded.db.SaveModelDatabase(dir.file("again.tvd")));
    EXPECT_EQ(TempDir::read(dir.file("again.tvd")), first);
    EXPECT_EQ(solverInputOf(loaded.db), builtInput);
  }
}

// A flexible body whose modal data was not read keeps its interface nodes and file paths as
// the file holds them, instead of saving "int_nodes: no".
TEST(ModelDatabaseFile, FlexibleBodyWithoutModalDataKeepsItsStoredLists) {
  TempDir dir;
  Studio built;
  // Index 1 is the flexible-body model, the row with "$FLEX_BODY:" in the round-trip table. A new
  // entry ahead of it in studioModels() would shift this index and the others used by number in
  // this file.
  studioModels()[1].build(built.db, built.view, dir.path);
  ASSERT_TRUE(built.db.SaveModelDatabase(dir.file("model.tvd")));
  const std::string first = TempDir::read(dir.file("model.tvd"));
  // Makes sure there is a real list to lose. With "int_nodes: no" in the first file, the equality
  // at the end would hold even if the stored list were dropped.
  ASSERT_TRUE(contains(first, "int_nodes: 1:2 5 \n"));

  RecordingView view;
  RecordingTree tree;
  RecordingMessages messages;
  DATABASE plain(&view, &tree, &messages);  // the plain import reads no modal data
  SetNewModelDefaults(plain);
  ASSERT_TRUE(plain.LoadModelDatabase(dir.file("model.tvd"))) << messages.all();
  ASSERT_EQ(plain.flexibleBodies.size(), 1u);
  // Confirms the case under test: without modal data FormatInterfaceNodes gives "no", so the save
  // has to fall back on the text kept from the file.
  EXPECT_FALSE(plain.flexibleBodies[0]->hasModalData);
  ASSERT_TRUE(plain.SaveModelDatabase(dir.file("again.tvd")));
  EXPECT_EQ(TempDir::read(dir.file("again.tvd")), first);
}

// Puts two fixture models into one database, so the counts at the end are sums over both. The
// records are fetched by name, including names with blanks, which a reader splitting lines at
// white space would cut to "user" or "front".
TEST(ModelDatabaseFile, LoadedRecordsHoldNamesWithBlanksAndTheirActors) {
  TempDir dir;
  Studio built;
  studioModels()[5].build(built.db, built.view, dir.path);
  studioModels()[0].build(built.db, built.view, dir.path);
  ASSERT_TRUE(built.db.SaveModelDatabase(dir.file("m.tvd")));
  Studio loaded;
  ASSERT_TRUE(loaded.db.LoadModelDatabase(dir.file("m.tvd"))) << loaded.messages.all();
  ExtSubForceRecord user;
  loaded.db.GetExtSubForce("user force", user);
  EXPECT_EQ(user.measureNames[0], "m one");
  // The names are not quoted in the file, so the count decides how many of the following lines
  // belong to the force.
  EXPECT_EQ(user.numofmea, 3u);
  EXPECT_NE(user.markerActor, nullptr);
  RigidBodyRecord wheel;
  loaded.db.GetRigidBody("front wheel", wheel);
  // Asserted, not just expected, since a missing actor means the record was not found or not
  // built, and the colour check after it would then tell nothing more.
  ASSERT_NE(wheel.bodyActor, nullptr);
  EXPECT_EQ(wheel.color.green, 20);
  ContactForceRecord contact;
  loaded.db.GetContactForce("touch", contact);
  // The file stores the task as a number, "Task: -2" in the round-trip table, while the record
  // holds the phrase. Loading has to turn the number back into exactly this text.
  EXPECT_EQ(contact.task, "contact/penetration: base/target = body1/body2");
  EXPECT_EQ(loaded.tree.counts.rigidBodies, 5);
  EXPECT_EQ(loaded.tree.counts.extSubForces, 2);
}

// The solver input of each model, block by block as the solver reads it.
TEST(SolverInputFile, BlocksOfEveryElementKind) {
  const std::string id = kIdentity;
  // Rows follow studioModels() again. The IDs show the numbering: the ground is body 0, and a
  // flexible body counts on after the rigid ones, as body 2 behind one rigid body. Constraints,
  // gears and motions share one sequence, so the gear is 3 and the motion 4. Gravity takes force
  // 1, so other forces start at 2. Spline columns count from 1 in the model file and from 0 here:
  // ColumnXData 1 and ColumnYData 2 become 0 and 1.
  const std::vector<std::string> blocks[] = {
      {"Body Rigid_EulerParameter_PAI\n\tBodyName = front wheel\n\tBodyID = 1\n"
       "\tInitialVelocityVector = 0.000000,0.000000,0.500000\n"
       "\tInitialOmegaVector = 0.000000,0.000000,1.000000\n"
       "\tRegardVelocityInertiaForcesInsideJacobian = yes\n\tMass = 2.000000\n"
       "\tLocationCenterMass = 0.000000,0.000000,0.000000\n\tInertia = 0.100000,0.200000,0.300000\n"
       "\tOrientationPAI = " +
           id + "\nEndBody\n%\n",
       "\tBodyName = ball\n\tBodyID = 3\n",
       "\tRegardVelocityInertiaForcesInsideJacobian = no\n\tMass = 2.000000\n"
       "\tLocationCenterMass = 2.000000,0.000000,0.000000\n\tInertia = 0.100000,0.200000,0.300000\n"
       "\tOrientationPAI = 0.00000000,1.00000000,0.00000000,-1.00000000,0.00000000,0.00000000,"
       "0.00000000,0.00000000,1.00000000\nEndBody\n"},
      {"Body MBS_FlexBody_Full\n\tBodyID = 2\n\tBodyName = beam\n\tPath2MtxFile = ",
       "/beam.mtx\n\tIs_Itf_active = yes\n\tIs_QuadraticTermOF_Itt_active = no\n"
       "\tLocationCenterMass = 0.000000,0.000000,1.000000\n\tOrientationPAI = " +
           id +
           "\n"
           "\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0., 0., 0.\n"
           "\tGlobalDampingFactor = 0.02000000\nEndBody\n%\n",
       "Constraint FixRiBoFleBo\n\tConstraintID = 1\n\tLocation = 0.000000, 0.000000, 0.000000\n"
       "\tBodyIDs = 1, 2\n\tInterfaceNode = 5\nEndConstraint\n%\nConstraint Generic\n"
       "\t ConstraintID = 2\n\t BodyIDs = 1, 0\n"},
      {"Constraint Generic\n\t ConstraintID = 2\n\t BodyIDs = 2, 1\n\t dxFixed = yes\n"
       "\t dyFixed = yes\n\t dzFixed = yes\n\t axFixed = yes\n\t ayFixed = no\n\t azFixed = no\n"
       "\t Location = 0.500000, 0.000000, 0.000000\n\t ConstraintOrientation = 0.00000000,"
       "0.00000000,1.00000000,0.00000000,1.00000000,0.00000000,-1.00000000,0.00000000,0.00000000\n"
       "EndConstraint\n%\n"},
      {"Constraint Gear\n\t ConstraintID = 3\n\t LocationBody1 =  0.000000, 0.000000, 0.000000\n"
       "\t LocationBody2 =  1.000000, 0.000000, 0.000000\n"
       "\t VectorBody1 =  0.000000, 0.000000, 1.000000\n"
       "\t VectorBody2 =  0.000000, 0.000000, 1.000000\n\t Multiplier =  1.000000, 2.000000 \n"
       "\t BodyIDs = 1, 2\nEndConstraint\n%\n",
       "Constraint TimeMotion\n\t ConstraintID = 4\n"
       "\t PointOfApplication_Body1 =  0.000000, 0.000000, 0.000000\n"
       "\t PointOfApplication_Body2 =  0.000000, 0.000000, 0.000000\n\t BodyIDs = 1, 0\n"
       "\t Measure = turn\n\t MotionExpression = 2*t\n\t ActivationPeriod = 0.500000\n"
       "EndConstraint\n%\n",
       "Measure Rotational\n\t MeasureName = turn\n\t MeasureID = 1\n\t BodyIDs = 1,0\n"
       "\t MeasureCoordinate = Angle\n\t MeasureVec = 0.000000,0.000000,1.000000\n"
       "\t MeasurePlaneVec1 = 1.000000,0.000000,0.000000\n"
       "\t MeasurePlaneVec2 = 0.000000,1.000000,0.000000\n\t UseInitialValueAsOffset = no\n"
       "EndMeasure\n%\n%---------------- Solver"},
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text over two lines
      {"Force Gravity\n    ForceID = 1\n    GravityAccVector = 0.000000, 0.000000, -9.810000\n"
       "    ActivationTime = 0.000000\nEndForce\n%\n",
       "Force GenericForce\n\t ForceID = 2\n\t BodyIDs = 1,0\n"
       "\t PointOfApplication_Body1 = 0.000000,0.000000,0.000000\n"
       "\t PointOfApplication_Body2 = 0.000000,0.000000,1.000000\n"
       "\t ForceDirectionType = In-line-of-sight\n\t ForceExpression = -10*(dist-1)\nEndForce\n%\n",
       "\t ForceID = 3\n", "\t ForceDirectionType = SpaceFixed\n\t ForceDirection = 1.000000,",
       "Force GenericTorque\n\t ForceID = 4\n\t BodyIDs = 1,0\n\t AxisType = BodyFixed\n"
       "\t Axis = 0.000000,0.000000,1.000000\n\t TorqueExpression = 0.1\nEndForce\n%\n"},
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text over two lines
      {"Force TireForce\n\t ForceID = 2\n\t BodyIDs = 1, 0\n\t Path2TirePar = /models/tyre.tir\n"
       "\t UnitSystem = meter\nEndForce\n%\n",
       "Force RigidContact\n\t ForceID = 3\n\t BodyIDs = 1,2\n\t Task = -2\n"
       "\t IsNumericJacobiRequired = yes\n\t MaxPenetration =  0.010000\n"
       "\t DampingCompression =  0.000000\n\t DampingExpansion =  0.000000\n"
       "\t ModeOfDampingTransition =  1\n\t DepthOfDampingTransition =  0.000000\n"
       "\t SlidingFrictionCoeff =  0.000000\n\t FrictionRegularizationVelocity =  0.000000\n"
       "\t Path2ContactSurface1 =  /models/wheel.stl\n\t YoungsModulus1 =  210000.000000\n"
       "\t PoissonsRatio1 =  0.300000\n\t LayerThickness1 =  0.000000\n"
       "\t PositionContactGraphics1 = 0.000000,0.000000,0.000000\n"
       "\t OrientationContactGraphics1 = " +
           id +
           "\n"
           "\t Path2ContactSurface2 =  /models/road.stl\n\t YoungsModulus2 =  0.000000\n"
           "\t PoissonsRatio2 =  0.000000\n\t LayerThickness2 =  0.000000\n"
           "\t PositionContactGraphics2 = 1.000000,0.000000,0.000000\n"
           "\t OrientationContactGraphics2 = " +
           id + "\nEndForce\n%\n",
       "Force ExternalSubroutine\n\t ForceID = 4\n\t BodyIDs = 1, 0\n"
       "\t PointOfApplication_Body1 = 0.000000,0.000000,0.000000\n"
       "\t PointOfApplication_Body2 = 0.000000,0.000000,0.000000\n"
       "\t ForceDirectionType = BodyFixed\n\t Path2Dll = /models/libforce.so\n"
       "\t Path2Par = /models/force.par\n\t % Measures\n\t Measure_0 = m one\n"
       "\t Measure_1 = m2\n\t Measure_2 = m3\nEndForce\n%\n",
       "\t ForceID = 5\n\t BodyIDs = 1, 2\n",
       "\t ForceDirectionType = SpaceFixed\n"
       "\t Path2Dll = /models/libforce.so\n\t % Measures\nEndForce\n%\n"},
      {"DataObject Spline_1D\n\t Label  = table\n\t VisualizationID = 1\n"
       "\t PathToSplineData = /models/table.txt\n\t NumberOfHeaderLines = 2\n"
       "\t ColumnXData = 0\n\t ColumnYData = 1\nEndDataObject\n%\n"
       "DataObject Parameter\n\t Label  = stiffness\n\t VisualizationID = 2\n"
       "\t InitialValue = 1500.500000\nEndDataObject\n%\n",
       "\t Label  = damping\n\t VisualizationID = 3\n"},
      {"Measure Translational\n\t MeasureName = m1\n\t MeasureID = 1\n\t BodyIDs = 1,0\n"
       "\t MeasureMode = disp\n\t MeasureCoordinate = X\n"
       "\t MeasureLocation_Body1 = 0.500000,0.000000,0.000000\n"
       "\t MeasureLocation_Body2 = 0.000000,0.000000,0.000000\n"
       "\t UseInitialValueAsOffset = yes\nEndMeasure\nMeasure Translational\n",
       "\t MeasureMode = vel\n\t MeasureCoordinate = Y\n",
       "\t MeasureMode = acc\n\t MeasureCoordinate = Z\n", "\t MeasureCoordinate = AngleVel\n",
       // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text over two lines
       "Measure EP\n\t MeasureName = m6\n\t MeasureID = 6\n\t BodyIDs = 1,0\n"
       "\t EulerParameterIndex = 2\n\t IsStateMeasure  = yes\nEndMeasure\n"
       "Measure EP\n\t MeasureName = m7\n\t MeasureID = 7\n\t BodyIDs = 1,0\n"
       "\t EulerParameterIndex = 2\n\t IsStateMeasure  = no\nEndMeasure\n"},
      {"    GravityAccVector = 0.000000, -1.500000, -9.810000\n    ActivationTime = 0.250000\n",
       "Simulation Static\n\t SimulationTimeEnd = 10.000000\n\t OutputTimeBegin = 0.000000\n"
       "\t OutputTimeStepSize = 1.000000e-02\n\t isExactOutputTimeEnforced = yes\n"
       "\t WriteConstraintForceResultFile = no\n\t WriteForceResultFile = no\n"
       "\t WriteVelocityResultFile = no\n\t WriteStateResultFile = yes\n"
       "\t WriteAccelerationResultFile = no\n\t WriteExtConstraintLagrangeResultFile = no\n"
       "\t WriteMeasureResultFile = yes\n"
       "\t UsePositionIniConditionsFromFile = /models/start positions.srf \nEndSimulation\n%\n"
       "Solver NEWTON\n\t Mode = pardiso\n\t EpsForNormOfForceResiduum = 1.000000e-05\n"
       "\t EpsForNormOfConstraintResiduum = 1.000000e-05\n\t MaxNumberOfIterations = 25\n"
       "\t MaxNumberOfStepSizeReductions = 10\nEndSolver\n%\n"},
      {"\t WriteForceResultFile = yes\n\t WriteVelocityResultFile = yes\n",
       "\t UseVelocityIniConditionsFromFile = /models/v.vrf \nEndSimulation\n%\n"
       "Solver HHT\n\t Alpha = -0.300000\n\t MaxNumberOfInnerIterations = 10, 3\n"
       "\t GlobalErrorTolerance = 1.000000e-05\n\t SolverMinTimeStep = 1.000000e-14\n"
       "\t SolverMaxTimeStep = 1.000000e-03\n\t ModifyNewmark = yes\n"
       "\t MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0\n"
       "\t UsePardisoScalingAndMatching = no\n\t DebugLevel = 0\n\t DebugTimeBegin = 0.000000\n"
       "\t DebugTimeEnd = 10.000000\nEndSolver\n%\n"},
  };
  const std::vector<StudioModel> models = studioModels();
  ASSERT_EQ(models.size(), std::size(blocks));
  for (std::size_t m = 0; m < models.size(); ++m) {
    SCOPED_TRACE(models[m].kind);
    TempDir dir;
    Studio s;
    models[m].build(s.db, s.view, dir.path);
    // These models are never saved, so the folder is set by hand; without one WriteSolverInput
    // refuses. The name "crane" gives the file crane.tvs and must appear as solverInputBaseName
    // after the write.
    s.db.modelDirectory = dir.path + "/";
    s.db.analysisName = "crane";
    const std::string text = solverInputOf(s.db);
    EXPECT_EQ(s.db.solverInputBaseName, "crane");
    for (const std::string& block : blocks[m]) EXPECT_TRUE(contains(text, block)) << block;
  }
}

// Covers the smallest possible input, a model without elements, and the two refusals: no folder
// because the model was never saved, and a folder that does not exist. The order matters, as the
// first refusal can only be seen before modelDirectory is set.
TEST(SolverInputFile, EmptyModelAndRefusals) {
  TempDir dir;
  Studio s;
  EXPECT_FALSE(s.db.WriteSolverInput());
  EXPECT_EQ(s.messages.all(),
            "Database not saved! Please save database before starting a simulation!\n");
  s.db.modelDirectory = dir.path + "/";
  s.db.gravityVector[2] = 0;
  // A component of 1e-7 is not zero, yet the Forces section below is expected to be empty. Gravity
  // this small therefore counts as none and gets no block.
  s.db.gravityVector[0] = 1e-7;
  const std::string text = solverInputOf(s.db);
  // A second write over the first file succeeds and gives the same text. With an empty analysis
  // name the file is called just ".tvs".
  EXPECT_TRUE(s.db.WriteSolverInput());
  EXPECT_EQ(TempDir::read(dir.file(".tvs")), text);  // empty analysis name
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at line feeds. Text after the last line feed would not be collected, which does no harm
  // here because only the header at the start of the file is looked at.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Guards the fixed indexes up to 18 used below; a short file would otherwise be read out of
  // range.
  ASSERT_GT(lines.size(), 19u);
  EXPECT_EQ(lines[0], "Header talveroHeader");
  for (int i = 1; i <= 17; ++i) {
    EXPECT_EQ(lines[i].size(), 73u) << i;
    EXPECT_EQ(lines[i].front(), '%');
    EXPECT_EQ(lines[i].back(), '+');
  }
  EXPECT_EQ(lines[1], "%" + std::string(72, '+'));
  // Only the first 17 characters are compared, "% version = " with 12 and "01|20" with 5, so the
  // rest of that line is left open.
  EXPECT_EQ(lines[15].substr(0, 17), "% version = 01|20");
  EXPECT_EQ(lines[18], "EndHeader");
  // The titles joined without anything between them stand for empty sections. If an element or a
  // gravity block slipped into the empty model, the text at this place would differ. The list also
  // fixes the order of the sections.
  std::string sections;
  for (const char* title :
       {"Rigid Bodies", "Flexible Bodies", "Generic Constraints", "Gear Constraint",
        "Motion Constraint", "Forces", "Data Object", "Measures", "Solver"})
    sections += std::string("%\n%---------------- ") + title + " ------------------------\n%\n";
  // The 10 skips "EndHeader" and its line feed, so the comparison starts at the first separator
  // line.
  EXPECT_EQ(text.substr(text.find("EndHeader\n") + 10, sections.size()), sections);
  // "Simulation Dynamic" and its line feed are 19 characters. The simulation block follows the
  // Solver heading directly, and a model left at its defaults is dynamic.
  EXPECT_EQ(text.substr(text.find("EndHeader\n") + 10 + sections.size(), 19),
            "Simulation Dynamic\n");

  s.db.modelDirectory = dir.path + "/missing/";
  EXPECT_FALSE(s.db.WriteSolverInput());
  EXPECT_TRUE(
      contains(s.messages.all(), "Unable to write tvs-file >>" + dir.path + "/missing/.tvs<< !"));
}

// Broken files give messages and a failed load, never a crash; complete blocks before the
// problem stay in the model.
TEST(ModelDatabaseFile, BrokenFiles) {
  const std::string body =
      "$RIGID_BODY:\nname: b\ngeometry: Box 1 2 3\nposition: 0, 0, 0\nx_axis: 1, 0, 0\n"
      "y_axis: 0, 1, 0\nz_axis:0, 0, 1\ncolor: 1 2 3   4\ntransparency: 0\n"
      "initial velocity: 0, 0, 0\ninitial omega: 0, 0, 0\nconsider vel inertia forces: 2\n"
      "mass: 1\nCOG: 0, 0, 0\ninertia: 1, 1, 1\ni1_axis: 1, 0, 0\ni2_axis: 0, 1, 0\n"
      "i3_axis: 0, 0, 1\n\n";
  const std::string extSub =
      "$FORCE_ExternalSubroutine:\nname: u\nbody1: b\nbody2: GROUND\n"
      "PointOfApplication_Body1: 0, 0, 0\nPointOfApplication_Body2: 0, 0, 0\n"
      "mode: Space fixed\npath2dll: C:\\forces\\user.dll\nIsPath2ParUsed:  0\n";
  // Asks for more names than the record keeps. The case puts a whole rigid body behind them, which
  // is found only if the 50 names beyond the first 100 are read and passed over.
  std::string manyNames = extSub + "numofmea: 150\n";
  for (int i = 0; i < 150; ++i) manyNames += "n" + std::to_string(i) + "\n";
  std::string badNumber = body;
  // The 11 characters are "position: " and the first 0, so the line becomes "position: one, 0, 0"
  // and the message has to quote the whole value, not just the bad word.
  badNumber.replace(badNumber.find("position: 0"), 11, "position: one");
  // Copies the good block and changes one spot, so each case has a single reason to fail. The text
  // searched for must occur in body: otherwise find returns npos and replace throws
  // std::out_of_range.
  auto replaced = [&body](const std::string& from, const std::string& to) {
    std::string text = body;
    return text.replace(text.find(from), from.size(), to);
  };
  // Besides the line ends this holds a negative measure count, which is accepted and read as 0
  // without making the load fail.
  std::string crlf = body + extSub + "numofmea: -4\n\n";
  // Each replacement puts the line feed one place further on, so the search goes on two characters
  // later. With a step of one it would find the same line feed again and never end.
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
    crlf.replace(at, 1, "\r\n");
  // One broken text with the expected result of the load, the number of elements left in the
  // model, and a part of the message. An empty message means that the messages are not checked.
  struct Case {
    const char* what;
    std::string text;
    bool loads;
    int rigidBodies, extSubForces;
    std::string message;
  };
  // The counts tell what a failed load keeps. A block that ends early is left out, so a whole body
  // and a cut one leave 1. A bad value in a complete block makes the load fail but the block
  // stays. Reading goes on behind a block cut short by the next one, whose heading must not be
  // lost, and behind text outside a block. It stops at an unknown block word: the good body after
  // it is not counted.
  const Case cases[] = {
      {"cut inside a value line", body + body.substr(0, 90), false, 1, 0,
       "ends inside the block $RIGID_BODY: in line 25, which has no line end; the block is left "
       "out"},
      {"cut at a line end", body + body.substr(0, 91), false, 1, 0,
       "ends before its line \"z_axis\"; the block is left out"},
      {"cut by the next block", body.substr(0, body.find("y_axis")) + body, false, 1, 0,
       "the block $RIGID_BODY: ends before its line \"y_axis\""},
      {"more measure names than slots", manyNames + "\n" + body, false, 1, 1,
       "holds 150 measure names for the force u; the first 100 are kept"},
      {"a huge count", extSub + "numofmea: 99999999999\nname1\n", false, 0, 1, "99999999999"},
      {"names cut by the end", extSub + "numofmea: 5\nn1\n", false, 0, 0,
       "ends before all its measure names"},
      {"a long token", "$RIGID_BODY:\nname: " + std::string(10000, 'x') + "\n" + body.substr(20),
       false, 1, 0, "is longer than 4095 characters"},
      {"a long block word", "$" + std::string(5000, 'Q') + ":\n" + body, false, 0, 0,
       "holds the unknown block $QQQ"},
      {"binary",
       body + std::string("\x7f"
                          "ELF\x02\x01\x01\0\0\0$\x01\xff",
                          13),
       false, 1, 0, "holds binary data in line 20"},
      {"a bad number", badNumber, false, 1, 0,
       "holds \"one, 0, 0\" in line 4, which is no value for \"position\""},
      {"NaN", replaced("mass: 1", "mass: nan"), false, 1, 0,
       "holds \"nan\" in line 13, which is no value for \"mass\""},
      {"infinity in a triple", replaced("COG: 0, 0, 0", "COG: 0, -inf, 0"), false, 1, 0,
       "which is no value for \"COG\""},
      {"an overflowing number", replaced("position: 0, 0, 0", "position: 0, 0, 1e400"), false, 1, 0,
       "holds \"0, 0, 1e400\" in line 4"},
      // integer and flag fields take whole numbers only
      {"an integer of 0.5", replaced("transparency: 0", "transparency: 0.5"), false, 1, 0,
       "holds \"0.5\" in line 9, which is no value for \"transparency\" of the block "
       "$RIGID_BODY:"},
      {"a flag of 1e400",
       replaced("consider vel inertia forces: 2", "consider vel inertia forces: 1e400"), false, 1,
       0, "holds \"1e400\" in line 12, which is no value for \"consider vel inertia forces\""},
      {"a flag with a word after it",
       replaced("consider vel inertia forces: 2", "consider vel inertia forces: 1 x"), false, 1, 0,
       "holds \"1 x\" in line 12"},
      {"a count of 2.5", extSub + "numofmea: 2.5\nn1\nn2\n", false, 0, 1,
       "holds \"2.5\" in line 10, which is no value for \"numofmea\" of the block "
       "$FORCE_ExternalSubroutine:"},
      {"an iteration count of 4.5",
       "$SOLVER:\nSimulationTimeBegin: 0\nSimulationTimeEnd: 5\nOutputTimeBegin: 0\n"
       "OutputTimeStepSize: 0.1\nSimulationMinTimeStep: 1e-10\nSimulationMaxTimeStep: 0.5\n"
       "isExactOutputTimeEnforced: 0\nWriteConstraintForceResultFile: 0\n"
       "WriteForceResultFile: 1\nWriteStateResultFile: 1\nWriteVelocityResultFile: 0\n"
       "WriteAccelerationResultFile: 0\nWriteExtConstraintLagrangeResultFile: 0\n"
       "WriteMeasureResultFile: 0\nDebugLevel: 0\nDebugTimeBegin: 0\nDebugTimeEnd: 1\n"
       "useSimTimeInterval: 1\nIsInitialPositionFromFileUsed:  0\n"
       "IsInitialVelocityFromFileUsed:  0\nAlpha: -0.3\nMaxNumberOfInnerIterations: 10, 4.5\n",
       false, 0, 0, "holds \"10, 4.5\", which is no value for \"MaxNumberOfInnerIterations\""},
      {"an infinite shape number", replaced("Box 1 2 3", "Box 1 inf 3"), false, 1, 0,
       "holds the shape \"Box 1 inf 3\", whose numbers must be finite"},
      {"cut inside a measure name", extSub + "numofmea: 2\nn1\nn", false, 0, 0,
       "ends inside the block $FORCE_ExternalSubroutine: in line 12"},
      {"CRLF", crlf, true, 1, 1, ""},
      {"text outside a block", "hello\n" + body, false, 1, 0,
       "holds text outside a block in line 1"},
      {"empty", "", true, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // A new database for each case, so that neither elements nor messages of an earlier case can
    // satisfy the checks of a later one.
    Studio s;
    const bool loaded = s.db.LoadModelDatabase(dir.write("broken.tvd", c.text));
    EXPECT_EQ(loaded, c.loads) << s.messages.all();
    EXPECT_EQ(s.db.CountElements().rigidBodies, c.rigidBodies);
    EXPECT_EQ(s.db.CountElements().extSubForces, c.extSubForces);
    if (!c.message.empty()) {
      EXPECT_TRUE(contains(s.messages.all(), c.message)) << s.messages.all();
    }
    // The name comes from the file's path and is taken even when the load fails, as long as the
    // file could be opened.
    EXPECT_EQ(s.db.analysisName, "broken");
  }

  // CR dropped, backslashes read as '/', a negative count is 0, a flag of 2 set
  TempDir dir;
  Studio s;
  ASSERT_TRUE(s.db.LoadModelDatabase(dir.write("crlf.tvd", crlf)));
  ExtSubForceRecord force;
  s.db.GetExtSubForce("u", force);
  EXPECT_EQ(force.mode, "Space fixed");
  // A path with a drive letter counts as absolute, so the model folder is not put in front of it.
  EXPECT_EQ(force.path2dll, "C:/forces/user.dll");
  EXPECT_EQ(force.numofmea, 0u);
  RigidBodyRecord read;
  s.db.GetRigidBody("b", read);
  // The shape numbers are read and written anew with six decimals, so the record does not keep the
  // file's own "Box 1 2 3".
  EXPECT_EQ(read.geometry, "Box 1.000000 2.000000 3.000000");
  EXPECT_TRUE(read.considerVelInertiaForces);

  // a missing file
  Studio missing;
  EXPECT_FALSE(missing.db.LoadModelDatabase(dir.file("none.tvd")));
  EXPECT_EQ(missing.messages.all(), "Error while opening: Unable to open selected file >>" +
                                        dir.file("none.tvd") + "<< !\n");
  // A file that cannot be opened sets no folder, in contrast to the broken files above, which
  // still give the model its name.
  EXPECT_EQ(missing.db.modelDirectory, "");
}

// A body whose mesh file cannot be read stays with all its data (a placeholder is drawn), and
// saving the model keeps its block as it was.
TEST(ModelDatabaseFile, BodyWithAMissingMeshIsKept) {
  // Written exactly in the form a save produces, with six or eight decimals and the same blanks,
  // so that the saved block can be compared as text. Only the backslash differs. The name
  // "wheel.STL.stl" also checks that a path with two endings is kept whole.
  const std::string mesh =
      "$RIGID_BODY:\nname: wheel\ngeometry: parts\\wheel.STL.stl\nposition: 1.000000, 2.000000, "
      "3.000000\nx_axis: 1.00000000, 0.00000000, 0.00000000\ny_axis: 0.00000000, 1.00000000, "
      "0.00000000\nz_axis:0.00000000, 0.00000000, 1.00000000\ncolor: 1 2 3   255\n"
      "transparency: 0\ninitial velocity: 0.000000, 0.000000, 0.000000\ninitial omega: "
      "0.000000, 0.000000, 0.000000\nconsider vel inertia forces: 0\nmass: 12.500000\nCOG: "
      "0.000000, 0.000000, 0.000000\ninertia: 1.000000, 2.000000, 3.000000\ni1_axis: "
      "1.00000000, 0.00000000, 0.00000000\ni2_axis: 0.00000000, 1.00000000, 0.00000000\n"
      "i3_axis: 0.00000000, 0.00000000, 1.00000000\n\n";
  TempDir dir;
  Studio s;
  // A missing mesh gives a message but does not make the load fail, unlike a bad number in a
  // block.
  EXPECT_TRUE(s.db.LoadModelDatabase(dir.write("mesh.tvd", mesh))) << s.messages.all();
  EXPECT_EQ(s.messages.all(), "Error while opening: Unable to open the mesh file >>" + dir.path +
                                  "/parts/wheel.STL.stl<< of the body wheel! The body is kept "
                                  "with all its data and drawn as a placeholder box.\n");
  RigidBodyRecord wheel;
  s.db.GetRigidBody("wheel", wheel);
  EXPECT_EQ(wheel.mass, 12.5);
  EXPECT_EQ(wheel.inertia[2], 3);
  EXPECT_EQ(wheel.position[1], 2);
  EXPECT_NE(wheel.bodyActor, nullptr);
  ASSERT_TRUE(s.db.SaveModelDatabase(dir.file("mesh.tvd")));
  const std::string saved = TempDir::read(dir.file("mesh.tvd"));
  // Compares only up to the first blank line, which is the rigid-body block, because the saved
  // file goes on with blocks that the input did not have. The expected text is the input with its
  // one backslash turned into a slash.
  EXPECT_EQ(saved.substr(0, saved.find("\n\n") + 2), [&mesh] {
    std::string text = mesh;
    return text.replace(text.find("parts\\"), 6, "parts/");
  }());
}

// Paths inside the model file's folder are stored relative to it and read against the folder
// the file is read from; other paths stay as they are.
TEST(ModelDatabaseFile, PathRules) {
  // A path is shortened only if the result leads back to the same file. Cutting "/m/" from
  // "/m//a.stl" would leave "/a.stl", which reads as absolute, and from "/m/" itself an empty
  // path. "/m/../x/a.stl" lies outside the folder despite its beginning, and "/mx/a.stl" shares
  // only letters with "/m/", not the folder.
  const struct {
    const char* path;
    const char* directory;
    const char* stored;
  } storedCases[] = {
      {"/m/a.stl", "/m/", "a.stl"},
      {"/m/parts/a b.stl", "/m/", "parts/a b.stl"},
      {"/m/../x/a.stl", "/m/", "/m/../x/a.stl"},
      {"/m//a.stl", "/m/", "/m//a.stl"},
      {"/mx/a.stl", "/m/", "/mx/a.stl"},
      {"/other/a.stl", "/m/", "/other/a.stl"},
      {"/m/", "/m/", "/m/"},
      {"", "/m/", ""},
      {"/m/a.stl", "", "/m/a.stl"},
      {"a.stl", "./", "a.stl"},
  };
  for (const auto& c : storedCases)
    EXPECT_EQ(StudioStoredPath(c.path, c.directory), c.stored) << c.path << " in " << c.directory;
  // The folder is put in front of relative paths only. A leading slash or a drive letter with
  // either kind of slash marks an absolute path, and an empty path stays empty, so an unset file
  // does not turn into the folder's name. Nothing is simplified: "../a.stl" becomes "/n/../a.stl".
  const struct {
    const char* path;
    const char* directory;
    const char* resolved;
  } readCases[] = {
      {"a.stl", "/n/", "/n/a.stl"},
      {"parts/a.stl", "/n/", "/n/parts/a.stl"},
      {"../a.stl", "/n/", "/n/../a.stl"},
      {"/abs/a.stl", "/n/", "/abs/a.stl"},
      {"C:/forces/user.dll", "/n/", "C:/forces/user.dll"},
      {"c:\\f.dll", "/n/", "c:\\f.dll"},
      {"", "/n/", ""},
      {"a.stl", "", "a.stl"},
      {"a.stl", "./", "./a.stl"},
  };
  for (const auto& c : readCases)
    EXPECT_EQ(StudioResolvePath(c.path, c.directory), c.resolved)
        << c.path << " in " << c.directory;
}

// A model folder copied elsewhere keeps its files: every path stored relative is read against
// the new folder; a path outside the folder stays absolute.
TEST(ModelDatabaseFile, CopiedFolderKeepsItsFiles) {
  // Three folders: the one the model is saved in, the one it is copied to, and one that belongs to
  // neither and whose path must survive unchanged.
  TempDir first, second, outside;
  Studio built;
  RigidBodyRecord hull = rigidBody("hull", 1);
  hull.geometry = first.write("hull.stl", "solid h\nendsolid h\n");
  // The view builds the actor into the record first, so the record already has it when it is
  // handed to the database. The other tests here that add a body by hand keep the same order.
  built.view.BuildRigidBody(hull);
  built.db.AddRigidBody(hull);
  SplineRecord table;
  table.name = "table";
  // Only the path is used; no such table is written into either folder. The load below still has
  // to pass without a message, so a missing spline file is not reported there, while a missing
  // mesh would be.
  table.pathToSplineData = first.file("tables/t.txt");
  built.db.AddSpline(table);
  TireForceRecord tyre;
  tyre.name = "tyre";
  tyre.body1 = "hull";
  tyre.path2par = outside.file("tyre.par");
  tyre.unit = "m";
  built.db.AddTireForce(tyre);
  ASSERT_TRUE(built.db.SaveModelDatabase(first.file("m.tvd")));
  const std::string text = TempDir::read(first.file("m.tvd"));
  EXPECT_TRUE(contains(text, "geometry: hull.stl\n")) << text;
  EXPECT_TRUE(contains(text, "PathToSplineData: tables/t.txt\n")) << text;
  EXPECT_TRUE(contains(text, "path2par: " + outside.file("tyre.par") + "\n")) << text;

  // The copy holds the unchanged text of the first model file. If a path had been stored absolute,
  // the loaded records would still point into the first folder and the comparisons with the second
  // would fail.
  second.write("m.tvd", text);
  second.write("hull.stl", "solid h\nendsolid h\n");
  Studio moved;
  ASSERT_TRUE(moved.db.LoadModelDatabase(second.file("m.tvd"))) << moved.messages.all();
  EXPECT_TRUE(moved.messages.shown.empty()) << moved.messages.all();
  RigidBodyRecord read;
  moved.db.GetRigidBody("hull", read);
  EXPECT_EQ(read.geometry, second.file("hull.stl"));
  SplineRecord readTable;
  moved.db.GetSpline("table", readTable);
  EXPECT_EQ(readTable.pathToSplineData, second.file("tables/t.txt"));
  TireForceRecord readTyre;
  moved.db.GetTireForce("tyre", readTyre);
  EXPECT_EQ(readTyre.path2par, outside.file("tyre.par"));
  // saved again into its new folder: the same text
  ASSERT_TRUE(moved.db.SaveModelDatabase(second.file("again.tvd")));
  EXPECT_EQ(TempDir::read(second.file("again.tvd")), text);
}

// The runs of a model are named after its file: a cleared model has no analysis name, Save As
// takes the new file's name, Save keeps a name the user gave; a run that would replace the files
// of another model file in the folder is found out.
TEST(ModelDatabaseFile, AnalysisNameFollowsTheModelFile) {
  TempDir dir;
  Studio s;
  RigidBodyRecord arm = rigidBody("arm", 1);
  s.view.BuildRigidBody(arm);
  s.db.AddRigidBody(arm);
  ASSERT_TRUE(s.db.SaveModelDatabase(dir.file("pendulum.tvd")));
  EXPECT_EQ(s.db.analysisName, "pendulum");
  EXPECT_EQ(s.db.OtherModelOfRunFiles(), "");

  // Without the reset, the next model would keep the name "pendulum", and its runs would write
  // over the files of the first model in the same folder.
  s.db.ClearDatabase();
  EXPECT_EQ(s.db.analysisName, "");
  EXPECT_EQ(s.db.solverInputBaseName, "");
  RigidBodyRecord mass = rigidBody("mass", 1);
  s.view.BuildRigidBody(mass);
  s.db.AddRigidBody(mass);
  ASSERT_TRUE(s.db.SaveModelDatabase(dir.file("spring.tvd")));
  EXPECT_EQ(s.db.analysisName, "spring");
  ASSERT_TRUE(s.db.WriteSolverInput());
  EXPECT_TRUE(contains(TempDir::read(dir.file("spring.tvs")), "BodyName = mass"));
  EXPECT_EQ(s.db.OtherModelOfRunFiles(), "");

  // a name given in the solver settings: kept by Save, replaced by Save As
  s.db.analysisName = "pendulum";
  // pendulum.tvd from the first save is still in the folder, so runs under this name would replace
  // that model's files. The result is the path of that file, and an empty text when there is no
  // such conflict.
  EXPECT_EQ(s.db.OtherModelOfRunFiles(), dir.file("pendulum.tvd"));
  // The path of the last save makes this a plain Save, which leaves the name alone. The copy keeps
  // the argument apart from the database's own modelPath while the save is running.
  ASSERT_TRUE(s.db.SaveModelDatabase(std::string(s.db.modelPath)));
  EXPECT_EQ(s.db.analysisName, "pendulum");
  ASSERT_TRUE(s.db.SaveModelDatabase(dir.file("spring two.tvd")));
  EXPECT_EQ(s.db.analysisName, "spring two");
  EXPECT_EQ(s.db.OtherModelOfRunFiles(), "");
}

// Interface-node texts name labels of the body only, whatever range a text gives.
TEST(ModelDatabaseFile, InterfaceNodeRangesKeepToTheBodysLabels) {
  // The body has labels up to 100, so 98:2147483647 gives 98, 99 and 100; counting an int to the
  // end of that range would overflow. A range ending at 9223372036854775807 adds nothing, even
  // where it starts at a valid label. A reversed range and a word are passed over, and reading
  // goes on with the next entry: "5:3 x 7" gives 7.
  const struct {
    const char* text;
    std::vector<int> nodes;
  } cases[] = {
      {" 1:2 5 ", {1, 2, 5}},
      {" 98:2147483647", {98, 99, 100}},
      {" 98:9223372036854775807", {}},
      {" 5:3 x 7", {7}},
      {" 9223372036854775806:9223372036854775807 100", {100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModalFlexImport import;
    RecordingMessages messages;
    FlexibleBodyModel body("beam");
    import.ImportModes(body, "beam.mtx", messages);
    import.ParseInterfaceNodes(body, c.text);
    EXPECT_EQ(body.intNodes, c.nodes);
  }
}

TEST(ModelDatabaseFile, SettingsAndSolverBlockVariants) {
  TempDir dir;
  // The lines after the second "FromFileUsed" decide the kind of analysis: "Mode:" and the
  // residuum limits belong to the static one, where the dynamic form has "Alpha:". The settings
  // use bounding mode 1, which brings a box instead of an STL file, and leave out the optional end
  // of the activation period.
  const std::string solver =
      "$SOLVER:\nSimulationTimeBegin: 0\nSimulationTimeEnd: 5\nOutputTimeBegin: 0\n"
      "OutputTimeStepSize: 0.1\nSimulationMinTimeStep: 1e-10\nSimulationMaxTimeStep: 0.5\n"
      "isExactOutputTimeEnforced: 010\nWriteConstraintForceResultFile: 0x1\n"
      "WriteForceResultFile: 1\nWriteStateResultFile: 2\nWriteVelocityResultFile: 0\n"
      "WriteAccelerationResultFile: 0\nWriteExtConstraintLagrangeResultFile: 0\n"
      "WriteMeasureResultFile: 0\nDebugLevel: 0\nDebugTimeBegin: 0\nDebugTimeEnd: 1\n"
      "useSimTimeInterval: 1\nIsInitialPositionFromFileUsed:  0\n"
      "IsInitialVelocityFromFileUsed:  0\nMode: pardiso\nEpsForNormOfForceResiduum: 1e-6\n"
      "EpsForNormOfConstraintResiduum: 1e-7\nMaxNumberOfIterations: 7\n"
      "MaxNumberOfStepSizeReductions: 3\n\n"
      "$SETTINGS:\nbackground color: 1 2 3   4\nbounding mode: 1\nbox dim: 1, 2, 3\n"
      "COG marker scale: 5\nconstraint icon scale: 6\nforce icon scale: 7\n"
      "gravity_vector: 0, 0, 0\n";
  Studio s;
  // Values that the file does not mention, set to something recognisable. Alpha and the STL file
  // must come through the load unchanged, while the activation period must go from 3 to 0.
  s.db.Alpha = -0.1;
  s.db.stlFile = "kept.stl";
  s.db.endOfActivationPeriod = 3;
  ASSERT_TRUE(s.db.LoadModelDatabase(dir.write("m.tvd", solver))) << s.messages.all();
  EXPECT_EQ(s.db.analysisType, 1);
  EXPECT_EQ(s.db.Mode, 1);
  EXPECT_EQ(s.db.MaxNumberOfIterations, 7);
  EXPECT_DOUBLE_EQ(s.db.Alpha, -0.1);
  // Whole numbers are read with the prefixes of C, so 010 is octal and 0x1 is 1. Of the values
  // tried here, 1 sets such a flag while 8 and 2 leave it off. The inertia flag of a rigid body
  // behaves differently: there a 2 counts as set, as the broken-files test shows.
  EXPECT_FALSE(s.db.isExactOutputTimeEnforced);  // 010 is 8
  EXPECT_TRUE(s.db.WriteConstraintForceResultFile);
  EXPECT_FALSE(s.db.WriteStateResultFile);
  EXPECT_EQ(s.db.boxDim[2], 3);
  EXPECT_EQ(s.db.stlFile, "kept.stl");
  EXPECT_EQ(s.db.endOfActivationPeriod, 0);  // the optional last line is missing
  EXPECT_EQ(s.db.constraintIconScale, 6);
  s.db.modelDirectory = dir.path + "/";
  // A gravity vector of zero writes no gravity block at all, rather than one with three zeros.
  EXPECT_FALSE(contains(solverInputOf(s.db), "Force Gravity"));
}

// A save that cannot be completed (the file size limit stands in for a full device) leaves the
// old file as it was and reports the failure.
TEST(ModelDatabaseFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  Studio s;
  studioModels()[5].build(s.db, s.view, dir.path);
  // The old content is plain text that is no model, so even a partly replaced file would be
  // noticed.
  const std::string path = dir.write("model.tvd", "the old model\n");
  // The size limit holds for a whole process and cannot be raised again by an ordinary user once
  // the hard limit is lowered. A child process takes it, so the test program itself can go on
  // writing files.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit sends SIGXFSZ, which ends a process by default. When the signal is
    // ignored, the write fails with an error instead, and that is the path to be tested.
    std::signal(SIGXFSZ, SIG_IGN);
    // 200 bytes are less than this model needs, so both files fail while being written, not when
    // they are opened.
    rlimit limit{200, 200};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = s.db.SaveModelDatabase(path);
    s.db.analysisName = "x";
    const bool written = s.db.WriteSolverInput();
    // Each failed check sets its own bit: 1 for a save that claims success, 2 for a written solver
    // input, 4 for a missing message and 8 for a changed model path. A status of 5 would be the
    // first and third together. Leaving by _exit runs no destructors and no exit handlers, so the
    // child does not clean up the temporary folder that the parent still looks into.
    _exit((saved ? 1 : 0) + (written ? 2 : 0) +
          (contains(s.messages.all(), "failed; the file on disk is unchanged!") ? 0 : 4) +
          (s.db.modelPath == "new model" ? 0 : 8));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status to judge, so this has to hold before the bits are
  // read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TempDir::read(path), "the old model\n");
  // Counts the names in the folder, hidden ones included. Exactly one entry, the old model, means
  // that neither a temporary file nor an unfinished solver input was left behind.
  EXPECT_EQ(system(("test $(ls -A '" + dir.path + "' | wc -l) -eq 1").c_str()), 0);
}

// Numbers that the files' fixed formats would cut (a mass in tonnes, a damping of 1e-7,
// standard gravity with three decimals) are written in full and read back exactly; numbers
// that the formats hold keep their usual text.
TEST(ModelDatabaseFile, SmallAndLongNumbersKeepTheirValue) {
  TempDir dir;
  Studio built;
  RigidBodyRecord body = rigidBody("part", 1.0);
  // With "%lf" this mass would be written as 0.000000 and read back as zero, so the writer has to
  // change to "1e-09". The inertia of 2.5e-7 would be lost the same way, and the ten decimals of
  // cog[1] would be cut to six.
  body.mass = 1e-9;
  body.inertia[0] = 2.5e-7;
  body.cog[1] = 0.1234567891;
  built.view.BuildRigidBody(body);
  built.db.AddRigidBody(body);
  built.db.gravityVector[2] = -9.80665;
  ASSERT_TRUE(built.db.SaveModelDatabase(dir.file("model.tvd")));
  const std::string tvd = TempDir::read(dir.file("model.tvd"));
  EXPECT_TRUE(contains(tvd, "mass: 1e-09\n")) << tvd;
  // The fixed format has three decimals and would give -9.807, which is another number, so this
  // value is written in full. The two zeros read back exactly and keep their usual "0.000"; the
  // choice is made for each number, not for the line.
  EXPECT_TRUE(contains(tvd, "gravity_vector: 0.000, 0.000, -9.80665\n")) << tvd;
  const std::string tvs = solverInputOf(built.db);
  EXPECT_TRUE(contains(tvs, "\tMass = 1e-09\n")) << tvs;
  EXPECT_TRUE(contains(tvs, "\tInertia = 2.5e-07,")) << tvs;
  EXPECT_TRUE(contains(tvs, "\tLocationCenterMass = 1.000000,0.1234567891,")) << tvs;

  Studio loaded;
  ASSERT_TRUE(loaded.db.LoadModelDatabase(dir.file("model.tvd"))) << loaded.messages.all();
  RigidBodyRecord read;
  loaded.db.GetRigidBody("part", read);
  // Compared for equality, not within a tolerance, because the written text must give back the
  // very same double.
  EXPECT_EQ(read.mass, 1e-9);
  EXPECT_EQ(read.inertia[0], 2.5e-7);
  EXPECT_EQ(read.cog[1], 0.1234567891);
  EXPECT_EQ(loaded.db.gravityVector[2], -9.80665);
}

// A saved file gets the mode a created file has under the process's umask, which saving leaves
// as it was.
TEST(ModelDatabaseFile, SavedFileModeFollowsTheUmask) {
  TempDir dir;
  Studio s;
  // A temporary file created as mkstemp does it has mode 0600 whatever the umask, which would pass
  // only for 077. The masks 022 and 027 call for 0644 and 0640, so the mode has to be set
  // explicitly or follow from the way the file is created.
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    const mode_t previous = umask(mask);
    // to_string writes the mask in decimal, so 022 gives "m18.tvd". The three names differ, so
    // each save creates a new file and takes no mode over from an earlier one.
    const std::string path = dir.file("m" + std::to_string(mask) + ".tvd");
    const bool saved = s.db.SaveModelDatabase(path);
    // The mask can only be read by setting it, so this one call both restores the old mask and
    // returns the one the save left. It comes before the first assertion, because an early return
    // would otherwise leave the changed mask to the tests that follow.
    const mode_t after = umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(after, mask);
    struct stat file {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
  }
}
