// A flexible body with n modes: the cost of its commons and pieces for one state, and HHT
// integration of the body hanging from a rigid pendulum (h = 1e-3) through the simulation
// object. The beam's MTX file comes from the tests' beam generator. Reports microseconds per
// evaluation and per step; the growth with n shows the order of the flexible terms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "BenchSimulation.h"
#include "MBS_BodyCommons.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_Solver.h"
#include "TV_BeamMtx.h"

namespace {

// Filled by beamFolder(n) as a side effect of generating the beam. Reading rootLabels[n] before
// that call would insert 0, and that 0 would be written to the model as the interface node.
std::map<int, long> rootLabels;

// a folder with the MTX file of a beam clamped at node 0 with n modes, kept for the process
const std::string& beamFolder(int n) {
  static std::map<int, std::string> folders;
  // An empty string marks a beam not yet generated. References into a std::map survive later
  // insertions, so the returned reference stays valid when other mode counts are added. If mkdtemp
  // fails the entry stays empty, and the next call tries again.
  std::string& folder = folders[n];
  if (folder.empty()) {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tv_flex_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return folder;
    folder = pattern;
    tvtest::BeamSpec spec;
    // The mesh depends on the mode count: 5 and 20 modes share 16 elements, while 100 modes use
    // 40.
    spec.elements = n > 40 ? 40 : 16;
    spec.modes = static_cast<unsigned>(n);
    spec.interfaceNode = 0;
    const tvtest::BeamModel model = tvtest::buildBeamModel(spec);
    // Index 0 matches spec.interfaceNode, so the pendulum's root constraint takes hold at the
    // clamped node.
    rootLabels[n] = model.nodeLabels[0];
    tvtest::writeBeamMtx(model, folder + "/beam.mtx", tvtest::MtxStorage::FullRows, false);
  }
  return folder;
}

std::string flexBodyBlock(const std::string& mtx) {
  return "Body MBS_FlexBody_Full\n\tBodyName = Beam\n\tBodyID = 2\n\tIs_Itf_active = yes\n"
         "\tIs_QuadraticTermOF_Itt_active = yes\n\tPath2MtxFile = " +
         mtx +
         "\n\tLocationCenterMass = 1.5, 0, 0\n\tOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "\tInitialVelocityVector = 0, 0, 0\n\tInitialOmegaVector = 0, 0, 0\n"
         "\tGlobalDampingFactor = 0.02\nEndBody\n";
}

// commons update, Jacobian update and every piece of the body, once
void BM_FlexBody_Pieces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  IO_DataModelBlock block("Body", "body-2", "Beam", "");
  block.setSubName("MBS_FlexBody_Full");
  block.addKeyValue("Is_Itf_active", "yes");
  block.addKeyValue("Is_QuadraticTermOF_Itt_active", "yes");
  block.addKeyValue("Path2MtxFile", beamFolder(n) + "/beam.mtx");
  block.addKeyValue("LocationCenterMass", "0, 0, 0");
  block.addKeyValue("OrientationPAI", "1, 0, 0, 0, 1, 0, 0, 0, 1");
  block.addKeyValue("InitialVelocityVector", "0, 0, 0");
  block.addKeyValue("InitialOmegaVector", "0.3, 0.2, 0.1");
  block.addKeyValue("GlobalDampingFactor", "0.02");
  MBS_FlexBody_Full body(&block, nullptr, 0);
  if (!body.errorString.empty()) {
    state.SkipWithError(body.errorString.c_str());
    return;
  }
  // The vectors and the reported counter follow the number of flexible coordinates the body holds,
  // not the n asked for.
  const unsigned m = body.numFlexDof;
  MBS_ModelPhysicalDofVector q({3}, {4}, {m}), qd({3}, {4}, {m}), qdd({3}, {4}, {m}),
      out({3}, {4}, {m});
  MBS_ModelConstraintDofVector lambda(std::vector<unsigned>{1}, std::vector<unsigned>{});
  // The first seven entries (position and Euler parameters) keep the body's own initial values, so
  // the orientation stays valid. The rest follow fixed patterns that make runs repeatable: q[7] =
  // 1e-3 * (7 % 5) = 0.002, and qd[2] = 0.01 * (14 % 11) = 0.03.
  for (unsigned i = 0; i < 7 + m; ++i) {
    q.wholeVector->data[i] = i < 7 ? body.initialPositions.data[i] : 1e-3 * (i % 5);
    qd.wholeVector->data[i] = 0.01 * ((i * 7) % 11);
    qdd.wholeVector->data[i] = 0.02 * ((i * 3) % 7);
  }
  for (auto _ : state) {
    // Each stage refreshes the commons first: update precedes the mass matrix and velocity forces,
    // updateForJacobian precedes the pieces. The reported time is the sum of both stages.
    body.commons->update(body.parameter, 0.0, &q, &qd, &qdd);
    body.massMatrix->update(0.0, &q, &qd, &qdd, nullptr);
    body.getVelInertiaForces(&q, &qd, &out);
    body.commons->updateForJacobian(body.parameter, 0.0, &q, &qd, &qdd);
    for (MBS_GeneralBodyBodyMatrix* piece : body.pieceList)
      piece->update(0.0, &q, &qd, &qdd, &lambda);
    benchmark::DoNotOptimize(out.wholeVector->data);
  }
  state.counters["modes"] = m;
}

// a rigid link hinged about y at the origin, the beam fixed to its end, under gravity
void BM_HHT_FlexPendulum(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // With steps of at most 1e-3, reaching 0.2 takes about 200 accepted steps or more.
  const double endTime = 0.2;
  // This call must come before rootLabels[n] is read below, because it stores the label.
  const std::string folder = beamFolder(n);
  const std::string path = folder + "/pendulum.tvs";
  {
    // The enclosing scope closes and flushes the stream before FileSimulation reads the file.
    std::ofstream file(path);
    file << "Header talveroHeader\n% flexible pendulum\nEndHeader\n"
            "Body Rigid_EulerParameter_PAI\n\tBodyName = Link\n\tBodyID = 1\n\tMass = 1\n"
            "\tInertia = 0.01, 0.1, 0.1\n\tLocationCenterMass = 0.5, 0, 0\n"
            "\tOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n\tInitialVelocityVector = 0, 0, 0\n"
            "\tInitialOmegaVector = 0, 0, 0\nEndBody\n"
         << flexBodyBlock("beam.mtx")
         << "Constraint Generic\n\tConstraintID = hinge\n\tBodyIDs = 1, 0\n\tLocation = 0, 0, 0\n"
            "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n"
            "\tazFixed = yes\nEndConstraint\n"
            "Constraint FixRiBoFleBo\n\tConstraintID = root\n\tBodyIDs = 1, 2\n"
            "\tLocation = 1, 0, 0\n\tInterfaceNode = "
         << rootLabels[n]
         << "\nEndConstraint\n"
            "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
            "Simulation Dynamic\n\tSimulationTimeEnd = "
         << endTime
         << "\n\tOutputTimeStepSize = 0.1\n\tWriteStateResultFile = no\nEndSimulation\n"
            "Solver HHT\n\tAlpha = -0.1\n\tMaxNumberOfInnerIterations = 10, 4\n"
            "\tGlobalErrorTolerance = 1e-6\n\tSolverMaxTimeStep = 1e-3\n\tModifyNewmark = yes\n"
            "EndSolver\n";
  }
  double steps = 0.0, seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new simulation per iteration starts each run from the initial state; its setup stays
    // outside the timing.
    bench::FileSimulation run(path);
    SIM_SimulationObject& simulation = run.simulation;
    if (!run.ok) {
      state.SkipWithError("the pendulum could not be set up");
      break;
    }
    SOL_Solver* solver = simulation.getSolver();
    solver->setEndTime(endTime);
    solver->setEndTimeEnforced(true);
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    double accepted = 0.0, t = solver->getCurrentTime();
    bool done = false;
    while (!done) {
      done = solver->solveNextStep();
      // Only an advance in time counts as a step. t also follows a step back: after 0.010 falls to
      // 0.009, a move to 0.0095 counts, which a comparison with 0.010 would miss.
      if (solver->getCurrentTime() > t) accepted += 1.0;
      t = solver->getCurrentTime();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.PauseTiming();
    // The loop also ends when the solver gives up, so done alone does not prove success; the steps
    // of such a run are not added.
    if (!solver->isEndTimeReached()) {
      state.SkipWithError("the end time was not reached");
      break;
    }
    steps += accepted;
    state.ResumeTiming();
  }
  // steps stays 0 when the first run fails, and the guard then avoids dividing by zero. Otherwise
  // 0.5 s over 400 steps gives 1250 us/step, and two iterations report 200 steps each.
  if (steps > 0.0) {
    state.counters["us/step"] = 1e6 * seconds / steps;
    state.counters["steps"] = steps / static_cast<double>(state.iterations());
  }
}

}  // namespace

BENCHMARK(BM_FlexBody_Pieces)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
// The mode counts match those above, so both benchmarks share the cached beam files. The iteration
// count is fixed because one iteration is a whole simulation.
BENCHMARK(BM_HHT_FlexPendulum)
    ->Arg(5)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
