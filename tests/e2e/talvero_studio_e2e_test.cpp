// Batch mode of the studio program: a model database file (.tvd) in, its solver-input file
// (.tvs) beside it, exit code 0 or 1; the solver program then runs the written models.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "DATABASE.h"
#include "StudioModels.h"
#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

using namespace studiotest;
using tvtest::TempDir;

namespace {

// std::system returns a wait status, not the exit code: a program that ends with 1 comes back as
// 256 on Linux, and WEXITSTATUS turns it into 1. If the shell cannot be started or dies by a
// signal, the result is -1, which matches none of the codes the tests expect.
int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// without a display: batch mode needs none
int runStudio(const std::string& arguments, const std::string& consoleFile) {
  // Only the program and console paths are quoted here; the arguments go in as they are, because
  // they may hold several words. Callers must put quotes around a path themselves, as in
  // "'model.tvd' batch".
  return run(std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + TALVERO_STUDIO_PROGRAM + "' " +
             arguments + " > '" + consoleFile + "' 2>&1");
}

// Unlike runStudio, this quotes the input path itself. The tests below take exit code 2 as a
// completed run.
int runSolver(const std::string& input, const std::string& consoleFile) {
  return run(std::string("'") + TALVERO_PROGRAM + "' '" + input + "' SCREENANDFILE > '" +
             consoleFile + "' 2>&1");
}

// Keeps a run cheap: 20 output intervals, and at least 200 solver steps since none may exceed
// 1e-3. A builder that needs other times sets them itself instead of calling this.
void shortRun(DATABASE& db) {
  db.SimulationTimeEnd = 0.2;
  db.OutputTimeStepSize = 0.01;
  db.SimulationMaxTimeStep = 1e-3;
}

// Fills the vectors and the Euler parameter index for every type, so that one helper serves all
// kinds of measure and a caller varies only type and component.
MeasureRecord measure(const std::string& name, const std::string& body, const std::string& type,
                      int component) {
  MeasureRecord m;
  m.name = name;
  m.body1 = body;
  m.body2 = "GROUND";
  m.type = type;
  m.component = component;
  set3(m.vectorBody1, 1, 0, 0);  // in the plane of the two below
  set3(m.vector1Body2, 1, 0, 0);
  set3(m.vector2Body2, 0, 1, 0);
  m.eulerParameterIndex = 1;
  return m;
}

// Models of the element kinds the solver builds now; each runs to its end.
std::vector<StudioModel> runnableModels() {
  // The builders run only when the test calls them, with a fresh database and view and the folder
  // of that model. Data files a model refers to must go into that folder, since both programs read
  // them after the builder has returned.
  return {
      {"pendulum on a spherical joint, measures of every kind",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "arm", 1);
         ConstraintRecord pivot = groundJoint("pivot", "arm", 0);
         // Clearing both leaves the arm free to turn about x and y whatever groundJoint has set.
         pivot.ax = pivot.ay = false;
         db.AddConstraint(pivot);
         const std::pair<const char*, int> types[] = {{"displacement", 1},
                                                      {"velocity", 0},
                                                      {"acceleration", 3},
                                                      {"angle", 4},
                                                      {"angular velocity", 4},
                                                      {"euler parameter", 0},
                                                      {"time der. euler parameter", 0}};
         int i = 0;
         // The counter is raised before use, so the measures are named m1 to m7 and none shares a
         // name.
         for (const auto& [type, component] : types)
           db.AddMeasure(measure("m" + std::to_string(++i), "arm", type, component));
         db.WriteMeasureResultFile = db.WriteConstraintForceResultFile = true;
         shortRun(db);
       }},
      {"two wheels on revolutes, geared, the first driven",
       [](DATABASE& db, StudioView& v, const std::string&) {
         // One name has a space in it, so this model also carries such a name through the .tvd and
         // .tvs files.
         addGearedWheels(db, v, "wheel one", "wheel2");
         db.AddMeasure(measure("turn", "wheel one", "angle", 4));
         // The motion finds its measure by the name "turn", so the two strings must agree. The
         // expression reaches 0.4 at the end time of 0.2.
         db.AddMotion(groundMotion("drive", "wheel one", "turn", "2*simtime[]"));
         db.gravityVector[2] = 0;
         // The wheels are already in the database, so their stored records are changed in place,
         // following the list to its null end. With gravity off and the wheels at rest, only the
         // drive sets them moving.
         for (RigidBodyRecord* body = db.rigidBodyHead; body; body = body->next) {
           set3(body->initialVelocity, 0, 0, 0);
           set3(body->initialOmega, 0, 0, 0);
         }
         shortRun(db);
       }},
      {"a body on springs with data objects",
       [](DATABASE& db, StudioView& v, const std::string& dir) {
         addBody(db, v, "mass", 0);
         // The expression names the parameter and the spline that are added further down; they
         // have to be in the database by the time the files are written. The force varies with
         // time through the table, not with the position of the body.
         GenericForceRecord spring = groundForce("spring", "mass", "Space fixed",
                                                 "19.62+parval[stiffness]*akispl[simtime[],table]");
         set3(spring.direction, 0, 0, 1);
         db.AddGenericForce(spring);
         db.AddGenericTorque(groundTorque("twist", "mass", "Body fixed", "0.1"));
         SplineRecord table;
         table.name = "table";
         table.pathToSplineData = dir + "/table.txt";
         // Must match the text written below, whose first line "x y" is no data.
         table.numberOfHeaderLines = 1;
         if (std::FILE* f = std::fopen(table.pathToSplineData.c_str(), "w")) {
           std::fputs("x y\n0 0\n1 1\n2 4\n3 9\n", f);
           std::fclose(f);
         }
         db.AddSpline(table);
         db.AddParameter(ParameterRecord{"stiffness", 10});
         db.WriteForceResultFile = true;
         shortRun(db);
       }},
      {"a flexible beam clamped to a rigid body fixed to ground",
       [](DATABASE& db, StudioView& v, const std::string& dir) {
         tvtest::BeamSpec spec;
         spec.elements = 6;
         spec.modes = 3;
         spec.interfaceNode = 0;
         const tvtest::BeamModel beam = tvtest::buildBeamModel(spec);
         tvtest::writeBeamMtx(beam, dir + "/beam.mtx", tvtest::MtxStorage::Sparse, false);
         // The clamp is locked to ground below, so its initial velocities have to be zero to agree
         // with that.
         RigidBodyRecord clamp = rigidBody("clamp", -0.5);
         set3(clamp.initialVelocity, 0, 0, 0);
         set3(clamp.initialOmega, 0, 0, 0);
         v.BuildRigidBody(clamp);
         db.AddRigidBody(clamp);
         FlexibleBodyModel* body = new FlexibleBodyModel("beam");
         body->mtx = dir + "/beam.mtx";
         db.AddFlexibleBody(body);
         ConstraintRecord ground = groundJoint("ground", "clamp", -0.5);
         ground.az = ground.ax = ground.ay = true;
         db.AddConstraint(ground);
         ConstraintRecord root = groundJoint("root", "clamp", -0.5);
         root.body2 = "beam";
         // The joint takes the label of the node, not its index; index 0 is the interface node
         // chosen in the spec above.
         root.intNode = beam.nodeLabels[0];
         db.AddConstraint(root);
         shortRun(db);
       }},
      {"a user-subroutine force from a plug-in library",
       [](DATABASE& db, StudioView& v, const std::string& dir) {
         addBody(db, v, "b", 0);
         ExtSubForceRecord push;
         push.name = "push";
         push.body1 = "b";
         push.body2 = "GROUND";
         push.mode = "Space fixed";
         push.path2dll = std::string(TALVERO_PLUGIN_DIR) + "/tv_constant_force.dll";
         push.isPath2ParUsed = true;
         push.path2par = dir + "/constant.par";
         if (std::FILE* f = std::fopen(push.path2par.c_str(), "w")) {
           std::fputs("1 2 -0.5 0 0 0\n", f);
           std::fclose(f);
         }
         db.AddExtSubForce(push);
         // Without gravity the plug-in's force is the only load on the body.
         db.gravityVector[2] = 0;
         shortRun(db);
       }},
      {"static equilibrium of a pendulum",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "arm", 1);
         ConstraintRecord pivot = groundJoint("pivot", "arm", 0);
         db.AddConstraint(pivot);
         // Selects the static analysis. Its times are set here and not by shortRun: two output
         // intervals of 0.5.
         db.analysisType = 1;
         db.SimulationTimeEnd = 1;
         db.OutputTimeStepSize = 0.5;
       }},
  };
}

}  // namespace

// Each model built in code is saved as a .tvd; batch mode writes the same .tvs as the model in
// memory does, and the solver runs it.
TEST(StudioBatchMode, WritesTheSolverInputTheSolverRuns) {
  std::vector<StudioModel> models = runnableModels();
  // Taken before the other models are appended: entries below this index are also solved, the
  // later ones only have their solver input compared.
  const std::size_t runnable = models.size();
  for (const StudioModel& model : studioModels()) models.push_back(model);
  for (std::size_t m = 0; m < models.size(); ++m) {
    SCOPED_TRACE(models[m].kind);
    TempDir dir;
    Studio built;
    models[m].build(built.db, built.view, dir.path);
    // Saving comes first: WriteSolverInput is given no path, and its file is then read beside the
    // saved .tvd.
    ASSERT_TRUE(built.db.SaveModelDatabase(dir.file("model.tvd")));
    ASSERT_TRUE(built.db.WriteSolverInput());
    const std::string expected = TempDir::read(dir.file("model.tvs"));
    // Without this removal the comparison below could pass on the file written from memory, even
    // if batch mode wrote nothing.
    std::remove(dir.file("model.tvs").c_str());

    const std::string console = dir.file("studio.txt");
    ASSERT_EQ(runStudio("'" + dir.file("model.tvd") + "' batch", console), 0)
        << TempDir::read(console);
    EXPECT_EQ(TempDir::read(dir.file("model.tvs")), expected);
    if (m < runnable) {
      EXPECT_EQ(runSolver(dir.file("model.tvs"), dir.file("solver.txt")), 2)
          << TempDir::read(dir.file("solver.txt"));
      EXPECT_NE(TempDir::read(dir.file("model.srf")), "");
    }
  }
}

// Each run overwrites the same console file, so the text checks see only the run just before them
// and must stay next to it.
TEST(StudioBatchMode, FailuresExitWithOne) {
  TempDir dir;
  const std::string console = dir.file("studio.txt");
  // fewer than two arguments start the window, which fails without a display
  EXPECT_NE(runStudio("'" + dir.file("m.tvd") + "'", console), 0);
  // a missing model, a broken one and a folder the solver input cannot be written into
  EXPECT_EQ(runStudio("'" + dir.file("none.tvd") + "' batch", console), 1);
  EXPECT_NE(TempDir::read(console).find("Unable to open selected file >>"), std::string::npos);
  dir.write("broken.tvd", "$RIGID_BODY:\nname: b\n");
  EXPECT_EQ(runStudio("'" + dir.file("broken.tvd") + "' batch", console), 1);
  EXPECT_NE(TempDir::read(console).find("ends before its line"), std::string::npos);
  EXPECT_NE(TempDir::read(console).find("no solver-input file written"), std::string::npos);
  EXPECT_EQ(TempDir::read(dir.file("broken.tvs")), "");

  // numbers that do not fit the solver input: no file is written
  Studio saved;
  studioModels()[4].build(saved.db, saved.view, dir.path);
  ASSERT_TRUE(saved.db.SaveModelDatabase(dir.file("saved.tvd")));
  const std::string text = TempDir::read(dir.file("saved.tvd"));
  // Position of the key itself, so the replacement below writes key and number anew and leaves the
  // newline in place. It stays valid in every pass because each starts from a new copy of the
  // text.
  const std::size_t end = text.find("SimulationTimeEnd: ");
  ASSERT_NE(end, std::string::npos);
  // The last one is written as a finite number but overflows a double, whose largest value is
  // about 1.8e308.
  for (const char* number : {"nan", "-inf", "1e400"}) {
    SCOPED_TRACE(number);
    std::string changed = text;
    changed.replace(end, changed.find('\n', end) - end,
                    std::string("SimulationTimeEnd: ") + number);
    dir.write("numbers.tvd", changed);
    EXPECT_EQ(runStudio("'" + dir.file("numbers.tvd") + "' batch", console), 1);
    EXPECT_NE(TempDir::read(console).find("which is no value for \"SimulationTimeEnd\""),
              std::string::npos)
        << TempDir::read(console);
    EXPECT_EQ(TempDir::read(dir.file("numbers.tvs")), "");
  }

  // the solver input on a full device: the old file stays and the exit code is 1
  Studio s;
  studioModels()[4].build(s.db, s.view, dir.path);
  ASSERT_TRUE(s.db.SaveModelDatabase(dir.file("model.tvd")));
  dir.write("model.tvs", "old solver input\n");
  // The file size limit stands in for a full device. Exceeding it normally kills the process with
  // SIGXFSZ; ignoring that signal, which exec preserves, makes the write fail with an error the
  // program can report. The limit holds for the console file too, so the messages must stay within
  // two blocks.
  EXPECT_EQ(run("sh -c \"trap '' XFSZ; ulimit -f 2; exec '" + std::string(TALVERO_STUDIO_PROGRAM) +
                "' '" + dir.file("model.tvd") + "' batch\" > '" + console + "' 2>&1"),
            1)
      << TempDir::read(console);
  EXPECT_EQ(TempDir::read(dir.file("model.tvs")), "old solver input\n");
  EXPECT_NE(TempDir::read(console).find("failed; the file is unchanged!"), std::string::npos);
}

// Relative paths of a model file are read against its folder, also when the studio runs from
// another one: the mesh body loads without a message and the spline table is the model's own.
TEST(StudioBatchMode, RelativePathsAreReadBesideTheModel) {
  TempDir dir;
  Studio built;
  RigidBodyRecord hull = rigidBody("hull", 1);
  // write returns the full path, which the record keeps; the checks on the saved text below show
  // that saving shortens it to the bare name.
  hull.geometry = dir.write("hull.stl", "solid h\nendsolid h\n");
  built.view.BuildRigidBody(hull);
  built.db.AddRigidBody(hull);
  SplineRecord table;
  table.name = "table";
  table.pathToSplineData = dir.write("table.txt", "0 0\n1 1\n");
  built.db.AddSpline(table);
  ASSERT_TRUE(built.db.SaveModelDatabase(dir.file("model.tvd")));
  const std::string tvd = TempDir::read(dir.file("model.tvd"));
  // If the saved file held absolute paths, the runs from another folder would succeed without
  // resolving anything.
  ASSERT_NE(tvd.find("geometry: hull.stl\n"), std::string::npos) << tvd;
  ASSERT_NE(tvd.find("PathToSplineData: table.txt\n"), std::string::npos) << tvd;

  TempDir elsewhere;
  elsewhere.write("table.txt", "0 5\n1 5\n");  // another table where the studio runs
  const std::string console = dir.file("studio.txt");
  EXPECT_EQ(run("cd '" + elsewhere.path + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                TALVERO_STUDIO_PROGRAM + "' model.tvd batch > '" + console + "' 2>&1"),
            1);  // the model is not in the working folder
  EXPECT_EQ(run("cd '" + elsewhere.path + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                TALVERO_STUDIO_PROGRAM + "' '" + dir.file("model.tvd") + "' batch > '" + console +
                "' 2>&1"),
            0)
      << TempDir::read(console);
  // The mesh exists only beside the model, so looking for it in the working folder would leave
  // this message.
  EXPECT_EQ(TempDir::read(console).find("Unable to open"), std::string::npos)
      << TempDir::read(console);
  const std::string tvs = TempDir::read(dir.file("model.tvs"));
  // The full path tells the two tables apart, as both folders hold a table.txt.
  EXPECT_NE(tvs.find(dir.file("table.txt")), std::string::npos) << tvs;
}
