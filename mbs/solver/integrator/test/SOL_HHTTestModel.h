#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SOL_DynSolverHHT.h"
#include "SOL_TestModel.h"

using SOL_Keys = std::vector<std::pair<std::string, std::string>>;

// The keys of a complete HHT block, followed by (and overridden by) the extra keys.
inline SOL_Keys hhtKeys(const SOL_Keys& extra = {}) {
  SOL_Keys keys = {{"Alpha", "-0.1"},
                   {"MaxNumberOfInnerIterations", "10, 3"},
                   {"GlobalErrorTolerance", "1e-6"},
                   {"SolverMaxTimeStep", "0.01"},
                   {"SolverMinTimeStep", "1e-8"}};
  for (const auto& key : extra) {
    bool replaced = false;
    for (auto& k : keys)
      if (k.first == key.first) {
        k.second = key.second;
        replaced = true;
      }
    if (!replaced) keys.push_back(key);
  }
  return keys;
}

// One free rigid body (rigidBody of SOL_TestModel.h: mass 2, inertia (1, 2, 3), velocity
// (4, 5, 6), spin 2 about the principal z axis) and an HHT solver over it whose block also
// serves as debug block. The state is the body's initial state.
struct SOL_HHTTestRun {
  explicit SOL_HHTTestRun(const SOL_Keys& keys = hhtKeys(), const std::string& tvs = rigidBody("1"))
      : m(tvs) {
    IO_DataModelBlock* block = m.solverBlock("HHT", keys);
    solver.reset(new SOL_DynSolverHHT(m.model.get(), block, m.output.get(), block));
    m.model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
  }
  // the solver, run from initialize to the end time; false when a step stopped it early
  bool runTo(double tEnd, bool enforced = true, unsigned maxCalls = 100000) {
    solver->setEndTime(tEnd);
    solver->setEndTimeEnforced(enforced);
    if (!solver->initialize()) return false;
    for (unsigned i = 0; i < maxCalls; ++i)
      if (solver->solveNextStep()) return solver->isEndTimeReached();
    return false;
  }
  std::string file(const std::string& extension) const {
    return tvtest::TempDir::read(m.dir.file("model" + extension));
  }

  SOL_TestModel m;
  std::unique_ptr<SOL_DynSolverHHT> solver;
};
