// Contact evaluations through the C interface of the contact library: two closed spheres of
// about 10^3 and 10^4 faces each in shallow contact, and a small box on a large plane, each
// without the Jacobian blocks (jacobian 0), with them from the evaluation's elements (1), and with
// them by central differences (2: 56 evaluations more, with damping and friction on): penetration
// lines of both surfaces (task -1), and intersection polygons with the elements of both surfaces
// (task 1). The counters give, per evaluation, the tree node pairs and line tests of the
// detection beside the faces' product, the cost of testing every pair.
// Then a ball of 1,800 triangles dropped onto a floor and left to rest, a simulated second
// under HHT with the contact's Jacobian blocks, through the simulation object: wall time per
// simulated second, steps, and the ball's height and speed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSimulation.h"
#include "PCM_ContactInterface.h"
#include "PCM_Core.h"
#include "PCM_TestMeshes.h"
#include "SOL_Solver.h"
#include "TV_TempDir.h"

namespace {

struct Scene {
  std::string meshE, meshF;
  double offsetF;  // surface F's origin at (0, 0, offsetF); both bodies at the identity
};

Scene spheres(int nlat) {
  const double R = 0.1, depth = 0.002;
  std::string sphere = pcmtest::sphereObj(R, nlat, nlat + 1);
  return {sphere, sphere, 2 * R - depth};
}

Scene boxOnPlane(int n) {
  const double depth = 0.0005;
  return {pcmtest::planeObj(1.0, n), pcmtest::boxObj(-0.0987, 0.1013, -0.0991, 0.1009, 0.0, 0.2),
          -depth};
}

// the core's messages of definition and release, kept out of the benchmark's table
class QuietStdout {
 public:
  QuietStdout() : saved(dup(1)) {
    std::fflush(stdout);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    close(devnull);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }

 private:
  int saved;
};

void evaluate(benchmark::State& st, const Scene& scene, int task, int jacobian) {
  tvtest::TempDir dir;
  std::string pathE = dir.write("e.obj", scene.meshE), pathF = dir.write("f.obj", scene.meshF);
  std::string name = "bench";
  double zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double gF[3] = {0, 0, scene.offsetF};
  PCM_ContactHandle h = nullptr;
  {
    QuietStdout quiet;
    h = PCM_Contact_Create(task, &name[0], &pathE[0], &pathF[0], 2.1e11, 2.1e11, 0.3, 0.3, 0.01,
                           0.01, 0.01, 1e6, 1e6, 0, 0, 0.2, 0.01, zero, identity, gF, identity,
                           zero, identity, gF, identity);
  }
  if (!h) {
    st.SkipWithError("contact not defined");
    return;
  }
  std::vector<double> qE = {0, 0, 0, 1, 0, 0, 0}, qF = {0, 0, scene.offsetF, 1, 0, 0, 0};
  std::vector<double> qdE(7, 0.0), qdF = {0.01, 0, -0.001, 0, 0, 0, 0};
  for (auto _ : st) {
    PCM_Contact_UpdateContactForce(h, qE.data(), qF.data(), qdE.data(), qdF.data());
    if (jacobian == 1)
      PCM_Contact_UpdateContactForceJacobian(h, qE.data(), qF.data(), qdE.data(), qdF.data());
    else if (jacobian == 2)
      h->updateContactForceJacobianByDifferences();
    benchmark::DoNotOptimize(PCM_Contact_GetContactForce(h)[2]);
  }
  // one more evaluation through the core for its counters
  tcont* cont = pcm_getroot()->conts.back().get();
  double force[3], torque[3], stat[PCM_NSTAT], vel[3] = {0.01, 0, -0.001};
  int status = 0;
  pcm_calcont(cont->id, identity, gF, zero, vel, force, torque, stat, &status);
  st.counters["facesE"] = cont->cosue->nface;
  st.counters["facesF"] = cont->cosuf->nface;
  st.counters["nodePairs"] = stat[0];
  st.counters["lineTests"] = stat[1];
  st.counters["elements"] = stat[5];
  st.counters["allPairs"] = static_cast<double>(cont->cosue->nface) * cont->cosuf->nface;
  st.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
  QuietStdout quiet;
  PCM_Contact_Destroy(h);
}

void BM_Contact_Spheres1e3(benchmark::State& st) {
  evaluate(st, spheres(22), static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}
void BM_Contact_Spheres1e4(benchmark::State& st) {
  evaluate(st, spheres(70), static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}
void BM_Contact_BoxOnPlane(benchmark::State& st) {
  evaluate(st, boxOnPlane(400), static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}

// creation of the box-on-plane contact (320,000 faces of the plane): reading both meshes, their
// geometry, edge lists and bounding-volume trees, partly on threads of their own: wall time, and
// the CPU time of the whole process
void BM_Contact_CreateBoxOnPlane(benchmark::State& st) {
  const Scene scene = boxOnPlane(400);
  tvtest::TempDir dir;
  std::string pathE = dir.write("e.obj", scene.meshE), pathF = dir.write("f.obj", scene.meshF);
  std::string name = "bench";
  double zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double gF[3] = {0, 0, scene.offsetF};
  for (auto _ : st) {
    QuietStdout quiet;
    PCM_ContactHandle h = PCM_Contact_Create(
        1, &name[0], &pathE[0], &pathF[0], 2.1e11, 2.1e11, 0.3, 0.3, 0.01, 0.01, 0.01, 1e6, 1e6,
        0, 0, 0.2, 0.01, zero, identity, gF, identity, zero, identity, gF, identity);
    if (!h) {
      st.SkipWithError("contact not defined");
      return;
    }
    PCM_Contact_Destroy(h);
  }
}
BENCHMARK(BM_Contact_CreateBoxOnPlane)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A ball of radius 0.05 and mass 1 (31 rings of 30 segments, 1,800 triangles) 1 cm above the
// top z = 0 of a floor box, held in x, y and about z; intersection polygons with the elements
// of the ball (task 2), damped both ways so that it comes to rest within the second.
std::string ballDropModel(const std::string& ball, const std::string& floor) {
  std::ostringstream o;
  o.imbue(std::locale::classic());
  const double z = 0.05 + 0.01;
  auto body = [&](int id, double height, double mass) {
    o << "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" << id << "\n\tBodyID = " << id
      << "\n\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = " << mass
      << "\n\tLocationCenterMass = 0.25,0.15," << height
      << "\n\tInertia = 0.001,0.001,0.001\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
  };
  auto lock = [&](const char* id, const char* bodies, double height, const char* fixed) {
    o << "Constraint Generic\n\tConstraintID = " << id << "\n\tBodyIDs = " << bodies
      << "\n\tLocation = 0.25,0.15," << height << "\n"
      << fixed << "EndConstraint\n";
  };
  o << "Header talveroHeader\n% ball drop\nEndHeader\n";
  body(1, z, 1.0);
  body(2, -0.05, 100.0);
  lock("floor", "2, 0", -0.05,
       "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n\tayFixed = "
       "yes\n\tazFixed = yes\n");
  lock("guide", "1, 0", z, "\tdxFixed = yes\n\tdyFixed = yes\n\tazFixed = yes\n");
  o << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
    << "Force RigidContact\n\tForceID = drop\n\tBodyIDs = 1, 2\n\tPath2ContactSurface1 = " << ball
    << "\n\tPath2ContactSurface2 = " << floor
    << "\n\tYoungsModulus1 = 1e6\n\tYoungsModulus2 = 1e6\n\tPoissonsRatio1 = 0\n"
       "\tPoissonsRatio2 = 0\n\tLayerThickness1 = 0.01\n\tLayerThickness2 = 0.01\n"
       "\tIsNumericJacobiRequired = yes\n\tTask = 2\n\tMaxPenetration = 0.02\n"
       "\tDampingCompression = 1e5\n\tDampingExpansion = 1e5\n\tModeOfDampingTransition = 0\n"
       "\tDepthOfDampingTransition = 0\n\tSlidingFrictionCoeff = 0\n"
       "\tFrictionRegularizationVelocity = 0.01\n\tPositionContactGraphics1 = 0.25,0.15,"
    << z << "\nEndForce\n"
    << "Simulation Dynamic\n\tSimulationTimeEnd = 1\n\tOutputTimeStepSize = 0.01\n"
       "\tWriteStateResultFile = no\nEndSimulation\n"
       "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
       "\tGlobalErrorTolerance = 1e-5\n\tSolverMaxTimeStep = 1e-3\n\tModifyNewmark = yes\n"
       "EndSolver\n";
  return o.str();
}

void BM_Contact_BallDrop(benchmark::State& st) {
  tvtest::TempDir dir;
  const std::string ball = dir.write("ball.obj", pcmtest::sphereObj(0.05, 31, 30));
  const std::string floor = dir.write("floor.obj", pcmtest::boxObj(-1, 1, -1, 1, -0.1, 0.0));
  const std::string path = dir.write("drop.tvs", ballDropModel(ball, floor));
  double seconds = 0.0, steps = 0.0, z = 0.0, vz = 0.0;
  for (auto _ : st) {
    st.PauseTiming();
    QuietStdout quiet;
    bench::FileSimulation run(path);
    SIM_SimulationObject& simulation = run.simulation;
    if (!run.ok) {
      st.SkipWithError("the ball drop could not be set up");
      break;
    }
    SOL_Solver* solver = simulation.getSolver();
    solver->setEndTime(1.0);
    solver->setEndTimeEnforced(true);
    st.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    double t = solver->getCurrentTime();
    bool done = false;
    while (!done) {
      done = solver->solveNextStep();
      // a rejected attempt steps the time back
      if (solver->getCurrentTime() > t) steps += 1.0;
      t = solver->getCurrentTime();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    st.PauseTiming();
    if (!solver->isEndTimeReached()) {
      st.SkipWithError("the end time was not reached");
      break;
    }
    z = solver->q.translationalViews[0]->data[2];
    vz = solver->qd.translationalViews[0]->data[2];
    int status = 0;
    pcm_freemem(&status);
    st.ResumeTiming();
  }
  if (seconds > 0.0) {
    st.counters["s/simulated_s"] = seconds / static_cast<double>(st.iterations());
    st.counters["steps"] = steps / static_cast<double>(st.iterations());
    // the rest depth under the law's sphere closed form m g = pi k R d^2 is 1.118 mm
    st.counters["depth_mm"] = 1e3 * (0.05 - z);
    st.counters["vz_end"] = vz;
  }
}

}  // namespace

#define PCM_CONTACT_CASES ArgNames({"task", "jacobian"})->ArgsProduct({{-1, 1}, {0, 1, 2}})
BENCHMARK(BM_Contact_Spheres1e3)->PCM_CONTACT_CASES;
BENCHMARK(BM_Contact_Spheres1e4)->PCM_CONTACT_CASES;
BENCHMARK(BM_Contact_BoxOnPlane)->PCM_CONTACT_CASES;
BENCHMARK(BM_Contact_BallDrop)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
