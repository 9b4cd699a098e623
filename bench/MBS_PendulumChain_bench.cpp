// HHT integration of an N-link spatial pendulum chain under gravity: every link a rigid body,
// held to the previous link (the first to the ground) by a spherical joint of three locks.
// The model is written as solver-input text, read back and built by the simulation object.
// Reports wall time per simulated second, accepted steps, the time per body and step, Newton
// iterations and factorisations per step, the peak memory and the drift at the end: the norm
// of the joints' position residual and the change of the total energy.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SIM_SimulationObject.h"
#include "SOL_DynSolverHHT.h"
#include "SOL_Solver.h"

namespace {

// the chain's data, as written into the model below
const double linkMass = 1.0;
const double linkInertia[3] = {0.01, 0.08, 0.08};
const double gravity = 9.81;

// Links of length 1 along x, zig-zagging in y so that the motion is spatial.
std::string chainModel(int n, double endTime) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\n% pendulum chain\nEndHeader\n";
  for (int i = 1; i <= n; ++i) {
    const double y = 0.2 * (i % 2);
    const double yPrevious = 0.2 * ((i - 1) % 2);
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
         << "EndConstraint\n";
  }
  text << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, " << -gravity
       << "\nEndForce\n"
       << "Simulation Dynamic\n"
       << "\t SimulationTimeEnd = " << endTime << "\n"
       << "\t OutputTimeStepSize = 0.1\n"
       << "\t WriteStateResultFile = no\n"
       << "EndSimulation\n"
       << "Solver HHT\n"
       << "\t Alpha = -0.1\n"
       << "\t MaxNumberOfInnerIterations = 10, 4\n"
       << "\t GlobalErrorTolerance = 1e-6\n"
       << "\t SolverMaxTimeStep = 1e-3\n"
       << "\t ModifyNewmark = yes\n"
       << "EndSolver\n";
  return text.str();
}

// Energies of the chain at the solver's state: kinetic, sum over the links of
// m/2 |rd|^2 + 1/2 w^T J w with the angular velocity in principal body axes w = 2 Gbar(e) ed,
// and potential, sum of m g z.
void chainEnergies(const SOL_Solver& solver, int n, double* kinetic, double* potential) {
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
    *potential += linkMass * gravity * r[2];
  }
}

// ||C(q)|| of the external constraints (the joints) at the solver's state
double jointResidualNorm(SOL_Solver& solver, MBS_Model* model) {
  MBS_ModelConstraintDofVector c(model);
  model->getAndUpdateConstraints(solver.getCurrentTime(), &solver.q, &solver.qd, &solver.qdd, &c);
  if (c.externalView == nullptr) return 0.0;
  return MBM_DenseVector::euclideanNorm(c.externalView, nullptr);
}

// VmHWM of /proc/self/status in MB; 0 when it cannot be read
double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") != 0) continue;
    std::istringstream fields(line.substr(6));
    fields.imbue(std::locale::classic());
    double kilobytes = 0.0;
    fields >> kilobytes;
    return kilobytes / 1024.0;
  }
  return 0.0;
}

void BM_HHT_PendulumChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double endTime = state.range(1) / 1000.0;
  char folder[] = "/tmp/tv_chain_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/chain.tvs";
  {
    std::ofstream file(path);
    file << chainModel(n, endTime);
  }

  double steps = 0.0, seconds = 0.0, correctorUpdates = 0.0, factorizations = 0.0;
  double jointResidual = 0.0, energyDrift = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    IO_TvsFileReader reader(path);
    std::string name = reader.getModelName();
    std::string directory = reader.getModelDirectory();
    std::string outputMode = "FILE";
    SIM_SimulationObject simulation(&name, &directory, &outputMode, false);
    IO_DataModel* dataModel = reader.getDataModel();
    for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
      IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
      if (block->blockType != "Simulation" && block->blockType != "Solver")
        simulation.addModelBlock(block);
    }
    simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
    simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
    if (reader.isErrorOccured() || !simulation.create() || !simulation.initialize()) {
      state.SkipWithError("the chain could not be set up");
      break;
    }
    SOL_Solver* solver = simulation.getSolver();
    const auto* hht = dynamic_cast<const SOL_DynSolverHHT*>(solver);
    if (hht == nullptr) {
      state.SkipWithError("not the HHT solver");
      break;
    }
    solver->setEndTime(endTime);
    solver->setEndTimeEnforced(true);
    double kineticStart = 0.0, potentialStart = 0.0;
    chainEnergies(*solver, n, &kineticStart, &potentialStart);
    const double updatesBefore = hht->numFactorizations + hht->numReuseCorrections;
    const double factorizationsBefore = hht->numFactorizations;
    state.ResumeTiming();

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

    state.PauseTiming();
    if (!solver->isEndTimeReached()) {
      state.SkipWithError("the end time was not reached");
      break;
    }
    steps += accepted;
    // rejected attempts count too
    correctorUpdates += hht->numFactorizations + hht->numReuseCorrections - updatesBefore;
    factorizations += hht->numFactorizations - factorizationsBefore;
    // the final state is the same in every iteration
    jointResidual = jointResidualNorm(*solver, simulation.getModel());
    double kineticEnd = 0.0, potentialEnd = 0.0;
    chainEnergies(*solver, n, &kineticEnd, &potentialEnd);
    // The chain starts at rest at z = 0, so the initial energy is 0: the drift is measured
    // against the kinetic energy gained; negative when the integrator dissipates.
    const double energyChange = (kineticEnd + potentialEnd) - (kineticStart + potentialStart);
    energyDrift = kineticEnd > 0.0 ? energyChange / kineticEnd : 0.0;
    state.ResumeTiming();
  }
  if (steps > 0.0) {
    state.counters["s/simulated_s"] = seconds / (endTime * state.iterations());
    state.counters["steps"] = steps / state.iterations();
    state.counters["us/body/step"] = 1e6 * seconds / steps / n;
    state.counters["newton/step"] = correctorUpdates / steps;
    state.counters["LU/step"] = factorizations / steps;
    // The resident high-water mark of the whole process: run in ascending N in one process,
    // it is the peak of the largest chain so far.
    state.counters["peakRSS_MB"] = peakResidentMegabytes();
    state.counters["|C(q)|"] = jointResidual;
    state.counters["dE/E_kin"] = energyDrift;
  }
  std::remove((std::string(folder) + "/chain.status").c_str());
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

// {links, simulated milliseconds}
BENCHMARK(BM_HHT_PendulumChain)
    ->Args({10, 2000})
    ->Args({100, 2000})
    // 2 simulated seconds take over two minutes at 1000 links
    ->Args({1000, 500})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
