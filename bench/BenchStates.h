// The solver's positions and velocities at the output times of a run of a model file, and the
// comparison of two runs of the same model; for the benchmarks and tests that compare runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchSimulation.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"
#include "SIM_OutputTimes.h"
#include "SOL_Solver.h"

namespace bench {

/// What a coordinate is; differences are measured against the largest magnitude of its kind
/// in the state.
enum StateKind { kTranslation, kEulerParameter, kModal, kVelocity, kEulerRate, kModalRate };

/// The states of one run, q then qd, at its output times, and the times of its steps.
struct StateRecord {
  /// false, with the reason in errorText, when the run was not built or did not reach the end
  bool ok = false;
  std::string errorText;
  /// per coordinate: "<body name> <coordinate>" and its kind
  std::vector<std::string> labels;
  std::vector<StateKind> kinds;
  std::vector<double> times;
  std::vector<std::vector<double>> states;
  /// the time after every step that advanced it
  std::vector<double> stepTimes;
  /// wall time of building and initialising the simulation, and of its steps
  double setupSeconds = 0.0, stepSeconds = 0.0;
};

namespace detail {

// the coordinates of q (velocity false) or qd, body by body, with their labels and kinds
inline void appendCoordinates(const MBS_ModelPhysicalDofVector& v, bool velocity,
                              const MBS_InternalModel& model, StateRecord* record) {
  static const char* const names[2][7] = {{"x", "y", "z", "e0", "e1", "e2", "e3"},
                                          {"vx", "vy", "vz", "e0'", "e1'", "e2'", "e3'"}};
  for (std::size_t b = 0; b < v.bodyViews.size(); ++b) {
    const std::string body = b < model.bodies.size() ? model.bodies[b]->name : "body";
    const MBM_DenseSubVector* views[3] = {v.translationalViews[b], v.rotationalViews[b],
                                          v.flexibleViews[b]};
    for (int part = 0; part < 3; ++part) {
      if (views[part] == nullptr) continue;
      for (unsigned i = 0; i < views[part]->size; ++i) {
        const unsigned at = part == 0 ? i : 3 + i;
        record->labels.push_back(body + " " +
                                 (part < 2 && at < 7
                                      ? std::string(names[velocity][at])
                                      : "modal" + std::to_string(i) + (velocity ? "'" : "")));
        record->kinds.push_back(static_cast<StateKind>(part + (velocity ? 3 : 0)));
      }
    }
  }
}

inline void appendValues(const MBS_ModelPhysicalDofVector& v, std::vector<double>* out) {
  for (std::size_t b = 0; b < v.bodyViews.size(); ++b)
    for (const MBM_DenseSubVector* view :
         {v.translationalViews[b], v.rotationalViews[b], v.flexibleViews[b]})
      if (view != nullptr)
        for (unsigned i = 0; i < view->size; ++i) out->push_back(view->data[i]);
}

}  // namespace detail

/// Runs the model file from its initial state to endTime, stepping its solver directly to
/// every output time k outputStep (outputStep > 0), each step that reaches one landing on it,
/// as the solver program steps by default. inspect, where given, sees the model once it is
/// built and initialised, before the first step.
inline StateRecord recordRun(const std::string& path, double endTime, double outputStep,
                             const std::function<void(const MBS_InternalModel&)>& inspect = {}) {
  StateRecord record;
  const auto setupBegin = std::chrono::steady_clock::now();
  FileSimulation run(path);
  record.setupSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - setupBegin).count();
  SOL_Solver* solver = run.simulation.getSolver();
  const auto* model = dynamic_cast<const MBS_InternalModel*>(run.simulation.getModel());
  if (!run.ok || solver == nullptr || model == nullptr || !(outputStep > 0.0)) {
    record.errorText = "the simulation of " + path + " could not be set up";
    return record;
  }
  if (inspect) inspect(*model);
  detail::appendCoordinates(solver->q, false, *model, &record);
  detail::appendCoordinates(solver->qd, true, *model, &record);

  const SIM_OutputTimes outputTimes(0.0, outputStep);
  solver->setEndTimeEnforced(true);
  const auto begin = std::chrono::steady_clock::now();
  double t = solver->getCurrentTime();
  double target = 0.0;
  record.ok = true;
  while (record.ok && outputTimes.getNextTime(t, endTime, &target)) {
    solver->setEndTime(target);
    bool done = false;
    while (!done) {
      done = solver->solveNextStep();
      // a rejected attempt steps the time back
      if (solver->getCurrentTime() > t) record.stepTimes.push_back(solver->getCurrentTime());
      t = solver->getCurrentTime();
    }
    record.ok = solver->isEndTimeReached();
    record.times.push_back(t);
    std::vector<double> state;
    state.reserve(record.labels.size());
    detail::appendValues(solver->q, &state);
    detail::appendValues(solver->qd, &state);
    record.states.push_back(std::move(state));
  }
  record.stepSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (!record.ok) record.errorText = "the run of " + path + " did not reach the end time";
  return record;
}

/// A difference between two runs: at an output, the time or a coordinate's values.
struct StateDifference {
  std::size_t output = 0;
  double time = 0.0;
  std::string label;
  double a = 0.0, b = 0.0;
  /// |a - b| over the larger of |a|, |b| and the largest magnitude of the coordinate's kind in
  /// both states
  double relative = 0.0;

  std::string text() const {
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o.precision(17);
    o << "output " << output << ", t = " << time << ", " << label << ": " << a << " and " << b;
    o.precision(3);
    o << " (relative " << relative << ")";
    return o.str();
  }
};

/// Two runs of one model compared output by output, as far as both went.
struct StateComparison {
  /// outputs and steps of each run
  std::size_t outputsA = 0, outputsB = 0, stepsA = 0, stepsB = 0;
  /// the first difference above the tolerance (parted false: none); the largest over the
  /// run; the largest at the last output compared
  bool parted = false;
  StateDifference first, largest, atEnd;
  /// the first step whose times differ by more than the tolerance, relative (none: the step
  /// count), and those times
  std::size_t firstStepApart = 0;
  double stepTimeA = 0.0, stepTimeB = 0.0;
};

inline StateComparison compareRecords(const StateRecord& a, const StateRecord& b,
                                      double tolerance) {
  StateComparison c;
  c.outputsA = a.states.size();
  c.outputsB = b.states.size();
  c.stepsA = a.stepTimes.size();
  c.stepsB = b.stepTimes.size();
  const std::size_t outputs = std::min(c.outputsA, c.outputsB);
  const std::size_t n = std::min(a.labels.size(), b.labels.size());
  for (std::size_t k = 0; k < outputs; ++k) {
    const std::vector<double>& x = a.states[k];
    const std::vector<double>& y = b.states[k];
    double scale[kModalRate + 1] = {};
    for (std::size_t i = 0; i < n; ++i)
      scale[a.kinds[i]] = std::max({scale[a.kinds[i]], std::fabs(x[i]), std::fabs(y[i])});
    StateDifference output;
    auto consider = [&](const std::string& label, double u, double v, double s) {
      const double d = std::fabs(u - v);
      const double r = d == 0.0 ? 0.0 : d / std::max({std::fabs(u), std::fabs(v), s});
      // the first NaN counts as the largest difference
      if (!std::isnan(output.relative) && !(r <= output.relative))
        output = {k, a.times[k], label, u, v, r};
    };
    consider("time", a.times[k], b.times[k], 0.0);
    for (std::size_t i = 0; i < n; ++i) consider(a.labels[i], x[i], y[i], scale[a.kinds[i]]);
    if (!c.parted && !(output.relative <= tolerance)) {
      c.parted = true;
      c.first = output;
    }
    if (!std::isnan(c.largest.relative) && !(output.relative <= c.largest.relative))
      c.largest = output;
    c.atEnd = output;
  }
  const std::size_t steps = std::min(c.stepsA, c.stepsB);
  for (c.firstStepApart = 0; c.firstStepApart < steps; ++c.firstStepApart) {
    const double u = a.stepTimes[c.firstStepApart], v = b.stepTimes[c.firstStepApart];
    if (!(std::fabs(u - v) <= tolerance * std::max(std::fabs(u), std::fabs(v)))) {
      c.stepTimeA = u;
      c.stepTimeB = v;
      break;
    }
  }
  return c;
}

}  // namespace bench
