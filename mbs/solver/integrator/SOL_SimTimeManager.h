#pragma once

#include <string>

class SOL_SolverParameter;

/// Simulated time and step size of a time-integrating solver. Declares the state and the
/// operations; SOL_SimTimeManagerHHT implements them.
class SOL_SimTimeManager {
 public:
  SOL_SimTimeManager() = default;
  SOL_SimTimeManager(const SOL_SimTimeManager&) = delete;
  SOL_SimTimeManager& operator=(const SOL_SimTimeManager&) = delete;
  virtual ~SOL_SimTimeManager() = default;

  virtual std::string getClassName() const = 0;
  /// t -= h after a rejected step; returns the new t.
  virtual double stepBack() = 0;
  /// Proposes the next step (hRequest < 0: from the error estimate); returns the new t.
  virtual double advance(double hRequest) = 0;
  /// Back to the constructed state (t, tStart, tEnd 0, h the largest step).
  virtual void reset() = 0;

  /// the last proposed step ends at or after tEnd
  bool endReached = false;
  /// end of the last proposed step; after stepBack the start of the rejected one
  double t = 0.0;
  /// size of the last proposed step
  double h = 0.0;
  /// where the next run starts: the time reached by the last successful run
  double tStart = 0.0;
  /// end time of the current run
  double tEnd = 0.0;
  /// the solver's parameter object (SolverMaxTimeStep, SolverMinTimeStep, endTimeEnforced);
  /// not owned
  SOL_SolverParameter* parameter = nullptr;
  double safetyFactor = 0.9;
  /// local error estimate of the last step that reached the error test (squared, normalised)
  double errorEstimate = 1.0;
};
