// HHT integration of an N-link pendulum chain under gravity: every link a rigid body, held to
// the previous link (the first to the ground). Two kinds of chain: spatial, zig-zagging links
// joined by spherical joints (three locks), and planar links joined by revolute joints about
// z (five locks). Each runs with the integrator's reuse of factorisations and with a fresh
// factorisation at every correction. The model is written as solver-input text, read back and
// built by the simulation object. Reports wall time per simulated second, accepted steps, the
// time per body and step and per body and Newton correction, Newton iterations and
// factorisations per step, refinement steps per sparse solve, the entries of the factors L+U
// per body, the time of one factorisation of the last Jacobian (with new pivots and on the
// pivots of the last one), CPU time per wall time,
// the peak memory and the memory per body while the chain is built and stepped, the drift at
// the end (the norm of the joints' position residual and the change of the total energy) and
// the time to read, build and initialise the model.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "BenchResident.h"
#include "BenchSimulation.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_DynSolverHHT.h"
#include "SOL_Solver.h"
#include "SparseSolver.h"

namespace {

// the chain's data, as written into the model below
const double linkMass = 1.0;
const double linkInertia[3] = {0.01, 0.08, 0.08};
const double gravity = 9.81;

enum ChainKind { spherical = 0, revolute = 1 };
enum Factorisations { reuse = 0, fresh = 1 };

// Links of length 1 along x. Spherical: zig-zagging in y, gravity along -z, so that the motion
// is spatial. Revolute: straight, turning about z, gravity along -y.
std::string chainModel(ChainKind kind, Factorisations factorisations, int n, double endTime) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\n% pendulum chain\nEndHeader\n";
  for (int i = 1; i <= n; ++i) {
    const double y = kind == spherical ? 0.2 * (i % 2) : 0.0;
    const double yPrevious = kind == spherical ? 0.2 * ((i - 1) % 2) : 0.0;
    text << "Body Rigid_EulerParameter_PAI\n"
         << "\tBodyName = link" << i << "\n"
         << "\tBodyID = " << i << "\n"
         << "\tInitialVelocityVector = 0,0,0\n"
         << "\tInitialOmegaVector = 0,0,0\n"
         << "\tMass = " << linkMass << "\n"
         << "\tLocationCenterMass = " << i << "," << y << ",0\n"
         << "\tInertia = " << linkInertia[0] << "," << linkInertia[1] << "," << linkInertia[2]
         << "\n"
         << "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
         << "EndBody\n"
         << "Constraint Generic\n"
         << "\tConstraintID = joint" << i << "\n"
         << "\tBodyIDs = " << i << ", " << (i - 1) << "\n"
         << "\tLocation = " << (i - 0.5) << "," << 0.5 * (y + yPrevious) << ",0\n"
         << "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n"
         << (kind == revolute ? "\taxFixed = yes\n\tayFixed = yes\n" : "") << "EndConstraint\n";
  }
  text << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, "
       << (kind == revolute ? -gravity : 0.0) << ", " << (kind == spherical ? -gravity : 0.0)
       << "\nEndForce\n"
       << "Simulation Dynamic\n"
       << "\t SimulationTimeEnd = " << endTime << "\n"
       << "\t OutputTimeStepSize = 0.1\n"
       << "\t WriteStateResultFile = no\n"
       << "EndSimulation\n"
       << "Solver HHT\n"
       << "\t Alpha = -0.1\n"
       << (factorisations == fresh ? "\t MaxNumberOfInnerIterations = 10, 0\n"
                                     "\t MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0\n"
                                   : "\t MaxNumberOfInnerIterations = 10, 4\n")
       << "\t GlobalErrorTolerance = 1e-6\n"
       << "\t SolverMaxTimeStep = 1e-3\n"
       << "\t ModifyNewmark = yes\n"
       << "EndSolver\n";
  return text.str();
}

// Energies of the chain at the solver's state: kinetic, sum over the links of
// m/2 |rd|^2 + 1/2 w^T J w with the angular velocity in principal body axes w = 2 Gbar(e) ed,
// and potential, sum of m g h with the height h along -gravity (z or y).
void chainEnergies(const SOL_Solver& solver, ChainKind kind, int n, double* kinetic,
                   double* potential) {
  *kinetic = 0.0;
  *potential = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* r = solver.q.translationalViews[i]->data;
    const double* rd = solver.qd.translationalViews[i]->data;
    const double* e = solver.q.rotationalViews[i]->data;
    const double* ed = solver.qd.rotationalViews[i]->data;
    // Gbar rows (-e1, e0, e3, -e2), (-e2, -e3, e0, e1), (-e3, e2, -e1, e0)
    const double w[3] = {2.0 * (-e[1] * ed[0] + e[0] * ed[1] + e[3] * ed[2] - e[2] * ed[3]),
                         2.0 * (-e[2] * ed[0] - e[3] * ed[1] + e[0] * ed[2] + e[1] * ed[3]),
                         2.0 * (-e[3] * ed[0] + e[2] * ed[1] - e[1] * ed[2] + e[0] * ed[3])};
    *kinetic += 0.5 * linkMass * (rd[0] * rd[0] + rd[1] * rd[1] + rd[2] * rd[2]) +
                0.5 * (linkInertia[0] * w[0] * w[0] + linkInertia[1] * w[1] * w[1] +
                       linkInertia[2] * w[2] * w[2]);
    *potential += linkMass * gravity * r[kind == revolute ? 1 : 2];
  }
}

// ||C(q)|| of the external constraints (the joints) at the solver's state
double jointResidualNorm(SOL_Solver& solver, MBS_Model* model) {
  MBS_ModelConstraintDofVector c(model);
  model->getAndUpdateConstraints(solver.getCurrentTime(), &solver.q, &solver.qd, &solver.qdd, &c);
  if (c.externalView == nullptr) return 0.0;
  return MBM_DenseVector::euclideanNorm(c.externalView, nullptr);
}

// Mean wall time in ms of one factorisation of the matrix: with new pivots (a new solver each
// time) and on the pivots of the last factorisation.
void timeFactorisations(const MBM_SparseMat_CSR3* matrix, double* newPivots, double* samePivots) {
  const int repeats = 5;
  double first = 0.0, again = 0.0;
  for (int r = 0; r < repeats; ++r) {
    SparseSolver solver(matrix);
    auto begin = std::chrono::steady_clock::now();
    solver.factorize();
    auto middle = std::chrono::steady_clock::now();
    solver.factorize();
    auto end = std::chrono::steady_clock::now();
    first += std::chrono::duration<double, std::milli>(middle - begin).count();
    again += std::chrono::duration<double, std::milli>(end - middle).count();
  }
  *newPivots = first / repeats;
  *samePivots = again / repeats;
}

void BM_HHT_PendulumChain(benchmark::State& state) {
  const ChainKind kind = static_cast<ChainKind>(state.range(0));
  const Factorisations factorisations = static_cast<Factorisations>(state.range(1));
  const int n = static_cast<int>(state.range(2));
  const double endTime = static_cast<double>(state.range(3)) / 1000.0;
  state.SetLabel(std::string(kind == revolute ? "revolute" : "spherical") +
                 (factorisations == fresh ? ", fresh LU" : ", reuse"));
  char folder[] = "/tmp/tv_chain_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/chain.tvs";
  {
    std::ofstream file(path);
    file << chainModel(kind, factorisations, n, endTime);
  }

  double steps = 0.0, seconds = 0.0, correctorUpdates = 0.0, factorizations = 0.0;
  double jointResidual = 0.0, energyDrift = 0.0, cpuSeconds = 0.0, buildSeconds = 0.0;
  double solves = 0.0, refinementSteps = 0.0, factorEntries = 0.0;
  double newPivotsMs = 0.0, samePivotsMs = 0.0, peakKilobytes = 0.0, modelKilobytes = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    // the memory of this chain: the resident peak while it is built and stepped, above the
    // resident size before
    malloc_trim(0);
    const bool peakReset = bench::resetResidentPeak();
    const double residentBefore = bench::residentKilobytes("VmRSS:");
    const auto buildBegin = std::chrono::steady_clock::now();
    bench::FileSimulation run(path);
    SIM_SimulationObject& simulation = run.simulation;
    if (!run.ok) {
      state.SkipWithError("the chain could not be set up");
      break;
    }
    SOL_Solver* solver = simulation.getSolver();
    const auto* hht = dynamic_cast<const SOL_DynSolverHHT*>(solver);
    if (hht == nullptr) {
      state.SkipWithError("not the HHT solver");
      break;
    }
    buildSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - buildBegin).count();
    solver->setEndTime(endTime);
    solver->setEndTimeEnforced(true);
    double kineticStart = 0.0, potentialStart = 0.0;
    chainEnergies(*solver, kind, n, &kineticStart, &potentialStart);
    const double solvesBefore = static_cast<double>(hht->sparseSolver->numSolves);
    const double refinementBefore = static_cast<double>(hht->sparseSolver->numRefinementSteps);
    const double updatesBefore = hht->numFactorizations + hht->numReuseCorrections;
    const double factorizationsBefore = hht->numFactorizations;
    state.ResumeTiming();

    const std::clock_t cpuBegin = std::clock();
    const auto begin = std::chrono::steady_clock::now();
    double accepted = 0.0;
    double t = solver->getCurrentTime();
    bool done = false;
    while (!done) {
      done = solver->solveNextStep();
      // a rejected attempt steps the time back
      if (solver->getCurrentTime() > t) accepted += 1.0;
      t = solver->getCurrentTime();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    cpuSeconds += static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;

    state.PauseTiming();
    peakKilobytes = bench::residentKilobytes("VmHWM:");
    modelKilobytes = peakReset ? peakKilobytes - residentBefore : 0.0;
    if (!solver->isEndTimeReached()) {
      state.SkipWithError("the end time was not reached");
      break;
    }
    steps += accepted;
    // rejected attempts count too
    correctorUpdates += hht->numFactorizations + hht->numReuseCorrections - updatesBefore;
    factorizations += hht->numFactorizations - factorizationsBefore;
    solves += static_cast<double>(hht->sparseSolver->numSolves) - solvesBefore;
    refinementSteps +=
        static_cast<double>(hht->sparseSolver->numRefinementSteps) - refinementBefore;
    factorEntries = hht->sparseSolver->iparm[17];
    timeFactorisations(hht->sparseJacobian, &newPivotsMs, &samePivotsMs);
    // the final state is the same in every iteration
    jointResidual = jointResidualNorm(*solver, simulation.getModel());
    double kineticEnd = 0.0, potentialEnd = 0.0;
    chainEnergies(*solver, kind, n, &kineticEnd, &potentialEnd);
    // The chain starts at rest at z = 0, so the initial energy is 0: the drift is measured
    // against the kinetic energy gained; negative when the integrator dissipates.
    const double energyChange = (kineticEnd + potentialEnd) - (kineticStart + potentialStart);
    energyDrift = kineticEnd > 0.0 ? energyChange / kineticEnd : 0.0;
    state.ResumeTiming();
  }
  if (steps > 0.0) {
    state.counters["s/simulated_s"] = seconds / (endTime * static_cast<double>(state.iterations()));
    state.counters["steps"] = steps / static_cast<double>(state.iterations());
    state.counters["us/body/step"] = 1e6 * seconds / steps / n;
    state.counters["newton/step"] = correctorUpdates / steps;
    // the time per body and Newton correction, apart from how many corrections a step takes
    state.counters["us/body/newton"] =
        correctorUpdates > 0.0 ? 1e6 * seconds / correctorUpdates / n : 0.0;
    state.counters["LU/step"] = factorizations / steps;
    state.counters["refine/solve"] = solves > 0.0 ? refinementSteps / solves : 0.0;
    state.counters["LU_entries/body"] = factorEntries / n;
    state.counters["ms/LU_new"] = newPivotsMs;
    state.counters["ms/LU_same"] = samePivotsMs;
    state.counters["cpu/wall"] = cpuSeconds / seconds;
    // reading, building and initialising the model
    state.counters["build_s"] = buildSeconds / static_cast<double>(state.iterations());
    // the resident peak of the process while the chain was built and stepped (before the
    // factorisation timings), and the part of it above the resident size before, per body
    state.counters["peakRSS_MB"] = peakKilobytes / 1024.0;
    state.counters["KB/body"] = modelKilobytes / n;
    state.counters["|C(q)|"] = jointResidual;
    state.counters["dE/E_kin"] = energyDrift;
  }
  std::remove((std::string(folder) + "/chain.status").c_str());
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

// {kind, factorisations, links, simulated milliseconds}
BENCHMARK(BM_HHT_PendulumChain)
    ->ArgsProduct({{spherical, revolute}, {reuse}, {10, 100}, {2000}})
    // 2 simulated seconds take minutes at 1000 links
    ->ArgsProduct({{spherical, revolute}, {reuse}, {1000}, {500}})
    ->ArgsProduct({{spherical, revolute}, {fresh}, {10, 100}, {500}})
    ->ArgsProduct({{spherical, revolute}, {fresh}, {1000}, {100}})
    // 20 steps of 200 links, fresh factorisations: the revolute chain beside the spherical one
    ->ArgsProduct({{spherical, revolute}, {fresh}, {200}, {20}})
    // the same 20 steps at every length, so that the start-up's corrections and
    // factorisations weigh alike: cost and memory per body from 10 to 10,000 links
    ->ArgsProduct({{spherical}, {reuse, fresh}, {10, 100, 1000, 10000}, {20}})
    // the revolute chain likewise, with reuse only (1000 links also for profiles of its joints)
    ->ArgsProduct({{revolute}, {reuse}, {10, 100, 1000, 10000}, {20}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
